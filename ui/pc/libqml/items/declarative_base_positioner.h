#pragma once

#include <QQuickItem>
#include <QSizeF>
#include <QVector>

// Base of the program's positioners: keeps the list of its child items in
// layout order, watches their size, opacity and visibility, and lays them
// out again (positionItems()) whenever a child comes, goes or changes, and
// when the spacing changes. Its implicit size is the content size the
// layout reports.
//
// A child takes part in the layout unless its opacity is 0 or its width or
// height is 0 (or less). Its `visible` property is not consulted: a child
// hidden with `visible: false` keeps its place.
class DeclarativeBasePositioner : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(int spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)

public:
    struct PositionedChild
    {
        QQuickItem* child = nullptr; // not owned
        bool visible = false;        // whether it takes part in the layout
    };

    explicit DeclarativeBasePositioner(QQuickItem* parent = nullptr);
    ~DeclarativeBasePositioner() override;

    int spacing() const { return m_Spacing; }
    void setSpacing(int spacing);

    const QVector<PositionedChild>& positionedChildren() const { return m_PositionedChildren; }

signals:
    void spacingChanged();

protected slots:
    // Both lay the children out again (once the component is complete).
    void prePositioning();
    void graphicsWidgetGeometryChanged();

protected:
    // Places the positioned children and widens *contentSize (it comes in
    // as (-1, -1)) to what they cover.
    virtual void positionItems(QSizeF* contentSize) = 0;

    void itemChange(ItemChange change, const ItemChangeData& value) override;
    void componentComplete() override;

private:
    void watch(QQuickItem* child);
    void unwatch(QQuickItem* child);
    void layOut();

    QVector<PositionedChild> m_PositionedChildren;
    int m_Spacing = 0;
    bool m_Positioning = false;
    bool m_PositionAgain = false;
};
