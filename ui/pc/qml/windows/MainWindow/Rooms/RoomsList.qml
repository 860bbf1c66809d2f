import QtQuick 2.15
import "qrc:/controls/ScrollBar"

// The rooms view: the rooms filter's rows (group rows and rooms). Tab,
// Backtab and the arrows move the current row over the rooms, skipping the
// group rows; selecting in the active communications clears it.
FocusScope {
    id: roomsList
    objectName: "roomsList"
    // The rooms filter of the window ("chatRoomsFilter").
    property QtObject filter: null
    property string searchText: ""
    property alias currentIndex: list.currentIndex

    signal showTooltip(string text)
    signal hideTooltip()

    // The next room row from `from` in direction `step`, or -1.
    function nextRoom(from, step) {
        var row = from + step
        while (row >= 0 && row < list.count && roomsList.filter && roomsList.filter.isGroupRow(row))
            row += step
        return row >= 0 && row < list.count ? row : -1
    }
    function moveCurrent(step) {
        var start = list.currentIndex >= 0 ? list.currentIndex : (step > 0 ? -1 : list.count)
        var row = nextRoom(start, step)
        if (row < 0)
            return
        list.currentIndex = row
        rootWindow.roomsSelectionChanged(row)
    }

    ListView {
        id: list
        objectName: "roomsListView"
        anchors { left: parent.left; top: parent.top; bottom: parent.bottom; right: scrollBar.left }
        clip: true
        focus: true
        currentIndex: -1
        keyNavigationEnabled: false
        highlightFollowsCurrentItem: false
        model: roomsList.filter
        Keys.onPressed: {
            if (event.key === Qt.Key_Tab || event.key === Qt.Key_Down) {
                roomsList.moveCurrent(1)
                event.accepted = true
            } else if (event.key === Qt.Key_Backtab || event.key === Qt.Key_Up) {
                roomsList.moveCurrent(-1)
                event.accepted = true
            }
        }
        delegate: Item {
            width: list.width
            height: model.isGroup ? groupDelegate.height : roomDelegate.height
            RoomGroupDelegate {
                id: groupDelegate
                width: parent.width
                visible: model.isGroup
                groupId: model.roomGroup
            }
            ChatRoomDelegate {
                id: roomDelegate
                width: parent.width
                visible: !model.isGroup
                jid: model.jid
                name: model.name
                isMyRoom: model.isMyRoom
                row: index
                current: list.currentIndex === index
                searchText: roomsList.searchText
                onMakeCurrent: {
                    list.forceActiveFocus()
                    list.currentIndex = row
                }
                onClearCurrent: list.currentIndex = -1
                onShowTooltip: roomsList.showTooltip(text)
                onHideTooltip: roomsList.hideTooltip()
            }
        }
    }
    ScrollBar {
        id: scrollBar
        objectName: "roomsScrollBar"
        anchors { right: parent.right; top: parent.top; bottom: parent.bottom }
        flickableArea: roomsList.visible ? list : null
        usedWithListView: true
    }
    Connections {
        target: typeof focusHelper !== "undefined" ? focusHelper : null
        function onFocusItemChanged() { list.currentIndex = -1 }
    }
    // While the rooms are asked for.
    Column {
        objectName: "roomsFetching"
        anchors { horizontalCenter: parent.horizontalCenter; top: parent.top
                  topMargin: roomsList.searchText !== "" ? 36 : 90 }
        spacing: tavoStyle.metrics.controlPadding
        visible: roomsList.filter !== null && roomsList.filter.fetchingRooms
        AnimatedImage {
            anchors.horizontalCenter: parent.horizontalCenter
            source: "qrc:/loading_icon.gif"
            playing: parent.visible
        }
        Text {
            text: qsTr("Searching for rooms") + rootWindow.languageChangeProperty
            textFormat: Text.PlainText
            color: tavoStyle.colors.mediumText
            font { family: tavoStyle.fontFamily; pixelSize: 11 }
        }
    }
}
