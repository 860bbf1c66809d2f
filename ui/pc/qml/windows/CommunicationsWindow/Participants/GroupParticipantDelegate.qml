import QtQuick 2.15
import Kavrel 1.0

// One participant of a group session: picture, name, what the participant
// is in the room ("owner", "moderator", "participant", "pending chat", ...)
// and status buttons (call, chat; a pending guest's "Accept" and
// "Decline"). A press selects through the window's participant selection
// handler (Ctrl toggles, Shift takes the range); a right click opens the
// participants' menu for the selection; a double click opens the chat (on
// the picture: the profile) of a participant who is not a guest; resting on
// the row for 200 ms shows the hover pop-up. When the participant's contact
// is added the row flashes and says "Contact Added".
Rectangle {
    id: row

    // The list's rowCommon: theme, selection handler, what the user may do.
    property QtObject common: null
    property int rowIndex: -1
    property QtObject participant: null
    property QtObject contact: null
    property string name: ""
    property int affiliation: 0
    property int callRole: 0
    property bool muted: false
    property bool talking: false
    property bool lastRow: false
    property bool hovered: false
    property bool added: false
    // A mute asked for: the call button waits for the change or an error.
    property bool muteWaiting: false

    // The pointer came onto the row or left it (the list times the pop-up).
    signal hoverStarted(QtObject participant)
    signal hoverEnded()

    // What the row shows follows from these; each is worked out once.
    readonly property QtObject handler: common.handler
    readonly property bool selected: handler !== null && handler.selectionRevision >= 0
                                     && handler.isSelected(rowIndex)
    readonly property int partState: participant ? participant.state : 0
    readonly property bool pendingGuest: affiliation === CommsSessionParticipant.GuestPending

    height: 35
    // A row at rest shows the list's white backdrop (one drawn piece for
    // the list rather than one a row); only a marked row draws its own.
    color: added ? common.activeBackground
                 : (selected && hovered) ? common.selectedHoverBackground
                 : (selected || hovered) ? common.lightActiveBackground : "transparent"
    function isGuest() {
        return affiliation === CommsSessionParticipant.Guest || pendingGuest
    }
    function affiliationText() {
        if (affiliation === CommsSessionParticipant.GuestPending || affiliation === CommsSessionParticipant.GuestDeclined)
            return qsTr("pending chat")
        if (affiliation === CommsSessionParticipant.Owner)
            return qsTr("owner")
        if (affiliation === CommsSessionParticipant.Administrator)
            return qsTr("moderator")
        if (affiliation === CommsSessionParticipant.Member || affiliation === CommsSessionParticipant.Guest)
            return qsTr("participant")
        if (callRole === CommsSessionParticipant.RolePending)
            return qsTr("pending call")
        if (callRole === CommsSessionParticipant.RoleModerator)
            return qsTr("moderator")
        return qsTr("participant")
    }
    function selectRow(modifiers) {
        if (handler)
            handler.select(rowIndex, modifiers)
    }

    onMutedChanged: muteWaiting = false

    // What a row rarely shows is made by the row only while it shows (no
    // loader waits on every row of a long list): a contact's presence and
    // the "Contact Added" flash, a pending guest's "Accept" and "Decline"
    // for those who may let guests in, the call button's mute control for
    // those who may mute, the talking pulse. A bit of rareParts each.
    readonly property int rareParts: (contact !== null ? 1 : 0) | (pendingGuest && common.mayAdmit ? 2 : 0)
                                     | (common.mayMute && marks.inCall ? 4 : 0) | (talking ? 8 : 0)
    property Item presencePart: null
    property Item guestPart: null
    property Item mutePart: null
    property Item pulsePart: null
    onRarePartsChanged: {
        presencePart = syncPart(presencePart, 1, "ParticipantPresence.qml", row,
                                { row: row, frame: avatarFrame })
        guestPart = syncPart(guestPart, 2, "ParticipantGuestButtons.qml", row, { row: row })
        mutePart = syncPart(mutePart, 4, "ParticipantMuteControl.qml", callButton, { row: row, z: -1 })
        pulsePart = syncPart(pulsePart, 8, "ParticipantTalkingPulse.qml", row, {})
    }
    // The part for `bit` made when wanted, let go (later) when no longer.
    function syncPart(part, bit, document, parentItem, properties) {
        var wanted = (rareParts & bit) !== 0
        if (wanted && !part)
            return Qt.createComponent(document).createObject(parentItem, properties)
        if (!wanted && part) {
            part.destroy()
            return null
        }
        return part
    }
    MouseArea {
        id: rowMouse
        objectName: "participantRowArea"
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onEntered: {
            row.hovered = true
            row.hoverStarted(row.participant)
        }
        onExited: {
            row.hovered = false
            row.hoverEnded()
        }
        onPressed: {
            if (mouse.button === Qt.RightButton) {
                if (!row.selected)
                    row.selectRow(0)
            } else {
                row.selectRow(mouse.modifiers)
            }
            if (row.ListView.view)
                row.ListView.view.forceActiveFocus()
        }
        onClicked: {
            if (mouse.button === Qt.RightButton && row.handler)
                rootWindow.showParticipantPopupMenu(row.handler.selectionAsParticipantsList())
        }
        onDoubleClicked: {
            if (mouse.button !== Qt.LeftButton || row.isGuest() || mouse.modifiers !== Qt.NoModifier)
                return
            var onPicture = mouse.x >= avatarFrame.x && mouse.x <= avatarFrame.x + avatarFrame.width
            rootWindow.triggerParticipantAction(row.participant, onPicture ? Action.ViewProfile : Action.Chat)
        }
    }

    Rectangle {
        id: avatarFrame
        objectName: "participantAvatar"
        x: 4
        y: 4
        width: 26
        height: 26
        // The frame is a divider-coloured square under the picture (and, for
        // a contact, a white one: a bordered rectangle costs a stroke on
        // every frame drawn). Not quite
        // opaque (0.999, no visible difference): an opaque item over the
        // row would cut the row's background into pieces, which the
        // software renderer draws through a clip mask on every frame.
        color: row.common.mediumDivider
        opacity: 0.999
        Image {
            x: 1
            y: 1
            // Over a contact's white square, which comes later.
            z: 1
            width: 24
            height: 24
            source: row.contact && row.contact.presence && row.contact.presence.avatar !== ""
                    ? row.contact.presence.avatar : row.common.defaultPicture
            // The square default picture is drawn as it is; a contact's own
            // is cropped to the square.
            fillMode: row.contact ? Image.PreserveAspectCrop : Image.Stretch
            sourceSize { width: 24; height: 24 }
        }
    }
    // The row's pieces are placed by plain positions rather than anchors:
    // a long list makes many rows at once, and each anchor is one more
    // binding to set up. From the right: a guest's "Accept" and "Decline",
    // the chat state, the call button; the name and the place take what is
    // left between the picture (and a contact's presence) and them.
    //
    // Name above the row's middle, place below it.
    Text {
        objectName: "participantName"
        x: row.contact !== null ? 56 : 34
        // Up to the marks (a chat state without a call keeps the call
        // button's gap as well).
        width: marks.x - (marks.glyph === "" && marks.label !== "" ? 8 : 4) - x
        height: 17.5
        verticalAlignment: Text.AlignBottom
        text: row.contact && row.contact.uiName !== undefined && row.contact.uiName !== ""
              ? row.contact.uiName : row.name
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        color: row.added ? row.common.whiteText : row.common.blackText
        font: row.common.nameFont
    }
    Text {
        objectName: "participantAffiliation"
        x: row.contact !== null ? 56 : 34
        y: 17.5
        // Up to the marks (a chat state without a call keeps the call
        // button's gap as well).
        width: marks.x - (marks.glyph === "" && marks.label !== "" ? 8 : 4) - x
        text: (row.added ? qsTr("Contact Added") : row.affiliationText()) + row.common.languageChange
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        color: row.added ? row.common.whiteText : row.common.mediumText
        font: row.common.smallFont
    }

    // The call state's glyph and, after it, the chat state ("In Chat", "In
    // Share"), painted as one item: two texts on every row cost more to make
    // and to draw than the rest of the row.
    StatusMarks {
        id: marks
        objectName: "participantMarks"
        readonly property bool inCall: (row.partState & CommsSessionParticipant.Call) !== 0 && !row.pendingGuest
        // Left of a guest's buttons, if any.
        x: row.width - 4 - (row.guestPart ? row.guestPart.width + 4 : 0) - width
        width: implicitWidth
        height: 35
        glyph: inCall ? row.talking ? "\u25C9" : row.muted ? "\u2715" : "\u260E" : ""
        glyphColor: row.talking ? row.common.activeBackground : row.common.darkText
        glyphFont: row.common.callFont
        glyphOpacity: row.pulsePart ? row.pulsePart.level : 1.0
        label: (row.partState & CommsSessionParticipant.Chat) === 0 || row.pendingGuest ? ""
               : (row.partState & CommsSessionParticipant.Webcollab) !== 0 ? row.common.inShareText
                                                                          : row.common.inChatText
        labelColor: row.common.mediumText
        labelFont: row.common.smallFont
    }
    // In the call: mute or unmute for those who may, else what it is (the
    // marks show its glyph).
    Item {
        id: callButton
        objectName: "participantCallButton"
        x: marks.x
        y: 6.5
        visible: marks.inCall
        width: visible ? 22 : 0
        height: 22
        enabled: row.common.mayMute && !row.muteWaiting && row.common.muteActions
        // The button's tip, worked out when asked for (a mute change then
        // runs no more than the glyph's binding).
        function tip() {
            if (!visible)
                return ""
            if (row.common.mayMute)
                return qsTr("%1 Participant").arg(row.muted ? qsTr("Unmute") : qsTr("Mute"))
            return row.muted ? qsTr("Muted Participant") : qsTr("In Call")
        }
    }

    Rectangle {
        y: 34
        width: row.width
        height: 1
        // Not quite opaque, as the picture's frame.
        opacity: 0.999
        visible: !row.lastRow
        color: row.common.mediumDivider
    }
}
