import QtQuick 2.15
import QtTest 1.2
import "qrc:/windows/CommunicationsWindow/Chat"

// The chat pane's line to write in, at the widths the window gives the pane:
// 240 px beside a video, wider alone. The buttons keep their full width
// while there is room, shrink to their text first, and go under the line
// only where the line would otherwise hold fewer than 20 characters; no
// label is cut, nothing overlaps, and Send sends what is written.
Item {
    id: scene
    width: 800
    height: 400

    // What the pane reads of its window.
    QtObject {
        id: rootWindow
        property var session: QtObject {
            property var call: null
            property var chat: QtObject {
                property bool isGroupChat: false
                property var messages: []
                property var sent: []
                property bool isTyping: false
                function sendMessage(text) { sent = sent.concat([text]) }
            }
        }
        property var messageModel: null
        property bool callOngoing: false
        property string stateText: ""
        property int sendFileClicks: 0
        function chatPaneReady(pane) {}
        function sendFileClicked() { sendFileClicks += 1 }
        function accept() {}
        function end() {}
    }

    ChatWidget {
        id: pane
        height: 300
    }

    TestCase {
        name: "ChatEntry"
        when: windowShown

        function find(item, name) {
            if (item.objectName === name)
                return item
            for (var i = 0; i < item.children.length; ++i) {
                var found = find(item.children[i], name)
                if (found)
                    return found
            }
            return null
        }

        function box(item) {
            var p = item.mapToItem(pane, 0, 0)
            return { left: p.x, top: p.y, right: p.x + item.width, bottom: p.y + item.height }
        }

        function overlaps(a, b) {
            return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom
        }

        // width: the pane's; stacked: the buttons under the line; full: the
        // buttons at their full width (90 and 70 px).
        function test_widths_data() {
            return [
                { tag: "beside a video", width: 240, stacked: true, full: true },
                { tag: "buttons at their text", width: 300, stacked: false, full: false },
                { tag: "a chat alone, at its least width", width: 420, stacked: false, full: true },
                { tag: "wide", width: 800, stacked: false, full: true }
            ]
        }

        function test_widths(data) {
            pane.width = data.width
            var line = find(pane, "chatEntry")
            var input = find(pane, "chatInput")
            var sendFile = find(pane, "sendFileButton")
            var send = find(pane, "sendButton")
            verify(line && input && sendFile && send)
            verify(sendFile.visible && send.visible)
            tryVerify(function() { return line.width > 0 })

            // The line keeps at least 20 characters' room (12 px text: 6 px a character).
            verify(input.width >= 120, "the line is " + input.width + " px")
            compare(box(sendFile).top >= box(line).bottom, data.stacked, "Send File... under the line")
            compare(box(send).top >= box(line).bottom, data.stacked, "Send under the line")
            if (data.full) {
                compare(sendFile.width, 90)
                compare(send.width, 70)
            } else {
                verify(sendFile.width < 90 && send.width < 70)
            }
            var buttons = [sendFile, send]
            for (var i = 0; i < buttons.length; ++i) {
                var label = find(buttons[i], buttons[i].objectName + "Label")
                verify(label)
                verify(label.implicitWidth <= label.width + 0.5, label.text + " is cut")
                verify(!overlaps(box(buttons[i]), box(line)), buttons[i].objectName + " over the line")
                var b = box(buttons[i])
                verify(b.left >= 0 && b.right <= pane.width && b.bottom <= pane.height, buttons[i].objectName + " outside the pane")
            }
            verify(!overlaps(box(sendFile), box(send)))
        }

        function test_sendAtTheNarrowestWidth() {
            pane.width = 240
            var input = find(pane, "chatInput")
            var send = find(pane, "sendButton")
            input.forceActiveFocus()
            input.text = ""
            keyClick(Qt.Key_O)
            keyClick(Qt.Key_K)
            var before = rootWindow.session.chat.sent.length
            mouseClick(send)
            compare(rootWindow.session.chat.sent.length, before + 1)
            compare(rootWindow.session.chat.sent[before], "ok")
            compare(input.text, "")
        }
    }
}
