// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// Lays its child items out in lines that wrap at its width, each line centred,
// `spacing` apart across and between lines. Qt Quick's Flow cannot centre a line.
// Children without a size (a Repeater, a hidden item) take no place.
class CentredFlow : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)

public:
    explicit CentredFlow(QQuickItem *parent = nullptr);

    qreal spacing() const { return _spacing; }
    void setSpacing(qreal spacing);

Q_SIGNALS:
    void spacingChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData &data) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void updatePolish() override;

private:
    void _watch(QQuickItem *child);

    qreal _spacing = 0;
};
