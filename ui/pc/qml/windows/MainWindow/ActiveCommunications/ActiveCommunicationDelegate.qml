import QtQuick 2.15
import Kavrel 1.0 as Kavrel
import "qrc:/controls/Button"
import "qrc:/windows/Notifications"

// One active communication: its title and status, the answers while its
// call waits for the user, else its call buttons and "More". Digits typed
// on the selected row during a call are sent as tones; a drag carries the
// selected communications and contacts, and contacts or communications
// dropped on it join or take over its communication.
Rectangle {
    id: row
    objectName: "activeComm" + rowIndex

    property var activecomm: null
    property int rowIndex: -1
    property string viewState: ""

    readonly property var call: activecomm ? activecomm.call : null
    readonly property int callState: call ? call.state : Kavrel.Call.NotInACall
    // The session's media: a call that waits for the user may come before
    // them, and the title follows once they are known.
    readonly property int commType: activecomm ? activecomm.commType : 0
    readonly property string callerName: call ? call.callerName : ""
    readonly property bool inCall: callState === Kavrel.Call.InACall || callState === Kavrel.Call.InConference
    readonly property bool waitingForUs: callState === Kavrel.Call.Incoming || callState === Kavrel.Call.WaitingForUs
    readonly property bool ringing: waitingForUs || callState === Kavrel.Call.Calling
                                    || callState === Kavrel.Call.WaitingForThem
    readonly property bool dapi: call !== null && (call.type === Kavrel.Call.Dapi
                                                   || call.type === Kavrel.Call.DapiConference)
    readonly property bool showCallButtons: call !== null && callState !== Kavrel.Call.NotInACall && !waitingForUs
    readonly property bool hasSelectionHandler: typeof activeSelectionHandler !== "undefined"
                                                && activeSelectionHandler !== null
    readonly property bool selected: hasSelectionHandler && activeSelectionHandler.selectionRevision >= 0
                                     && activeSelectionHandler.isSelected(rowIndex)
    readonly property bool hovered: area.containsMouse
    readonly property var uiHelper: typeof rootWindow !== "undefined" && rootWindow !== null
                                    ? rootWindow.commsSessionUiHelper : null
    readonly property string lcp: typeof rootWindow !== "undefined" && rootWindow !== null
                                  ? rootWindow.languageChangeProperty : ""

    signal showTooltip(string text)
    signal hideTooltip()
    // The row was selected in the dial pad view: the pad keeps the focus.
    signal dialPadFocusRequested()

    height: 35
    color: selected && hovered ? qmlHelper.getSaturatedColor(tavoStyle.colors.lightActiveBackground, 2.0)
                               : selected || hovered ? tavoStyle.colors.lightActiveBackground
                                                     : tavoStyle.colors.whiteBackground

    // Text from outside on one line: control characters become blanks.
    function plain(text) {
        return text === undefined || text === null
                ? "" : String(text).replace(/[\u0000-\u001f\u007f-\u009f]/g, " ").trim()
    }
    function titleText() {
        return activecomm && uiHelper && commType >= 0 && callerName !== undefined
                ? plain(uiHelper.getFormCommunicationTitle(activecomm)) : ""
    }
    function statusText() {
        if (!activecomm)
            return ""
        if (call && (inCall || callState === Kavrel.Call.UpdatingVideo)) {
            if (call.isExecutive)
                return qsTr("%1 (%2)").arg(call.timer).arg(qmlHelper.isolate(plain(call.executiveName))) + lcp
            return call.timer
        }
        if (call && callState !== Kavrel.Call.NotInACall && !activecomm.webcollab)
            return uiHelper ? plain(uiHelper.getCallStateText(callState)) : ""
        return uiHelper ? plain(uiHelper.getCommunicationStatusTip(activecomm)) : ""
    }
    function select(modifiers) {
        if (hasSelectionHandler)
            activeSelectionHandler.select(rowIndex, modifiers)
    }
    function toneFor(event) {
        if (event.key >= Qt.Key_0 && event.key <= Qt.Key_9)
            return String.fromCharCode(48 + event.key - Qt.Key_0)
        if (event.key === Qt.Key_Asterisk)
            return "*"
        if (event.key === Qt.Key_NumberSign || event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
            return "#"
        if (event.key === Qt.Key_Comma)
            return ","
        if (event.key === Qt.Key_V && (event.modifiers & Qt.ControlModifier))
            return clipboard.getDialpadText()
        return ""
    }

    onSelectedChanged: {
        if (!selected)
            return
        if (viewState !== "dialpadView") {
            if (typeof focusHelper !== "undefined" && focusHelper !== null)
                focusHelper.activeCommsItemSelected()
            row.forceActiveFocus()
        } else {
            row.dialPadFocusRequested()
        }
    }

    Keys.onPressed: {
        console.log("Activecomm event.key: " + event.key + " modifiers: " + event.modifiers)
        if (!row.inCall || event.isAutoRepeat || !row.call)
            return
        var tone = row.toneFor(event)
        if (tone === "")
            return
        row.call.appendDTMFSequence(tone)
        event.accepted = true
    }

    Kavrel.QmlClipboardAdapter { id: clipboard }

    Component {
        id: dragPicture
        Rectangle {
            width: 160
            height: 20
            color: tavoStyle.colors.whiteBackground
            Text {
                anchors { fill: parent; leftMargin: 4 }
                verticalAlignment: Text.AlignVCenter
                text: row.titleText()
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font { family: tavoStyle.fontFamily; pixelSize: 12 }
            }
        }
    }

    Kavrel.DragArea {
        id: area
        objectName: "activeCommArea"
        anchors.fill: parent
        acceptedMouseButtons: Qt.LeftButton | Qt.RightButton
        hoverEnabled: true
        mimeType: "application/tavo.activecomm.contact"
        delegate: dragPicture
        property bool pressSelected: false
        onPressed: {
            // A press on the row gives it the keyboard (outside the dial pad).
            if (button === Qt.LeftButton && row.viewState !== "dialpadView")
                row.forceActiveFocus()
            pressSelected = button === Qt.LeftButton && !row.selected
            if (pressSelected)
                row.select(modifiers)
        }
        onClicked: {
            if (button === Qt.RightButton) {
                if (!row.selected)
                    row.select(modifiers)
                menuHandler.showActiveCommsPopupMenu(false)
                return
            }
            if (!pressSelected)
                row.select(modifiers)
            pressSelected = false
        }
        onDoubleClicked: {
            if (button === Qt.LeftButton && row.activecomm)
                row.activecomm.activated()
        }
        onStartDrag: {
            data = activeCommsDragDropHandler.mergeSelections(
                        row.hasSelectionHandler ? activeSelectionHandler.selectionAsString() : "",
                        typeof selectionHandler !== "undefined" && selectionHandler
                        ? selectionHandler.selectionAsString() : "")
        }
    }

    // Contacts or communications dropped here: the handler decides, adds
    // several at once and asks about one.
    Kavrel.DropArea {
        objectName: "activeCommDropArea"
        anchors.fill: parent
        mimeTypes: ["application/tavo.contact", "application/tavo.activecomm.contact"]
        function isContactDrop(event) {
            var contactsSelected = typeof selectionHandler !== "undefined" && selectionHandler !== null
                                   && selectionHandler.selection.length > 0
            return contactsSelected || event.data.hasFormat("application/tavo.contact")
        }
        onDragEnter: {
            if (activeCommsDragDropHandler.checkDropAllowed(row.activecomm, event.data.text, isContactDrop(event)))
                event.accept(Qt.MoveAction)
        }
        onDrop: {
            activeCommsDragDropHandler.handleDropOnActiveComm(row.activecomm, event.data.text, isContactDrop(event))
            rootWindow.clearSearchField()
        }
    }

    Column {
        anchors { left: parent.left; leftMargin: 6; right: buttonsRow.left; rightMargin: 4
                  verticalCenter: parent.verticalCenter }
        spacing: 1
        Text {
            objectName: "activeCommTitle"
            width: parent.width
            text: row.titleText()
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            color: tavoStyle.colors.blackText
            font { family: tavoStyle.fontFamily; pixelSize: 12 }
        }
        Row {
            width: parent.width
            spacing: 3
            Image {
                objectName: "activeCommNewMessage"
                anchors.verticalCenter: parent.verticalCenter
                visible: !row.showCallButtons && row.activecomm !== null && row.activecomm.chat !== null
                         && row.activecomm.chat !== undefined && row.activecomm.chat.unreadCount > 0
                source: "qrc:/windows/MainWindow/ActiveCommunications/newmsg.png"
            }
            Image {
                objectName: "activeCommRecording"
                anchors.verticalCenter: parent.verticalCenter
                visible: row.call !== null && row.call.callRecordingState === Kavrel.Call.CRS_RECORDING
                source: "qrc:/windows/CommunicationsWindow/Footer/recording.png"
                sourceSize { width: 9; height: 9 }
            }
            Text {
                objectName: "activeCommStatus"
                width: parent.width
                text: row.statusText()
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: tavoStyle.colors.mediumText
                font { family: tavoStyle.fontFamily; pixelSize: 9 }
            }
        }
    }

    Row {
        id: buttonsRow
        anchors { right: parent.right; rightMargin: 4; verticalCenter: parent.verticalCenter }
        spacing: 4
        CallAnswerButtons {
            objectName: "activeCommAnswerButtons"
            anchors.verticalCenter: parent.verticalCenter
            visible: row.waitingForUs
            session: row.activecomm
            showChatbutton: true
            showPictures: true
            buttonWidth: 20
            buttonHeight: 30
            buttonSpacing: 4
            videoButtonImageBase: "qrc:/windows/MainWindow/ActiveCommunications/activecommunication_startvideo"
            audioButtonImageBase: "qrc:/windows/MainWindow/ActiveCommunications/activecommunication_start"
            chatButtonImageBase: "qrc:/windows/MainWindow/ActiveCommunications/activecommunication_startchat"
            declineButtonImageBase: row.dapi
                                    ? "qrc:/windows/MainWindow/ActiveCommunications/activecommunication_end_deskphone"
                                    : "qrc:/windows/MainWindow/ActiveCommunications/activecommunication_startdecline"
            onShowTooltip: row.showTooltip(text)
            onHideTooltip: row.hideTooltip()
        }
        CallButtons {
            objectName: "activeCommCallButtons"
            anchors.verticalCenter: parent.verticalCenter
            visible: row.showCallButtons
            session: row.activecomm
            onShowTooltip: row.showTooltip(text)
            onHideTooltip: row.hideTooltip()
        }
        Button {
            objectName: "activeCommMore"
            anchors.verticalCenter: parent.verticalCenter
            visible: !row.ringing
            width: 20
            height: 20
            image_base: "qrc:/windows/options_dotted"
            useActive: true
            active: typeof menuHandler !== "undefined" && menuHandler !== null && menuHandler.activeCommsMenuVisible
                    && row.selected
            onClicked: {
                row.hideTooltip()
                if (!row.selected)
                    row.select(0)
                menuHandler.showActiveCommsPopupMenu(true)
            }
            onEntered: row.showTooltip(qsTr("More") + row.lcp)
            onExited: row.hideTooltip()
        }
    }
}
