import QtQuick 2.15
import "../../controls"

// A chat (or a file transfer) someone started: open or ignore it.
Rectangle {
    id: root
    objectName: "chatNotificationRoot"

    width: tavoStyle.metrics.notificationWidth
    height: tavoStyle.metrics.notificationHeight
    color: tavoStyle.colors.darkBackground

    readonly property var messages: session && session.chat ? session.chat.messages : []

    Text {
        objectName: "senderName"
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 10 }
        elide: Text.ElideRight
        text: rootWindow.peerName
        color: tavoStyle.colors.whiteText
        font { family: tavoStyle.fontFamily; pixelSize: tavoStyle.metrics.fontTitle; bold: true }
    }
    Text {
        objectName: "lastMessage"
        anchors { left: parent.left; right: parent.right; top: parent.top; topMargin: 32; leftMargin: 10; rightMargin: 10 }
        elide: Text.ElideRight
        textFormat: Text.PlainText
        text: root.messages.length > 0 ? root.messages[root.messages.length - 1] : ""
        color: tavoStyle.colors.whiteText
        font { family: tavoStyle.fontFamily; pixelSize: tavoStyle.metrics.fontLabel }
    }
    Row {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 10 }
        spacing: 10
        LoginButton {
            objectName: "acceptButton"
            width: (parent.width - parent.spacing) / 2
            text: qsTr("Open")
            onClicked: rootWindow.chatNotificationAccepted()
        }
        LoginButton {
            objectName: "declineButton"
            width: (parent.width - parent.spacing) / 2
            text: qsTr("Ignore")
            onClicked: rootWindow.chatNotificationIgnored()
        }
    }
}
