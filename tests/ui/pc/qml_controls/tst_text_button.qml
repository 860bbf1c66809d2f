import QtQuick 2.15
import QtTest 1.2
import "qrc:/controls/Button"

// The text button: theme colours per state; mouse and keyboard click it.
Item {
    id: scene
    width: 200
    height: 100

    Item { id: before; focus: true; activeFocusOnTab: true; width: 10; height: 10 }
    TextButton { id: button; x: 50; y: 20; label: "Send" }
    SignalSpy { id: clicks; target: button; signalName: "clicked" }

    TestCase {
        name: "TextButton"
        when: windowShown

        function init() {
            button.enabled = true
            mouseMove(scene, 1, 90)
            before.forceActiveFocus()
            clicks.clear()
        }

        function test_label() {
            compare(findChild(button, "buttonLabel").text, "Send")
            verify(button.width >= tavoStyle.metrics.textButtonMinWidth)
            compare(button.height, tavoStyle.metrics.buttonHeight)
        }

        function test_colours() {
            verify(Qt.colorEqual(button.color, tavoStyle.colors.defaultButton))
            mouseMove(button, 5, 5)
            tryVerify(function() { return Qt.colorEqual(button.color, tavoStyle.colors.hoverButton) })
            mousePress(button)
            verify(Qt.colorEqual(button.color, tavoStyle.colors.activeBackground))
            mouseRelease(button)
            button.enabled = false
            verify(Qt.colorEqual(button.color, tavoStyle.colors.loginDivider))
        }

        function test_mouse() {
            mouseClick(button)
            compare(clicks.count, 1)
            button.enabled = false
            mouseClick(button)
            compare(clicks.count, 1)
        }

        function test_keyboard_data() {
            return [ { tag: "space", key: Qt.Key_Space }, { tag: "return", key: Qt.Key_Return },
                     { tag: "enter", key: Qt.Key_Enter } ]
        }
        function test_keyboard(data) {
            keyClick(Qt.Key_Tab)
            verify(button.activeFocus)
            keyClick(data.key)
            compare(clicks.count, 1)
        }
    }
}
