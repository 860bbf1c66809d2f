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
// The row's still look (background, picture, name, place, call and chat
// marks, divider) is one painted item; only what a row rarely shows is made
// of items over it.
ListRowFace {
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
    property bool added: false

    // What the row shows follows from these; each is worked out once.
    // (A selected or hovered row shows the look's colours for it.)
    selected: common.handler !== null && common.handler.selectionRevision >= 0 && common.handler.isSelected(rowIndex)
    readonly property int partState: participant ? participant.state : 0
    readonly property bool pendingGuest: affiliation === CommsSessionParticipant.GuestPending
    readonly property bool inCall: (partState & CommsSessionParticipant.Call) !== 0 && !pendingGuest

    height: 35
    // The colours, fonts and default picture every row shares. A contact's
    // row, a talking participant's and a guest's change some of them
    // through their parts.
    look: common.look
    textX: 34
    marksRightMargin: 4
    // Name above the row's middle, place below it, from beside the picture
    // up to the marks.
    nameText: contact && contact.uiName !== undefined && contact.uiName !== "" ? contact.uiName : name
    placeText: affiliationText() + common.languageChange
    // The call state's glyph and, after it, the chat state ("In Chat", "In
    // Share").
    glyph: inCall ? talking ? "\u25C9" : muted ? "\u2715" : "\u260E" : ""
    label: (partState & CommsSessionParticipant.Chat) === 0 || pendingGuest ? ""
           : (partState & CommsSessionParticipant.Webcollab) !== 0 ? common.inShareText : common.inChatText
    divider: !lastRow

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
        if (common.handler)
            common.handler.select(rowIndex, modifiers)
    }

    // What a row rarely shows is made by the row only while it shows (no
    // loader waits on every row of a long list): a contact's presence and
    // the "Contact Added" flash, a pending guest's "Accept" and "Decline"
    // for those who may let guests in, the call button's mute control for
    // those who may mute, the talking pulse. A bit of wantedParts each.
    // (The parts' documents come with the look.)
    wantedParts: (contact !== null ? 1 : 0) | (pendingGuest && common.mayAdmit ? 2 : 0)
                 | (common.mayMute && inCall ? 4 : 0) | (talking ? 8 : 0)
    MouseArea {
        id: rowMouse
        objectName: "participantRowArea"
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onEntered: {
            row.hovered = true
            // The list times the hover pop-up.
            row.common.hoverStarted(row.participant)
        }
        onExited: {
            row.hovered = false
            row.common.hoverEnded()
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
            if (mouse.button === Qt.RightButton && row.common.handler)
                rootWindow.showParticipantPopupMenu(row.common.handler.selectionAsParticipantsList())
        }
        onDoubleClicked: {
            if (mouse.button !== Qt.LeftButton || row.isGuest() || mouse.modifiers !== Qt.NoModifier)
                return
            var onPicture = mouse.x >= row.pictureFrame.x && mouse.x <= row.pictureFrame.x + row.pictureFrame.width
            rootWindow.triggerParticipantAction(row.participant, onPicture ? Action.ViewProfile : Action.Chat)
        }
    }

    // The call button's tip, worked out when asked for (a mute change then
    // runs no more than the glyph's binding).
    function callTip() {
        if (!inCall)
            return ""
        if (common.mayMute)
            return qsTr("%1 Participant").arg(muted ? qsTr("Unmute") : qsTr("Mute"))
        return muted ? qsTr("Muted Participant") : qsTr("In Call")
    }
}
