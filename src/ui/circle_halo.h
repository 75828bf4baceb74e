// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// The blurred glow around a circle: the circle grown by `spread`, blurred by
// `blurRadius` in the usual box-shadow terms, in `color`. Painted as a radial
// gradient, so it needs neither a shader nor Qt 6.5's effects and also draws with
// the software renderer. Centred in the item; its implicit size holds the whole glow.
class CircleHalo : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY haloChanged)
    Q_PROPERTY(qreal diameter READ diameter WRITE setDiameter NOTIFY haloChanged)
    Q_PROPERTY(qreal blurRadius READ blurRadius WRITE setBlurRadius NOTIFY haloChanged)
    Q_PROPERTY(qreal spread READ spread WRITE setSpread NOTIFY haloChanged)

public:
    explicit CircleHalo(QQuickItem *parent = nullptr);

    QColor color() const { return _color; }
    void setColor(const QColor &color);
    qreal diameter() const { return _diameter; }
    void setDiameter(qreal diameter);
    qreal blurRadius() const { return _blurRadius; }
    void setBlurRadius(qreal blurRadius);
    qreal spread() const { return _spread; }
    void setSpread(qreal spread);

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void haloChanged();

private:
    // The standard deviation a box shadow's blur radius stands for.
    qreal _sigma() const;
    qreal _outerRadius() const;
    void _changed();

    QColor _color = Qt::transparent;
    qreal _diameter = 0;
    qreal _blurRadius = 0;
    qreal _spread = 0;
};
