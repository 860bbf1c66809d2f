import QtQuick 2.15
import QtTest 1.2
import Kavrel 1.0
import "qrc:/windows/CommunicationsWindow"
import "standins"

// The footer's buttons against stand-ins: mute (shown with a call, acting
// while the call carries sound, showing the muted microphone), the dial pad
// (a click at once after the dial pad opened is dismissed) and options.
Item {
    id: scene
    width: 300
    height: 40

    QtObject {
        id: rootWindow
        property var session: SessionStandIn { id: session; call: CallStandIn { id: call } }
        property bool dialpadVisible: false
        property bool optionsMenuVisible: false
        property int testOptionsOpened: 0
        property string languageChangeProperty: ""
        function showOptionsMenu() { testOptionsOpened += 1 }
    }

    FooterButtons { id: buttons; anchors.right: parent.right }

    TestCase {
        name: "CommsFooterButtons"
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
            session.call = call
            call.state = Call.InACall
            call.enableSoundControls = true
            call.microphoneMuted = false
            rootWindow.dialpadVisible = false
            rootWindow.testOptionsOpened = 0
            tryCompare(buttons, "dialpadGuard", false, 5000)
        }

        function test_mute_data() {
            return [
                { tag: "in a call", state: Call.InACall, sound: true, shown: true, enabled: true },
                { tag: "sound controls off", state: Call.InACall, sound: false, shown: true, enabled: false },
                { tag: "on hold", state: Call.OnHold, sound: true, shown: true, enabled: false },
                { tag: "ringing", state: Call.Calling, sound: true, shown: true, enabled: false },
            ]
        }

        function test_mute(data) {
            call.state = data.state
            call.enableSoundControls = data.sound
            var mute = find(buttons, "footerMuteButton")
            compare(mute.visible, data.shown)
            compare(mute.enabled, data.enabled)
        }

        function test_muteToggles() {
            var mute = find(buttons, "footerMuteButton")
            verify(!mute.active)
            mouseClick(mute)
            verify(call.microphoneMuted)
            verify(mute.active)
            mouseClick(mute)
            verify(!call.microphoneMuted)
        }

        function test_withoutACall() {
            session.call = null
            verify(!find(buttons, "footerMuteButton").visible)
            verify(!find(buttons, "footerDialpadButton").visible)
            verify(!find(buttons, "footerVolumeSlider").visible)
            verify(find(buttons, "footerOptionsButton").visible)
        }

        function test_dialpadGuard() {
            var dialpad = find(buttons, "footerDialpadButton")
            mouseClick(dialpad)
            verify(rootWindow.dialpadVisible)
            verify(dialpad.active)
            // At once after the change: only dismissed.
            mouseClick(dialpad)
            verify(rootWindow.dialpadVisible)
            // The guard is 250 ms (the end-to-end test drives the clock).
            compare(buttons.dialpadGuardMs, 250)
            tryCompare(buttons, "dialpadGuard", false, 5000)
            mouseClick(dialpad)
            verify(!rootWindow.dialpadVisible)
        }

        function test_options() {
            var options = find(buttons, "footerOptionsButton")
            mouseClick(options)
            compare(rootWindow.testOptionsOpened, 1)
            verify(!options.active)
            rootWindow.optionsMenuVisible = true
            verify(options.active)
            rootWindow.optionsMenuVisible = false
        }
    }
}
