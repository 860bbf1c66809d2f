import QtQuick 2.15

// The history's header: the voice-mail box, the tabs and a line below.
Item {
    id: header
    height: voiceMailInfo.height + timelineSelection.height + divider.height

    VoiceMailInfo {
        id: voiceMailInfo
        anchors { left: parent.left; right: parent.right; top: parent.top }
    }
    TimelineSelection {
        id: timelineSelection
        anchors { left: parent.left; right: parent.right; top: voiceMailInfo.bottom }
    }
    Rectangle {
        id: divider
        objectName: "historyHeaderDivider"
        anchors { left: parent.left; right: parent.right; top: timelineSelection.bottom }
        height: 1
        color: tavoStyle.colors.lightDivider
    }
}
