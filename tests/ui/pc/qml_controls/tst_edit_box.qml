import QtQuick 2.15
import QtTest 1.2
import "qrc:/controls/EditBox"

// The text fields: typing, the empty text, the length limit and validator,
// focus by Tab and mouse, and the text-field actions handler told of focus.
Item {
    id: scene
    width: 300
    height: 200

    Item { id: before; focus: true; activeFocusOnTab: true; width: 10; height: 10 }
    BackgroundTextInput { id: input; x: 20; y: 20; emptyText: "Search" }
    BackgroundTextEdit { id: edit; x: 20; y: 80; emptyText: "Type a message" }
    // As tall as the main window's status text.
    BackgroundTextEdit { id: oneLine; x: 20; y: 160; height: tavoStyle.metrics.ownStatusHeight; emptyText: "Status" }
    SignalSpy { id: accepted; target: input; signalName: "accepted" }

    // Stands in for Utils::TextFieldActionsHandler: what the field tells it.
    QtObject {
        id: handler
        property string selectedText: ""
        property var context: null
        property bool enabledState: false
        function setEnabled(enabled, item) { enabledState = enabled; context = item }
    }

    TestCase {
        name: "EditBox"
        when: windowShown

        function init() {
            input.editText = ""
            input.maximumLength = 32767
            input.validator = null
            input.textFieldActionsHandler = null
            edit.editText = ""
            oneLine.editText = ""
            before.forceActiveFocus()
            accepted.clear()
        }

        function test_typeAndEmptyText() {
            var placeholder = findChild(input, "emptyText")
            verify(placeholder.visible)
            compare(placeholder.text, "Search")
            keyClick(Qt.Key_Tab)
            verify(input.input.activeFocus)
            keyClick(Qt.Key_A)
            keyClick(Qt.Key_B)
            compare(input.editText, "ab")
            verify(!placeholder.visible)
            keyClick(Qt.Key_Return)
            compare(accepted.count, 1)
        }

        function test_mouseFocus() {
            mouseClick(input)
            verify(input.input.activeFocus)
            verify(Qt.colorEqual(input.border.color, tavoStyle.colors.defaultButton))
        }

        function test_maximumLength() {
            input.maximumLength = 3
            mouseClick(input)
            for (var i = 0; i < 5; ++i)
                keyClick(Qt.Key_X)
            compare(input.editText, "xxx")
        }

        function test_validator() {
            input.validator = numbers
            mouseClick(input)
            keyClick(Qt.Key_A)
            keyClick(Qt.Key_1)
            compare(input.editText, "1")
        }
        IntValidator { id: numbers; bottom: 0; top: 999 }

        function test_handlerFollowsFocusAndSelection() {
            input.textFieldActionsHandler = handler
            input.editText = "hello"
            mouseClick(input)
            verify(handler.enabledState)
            compare(handler.context, input.input)
            input.input.selectAll()
            compare(handler.selectedText, "hello")
            before.forceActiveFocus()
            verify(!handler.enabledState)
        }

        function test_multiLine() {
            var placeholder = findChild(edit, "emptyText")
            verify(placeholder.visible)
            mouseClick(edit)
            verify(edit.edit.activeFocus)
            keyClick(Qt.Key_A)
            keyClick(Qt.Key_Return)
            keyClick(Qt.Key_B)
            compare(edit.editText, "a\nb")
            verify(!placeholder.visible)
        }

        // A field one line high shows its line whole, with no scroll bar
        // and nothing to scroll, empty or written; a second line brings
        // the bar.
        function test_oneLineFieldFitsItsLine() {
            var flick = findChild(oneLine, "textFlickable")
            var bar = findChild(oneLine, "scrollHandle").parent
            for (var round = 0; round < 2; ++round) {
                verify(flick.height >= oneLine.edit.cursorRectangle.height)
                verify(flick.contentHeight <= flick.height)
                verify(!bar.visible)
                mouseClick(oneLine)
                keyClick(Qt.Key_W)
                compare(flick.contentY, 0)
            }
            keyClick(Qt.Key_Return)
            keyClick(Qt.Key_W)
            verify(bar.visible)
            // The taller field keeps its padding all round.
            compare(findChild(edit, "textFlickable").y, tavoStyle.metrics.controlPadding)
        }

        function test_multiLineScrollsToCursor() {
            mouseClick(edit)
            for (var i = 0; i < 12; ++i) {
                keyClick(Qt.Key_X)
                keyClick(Qt.Key_Return)
            }
            var flick = findChild(edit, "textFlickable")
            verify(flick.contentY > 0)
            verify(edit.edit.cursorRectangle.y + edit.edit.cursorRectangle.height <= flick.contentY + flick.height + 1)
        }
    }
}
