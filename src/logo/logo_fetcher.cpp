// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "logo/logo_fetcher.h"

#include "console/http_response.h"
#include "console/network_access.h"
#include "logo/child_limits.h"
#include "logo/logo_frame.h"
#include "logo/logo_painter.h"
#include "logo/raster_image.h"
#include "logo/safe_svg.h"

#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScreen>

#include <cmath>
#include <optional>

namespace {

// The logo area's side in the login screen.
constexpr int logoSide = 64;

// The logo area in pixels on the sharpest screen, where the window may go.
QSize logoPixels()
{
    qreal ratio = 1;
    for (const QScreen *screen : QGuiApplication::screens())
        ratio = qMax(ratio, screen->devicePixelRatio());
    const int side = qMin(int(std::ceil(logoSide * ratio)), LogoFrame::maxSide);
    return { side, side };
}

}

namespace LogoFetcher {

QUrl webUrl(const QString &address)
{
    QUrl url(address, QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty())
        return {};
    // Credentials in the address would answer a host's challenge for it: a console
    // could make the app sign in to hosts on the user's own network.
    if (!url.userName().isEmpty() || !url.password().isEmpty() || address.section(u'/', 2, 2).contains(u'@'))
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

QCoro::Task<LogoPicture> fetch(QUrl url, std::chrono::milliseconds deadline)
{
    // A logo is a few kilobytes; a megabyte is generous, and an endless body stops there.
    const RequestLimits limits { .maxBodyBytes = qint64 { 1024 } * 1024, .deadline = deadline };
    std::optional<HttpResponse> response;
    try {
        response = co_await HttpResponse::receive(NetworkAccess::manager().get(NetworkAccess::request(url)), limits);
    } catch (const std::exception &) {
        co_return LogoPicture();
    }
    // A redirect is not the logo: the manager follows none, and 3xx is not 200.
    if (response->status() != 200)
        co_return LogoPicture();
    co_return co_await picture(response->body());
}

QCoro::Task<LogoPicture> picture(QByteArray bytes)
{
    const bool isSvg = RasterImage::formatOf(bytes).isEmpty();
    // The walk first: cheap, here, and it refuses what no logo needs before a
    // process is started for it.
    if (isSvg && !SafeSvg::isSafe(bytes))
        co_return LogoPicture();
    QImage pixels = co_await LogoPainter::paint(std::move(bytes), logoPixels(), ChildLimits::wallClock);
    co_return LogoPicture(std::move(pixels), isSvg);
}

}
