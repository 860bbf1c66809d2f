import QtQuick 2.15
import QtTest 1.2
import Kavrel 1.0
import "qrc:/windows/MainWindow"

// The executive selector against stand-ins: "Call As:" and the chosen
// name, plain on one line whatever the name holds; the executive's name in
// red, the user's not; without an executives model it is disabled.
Item {
    id: scene
    width: 300
    height: 40

    QtObject { id: own; property string uiName: "Alice Archer" }
    QtObject { id: carol; property string uiName: "Carol Chen" }
    QtObject {
        id: rootWindow
        property string languageChangeProperty: ""
        property var ownContact: own
        property var executiveCallContact: own
        property var executivesModel: executives
        function callAsExecutiveMenu() { return null }
    }
    ListModel {
        id: executives
        ListElement { name: "Alice Archer" }
        ListElement { name: "Carol Chen" }
    }

    ExecutiveSelector {
        id: selector
        width: scene.width
    }

    TestCase {
        name: "ExecutiveSelector"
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
            carol.uiName = "Carol Chen"
            rootWindow.executiveCallContact = own
            rootWindow.executivesModel = executives
        }

        function test_label() {
            compare(find(selector, "executiveSelectorLabel").text, "Call As:")
            compare(find(selector, "executiveSelectorName").text, "Alice Archer")
            compare(selector.height, 20)
            compare(selector.entryCount, 2)
        }

        function test_namesArePlain_data() {
            var many = ""
            for (var i = 0; i < 1000; ++i)
                many += "Carol Chen"
            return [
                { tag: "markup", text: "<b>Carol</b> <img src='x'> &amp;", shown: "<b>Carol</b> <img src='x'> &amp;" },
                { tag: "control characters", text: "Carol\u0000Chen\nline\ttwo\r", shown: "Carol Chen line two" },
                { tag: "bidirectional", text: "\u202Enehc lorac\u202C", shown: "\u202Enehc lorac\u202C" },
                { tag: "10,000 characters", text: many, shown: many },
            ]
        }

        function test_namesArePlain(data) {
            carol.uiName = data.text
            rootWindow.executiveCallContact = carol
            var name = find(selector, "executiveSelectorName")
            compare(name.textFormat, Text.PlainText)
            compare(name.text, data.shown)
            compare(name.lineCount, 1)
            verify(name.x + name.width <= selector.width)
        }

        function test_executiveInRed() {
            var name = find(selector, "executiveSelectorName")
            var label = find(selector, "executiveSelectorLabel")
            compare(Qt.colorEqual(name.color, label.color), true)
            rootWindow.executiveCallContact = carol
            compare(Qt.colorEqual(name.color, tavoStyle.colors.errorText), true)
            verify(!Qt.colorEqual(name.color, label.color))
        }

        function test_countFollowsTheModel() {
            executives.append({ name: "Erin Ellis" })
            compare(selector.entryCount, 3)
            executives.remove(2)
            compare(selector.entryCount, 2)
        }

        function test_withoutExecutivesDisabled() {
            rootWindow.executivesModel = null
            verify(!selector.enabled)
            compare(selector.entryCount, 0)
        }
    }
}
