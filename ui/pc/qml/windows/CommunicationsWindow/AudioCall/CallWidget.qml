import QtQuick 2.15
import QtQuick 2.15 as Q
import Kavrel 1.0
import ".."

// The call pane: the warning banner at the top; the party's picture (when
// pictures are shown) and presence; beside them, while the party is online,
// its location followed by the date of its presence (the location shortened
// so that both fit), and below its status text. Everything from outside
// shows as plain text. A click closes the in-call strip's contact list.
Rectangle {
    id: root
    objectName: "callPane"
    color: tavoStyle.colors.whiteBackground

    signal preferenceActivated()

    readonly property var session: rootWindow.session
    readonly property var contact: session ? session.contact : null
    readonly property var presence: contact ? contact.presence : null
    readonly property bool online: !!presence && presence.online
    readonly property bool showPicture: typeof profilePictureHelper !== "undefined" && !!profilePictureHelper
                                        && profilePictureHelper.showProfilePictures
    readonly property string dateText: online && presence.date ? qmlHelper.formatTime(presence.date) : ""

    MouseArea {
        objectName: "callPaneClick"
        anchors.fill: parent
        onClicked: {
            var strip = rootWindow.notificationswidget
            if (strip && strip.visible && typeof strip.closeContactList === "function")
                strip.closeContactList()
        }
    }

    WarningMessageContainer {
        id: warning
        anchors { left: parent.left; right: parent.right; top: parent.top }
        onPreferenceActivated: root.preferenceActivated()
    }

    Rectangle {
        id: picture
        objectName: "callPanePicture"
        anchors { left: parent.left; leftMargin: 12; top: warning.bottom; topMargin: 12 }
        visible: root.showPicture
        width: visible ? 50 : 0
        height: 50
        color: "transparent"
        border { width: 1; color: tavoStyle.colors.mediumDivider }
        Image {
            anchors { fill: parent; margins: 1 }
            fillMode: Image.PreserveAspectCrop
            clip: true
            sourceSize: Qt.size(50, 50)
            source: root.presence && root.presence.avatar !== "" ? root.presence.avatar : "qrc:/presence/avatar.png"
        }
    }
    Image {
        id: presenceIcon
        objectName: "callPanePresence"
        anchors { left: picture.right; leftMargin: picture.visible ? 6 : 0; top: picture.top }
        source: root.presence ? qmlHelper.getPresenceIcon(root.presence.internalPresence, true) : ""
    }

    Item {
        id: details
        anchors { left: presenceIcon.right; leftMargin: 8; right: parent.right; rightMargin: 12; top: picture.top }
        height: 40
        Q.Text {
            id: location
            objectName: "callPaneLocation"
            anchors { left: parent.left; top: parent.top }
            visible: root.online
            // The date keeps its room; the location takes what is left.
            width: Math.min(implicitWidth, Math.max(0, details.width - date.implicitWidth - (date.text === "" ? 0 : 6)))
            textFormat: Q.Text.PlainText
            elide: Q.Text.ElideRight
            maximumLineCount: 1
            text: root.online ? qmlHelper.isolate(root.presence.location.replace(/[\r\n\t]+/g, " ")) : ""
            color: tavoStyle.colors.darkText
            font { family: tavoStyle.fontFamily; pixelSize: tavoStyle.metrics.fontLabel }
        }
        Q.Text {
            id: date
            objectName: "callPaneDate"
            anchors { left: location.right; leftMargin: text === "" || location.text === "" ? 0 : 6; top: parent.top }
            visible: root.online
            textFormat: Q.Text.PlainText
            text: root.dateText
            color: tavoStyle.colors.mediumText
            font { family: tavoStyle.fontFamily; pixelSize: tavoStyle.metrics.fontLabel }
        }
        Q.Text {
            id: status
            objectName: "callPaneStatus"
            anchors { left: parent.left; right: parent.right; top: location.bottom; topMargin: 4 }
            textFormat: Q.Text.PlainText
            elide: Q.Text.ElideRight
            maximumLineCount: 1
            text: root.presence ? qmlHelper.isolate(root.presence.statusText.replace(/[\r\n\t]+/g, " ")) : ""
            color: tavoStyle.colors.mediumText
            font { family: tavoStyle.fontFamily; pixelSize: tavoStyle.metrics.fontLabel }
        }
    }
}
