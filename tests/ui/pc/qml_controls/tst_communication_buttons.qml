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

    // The main window's three calling buttons, in a row that may be narrow.
    ListModel {
        id: callActions
        ListElement { actionId: 4; actionEnabled: true }
        ListElement { actionId: 6; actionEnabled: true }
        ListElement { actionId: 5; actionEnabled: true }
    }
    CommunicationButtons {
        id: calling
        x: 0; y: 60
        model: callActions
        labelFor: function(id) { return id === 4 ? "Call" : (id === 6 ? "Video Call" : "Call from Phone") }
    }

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

        function rowWidth(row) {
            var width = row.spacing * (row.count - 1)
            for (var i = 0; i < row.count; ++i)
                width += row.buttonAt(i).width
            return width
        }

        function test_labelsFitTheRoom_data() {
            return [
                { tag: "unbounded", room: 0, cut: false },
                { tag: "wide", room: 600, cut: false },
                { tag: "every label at its size", room: 300, cut: false },
                { tag: "main window with volume", room: 225, cut: false },
                { tag: "narrow", room: 180, cut: false },
                { tag: "far too narrow", room: 60, cut: true },
            ]
        }

        function test_labelsFitTheRoom(data) {
            calling.availableWidth = data.room
            tryVerify(function() { return calling.labelWidths.length === 3 })
            if (data.room > 0)
                verify(rowWidth(calling) <= data.room, "row " + rowWidth(calling) + " > " + data.room)
            var anyCut = false
            for (var i = 0; i < calling.count; ++i) {
                var button = calling.buttonAt(i)
                verify(button.width > 0)
                anyCut = anyCut || button.labelCut
                if (data.room === 0 || data.room >= 600) {
                    verify(button.width >= calling.wantedWidth)
                    verify(button.width >= button.labelWidth)
                }
            }
            if (!data.cut)
                verify(!anyCut, "a label is cut at " + data.room)
            // The short label keeps what it needs before the long ones.
            if (data.room >= 180)
                verify(calling.buttonAt(0).width >= calling.buttonAt(0).labelWidth)
        }

        function test_modelChanges() {
            actions.append({ actionId: 7, actionEnabled: true })
            compare(buttons.count, 4)
            actions.remove(3)
            compare(buttons.count, 3)
        }
    }
}
