import QtQuick 2.15
import QtTest 1.2
import "qrc:/controls/Button"

// The image button: its picture follows hover, focus and the active state;
// mouse and keyboard click it.
Item {
    id: scene
    width: 200
    height: 100

    Item { id: before; focus: true; activeFocusOnTab: true; width: 10; height: 10 }
    Button {
        id: button
        x: 50; y: 20
        image_base: "qrc:/controls/images/sample_button"
    }

    SignalSpy { id: clicks; target: button; signalName: "clicked" }
    SignalSpy { id: doubleClicks; target: button; signalName: "doubleClicked" }
    SignalSpy { id: entered; target: button; signalName: "entered" }
    SignalSpy { id: exited; target: button; signalName: "exited" }

    TestCase {
        name: "Button"
        when: windowShown

        function init() {
            button.useActive = false
            button.active = false
            button.enabled = true
            button.extension = "png"
            mouseMove(scene, 1, 90)
            before.forceActiveFocus()
            clicks.clear(); doubleClicks.clear(); entered.clear(); exited.clear()
        }

        function test_imageName_data() {
            return [
                { tag: "normal", useActive: false, active: false, hover: false, suffix: "_normal.png" },
                { tag: "hover", useActive: false, active: false, hover: true, suffix: "_hover.png" },
                { tag: "active ignored without useActive", useActive: false, active: true, hover: false, suffix: "_normal.png" },
                { tag: "active", useActive: true, active: true, hover: false, suffix: "_active.png" },
                { tag: "active hover", useActive: true, active: true, hover: true, suffix: "_active_hover.png" },
                { tag: "useActive, not active", useActive: true, active: false, hover: true, suffix: "_hover.png" },
            ]
        }
        function test_imageName(data) {
            button.useActive = data.useActive
            button.active = data.active
            if (data.hover)
                mouseMove(button, button.width / 2, button.height / 2)
            tryCompare(button, "imageSource", "qrc:/controls/images/sample_button" + data.suffix)
            var picture = findChild(button, "buttonImage")
            tryCompare(picture, "status", Image.Ready)
        }

        function test_extension() {
            button.extension = "svg"
            compare(button.imageSource, "qrc:/controls/images/sample_button_normal.svg")
        }

        function test_hoverSignals() {
            mouseMove(button, button.width / 2, button.height / 2)
            tryCompare(entered, "count", 1)
            verify(button.hovered)
            mouseMove(scene, 1, 90)
            tryCompare(exited, "count", 1)
            verify(!button.hovered)
        }

        function test_mouseClick() {
            mouseClick(button)
            compare(clicks.count, 1)
            verify(clicks.signalArguments[0][0] !== null)
            mouseDoubleClickSequence(button)
            compare(doubleClicks.count, 1)
        }

        function test_disabledTakesNoClick() {
            button.enabled = false
            mouseClick(button)
            keyClick(Qt.Key_Tab)
            verify(!button.activeFocus)
            keyClick(Qt.Key_Space)
            compare(clicks.count, 0)
        }

        function test_keyboard_data() {
            return [ { tag: "space", key: Qt.Key_Space }, { tag: "return", key: Qt.Key_Return },
                     { tag: "enter", key: Qt.Key_Enter } ]
        }
        function test_keyboard(data) {
            keyClick(Qt.Key_Tab)
            verify(button.activeFocus)
            // Focus shows as hover: the hover picture and the focus frame.
            compare(button.imageSource, "qrc:/controls/images/sample_button_hover.png")
            verify(findChild(button, "focusFrame").visible)
            keyClick(data.key)
            compare(clicks.count, 1)
            compare(clicks.signalArguments[0][0], null)
        }

        function test_hoverBackground() {
            button.useHoverBackground = true
            mouseMove(button, button.width / 2, button.height / 2)
            tryVerify(function() { return Qt.colorEqual(button.color, tavoStyle.colors.hoverBackground) })
            button.useActive = true
            button.active = true
            verify(Qt.colorEqual(button.color, tavoStyle.colors.activeBackground))
            button.useHoverBackground = false
        }
    }
}
