import QtQuick 2.15

// A participant row's call button, for those who may mute, over the glyph
// the row paints: a press asks to mute or unmute, and the button waits for
// the change (or an error) before it takes another.
Rectangle {
    // The row it belongs to, given when it is made.
    property Item row: null

    // A mute asked for: the button waits for the change or an error.
    property bool waiting: false

    objectName: "participantCallButton"
    // Over the call glyph's box.
    x: row ? row.marksX : 0
    y: 6.5
    enabled: row !== null && row.common.mayMute && !waiting && row.common.muteActions
    width: 22
    height: 22
    radius: 3
    color: callMouse.containsMouse && row ? tavoStyle.colors.hoverBackground : "transparent"
    Connections {
        target: row ? row.participant : null
        ignoreUnknownSignals: true
        function onMuteTriggered() { waiting = true }
        function onParticipantError() { waiting = false }
    }
    Connections {
        target: row
        function onMutedChanged() { waiting = false }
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
