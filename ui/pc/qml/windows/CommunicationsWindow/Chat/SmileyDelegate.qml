import QtQuick 2.15

// One smiley of the selector: its 16 x 16 image in a 24 x 24 cell, marked
// while the mouse or the keyboard is on it; its codes are the tooltip.
Item {
    id: cell
    objectName: "smiley" + index
    width: 24
    height: 24

    // The codes of the smiley (first one first) and its image.
    readonly property string codes: model.display
    signal chosen(string codes)
    signal hovered(string codes, bool on)

    Rectangle {
        anchors.fill: parent
        radius: 3
        color: "transparent"
        border.color: tavoStyle.colors.mediumText
        visible: cell.GridView.isCurrentItem || mouse.containsMouse
    }
    Image {
        anchors.centerIn: parent
        width: 16
        height: 16
        source: model.decoration ? model.decoration.fileName : ""
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onEntered: cell.hovered(cell.codes, true)
        onExited: cell.hovered(cell.codes, false)
        onClicked: cell.chosen(cell.codes)
    }
}
