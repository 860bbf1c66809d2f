import QtQuick 2.15
import QtTest 1.2
import "qrc:/controls/Badge"
import "qrc:/controls/VolumeSlider"

// The badge's count text and colours; the volume slider by mouse and keys.
Item {
    id: scene
    width: 300
    height: 100

    Item { id: before; focus: true; activeFocusOnTab: true; width: 10; height: 10 }
    Badge { id: badge; x: 20; y: 20; activeFocusOnTab: true }
    VolumeSlider { id: slider; x: 60; y: 20 }
    SignalSpy { id: badgeClicks; target: badge; signalName: "clicked" }
    SignalSpy { id: moves; target: slider; signalName: "moved" }

    TestCase {
        name: "BadgeAndSlider"
        when: windowShown

        function init() {
            badge.count = 3
            badge.active = false
            slider.value = 50
            slider.muted = false
            before.forceActiveFocus()
            badgeClicks.clear()
            moves.clear()
        }

        function test_badgeText_data() {
            return [ { tag: "zero", count: 0, text: "0", visible: false },
                     { tag: "one", count: 1, text: "1", visible: true },
                     { tag: "limit", count: 99, text: "99", visible: true },
                     { tag: "above", count: 100, text: "99+", visible: true },
                     { tag: "negative", count: -4, text: "-4", visible: false } ]
        }
        function test_badgeText(data) {
            badge.count = data.count
            compare(findChild(badge, "badgeText").text, data.text)
            compare(badge.visible, data.visible)
        }

        function test_badgeColours() {
            verify(Qt.colorEqual(badge.color, tavoStyle.colors.infoBadge))
            badge.active = true
            verify(Qt.colorEqual(badge.color, tavoStyle.colors.infoBadgeActive))
            verify(Qt.colorEqual(findChild(badge, "badgeText").color, tavoStyle.colors.infoBadgeActiveText))
        }

        function test_badgeClicks() {
            mouseClick(badge)
            keyClick(Qt.Key_Tab)
            verify(badge.activeFocus)
            keyClick(Qt.Key_Return)
            compare(badgeClicks.count, 2)
        }

        function test_sliderMouse() {
            var track = findChild(slider, "sliderTrack")
            mouseClick(slider, track.x, slider.height / 2)
            compare(slider.value, 0)
            mouseClick(slider, track.x + track.width, slider.height / 2)
            compare(slider.value, 100)
            mouseDrag(slider, track.x + track.width, slider.height / 2, -track.width / 4, 0)
            compare(Math.round(slider.value), 75)
            verify(moves.count >= 3)
            compare(moves.signalArguments[moves.count - 1][0], slider.value)
        }

        function test_sliderKeys_data() {
            return [ { tag: "right", key: Qt.Key_Right, value: 55 }, { tag: "up", key: Qt.Key_Up, value: 55 },
                     { tag: "left", key: Qt.Key_Left, value: 45 }, { tag: "down", key: Qt.Key_Down, value: 45 },
                     { tag: "page up", key: Qt.Key_PageUp, value: 60 }, { tag: "page down", key: Qt.Key_PageDown, value: 40 },
                     { tag: "home", key: Qt.Key_Home, value: 0 }, { tag: "end", key: Qt.Key_End, value: 100 } ]
        }
        function test_sliderKeys(data) {
            keyClick(Qt.Key_Tab)
            keyClick(Qt.Key_Tab)
            verify(slider.activeFocus)
            keyClick(data.key)
            compare(slider.value, data.value)
            compare(moves.count, 1)
        }

        function test_sliderClampsAndStaysQuietAtEnds() {
            slider.value = 100
            slider.forceActiveFocus()
            keyClick(Qt.Key_Right)
            compare(slider.value, 100)
            compare(moves.count, 0)
        }

        function test_sliderMutedColour() {
            var fill = findChild(slider, "sliderFill")
            verify(Qt.colorEqual(fill.color, tavoStyle.colors.defaultButton))
            slider.muted = true
            verify(Qt.colorEqual(fill.color, tavoStyle.colors.mediumText))
        }
    }
}
