// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <optional>

// The site's logo as the login screen may use it: only from the web, an SVG only
// when it is small, and only when Qt's renderer can draw it.
namespace SvgLogo {

// A logo is kilobytes; anything far larger is not one and is cut off.
inline constexpr qint64 maxBytes = 1024 * 1024;
// As long as a console request may go without progress.
inline constexpr std::chrono::milliseconds stallLimit { 30000 };

// An absolute http or https URL with a host: anything else (file, qrc, data)
// would let a site configuration make the app read local files.
bool isWebUrl(const QString &url);
// Case-sensitive, as configured: ".SVG" goes the raster-image way.
bool isSvgUrl(const QString &url);
// The SVG text when the answer was exactly 200, within the size limit, holds
// "<svg" and can be drawn; nothing otherwise, failures included.
QCoro::Task<std::optional<QString>> fetch(QString url);
// Qt's renderer can draw it, and it names no outside file to load.
bool isDrawable(const QString &svg);

}
