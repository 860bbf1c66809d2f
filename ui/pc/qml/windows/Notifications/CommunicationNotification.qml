import QtQuick 2.15
import Kavrel 1.0

// The frame every communication pop-up stands on: the avatar at the left,
// the ignore button at the top right, and a tooltip. The documents of the
// call, chat and guest pop-ups fill it.
Rectangle {
    id: notification

    readonly property var session: typeof rootWindow !== "undefined" && rootWindow && rootWindow.session !== undefined
                                   ? rootWindow.session : (typeof rootView !== "undefined" && rootView ? rootView.session : null)
    readonly property int notificationType: rootWindow && rootWindow.type !== undefined ? rootWindow.type : -1
    readonly property bool isGroup: session ? session.isGroup : false
    property int headerTextSize: 15
    property int secondRowTextSize: 12
    property int avatarRightPadding: 10
    property alias avatarImage: avatar
    property alias tooltipText: tooltip.text

    signal notificationClicked()

    function showTooltip(text) { tooltip.text = text; tooltip.visible = text !== "" }
    function hideTooltip() { tooltip.visible = false }

    implicitWidth: 350
    implicitHeight: 100
    color: tavoStyle.colors.toasterBackground
    border { color: tavoStyle.colors.lightDivider; width: 2 }

    MouseArea {
        objectName: "notificationArea"
        anchors.fill: parent
        enabled: notification.notificationType === CommsNotification.ChatNotification
                 || notification.notificationType === CommsNotification.FiletransferNotification
        cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: notification.notificationClicked()
    }

    Image {
        id: avatar
        objectName: "avatar"
        anchors { left: parent.left; leftMargin: 10; verticalCenter: parent.verticalCenter }
        height: 80
        width: source != "" ? 80 : 0
        fillMode: Image.PreserveAspectCrop
        source: notification.notificationType === CommsNotification.GuestNotification ? "qrc:/presence/avatar.png"
                                                                                      : ""
        Rectangle {
            anchors.fill: parent
            visible: parent.width > 0
            color: "transparent"
            border { color: tavoStyle.colors.mediumDivider; width: 1 }
        }
    }

    Rectangle {
        objectName: "ignoreButton"
        anchors { top: parent.top; right: parent.right; margins: 5 }
        width: 18; height: 18; radius: 9
        color: ignoreMouse.containsMouse ? tavoStyle.colors.mediumDivider : "transparent"
        Text {
            anchors.centerIn: parent
            text: "\u00d7"
            color: tavoStyle.colors.toasterText
            font { family: tavoStyle.fontFamily; pixelSize: 14; bold: true }
        }
        MouseArea {
            id: ignoreMouse
            anchors.fill: parent
            hoverEnabled: true
            onEntered: notification.showTooltip(qsTr("Ignore"))
            onExited: notification.hideTooltip()
            onClicked: {
                switch (notification.notificationType) {
                case CommsNotification.CallNotification: rootWindow.callNotificationIgnored(); break
                case CommsNotification.ChatNotification:
                case CommsNotification.FiletransferNotification: rootWindow.chatNotificationIgnored(); break
                default: rootWindow.close()
                }
            }
        }
    }

    Rectangle {
        id: tooltip
        property alias text: tooltipLabel.text
        objectName: "tooltip"
        visible: false
        z: 10
        anchors { right: parent.right; top: parent.top; topMargin: 26; rightMargin: 5 }
        width: tooltipLabel.implicitWidth + 8
        height: tooltipLabel.implicitHeight + 4
        color: tavoStyle.colors.whiteBackground
        border { color: tavoStyle.colors.mediumDivider; width: 1 }
        Text {
            id: tooltipLabel
            anchors.centerIn: parent
            color: tavoStyle.colors.blackText
            font { family: tavoStyle.fontFamily; pixelSize: 11 }
        }
    }
}
