import QtQuick 2.15
import "../../controls"

// The signed-in user's main window: who is signed in, where, and the way out.
Rectangle {
    id: root
    objectName: "mainRoot"

    width: tavoStyle.metrics.mainWindowWidth
    height: tavoStyle.metrics.mainWindowHeight
    color: tavoStyle.colors.lightBackground

    readonly property string lcp: (typeof rootWindow !== "undefined" && rootWindow) ? rootWindow.languageChangeProperty : ""
    readonly property string shownName: mainWindow.displayName !== "" ? mainWindow.displayName : mainWindow.userName

    function initials(name) {
        var parts = name.split(/[\s@._-]+/).filter(function(p) { return p.length > 0 })
        if (parts.length === 0)
            return "?"
        if (parts.length === 1)
            return parts[0].charAt(0).toUpperCase()
        return (parts[0].charAt(0) + parts[1].charAt(0)).toUpperCase()
    }

    Rectangle {
        id: header
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: tavoStyle.metrics.mainHeaderHeight
        color: tavoStyle.colors.loginBackground

        Rectangle {
            id: avatar
            objectName: "avatar"
            width: tavoStyle.metrics.avatarSize; height: width; radius: width / 2
            anchors { left: parent.left; leftMargin: 20; verticalCenter: parent.verticalCenter }
            color: tavoStyle.colors.defaultButton

            Text {
                anchors.centerIn: parent
                text: root.initials(root.shownName)
                color: tavoStyle.colors.whiteText
                font { family: tavoStyle.fontFamily; pixelSize: 24; bold: true }
            }

            Rectangle {
                objectName: "presenceDot"
                width: tavoStyle.metrics.presenceBadgeSize; height: width; radius: width / 2
                anchors { right: parent.right; bottom: parent.bottom }
                color: "#3fb34f"
                border { color: tavoStyle.colors.loginBackground; width: 2 }
            }
        }

        Column {
            anchors { left: avatar.right; leftMargin: 16; right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
            spacing: 4

            Text {
                objectName: "displayName"
                width: parent.width
                text: root.shownName
                elide: Text.ElideRight
                color: tavoStyle.colors.loginHighlightText
                font { family: tavoStyle.fontFamily; pixelSize: 18; bold: true }
            }
            Text {
                objectName: "userName"
                width: parent.width
                text: mainWindow.userName
                elide: Text.ElideRight
                color: tavoStyle.colors.loginMediumText
                font { family: tavoStyle.fontFamily; pixelSize: 12 }
            }
            Text {
                objectName: "presence"
                text: qsTr("Available") + root.lcp
                color: tavoStyle.colors.loginMediumText
                font { family: tavoStyle.fontFamily; pixelSize: 12 }
            }
        }
    }

    Column {
        anchors { left: parent.left; right: parent.right; top: header.bottom; margins: 20 }
        spacing: 6

        Text {
            text: qsTr("Signed in to") + root.lcp
            color: tavoStyle.colors.mediumText
            font { family: tavoStyle.fontFamily; pixelSize: 11 }
        }
        Text {
            objectName: "serviceAddress"
            width: parent.width
            text: mainWindow.serviceAddress
            elide: Text.ElideMiddle
            color: tavoStyle.colors.darkText
            font { family: tavoStyle.fontFamily; pixelSize: 13 }
        }
        Item { width: 1; height: 12 }
        Text {
            width: parent.width
            wrapMode: Text.WordWrap
            text: qsTr("Contacts, calls and chats will appear here.") + root.lcp
            color: tavoStyle.colors.mediumText
            font { family: tavoStyle.fontFamily; pixelSize: 12 }
        }
        // The history's badge: new communications and waiting voice messages.
        Row {
            objectName: "historyBadge"
            spacing: 6
            visible: typeof badgeHandler !== "undefined" && badgeHandler !== null && badgeHandler.badgeCount > 0
            Image {
                objectName: "historyBadgeImage"
                width: 18; height: 18
                sourceSize { width: 18; height: 18 }
                source: parent.visible ? "image://badge/infoBadgeActive" : ""
            }
            Text {
                objectName: "historyBadgeCount"
                anchors.verticalCenter: parent.verticalCenter
                text: parent.visible ? String(badgeHandler.badgeCount) : ""
                color: tavoStyle.colors.darkText
                font { family: tavoStyle.fontFamily; pixelSize: 12; bold: true }
            }
        }
    }

    Column {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 20 }
        spacing: 10

        LoginButton {
            objectName: "signOutButton"
            width: parent.width
            text: qsTr("Sign Out") + root.lcp
            onClicked: mainWindow.signOut()
        }
        LoginButton {
            objectName: "exitButton"
            width: parent.width
            text: qsTr("Exit") + root.lcp
            onClicked: mainWindow.exitApplication()
        }
    }
}
