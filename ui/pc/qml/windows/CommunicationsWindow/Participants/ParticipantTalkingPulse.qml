import QtQuick 2.15
import QtQml 2.15

// A talking participant's call glyph: in the active colour, pulsing.
Item {
    // The row it belongs to, given when it is made.
    property Item row: null
    property real level: 1.0
    Binding {
        target: row
        property: "glyphOpacity"
        value: level
        when: row !== null && (row.wantedParts & 8) !== 0
        restoreMode: Binding.RestoreBindingOrValue
    }
    Binding {
        target: row
        property: "glyphColor"
        when: row !== null && (row.wantedParts & 8) !== 0
        value: row ? tavoStyle.colors.activeBackground : "transparent"
        restoreMode: Binding.RestoreBindingOrValue
    }
    SequentialAnimation on level {
        running: true
        loops: Animation.Infinite
        NumberAnimation { to: 0.4; duration: 400 }
        NumberAnimation { to: 1.0; duration: 400 }
    }
}
