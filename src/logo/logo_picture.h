// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QImage>
#include <QMetaType>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

// A picture from outside as it may be drawn: pixels that the logo painter drew in
// its own process (LogoPainter), and whether they came from an SVG or a raster
// image. The app itself never decodes the bytes. A picture made any other way is
// null and draws nothing.
class LogoPicture
{
    Q_GADGET
    QML_VALUE_TYPE(logoPicture)

public:
    LogoPicture() = default;
    LogoPicture(QImage pixels, bool isSvg);

    bool isNull() const { return _pixels.isNull(); }
    bool isSvg() const { return _isSvg && !isNull(); }
    // The size it was drawn at, whose proportions the drawing keeps.
    QSizeF size() const { return _pixels.size(); }
    // The pixels scaled to exactly this size (the same pixels at the size they
    // were drawn at), on transparency.
    QImage rendered(QSize pixels) const;

    friend bool operator==(const LogoPicture &a, const LogoPicture &b)
    {
        return a._isSvg == b._isSvg && a._pixels.cacheKey() == b._pixels.cacheKey();
    }

private:
    QImage _pixels;
    bool _isSvg = false;
};
Q_DECLARE_METATYPE(LogoPicture)
