import QtQuick 2.15
import Kavrel 1.0
import Halcyra 1.0
import "qrc:/controls/Badge"
import "qrc:/controls/Button"

// The history view's tabs (chat, calls, voice mail) in the order of the
// session's configuration, each with the count of what the user has not
// seen. Shown only with two tabs or more; a click chooses the history's
// filter (rootWindow.setFilterForTimelineTab).
Rectangle {
    id: selection
    objectName: "timelineSelection"

    readonly property var tabs: typeof rootWindow !== "undefined" ? rootWindow.timelinetabsSorted : null
    readonly property var history: typeof timelineModel !== "undefined" ? timelineModel : null
    readonly property int tabCount: tabRepeater.count

    visible: tabCount >= 2
    height: visible ? tavoStyle.metrics.leftPaneWidth * 0.6 : 0
    color: tavoStyle.colors.whiteBackground

    ToolTip { id: tabToolTip; objectName: "timelineTabToolTip" }

    function badgeCount(filterType) {
        if (!history)
            return 0
        if (filterType === TimelineFilter.Chat)
            return history.missedChatCount
        if (filterType === TimelineFilter.Call)
            return history.missedCallsCount
        if (filterType === TimelineFilter.VoiceMail)
            return history.unreadVoiceMailsCount
        return 0
    }

    Flow {
        anchors.fill: parent
        Repeater {
            id: tabRepeater
            model: selection.tabs
            delegate: Rectangle {
                id: tab
                readonly property bool active: rootWindow.timelinefilterflag === model.filterType
                objectName: "timelineTab" + model.filterType
                width: selection.width / Math.max(1, selection.tabCount) - border.width / 2
                height: selection.height
                border.width: 1
                border.color: tavoStyle.colors.whiteBackground
                color: active ? tavoStyle.colors.historyTabActive
                              : (tabButton.hovered ? tavoStyle.colors.historyTabHover : tavoStyle.colors.historyTab)

                Button {
                    id: tabButton
                    objectName: "timelineTabButton" + model.filterType
                    anchors.fill: parent
                    image_base: model.display
                    onEntered: tabToolTip.showToolTip(selection.tabs ? rootWindow.timelinetabsModel.getToolTip(index) : "")
                    onExited: tabToolTip.hideToolTip()
                    onClicked: {
                        tabToolTip.hideToolTip()
                        rootWindow.setFilterForTimelineTab(index)
                    }
                }
                Badge {
                    objectName: "timelineTabBadge" + model.filterType
                    anchors { right: parent.right; top: parent.top; margins: 2 }
                    count: selection.badgeCount(model.filterType)
                    visible: text !== "0"
                }
            }
        }
    }
}
