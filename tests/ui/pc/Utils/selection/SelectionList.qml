import QtQuick 2.15

// A list as the windows build theirs: each row's click goes to the
// selection handler with the mouse's modifiers, and the view's current row
// is bound both ways to the handler's currentIndex, so the arrow keys move
// the selection.
ListView {
    id: list
    objectName: "list"
    width: 200
    height: 320
    model: listModel
    focus: true
    keyNavigationEnabled: true
    currentIndex: handler.currentIndex
    onCurrentIndexChanged: {
        if (handler.currentIndex !== currentIndex)
            handler.currentIndex = currentIndex
    }

    delegate: Rectangle {
        objectName: "row" + index
        width: list.width
        height: 30
        color: index % 2 ? "white" : "lightgrey"

        MouseArea {
            anchors.fill: parent
            onClicked: {
                list.forceActiveFocus()
                handler.select(index, mouse.modifiers)
            }
        }
    }
}
