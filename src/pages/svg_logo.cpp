// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "pages/svg_logo.h"

#include "console/network_access.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QUrl>

#include <memory>

namespace {

struct DeleteLater {
    void operator()(QObject *object) const { object->deleteLater(); }
};

}

namespace SvgLogo {

bool isWebUrl(const QString &url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    return parsed.isValid() && (scheme == u"http" || scheme == u"https") && !parsed.host().isEmpty();
}

bool isSvgUrl(const QString &url)
{
    return url.endsWith(QStringLiteral(".svg"));
}

QCoro::Task<std::optional<QString>> fetch(QString url)
{
    QNetworkRequest request { QUrl(url) };
    // A plain GET: no cookie, no redirect (a moved logo is not a 200), and given
    // up when the server stalls.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(int(stallLimit.count()));
    const std::unique_ptr<QNetworkReply, DeleteLater> reply(NetworkAccess::manager().get(request));
    QNetworkReply *raw = reply.get();
    QObject::connect(raw, &QNetworkReply::downloadProgress, raw, [raw](qint64 received, qint64 total) {
        if (received > maxBytes || total > maxBytes)
            raw->abort();
    });
    co_await qCoro(raw).waitForFinished();
    if (raw->error() != QNetworkReply::NoError
        || raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
        co_return std::nullopt;
    const QByteArray body = raw->readAll();
    if (body.size() > maxBytes || !body.contains("<svg"))
        co_return std::nullopt;
    QString svg = QString::fromUtf8(body);
    if (!isDrawable(svg))
        co_return std::nullopt;
    co_return svg;
}

bool isDrawable(const QString &svg)
{
    // Qt's renderer runs no script, but would read a local file named by an
    // <image>; an embedded (data:) image is all a logo needs.
    static const QRegularExpression outsideImage(
        QStringLiteral(R"(<image\b[^>]*\bhref\s*=\s*["']\s*(?!data:))"), QRegularExpression::CaseInsensitiveOption);
    if (svg.contains(outsideImage))
        return false;
    QSvgRenderer renderer(svg.toUtf8());
    return renderer.isValid() && !renderer.defaultSize().isEmpty();
}

}
