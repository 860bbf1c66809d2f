import QtQuick 2.15

// The chat part's header of the left pane: open while the session's chat is
// active; a click opens or closes the chat.
Rectangle {
    id: root
    objectName: "chatHeader"
    implicitHeight: header.implicitHeight
    color: tavoStyle.colors.lightBackground
    readonly property QtObject session: rootWindow.session

    Header {
        id: header
        objectName: "chatHeaderButton"
        anchors.fill: parent
        label: qsTr("Chat") + rootWindow.languageChangeProperty
        open: root.session !== null && root.session.chatActive
        enabled: root.session !== null
        onHeaderClicked: root.session.chatActive = !root.session.chatActive
    }
}
