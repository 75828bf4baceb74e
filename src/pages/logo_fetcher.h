// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "ui/logo_picture.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>

// The site's logo as the login screen may fetch it: from the web only, through the
// app's own network access, and taken for what its bytes are.
namespace LogoFetcher {

// The configured address as it is requested: read tolerantly (a space goes out as
// %20), and valid only when absolute http or https with a host. A file, qrc or
// data address would let a site configuration make the app read local files.
QUrl webUrl(const QString &address);
// A web URL, and not plain http while the console itself is reached over https:
// the logo must not be the one part of the screen a network can swap.
bool mayFetch(const QString &address, const QString &consoleUrl);
// A plain GET, with no cookie and following no redirect, cut off when it stalls or
// grows past a logo's size. The picture when the answer was exactly 200 and its
// body is a raster image or a harmless SVG; null otherwise, failures included.
QCoro::Task<LogoPicture> fetch(QUrl url);

}
