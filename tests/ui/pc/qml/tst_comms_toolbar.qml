import QtQuick 2.15
import QtTest 1.2
import Kavrel 1.0
import "qrc:/windows/CommunicationsWindow"
import "standins"

// The footer's toolbar against stand-ins of the session and its call: when
// each button is enabled and active over the call's states and kinds, what
// a click on an active and on an inactive button does, and the chat
// button's count of unread messages.
Item {
    id: scene
    width: 400
    height: 40

    QtObject {
        id: rootWindow
        property var session: SessionStandIn { id: session; call: CallStandIn { id: call } }
        property int newMessageCount: 0
        property string languageChangeProperty: ""
        property var actionsProvider: provider
    }

    // The session actions of the window's provider (roles "actionId" and
    // "actionEnabled"); triggering one is counted.
    ListModel {
        id: provider
        ListElement { actionId: 3; actionEnabled: true }
        ListElement { actionId: 4; actionEnabled: true }
        ListElement { actionId: 5; actionEnabled: true }
        ListElement { actionId: 6; actionEnabled: true }
        property var testTriggered: []
        function getActionAsVariant(id) {
            return { trigger: function() { provider.testTriggered = provider.testTriggered.concat([id]) } }
        }
    }

    Toolbar { id: toolbar; hangUpGuardMs: 2000 }

    TestCase {
        name: "CommsToolbar"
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
            // Chat, call, phone call, video call.
            compare([provider.get(0).actionId, provider.get(1).actionId, provider.get(2).actionId,
                     provider.get(3).actionId], [Action.Chat, Action.Call, Action.DapiCall, Action.VideoCall])
            for (var i = 0; i < provider.count; ++i)
                provider.setProperty(i, "actionEnabled", true)
            provider.testTriggered = []
            session.chatActive = false
            session.hasAssociatedSecondCall = false
            session.call = call
            call.testCloses = 0
            call.type = Call.Audio
            call.state = Call.InACall
            rootWindow.newMessageCount = 0
            toolbar.hangUpGuard = false
        }

        // [tag, state, type, second call, action enabled,
        //  call active, call enabled, phone active, video active, video enabled]
        function test_rules_data() {
            return [
                { tag: "no call", state: Call.NotInACall, type: Call.Audio, second: false, enabled: true,
                  callActive: false, callEnabled: true, dapiActive: false, videoActive: false, videoEnabled: true },
                { tag: "calling", state: Call.Calling, type: Call.Audio, second: false, enabled: true,
                  callActive: true, callEnabled: true, dapiActive: false, videoActive: false, videoEnabled: true },
                { tag: "ringing here", state: Call.Incoming, type: Call.Video, second: false, enabled: true,
                  callActive: true, callEnabled: true, dapiActive: false, videoActive: true, videoEnabled: true },
                { tag: "audio call", state: Call.InACall, type: Call.Audio, second: false, enabled: true,
                  callActive: true, callEnabled: true, dapiActive: false, videoActive: false, videoEnabled: true },
                { tag: "video call", state: Call.InACall, type: Call.Video, second: false, enabled: true,
                  callActive: true, callEnabled: true, dapiActive: false, videoActive: true, videoEnabled: true },
                { tag: "video conference", state: Call.InACall, type: Call.VideoConference, second: false, enabled: true,
                  callActive: true, callEnabled: true, dapiActive: false, videoActive: true, videoEnabled: true },
                { tag: "on hold", state: Call.OnHold, type: Call.Audio, second: false, enabled: true,
                  callActive: true, callEnabled: true, dapiActive: false, videoActive: false, videoEnabled: false },
                { tag: "held by the peer, video", state: Call.OnHoldByPeer, type: Call.Video, second: false, enabled: true,
                  callActive: true, callEnabled: true, dapiActive: false, videoActive: true, videoEnabled: false },
                { tag: "phone call", state: Call.InACall, type: Call.Dapi, second: false, enabled: true,
                  callActive: false, callEnabled: true, dapiActive: true, videoActive: false, videoEnabled: true },
                { tag: "phone conference", state: Call.InACall, type: Call.DapiConference, second: false, enabled: true,
                  callActive: false, callEnabled: true, dapiActive: true, videoActive: false, videoEnabled: true },
                { tag: "a second call rides along", state: Call.InACall, type: Call.Audio, second: true, enabled: true,
                  callActive: true, callEnabled: true, dapiActive: false, videoActive: false, videoEnabled: false },
                { tag: "actions disabled", state: Call.NotInACall, type: Call.Audio, second: false, enabled: false,
                  callActive: false, callEnabled: false, dapiActive: false, videoActive: false, videoEnabled: false },
            ]
        }

        function test_rules(data) {
            for (var i = 0; i < provider.count; ++i)
                provider.setProperty(i, "actionEnabled", data.enabled)
            session.hasAssociatedSecondCall = data.second
            call.type = data.type
            call.state = data.state
            toolbar.hangUpGuard = false
            var callButton = find(toolbar, "toolbarButton_call")
            var dapiButton = find(toolbar, "toolbarButton_dapi_call")
            var videoButton = find(toolbar, "toolbarButton_videocall")
            verify(callButton && dapiButton && videoButton)
            compare(callButton.active, data.callActive)
            compare(callButton.enabled, data.callEnabled)
            compare(dapiButton.active, data.dapiActive)
            compare(videoButton.active, data.videoActive)
            compare(videoButton.enabled, data.videoEnabled)
            // An active call button shows the end-of-call picture.
            compare(callButton.image_base.indexOf("call_end") >= 0, data.callActive)
        }

        function test_chatActiveFollowsTheSession() {
            var chat = find(toolbar, "toolbarButton_chat")
            verify(!chat.active)
            session.chatActive = true
            verify(chat.active)
            mouseClick(chat)
            compare(session.testCloseChats, 1)
            verify(!chat.active)
            mouseClick(chat)
            compare(provider.testTriggered, [Action.Chat])
        }

        function test_clicks_data() {
            return [
                { tag: "active call button ends the call", button: "toolbarButton_call", state: Call.InACall,
                  type: Call.Audio, closes: 1, triggered: [] },
                { tag: "video button ends a call that still rings", button: "toolbarButton_videocall",
                  state: Call.Calling, type: Call.Video, closes: 1, triggered: [] },
                { tag: "active video button drops the video", button: "toolbarButton_videocall", state: Call.InACall,
                  type: Call.Video, closes: 0, triggered: [Action.VideoCall] },
                { tag: "inactive video button adds video", button: "toolbarButton_videocall", state: Call.InACall,
                  type: Call.Audio, closes: 0, triggered: [Action.VideoCall] },
                { tag: "inactive call button calls", button: "toolbarButton_call", state: Call.NotInACall,
                  type: Call.Audio, closes: 0, triggered: [Action.Call] },
                { tag: "active phone button ends the phone call", button: "toolbarButton_dapi_call",
                  state: Call.InACall, type: Call.Dapi, closes: 1, triggered: [] },
            ]
        }

        function test_clicks(data) {
            call.type = data.type
            call.state = data.state
            toolbar.hangUpGuard = false
            mouseClick(find(toolbar, data.button))
            compare(call.testCloses, data.closes)
            compare(provider.testTriggered, data.triggered)
        }

        // A hang-up (in a call or on hold, then not in a call) disables the
        // call button; a call that never connected does not.
        function test_hangUpGuard_data() {
            return [
                { tag: "from a call", from: Call.InACall, guarded: true },
                { tag: "from hold", from: Call.OnHold, guarded: true },
                { tag: "from held by the peer", from: Call.OnHoldByPeer, guarded: true },
                { tag: "a call that only rang", from: Call.Calling, guarded: false },
            ]
        }

        function test_hangUpGuard(data) {
            call.state = data.from
            call.state = Call.NotInACall
            var callButton = find(toolbar, "toolbarButton_call")
            compare(callButton.enabled, !data.guarded)
            // The guard lasts 2000 ms (the driven clock of the end-to-end
            // test measures it); here it ends by itself.
            compare(toolbar.hangUpGuardMs, 2000)
            tryCompare(callButton, "enabled", true, 5000)
        }

        function test_badge_data() {
            return [
                { tag: "none", count: 0, shown: false, text: "0" },
                { tag: "nine", count: 9, shown: true, text: "9" },
                { tag: "ten", count: 10, shown: true, text: "9+" },
                { tag: "many", count: 12345, shown: true, text: "9+" },
            ]
        }

        function test_badge(data) {
            rootWindow.newMessageCount = data.count
            var badge = find(find(toolbar, "toolbarButton_chat"), "chatBadge")
            verify(badge)
            compare(badge.visible, data.shown)
            compare(find(badge, "badgeText").text, data.text)
            // Only the chat button carries it.
            var callBadge = find(find(toolbar, "toolbarButton_call"), "chatBadge")
            verify(!callBadge.visible)
        }
    }
}
