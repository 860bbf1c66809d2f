import QtQuick 2.15

// One room of the rooms list: its picture and its name (the search match
// marked). A click makes it the current row (Ctrl on the current row clears
// it); while connected, a right click opens the room's menu and a double
// click enters the room (the user's own room: starts it when it is ready).
Rectangle {
    id: roomRow
    objectName: "chatRoom_" + jid
    property string jid: ""
    property string name: ""
    property bool isMyRoom: false
    property int row: -1
    property bool current: false
    property string searchText: ""

    signal makeCurrent(int row)
    signal clearCurrent()
    signal showTooltip(string text)
    signal hideTooltip()

    readonly property bool online: rootWindow.xmppConnected && !rootWindow.offlineMode
    readonly property bool guestsWaiting: isMyRoom && typeof guestHelper !== "undefined" && guestHelper !== null
                                          && guestHelper.myroomPendingGuestsCount > 0
    readonly property string shownName: isMyRoom ? qsTr("My Room") + rootWindow.languageChangeProperty : name

    height: 24
    color: current ? tavoStyle.colors.activeBackground
                   : (mouse.containsMouse ? tavoStyle.colors.hoverBackground : tavoStyle.colors.transparentBackground)

    // The name as styled text: every character escaped, the matches of the
    // search text (letter case not counting) wrapped in a marked span.
    function escaped(text) {
        return text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
                   .replace(/"/g, "&quot;").replace(/'/g, "&#39;")
    }
    function markedName(text, search) {
        if (search === "")
            return escaped(text)
        var lower = text.toLowerCase()
        var wanted = search.toLowerCase()
        var out = ""
        var from = 0
        var at = lower.indexOf(wanted)
        while (at >= 0 && wanted.length > 0) {
            out += escaped(text.substring(from, at)) + "<span style=\"background-color:"
                   + tavoStyle.colors.activeBackground + ";\">" + escaped(text.substring(at, at + wanted.length))
                   + "</span>"
            from = at + wanted.length
            at = lower.indexOf(wanted, from)
        }
        return out + escaped(text.substring(from))
    }

    Rectangle {
        id: avatarFrame
        anchors { left: parent.left; leftMargin: tavoStyle.metrics.controlPadding; verticalCenter: parent.verticalCenter }
        width: 19
        height: 19
        color: tavoStyle.colors.transparentBackground
        border { width: 1; color: tavoStyle.colors.mediumDivider }
        Image {
            objectName: "chatRoomAvatar"
            anchors.centerIn: parent
            width: 17
            height: 17
            source: roomRow.isMyRoom ? "qrc:/presence/avatar_myroom.png" : "qrc:/presence/avatar_publicroom.png"
        }
    }
    Text {
        objectName: "chatRoomName"
        anchors { left: avatarFrame.right; leftMargin: tavoStyle.metrics.controlPadding; right: parent.right
                  rightMargin: tavoStyle.metrics.controlPadding; verticalCenter: parent.verticalCenter }
        // Styled text built from escaped pieces only: markup in a room's name
        // shows as the characters it is made of.
        text: roomRow.markedName(roomRow.shownName, roomRow.current ? "" : roomRow.searchText)
        textFormat: Text.StyledText
        elide: Text.ElideRight
        maximumLineCount: 1
        color: tavoStyle.colors.darkText
        font { family: tavoStyle.fontFamily; pixelSize: 12; bold: roomRow.guestsWaiting }
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onEntered: {
            if (roomRow.isMyRoom) {
                var tip = rootWindow.getMyRoomToolTip().trim()
                if (tip !== "")
                    roomRow.showTooltip(tip)
            }
        }
        onExited: roomRow.hideTooltip()
        onClicked: {
            if (mouse.button === Qt.LeftButton && (mouse.modifiers & Qt.ControlModifier) && roomRow.current) {
                roomRow.clearCurrent()
                return
            }
            roomRow.makeCurrent(roomRow.row)
            if (mouse.button === Qt.RightButton && roomRow.online) {
                if (roomRow.isMyRoom) {
                    if (rootWindow.myRoomReady)
                        menuHandler.showMyRoomMenu()
                } else {
                    menuHandler.showChatRoomMenu(roomRow.jid, roomRow.name)
                }
            }
            rootWindow.roomsSelectionChanged(roomRow.row)
        }
        onDoubleClicked: {
            if (mouse.button !== Qt.LeftButton || !roomRow.online)
                return
            if (roomRow.isMyRoom && rootWindow.myRoomReady)
                rootWindow.startMyRoom()
            else if (!roomRow.isMyRoom && typeof chatRoomsFilter !== "undefined" && chatRoomsFilter)
                chatRoomsFilter.joinRoom(roomRow.jid)
        }
    }
}
