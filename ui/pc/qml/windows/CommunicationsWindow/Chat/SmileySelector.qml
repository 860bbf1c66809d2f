import QtQuick 2.15
import Halcyra 1.0

// The smileys of `rootWindow.smileys` in a grid. A click, or Return or Space
// on the smiley the arrow keys reached, reports its codes (`chosen`);
// Escape closes the selector (`closeRequested`).
Rectangle {
    id: selector
    objectName: "smileySelector"
    width: 130
    height: 155
    color: tavoStyle.colors.whiteBackground
    border.color: tavoStyle.colors.mediumDivider

    signal chosen(string codes)
    signal closeRequested()

    function takeFocus() { grid.forceActiveFocus() }

    // Not named "toolTip": inside the delegate that name is the model's
    // tool-tip role (the codes), which hides an item of the same name.
    ToolTip { id: codesTip; objectName: "smileyToolTip" }

    GridView {
        id: grid
        objectName: "smileyGrid"
        anchors { fill: parent; margins: 5 }
        cellWidth: 24
        cellHeight: 24
        clip: true
        keyNavigationWraps: true
        model: rootWindow.smileys
        delegate: SmileyDelegate {
            onChosen: selector.chosen(codes)
            onHovered: on ? codesTip.showToolTip(codes) : codesTip.hideToolTip()
        }
        Keys.onPressed: {
            if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
                event.accepted = true
                if (grid.currentItem)
                    selector.chosen(grid.currentItem.codes)
            } else if (event.key === Qt.Key_Escape) {
                event.accepted = true
                selector.closeRequested()
            }
        }
    }
}
