import QtQuick 2.15

// The chat pane as the communications window holds it: loaded once the
// window has a transcript, which announces itself to the window when complete.
Item {
    width: 520
    height: 420
    Loader {
        id: loader
        objectName: "loader"
        anchors.fill: parent
        source: "qrc:/windows/CommunicationsWindow/Chat/ChatWidget.qml"
    }
}
