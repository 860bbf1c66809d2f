import QtQuick 2.15
import Kavrel 1.0
import Halcyra 1.0
import "qrc:/controls/Button"

// One history row: who, when, the address and the media's details, the
// status button; below the current message row, its player, fax view or
// the reason it cannot play.
Rectangle {
    id: row
    objectName: "historyEntry" + index

    property var list: null
    signal showTooltip(string text)
    signal hideTooltip()

    readonly property QtObject entry: model.object
    readonly property var handler: typeof timelineSelectionHandler !== "undefined" ? timelineSelectionHandler : null
    readonly property var config: rootWindow.configXml
    readonly property bool isSelected: handler !== null && handler.currentIndex === index
    readonly property alias selected: row.isSelected
    readonly property bool isVoicemailEntry: entry !== null && entry.type === TimelineEntry.VoiceMail
    readonly property bool isCall: entry !== null && entry.type === TimelineEntry.Call
    readonly property bool isMissedCall: isCall && entry.missed
    readonly property bool isCurrent: ListView.isCurrentItem
    property bool expandVoiceMail: false
    property bool pressSelected: false
    readonly property int mediaState: isVoicemailEntry ? entry.mediaState : -1
    readonly property bool mediaFailed: mediaState === TimelineEntryVoiceMail.MediaDownloadFailed
                                        || mediaState === TimelineEntryVoiceMail.MediaPlayBackFailed
                                        || mediaState === TimelineEntryVoiceMail.MediaPlayerMissing
                                        || mediaState === TimelineEntryVoiceMail.MediaSaveFailed

    height: 49 + mediaArea.height
    color: isSelected && mouse.containsMouse ? qmlHelper.getSaturatedColor(tavoStyle.colors.lightActiveBackground, 2.0)
         : (isSelected || mouse.containsMouse) ? tavoStyle.colors.lightActiveBackground
         : tavoStyle.colors.whiteBackground

    // An action of the selection: the buttons' provider's, else the
    // window's (the buttons' provider leaves calls and chats to the rows).
    function selectionAction(id) {
        var action = typeof actionsProvider !== "undefined" && actionsProvider !== null
                   ? actionsProvider.getActionAsVariant(id) : null
        if (!action && typeof rootWindow !== "undefined" && rootWindow !== null && rootWindow.selectionAction)
            action = rootWindow.selectionAction(id)
        return action || null
    }

    // The row's communication: a call for a call entry (from the phone when
    // the call action is off), else a chat.
    function communicationAction() {
        if (isCall) {
            var call = selectionAction(Action.Call)
            if (call && call.enabled)
                return call
            return selectionAction(Action.DapiCall)
        }
        return selectionAction(Action.Chat)
    }

    function activate(selectFirst) {
        if (selectFirst && !isSelected && handler)
            handler.select(index, 0)
        if (isVoicemailEntry) {
            expandVoiceMail = true
            if (entry.subType === TimelineEntry.Fax)
                entry.openFaxMessage()
            else
                entry.playMedia()
            return
        }
        if (isCall)
            entry.resetMissedCalls()
        var action = communicationAction()
        if (action && action.enabled)
            action.trigger()
    }

    onIsCurrentChanged: {
        if (!isCurrent && isVoicemailEntry) {
            expandVoiceMail = false
            entry.stopMedia()
        }
    }

    MouseArea {
        id: mouse
        objectName: "historyEntryMouse"
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onEntered: hoverTimer.restart()
        onExited: {
            hoverTimer.stop()
            rootWindow.hideContactMouseOver()
            row.hideTooltip()
        }
        Timer {
            id: hoverTimer
            interval: 200
            onTriggered: rootWindow.showContactMouseOver(row.entry)
        }
        onPressed: {
            if (row.list)
                row.list.forceActiveFocus()
            if (!row.isSelected && row.handler) {
                row.handler.select(index, mouse.modifiers)
                row.expandVoiceMail = mouse.button === Qt.LeftButton && !(mouse.modifiers & Qt.ControlModifier)
                row.pressSelected = true
            }
        }
        onClicked: {
            // Only a plain left click opens a message's player.
            if (!row.isSelected || !row.expandVoiceMail)
                row.expandVoiceMail = mouse.button === Qt.LeftButton && !(mouse.modifiers & Qt.ControlModifier)
            if (row.handler && ((mouse.button === Qt.RightButton && !row.isSelected)
                                || (mouse.button === Qt.LeftButton && !row.pressSelected)))
                row.handler.select(index, mouse.modifiers)
            else
                row.pressSelected = false
            if (mouse.button === Qt.RightButton && typeof menuHandler !== "undefined" && menuHandler)
                menuHandler.showPopupMenu(true, row.handler ? row.handler.selectionHasAnyMissedEntries() : false)
            if (mouse.modifiers & Qt.AltModifier) {
                var ids = typeof timelineModel !== "undefined" && timelineModel ? timelineModel.getUnreadMsgIds(row.entry) : []
                if (ids.length > 0)
                    row.showTooltip(qsTr("Unread message IDs:\n%1").arg(ids.join("\n")))
            }
            row.pressSelected = false
        }
        onDoubleClicked: {
            if (mouse.button === Qt.LeftButton)
                row.activate(mouse.modifiers === Qt.NoModifier)
        }
    }

    Column {
        id: textColumn
        anchors { left: parent.left; leftMargin: 4; right: statusButton.visible ? statusButton.left : parent.right
                  rightMargin: 8; top: parent.top }
        height: 49
        Item { width: 1; height: (49 - nameText.height - timeText.height - addressText.height) / 2 }
        Text {
            id: nameText
            objectName: "historyEntryName"
            width: parent.width
            text: row.entry ? row.entry.displayName : ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            color: row.isSelected ? tavoStyle.colors.alternativeWhiteText
                 : row.isMissedCall ? tavoStyle.colors.redText : tavoStyle.colors.blackText
            font { family: tavoStyle.fontFamily; pixelSize: 12; bold: row.entry !== null && row.entry.hasNewComms }
        }
        Item {
            width: parent.width
            height: timeText.height
            Text {
                id: timeText
                objectName: "historyEntryDetails"
                anchors { left: parent.left; right: typeImage.left }
                text: row.entry ? qsTr("%1").arg(qmlHelper.formatHistoryEntryTime(row.entry.time)) : ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: row.isSelected ? tavoStyle.colors.listSecondLineActiveText : tavoStyle.colors.listSecondLineText
                font { family: tavoStyle.fontFamily; pixelSize: 10 }
            }
            Image {
                id: typeImage
                objectName: "historyEntryType"
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                source: row.entry ? qmlHelper.getVoicemailTypeIndicatorImage(row.entry) : ""
            }
        }
        Item {
            width: parent.width
            height: addressText.height
            Text {
                id: addressText
                objectName: "historyEntryAddress"
                anchors { left: parent.left; right: mediaDetail.left; rightMargin: 4 }
                text: row.entry ? row.entry.contact : ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: row.isSelected ? tavoStyle.colors.listSecondLineActiveText : tavoStyle.colors.listSecondLineText
                font { family: tavoStyle.fontFamily; pixelSize: 10 }
            }
            Text {
                id: mediaDetail
                objectName: "historyEntryMedia"
                anchors.right: parent.right
                textFormat: Text.PlainText
                color: addressText.color
                font: addressText.font
                text: {
                    if (!row.entry || row.entry.type === TimelineEntry.Chat)
                        return ""
                    if (row.isVoicemailEntry && row.entry.subType === TimelineEntry.Fax)
                        return row.entry.mediaFileSize !== 0 ? qmlHelper.formatSize(row.entry.mediaFileSize) : ""
                    if (row.mediaState === TimelineEntryVoiceMail.MediaPlaying
                            || row.mediaState === TimelineEntryVoiceMail.MediaPaused)
                        return qsTr("%1 / %2").arg(qmlHelper.formatHistoryEntryDurationinMsecs(row.entry.mediaPosition))
                                              .arg(qmlHelper.formatHistoryEntryDurationinMsecs(row.entry.duration * 1000))
                    return qsTr("%1").arg(qmlHelper.formatHistoryEntryDurationinMsecs(row.entry.duration * 1000))
                }
            }
        }
    }

    Button {
        id: statusButton
        objectName: "historyEntryStatus"
        anchors { right: parent.right; rightMargin: 11; top: parent.top; topMargin: (49 - height) / 2 }
        width: 18
        height: 18
        image_base: row.entry ? qmlHelper.getTimelineStatusImageBase(row.entry) : ""
        visible: image_base !== ""
        enabled: row.isVoicemailEntry
        useHoverBackground: row.isVoicemailEntry
        hoverColor: Qt.rgba(0, 0, 0, 0.1)
        activeColor: Qt.rgba(0, 0, 0, 0.1)
        onClicked: {
            if (row.handler)
                row.handler.select(index, 0)
            row.expandVoiceMail = true
            if (typeof menuHandler !== "undefined" && menuHandler)
                menuHandler.showPopupMenu(true, row.entry.hasNewComms)
        }
    }

    Loader {
        id: mediaArea
        objectName: "historyEntryMediaArea"
        anchors { left: parent.left; right: parent.right; top: textColumn.bottom }
        active: row.isVoicemailEntry && row.isCurrent && row.expandVoiceMail
        // The item's own (implicit) height: a Loader of set height sizes its
        // item to it, so following `height` would keep both at 0.
        height: active && item ? item.implicitHeight : 0
        sourceComponent: row.mediaFailed ? errorText
                       : (row.isVoicemailEntry && row.entry.subType === TimelineEntry.Fax ? faxView : player)
    }
    Component {
        id: errorText
        Text {
            objectName: "historyEntryMediaError"
            width: mediaArea.width
            padding: 4
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
            color: tavoStyle.colors.redText
            font { family: tavoStyle.fontFamily; pixelSize: 11 }
            text: {
                switch (row.mediaState) {
                case TimelineEntryVoiceMail.MediaDownloadFailed:
                    return qsTr("Unable to download the message. Please try again later or contact your administrator.")
                case TimelineEntryVoiceMail.MediaPlayBackFailed:
                    return qsTr("Unable to play the message. Please try again later or contact your administrator.")
                case TimelineEntryVoiceMail.MediaPlayerMissing:
                    return qsTr("Media playback unavailable due to missing component. %1").arg(row.entry.missingComponent)
                case TimelineEntryVoiceMail.MediaSaveFailed:
                    return qsTr("Unable to download the message. Local storage may be full.")
                }
                return ""
            }
        }
    }
    Component {
        id: faxView
        FaxView { width: mediaArea.width; entry: row.entry }
    }
    Component {
        id: player
        VoiceMailMediaPlayer {
            width: mediaArea.width
            entry: row.entry
            maximumHeight: row.list ? row.list.height - 70 : 200
            onShowTooltip: row.showTooltip(text)
            onHideTooltip: row.hideTooltip()
        }
    }

    Rectangle {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 1
        color: tavoStyle.colors.contactListDivider
    }
}
