import QtQuick 2.15
import "../../../controls/ScrollBar"

// The participants of the session.
Rectangle {
    objectName: "participantsPane"
    color: tavoStyle.colors.lightBackground
    property bool showParticipants: true
    ListView {
        id: list
        objectName: "participantsList"
        anchors { left: parent.left; top: parent.top; bottom: parent.bottom; right: scrollBar.left; margins: 8 }
        clip: true
        model: rootWindow.participants
        delegate: Text {
            width: list.width
            elide: Text.ElideRight
            textFormat: Text.PlainText
            text: model.name
            color: tavoStyle.colors.darkText
            font { family: tavoStyle.fontFamily; pixelSize: tavoStyle.metrics.fontLabel }
        }
    }
    ScrollBar {
        id: scrollBar
        objectName: "participantsScrollBar"
        anchors { right: parent.right; top: list.top; bottom: list.bottom }
        flickableArea: list
        usedWithListView: true
    }
}
