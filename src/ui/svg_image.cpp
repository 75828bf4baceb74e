// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "ui/svg_image.h"

#include <QPainter>

SvgImage::SvgImage(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    _renderer.setAspectRatioMode(Qt::KeepAspectRatio);
}

void SvgImage::setSvg(const QString &svg)
{
    if (svg == _svg)
        return;
    _svg = svg;
    // Nothing to draw is not an error worth a parser warning.
    _valid = !svg.isEmpty() && _renderer.load(svg.toUtf8());
    _renderer.setAspectRatioMode(Qt::KeepAspectRatio);
    Q_EMIT svgChanged();
    update();
}

void SvgImage::paint(QPainter *painter)
{
    if (!_valid)
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    _renderer.render(painter, QRectF(0, 0, width(), height()));
}
