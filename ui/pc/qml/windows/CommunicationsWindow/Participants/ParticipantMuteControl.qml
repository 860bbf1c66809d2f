import QtQuick 2.15

// A participant row's call button pressed and hovered, for those who may
// mute: a press asks to mute or unmute, and the button waits for the change
// (or an error) before it takes another.
Rectangle {
    // The row it belongs to, given when it is made.
    property Item row: null

    // The call button's size.
    width: 22
    height: 22
    radius: 3
    color: callMouse.containsMouse && row ? row.common.hoverBackground : "transparent"
    Connections {
        target: row ? row.participant : null
        ignoreUnknownSignals: true
        function onMuteTriggered() { row.muteWaiting = true }
        function onParticipantError() { row.muteWaiting = false }
    }
    MouseArea {
        id: callMouse
        anchors.fill: parent
        hoverEnabled: true
        onClicked: {
            if (row)
                participantActions.muteParticipant(row.participant)
        }
    }
}
