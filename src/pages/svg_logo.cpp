// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "pages/svg_logo.h"

#include "console/http_answer.h"
#include "console/network_access.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QUrl>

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
    // A plain GET under the console's limits: no cookie, no redirect (a moved
    // logo is not a 200), cut off when it stalls or grows past a logo's size.
    std::optional<HttpAnswer> answer;
    try {
        answer = co_await HttpAnswer::receive(NetworkAccess::manager().get(NetworkAccess::request(QUrl(url))));
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
    if (answer->status() != 200 || !answer->body().contains("<svg"))
        co_return std::nullopt;
    QString svg = QString::fromUtf8(answer->body());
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
