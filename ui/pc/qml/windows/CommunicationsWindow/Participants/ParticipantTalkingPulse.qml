import QtQuick 2.15

// The level a talking participant's call button pulses with.
Item {
    property real level: 1.0
    SequentialAnimation on level {
        running: true
        loops: Animation.Infinite
        NumberAnimation { to: 0.4; duration: 400 }
        NumberAnimation { to: 1.0; duration: 400 }
    }
}
