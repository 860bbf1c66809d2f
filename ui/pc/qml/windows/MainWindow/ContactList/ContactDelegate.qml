import QtQuick 2.15
import Kavrel 1.0 as Kavrel

// One contact row of the contact list: presence, name and status; click,
// Ctrl and Shift select; a double click runs the default action (on the
// avatar: the contact card); 200 ms of hover show the pop-up; a drag
// carries the selected contacts.
Rectangle {
    id: row

    property var list: null
    property string searchText: ""
    property int rowIndex: -1
    property QtObject contact: null
    readonly property QtObject presence: contact ? contact.presence : null
    readonly property bool presenceEnabled: typeof rootWindow !== "undefined" && rootWindow.configXml !== null
                                            && rootWindow.configXml.presenceEnabled
    readonly property bool selected: typeof selectionHandler !== "undefined" && selectionHandler !== null
                                     && selectionHandler.selectionRevision >= 0
                                     && selectionHandler.isSelected(rowIndex)
    readonly property bool showAvatar: presenceEnabled && typeof profilePictureHelper !== "undefined"
                                       && profilePictureHelper !== null && profilePictureHelper.showProfilePictures
    property bool added: false
    // Set while the list keeps the row for another contact: what belonged
    // to the earlier one does not fade over to it.
    property bool reusing: false
    // What the name's line shows (escaped, with the search hit marked).
    readonly property string nameMarkup: highlighted(displayName(), searchText, selected)

    signal showTooltip(string text)
    signal hideTooltip()

    implicitHeight: presenceEnabled ? 35 : 28
    color: added ? tavoStyle.colors.activeBackground
                 : selected ? tavoStyle.colors.lightActiveBackground : tavoStyle.colors.whiteBackground
    Behavior on color {
        enabled: !row.reusing
        ColorAnimation { duration: 300 }
    }

    // The list keeps rows that scroll out for the rows that scroll in: the
    // earlier contact's flash, hover and press go with it.
    function pooled() {
        reusing = true
        addedTimer.stop()
        added = false
        hoverTimer.stop()
        area.pressSelected = false
    }
    function reused() {
        reusing = false
    }

    function escaped(text) {
        return String(text).replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
                           .replace(/"/g, "&quot;")
    }
    function displayName() {
        var name = contact && contact.uiName !== "" ? contact.uiName : qsTr("Unknown")
        if (searchText !== "" && contact && contact.searchHitString !== undefined
                && contact.searchHitString !== "" && contact.searchHitString !== name)
            name += " (" + contact.searchHitString + ")"
        return name
    }
    // The name escaped first; then every match of the search text (as the
    // person typed it, matched without regard to case) wrapped in a mark.
    function highlighted(text, search, plain) {
        if (search === "" || plain)
            return escaped(text)
        var lower = text.toLowerCase()
        var needle = search.toLowerCase()
        var out = ""
        var from = 0
        var style = "color:" + tavoStyle.colors.whiteText + "; background-color:"
                + tavoStyle.colors.activeBackground + ";"
        for (;;) {
            var at = lower.indexOf(needle, from)
            if (at < 0)
                break
            out += escaped(text.substring(from, at)) + "<span style=\"" + style + "\">"
                    + escaped(text.substring(at, at + needle.length)) + "</span>"
            from = at + needle.length
        }
        return out + escaped(text.substring(from))
    }
    function selectRow(modifiers) {
        if (typeof selectionHandler !== "undefined" && selectionHandler)
            selectionHandler.select(rowIndex, modifiers)
    }

    Connections {
        target: row.contact
        ignoreUnknownSignals: true
        function onContactAdded() {
            row.added = true
            addedTimer.restart()
        }
    }
    Timer {
        id: addedTimer
        interval: 1700
        onTriggered: row.added = false
    }

    Rectangle {
        id: avatarFrame
        objectName: "contactAvatar"
        anchors { left: parent.left; leftMargin: 4; verticalCenter: parent.verticalCenter }
        width: row.showAvatar ? 26 : 0
        height: 26
        visible: row.showAvatar
        color: tavoStyle.colors.whiteBackground
        border { width: 1; color: tavoStyle.colors.mediumDivider }
        Image {
            anchors { fill: parent; margins: 1 }
            source: row.presence && row.presence.avatar !== "" ? row.presence.avatar : "qrc:/presence/avatar.png"
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
            cache: false
            sourceSize { width: 24; height: 24 }
        }
    }
    Image {
        id: presenceIcon
        objectName: "contactPresenceIcon"
        anchors { left: avatarFrame.right; leftMargin: 4; verticalCenter: parent.verticalCenter }
        width: 18
        height: 17
        source: row.presence ? qmlHelper.getPresenceIcon(row.presence.internalPresence, false) : ""
    }
    Column {
        anchors { left: presenceIcon.right; leftMargin: 4; right: parent.right; rightMargin: 4
                  verticalCenter: parent.verticalCenter }
        Row {
            width: parent.width
            spacing: 4
            Text {
                id: nameText
                objectName: "contactName"
                width: Math.min(implicitWidth, parent.width - (statusText.visible ? statusText.implicitWidth + 4 : 0))
                text: row.nameMarkup
                textFormat: Text.StyledText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: row.added ? tavoStyle.colors.whiteText : tavoStyle.colors.blackText
                font { family: tavoStyle.fontFamily; pixelSize: 12 }
            }
            Text {
                id: statusText
                objectName: "contactAvailability"
                visible: rootWindow.showStatus && row.contact !== null && !row.contact.isSearchResult
                         && row.presence !== null && !row.added
                text: visible ? qsTr("(%1)").arg(presenceHelper.availabilityText(row.presence.internalPresence))
                                + rootWindow.languageChangeProperty : ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: tavoStyle.colors.mediumText
                font { family: tavoStyle.fontFamily; pixelSize: 11 }
            }
        }
        Text {
            objectName: "contactDetails"
            width: parent.width
            visible: row.presenceEnabled && text !== ""
            text: {
                if (row.added)
                    return qsTr("Contact Added") + rootWindow.languageChangeProperty
                if (!row.presence)
                    return ""
                // The contact's own texts each set apart: a direction
                // override in them turns nothing around beside them.
                var parts = []
                if (row.presence.location !== "")
                    parts.push(qmlHelper.isolate(row.presence.location))
                if (row.presence.date && !isNaN(row.presence.date.getTime()))
                    parts.push(qmlHelper.formatTime(row.presence.date))
                if (parts.length > 0)
                    return parts.join(" ")
                var status = row.presence.statusText.replace(/[\r\n]+/g, " ")
                return status === "" ? "" : qmlHelper.isolate(status)
            }
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            color: row.added ? tavoStyle.colors.whiteText : tavoStyle.colors.mediumText
            font { family: tavoStyle.fontFamily; pixelSize: 9 }
        }
    }
    Rectangle {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 1
        color: tavoStyle.colors.contactListDivider
    }

    Component {
        id: dragPicture
        Rectangle {
            width: 160
            height: 20
            color: tavoStyle.colors.whiteBackground
            Text {
                anchors { fill: parent; leftMargin: 4 }
                verticalAlignment: Text.AlignVCenter
                text: row.contact ? row.contact.uiName : ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font { family: tavoStyle.fontFamily; pixelSize: 12 }
            }
        }
    }

    // Resting on the row for 200 ms shows its hover pop-up.
    Timer {
        id: hoverTimer
        interval: 200
        onTriggered: rootWindow.showContactMouseOver(row.contact)
    }

    Kavrel.DragArea {
        id: area
        objectName: "contactRowArea"
        anchors.fill: parent
        acceptedMouseButtons: Qt.LeftButton | Qt.RightButton
        mimeType: "application/tavo.contact"
        delegate: dragPicture
        // The row's hover: the drag area takes the hover events that reach
        // the row, so it is the one that tells.
        hoverEnabled: true
        property bool pressSelected: false
        onContainsMouseChanged: {
            if (containsMouse) {
                hoverTimer.restart()
            } else {
                hoverTimer.stop()
                rootWindow.hideContactMouseOver()
            }
        }
        onPressed: {
            hoverTimer.stop()
            rootWindow.hideContactMouseOver()
            if (row.list)
                row.list.forceActiveFocus()
            pressSelected = button === Qt.LeftButton && !row.selected
            if (pressSelected)
                row.selectRow(modifiers)
        }
        onClicked: {
            if (button === Qt.RightButton) {
                if (!row.selected)
                    row.selectRow(modifiers)
                menuHandler.showPopupMenu(false, false)
                return
            }
            if (!pressSelected)
                row.selectRow(modifiers)
            pressSelected = false
        }
        onDoubleClicked: {
            if (button !== Qt.LeftButton)
                return
            if (modifiers === Qt.NoModifier)
                row.selectRow(modifiers)
            if (modifiers === Qt.NoModifier && avatarHover.hovered) {
                rootWindow.requestContactCard(row.contact)
            } else {
                rootWindow.triggerDefaultAction()
            }
        }
        onStartDrag: {
            data = activeCommsDragDropHandler.mergeSelections(
                        typeof activeSelectionHandler !== "undefined" && activeSelectionHandler
                        ? activeSelectionHandler.selectionAsString() : "",
                        selectionHandler.selectionAsString())
        }
    }
    Item {
        anchors.fill: avatarFrame
        enabled: row.showAvatar
        HoverHandler { id: avatarHover }
    }
}
