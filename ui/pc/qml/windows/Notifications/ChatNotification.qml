import QtQuick 2.15
import Kavrel 1.0

// A new chat, or a file someone sends: a click opens it.
CommunicationNotification {
    id: root
    objectName: "chatNotificationRoot"

    readonly property var chat: session ? session.chat : null

    onNotificationClicked: rootWindow.chatNotificationAccepted()

    Column {
        anchors { left: avatarImage.right; leftMargin: root.avatarRightPadding; right: parent.right; rightMargin: 28
                  top: parent.top; topMargin: 10 }
        spacing: 2
        Text {
            objectName: "headerText"
            width: parent.width
            elide: Text.ElideRight
            textFormat: Text.PlainText
            text: !root.session ? ""
                  : root.isGroup ? (root.session.myRoom ? qsTr("My Room (%1)") : qsTr("Group Chat (%1)")).arg(qmlHelper.isolate(root.session.peerName))
                                 : root.session.peerName
            color: tavoStyle.colors.toasterText
            font { family: tavoStyle.fontFamily; pixelSize: root.headerTextSize; bold: true }
        }
        Text {
            objectName: "timestampText"
            width: parent.width
            textFormat: Text.PlainText
            text: root.chat && root.chat.timestamp !== undefined ? qmlHelper.formatDateTime(root.chat.timestamp) : ""
            visible: text !== ""
            color: tavoStyle.colors.blackText
            font { family: tavoStyle.fontFamily; pixelSize: root.secondRowTextSize }
        }
        Text {
            objectName: "reasonText"
            width: parent.width
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
            textFormat: Text.PlainText
            text: rootWindow.type === CommsNotification.FiletransferNotification ? qsTr("Incoming file transfer")
                  : root.chat && root.chat.reason !== "" ? qmlHelper.isolate(qmlHelper.textStart(root.chat.reason))
                  : ""
            color: tavoStyle.colors.blackText
            font { family: tavoStyle.fontFamily; pixelSize: 13 }
        }
    }
    Image {
        anchors { right: parent.right; bottom: parent.bottom; margins: 8 }
        source: "qrc:/windows/MainWindow/chat_normal.png"
        visible: status === Image.Ready
    }
}
