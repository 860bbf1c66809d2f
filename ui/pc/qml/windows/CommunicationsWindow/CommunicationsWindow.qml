import QtQuick 2.15
import "../../controls"

// The window of one communication session: the other party, the state of
// the call, the chat, and the buttons to answer and to end.
Rectangle {
    id: root
    objectName: "communicationsWindowRoot"

    width: tavoStyle.metrics.commsWindowWidth
    height: tavoStyle.metrics.commsWindowHeight
    color: tavoStyle.colors.lightBackground

    readonly property var call: commsWindow.session ? commsWindow.session.call : null
    readonly property var chat: commsWindow.session ? commsWindow.session.chat : null
    readonly property bool ringingHere: call !== null && call.incoming && call.state === 2

    Column {
        id: header
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 16 }
        spacing: 6
        Text {
            objectName: "peerName"
            width: parent.width
            elide: Text.ElideRight
            textFormat: Text.PlainText
            text: commsWindow.peerName
            color: tavoStyle.colors.darkText
            font { family: tavoStyle.fontFamily; pixelSize: tavoStyle.metrics.fontTitle; bold: true }
        }
        Text {
            objectName: "stateText"
            width: parent.width
            elide: Text.ElideRight
            text: commsWindow.stateText
            color: tavoStyle.colors.mediumText
            font { family: tavoStyle.fontFamily; pixelSize: tavoStyle.metrics.fontLabel }
        }
    }
    // The chat pane, once the window has a transcript.
    Loader {
        id: chatPane
        objectName: "chatPaneLoader"
        anchors { left: parent.left; right: parent.right; top: header.bottom; bottom: buttons.top; margins: 16 }
        active: commsWindow.messageModel !== null
        source: "Chat/ChatWidget.qml"
        onLoaded: commsWindow.chatPaneReady(item)
    }
    Row {
        id: buttons
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 16 }
        spacing: 10
        LoginButton {
            objectName: "acceptButton"
            visible: root.ringingHere
            width: (parent.width - parent.spacing) / 2
            text: qsTr("Answer")
            onClicked: commsWindow.accept()
        }
        LoginButton {
            objectName: "endButton"
            width: root.ringingHere ? (parent.width - parent.spacing) / 2 : parent.width
            text: commsWindow.callOngoing ? qsTr("End Call") : qsTr("Close")
            onClicked: commsWindow.end()
        }
    }
}
