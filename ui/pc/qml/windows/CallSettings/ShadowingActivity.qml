import QtQuick 2.15

// The shade over the call-settings pages while a request runs: it swallows
// clicks and hovering; `showActivityIndicator` shows the busy picture.
Rectangle {
    id: shade
    objectName: "shade"

    property bool showActivityIndicator: true

    anchors { fill: parent; leftMargin: 8; rightMargin: 8; topMargin: 30; bottomMargin: 17 }
    color: tavoStyle.colors.blackBackground
    radius: 14
    visible: opacity > 0

    AnimatedImage {
        objectName: "busyIndicator"
        anchors.centerIn: parent
        source: "qrc:/loading_icon.gif"
        visible: shade.showActivityIndicator
        playing: visible && shade.visible
    }

    MouseArea {
        anchors { fill: parent; topMargin: 20 }
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
        onWheel: wheel.accepted = true
    }
}
