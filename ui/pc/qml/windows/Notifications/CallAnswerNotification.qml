import QtQuick 2.15
import "../../controls"

// An incoming call: who calls, answer or decline.
Rectangle {
    id: root
    objectName: "callNotificationRoot"

    width: tavoStyle.metrics.notificationWidth
    height: tavoStyle.metrics.notificationHeight
    color: tavoStyle.colors.darkBackground

    readonly property bool video: session && session.call ? session.call.type === 1 : false

    Text {
        objectName: "callerName"
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 10 }
        elide: Text.ElideRight
        // The caller's name as the call helper worked it out.
        text: session && session.call && session.call.callerName !== "" ? session.call.callerName
                                                                          : rootWindow.peerName
        color: tavoStyle.colors.whiteText
        font { family: tavoStyle.fontFamily; pixelSize: tavoStyle.metrics.fontTitle; bold: true }
    }
    Text {
        anchors { left: parent.left; right: parent.right; top: parent.top; topMargin: 32; leftMargin: 10 }
        text: root.video ? qsTr("Incoming video call") : qsTr("Incoming call")
        color: tavoStyle.colors.whiteText
        font { family: tavoStyle.fontFamily; pixelSize: tavoStyle.metrics.fontLabel }
    }
    Row {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 10 }
        spacing: 10
        LoginButton {
            objectName: "acceptButton"
            width: (parent.width - parent.spacing) / 2
            text: qsTr("Answer")
            onClicked: rootWindow.callNotificationAccepted()
        }
        LoginButton {
            objectName: "declineButton"
            width: (parent.width - parent.spacing) / 2
            text: qsTr("Decline")
            onClicked: rootWindow.callNotificationIgnored()
        }
    }
}
