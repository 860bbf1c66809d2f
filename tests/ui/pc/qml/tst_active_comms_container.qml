import QtQuick 2.15
import QtTest 1.2
import Kavrel 1.0
import "qrc:/windows/MainWindow/ActiveCommunications"

// The list of active communications against stand-ins: the header's texts
// "Active (%1)" and "Active (%1 of %2)"; no room without rows; the first
// call opens the list; the header opens and closes it only with more than
// one communication or without a call; never more than its maximum height.
Item {
    id: scene
    width: 300
    height: 600

    QtObject {
        id: rootWindow
        property string languageChangeProperty: ""
        property var activeCommsModel: QtObject {
            id: sessions
            property int count: 0
            property bool hasCall: false
        }
        property var activeCommsFilter: QtObject { id: filter; property bool open: false }
        property var commsSessionUiHelper: null
        property var testExpanded: []
        function setActiveCommExpanded(state) { testExpanded.push(state) }
        function moveSelection(up, contact) {}
        function triggerDefaultAction() {}
    }
    ListModel { id: activeModel }
    QtObject {
        id: session
        property var call: null
        property var chat: null
        property var webcollab: null
    }

    ActiveCommsContainer {
        id: container
        width: scene.width
        maximumHeight: 450
    }

    TestCase {
        name: "ActiveCommsContainer"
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
        function fill(rows) {
            activeModel.clear()
            for (var i = 0; i < rows; ++i)
                activeModel.append({ activecomm: session })
        }

        function init() {
            filter.open = false
            sessions.hasCall = false
            sessions.count = 0
            fill(0)
            rootWindow.testExpanded = []
            container.maximumHeight = 450
        }

        function test_header_data() {
            return [
                { tag: "one, closed", count: 1, shown: 1, open: false, text: "Active (1)" },
                { tag: "one, open", count: 1, shown: 1, open: true, text: "Active (1)" },
                { tag: "three, open", count: 3, shown: 3, open: true, text: "Active (3)" },
                { tag: "one of three shown", count: 3, shown: 1, open: false, text: "Active (1 of 3)" },
                { tag: "none of two shown", count: 2, shown: 0, open: false, text: "Active (0 of 2)" },
            ]
        }

        function test_header(data) {
            filter.open = data.open
            sessions.count = data.count
            fill(data.shown)
            compare(find(container, "activeCommsHeaderText").text, data.text)
            compare(find(container, "activeCommsArrow").text, data.open ? "\u25BC" : "\u25BA")
            // The header (23) and the divider (2) around 35 px a row.
            compare(container.height, 23 + 35 * data.shown + 2)
        }

        function test_noRoomWithoutCommunications() {
            compare(container.height, 0)
            verify(!container.visible)
        }

        function test_firstCallOpensTheList() {
            sessions.count = 1
            fill(1)
            verify(!filter.open)
            sessions.hasCall = true
            verify(filter.open)
        }

        function test_secondCommunicationDoesNotOpen() {
            sessions.count = 2
            sessions.hasCall = true
            fill(1)
            verify(!filter.open)
        }

        function test_headerTogglesOnlyWhenOffered_data() {
            return [
                { tag: "one call", count: 1, hasCall: true, toggles: false },
                { tag: "two calls", count: 2, hasCall: true, toggles: true },
                { tag: "one chat", count: 1, hasCall: false, toggles: true },
            ]
        }

        function test_headerTogglesOnlyWhenOffered(data) {
            sessions.count = data.count
            fill(data.count)
            sessions.hasCall = data.hasCall
            var before = filter.open
            mouseClick(find(container, "activeCommsHeader"))
            compare(filter.open !== before, data.toggles)
            compare(rootWindow.testExpanded.length, data.toggles ? 1 : 0)
            if (data.toggles)
                compare(rootWindow.testExpanded[0], filter.open)
        }

        function test_neverAboveItsMaximum() {
            // 75 % of a 400 px left pane.
            container.maximumHeight = 400 * 0.75
            sessions.count = 20
            filter.open = true
            fill(20)
            compare(container.height, 300)
        }
    }
}
