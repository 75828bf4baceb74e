// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

// The requests of ApiService; its state and the stored sign-in are in api_service.cpp.
#include "console/api_service.h"

#include "console/console_answers.h"
#include "console/http_response.h"
#include "console/network_access.h"
#include "console/network_error.h"
#include "platform/stored_credentials.h"
#include "platform/stored_keys.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>

namespace {

QCoro::Task<HttpResponse> get(const QString &url, RequestLimits limits)
{
    co_return co_await HttpResponse::receive(NetworkAccess::manager().get(NetworkAccess::request(QUrl(url))), limits);
}

QCoro::Task<HttpResponse> post(QNetworkRequest request, QByteArray body, RequestLimits limits)
{
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    co_return co_await HttpResponse::receive(NetworkAccess::manager().post(request, body), limits);
}

// Compact, with characters outside ASCII written as themselves, in UTF-8.
QByteArray compact(const Json &body)
{
    return QByteArray::fromStdString(body.dump());
}

} // namespace

QCoro::Task<Json> ApiService::getSiteConfig()
{
    co_return ConsoleAnswers::siteConfig(co_await get(_baseUrl + QStringLiteral("/api/system/config/site"), _limits));
}

QCoro::Task<Json> ApiService::signIn(QString email, QString password)
{
    return _signInRequest(QStringLiteral("/api/auth/sign-in/email"),
        Json::object({ { "email", email.toStdString() }, { "password", password.toStdString() } }),
        QStringLiteral("登录"));
}

QCoro::Task<Json> ApiService::signUp(QString email, QString password, QString name)
{
    return _signInRequest(QStringLiteral("/api/auth/sign-up/email"),
        Json::object({ { "email", email.toStdString() }, { "password", password.toStdString() },
            { "name", name.toStdString() } }),
        QStringLiteral("注册"));
}

QCoro::Task<Json> ApiService::signInWithOtp(QString email, QString otp)
{
    return _signInRequest(QStringLiteral("/api/auth/sign-in/email-otp"),
        Json::object({ { "email", email.toStdString() }, { "otp", otp.toStdString() } }), QStringLiteral("验证码登录"));
}

QCoro::Task<> ApiService::sendEmailOtp(QString email)
{
    const Json body = Json::object({ { "email", email.toStdString() }, { "type", "sign-in" } });
    const HttpResponse response = co_await post(
        NetworkAccess::request(QUrl(_baseUrl + QStringLiteral("/api/auth/email-otp/send-verification-otp"))),
        compact(body), _limits);
    ConsoleAnswers::checkAccepted(response, QStringLiteral("发送验证码"));
}

QCoro::Task<Json> ApiService::getOrCreateLocalNodeGroup()
{
    QNetworkRequest request = NetworkAccess::request(QUrl(_baseUrl + QStringLiteral("/api/node/group/local")));
    // The one request that carries the console's cookies. They were read from
    // the header bytes as Latin-1, so going back that way restores those bytes.
    if (!_cookies.isEmpty())
        request.setRawHeader("Cookie", _cookieHeader().toLatin1());
    co_return ConsoleAnswers::nodeGroup(co_await post(request, QByteArray(), _limits));
}

QCoro::Task<QString> ApiService::loginAndConfigure(QString email, QString password)
{
    return _configureAfter(signIn(std::move(email), std::move(password)));
}

QCoro::Task<QString> ApiService::registerAndConfigure(QString email, QString password, QString name)
{
    return _configureAfter(signUp(std::move(email), std::move(password), std::move(name)));
}

QCoro::Task<QString> ApiService::otpLoginAndConfigure(QString email, QString otp)
{
    return _configureAfter(signInWithOtp(std::move(email), std::move(otp)));
}

QCoro::Task<Json> ApiService::_signInRequest(QString path, Json body, QString request)
{
    // The reply outlives this client when the window closes during a sign-in; its
    // response then has nobody to keep its cookies.
    const QPointer<ApiService> self(this);
    const HttpResponse response = co_await post(NetworkAccess::request(QUrl(_baseUrl + path)), compact(body), _limits);
    if (!self)
        throw NetworkError::abandoned();
    ConsoleAnswers::checkAccepted(response, request);
    _extractCookies(response);
    co_await _saveCookies();
    co_return response.jsonObject(request);
}

QCoro::Task<QString> ApiService::_configureAfter(QCoro::Task<Json> signingIn)
{
    const QPointer<ApiService> self(this);
    co_await std::move(signingIn);
    if (!self)
        throw NetworkError::abandoned();
    // A broken token ends the flow before anything is stored.
    const QString token = ConsoleAnswers::token(co_await getOrCreateLocalNodeGroup());
    co_await StoredCredentials::write(StoredKeys::token, token);
    co_return token;
}
