import QtQuick 2.15
import Kavrel 1.0 as Kavrel
import "qrc:/controls/Badge"

// The rooms button: the rooms view when project rooms are on, otherwise the
// user's own room; it shows how many guests wait to join, and takes contacts
// dropped on it into the own room while project rooms are off.
ViewButton {
    id: roomsButton
    objectName: "roomsButton"
    viewName: "roomsView"

    readonly property bool projectRooms: rootWindow.configXml ? rootWindow.configXml.projectRoomsEnabled === true : false
    readonly property bool hasGuestHelper: typeof guestHelper !== "undefined" && guestHelper !== null
    readonly property int pendingGuests: hasGuestHelper ? guestHelper.myroomPendingGuestsCount : 0

    function tooltip() {
        if (pendingGuests > 0)
            return pendingGuests + (pendingGuests === 1 ? qsTr(" Pending Request to Join")
                                                        : qsTr(" Pending Requests to Join"))
        var text = projectRooms ? qsTr("Rooms\n") : ""
        if (rootWindow.myRoomReady && typeof rootWindow.getMyRoomToolTip === "function")
            text += rootWindow.getMyRoomToolTip()
        return text.trim()
    }

    enabled: rootWindow.xmppConnected && (projectRooms || rootWindow.myRoomReady)
    switchesView: projectRooms
    toolTipText: tooltip() + rootWindow.languageChangeProperty

    onRightClicked: if (typeof menuHandler !== "undefined" && menuHandler) menuHandler.showMyRoomMenu(true)
    onLeftClicked: if (!projectRooms) rootWindow.startMyRoom()

    Badge {
        objectName: "roomsBadge"
        anchors { right: parent.right; top: parent.top }
        count: roomsButton.pendingGuests
        visible: count > 0 && !roomsButton.viewActive
    }

    Kavrel.DropArea {
        anchors.fill: parent
        enabled: !roomsButton.projectRooms
        mimeTypes: ["application/tavo.contact"]
        onDrop: rootWindow.startMyRoom(event.data.text)
    }
}
