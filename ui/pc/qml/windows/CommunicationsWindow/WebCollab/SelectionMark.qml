import QtQuick 2.15

// The mark on a chosen share source: a white circle holding a tick on the
// active colour.
Rectangle {
    width: 22
    height: 22
    radius: 11
    color: "white"
    Rectangle {
        anchors.centerIn: parent
        width: 18
        height: 18
        radius: 9
        color: tavoStyle.colors.activeIndicator
        Image {
            anchors.centerIn: parent
            source: "qrc:/windows/CommunicationsWindow/WebCollab/share_selectedapp.png"
        }
    }
}
