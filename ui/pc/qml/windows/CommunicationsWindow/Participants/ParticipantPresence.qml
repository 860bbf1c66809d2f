import QtQuick 2.15
import QtQml 2.15

// What a participant row shows only for a contact: the contact's own
// picture (or the default one) in the row's picture frame, over white (it
// may be partly transparent), the contact's presence beside the picture
// and the "Contact Added" flash (300 ms in, 1400 ms held, 300 ms out). The
// row makes it while the participant has a contact.
Item {
    // The row it belongs to, given when it is made.
    property Item row: null

    // The row leaves its picture to this part, and its lines start after
    // the presence; while the contact is just added, the row shows so (its
    // place then says "Contact Added" of itself). Each
    // holds while the row wants this part (which it lets go later) and then
    // gives the row its own value back.
    Binding {
        target: row
        property: "pictureShown"
        value: false
        when: row !== null && (row.wantedParts & 1) !== 0
        restoreMode: Binding.RestoreBindingOrValue
    }
    Binding {
        target: row
        property: "textX"
        value: 56
        when: row !== null && (row.wantedParts & 1) !== 0
        restoreMode: Binding.RestoreBindingOrValue
    }
    Binding {
        target: row
        property: "backgroundColor"
        when: row !== null && (row.wantedParts & 1) !== 0 && row.added
        value: row ? tavoStyle.colors.activeBackground : "transparent"
        restoreMode: Binding.RestoreBindingOrValue
    }
    Binding {
        target: row
        property: "nameColor"
        when: row !== null && (row.wantedParts & 1) !== 0 && row.added
        value: row ? tavoStyle.colors.whiteText : "transparent"
        restoreMode: Binding.RestoreBindingOrValue
    }
    Binding {
        target: row
        property: "placeColor"
        when: row !== null && (row.wantedParts & 1) !== 0 && row.added
        value: row ? tavoStyle.colors.whiteText : "transparent"
        restoreMode: Binding.RestoreBindingOrValue
    }
    // In the frame's inside.
    Rectangle {
        x: row ? row.pictureFrame.x + 1 : 0
        y: row ? row.pictureFrame.y + 1 : 0
        width: 24
        height: 24
        color: row ? tavoStyle.colors.whiteBackground : "transparent"
        Image {
            anchors.fill: parent
            source: row && row.contact && row.contact.presence && row.contact.presence.avatar !== ""
                    ? row.contact.presence.avatar : "qrc:/presence/avatar.png"
            // Cropped to the square.
            fillMode: Image.PreserveAspectCrop
            sourceSize { width: 24; height: 24 }
        }
    }
    // Beside the picture, centred in the row's height.
    Image {
        objectName: "participantPresence"
        x: 34
        y: 9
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
}
