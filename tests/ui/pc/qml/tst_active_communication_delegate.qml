import QtQuick 2.15
import QtTest 1.2
import Kavrel 1.0
import "qrc:/windows/MainWindow/ActiveCommunications"

// One row of the active communications against stand-ins: texts from
// outside show plain on one line; keys typed during a call go out as tones
// (Return and Enter as "#"), none outside a call; the answers while the
// call rings for the user, the call buttons and "More" otherwise; clicks
// select the row and open its menu; a double click asks for the session.
Item {
    id: scene
    width: 320
    height: 60

    QtObject {
        id: rootWindow
        property string languageChangeProperty: ""
        property var commsSessionUiHelper: QtObject {
            id: uiHelper
            property string title: "Bob Baker"
            property string statusTip: "Available"
            function getFormCommunicationTitle(session) { return title }
            function getCommunicationStatusTip(session) { return statusTip }
            function getCallStateText(state) { return "state " + state }
        }
        property int testCleared: 0
        function clearSearchField() { testCleared += 1 }
    }
    QtObject {
        id: activeSelectionHandler
        property int selectionRevision: 0
        property var selected: []
        property var testSelects: []
        function isSelected(row) { return selected.indexOf(row) >= 0 }
        function select(row, modifiers) {
            testSelects.push(row)
            selected = [row]
            selectionRevision += 1
        }
        function selectionAsString() { return "" }
    }
    QtObject {
        id: menuHandler
        property bool activeCommsMenuVisible: false
        property var testMenus: []
        function showActiveCommsPopupMenu(more) { testMenus.push(more) }
        function getCommsWindowAction(session, id) { return null }
        function getButtonEnabled(id) { return false }
    }
    QtObject {
        id: activeCommsDragDropHandler
        function mergeSelections(a, b) { return a + b }
        function checkDropAllowed(comm, text, contact) { return false }
        function handleDropOnActiveComm(comm, text, contact) { return false }
    }
    QtObject { id: focusHelper; property int testSelected: 0; function activeCommsItemSelected() { testSelected += 1 } }

    QtObject {
        id: call
        property int state: Call.InACall
        property int type: Call.Audio
        property int videoState: 0
        property string timer: "0:42"
        property int callRecordingState: Call.CRS_NONE
        property bool microphoneMuted: false
        property bool isExecutive: false
        property string executiveName: ""
        property string callerName: ""
        property string testTones: ""
        function appendDTMFSequence(tones) { testTones += tones }
        function accept() {}
        function acceptAudioOnly() { state = Call.InACall }
        function close() { state = Call.NotInACall }
    }
    QtObject {
        id: session
        property var call: call
        property var chat: null
        property var contact: null
        property var webcollab: null
        property int testActivations: 0
        function activated() { testActivations += 1 }
    }

    ActiveCommunicationDelegate {
        id: row
        width: scene.width
        activecomm: session
        rowIndex: 0
        viewState: "contactsView"
    }

    TestCase {
        name: "ActiveCommunicationDelegate"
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
            call.state = Call.InACall
            call.type = Call.Audio
            call.isExecutive = false
            call.executiveName = ""
            call.testTones = ""
            uiHelper.title = "Bob Baker"
            uiHelper.statusTip = "Available"
            activeSelectionHandler.selected = []
            activeSelectionHandler.testSelects = []
            menuHandler.testMenus = []
        }

        function test_outsideTextIsPlain_data() {
            var many = ""
            for (var i = 0; i < 1000; ++i)
                many += "Bob Baker "
            return [
                { tag: "markup", text: "<b>Bob</b> <img src='x'> &amp;" },
                { tag: "control characters", text: "Bob\u0000Baker\nline\ttwo\r" },
                { tag: "bidirectional", text: "\u202Erekab bob\u202C office" },
                { tag: "script", text: "<script>alert(1)</script>" },
                { tag: "10,000 characters", text: many },
            ]
        }

        function test_outsideTextIsPlain(data) {
            call.state = Call.NotInACall
            uiHelper.title = data.text
            uiHelper.statusTip = data.text
            for (var name of ["activeCommTitle", "activeCommStatus"]) {
                var text = find(row, name)
                verify(text, name)
                compare(text.textFormat, Text.PlainText, name)
                verify(text.text.indexOf("\n") < 0 && text.text.indexOf("\u0000") < 0
                       && text.text.indexOf("\t") < 0, name)
                compare(text.lineCount, 1, name)
                verify(text.x + text.width <= row.width, name)
            }
            // The markup is shown as it was written.
            if (data.tag === "markup")
                verify(find(row, "activeCommTitle").text.indexOf("<b>") >= 0)
        }

        function test_statusByCallState_data() {
            return [
                { tag: "in a call", state: Call.InACall, executive: "", status: "0:42" },
                { tag: "an executive's call", state: Call.InACall, executive: "Carol <i>Chen</i>",
                  status: "0:42 (\u2068Carol <i>Chen</i>\u2069)" },
                { tag: "ringing", state: Call.Incoming, executive: "", status: "state 2" },
                { tag: "held", state: Call.OnHold, executive: "", status: "state 7" },
                { tag: "no call", state: Call.NotInACall, executive: "", status: "Available" },
            ]
        }

        function test_statusByCallState(data) {
            call.state = data.state
            call.isExecutive = data.executive !== ""
            call.executiveName = data.executive
            compare(find(row, "activeCommStatus").text, data.status)
        }

        function test_keysDuringACallAreTones_data() {
            return [
                { tag: "digits", keys: [Qt.Key_1, Qt.Key_2, Qt.Key_0, Qt.Key_9], state: Call.InACall, tones: "1209" },
                { tag: "star, number sign, comma", keys: [Qt.Key_Asterisk, Qt.Key_NumberSign, Qt.Key_Comma],
                  state: Call.InACall, tones: "*#," },
                { tag: "Return and Enter", keys: [Qt.Key_Return, Qt.Key_Enter], state: Call.InACall, tones: "##" },
                { tag: "letters", keys: [Qt.Key_A, Qt.Key_Z, Qt.Key_Space], state: Call.InACall, tones: "" },
                { tag: "in a conference", keys: [Qt.Key_5], state: Call.InConference, tones: "5" },
                { tag: "ringing: none", keys: [Qt.Key_5, Qt.Key_Return], state: Call.Incoming, tones: "" },
                { tag: "held: none", keys: [Qt.Key_5], state: Call.OnHold, tones: "" },
                { tag: "no call: none", keys: [Qt.Key_5], state: Call.NotInACall, tones: "" },
            ]
        }

        function test_keysDuringACallAreTones(data) {
            call.state = data.state
            row.forceActiveFocus()
            for (var i = 0; i < data.keys.length; ++i)
                keyClick(data.keys[i])
            compare(call.testTones, data.tones)
        }

        function test_buttonsByCallState_data() {
            return [
                { tag: "rings for the user", state: Call.Incoming, answers: true, buttons: false, more: false },
                { tag: "waits for the user", state: Call.WaitingForUs, answers: true, buttons: false, more: false },
                { tag: "calling out", state: Call.Calling, answers: false, buttons: true, more: false },
                { tag: "in a call", state: Call.InACall, answers: false, buttons: true, more: true },
                { tag: "held", state: Call.OnHold, answers: false, buttons: true, more: true },
                { tag: "chat only", state: Call.NotInACall, answers: false, buttons: false, more: true },
            ]
        }

        function test_buttonsByCallState(data) {
            call.state = data.state
            compare(find(row, "activeCommAnswerButtons").visible, data.answers)
            compare(find(row, "activeCommCallButtons").visible, data.buttons)
            compare(find(row, "activeCommMore").visible, data.more)
        }

        function test_answerButtonAnswers() {
            call.state = Call.Incoming
            var audio = find(row, "audioButton")
            verify(audio && audio.visible)
            mouseClick(audio)
            compare(call.state, Call.InACall)
        }

        function test_doubleClickActivatesTheSession() {
            session.testActivations = 0
            mouseDoubleClickSequence(row, 10, row.height / 2)
            compare(session.testActivations, 1)
            mouseDoubleClickSequence(row, 10, row.height / 2, Qt.RightButton)
            compare(session.testActivations, 1)
        }

        function test_clicksSelectAndOpenTheMenu() {
            mouseClick(row, 10, row.height / 2)
            compare(activeSelectionHandler.testSelects, [0])
            verify(row.selected)
            compare(focusHelper.testSelected > 0, true)
            mouseClick(row, 10, row.height / 2, Qt.RightButton)
            compare(menuHandler.testMenus, [false])
            mouseClick(find(row, "activeCommMore"))
            compare(menuHandler.testMenus, [false, true])
        }
    }
}
