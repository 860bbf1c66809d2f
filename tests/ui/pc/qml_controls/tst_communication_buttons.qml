import QtQuick 2.15
import QtTest 1.2
import "qrc:/controls/CommunicationButtons"

// One button per action of the model, labelled, enabled as the action is;
// pressing one by mouse or keyboard reports its action id.
Item {
    id: scene
    width: 400
    height: 100

    Item { id: before; focus: true; activeFocusOnTab: true; width: 10; height: 10 }
    ListModel {
        id: actions
        ListElement { actionId: 3; actionEnabled: true }
        ListElement { actionId: 4; actionEnabled: false }
        ListElement { actionId: 6; actionEnabled: true }
    }
    CommunicationButtons {
        id: buttons
        x: 20; y: 20
        model: actions
        labelFor: function(id) { return "Action " + id }
    }
    SignalSpy { id: clicks; target: buttons; signalName: "actionClicked" }

    TestCase {
        name: "CommunicationButtons"
        when: windowShown

        function init() {
            before.forceActiveFocus()
            clicks.clear()
        }

        function test_oneButtonPerAction() {
            compare(buttons.count, 3)
            compare(buttons.buttonAt(0).label, "Action 3")
            compare(buttons.buttonAt(2).label, "Action 6")
            verify(!buttons.buttonAt(1).enabled)
        }

        function test_mouse() {
            mouseClick(buttons.buttonAt(2))
            mouseClick(buttons.buttonAt(1))
            compare(clicks.count, 1)
            compare(clicks.signalArguments[0][0], 6)
        }

        function test_keyboardSkipsDisabled() {
            keyClick(Qt.Key_Tab)
            verify(buttons.buttonAt(0).activeFocus)
            keyClick(Qt.Key_Tab)
            verify(buttons.buttonAt(2).activeFocus)
            keyClick(Qt.Key_Space)
            compare(clicks.count, 1)
            compare(clicks.signalArguments[0][0], 6)
        }

        function test_modelChanges() {
            actions.append({ actionId: 7, actionEnabled: true })
            compare(buttons.count, 4)
            actions.remove(3)
            compare(buttons.count, 3)
        }
    }
}
