// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "ui/centred_flow.h"

#include <algorithm>

CentredFlow::CentredFlow(QQuickItem *parent)
    : QQuickItem(parent)
{ }

void CentredFlow::setSpacing(qreal spacing)
{
    if (qFuzzyCompare(spacing, _spacing))
        return;
    _spacing = spacing;
    Q_EMIT spacingChanged();
    // polish() only schedules updatePolish() for before the next frame, so several changes in a
    // row cost one layout.
    polish();
}

void CentredFlow::itemChange(ItemChange change, const ItemChangeData &data)
{
    if (change == ItemChildAddedChange)
        _watch(data.item);
    else if (change == ItemChildRemovedChange)
        disconnect(data.item, nullptr, this, nullptr);
    if (change == ItemChildAddedChange || change == ItemChildRemovedChange)
        polish();
    QQuickItem::itemChange(change, data);
}

void CentredFlow::_watch(QQuickItem *child)
{
    // Position is not watched: updatePolish() sets it itself, and would schedule itself again.
    for (auto signal : { &QQuickItem::widthChanged, &QQuickItem::heightChanged, &QQuickItem::visibleChanged })
        connect(child, signal, this, &QQuickItem::polish);
}

void CentredFlow::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // Only the width decides where lines break and how they are centred; the height plays no part
    // in the layout.
    if (!qFuzzyCompare(newGeometry.width(), oldGeometry.width()))
        polish();
}

// Children are first split into lines, then placed. With width 100, spacing 10 and children 40, 40
// and 30 wide, the first two fill 90; the third would make 130 and starts a new line. The lines
// begin at x 5 and 35.
void CentredFlow::updatePolish()
{
    struct Line {
        QList<QQuickItem *> items;
        qreal width = 0;
        qreal height = 0;
    };
    QList<Line> lines;
    qreal widest = 0;
    const QList<QQuickItem *> children = childItems();
    for (QQuickItem *child : children) {
        // Such a child takes neither room nor spacing, and keeps its old position.
        if (!child->isVisible() || child->width() <= 0 || child->height() <= 0)
            continue;
        widest = std::max(widest, child->width());
        // A child wider than the whole flow still gets a line of its own.
        if (lines.isEmpty() || lines.last().width + _spacing + child->width() > width())
            lines.append(Line {});
        Line &line = lines.last();
        line.width = line.items.isEmpty() ? child->width() : line.width + _spacing + child->width();
        line.height = std::max(line.height, child->height());
        line.items.append(child);
    }
    qreal y = 0;
    for (const Line &line : std::as_const(lines)) {
        // Negative for a child wider than the flow, which then sticks out equally on both sides.
        qreal x = (width() - line.width) / 2;
        for (QQuickItem *child : line.items) {
            child->setPosition(QPointF(x, y + (line.height - child->height()) / 2));
            x += child->width() + _spacing;
        }
        y += line.height + _spacing;
    }
    // The implicit width is that of the widest child, not the widest line, so it does not depend
    // on the current width. The loop adds a spacing after the last line too, which is taken off
    // here.
    setImplicitSize(widest, lines.isEmpty() ? 0 : y - _spacing);
}
