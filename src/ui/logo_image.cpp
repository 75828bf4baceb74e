// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "ui/logo_image.h"

#include <QPainter>
#include <QQuickWindow>

#include <cmath>

// Turns a picture into pixels when the item is painted and fills a rounded rectangle with them.
// The pixels are kept between paints and made anew only when the picture or the needed pixel size
// changes.
LogoImage::LogoImage(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void LogoImage::setPicture(const LogoPicture &picture)
{
    if (picture == _picture)
        return;
    _picture = picture;
    // paint() compares only sizes, so a new picture of the same fitted size would otherwise show
    // the old pixels.
    _pixels = {};
    Q_EMIT pictureChanged();
    update();
}

void LogoImage::setRadius(qreal radius)
{
    if (qFuzzyCompare(radius, _radius))
        return;
    _radius = radius;
    Q_EMIT radiusChanged();
    update();
}

void LogoImage::paint(QPainter *painter)
{
    if (_picture.isNull())
        return;
    const QSizeF fitted = _picture.size().scaled(size(), Qt::KeepAspectRatio);
    const QRectF box(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    // Rounded up to whole device pixels: 100.5 units at a ratio of 1.5 are 150.75, so 151.
    const QSize pixels(int(std::ceil(fitted.width() * ratio)), int(std::ceil(fitted.height() * ratio)));
    if (_pixels.size() != pixels)
        _pixels = _picture.rendered(pixels);
    if (_pixels.isNull())
        return;
    // Filled as a brush rather than clipped, so that the rounded edge is smooth.
    QTransform placed;
    placed.translate(box.x(), box.y());
    // Undoes both the ratio and the rounding: 100.5 / 151 shrinks the brush to the box exactly.
    placed.scale(fitted.width() / pixels.width(), fitted.height() / pixels.height());
    QBrush brush(_pixels);
    brush.setTransform(placed);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(brush);
    painter->drawRoundedRect(box, _radius, _radius);
}
