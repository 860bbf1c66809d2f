import QtQuick 2.15

// The list of active communications under a header that counts them:
// "Active (n)" while all show, "Active (shown of n)" while the list is
// closed to the calls that ring or go on. The first call opens it; it never
// takes more than its maximum height (the main window gives 75 % of the
// left pane's).
Item {
    id: container

    property real maximumHeight: 0
    property string viewState: ""

    readonly property bool hasWindow: typeof rootWindow !== "undefined" && rootWindow !== null
    readonly property var sessions: hasWindow ? rootWindow.activeCommsModel : null
    readonly property var filter: hasWindow ? rootWindow.activeCommsFilter : null
    readonly property int total: sessions ? sessions.count : 0
    readonly property bool hasCall: sessions ? sessions.hasCall : false
    readonly property bool open: filter ? filter.open : true
    readonly property int rowHeight: 35
    readonly property int headerHeight: 23
    readonly property int dividerHeight: 2
    readonly property string lcp: hasWindow ? rootWindow.languageChangeProperty : ""

    // The rows the list shows, followed from the model itself (a list
    // view counts its rows only when it lays them out).
    readonly property var rows: typeof activeModel !== "undefined" ? activeModel : null
    property int shown: 0

    onRowsChanged: recount()
    Component.onCompleted: recount()
    function recount() {
        shown = rows ? rows.rowCount() : 0
    }
    Connections {
        target: container.rows
        ignoreUnknownSignals: true
        function onRowsInserted() { container.recount() }
        function onRowsRemoved() { container.recount() }
        function onModelReset() { container.recount() }
        function onLayoutChanged() { container.recount() }
    }

    signal showTooltip(string text)
    signal hideTooltip()
    signal dialPadFocusRequested()

    height: shown === 0 && total === 0 ? 0 : Math.min(headerHeight + shown * rowHeight + dividerHeight, maximumHeight)
    visible: height > 0
    clip: true

    // The header's text for `shown` rows of `count`.
    function headerText(shown, count, isOpen) {
        if (count === 1 || isOpen)
            return qsTr("Active (%1)").arg(count) + lcp
        return qsTr("Active (%1 of %2)").arg(shown).arg(count) + lcp
    }
    function openOnFirstCall() {
        if (sessions && filter && sessions.count === 1 && sessions.hasCall)
            filter.open = true
    }

    Connections {
        target: container.sessions
        ignoreUnknownSignals: true
        function onCountChanged() { container.openOnFirstCall() }
        function onHasCallChanged() { container.openOnFirstCall() }
    }

    Rectangle {
        id: header
        objectName: "activeCommsHeader"
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: container.headerHeight
        color: tavoStyle.colors.mediumBackground
        enabled: container.total > 1 || !container.hasCall

        Rectangle {
            anchors { left: parent.left; right: parent.right; top: parent.top }
            height: 1
            color: tavoStyle.colors.darkDivider
        }
        Rectangle {
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: 1
            color: tavoStyle.colors.darkDivider
        }
        Text {
            id: arrow
            objectName: "activeCommsArrow"
            anchors { left: parent.left; leftMargin: 6; verticalCenter: parent.verticalCenter }
            text: container.open ? "\u25BC" : "\u25BA"
            color: tavoStyle.colors.darkText
            font { family: tavoStyle.fontFamily; pixelSize: 9 }
        }
        Text {
            objectName: "activeCommsHeaderText"
            anchors { left: arrow.right; leftMargin: 5; right: parent.right; rightMargin: 5
                      verticalCenter: parent.verticalCenter }
            text: container.headerText(container.shown, container.total, container.open)
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: tavoStyle.colors.darkText
            font { family: tavoStyle.fontFamily; pixelSize: 12; bold: true }
        }
        MouseArea {
            objectName: "activeCommsHeaderArea"
            anchors.fill: parent
            enabled: header.enabled
            onClicked: {
                if (!container.filter)
                    return
                container.filter.open = !container.filter.open
                rootWindow.setActiveCommExpanded(container.filter.open)
            }
        }
    }

    ListView {
        id: list
        objectName: "activeCommsList"
        anchors { left: parent.left; right: parent.right; top: header.bottom; bottom: divider.top }
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        currentIndex: -1
        highlightMoveDuration: 1
        model: container.rows
        delegate: ActiveCommunicationDelegate {
            width: list.width
            activecomm: model.activecomm
            rowIndex: index
            viewState: container.viewState
            onShowTooltip: container.showTooltip(text)
            onHideTooltip: container.hideTooltip()
            onDialPadFocusRequested: container.dialPadFocusRequested()
        }
        onCurrentIndexChanged: {
            if (typeof activeSelectionHandler !== "undefined" && activeSelectionHandler !== null
                    && activeSelectionHandler.currentIndex !== currentIndex)
                activeSelectionHandler.currentIndex = currentIndex
        }
        Connections {
            target: typeof activeSelectionHandler !== "undefined" ? activeSelectionHandler : null
            ignoreUnknownSignals: true
            function onCurrentIndexChanged() {
                if (list.currentIndex !== activeSelectionHandler.currentIndex)
                    list.currentIndex = activeSelectionHandler.currentIndex
            }
        }
        Keys.onPressed: {
            if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                rootWindow.triggerDefaultAction()
                event.accepted = true
            } else if (event.key === Qt.Key_Tab || event.key === Qt.Key_Backtab) {
                // The selection moves on the release, not the focus.
                event.accepted = true
            }
        }
        Keys.onReleased: {
            if (event.key === Qt.Key_Tab) {
                rootWindow.moveSelection(false, false)
                event.accepted = true
            } else if (event.key === Qt.Key_Backtab) {
                rootWindow.moveSelection(true, false)
                event.accepted = true
            }
        }
    }

    Rectangle {
        id: divider
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: container.dividerHeight
        color: tavoStyle.colors.activeBackground
    }
}
