// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "console/api_service.h"

#include "common/build_settings.h"
#include "console/http_response.h"
#include "platform/stored_credentials.h"
#include "platform/stored_keys.h"

#include <QPointer>

ApiService::ApiService(QString baseUrl, RequestLimits limits, QObject *parent)
    : QObject(parent)
    , _baseUrl(std::move(baseUrl))
    , _limits(limits)
{ }

QString ApiService::getServerUrl()
{
    return BuildSettings::consoleBaseUrl();
}

QCoro::Task<> ApiService::init()
{
    // The base URL was fixed when this client was made (the build setting, or a
    // test's own server); reading the setting again would give the same text.
    const QPointer<ApiService> self(this);
    const std::optional<QString> stored = co_await StoredCredentials::read(StoredKeys::authCookies);
    // The root that owns this client may be gone by the time the store answers
    // (the window closed during start-up): the read then ends touching nothing.
    if (!self)
        co_return;
    _cookies.load(stored.value_or(QString()));
}

QCoro::Task<bool> ApiService::hasAuth()
{
    const std::optional<QString> token = co_await StoredCredentials::read(StoredKeys::token);
    co_return token && !token->isEmpty();
}

QCoro::Task<> ApiService::clearAuth()
{
    _cookies.clear();
    co_await StoredCredentials::remove(StoredKeys::authCookies);
    co_await StoredCredentials::remove(StoredKeys::token);
}

QString ApiService::_cookieHeader() const
{
    return _cookies.header();
}

QCoro::Task<> ApiService::_saveCookies()
{
    co_await StoredCredentials::write(StoredKeys::authCookies, _cookieHeader());
}

void ApiService::_extractCookies(const HttpResponse &response)
{
    _cookies.takeSetCookies(response.headers());
}
