import QtQuick 2.15
import QtTest 1.2
import Kavrel 1.0
import "qrc:/windows/CommunicationsWindow"
import "standins"

// The warning banner against stand-ins: which line shows when, with which
// text, the height it takes (at least 20, the text's height plus 6, reached
// over its animation), and the preferences link of the personal room's line.
Item {
    id: scene
    width: 500
    height: 200

    QtObject {
        id: rootWindow
        property var session: SessionStandIn {
            id: session
            chat: ChatStandIn { id: chat }
            contact: ContactStandIn { id: contact; presence: PresenceStandIn { id: presence } }
        }
        property var configXML: QtObject {
            id: config
            property bool offlineMsgIndicatorEnabled: true
            property bool conferenceBridgeAutoDetect: false
            property bool roomsUseZELT: false
        }
        property bool audioEnabled: true
        property string brevError: ""
        property string languageChangeProperty: ""
        property var actionsProvider: QtObject {
            property bool testChatEnabled: true
            function getActionAsVariant(id) { return id === Action.Chat ? { enabled: testChatEnabled } : null }
        }
    }

    WarningMessageContainer { id: banner; width: scene.width }
    SignalSpy { id: preferences; target: banner; signalName: "preferenceActivated" }

    TestCase {
        name: "CommsWarningBanner"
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
            session.chat = chat
            session.isMyRoom = false
            session.isOwnMyRoom = false
            session.myRoomConfNumberDefined = false
            chat.isGroupChat = false
            chat.roomNotExistent = false
            chat.supportsOfflineMessages = false
            presence.online = true
            contact.uiName = "Bob Baker"
            config.offlineMsgIndicatorEnabled = true
            config.conferenceBridgeAutoDetect = false
            config.roomsUseZELT = false
            rootWindow.actionsProvider.testChatEnabled = true
            rootWindow.audioEnabled = true
            preferences.clear()
        }

        function test_lines_data() {
            return [
                { tag: "nothing to say", online: true, group: false, offline: false, chatAction: true,
                  indicator: true, roomGone: false, myRoom: false, line: "", text: "" },
                { tag: "offline, delivered later", online: false, group: false, offline: true, chatAction: true,
                  indicator: true, roomGone: false, myRoom: false, line: "warningOffline",
                  text: "Bob Baker is offline. The messages are delivered when Bob Baker comes online." },
                { tag: "offline, might not arrive", online: false, group: false, offline: false, chatAction: true,
                  indicator: true, roomGone: false, myRoom: false, line: "warningOffline",
                  text: "Bob Baker is offline. The messages might not be delivered." },
                { tag: "offline, chat action disabled", online: false, group: false, offline: true,
                  chatAction: false, indicator: true, roomGone: false, myRoom: false, line: "warningOffline",
                  text: "You are offline" },
                { tag: "offline, indicator switched off", online: false, group: false, offline: false,
                  chatAction: true, indicator: false, roomGone: false, myRoom: false, line: "", text: "" },
                { tag: "offline in a group", online: false, group: true, offline: false, chatAction: true,
                  indicator: true, roomGone: false, myRoom: false, line: "", text: "" },
                { tag: "room gone", online: true, group: true, offline: false, chatAction: true, indicator: true,
                  roomGone: true, myRoom: false, line: "warningRoomGone", text: "Chat room no longer exists" },
                { tag: "own room without audio", online: true, group: true, offline: false, chatAction: true,
                  indicator: true, roomGone: false, myRoom: true, line: "warningMyRoomAudio",
                  text: "Audio conference information has not been provided. To enable audio functionality, please enter your conference information under <a href='#' style='text-decoration: none; color: #333333;'> Preferences</a>." },
            ]
        }

        function test_lines(data) {
            presence.online = data.online
            chat.isGroupChat = data.group
            chat.supportsOfflineMessages = data.offline
            chat.roomNotExistent = data.roomGone
            rootWindow.actionsProvider.testChatEnabled = data.chatAction
            config.offlineMsgIndicatorEnabled = data.indicator
            session.isMyRoom = data.myRoom
            session.isOwnMyRoom = data.myRoom
            for (var name of ["warningOffline", "warningRoomGone", "warningMyRoomAudio", "warningShareError"])
                compare(find(banner, name).visible, name === data.line, name)
            if (data.line === "") {
                tryCompare(banner, "height", 0)
                return
            }
            var line = find(banner, data.line)
            compare(line.text, data.text)
            // Grown over its animation to the text's height plus 6, at least 20.
            tryCompare(banner, "height", Math.max(20, line.height + 6))
            verify(banner.height >= 20)
        }

        function test_myRoomWithServiceProvider() {
            session.isMyRoom = true
            session.isOwnMyRoom = true
            config.conferenceBridgeAutoDetect = true
            compare(find(banner, "warningMyRoomAudio").text,
                    "Audio conference information has not been provided. Please contact your service provider.")
            session.myRoomConfNumberDefined = true
            verify(!find(banner, "warningMyRoomAudio").visible)
        }

        function test_preferencesLink() {
            session.isMyRoom = true
            session.isOwnMyRoom = true
            var line = find(banner, "warningMyRoomAudio")
            verify(line.visible)
            compare(line.textFormat, Text.StyledText)
            // The link's own signal, as the text item emits it on a click.
            line.linkActivated("#")
            compare(preferences.count, 1)
        }

        // A party's name with markup shows as it is.
        function test_nameIsPlainText() {
            presence.online = false
            contact.uiName = "<b>Bob</b> & <i>co</i>"
            var line = find(banner, "warningOffline")
            compare(line.textFormat, Text.PlainText)
            compare(line.text, "<b>Bob</b> & <i>co</i> is offline. The messages might not be delivered.")
        }
    }
}
