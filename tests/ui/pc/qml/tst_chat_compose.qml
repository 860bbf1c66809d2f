import QtQuick 2.15
import QtTest 1.2
import "qrc:/windows/CommunicationsWindow/Chat"

// The chat pane's line as a person writes in it: Enter or Return sends,
// with Shift, Ctrl or Alt it breaks the line; the text stays plain, is cut
// at the model's length limit, and tells the chat whether the user types.
Item {
    id: scene
    width: 600
    height: 400

    QtObject {
        id: rootWindow
        property var session: QtObject {
            property var call: null
            property var chat: QtObject {
                property bool isGroupChat: false
                property var messages: []
                property var sent: []
                property bool isTyping: false
                property var typingChanges: []
                onIsTypingChanged: typingChanges = typingChanges.concat([isTyping])
                function sendMessage(text) { sent = sent.concat([text]) }
            }
        }
        property var messageModel: null
        property bool callOngoing: false
        property bool xmppConnected: true
        property string stateText: ""
        function chatPaneReady(pane) {}
        function sendFileClicked() {}
        function accept() {}
        function end() {}
    }

    QtObject {
        id: limitedModel
        property int maxMessageLength: 20
        property string typingNotification: ""
        property string lastMessageReceivedText: ""
    }

    ChatWidget {
        id: pane
        anchors.fill: parent
    }

    TestCase {
        name: "ChatCompose"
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

        function init() {
            rootWindow.xmppConnected = true
            var input = find(pane, "chatInput")
            input.text = ""
            input.forceActiveFocus()
            rootWindow.session.chat.sent = []
            rootWindow.session.chat.typingChanges = []
        }

        // keys: [key, modifiers] pressed after typing "ab"; sent: what the
        // chat sent; left: what stays in the line.
        function test_enter_data() {
            return [
                { tag: "Return", key: Qt.Key_Return, mod: Qt.NoModifier, sent: ["ab"], left: "" },
                { tag: "Enter", key: Qt.Key_Enter, mod: Qt.KeypadModifier, sent: ["ab"], left: "" },
                { tag: "Shift+Return", key: Qt.Key_Return, mod: Qt.ShiftModifier, sent: [], left: "ab\n" },
                { tag: "Ctrl+Return", key: Qt.Key_Return, mod: Qt.ControlModifier, sent: [], left: "ab\n" },
                { tag: "Alt+Return", key: Qt.Key_Return, mod: Qt.AltModifier, sent: [], left: "ab\n" },
                { tag: "Shift+Enter", key: Qt.Key_Enter, mod: Qt.ShiftModifier | Qt.KeypadModifier, sent: [], left: "ab\n" }
            ]
        }

        function test_enter(data) {
            var input = find(pane, "chatInput")
            keyClick(Qt.Key_A)
            keyClick(Qt.Key_B)
            keyClick(data.key, data.mod)
            compare(rootWindow.session.chat.sent, data.sent)
            compare(input.text, data.left)
        }

        function test_twoLinesSentAsOne() {
            var input = find(pane, "chatInput")
            keyClick(Qt.Key_A)
            keyClick(Qt.Key_Return, Qt.ShiftModifier)
            keyClick(Qt.Key_B)
            keyClick(Qt.Key_Return)
            compare(rootWindow.session.chat.sent, ["a\nb"])
            compare(input.text, "")
        }

        // An empty or blank line sends nothing, and Return adds no line to it.
        function test_blankSendsNothing_data() {
            return [ { tag: "empty", text: "" }, { tag: "blanks", text: "   " } ]
        }
        function test_blankSendsNothing(data) {
            var input = find(pane, "chatInput")
            input.insert(0, data.text)
            keyClick(Qt.Key_Return)
            compare(rootWindow.session.chat.sent, [])
            compare(input.text, data.text)
        }

        // Without the service the line takes no keys, and Return sends nothing.
        function test_offlineRefusesKeys() {
            var input = find(pane, "chatInput")
            keyClick(Qt.Key_A)
            rootWindow.xmppConnected = false
            keyClick(Qt.Key_B)
            keyClick(Qt.Key_Return)
            compare(rootWindow.session.chat.sent, [])
            compare(input.text, "a")
        }

        // Text from outside (pasted or typed) stays plain and whole.
        function test_hostileTextSentWhole_data() {
            var many = ""
            for (var i = 0; i < 10000; ++i)
                many += String.fromCharCode(97 + i % 26)
            return [
                { tag: "markup", text: "<b>bold</b> <img src=x onerror=alert(1)> &amp;" },
                { tag: "script", text: "<script>alert('x')</script>" },
                { tag: "10,000 characters", text: many },
                { tag: "control characters", text: "a\u0001b\u0007c\u001bd\u007f" },
                { tag: "right-to-left and emoji", text: "\u202Eabc \u05e9\u05dc\u05d5\u05dd \ud83d\ude00" }
            ]
        }
        function test_hostileTextSentWhole(data) {
            var input = find(pane, "chatInput")
            input.insert(0, data.text)
            compare(input.text, data.text)
            keyClick(Qt.Key_Return)
            compare(rootWindow.session.chat.sent, [data.text])
        }

        // The model's limit (20 characters here) cuts typed and pasted text;
        // the cut text is what is sent.
        function test_lengthCut_data() {
            return [
                { tag: "shorter", text: "short", kept: "short" },
                { tag: "exactly 20", text: "abcdefghijklmnopqrst", kept: "abcdefghijklmnopqrst" },
                { tag: "25", text: "abcdefghijklmnopqrstuvwxy", kept: "abcdefghijklmnopqrst" },
                { tag: "markup", text: "<b>bold</b><i>x</i><u>y</u>", kept: "<b>bold</b><i>x</i><" },
                { tag: "lines", text: "one\ntwo\nthree\nfour\nfive", kept: "one\ntwo\nthree\nfour\nf" }
            ]
        }
        function test_lengthCut(data) {
            rootWindow.messageModel = limitedModel
            var input = find(pane, "chatInput")
            input.forceActiveFocus()
            input.insert(0, data.text)
            compare(input.text, data.kept)
            keyClick(Qt.Key_Return)
            compare(rootWindow.session.chat.sent, [data.kept])
            rootWindow.messageModel = null
        }

        // Typing tells the chat at once; emptying the line ends it at once.
        function test_typingNotice() {
            var input = find(pane, "chatInput")
            keyClick(Qt.Key_A)
            compare(rootWindow.session.chat.isTyping, true)
            keyClick(Qt.Key_Backspace)
            compare(input.text, "")
            compare(rootWindow.session.chat.isTyping, false)
            keyClick(Qt.Key_B)
            compare(rootWindow.session.chat.isTyping, true)
            keyClick(Qt.Key_Return)
            compare(rootWindow.session.chat.isTyping, false)
            compare(rootWindow.session.chat.typingChanges, [true, false, true, false])
        }
    }
}
