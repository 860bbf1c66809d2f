import QtQuick 2.15
import QtTest 1.2
import "qrc:/controls/CheckBox"

// The check box: mouse and Space toggle it, then clicked() reports it.
Item {
    id: scene
    width: 300
    height: 120

    Item { id: before; focus: true; activeFocusOnTab: true; width: 10; height: 10 }
    Checkbox { id: box; x: 20; y: 20; label: "Always ask" }
    SignalSpy { id: clicks; target: box; signalName: "clicked" }

    TestCase {
        name: "Checkbox"
        when: windowShown

        function init() {
            box.checked = false
            box.enabled = true
            box.textWrapping = false
            box.width = box.implicitWidth
            before.forceActiveFocus()
            clicks.clear()
        }

        function test_mouseToggles() {
            mouseClick(box)
            verify(box.checked)
            compare(clicks.count, 1)
            mouseClick(findChild(box, "checkBoxLabel"))
            verify(!box.checked)
            compare(clicks.count, 2)
        }

        function test_spaceToggles() {
            keyClick(Qt.Key_Tab)
            verify(box.activeFocus)
            keyClick(Qt.Key_Space)
            verify(box.checked)
            compare(clicks.count, 1)
        }

        function test_disabled() {
            box.enabled = false
            mouseClick(box)
            keyClick(Qt.Key_Tab)
            keyClick(Qt.Key_Space)
            verify(!box.checked)
            compare(clicks.count, 0)
        }

        function test_look() {
            var square = findChild(box, "checkBox")
            verify(Qt.colorEqual(square.color, tavoStyle.colors.inputFieldBackground))
            box.checked = true
            verify(Qt.colorEqual(square.color, tavoStyle.colors.defaultButton))
            compare(square.width, tavoStyle.metrics.checkBoxSize)
        }

        function test_wrapping() {
            box.label = "A label long enough to need more than one line in a narrow box"
            box.textWrapping = true
            box.width = 120
            var text = findChild(box, "checkBoxLabel")
            verify(text.lineCount > 1)
            box.textWrapping = false
            compare(text.lineCount, 1)
            box.label = "Always ask"
        }
    }
}
