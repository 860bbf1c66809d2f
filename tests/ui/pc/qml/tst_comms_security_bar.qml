import QtQuick 2.15
import QtTest 1.2
import Kavrel 1.0
import "qrc:/windows/CommunicationsWindow"
import "standins"

// The security bar against stand-ins: 20 per line that applies (chat,
// call), which sets its view's minimum and maximum height; the call line's
// text for the subscription and the class; when its arrow opens the menu.
Item {
    id: scene
    width: 480
    height: 60

    QtObject {
        id: rootWindow
        property var session: SessionStandIn { id: session; call: CallStandIn { id: call } }
        property string languageChangeProperty: ""
        signal languageChanged()
        function callClassificationsMenu() { return null }
    }
    QtObject {
        id: rootView
        property int minimumHeight: -1
        property int maximumHeight: -1
    }
    property var callClassificationsModel: ListModel {
        ListElement { display: "Unclassified" }
        ListElement { display: "Secret" }
    }

    SecurityBar { id: bar; width: scene.width }

    TestCase {
        name: "CommsSecurityBar"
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
            session.chatActive = false
            session.chatSecurityClassificationsEnabled = false
            session.callSecurityClassificationsEnabled = false
            session.callRecordingEnabled = false
            session.chatSecurityClassification = ""
            call.state = Call.InACall
            call.securityClassificationSubscribed = true
            call.inCallSecurityClassification = ""
        }

        function test_heights_data() {
            return [
                { tag: "chat line", chat: true, callClasses: false, recording: false, height: 20 },
                { tag: "call line", chat: false, callClasses: true, recording: false, height: 20 },
                { tag: "call line for recording", chat: false, callClasses: false, recording: true, height: 20 },
                { tag: "both lines", chat: true, callClasses: true, recording: false, height: 40 },
            ]
        }

        function test_heights(data) {
            session.chatActive = data.chat
            session.chatSecurityClassificationsEnabled = data.chat
            // A chat line shows with a class only.
            session.chatSecurityClassification = data.chat ? "Secret" : ""
            session.callSecurityClassificationsEnabled = data.callClasses
            session.callRecordingEnabled = data.recording
            compare(bar.contentHeight, data.height)
            compare(rootView.minimumHeight, data.height)
            compare(rootView.maximumHeight, data.height)
        }

        function test_noLineWithoutACall() {
            session.callSecurityClassificationsEnabled = true
            call.state = Call.NotInACall
            compare(bar.contentHeight, 0)
            verify(!find(bar, "callSecurityBar").visible)
        }

        function test_callText_data() {
            return [
                { tag: "not subscribed", subscribed: false, name: "Secret", text: "Unavailable due to server error" },
                { tag: "no class", subscribed: true, name: "", text: "Unclassified" },
                { tag: "a class", subscribed: true, name: "Secret", text: "Secret" },
                { tag: "markup stays text", subscribed: true, name: "<b>Top</b> Secret", text: "<b>Top</b> Secret" },
            ]
        }

        function test_callText(data) {
            session.callSecurityClassificationsEnabled = true
            call.securityClassificationSubscribed = data.subscribed
            call.inCallSecurityClassification = data.name
            var text = find(bar, "callSecurityText")
            compare(text.text, data.text)
            compare(text.textFormat, Text.PlainText)
            compare(find(bar, "callSecurityLabel").text, "Call Security:")
            compare(find(bar, "callSecurityArrow").text, "\u25BC")
        }

        function test_chatText() {
            session.chatActive = true
            session.chatSecurityClassificationsEnabled = true
            session.chatSecurityClassification = "Confidential"
            compare(find(bar, "chatSecurityText").text, "Chat Security: Confidential")
            compare(find(bar, "chatSecurityBar").height, 20)
            // No class: no line, not "Chat Security:" alone.
            session.chatSecurityClassification = ""
            compare(find(bar, "chatSecurityBar").visible, false)
            compare(find(bar, "chatSecurityBar").height, 0)
        }

        function test_arrow_data() {
            return [
                { tag: "in a call", state: Call.InACall, subscribed: true, enabled: true },
                { tag: "on hold", state: Call.OnHold, subscribed: true, enabled: true },
                { tag: "held by the peer", state: Call.OnHoldByPeer, subscribed: true, enabled: true },
                { tag: "still ringing", state: Call.Calling, subscribed: true, enabled: false },
                { tag: "without the service", state: Call.InACall, subscribed: false, enabled: false },
            ]
        }

        function test_arrow(data) {
            session.callSecurityClassificationsEnabled = true
            call.state = data.state
            call.securityClassificationSubscribed = data.subscribed
            compare(find(bar, "callSecurityArrow").enabled, data.enabled)
        }
    }
}
