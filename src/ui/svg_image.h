// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QQuickPaintedItem>
#include <QString>
#include <QSvgRenderer>
#include <QtQml/qqmlregistration.h>

// Draws SVG given as text, scaled to fit the item with its proportions kept. For
// the app's own drawings (the kit's icons) only: an SVG from outside goes through
// LogoPicture, which walks it first.
class SvgImage : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString svg READ svg WRITE setSvg NOTIFY svgChanged)
    Q_PROPERTY(bool valid READ valid NOTIFY svgChanged)

public:
    explicit SvgImage(QQuickItem *parent = nullptr);

    QString svg() const { return _svg; }
    void setSvg(const QString &svg);
    bool valid() const { return _valid; }

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void svgChanged();

private:
    QString _svg;
    QSvgRenderer _renderer;
    bool _valid = false;
};
