import QtQuick 2.15

// The detached dial pad of the call.
Rectangle {
    objectName: "dialpad"
    width: 180
    height: 240
    color: tavoStyle.colors.lightBackground
    Grid {
        anchors.centerIn: parent
        columns: 3
        spacing: 6
        Repeater {
            model: ["1", "2", "3", "4", "5", "6", "7", "8", "9", "*", "0", "#"]
            Rectangle {
                width: 48; height: 48; radius: 24
                color: "white"
                Text { anchors.centerIn: parent; text: modelData; color: tavoStyle.colors.darkText }
            }
        }
    }
}
