import QtQuick 2.15

Rectangle {
    width: 420
    height: 560
    color: "#f4f4f4"

    Text {
        anchors.centerIn: parent
        text: "Sign In"
        font.pixelSize: 18
    }
}
