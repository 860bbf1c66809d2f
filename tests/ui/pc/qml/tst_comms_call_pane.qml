import QtQuick 2.15
import QtTest 1.2
import Kavrel 1.0
import "qrc:/windows/CommunicationsWindow/AudioCall"
import "standins"

// The call pane against stand-ins: the party's picture only when pictures
// are shown; the location and the presence date only while the party is
// online, the location shortened so that both fit; every text from outside
// (markup, control characters, bidirectional text, 10,000 characters)
// plain, on one line, inside the pane; a click closes the strip's list.
Item {
    id: scene
    width: 480
    height: 160

    QtObject {
        id: rootWindow
        property var session: SessionStandIn {
            id: session
            contact: ContactStandIn { id: contact; presence: PresenceStandIn { id: presence } }
        }
        property var notificationswidget: QtObject {
            id: strip
            property bool visible: true
            property int testClosed: 0
            function closeContactList() { testClosed += 1 }
        }
        property var configXML: null
        property bool audioEnabled: false
        property string brevError: ""
        property string languageChangeProperty: ""
        property var actionsProvider: null
    }
    QtObject { id: profilePictureHelper; property bool showProfilePictures: true }

    CallWidget { id: pane; anchors.fill: parent }

    TestCase {
        name: "CommsCallPane"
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
            presence.online = true
            presence.location = "Berlin office"
            presence.statusText = "Back at 3"
            profilePictureHelper.showProfilePictures = true
            strip.testClosed = 0
        }

        function test_outsideTextIsPlain_data() {
            var many = ""
            for (var i = 0; i < 1000; ++i)
                many += "Location "
            return [
                { tag: "markup", text: "<b>Bold</b> <img src='x'> &amp;" },
                { tag: "control characters", text: "line\u0000one\nline\ttwo\r" },
                { tag: "bidirectional", text: "\u202Eenilno\u202C office" },
                { tag: "script", text: "<script>alert(1)</script>" },
                { tag: "10,000 characters", text: many.substring(0, 10000) },
            ]
        }

        function test_outsideTextIsPlain(data) {
            presence.location = data.text
            presence.statusText = data.text
            var details = find(pane, "callPaneStatus").parent
            for (var name of ["callPaneLocation", "callPaneStatus", "callPaneDate"]) {
                var text = find(pane, name)
                compare(text.textFormat, Text.PlainText, name)
                verify(text.lineCount <= 1, name)
                // Inside the pane's details.
                verify(text.x + text.width <= details.width + 0.5, name + " " + (text.x + text.width))
            }
            compare(find(pane, "callPaneStatus").elide, Text.ElideRight)
            compare(find(pane, "callPaneLocation").elide, Text.ElideRight)
            // The date keeps its room beside the shortened location.
            var location = find(pane, "callPaneLocation")
            var date = find(pane, "callPaneDate")
            verify(date.text !== "")
            verify(location.width + date.implicitWidth <= details.width + 0.5)
        }

        function test_offlineShowsNoLocation() {
            presence.online = false
            verify(!find(pane, "callPaneLocation").visible)
            verify(!find(pane, "callPaneDate").visible)
            compare(find(pane, "callPaneStatus").text, "\u2068Back at 3\u2069")
        }

        function test_pictureOnlyWhenShown() {
            verify(find(pane, "callPanePicture").visible)
            verify(find(pane, "callPanePicture").width <= 50)
            profilePictureHelper.showProfilePictures = false
            verify(!find(pane, "callPanePicture").visible)
        }

        function test_clickClosesTheStripsList() {
            mouseClick(pane, 200, 120)
            compare(strip.testClosed, 1)
            strip.visible = false
            mouseClick(pane, 200, 120)
            compare(strip.testClosed, 1)
            strip.visible = true
        }
    }
}
