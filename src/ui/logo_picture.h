// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QByteArray>
#include <QImage>
#include <QMetaType>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

// A picture from outside that may be drawn: a raster image decoded by the format
// its first bytes name, or an SVG that passed SafeSvg's walk and that Qt's
// renderer can draw. What it is comes from the bytes alone, never from an address
// or a Content-Type. A picture made any other way is null and draws nothing.
class LogoPicture
{
    Q_GADGET
    QML_VALUE_TYPE(logoPicture)

public:
    LogoPicture() = default;
    // Null when the bytes are neither.
    static LogoPicture fromBytes(const QByteArray &bytes);

    bool isNull() const { return _raster.isNull() && _svg.isEmpty(); }
    bool isSvg() const { return !_svg.isEmpty(); }
    // The SVG text as it passed the walk; empty for a raster image.
    const QByteArray &svg() const { return _svg; }
    // The picture's own size, whose proportions the drawing keeps.
    QSizeF size() const { return _size; }
    // The picture scaled to exactly these pixels, on transparency.
    QImage rendered(QSize pixels) const;

    friend bool operator==(const LogoPicture &a, const LogoPicture &b)
    {
        return a._svg == b._svg && a._raster.cacheKey() == b._raster.cacheKey();
    }

private:
    QImage _raster;
    QByteArray _svg;
    QSizeF _size;
};
Q_DECLARE_METATYPE(LogoPicture)
