import QtQuick 2.15
import Kavrel 1.0
import "../../../controls/EditBox"

// The chat pane: the transcript page in a web view, the typing line, and
// the field the user writes in. The window's message model hands blocks to
// the page through the four functions below; the page reaches the program
// only through the object "qml" (`jsObject`), which hands values over in
// `lastMessage` so that no text from outside is ever part of a script.
Item {
    id: chatWidget
    objectName: "chatWidget"

    readonly property var model: rootWindow && rootWindow.messageModel ? rootWindow.messageModel : null
    readonly property var chat: rootWindow && rootWindow.session ? rootWindow.session.chat : null
    property alias messageView: messageView

    // Program to page.
    function addMessage(messageHtml, prepend) {
        jsObject.lastMessage = messageHtml
        messageView.evaluateJavaScript("addMessage(" + (prepend === true || prepend === "true") + ");")
    }
    function ftStateChanged(id, innerHtml) {
        jsObject.lastMessage = innerHtml
        messageView.evaluateJavaScript("updateFt(" + JSON.stringify(String(id)) + ");")
    }
    function ftProgressChanged(id, percent, bytes) {
        var p = Number(percent)
        messageView.evaluateJavaScript("setFtProgress(" + JSON.stringify(String(id)) + ", " + (isFinite(p) ? p : 0)
                                       + ", " + JSON.stringify(String(bytes)) + ");")
    }
    function contactNameChanged(contactId, newName) {
        jsObject.lastMessage = newName
        messageView.evaluateJavaScript("changeName(" + JSON.stringify(String(contactId)) + ");")
    }

    function send() {
        var text = input.editText
        if (text.trim().length === 0 || !chatWidget.chat)
            return
        chatWidget.chat.sendMessage(text)
        input.editText = ""
    }

    Rectangle {
        anchors { left: parent.left; right: parent.right; top: parent.top; bottom: statusLine.top }
        color: tavoStyle.colors.whiteBackground
        border.color: tavoStyle.colors.mediumDivider

        Flickable {
            id: flick
            objectName: "transcript"
            anchors { fill: parent; margins: 1 }
            contentWidth: width
            contentHeight: messageView.height
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            // New blocks at the end stay in view while the user is at the end.
            property bool atEnd: true
            onContentYChanged: atEnd = contentY >= contentHeight - height - 40
            onContentHeightChanged: if (atEnd) contentY = Math.max(0, contentHeight - height)

            WebView2 {
                id: messageView
                objectName: "messageView"
                width: flick.width
                preferredWidth: flick.width
                preferredHeight: flick.height
                html: chatWidget.model ? chatWidget.model.htmlContent : ""
                onLoadFinished: if (chatWidget.model) chatWidget.model.pageLoadFinished()
                onWheel: flick.contentY = Math.max(0, Math.min(flick.contentHeight - flick.height,
                                                               flick.contentY - delta / 3))
                javaScriptWindowObjects: [
                    QtObject {
                        id: jsObject
                        objectName: "jsObject"
                        WebView2.windowObjectName: "qml"
                        property var lastMessage: ""
                        function getLatestMessage() { return lastMessage }
                        function acceptClicked(transferId) {
                            if (chatWidget.model) chatWidget.model.acceptFtClicked(String(transferId))
                        }
                        function cancelClicked(transferId) {
                            if (chatWidget.model) chatWidget.model.cancelFtClicked(String(transferId))
                        }
                        function openFileClicked(transferId) {
                            if (chatWidget.model) chatWidget.model.openFileClicked(String(transferId))
                        }
                        function showInFolderClicked(transferId) {
                            if (chatWidget.model) chatWidget.model.showFileInFolderClicked(String(transferId))
                        }
                        function showProhibitedExtensionsClicked() {
                            if (rootWindow) rootWindow.showProhibitedExtensionsClicked()
                        }
                        function performHtmlCommand(cmd, id) {
                            if (cmd === "delete" && chatWidget.chat) chatWidget.chat.deleteMessage(String(id))
                        }
                    }
                ]
            }
        }
    }

    Text {
        id: statusLine
        objectName: "typingLine"
        anchors { left: parent.left; right: parent.right; bottom: input.top; bottomMargin: 4 }
        height: tavoStyle.metrics.fontLabel + 6
        elide: Text.ElideRight
        textFormat: Text.PlainText
        color: tavoStyle.colors.mediumText
        font { family: tavoStyle.fontFamily; pixelSize: tavoStyle.metrics.fontLabel }
        text: !chatWidget.model ? ""
              : chatWidget.model.typingNotification !== "" ? chatWidget.model.typingNotification
              : isNaN(chatWidget.model.lastMessageReceived) ? ""
              : qsTr("Last message received %1").arg(Qt.formatTime(chatWidget.model.lastMessageReceived))
    }

    BackgroundTextInput {
        id: input
        objectName: "messageInput"
        anchors { left: parent.left; right: sendFile.left; rightMargin: 6; bottom: parent.bottom }
        emptyText: qsTr("Type a message")
        maximumLength: chatWidget.model && chatWidget.model.maxMessageLength > 0 ? chatWidget.model.maxMessageLength
                                                                                  : 32767
        onAccepted: chatWidget.send()
    }

    Rectangle {
        id: sendFile
        objectName: "sendFileButton"
        visible: chatWidget.model !== null && chatWidget.chat !== null && !chatWidget.chat.isGroupChat
        width: visible ? sendFileText.implicitWidth + 16 : 0
        height: input.height
        anchors { right: parent.right; bottom: parent.bottom }
        radius: tavoStyle.metrics.controlRadius
        color: sendFileArea.containsMouse ? tavoStyle.colors.hoverBackground : tavoStyle.colors.lightBackground
        border.color: tavoStyle.colors.mediumDivider
        Text {
            id: sendFileText
            anchors.centerIn: parent
            text: qsTr("Send File...")
            color: tavoStyle.colors.darkText
            font { family: tavoStyle.fontFamily; pixelSize: tavoStyle.metrics.fontLabel }
        }
        MouseArea {
            id: sendFileArea
            anchors.fill: parent
            hoverEnabled: true
            onClicked: rootWindow.sendFileClicked()
        }
    }
}
