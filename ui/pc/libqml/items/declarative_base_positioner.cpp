/*
 * The base of the positioners: it keeps one record per child, holding the pointer and whether the
 * child counts, and watches each child's size, opacity and visibility. Any change reaches
 * prePositioning, which, once the component is complete, runs layOut. layOut rebuilds the records
 * in child order, calls the subclass's positionItems, and sets the implicit size from the content
 * size it reports. A size change that the layout causes itself does not re-enter; it asks for
 * another pass, up to MaximumPasses.
 */
#include "libqml/items/declarative_base_positioner.h"

#include <Hyl/Core/Logging/Log.h>
#include <QtGlobal>

#include <algorithm>

namespace {

// Room for n records, in steps of 8.
int capacityFor(int n)
{
    // 0 gives 0, 1 and 8 give 8, and 9 gives 16.
    return (n + 7) / 8 * 8;
}

// A layout that changes the positioner's own size (its implicit size) asks
// for another pass; a few passes always settle it.
const int MaximumPasses = 4;

} // namespace

DeclarativeBasePositioner::DeclarativeBasePositioner(QQuickItem* parent)
    : QQuickItem(parent)
{}

DeclarativeBasePositioner::~DeclarativeBasePositioner()
{
    for (const PositionedChild& record : qAsConst(m_PositionedChildren))
        unwatch(record.child);
}

void DeclarativeBasePositioner::setSpacing(int spacing)
{
    if (spacing == m_Spacing)
        return;
    m_Spacing = spacing;
    // The children move first, then the change is announced.
    prePositioning();
    emit spacingChanged();
}

void DeclarativeBasePositioner::prePositioning()
{
    // Before completion the children and properties may be incomplete; componentComplete runs the
    // first layout.
    if (!isComponentComplete())
        return;
    // Re-entered from a size change that the layout itself caused: run again
    // once this pass ends.
    if (m_Positioning) {
        m_PositionAgain = true;
        return;
    }
    m_Positioning = true;
    int passes = 0;
    do {
        m_PositionAgain = false;
        layOut();
    } while (m_PositionAgain && ++passes < MaximumPasses);
    m_Positioning = false;
}

void DeclarativeBasePositioner::graphicsWidgetGeometryChanged()
{
    prePositioning();
}

void DeclarativeBasePositioner::layOut()
{
    // Children already recorded keep their record and are not watched again; new ones are watched
    // once here.
    const QVector<PositionedChild> old = m_PositionedChildren;
    QVector<PositionedChild> current;
    current.reserve(capacityFor(old.size()));
    const QList<QQuickItem*> children = childItems();
    for (QQuickItem* child : children) {
        if (!child)
            continue;
        PositionedChild record;
        const auto found
            = std::find_if(old.cbegin(), old.cend(), [child](const PositionedChild& r) { return r.child == child; });
        if (found != old.cend()) {
            record = *found;
        } else {
            watch(child);
            record.child = child;
        }
        // A child counts only with an opacity above 0 and a non-zero width and height.
        record.visible = child->opacity() > 0 && child->width() > 0 && child->height() > 0;
        current.append(record);
    }
    m_PositionedChildren = current;

    // -1 means not set by positionItems; the clamps below turn it into 0.
    QSizeF contentSize(-1, -1);
    positionItems(&contentSize);
    // An empty positioner is no higher than nothing.
    setImplicitHeight(qMax<qreal>(0, contentSize.height()));
    setImplicitWidth(qMax<qreal>(0, contentSize.width()));
}

void DeclarativeBasePositioner::itemChange(ItemChange change, const ItemChangeData& value)
{
    if (change == ItemChildAddedChange) {
        prePositioning();
    } else if (change == ItemChildRemovedChange) {
        QQuickItem* child = value.item;
        const auto found = std::find_if(m_PositionedChildren.begin(), m_PositionedChildren.end(),
                                        [child](const PositionedChild& r) { return r.child == child; });
        if (found != m_PositionedChildren.end()) {
            // The record and its connections go before the relayout, so the leaving child is
            // neither placed nor able to trigger passes.
            unwatch(child);
            m_PositionedChildren.erase(found);
        }
        prePositioning();
    }
    // The base still handles every change, including these two.
    QQuickItem::itemChange(change, value);
}

void DeclarativeBasePositioner::componentComplete()
{
    QQuickItem::componentComplete();
    m_PositionedChildren.reserve(capacityFor(childItems().size()));
    // The first layout, now that the children exist.
    prePositioning();
}

void DeclarativeBasePositioner::watch(QQuickItem* child)
{
    // The four changes that move a child or change whether it counts.
    CONNECT4(child, &QQuickItem::widthChanged, this, &DeclarativeBasePositioner::graphicsWidgetGeometryChanged);
    CONNECT4(child, &QQuickItem::heightChanged, this, &DeclarativeBasePositioner::graphicsWidgetGeometryChanged);
    CONNECT4(child, &QQuickItem::opacityChanged, this, &DeclarativeBasePositioner::graphicsWidgetGeometryChanged);
    CONNECT4(child, &QQuickItem::visibleChanged, this, &DeclarativeBasePositioner::graphicsWidgetGeometryChanged);
}

void DeclarativeBasePositioner::unwatch(QQuickItem* child)
{
    disconnect(child, &QQuickItem::widthChanged, this, &DeclarativeBasePositioner::graphicsWidgetGeometryChanged);
    disconnect(child, &QQuickItem::heightChanged, this, &DeclarativeBasePositioner::graphicsWidgetGeometryChanged);
    disconnect(child, &QQuickItem::opacityChanged, this, &DeclarativeBasePositioner::graphicsWidgetGeometryChanged);
    disconnect(child, &QQuickItem::visibleChanged, this, &DeclarativeBasePositioner::graphicsWidgetGeometryChanged);
}
