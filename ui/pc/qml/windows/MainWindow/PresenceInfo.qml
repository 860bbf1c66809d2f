import QtQuick 2.15
import Kavrel 1.0 as Kavrel
import "qrc:/controls/EditBox"

// The signed-in user's own presence block: picture, name, availability
// (a click opens the availability menu) and the status text.
Item {
    id: block
    objectName: "presenceInfo"

    property QtObject currentContact: null
    readonly property QtObject ownPresence: currentContact ? currentContact.presence : null
    readonly property bool connected: rootWindow.xmppConnected || rootWindow.offlineMode
    readonly property string lcp: rootWindow.languageChangeProperty
    property alias freetextContainsMouse: statusArea.containsMouse
    readonly property bool freetextMenuVisible: false

    signal showTooltip(string text)
    signal hideTooltip()

    function hideMenus() {}

    function initials(name) {
        var parts = String(name).split(/[\s@._-]+/).filter(function(p) { return p.length > 0 })
        if (parts.length === 0)
            return "?"
        if (parts.length === 1)
            return parts[0].charAt(0).toUpperCase()
        return (parts[0].charAt(0) + parts[1].charAt(0)).toUpperCase()
    }

    clip: true

    // The picture, framed; the initials stand in while there is none.
    Rectangle {
        id: avatarFrame
        objectName: "ownAvatar"
        x: tavoStyle.metrics.ownAvatarLeft
        y: tavoStyle.metrics.ownAvatarTop
        width: tavoStyle.metrics.ownAvatarSize + 2 * tavoStyle.metrics.borderWidth
        height: width
        color: tavoStyle.colors.defaultButton
        border { width: tavoStyle.metrics.borderWidth; color: tavoStyle.colors.mediumDivider }

        Image {
            id: avatar
            anchors.fill: parent
            anchors.margins: tavoStyle.metrics.borderWidth
            fillMode: Image.PreserveAspectCrop
            source: block.ownPresence ? block.ownPresence.avatar : ""
            visible: status === Image.Ready
        }
        Text {
            anchors.centerIn: parent
            visible: !avatar.visible
            text: block.initials(block.currentContact ? block.currentContact.uiName : "")
            color: tavoStyle.colors.whiteText
            font { family: tavoStyle.fontFamily; pixelSize: tavoStyle.metrics.fontTiny; bold: true }
        }
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.LeftButton | Qt.RightButton
            onClicked: {
                if (mouse.button === Qt.RightButton && rootWindow.xmppConnected
                        && typeof menuHandler !== "undefined" && menuHandler)
                    menuHandler.showOwnContactMenu(false)
            }
            onDoubleClicked: {
                if (block.ownPresence && block.ownPresence.online && rootWindow.xmppConnected)
                    rootWindow.changeAvatar()
            }
        }
        // A picture file dropped from the desktop becomes the own picture
        // while online (the contacts manager checks it and says why not).
        Kavrel.DropArea {
            objectName: "ownAvatarDropArea"
            anchors.fill: parent
            enabled: !!block.ownPresence && block.ownPresence.online
            mimeTypes: ["text/uri-list"]
            onDragEnter: {
                if (String(event.data.url) !== "")
                    event.accept(Qt.CopyAction)
            }
            onDrop: {
                var url = String(event.data.url)
                if (url !== "" && block.ownPresence && block.ownPresence.online) {
                    event.accept(Qt.CopyAction)
                    block.ownPresence.setAvatarPath(url)
                }
            }
        }
    }

    Column {
        id: lines
        anchors {
            left: avatarFrame.right; leftMargin: tavoStyle.metrics.ownAvatarLeft
            right: parent.right; rightMargin: tavoStyle.metrics.controlPadding
            top: avatarFrame.top
        }
        spacing: 0

        Text {
            objectName: "ownName"
            width: parent.width
            textFormat: Text.PlainText
            text: block.currentContact ? block.currentContact.uiName : ""
            elide: Text.ElideRight
            color: tavoStyle.colors.blackText
            font { family: tavoStyle.fontFamily; pixelSize: tavoStyle.metrics.fontLabel; bold: true }
        }

        Row {
            id: availabilityAndLocation
            width: parent.width
            spacing: 8

            // The availability line: a click opens the availability menu.
            Item {
                id: availabilityLine
                objectName: "availabilityLine"
                width: availabilityRow.width
                height: availabilityRow.height

                Row {
                    id: availabilityRow
                    spacing: tavoStyle.metrics.controlSpacing / 2
                    Text {
                        id: availabilityText
                        objectName: "availabilityText"
                        text: block.ownPresence && typeof presenceHelper !== "undefined" && presenceHelper
                              ? presenceHelper.availabilityText(block.ownPresence.internalPresence) + block.lcp : ""
                        color: tavoStyle.colors.blackText
                        font { family: tavoStyle.fontFamily; pixelSize: tavoStyle.metrics.fontSmall }
                    }
                    Text {
                        anchors.verticalCenter: availabilityText.verticalCenter
                        text: "\u25BC"
                        color: tavoStyle.colors.blackText
                        font { family: tavoStyle.fontFamily; pixelSize: tavoStyle.metrics.ownArrowSize }
                    }
                }
                Kavrel.Menu {
                    id: availabilityMenu
                    objectName: "availabilityMenu"
                    menu: typeof presenceHelper !== "undefined" && presenceHelper ? presenceHelper.menu : null
                }
                MouseArea {
                    objectName: "availabilityMouseArea"
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: {
                        var corner = availabilityLine.mapToItem(null, 0, availabilityLine.height)
                        availabilityMenu.showPopup(Qt.point(corner.x, corner.y))
                    }
                    onEntered: {
                        if (!block.connected)
                            block.showTooltip(qsTr("Presence disabled due to connectivity issues") + block.lcp)
                    }
                    onExited: block.hideTooltip()
                }
            }

            // The location line, beside the availability (the block has no
            // room below it): the published place and the time there; a click
            // opens "My Location".
            Item {
                id: locationLine
                objectName: "locationLine"
                width: Math.max(0, lines.width - availabilityLine.width - 8)
                height: availabilityLine.height
                visible: rootWindow.configXml !== null && rootWindow.configXml.locationEnabled === true
                enabled: block.ownPresence !== null && block.ownPresence.online

                readonly property string place: block.ownPresence ? block.ownPresence.location : ""
                readonly property string time: block.ownPresence && block.ownPresence.date
                                               && typeof qmlHelper !== "undefined" && qmlHelper
                                               ? qmlHelper.formatTime(block.ownPresence.date) : ""
                readonly property bool hovered: locationArea.containsMouse

                Text {
                    id: locationText
                    objectName: "locationText"
                    anchors.verticalCenter: parent.verticalCenter
                    textFormat: Text.PlainText
                    text: locationLine.place !== "" || locationLine.time !== "" ? locationLine.place
                                                                                  : qsTr("Set Location") + block.lcp
                    elide: Text.ElideRight
                    width: Math.max(0, Math.min(implicitWidth + 3, locationLine.width - locationTime.width - 20))
                    color: locationLine.hovered ? tavoStyle.colors.highlightText : tavoStyle.colors.darkText
                    font { family: tavoStyle.fontFamily; pixelSize: 10 }
                }
                Text {
                    id: locationTime
                    objectName: "locationTime"
                    anchors { left: locationText.right; verticalCenter: locationText.verticalCenter }
                    textFormat: Text.PlainText
                    text: locationLine.time
                    color: locationLine.hovered ? tavoStyle.colors.highlightText : tavoStyle.colors.darkText
                    font { family: tavoStyle.fontFamily; pixelSize: 10 }
                }
                MouseArea {
                    id: locationArea
                    objectName: "locationMouseArea"
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: {
                        if (rootWindow.xmppConnected && typeof presenceHelper !== "undefined" && presenceHelper)
                            presenceHelper.showLocationPublish()
                    }
                }
            }
        }
    }

    // The status text: written back when the field loses the focus.
    BackgroundTextEdit {
        id: statusEdit
        objectName: "statusText"
        anchors {
            left: parent.left; leftMargin: tavoStyle.metrics.controlPadding
            right: parent.right; rightMargin: tavoStyle.metrics.controlPadding
            top: avatarFrame.bottom; topMargin: tavoStyle.metrics.ownStatusTopMargin
        }
        height: tavoStyle.metrics.ownStatusHeight
        enabled: block.ownPresence !== null && block.ownPresence.online
        readOnly: !rootWindow.xmppConnected
        emptyText: qsTr("What's on your mind?") + block.lcp

        readonly property int maximumLength: 160

        // The stored text as the field shows it: one line, at most 160
        // characters.
        function shown(text) {
            var cleaned = String(text).replace(/[\r\n]/g, " ")
            return cleaned.length > maximumLength ? cleaned.substring(0, maximumLength) : cleaned
        }
        function refresh() {
            if (!edit.activeFocus)
                edit.text = shown(block.ownPresence ? block.ownPresence.statusText : "")
        }
        function leave() {
            edit.focus = false
            block.forceActiveFocus()
        }

        Connections {
            target: block.ownPresence
            function onPresenceChanged() { statusEdit.refresh() }
        }
        Connections {
            target: block
            function onOwnPresenceChanged() { statusEdit.refresh() }
        }
        Connections {
            target: statusEdit.edit
            function onActiveFocusChanged() {
                if (statusEdit.edit.activeFocus) {
                    statusEdit.edit.selectAll()
                    return
                }
                // Written back only when the user changed it.
                var stored = block.ownPresence ? block.ownPresence.statusText : ""
                if (block.ownPresence && statusEdit.edit.text !== statusEdit.shown(stored))
                    block.ownPresence.setStatusText(statusEdit.edit.text)
            }
            function onTextChanged() {
                var t = statusEdit.edit.text
                var cleaned = statusEdit.shown(t)
                if (cleaned !== t) {
                    var cursor = Math.min(statusEdit.edit.cursorPosition, cleaned.length)
                    statusEdit.edit.text = cleaned
                    statusEdit.edit.cursorPosition = cursor
                }
            }
        }
        Component.onCompleted: {
            refresh()
            edit.Keys.pressed.connect(function(event) {
                if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Tab) {
                    statusEdit.leave()
                    event.accepted = true
                } else if (event.key === Qt.Key_Escape) {
                    edit.text = block.ownPresence ? block.ownPresence.statusText : ""
                    statusEdit.leave()
                    event.accepted = true
                }
            })
        }

        MouseArea {
            id: statusArea
            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.NoButton
        }
    }
}
