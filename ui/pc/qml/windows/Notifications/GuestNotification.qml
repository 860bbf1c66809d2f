import QtQuick 2.15
import "../../controls"

// A guest waits to join the session's chat.
Rectangle {
    id: root
    objectName: "guestNotificationRoot"

    width: tavoStyle.metrics.notificationWidth
    height: tavoStyle.metrics.notificationHeight
    color: tavoStyle.colors.darkBackground

    Text {
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 10 }
        elide: Text.ElideRight
        textFormat: Text.PlainText
        text: qsTr("A guest wants to join: %1").arg(rootWindow.guestContact ? rootWindow.guestContact.uiName : "")
        color: tavoStyle.colors.whiteText
        font { family: tavoStyle.fontFamily; pixelSize: tavoStyle.metrics.fontLabel }
    }
    LoginButton {
        objectName: "declineButton"
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 10 }
        text: qsTr("Close")
        onClicked: rootWindow.chatNotificationIgnored()
    }
}
