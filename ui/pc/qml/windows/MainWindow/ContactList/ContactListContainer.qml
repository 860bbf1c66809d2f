import QtQuick 2.15
import "qrc:/controls/ScrollBar"

// The contact list: group rows and contact rows over "contactModel" (the
// whole list, or what the search found), with the message that stands in
// for an empty list.
Item {
    id: container

    property string searchText: ""
    // The ids of the groups the user closed.
    property var closedGroups: ({})
    readonly property alias list: contactList
    readonly property bool hasFavourites: typeof favoriteModel !== "undefined" && favoriteModel !== null
                                          && favoriteModel.rowCount() > 0
    readonly property bool showsEmptyText: contactList.count === 0 && !rootWindow.searching && !rootWindow.hasGroups
                                           && !hasFavourites

    // A contact row's height (the rows' own implicit height).
    readonly property int contactRowHeight: rootWindow.configXml !== null && rootWindow.configXml.presenceEnabled
                                            ? 35 : 28
    // While the list fills for the first time (the roster arriving), the
    // contact rows are made a few at a time over several passes: each row's
    // place has its height at once and its content a pass or two later, so
    // that nothing moves. Afterwards rows are made as they are needed.
    property bool rowsInPasses: true
    property int rowsLoading: 0
    property int rowsMadeInPasses: 0
    readonly property bool firstFillDone: ((rootWindow.rosterReceived && rowsMadeInPasses > 0) || rootWindow.xmppError
                                           || rootWindow.searching) && rowsLoading === 0
    // Switched off after the change's own pass: switching the loaders to
    // synchronous completes a row still being made, which changes the
    // count this property is bound to while its change is being told.
    onFirstFillDoneChanged: if (firstFillDone) Qt.callLater(endRowsInPasses)
    function endRowsInPasses() {
        if (firstFillDone)
            rowsInPasses = false
    }

    signal showTooltip(string text)
    signal hideTooltip()

    function isOpen(group) {
        if (!group)
            return true
        if (group.open !== undefined)
            return group.open
        return closedGroups[group.id] !== true
    }
    function toggle(group) {
        if (!group)
            return
        if (group.open !== undefined) {
            group.open = !group.open
            return
        }
        var closed = {}
        for (var id in closedGroups)
            closed[id] = closedGroups[id]
        if (closed[group.id] === true)
            delete closed[group.id]
        else
            closed[group.id] = true
        closedGroups = closed
    }

    Text {
        id: emptyText
        objectName: "contactListEmptyText"
        anchors { top: parent.top; topMargin: 2; horizontalCenter: parent.horizontalCenter }
        width: parent.width - 20
        visible: container.showsEmptyText
        height: visible ? implicitHeight : 0
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        textFormat: Text.PlainText
        color: tavoStyle.colors.blackText
        font { family: tavoStyle.fontFamily; pixelSize: 11 }
        text: {
            var lcp = rootWindow.languageChangeProperty
            if (rootWindow.xmppError)
                return qsTr("Contacts are not able to be shown due to a connection error. Please try again later.") + lcp
            if (!rootWindow.rosterReceived)
                return qsTr("Retrieving...") + lcp
            if (!rootWindow.showOfflineContacts)
                return qsTr("None of your contacts are online. Check \"Show Offline Contacts\" in the contact menu to see all of your contacts.") + lcp
            return qsTr("Your contacts list is empty. To add contacts, search or add from the menu.") + lcp
        }
    }

    ListView {
        id: contactList
        objectName: "contactList"
        anchors { left: parent.left; right: scrollBar.left; top: emptyText.visible ? emptyText.bottom : parent.top
                  topMargin: emptyText.visible ? 6 : 0; bottom: parent.bottom }
        clip: true
        focus: true
        activeFocusOnTab: false
        boundsBehavior: Flickable.StopAtBounds
        // 50 px per favourite, and at least a screenful, so that the
        // length of a short list is measured rather than estimated. While
        // the roster first fills, only the rows in view: the ones below
        // come once it is done.
        cacheBuffer: container.rowsInPasses ? 0
                                            : Math.max(50 * (container.hasFavourites ? favoriteModel.rowCount() : 0), 1000)
        currentIndex: -1
        highlightFollowsCurrentItem: false
        // Rows that scroll out are kept for the rows that scroll in: a long
        // list scrolls without making and dropping rows (and the garbage
        // collections that follow).
        reuseItems: true
        model: typeof contactModel !== "undefined" ? contactModel : null

        // The rows on screen, told once a pass after the list moved or
        // changed (presence on demand follows them).
        function tellRowsShown() {
            if (count === 0) {
                rootWindow.contactRowsShown(0, -1)
                return
            }
            var first = indexAt(contentX, contentY)
            var last = indexAt(contentX, contentY + height - 1)
            rootWindow.contactRowsShown(first < 0 ? 0 : first, last < 0 ? count - 1 : last)
        }
        onContentYChanged: {
            rootWindow.hideContactMouseOver()
            Qt.callLater(tellRowsShown)
        }
        onHeightChanged: Qt.callLater(tellRowsShown)
        onCountChanged: Qt.callLater(tellRowsShown)
        onModelChanged: Qt.callLater(tellRowsShown)
        Component.onCompleted: Qt.callLater(tellRowsShown)
        onCurrentIndexChanged: {
            if (typeof selectionHandler !== "undefined" && selectionHandler
                    && selectionHandler.currentIndex !== currentIndex && currentIndex >= 0)
                selectionHandler.currentIndex = currentIndex
        }
        Connections {
            target: typeof selectionHandler !== "undefined" ? selectionHandler : null
            function onCurrentIndexChanged() {
                if (contactList.currentIndex !== selectionHandler.currentIndex) {
                    contactList.currentIndex = selectionHandler.currentIndex
                    if (selectionHandler.currentIndex >= 0)
                        contactList.positionViewAtIndex(selectionHandler.currentIndex, ListView.Contain)
                }
            }
        }

        Keys.onPressed: {
            switch (event.key) {
            case Qt.Key_Tab:
            case Qt.Key_Down:
                rootWindow.moveSelection(false, true)
                event.accepted = true
                break
            case Qt.Key_Backtab:
            case Qt.Key_Up:
                rootWindow.moveSelection(true, true)
                event.accepted = true
                break
            case Qt.Key_Return:
            case Qt.Key_Enter:
                rootWindow.triggerDefaultAction()
                event.accepted = true
                break
            }
        }

        delegate: Loader {
            id: rowLoader
            readonly property QtObject rowContact: model.contact !== undefined ? model.contact : null
            readonly property QtObject rowGroup: model.group !== undefined ? model.group : null
            readonly property bool groupRow: rowContact === null
            readonly property bool collapsed: !groupRow && rowGroup !== null && !container.isOpen(rowGroup)
            // A row answers to its name once it shows something.
            objectName: kept || !item ? "" : groupRow ? "groupRow" + index : "contactRow" + index
            width: contactList.width
            // The row's own height is its implicit one: the loader sizes
            // the row to itself, so a closed group's row (loader 0 high)
            // would otherwise keep 0 when the group opens again. A contact
            // row still being made already takes its height.
            height: collapsed ? 0 : item ? item.implicitHeight : groupRow ? 0 : container.contactRowHeight
            visible: !collapsed
            active: true
            asynchronous: container.rowsInPasses && !groupRow
            sourceComponent: groupRow ? groupComponent : contactComponent
            property bool counted: false
            // The list may drop a row still being made (a kept row it no
            // longer needs): the count goes with it. A reference of its own,
            // null once the list is gone.
            property Item owner: container
            Component.onDestruction: {
                if (counted && owner)
                    owner.rowsLoading -= 1
            }
            onStatusChanged: {
                var loading = status === Loader.Loading
                if (loading === counted)
                    return
                counted = loading
                container.rowsLoading += loading ? 1 : -1
                if (!loading)
                    container.rowsMadeInPasses += 1
            }
            // A kept row answers to no name until it shows a row again.
            property bool kept: false
            ListView.onPooled: {
                kept = true
                if (item && item.pooled !== undefined)
                    item.pooled()
            }
            ListView.onReused: {
                kept = false
                if (item && item.reused !== undefined)
                    item.reused()
            }

            Component {
                id: groupComponent
                GroupDelegate {
                    width: contactList.width
                    group: rowLoader.rowGroup
                    searchText: container.searchText
                    open: container.closedGroups !== null && container.isOpen(rowLoader.rowGroup)
                    favourites: rowLoader.rowGroup !== null && rowLoader.rowGroup.id === 16777204
                    contactCount: rowLoader.rowGroup === null ? 0
                                  : rowLoader.rowGroup.resultCount !== undefined ? rowLoader.rowGroup.resultCount
                                  : rowLoader.rowGroup.count
                    onToggled: container.toggle(rowLoader.rowGroup)
                }
            }
            Component {
                id: contactComponent
                ContactDelegate {
                    width: contactList.width
                    list: contactList
                    rowIndex: index
                    contact: rowLoader.rowContact
                    searchText: container.searchText
                    onShowTooltip: container.showTooltip(text)
                    onHideTooltip: container.hideTooltip()
                }
            }
        }
    }
    ScrollBar {
        id: scrollBar
        objectName: "contactScrollBar"
        anchors { right: parent.right; top: contactList.top; bottom: parent.bottom }
        flickableArea: contactList
        usedWithListView: true
    }
}
