// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "ui/circle_halo.h"

#include <QPainter>
#include <QRadialGradient>

#include <cmath>

namespace {
// Enough stops that the eye sees a smooth fall-off at any size the screens use.
constexpr int gradientStops = 24;
}

CircleHalo::CircleHalo(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void CircleHalo::setColor(const QColor &color)
{
    if (color == _color)
        return;
    _color = color;
    _changed();
}

void CircleHalo::setDiameter(qreal diameter)
{
    if (qFuzzyCompare(diameter, _diameter))
        return;
    _diameter = diameter;
    _changed();
}

void CircleHalo::setBlurRadius(qreal blurRadius)
{
    if (qFuzzyCompare(blurRadius, _blurRadius))
        return;
    _blurRadius = blurRadius;
    _changed();
}

void CircleHalo::setSpread(qreal spread)
{
    if (qFuzzyCompare(spread, _spread))
        return;
    _spread = spread;
    _changed();
}

void CircleHalo::_changed()
{
    const qreal size = 2 * _outerRadius();
    setImplicitSize(size, size);
    Q_EMIT haloChanged();
    update();
}

qreal CircleHalo::_sigma() const
{
    // The convention of CSS and Flutter shadows: sigma = blur / sqrt(3) + 0.5.
    return _blurRadius > 0 ? _blurRadius * 0.57735 + 0.5 : 0;
}

qreal CircleHalo::_outerRadius() const
{
    // Three standard deviations out, the glow is below one per cent of its colour.
    return _diameter / 2 + _spread + 3 * _sigma();
}

void CircleHalo::paint(QPainter *painter)
{
    const qreal outer = _outerRadius();
    if (_color.alpha() == 0 || outer <= 0)
        return;
    const QPointF centre(width() / 2, height() / 2);
    const qreal edge = _diameter / 2 + _spread;
    const qreal sigma = _sigma();
    QRadialGradient gradient(centre, outer);
    for (int i = 0; i <= gradientStops; ++i) {
        const qreal at = qreal(i) / gradientStops;
        // A blurred edge: the share of a Gaussian around this distance that lies inside.
        const qreal inside
            = sigma > 0 ? 0.5 * std::erfc((at * outer - edge) / (sigma * M_SQRT2)) : (at * outer <= edge ? 1.0 : 0.0);
        QColor stop = _color;
        stop.setAlphaF(float(_color.alphaF() * inside));
        gradient.setColorAt(at, stop);
    }
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(gradient);
    painter->drawEllipse(centre, outer, outer);
}
