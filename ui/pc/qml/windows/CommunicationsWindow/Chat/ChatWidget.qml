import QtQuick 2.15
import Kavrel 1.0
import "../../../controls"
import "../../../controls/ScrollBar"
import ".."

// The chat pane: the messages of the session's chat and a line to write
// the next one (Return or Send sends it). The transcript model's page
// signals arrive at the root's functions (addMessage, ftStateChanged,
// ftProgressChanged, contactNameChanged), which drive the page through
// `page` and `bridge` once the transcript is loaded.
ChatPane {
    id: root
    objectName: "chatPane"

    Rectangle {
        objectName: "chatBackground"
        anchors.fill: parent
        color: tavoStyle.colors.lightBackground
    }

    signal preferenceActivated()

    readonly property var chat: rootWindow.session ? rootWindow.session.chat : null

    readonly property var model: rootWindow.messageModel ? rootWindow.messageModel : null

    function setForceFocus() { input.forceActiveFocus() }

    // The line takes text while the session has a chat and the service is
    // reachable; the model's length limit (0: none) cuts longer text.
    readonly property bool writable: root.chat !== null && rootWindow.xmppConnected !== false
    readonly property int maxLength: root.model && root.model.maxMessageLength > 0 ? root.model.maxMessageLength : 0

    Component.onCompleted: rootWindow.chatPaneReady(root)
    function send() {
        if (root.chat && input.text.trim().length > 0) {
            root.chat.sendMessage(input.text)
            input.text = ""
        }
    }

    // The session's call while the chat takes the window: its state, and
    // Answer and End.
    readonly property var call: rootWindow.session && rootWindow.session.call ? rootWindow.session.call : null
    readonly property bool ringingHere: call !== null && call.incoming && (call.state === 2 || call.state === 12)
    // The warning banner at the top (offline party, room gone, own room
    // without audio); its preferences link is the pane's.
    WarningMessageContainer {
        id: warningBanner
        anchors { left: parent.left; right: parent.right; top: parent.top }
        onPreferenceActivated: root.preferenceActivated()
    }
    Rectangle {
        id: callBar
        objectName: "chatCallBar"
        anchors { left: parent.left; right: parent.right; top: warningBanner.bottom }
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

    // The history selector above the transcript: how far back the
    // transcript reaches (the transcript model's ages 1 to 4). A click marks
    // the entry and loads that age; setHistoryAgeSelected marks the entry of
    // an age chosen elsewhere (the menus).
    property int historyAge: -1
    function setHistoryAgeSelected(age) { root.historyAge = age }
    Row {
        id: historyBar
        objectName: "historySelector"
        anchors { left: parent.left; top: callBar.bottom; leftMargin: 8; topMargin: visible ? 6 : 0 }
        height: visible ? tavoStyle.metrics.fontLabel + 6 : 0
        spacing: 12
        visible: root.chat !== null && root.model !== null
        Repeater {
            model: [ { age: 1, text: qsTr("Yesterday") }, { age: 2, text: qsTr("Last Week") },
                     { age: 3, text: qsTr("Last Month") }, { age: 4, text: qsTr("All History") } ]
            delegate: Text {
                objectName: "historyAge" + modelData.age
                readonly property bool marked: root.historyAge === modelData.age
                text: modelData.text
                textFormat: Text.PlainText
                color: marked ? tavoStyle.colors.darkText : tavoStyle.colors.mediumText
                font { family: tavoStyle.fontFamily; pixelSize: tavoStyle.metrics.fontLabel; bold: marked
                       underline: historyMouse.containsMouse }
                MouseArea {
                    id: historyMouse
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: {
                        root.historyAge = modelData.age
                        if (root.model)
                            root.model.updateMessagesFrom(modelData.age)
                    }
                }
            }
        }
    }

    // The transcript page, once the window has a transcript model; the
    // plain list of the chat's messages until then.
    Loader {
        id: transcriptLoader
        objectName: "transcriptLoader"
        anchors { left: parent.left; right: parent.right; top: historyBar.bottom; bottom: statusLine.top; margins: 8 }
        active: root.model !== null
        source: "ChatTranscript.qml"
        onLoaded: {
            item.chat = Qt.binding(function() { return root.chat })
            item.model = root.model
            root.page = item.messageView
            root.bridge = item.jsObject
        }
    }
    ListView {
        id: messages
        objectName: "chatMessages"
        visible: !transcriptLoader.active
        anchors { left: transcriptLoader.left; top: transcriptLoader.top; bottom: transcriptLoader.bottom
                  right: messagesScrollBar.left }
        clip: true
        spacing: 4
        // Read only while shown: the list is built again at every message.
        // Each shows the start of its message, as the page does: the layout
        // of a text of megabytes held the window for seconds.
        model: !transcriptLoader.active && root.chat ? root.chat.messages : []
        onCountChanged: positionViewAtEnd()
        delegate: Text {
            width: messages.width
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: qmlHelper.isolate(qmlHelper.textStart(modelData, 4000))
            color: tavoStyle.colors.darkText
            font { family: tavoStyle.fontFamily; pixelSize: tavoStyle.metrics.fontLabel }
        }
    }
    ScrollBar {
        id: messagesScrollBar
        objectName: "chatMessagesScrollBar"
        anchors { right: transcriptLoader.right; top: transcriptLoader.top; bottom: transcriptLoader.bottom }
        flickableArea: messages.visible ? messages : null
        usedWithListView: true
    }
    Text {
        id: statusLine
        objectName: "typingLine"
        anchors { left: parent.left; right: parent.right; bottom: entry.top; leftMargin: 8; rightMargin: 8 }
        height: root.model ? tavoStyle.metrics.fontLabel + 6 : 0
        elide: Text.ElideRight
        textFormat: Text.PlainText
        color: tavoStyle.colors.mediumText
        font { family: tavoStyle.fontFamily; pixelSize: tavoStyle.metrics.fontLabel }
        text: !root.model ? ""
              : root.model.typingNotification !== "" ? root.model.typingNotification
              : root.model.lastMessageReceivedText === "" ? ""
              : qsTr("Last message received %1").arg(root.model.lastMessageReceivedText)
    }
    // The line to write in, Send File... and Send. The buttons keep their
    // full width while the line keeps half the pane; in a narrower pane they
    // shrink towards their text, and where the line would then still hold
    // fewer than about 20 characters they go on a row of their own under it.
    Item {
        id: entry
        objectName: "chatEntryRow"
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 8 }

        readonly property int gap: 4
        readonly property int lineHeight: 45
        readonly property int buttonHeight: 28
        // The room the Emoticons button takes at the line's right.
        readonly property int emoticonsRoom: emoticonsButton.visible ? emoticonsButton.width + 3 : 0
        readonly property int leastLineWidth: 120 + emoticonsRoom
        readonly property int padding: tavoStyle.metrics.controlPadding
        readonly property bool withFile: sendFileButton.visible
        readonly property real fileLeast: withFile ? sendFileButton.textWidth + 2 * padding : 0
        readonly property real sendLeast: sendButton.textWidth + 2 * padding
        readonly property real fileFull: withFile ? Math.max(90, fileLeast) : 0
        readonly property real sendFull: Math.max(70, sendLeast)
        readonly property real buttonsLeast: fileLeast + sendLeast + (withFile ? gap : 0)
        readonly property real buttonsFull: fileFull + sendFull + (withFile ? gap : 0)
        readonly property bool stacked: width - gap - buttonsLeast < leastLineWidth
        // How far the buttons stand between their text (0) and full width (1).
        readonly property real share: stacked ? Math.min(1, Math.max(0, (width - buttonsLeast) / Math.max(1, buttonsFull - buttonsLeast)))
                                      : Math.min(1, Math.max(0, (width / 2 - buttonsLeast) / Math.max(1, buttonsFull - buttonsLeast)))

        height: stacked ? lineHeight + gap + buttonHeight : lineHeight

        Rectangle {
            id: line
            objectName: "chatEntry"
            anchors { left: parent.left; top: parent.top
                      right: entry.stacked ? parent.right : (entry.withFile ? sendFileButton.left : sendButton.left)
                      rightMargin: entry.stacked ? 0 : entry.gap }
            height: entry.lineHeight
            border.color: tavoStyle.colors.mediumText
            color: "white"
            Flickable {
                id: inputView
                anchors { fill: parent; margins: 6; rightMargin: 6 + entry.emoticonsRoom }
                clip: true
                contentWidth: width
                contentHeight: input.contentHeight
                boundsBehavior: Flickable.StopAtBounds
                // Keeps the cursor in view while the text grows.
                function follow(r) {
                    if (contentY > r.y)
                        contentY = r.y
                    else if (contentY + height < r.y + r.height)
                        contentY = r.y + r.height - height
                }
                TextEdit {
                    id: input
                    objectName: "chatInput"
                    width: inputView.width
                    height: Math.max(inputView.height, contentHeight)
                    textFormat: TextEdit.PlainText
                    wrapMode: TextEdit.Wrap
                    enabled: root.writable
                    color: tavoStyle.colors.darkText
                    selectByMouse: true
                    font { family: tavoStyle.fontFamily; pixelSize: tavoStyle.metrics.fontLabel }
                    onCursorRectangleChanged: inputView.follow(cursorRectangle)
                    // Enter or Return sends; with Shift, Ctrl or Alt it
                    // breaks the line instead.
                    Keys.onPressed: {
                        if (event.key !== Qt.Key_Return && event.key !== Qt.Key_Enter)
                            return
                        event.accepted = true
                        if (!root.writable)
                            return
                        if (event.modifiers & (Qt.ShiftModifier | Qt.ControlModifier | Qt.AltModifier))
                            input.insert(input.cursorPosition, "\n")
                        else
                            root.send()
                    }
                    // The message length cut, and the typing notice: any text
                    // tells the peer the user types, until 10 s after the
                    // last change; an empty line ends it at once.
                    onTextChanged: {
                        if (root.maxLength > 0 && length > root.maxLength) {
                            remove(root.maxLength, length)
                            return
                        }
                        if (!root.chat)
                            return
                        if (length > 0) {
                            root.chat.isTyping = true
                            typingTimer.restart()
                        } else {
                            typingTimer.stop()
                            root.chat.isTyping = false
                        }
                    }
                    // Cut, Copy, Paste and Select All of the menu bar and of the
                    // right-click menu act on this line while it has the focus.
                    readonly property QtObject actions: rootWindow ? rootWindow.textFieldActionsHandler : null
                    onActiveFocusChanged: if (activeFocus && actions) actions.setEnabled(true, input)
                    onVisibleChanged: if (!visible && actions) actions.setEnabled(false, input)
                    onSelectedTextChanged: if (actions && actions.checkContext(input)) actions.selectedText = selectedText
                }
            }
            Timer {
                id: typingTimer
                objectName: "typingTimer"
                interval: 10000
                onTriggered: if (root.chat) root.chat.isTyping = false
            }
            // "Emoticons": opens and closes the smiley selector.
            Rectangle {
                id: emoticonsButton
                objectName: "emoticonsButton"
                anchors { right: parent.right; top: parent.top; margins: 3 }
                width: 24
                height: 24
                radius: 3
                visible: rootWindow.smileys ? true : false
                color: emoticonsMouse.containsMouse || smileySelector.open ? tavoStyle.colors.lightBackground
                                                                           : "transparent"
                Image {
                    anchors.centerIn: parent
                    width: 16
                    height: 16
                    source: emoticonsButton.visible ? "qrc:/windows/CommunicationsWindow/Chat/smiley_smile.png" : ""
                }
                MouseArea {
                    id: emoticonsMouse
                    anchors.fill: parent
                    hoverEnabled: true
                    enabled: root.writable
                    cursorShape: Qt.PointingHandCursor
                    onClicked: smileySelector.toggle()
                }
            }
            MouseArea {
                objectName: "chatInputMenuArea"
                anchors { fill: parent; rightMargin: entry.emoticonsRoom }
                acceptedButtons: Qt.RightButton
                cursorShape: Qt.IBeamCursor
                enabled: input.enabled
                onPressed: {
                    input.forceActiveFocus()
                    rootWindow.openTextFieldMenu()
                }
            }
            Connections {
                target: input.actions
                function onCopy() { if (input.actions.checkContext(input)) input.copy() }
                function onCut() { if (input.actions.checkContext(input)) input.cut() }
                function onPaste() { if (input.actions.checkContext(input)) input.paste() }
                function onSelectAll() { if (input.actions.checkContext(input)) input.selectAll() }
            }
        }
        LoginButton {
            id: sendFileButton
            objectName: "sendFileButton"
            anchors { right: sendButton.left; rightMargin: entry.gap; bottom: parent.bottom }
            height: entry.stacked ? entry.buttonHeight : 32
            visible: root.chat !== null && !root.chat.isGroupChat
            width: entry.fileLeast + (entry.fileFull - entry.fileLeast) * entry.share
            text: qsTr("Send File...")
            onClicked: rootWindow.sendFileClicked()
        }
        LoginButton {
            id: sendButton
            objectName: "sendButton"
            anchors { right: parent.right; bottom: parent.bottom }
            height: entry.stacked ? entry.buttonHeight : 32
            width: entry.sendLeast + (entry.sendFull - entry.sendLeast) * entry.share
            text: qsTr("Send")
            onClicked: root.send()
        }
    }

    // The smiley selector above the line, at its right; a chosen smiley
    // puts its first code at the cursor and closes the selector.
    SmileySelector {
        id: smileySelector
        property bool open: false
        anchors { right: entry.right; bottom: entry.top; bottomMargin: 2 }
        z: 10
        opacity: open ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 200 } }
        function toggle() {
            open = !open
            if (open)
                takeFocus()
            else
                input.forceActiveFocus()
        }
        onChosen: {
            input.insert(input.cursorPosition, codes.split(" ")[0])
            open = false
            input.forceActiveFocus()
        }
        onCloseRequested: {
            open = false
            input.forceActiveFocus()
        }
    }
}
