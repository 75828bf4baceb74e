// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "logo/logo_picture.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <chrono>

// The site's logo as the login screen may fetch it: from the web only, through the
// app's own network access, and taken for what its bytes are.
namespace LogoFetcher {

// However steadily a logo arrives, it has arrived by then or not at all.
constexpr std::chrono::seconds transferDeadline { 10 };

// The configured address as it is requested: read tolerantly (a space goes out as
// %20), and valid only when absolute http or https with a host and without a user
// name or password. A file, qrc or data address would let a site configuration make
// the app read local files.
QUrl webUrl(const QString &address);
// A web URL, and not plain http while the console itself is reached over https:
// the logo must not be the one part of the screen a network can swap.
bool mayFetch(const QString &address, const QString &consoleUrl);
// A plain GET, with no cookie and following no redirect, cut off when it stalls,
// runs past `deadline` or grows past a logo's size. The picture when the answer was
// exactly 200 and picture() draws its body; null otherwise, failures included.
QCoro::Task<LogoPicture> fetch(QUrl url, std::chrono::milliseconds deadline = transferDeadline);
// The bytes drawn at the logo area's size by the logo painter, as the raster image
// their signature names or else as an SVG that passed SafeSvg's walk; null when
// they are neither or the painter drew nothing.
QCoro::Task<LogoPicture> picture(QByteArray bytes);

}
