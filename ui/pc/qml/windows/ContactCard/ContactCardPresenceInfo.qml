import QtQuick 2.15
import Kavrel 1.0

// The contact card's header in view mode: the picture and the presence icon
// (where presence is in use), the name, the availability, the favourite
// star, an online contact's location, and the status text. Everything from
// outside is shown as plain text.
Item {
    id: info
    objectName: "contactCardPresence"

    readonly property var contact: rootWindow.contact
    readonly property var presence: contact ? contact.presence : null
    readonly property string availability: presence && typeof presenceHelper !== "undefined" && presenceHelper
                                           ? presenceHelper.availabilityText(presence.internalPresence) : ""
    readonly property bool starShown: contact !== null && !contact.isTemporary && !contact.isSearchResult

    height: Math.max(60, picture.height + 20, textColumn.height + 20)

    // At most 92 x 92 of the picture, cropped, in a 1-pixel frame.
    Rectangle {
        id: picture
        objectName: "contactCardAvatar"
        anchors { left: parent.left; leftMargin: 15; top: parent.top; topMargin: 10 }
        visible: rootWindow.xmppEnabled && info.contact !== null
        width: visible ? Math.min(92, Math.max(1, avatar.implicitWidth)) + 2 : 0
        height: visible ? Math.min(92, Math.max(1, avatar.implicitHeight)) + 2 : 0
        color: "transparent"
        border { width: 1; color: tavoStyle.colors.mediumDivider }
        Image {
            id: avatar
            objectName: "contactCardAvatarImage"
            anchors { fill: parent; margins: 1 }
            fillMode: Image.PreserveAspectCrop
            clip: true
            asynchronous: true
            source: info.presence && info.presence.avatar !== "" ? info.presence.avatar : "qrc:/presence/avatar.png"
        }
    }

    Image {
        id: presenceIcon
        objectName: "contactCardPresenceIcon"
        anchors { left: picture.right; leftMargin: picture.visible ? 6 : 0; top: parent.top; topMargin: 12 }
        visible: rootWindow.xmppEnabled && info.presence !== null
        width: visible ? implicitWidth : 0
        source: info.presence ? qmlHelper.getPresenceIcon(info.presence.internalPresence, true) : ""
    }

    Column {
        id: textColumn
        anchors {
            left: presenceIcon.right; leftMargin: presenceIcon.visible ? 6 : 0
            right: parent.right; rightMargin: 15; top: parent.top; topMargin: 10
        }
        spacing: 3
        Item {
            width: parent.width
            height: Math.max(nameText.height, star.height)
            Text {
                id: nameText
                objectName: "contactCardName"
                anchors { left: parent.left; right: star.visible ? star.left : parent.right; rightMargin: 4 }
                elide: Text.ElideRight
                textFormat: Text.PlainText
                text: info.contact ? info.contact.uiName : ""
                color: tavoStyle.colors.blackText
                font { family: tavoStyle.fontFamily; pixelSize: 14 }
            }
            Image {
                id: star
                objectName: "contactCardFavourite"
                anchors { right: parent.right; verticalCenter: nameText.verticalCenter }
                visible: info.starShown
                readonly property string toolTip: rootWindow.favourite ? qsTr("Remove from Favorites")
                                                                       : qsTr("Set as Favorite")
                source: rootWindow.favourite ? "qrc:/windows/ContactCard/fav_star_contact_card_on.png"
                                             : "qrc:/windows/ContactCard/fav_star_contact_card_off.png"
                MouseArea {
                    id: starArea
                    anchors.fill: parent
                    hoverEnabled: true
                    enabled: !rootWindow.readOnlyMode
                    cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                    onClicked: rootWindow.toggleFavourite()
                }
                Rectangle {
                    objectName: "contactCardFavouriteTip"
                    visible: starArea.containsMouse
                    anchors { right: parent.right; top: parent.bottom; topMargin: 2 }
                    width: tipText.implicitWidth + 8
                    height: tipText.implicitHeight + 4
                    color: tavoStyle.colors.mediumBackground
                    border { width: 1; color: tavoStyle.colors.mediumDivider }
                    z: 10
                    Text {
                        id: tipText
                        anchors.centerIn: parent
                        textFormat: Text.PlainText
                        text: star.toolTip
                        color: tavoStyle.colors.blackText
                        font { family: tavoStyle.fontFamily; pixelSize: 11 }
                    }
                }
            }
        }
        Text {
            objectName: "contactCardAvailability"
            visible: text !== ""
            textFormat: Text.PlainText
            text: info.availability !== "" ? "(" + info.availability + ")" : ""
            color: tavoStyle.colors.highlightText
            font { family: tavoStyle.fontFamily; pixelSize: 11 }
        }
        // Where an online contact is, and its time there when its time zone is known.
        Text {
            objectName: "contactCardLocation"
            width: parent.width
            visible: rootWindow.xmppEnabled && info.presence !== null && info.presence.online
                     && info.presence.location !== ""
            elide: Text.ElideRight
            textFormat: Text.PlainText
            text: !info.presence || info.presence.location === "" ? ""
                  : info.presence.date && !isNaN(info.presence.date.getTime())
                    ? qmlHelper.isolate(info.presence.location) + " " + qmlHelper.formatTime(info.presence.date)
                    : qmlHelper.isolate(info.presence.location)
            color: tavoStyle.colors.highlightText
            font { family: tavoStyle.fontFamily; pixelSize: 11 }
        }
        Text {
            objectName: "contactCardStatus"
            width: parent.width
            visible: rootWindow.xmppEnabled && text !== ""
            maximumLineCount: 5
            wrapMode: Text.WordWrap
            elide: Text.ElideRight
            textFormat: Text.PlainText
            text: info.presence ? qmlHelper.isolate(info.presence.statusText) : ""
            color: tavoStyle.colors.highlightText
            font { family: tavoStyle.fontFamily; pixelSize: 11 }
        }
    }
}
