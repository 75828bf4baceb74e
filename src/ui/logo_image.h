// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "logo/logo_picture.h"

#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// Draws a LogoPicture scaled to fit the item with its proportions kept, centred,
// its corners rounded at `radius` whatever kind of picture it is.
class LogoImage : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(LogoPicture picture READ picture WRITE setPicture NOTIFY pictureChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)

public:
    explicit LogoImage(QQuickItem *parent = nullptr);

    LogoPicture picture() const { return _picture; }
    void setPicture(const LogoPicture &picture);
    qreal radius() const { return _radius; }
    void setRadius(qreal radius);

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void pictureChanged();
    void radiusChanged();

private:
    LogoPicture _picture;
    qreal _radius = 0;
    // The picture at the pixel size it was last drawn at.
    QImage _pixels;
};
