// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "ui/logo_picture.h"

#include "ui/raster_image.h"
#include "ui/safe_svg.h"

#include <QPainter>
#include <QSvgRenderer>

// Sorts bytes into a raster image, an SVG or a null picture, and renders either kind at a
// requested pixel size. A raster image is decoded once and scaled from that copy; an SVG is kept
// as text and parsed again for each rendering.
LogoPicture LogoPicture::fromBytes(const QByteArray &bytes)
{
    LogoPicture picture;
    if (!RasterImage::formatOf(bytes).isEmpty()) {
        picture._raster = RasterImage::decode(bytes);
        picture._size = picture._raster.size();
        return picture;
    }
    // The renderer sees the text only once the walk has found it harmless.
    if (!SafeSvg::isSafe(bytes))
        return picture;
    const QSvgRenderer renderer(bytes);
    if (renderer.isValid() && !renderer.defaultSize().isEmpty()) {
        picture._svg = bytes;
        // The view box keeps fractions that the whole-number default size cannot hold.
        picture._size = renderer.viewBoxF().isEmpty() ? QSizeF(renderer.defaultSize()) : renderer.viewBoxF().size();
    }
    return picture;
}

QImage LogoPicture::rendered(QSize pixels) const
{
    if (isNull() || pixels.isEmpty())
        return {};
    if (!isSvg())
        return _raster.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage starts with undefined pixels, which would show wherever the SVG paints nothing.
    image.fill(Qt::transparent);
    QSvgRenderer renderer(_svg);
    renderer.setAspectRatioMode(Qt::KeepAspectRatio);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), pixels));
    return image;
}
