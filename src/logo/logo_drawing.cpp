// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "logo/logo_drawing.h"

#include "logo/raster_guard.h"
#include "logo/raster_image.h"

#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>

namespace {

// A logo of 2048 x 2048 at 64 bits a pixel, the most a tame image can take.
constexpr int allocationLimitMiB = 32;

// The pixels the picture takes in the box; empty for a size that is no size
// (zero, negative, not a number, infinite).
QSize fitted(QSizeF size, QSize box)
{
    if (!(size.width() > 0 && size.height() > 0 && std::isfinite(size.width()) && std::isfinite(size.height())))
        return {};
    const QSizeF scaled = size.scaled(QSizeF(box), Qt::KeepAspectRatio);
    return QSize(qBound(1, int(std::ceil(scaled.width())), box.width()),
        qBound(1, int(std::ceil(scaled.height())), box.height()));
}

QImage drawRaster(const QByteArray &bytes, QSize box)
{
    if (!RasterGuard::isTame(bytes))
        return {};
    const QImage image = RasterImage::decode(bytes);
    const QSize pixels = fitted(image.size(), box);
    if (pixels.isEmpty())
        return {};
    return image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage drawSvg(const QByteArray &bytes, QSize box)
{
    if (!RasterGuard::embeddedAreTame(bytes))
        return {};
    QSvgRenderer renderer(bytes);
    if (!renderer.isValid() || renderer.defaultSize().isEmpty())
        return {};
    const QSizeF own = renderer.viewBoxF().isEmpty() ? QSizeF(renderer.defaultSize()) : renderer.viewBoxF().size();
    const QSize pixels = fitted(own, box);
    if (pixels.isEmpty())
        return {};
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    image.fill(Qt::transparent);
    renderer.setAspectRatioMode(Qt::KeepAspectRatio);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), pixels));
    return image;
}

}

namespace LogoDrawing {

void prepare()
{
    QImageReader::setAllocationLimit(allocationLimitMiB);
    // Loads every image format plugin now: later the process may open no file.
    QImageReader::supportedImageFormats();
    // Opens the default font's file, which an SVG's text is drawn with.
    QImage scratch(8, 8, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&scratch);
    painter.drawText(QPointF(0, 8), QStringLiteral("Aa"));
}

QImage draw(const QByteArray &bytes, QSize box)
{
    if (box.isEmpty())
        return {};
    if (!RasterImage::formatOf(bytes).isEmpty())
        return drawRaster(bytes, box);
    return drawSvg(bytes, box);
}

}
