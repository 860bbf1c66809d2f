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
// marks, divider) is one painted item that reads its participant itself
// and works out its texts (see ParticipantRowFace); only what a row rarely
// shows is made of items over it. The row declares nothing of its own, so
// that a window's engine builds no type for it.
ParticipantRowFace {
    id: row

    // common: the list's rowCommon (selection handler, the rows' look, what
    // the user may do); rowIndex: the row's index; participant: the row's
    // participant. The row takes its look (the colours, fonts, texts and
    // default picture every row shares) from common, and is selected while
    // common's handler says so. A contact's row, a talking participant's and
    // a guest's change some of the look's values through their parts.
    height: 35
    textX: 34
    marksRightMargin: 4

    // What a row rarely shows is made by the row only while it shows (no
    // loader waits on every row of a long list): a contact's presence and
    // the "Contact Added" flash, a pending guest's "Accept" and "Decline"
    // for those who may let guests in, the call button's mute control for
    // those who may mute, the talking pulse. A bit of wantedParts each.
    // (The parts' documents come with the look.)
    wantedParts: (contact !== null ? 1 : 0) | (pendingGuest && common !== null && common.mayAdmit ? 2 : 0)
                 | (common !== null && common.mayMute && inCall ? 4 : 0) | (talking ? 8 : 0)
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
            var handler = row.common.handler
            if (handler && (mouse.button !== Qt.RightButton || !row.selected))
                handler.select(row.rowIndex, mouse.button === Qt.RightButton ? 0 : mouse.modifiers)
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
}
