import QtQuick 2.15

// The participants of the session.
Rectangle {
    objectName: "participantsPane"
    color: tavoStyle.colors.lightBackground
    property bool showParticipants: true
    ListView {
        id: list
        objectName: "participantsList"
        anchors { fill: parent; margins: 8 }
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
}
