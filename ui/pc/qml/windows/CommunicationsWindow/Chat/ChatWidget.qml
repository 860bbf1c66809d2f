import QtQuick 2.15
import "../../../controls"

// The chat pane: the messages of the session's chat and a line to write
// the next one (Return or Send sends it).
Rectangle {
    id: root
    objectName: "chatPane"
    color: tavoStyle.colors.lightBackground

    signal preferenceActivated()

    readonly property var chat: rootWindow.session ? rootWindow.session.chat : null

    function setForceFocus() { input.forceActiveFocus() }
    function send() {
        if (root.chat && input.text.trim().length > 0) {
            root.chat.sendMessage(input.text)
            input.text = ""
        }
    }

    // The session's call while the chat takes the window: its state, and
    // Answer and End.
    readonly property var call: rootWindow.session ? rootWindow.session.call : null
    readonly property bool ringingHere: call !== null && call.incoming && (call.state === 2 || call.state === 12)
    Rectangle {
        id: callBar
        objectName: "chatCallBar"
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: visible ? 36 : 0
        visible: rootWindow.callOngoing
        color: tavoStyle.colors.mediumText
        Text {
            objectName: "chatCallState"
            anchors { left: parent.left; leftMargin: 10; verticalCenter: parent.verticalCenter; right: callButtons.left }
            elide: Text.ElideRight
            text: rootWindow.stateText
            color: "white"
            font { family: tavoStyle.fontFamily; pixelSize: tavoStyle.metrics.fontLabel; bold: true }
        }
        Row {
            id: callButtons
            anchors { right: parent.right; rightMargin: 4; top: parent.top; bottom: parent.bottom; margins: 4 }
            spacing: 4
            LoginButton {
                objectName: "chatAcceptButton"
                visible: root.ringingHere
                width: 80
                height: parent.height
                text: qsTr("Answer")
                onClicked: rootWindow.accept()
            }
            LoginButton {
                objectName: "chatEndButton"
                width: 80
                height: parent.height
                text: qsTr("End Call")
                onClicked: rootWindow.end()
            }
        }
    }

    ListView {
        id: messages
        objectName: "chatMessages"
        anchors { left: parent.left; right: parent.right; top: callBar.bottom; bottom: entry.top; margins: 8 }
        clip: true
        spacing: 4
        model: root.chat ? root.chat.messages : []
        onCountChanged: positionViewAtEnd()
        delegate: Text {
            width: messages.width
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: modelData
            color: tavoStyle.colors.darkText
            font { family: tavoStyle.fontFamily; pixelSize: tavoStyle.metrics.fontLabel }
        }
    }
    Rectangle {
        id: entry
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 8 }
        height: 32
        border.color: tavoStyle.colors.mediumText
        color: "white"
        TextInput {
            id: input
            objectName: "chatInput"
            anchors { left: parent.left; right: sendButton.left; verticalCenter: parent.verticalCenter; margins: 6 }
            clip: true
            enabled: root.chat !== null
            color: tavoStyle.colors.darkText
            font { family: tavoStyle.fontFamily; pixelSize: tavoStyle.metrics.fontLabel }
            Keys.onReturnPressed: root.send()
            Keys.onEnterPressed: root.send()
        }
        LoginButton {
            id: sendButton
            objectName: "sendButton"
            anchors { right: parent.right; top: parent.top; bottom: parent.bottom }
            width: 70
            text: qsTr("Send")
            onClicked: root.send()
        }
    }
}
