import QtQuick 2.15
import "../Participants"

// The participants part of the left pane: the "Participants" header (open
// at first) over the participants list. Closed, the view is only as high
// as the header and its divider; open, its preferred sizes return.
Rectangle {
    id: root
    objectName: "participantsPane"
    color: tavoStyle.colors.lightBackground
    property bool showParticipants: true
    readonly property int closedHeight: header.height + 1

    function applyHeight() {
        if (typeof rootView === "undefined" || !rootView)
            return
        if (showParticipants) {
            rootView.minimumHeight = Math.max(closedHeight, rootView.preferredMinSize.height)
            rootView.maximumHeight = rootView.preferredMaxSize.height > 0 ? rootView.preferredMaxSize.height : 16777215
        } else {
            rootView.minimumHeight = closedHeight
            rootView.maximumHeight = closedHeight
        }
    }
    onShowParticipantsChanged: applyHeight()

    Header {
        id: header
        objectName: "participantsHeader"
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: implicitHeight
        label: qsTr("Participants") + rootWindow.languageChangeProperty
        open: root.showParticipants
        onHeaderClicked: root.showParticipants = !root.showParticipants
    }
    Rectangle {
        id: divider
        anchors { left: parent.left; right: parent.right; top: header.bottom }
        height: 1
        color: tavoStyle.colors.mediumDivider
    }
    GroupParticipants {
        id: groupParticipants
        anchors { left: parent.left; right: parent.right; top: divider.bottom; bottom: parent.bottom }
        visible: root.showParticipants
    }
}
