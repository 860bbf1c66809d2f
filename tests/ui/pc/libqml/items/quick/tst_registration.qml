import QtQuick 2.15
import QtTest 1.15

// The QML vocabulary of the program: every type of the two modules either
// works as registered or is on the list of types whose classes are still to
// come. The list must shrink as they arrive: a listed type that has become
// registered fails the test until it is taken off the list.
Item {
    id: holder
    width: 100
    height: 100

    readonly property var creatableTypes: [
        ["Kavrel", "SecurityClassificationMenu"],
        ["Kavrel", "Menu"],
        ["Kavrel", "Pixmap"],
        ["Halcyra", "ToolTip"],
        ["Halcyra", "Logger"],
        ["Kavrel", "DropArea"],
        ["Kavrel", "DragArea"],
        ["Kavrel", "ComboBox"],
        ["Kavrel", "LoginComboBox"],
        ["Kavrel", "FilterComboBox"],
        ["Kavrel", "NumberSelectorComboBox"],
        ["Kavrel", "CommWinNumberSelectorComboBox"],
        ["Kavrel", "WebView2"],
        ["Kavrel", "CenteredFlow"],
        ["Kavrel", "QmlClipboardAdapter"],
        ["Kavrel", "ViewShare"],
        ["Kavrel", "ViewShareBrev"],
        ["Kavrel", "Location"],
        ["Kavrel", "QXmppLogger"],
        ["Halcyra", "VoiceMailVideo"],
        ["Kavrel", "FutureImage"],
    ]

    readonly property var uncreatableTypes: [
        ["Kavrel", "CommunicationsWindow", "CommunicationsWindow cannot be created from QML"],
        ["Kavrel", "CommsNotification", "CommunicationNotification cannot be created from QML"],
        ["Kavrel", "CommunicationsWindowMenuActions", "CommunicationsWindowMenuActions cannot be created from QML"],
        ["Kavrel", "ContactCard", "ContactCard cannot be created from QML"],
        ["Kavrel", "Call", "Call cannot be created from QML"],
        ["Kavrel", "MessageModel", "MessageModel cannot be created from QML"],
        ["Kavrel", "View", "View cannot be created from QML"],
        ["Kavrel", "ConfigXML", "ConfigXML cannot be created from QML"],
        ["Kavrel", "QAbstractItemModel", "QAbstractItemModel cannot be created from QML"],
        ["Kavrel", "QMenu", "QMenu cannot be created from QML"],
        ["Kavrel", "Message", "Message cannot be created from QML"],
        ["Kavrel", "MimeData", "MimeData cannot be created from QML."],
        ["Kavrel", "DragDropEvent", "DragDropEvent cannot be created from QML."],
        ["Kavrel", "QmlHelper", "QmlHelper cannot be created from QML"],
        ["Kavrel", "Action", "Action cannot be created from QML"],
        ["Kavrel", "Presence", "Presence cannot be created from QML"],
        ["Kavrel", "GroupsModel", "GroupsModel cannot be created from QML"],
        ["Kavrel", "WebcollabBase", "WebcollabBase cannot be created from QML"],
        ["Kavrel", "SecurityClassificationController", "SecurityClassificationController cannot be created from QML"],
        ["Kavrel", "CommunicationSession", "CommunicationSession cannot be created from QML"],
        ["Kavrel", "LoginWindow", "LoginWindow cannot be created from QML"],
        ["Kavrel", "ChatRoomsModel", "ChatRoomsModel cannot be created from QML"],
        ["Kavrel", "CommsSessionParticipant", "CommsSessionParticipant cannot be created from QML"],
        ["Kavrel", "LeftPaneButtonsModel", "LeftPaneButtonsModel cannot be created from QML"],
        ["Kavrel", "TimelineEntry", "TimelineEntry cannot be created from QML"],
        ["Kavrel", "TimelineEntryVoiceMail", "TimelineEntryVoiceMail cannot be created from QML"],
        ["Kavrel", "TimelineFilter", "TimelineFilter cannot be created from QML"],
        ["Kavrel", "FieldData", "FieldData cannot be created from QML"],
        ["Kavrel", "ConnectorData", "ConnectorData cannot be created from QML"],
        ["Halcyra", "Contact", "Contact cannot be created from QML"],
        ["Halcyra", "SubSession", "SubSession cannot be created from QML"],
        ["Halcyra", "WebGroupsModel", "WebGroupsModel cannot be created from QML"],
        ["Halcyra", "PresenceRulesHandler", "PresenceRulesHandler cannot be created from QML"],
        ["Halcyra", "ScrapingObject", "ScrapingObject cannot be created from QML"],
        ["Halcyra", "WindowInformation", "WindowInformationObject cannot be created from QML"],
        ["Halcyra", "MenuBarHandler", "MenuBarHandler object cannot be created from QML"],
        ["Halcyra", "MenuBarActionId", "ActionId helper object cannot be created from QML"],
        ["Halcyra", "MenuBarTextId", "TextId helper object cannot be created from QML"],
    ]

    // Types whose classes are still to come. Take a name off as soon as its
    // type is registered.
    readonly property var stillToCome: []

    TestCase {
        name: "Registration"
        when: windowShown

        // WebView2 comes with the web view library, which the program loads
        // when a window first shows web content; QXmppLogger with the QXmpp
        // types library, loaded once the login window is on screen.
        function initTestCase() {
            verify(quickTestTools.ensureWebViewTypes())
            verify(quickTestTools.ensureXmppTypes())
        }

        // Creates `name {}` under `imports`; the object, or the first error's message.
        function probe(imports, name) {
            try {
                var object = Qt.createQmlObject(imports + "\n" + name + " {}\n", holder, "probe_" + name + ".qml")
                return { object: object, error: "" }
            } catch (e) {
                return { object: null, error: e.qmlErrors ? e.qmlErrors[0].message : String(e) }
            }
        }

        function pending(name) {
            return holder.stillToCome.indexOf(name) >= 0
        }

        function test_creatable_data() {
            var rows = []
            for (var i = 0; i < holder.creatableTypes.length; ++i)
                rows.push({ tag: holder.creatableTypes[i][1], module: holder.creatableTypes[i][0] })
            return rows
        }

        function test_creatable(data) {
            var result = probe("import " + data.module + " 1.0", data.tag)
            if (pending(data.tag)) {
                compare(result.error, data.tag + " is not a type",
                        data.tag + " is registered now: take it off the list of types still to come")
                return
            }
            compare(result.error, "", data.tag + " is neither registered nor on the list of types still to come")
            verify(result.object !== null)
            result.object.destroy()
        }

        function test_uncreatable_data() {
            var rows = []
            for (var i = 0; i < holder.uncreatableTypes.length; ++i) {
                var row = holder.uncreatableTypes[i]
                rows.push({ tag: row[1], module: row[0], reason: row[2] })
            }
            return rows
        }

        function test_uncreatable(data) {
            var result = probe("import " + data.module + " 1.0", data.tag)
            verify(result.object === null, data.tag + " must not be creatable")
            if (pending(data.tag)) {
                compare(result.error, data.tag + " is not a type",
                        data.tag + " is registered now: take it off the list of types still to come")
                return
            }
            compare(result.error, data.reason)
        }

        function test_listNamesOnlyTableTypes() {
            compare(holder.creatableTypes.length, 21)
            compare(holder.uncreatableTypes.length, 38)
            var names = []
            for (var i = 0; i < holder.creatableTypes.length; ++i)
                names.push(holder.creatableTypes[i][1])
            for (i = 0; i < holder.uncreatableTypes.length; ++i)
                names.push(holder.uncreatableTypes[i][1])
            for (i = 0; i < holder.stillToCome.length; ++i)
                verify(names.indexOf(holder.stillToCome[i]) >= 0, holder.stillToCome[i] + " is no type of the tables")
        }

        function test_halcyraAlone() {
            var imports = "import Halcyra 1.0"
            var tip = probe(imports, "ToolTip")
            compare(tip.error, "")
            tip.object.destroy()
            var logger = probe(imports, "Logger")
            compare(logger.error, "")
            logger.object.destroy()
            compare(probe(imports, "Contact").error, "Contact cannot be created from QML")
            compare(probe(imports, "Menu").error, "Menu is not a type")
            compare(probe(imports, "Call").error, "Call is not a type")
            compare(probe(imports, "View").error, "View is not a type")
            compare(probe("import Kavrel 1.0", "ToolTip").error, "ToolTip is not a type")
        }

        function test_enumsOfUncreatableTypes() {
            var object = Qt.createQmlObject(
                "import QtQuick 2.15\nimport Halcyra 1.0\nimport Kavrel 1.0\n"
                + "QtObject { property int signIn: MenuBarActionId.ESignIn; property int twoCalls: View.TwoCalls }",
                holder, "enums.qml")
            compare(object.signIn, 90)
            compare(object.twoCalls, 2)
            object.destroy()
        }
    }
}
