import QtQuick 2.15

// What a participant row shows only for a contact: the contact's presence
// beside the picture, white under the contact's own picture (it may be
// partly transparent; the default picture is opaque and needs none) and
// the "Contact Added" flash (300 ms in, 1400 ms held, 300 ms out). The row
// makes it while the participant has a contact.
Item {
    // The row it belongs to and the row's picture frame, given when it is made.
    property Item row: null
    property Item frame: null

    // Beside the picture, centred in the row's height.
    x: 34
    y: 9
    width: 18
    height: 17
    Image {
        objectName: "participantPresence"
        visible: row !== null && row.contact !== null && !row.isGuest() && row.contact.presence !== undefined
                 && row.contact.presence !== null
        source: visible ? qmlHelper.getPresenceIcon(row.contact.presence.internalPresence, false) : ""
    }
    Connections {
        target: row ? row.contact : null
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
    // In the frame, under the picture (which stands above it).
    Rectangle {
        parent: frame
        x: 1
        y: 1
        width: 24
        height: 24
        color: row ? row.common.whiteBackground : "transparent"
    }
}
