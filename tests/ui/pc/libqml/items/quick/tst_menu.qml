import QtQuick 2.15
import QtTest 1.15
import Kavrel 1.0
import ItemsTest 1.0

Item {
    id: top
    width: 300
    height: 300

    MenuFixture { id: fixture }

    Menu { id: menu }
    SecurityClassificationMenu { id: securityMenu }

    SignalSpy { id: triggeredSpy; target: menu; signalName: "triggered" }
    SignalSpy { id: menuChangedSpy; target: menu; signalName: "menuChanged" }
    SignalSpy { id: modelChangedSpy; target: menu; signalName: "modelChanged" }

    TestCase {
        name: "Menu"
        when: windowShown

        property int rowsAdded: 0

        function initTestCase() {
            fixture.addRow("Available", true)
            fixture.addRow("Busy", false)
            fixture.addRow("Away", false, "Ui Name", 42)
            fixture.addRow("Secret", false, "", 7)
            fixture.addOtherRow("Other")
        }

        function init() {
            fixture.closeMenus()
            triggeredSpy.clear()
            menuChangedSpy.clear()
            modelChangedSpy.clear()
        }

        function test_anEntryTriggersOnce() {
            menu.menu = fixture.menu
            // The same menu handed over again, as a re-evaluated binding does.
            menu.menu = fixture.menu
            compare(menuChangedSpy.count, 1)
            menu.setModel(fixture.model)
            compare(fixture.actionCount(), 4)

            menu.showPopup(Qt.point(20, 20))
            verify(fixture.menuVisible())
            verify(fixture.chooseByKeyboard(1))
            compare(triggeredSpy.count, 1)
            compare(triggeredSpy.signalArguments[0][0].text, "Busy")
            verify(!fixture.menuVisible())

            menu.showPopup(Qt.point(20, 20))
            verify(fixture.menuVisible())
            verify(fixture.chooseByMouse(0))
            compare(triggeredSpy.count, 2)
            compare(triggeredSpy.signalArguments[1][0].text, "Available")
        }

        function test_previousMenuIsDisconnected() {
            menu.menu = fixture.menu
            menu.setModel(fixture.otherModel)
            menu.setModel(fixture.model)
            compare(fixture.actionCount(fixture.menu), 4)
            menu.menu = fixture.otherMenu
            menu.setModel(fixture.otherModel)
            menu.setModel(fixture.model)
            compare(fixture.actionCount(fixture.otherMenu), 4)

            fixture.trigger(0, fixture.menu)
            compare(triggeredSpy.count, 0)
            fixture.trigger(0, fixture.otherMenu)
            compare(triggeredSpy.count, 1)

            // Back to the first menu: each choice is reported once.
            menu.menu = fixture.menu
            menu.menu = fixture.menu
            menu.setModel(fixture.otherModel)
            menu.setModel(fixture.model)
            fixture.trigger(2, fixture.menu)
            compare(triggeredSpy.count, 2)
            fixture.trigger(2, fixture.otherMenu)
            compare(triggeredSpy.count, 2)
        }

        function test_entriesFollowTheModel() {
            menu.menu = fixture.menu
            menu.setModel(fixture.otherModel)
            compare(fixture.actionCount(), 1)
            menu.setModel(fixture.otherModel)
            compare(modelChangedSpy.count, 1)
            menu.setModel(fixture.model)
            compare(modelChangedSpy.count, 2)
            compare(menu.model, fixture.model)

            compare(fixture.actionText(0), "Available")
            verify(fixture.actionCheckable(0))
            verify(fixture.actionChecked(0))
            compare(fixture.actionText(1), "Busy")
            verify(!fixture.actionCheckable(1))
            verify(!fixture.actionChecked(1))

            // A change of the model's data rebuilds the menu at once.
            fixture.setRowText(1, "Do not disturb")
            compare(fixture.actionText(1), "Do not disturb")
            fixture.setRowText(1, "Busy")

            // A contact row carries the contact's id; its name is used only on request.
            compare(fixture.actionText(2), "Away")
            compare(fixture.actionData(2), 42)
            menu.setUseUiName(true)
            compare(fixture.actionText(2), "Away", "the flag alone does not rebuild")
            menu.showPopup(Qt.point(5, 5))
            compare(fixture.actionText(2), "Ui Name")
            // A contact without a display name keeps the model's text.
            compare(fixture.actionText(3), "Secret")
            compare(fixture.actionData(3), 7)
            fixture.closeMenus()
            menu.setUseUiName(false)
        }

        function test_plainMenuMarksNoEntry() {
            menu.menu = fixture.menu
            menu.setModel(fixture.model)
            for (var i = 0; i < fixture.actionCount(); ++i)
                verify(fixture.actionText(i).indexOf("(Current Call)") < 0)
        }

        function test_securityMenuMarksTheCurrentClass() {
            securityMenu.menu = fixture.otherMenu
            securityMenu.setModel(fixture.model)
            compare(fixture.actionText(3, fixture.otherMenu), "Secret")

            securityMenu.setInCallSecurityClassification("Secret")
            compare(fixture.actionText(3, fixture.otherMenu), "Secret (Current Call)")
            compare(fixture.actionData(3, fixture.otherMenu), "Secret")
            compare(fixture.actionText(1, fixture.otherMenu), "Busy")

            securityMenu.updateLanguage()
            compare(fixture.actionText(3, fixture.otherMenu), "Secret (Current Call)")

            securityMenu.setInCallSecurityClassification("")
            compare(fixture.actionText(3, fixture.otherMenu), "Secret")
            compare(fixture.actionData(3, fixture.otherMenu), 7)
        }

        function test_popupWithoutMenuDoesNothing() {
            var bare = Qt.createQmlObject("import Kavrel 1.0; Menu {}", top)
            bare.setModel(fixture.model)
            bare.showPopup(Qt.point(10, 10))
            verify(!fixture.menuVisible())
            verify(!fixture.menuVisible(fixture.otherMenu))
            bare.destroy()
        }
    }
}
