import QtQuick 2.15

// The chat pane as the communications window holds it.
Item {
    width: 800
    height: 600
    Loader {
        anchors.fill: parent
        source: "qrc:/windows/CommunicationsWindow/Chat/ChatWidget.qml"
    }
}
