#pragma once

#include "libqml/items/declarative_base_positioner.h"

// A left-to-right flow that wraps its children into rows at its width and
// centres every row horizontally (the chat history's filter buttons):
//
//     CenteredFlow { width: parent.width; spacing: 5; FilterButton {} ... }
//
// The first child of a row stays in it however wide it is; a child wider
// than the flow stands alone at x = 0. Without a width of its own (set or
// anchored) the flow keeps its children in one row and takes that row's
// width as its implicit width.
class CenteredFlow : public DeclarativeBasePositioner
{
    Q_OBJECT

public:
    explicit CenteredFlow(QQuickItem* parent = nullptr);

protected:
    void positionItems(QSizeF* contentSize) override;
};
