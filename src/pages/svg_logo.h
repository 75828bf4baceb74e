// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

// The site's logo as the login screen may use it: only from the web, an SVG only
// when it is small, and only when Qt's renderer can draw it.
namespace SvgLogo {

// An absolute http or https URL with a host: anything else (file, qrc, data)
// would let a site configuration make the app read local files.
bool isWebUrl(const QString &url);
// Case-sensitive, as configured: ".SVG" goes the raster-image way.
bool isSvgUrl(const QString &url);
// The SVG text when the answer was exactly 200, within the size limit, holds
// "<svg" and can be drawn; nothing otherwise, failures included. Held to the
// console's time limit and size cap.
QCoro::Task<std::optional<QString>> fetch(QString url);
// Qt's renderer can draw it, and it names no outside file to load.
bool isDrawable(const QString &svg);

}
