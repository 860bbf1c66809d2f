import QtQuick 2.15
import QtTest 1.2
import Kavrel 1.0
import "qrc:/windows/MainWindow/ActiveCommunications"

// The call buttons of an active communication against stand-ins: each
// triggers its session's action; mute and hold show their state in the
// picture and the tooltip; hang up closes the call; a call placed through
// the web services gets the desk phone's hang-up picture; the transfer of
// an executive's call opens the executive transfer menu.
Item {
    id: scene
    width: 300
    height: 40

    component FakeAction: QtObject {
        property bool enabled: true
        property bool visible: true
        property int testTriggers: 0
        function trigger() { testTriggers += 1 }
    }
    QtObject {
        id: menuHandler
        property var actions: ({})
        property bool transferOffered: true
        property var testExecutiveMenus: []
        function getCommsWindowAction(session, id) { return actions[id] !== undefined ? actions[id] : null }
        function getButtonEnabled(id) { return id === 29 && transferOffered }
        function showExecutiveCallTransferMenu(session) { testExecutiveMenus.push(session) }
    }
    FakeAction { id: endAction }
    FakeAction { id: muteAction }
    FakeAction { id: holdAction }
    FakeAction { id: transferAction }
    FakeAction { id: conferenceAction }
    FakeAction { id: parkAction }
    QtObject {
        id: call
        property int state: Call.InACall
        property int type: Call.Audio
        property bool microphoneMuted: false
        property bool isExecutive: false
        property int testCloses: 0
        function close() { testCloses += 1 }
    }
    QtObject { id: session; property var call: call }

    CallButtons {
        id: buttons
        session: session
        property string tip: ""
        onShowTooltip: tip = text
        onHideTooltip: tip = ""
    }

    TestCase {
        name: "CallButtons"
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
            var all = [endAction, muteAction, holdAction, transferAction, conferenceAction, parkAction]
            for (var i = 0; i < all.length; ++i) {
                all[i].testTriggers = 0
                all[i].enabled = true
            }
            menuHandler.actions = { 0: endAction, 1: muteAction, 2: holdAction, 3: transferAction,
                                    5: conferenceAction, 7: parkAction }
            menuHandler.transferOffered = true
            menuHandler.testExecutiveMenus = []
            call.state = Call.InACall
            call.type = Call.Audio
            call.microphoneMuted = false
            call.isExecutive = false
            call.testCloses = 0
            // The row places the buttons shown now before a click.
            buttons.forceLayout()
        }

        function test_buttonTriggersItsAction_data() {
            return [
                { tag: "mute", name: "callButtonMute", action: muteAction },
                { tag: "hold", name: "callButtonHold", action: holdAction },
                { tag: "transfer", name: "callButtonTransfer", action: transferAction },
                { tag: "conference", name: "callButtonConference", action: conferenceAction },
                { tag: "park", name: "callButtonPark", action: parkAction },
            ]
        }

        function test_buttonTriggersItsAction(data) {
            var button = find(buttons, data.name)
            verify(button.visible && button.enabled, data.name)
            mouseClick(button)
            compare(data.action.testTriggers, 1)
            data.action.enabled = false
            verify(!button.enabled)
        }

        function test_hangUpClosesTheCall() {
            var hangUp = find(buttons, "callButtonHangUp")
            mouseMove(hangUp, hangUp.width / 2, hangUp.height / 2)
            tryCompare(buttons, "tip", "Hang Up")
            mouseClick(hangUp)
            compare(call.testCloses, 1)
            // The click hid the tooltip.
            compare(buttons.tip, "")
        }

        function test_tooltipsFollowTheState_data() {
            return [
                { tag: "mute", name: "callButtonMute", muted: false, state: Call.InACall, tip: "Mute Microphone" },
                { tag: "unmute", name: "callButtonMute", muted: true, state: Call.InACall, tip: "Unmute Microphone" },
                { tag: "hold", name: "callButtonHold", muted: false, state: Call.InACall, tip: "Hold" },
                { tag: "unhold", name: "callButtonHold", muted: false, state: Call.OnHold, tip: "Unhold" },
                { tag: "park", name: "callButtonPark", muted: false, state: Call.InACall, tip: "Click to Park Call" },
                { tag: "conference", name: "callButtonConference", muted: false, state: Call.InACall, tip: "Add People" },
                { tag: "transfer", name: "callButtonTransfer", muted: false, state: Call.InACall,
                  tip: "Click to Transfer Call" },
            ]
        }

        function test_tooltipsFollowTheState(data) {
            call.microphoneMuted = data.muted
            call.state = data.state
            var button = find(buttons, data.name)
            buttons.forceLayout()
            // From outside the row onto the button.
            mouseMove(scene, scene.width - 1, scene.height - 1)
            buttons.tip = ""
            mouseMove(button, button.width / 2, button.height / 2)
            tryCompare(buttons, "tip", data.tip)
            mouseMove(scene, scene.width - 1, scene.height - 1)
            if (data.name === "callButtonMute" || data.name === "callButtonHold")
                compare(button.active, data.muted || data.state === Call.OnHold)
        }

        function test_deskPhoneCallsHangUpPicture() {
            var button = find(buttons, "callButtonHangUp")
            verify(button.image_base.indexOf("activecommunication_end_deskphone") < 0)
            call.type = Call.Dapi
            verify(button.image_base.indexOf("activecommunication_end_deskphone") >= 0)
        }

        function test_transferOfferedOnlyWhenThePartyMayBeTransferred() {
            menuHandler.transferOffered = false
            // The offer is read when the actions are handed over again.
            menuHandler.actions = { 0: endAction, 1: muteAction, 2: holdAction, 3: transferAction,
                                    5: conferenceAction, 7: parkAction }
            verify(!find(buttons, "callButtonTransfer").visible)
        }

        function test_executiveCallTransferOpensTheExecutiveMenu() {
            call.isExecutive = true
            mouseClick(find(buttons, "callButtonTransfer"))
            compare(menuHandler.testExecutiveMenus.length, 1)
            compare(transferAction.testTriggers, 0)
        }

        function test_noWindowActionsLeaveOnlyHangUp() {
            menuHandler.actions = {}
            verify(find(buttons, "callButtonHangUp").visible)
            for (var name of ["callButtonMute", "callButtonHold", "callButtonConference", "callButtonPark"])
                verify(!find(buttons, name).visible, name)
        }
    }
}
