/*
 * Lays the children out left to right in rows and centres each row within the flow. positionItems
 * takes the records that DeclarativeBasePositioner::layOut builds, skips null or invisible
 * children, and sets each child's y at once. It notes each child's x within its row and shifts the
 * whole row when the row closes. Rows wrap only when the flow has a width of its own. The content
 * size it reports becomes the flow's implicit size in the base.
 */
#include "libqml/items/centered_flow.h"

#include <Hyl/Core/Logging/Log.h>
#include <QPair>
#include <QtMath>

CenteredFlow::CenteredFlow(QQuickItem* parent)
    : DeclarativeBasePositioner(parent)
{
    // The row breaks and the centring depend on the flow's own size, so a change to it lays the
    // children out again.
    CONNECT4(this, &QQuickItem::widthChanged, this, &CenteredFlow::graphicsWidgetGeometryChanged);
    CONNECT4(this, &QQuickItem::heightChanged, this, &CenteredFlow::graphicsWidgetGeometryChanged);
}

void CenteredFlow::positionItems(QSizeF* contentSize)
{
    const QVector<PositionedChild>& records = positionedChildren();
    const int gap = spacing();
    const bool ownWidth = widthValid();
    const qreal flowWidth = width();

    int x = 0;
    int y = 0;
    int rowHeight = 0;
    QVector<QPair<int, int>> rowEntries; // (record index, x within the row)

    // Centres the row on `rowWidth`; x stands after the row's trailing gap.
    const auto closeRow = [&](qreal rowWidth) {
        // x includes the row's trailing gap, so adding gap back gives the free space. With width
        // 100, gap 5 and children 30 and 20 wide, x is 60 and the offset is int(22.5) = 22, which
        // puts the children at 22 and 57.
        const int offset = int((rowWidth - x + gap) * 0.5);
        // A row wider than the flow gives a negative offset, and the clamp keeps its lone child at
        // 0.
        for (const auto& entry : qAsConst(rowEntries))
            records.at(entry.first).child->setX(qMax(0, entry.second + offset));
        rowEntries.clear();
    };

    for (int i = 0; i < records.size(); ++i) {
        const PositionedChild& record = records.at(i);
        if (!record.child || !record.visible)
            continue;
        QQuickItem* child = record.child;
        const qreal childWidth = child->width();
        const qreal childHeight = child->height();

        // Wraps only when the flow has its own width and the row already holds a child.
        if (ownWidth && x != 0 && x + childWidth > flowWidth) {
            closeRow(flowWidth);
            // The next row starts below the tallest child of this one, plus the gap.
            y += gap + rowHeight;
            rowHeight = 0;
            x = 0;
        }
        rowEntries.append(qMakePair(i, x));
        if (child->y() != y)
            child->setY(y);
        contentSize->setHeight(qMax(contentSize->height(), y + childHeight));
        // Truncated to int: a child 30.6 wide at x 0 with gap 5 leaves x at 35.
        x = int(x + childWidth) + gap;
        // Rounded up so that a fractional height never overlaps the next row.
        rowHeight = qMax(rowHeight, int(qCeil(childHeight)));
    }

    // Without a width of its own the flow is as wide as its one row.
    const qreal naturalWidth = qMax(0, x - gap);
    // Centring on the natural width gives an offset of 0, so a flow without its own width keeps
    // its single row at 0.
    const qreal rowWidth = ownWidth ? flowWidth : naturalWidth;
    closeRow(rowWidth);
    contentSize->setWidth(rowWidth);
}
