import QtQuick 2.15
import QtTest 1.2
import "qrc:/controls/ScrollBar"

// The scroll bars follow and move their view: handle size and place, track
// presses, dragging and the keys; hidden while everything is in view.
Item {
    id: scene
    width: 300
    height: 300

    Flickable {
        id: flick
        width: 200; height: 100
        contentWidth: 800; contentHeight: 400
        clip: true
    }
    ScrollBar { id: vbar; x: 200; y: 0; height: 100; flickableArea: flick }
    HScrollBar { id: hbar; x: 0; y: 100; width: 200; flickableArea: flick }

    ListView {
        id: list
        x: 0; y: 150; width: 100; height: 100
        model: 40
        delegate: Rectangle { width: 100; height: 20 }
    }
    ScrollBar { id: listBar; x: 100; y: 150; height: 100; flickableArea: list; usedWithListView: true }

    TestCase {
        name: "ScrollBar"
        when: windowShown

        function init() {
            flick.contentHeight = 400
            flick.contentX = 0
            flick.contentY = 0
            list.positionViewAtBeginning()
        }

        function test_handle() {
            compare(vbar.width, tavoStyle.metrics.scrollBarWidth)
            compare(vbar.handle.height, 25)
            compare(hbar.handle.width, 50)
            flick.contentY = 300
            compare(vbar.handle.y, 75)
        }

        function test_hiddenWhenAllInView() {
            verify(vbar.visible)
            flick.contentHeight = 50
            verify(!vbar.visible)
        }

        function test_trackPressPages() {
            mouseClick(vbar, vbar.width / 2, 90)
            compare(flick.contentY, 100)
            mouseClick(vbar, vbar.width / 2, 5)
            compare(flick.contentY, 0)
        }

        function test_drag() {
            mouseDrag(vbar, vbar.width / 2, 5, 0, 75)
            compare(flick.contentY, 300)
            mouseDrag(hbar, 5, hbar.height / 2, 150, 0)
            compare(flick.contentX, 600)
        }

        function test_keys_data() {
            return [
                { tag: "down", bar: "v", key: Qt.Key_Down, expect: 2 * tavoStyle.metrics.fontField },
                { tag: "page down", bar: "v", key: Qt.Key_PageDown, expect: 100 },
                { tag: "end", bar: "v", key: Qt.Key_End, expect: 300 },
                { tag: "up at top", bar: "v", key: Qt.Key_Up, expect: 0 },
                { tag: "right", bar: "h", key: Qt.Key_Right, expect: 2 * tavoStyle.metrics.fontField },
                { tag: "end, horizontal", bar: "h", key: Qt.Key_End, expect: 600 },
            ]
        }
        function test_keys(data) {
            var bar = data.bar === "v" ? vbar : hbar
            // A press gives the bar the keyboard focus (on its handle: no paging).
            mousePress(bar, 2, 2)
            mouseRelease(bar, 2, 2)
            verify(bar.activeFocus)
            keyClick(data.key)
            compare(data.bar === "v" ? flick.contentY : flick.contentX, data.expect)
            if (data.key === Qt.Key_End) {
                keyClick(Qt.Key_Home)
                compare(data.bar === "v" ? flick.contentY : flick.contentX, 0)
            }
        }

        function test_listView() {
            verify(listBar.visible)
            listBar.forceActiveFocus()
            keyClick(Qt.Key_End)
            tryVerify(function() { return list.atYEnd })
            keyClick(Qt.Key_Home)
            tryVerify(function() { return list.atYBeginning })
        }
    }
}
