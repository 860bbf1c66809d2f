import QtQuick 2.15
import Kavrel 1.0
import Halcyra 1.0
import "qrc:/controls/ScrollBar"

// The history view: its header (the voice-mail box and the tabs), the
// entries of the tab chosen, or a text saying there are none or that they
// failed to load.
Rectangle {
    id: container
    objectName: "historyView"
    color: tavoStyle.colors.whiteBackground

    signal showTooltip(string text)
    signal hideTooltip()

    readonly property var history: typeof timelineModel !== "undefined" ? timelineModel : null
    readonly property var selectionHandler: typeof timelineSelectionHandler !== "undefined" ? timelineSelectionHandler : null
    readonly property bool callLogsFailed: history !== null && history.calllogsRetrievalFailed === true
    readonly property bool voiceMailsFailed: history !== null && history.voicemailRetrievalFailed === true
    property real lastContentY: 0
    property bool wasAtTop: true
    // The entries' rows are made the first time the view is shown: the
    // window opens on another view, and its first frame need not wait for
    // rows nobody sees.
    property bool shownOnce: false

    function emptyText() {
        var filter = rootWindow.timelinefilterflag
        if (filter === TimelineFilter.VoiceMail)
            return voiceMailsFailed ? qsTr("Voicemail list failed to load") : qsTr("You have no voicemails")
        if (filter === TimelineFilter.Call)
            return callLogsFailed ? qsTr("Call Logs list failed to load") : qsTr("Your call history is empty")
        return qsTr("Your chat history is empty")
    }

    HistoryHeader {
        id: header
        anchors { left: parent.left; right: parent.right; top: parent.top }
    }

    Text {
        objectName: "historyEmpty"
        anchors { top: header.bottom; topMargin: 20; horizontalCenter: parent.horizontalCenter }
        width: parent.width - 20
        visible: historyList.count === 0 || container.callLogsFailed || container.voiceMailsFailed
        text: container.emptyText() + rootWindow.languageChangeProperty
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        color: tavoStyle.colors.mediumText
        font { family: tavoStyle.fontFamily; pixelSize: 11 }
    }

    ListView {
        id: historyList
        objectName: "historyList"
        anchors { left: parent.left; right: historyScrollBar.left; top: header.bottom; bottom: parent.bottom }
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        keyNavigationWraps: false
        visible: count > 0
        currentIndex: -1
        highlightMoveDuration: 1
        model: typeof proxyTimelineModel !== "undefined" ? proxyTimelineModel : null
        delegate: container.shownOnce ? historyRow : null
        Component {
            id: historyRow
            HistoryDelegate {
                width: historyList.width
                list: historyList
                onShowTooltip: container.showTooltip(text)
                onHideTooltip: container.hideTooltip()
            }
        }

        // The list's current row and the selection handler's follow each other.
        onCurrentIndexChanged: {
            if (container.selectionHandler && container.selectionHandler.currentIndex !== currentIndex)
                container.selectionHandler.currentIndex = currentIndex
        }
        Connections {
            target: container.selectionHandler
            function onCurrentIndexChanged() {
                if (historyList.currentIndex !== container.selectionHandler.currentIndex)
                    historyList.currentIndex = container.selectionHandler.currentIndex
            }
        }
        onContentYChanged: {
            container.wasAtTop = container.lastContentY <= originY
            container.lastContentY = contentY
        }
        onCountChanged: {
            console.log("onCountChanged: Scrolling " + (container.wasAtTop ? "top" : "not"))
            console.log("onCountChanged: At " + contentY)
            console.log("onCountChangedEnd")
        }
        onVisibleChanged: if (visible) forceActiveFocus()
        Component.onCompleted: forceActiveFocus()

        Keys.onReleased: {
            if (event.key === Qt.Key_Tab) {
                rootWindow.moveSelection(false, false, true)
                event.accepted = true
            } else if (event.key === Qt.Key_Backtab) {
                rootWindow.moveSelection(true, false, true)
                event.accepted = true
            }
        }
        Keys.onPressed: {
            var row = currentItem
            if (!row)
                return
            if (event.key === Qt.Key_Enter || event.key === Qt.Key_Return) {
                row.activate(false)
                event.accepted = true
            } else if ((event.key === Qt.Key_Delete || event.key === Qt.Key_Backspace) && row.isVoicemailEntry) {
                rootWindow.handleVoicemailDeleteKeyAction(event.key)
                event.accepted = true
            } else if (event.key === Qt.Key_Space && row.isVoicemailEntry && row.expandVoiceMail
                       && row.entry && row.entry.subType === TimelineEntry.Video) {
                if (row.entry.mediaState === TimelineEntryVoiceMail.MediaPlaying)
                    row.entry.pauseMedia()
                else
                    row.entry.playMedia()
                event.accepted = true
            }
        }
    }
    onVisibleChanged: {
        if (!visible)
            return
        shownOnce = true
        historyList.forceActiveFocus()
    }
    Component.onCompleted: {
        if (visible)
            shownOnce = true
        historyList.forceActiveFocus()
    }

    ScrollBar {
        id: historyScrollBar
        objectName: "historyScrollBar"
        anchors { right: parent.right; top: header.bottom; bottom: parent.bottom }
        flickableArea: historyList.visible ? historyList : null
        usedWithListView: true
    }
}
