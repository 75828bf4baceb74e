// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "pages/logo_fetcher.h"

#include "console/http_answer.h"
#include "console/network_access.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <optional>

namespace {

// A logo is a few kilobytes; a megabyte is generous, and an endless body stops there.
constexpr RequestLimits logoLimits { .maxBodyBytes = qint64 { 1024 } * 1024 };

}

namespace LogoFetcher {

QUrl webUrl(const QString &address)
{
    QUrl url(address, QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty())
        return {};
    return url;
}

bool mayFetch(const QString &address, const QString &consoleUrl)
{
    const QUrl url = webUrl(address);
    if (!url.isValid())
        return false;
    return url.scheme().toLower() == u"https" || QUrl(consoleUrl).scheme().toLower() != u"https";
}

QCoro::Task<LogoPicture> fetch(QUrl url)
{
    std::optional<HttpAnswer> answer;
    try {
        answer = co_await HttpAnswer::receive(NetworkAccess::manager().get(NetworkAccess::request(url)), logoLimits);
    } catch (const std::exception &) {
        co_return LogoPicture();
    }
    // A redirect is not the logo: the manager follows none, and 3xx is not 200.
    if (answer->status() != 200)
        co_return LogoPicture();
    co_return LogoPicture::fromBytes(answer->body());
}

}
