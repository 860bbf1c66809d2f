import QtQuick 2.15
import Kavrel 1.0

// A guest asks to join the user's room.
CommunicationNotification {
    id: root
    objectName: "guestNotificationRoot"

    readonly property var guest: rootWindow.contact
    readonly property bool nameAcceptable: guest !== null && guest.uiName.length > 2

    width: implicitWidth + 10

    Text {
        objectName: "guestText"
        anchors { left: avatarImage.right; leftMargin: root.avatarRightPadding; right: parent.right; rightMargin: 28
                  top: parent.top; topMargin: 10 }
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
        textFormat: Text.PlainText
        text: qsTr("%1 (guest) requests to join your room.").arg(root.nameAcceptable ? qmlHelper.isolate(root.guest.uiName) : qsTr("Unknown"))
        color: tavoStyle.colors.toasterText
        font { family: tavoStyle.fontFamily; pixelSize: root.headerTextSize; bold: true }
    }
    Row {
        anchors { left: avatarImage.right; leftMargin: root.avatarRightPadding; bottom: parent.bottom; bottomMargin: 10 }
        spacing: 10
        Repeater {
            model: [{ name: "acceptButton", label: qsTr("Accept"), accept: true },
                    { name: "declineButton", label: qsTr("Decline"), accept: false }]
            Rectangle {
                objectName: modelData.name
                visible: !modelData.accept || root.nameAcceptable
                width: 120; height: 30; radius: 5
                color: modelData.accept ? tavoStyle.colors.replyButton : tavoStyle.colors.declineButton
                Text {
                    anchors.centerIn: parent
                    text: modelData.label
                    color: tavoStyle.colors.whiteText
                    font { family: tavoStyle.fontFamily; pixelSize: 14 }
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: {
                        const jid = root.guest ? root.guest.jid : ""
                        if (root.session) {
                            if (modelData.accept)
                                root.session.handleNewGuestRequestAccepted(jid)
                            else
                                root.session.handleNewGuestRequestRejected(jid)
                        }
                        rootWindow.close()
                    }
                }
            }
        }
    }
}
