import QtQuick 2.15
import QtTest 1.2

// The login document against a stand-in for the window object: the sign-in
// rule, the check boxes, the keyboard and the states.
Item {
    id: top
    width: 285
    height: 425

    // The window object as the document sees it ("rootItem").
    QtObject {
        id: rootItem

        property string username: ""
        property string password: ""
        property bool autologinChecked: false
        property bool rememberPasswordChecked: false
        property string configName: ""
        property int configIdx: -1
        property bool showDapiField: false
        property string dapiAddress: ""
        property string versionInfo: "Version: 21.3.0.1347"
        property bool showHelpLink: false
        property bool showPreferencesLink: false
        property bool showPwHelpLink: false
        property int loginState: 0
        property int configs: 0
        property int preferencesTriggered: 0
        property var menus: []

        signal showSignin()
        signal showSigningin()
        signal showSigningout()
        signal configsModelChanged()
        signal dapiAddressChangedExternally()

        function configsNum() { return configs }
        function triggerPreferencesAction() { preferencesTriggered++ }
        function openTextFieldMenu(passwordField) { menus.push(passwordField) }
    }

    ListModel { id: usernamesFilterModel; ListElement { name: "alice@demo.tavo" } }
    ListModel { id: configsFilterModel }

    Loader {
        id: loader
        anchors.fill: parent
        focus: true
    }

    SignalSpy { id: signinSpy; target: loader.item; signalName: "signinClicked" }
    SignalSpy { id: cancelSpy; target: loader.item; signalName: "cancelSigninClicked" }
    SignalSpy { id: helpSpy; target: loader.item; signalName: "showHelpClicked" }
    SignalSpy { id: pwHelpSpy; target: loader.item; signalName: "showPwHelpClicked" }

    TestCase {
        name: "LoginDocument"
        when: windowShown

        property var doc: loader.item

        function find(name) {
            return findChild(loader.item, name)
        }

        function init() {
            rootItem.username = ""
            rootItem.password = ""
            rootItem.autologinChecked = false
            rootItem.rememberPasswordChecked = false
            rootItem.showDapiField = false
            rootItem.dapiAddress = ""
            rootItem.showHelpLink = false
            rootItem.showPreferencesLink = false
            rootItem.showPwHelpLink = false
            rootItem.configs = 0
            rootItem.preferencesTriggered = 0
            loader.source = ""
            loader.source = "qrc:/windows/LoginWindow/LoginWindow.qml"
            verify(loader.status === Loader.Ready, "the document loads")
            signinSpy.clear()
            cancelSpy.clear()
            helpSpy.clear()
            pwHelpSpy.clear()
        }

        function test_startsInSignIn() {
            compare(doc.state, "signin")
            compare(doc.width, 285)
            compare(doc.height, 425)
            compare(find("versionText").text, "Version: 21.3.0.1347")
        }

        function test_signinRule_data() {
            return [
                { tag: "empty", user: "", pw: "", dapi: false, address: "", allowed: false },
                { tag: "no password", user: "alice", pw: "", dapi: false, address: "", allowed: false },
                { tag: "filled", user: "alice", pw: "x", dapi: false, address: "", allowed: true },
                { tag: "placeholder user", user: "Enter your username", pw: "x", dapi: false, address: "", allowed: false },
                { tag: "placeholder password", user: "alice", pw: "Enter your password", dapi: false, address: "", allowed: false },
                { tag: "address missing", user: "alice", pw: "x", dapi: true, address: "", allowed: false },
                { tag: "address given", user: "alice", pw: "x", dapi: true, address: "demo.tavo", allowed: true },
            ]
        }

        function test_signinRule(data) {
            rootItem.showDapiField = data.dapi
            rootItem.dapiAddress = data.address
            rootItem.username = data.user
            rootItem.password = data.pw
            compare(doc.signinAllowed, data.allowed)
            compare(find("signInButton").enabled, data.allowed)
            doc.activate()
            compare(signinSpy.count, data.allowed ? 1 : 0)
            compare(doc.state, data.allowed ? "signingin" : "signin")
        }

        function test_enterSignsInAndCancels() {
            rootItem.username = "alice"
            rootItem.password = "alice"
            find("passwordFieldInput").forceActiveFocus()
            keyClick(Qt.Key_Return)
            compare(signinSpy.count, 1)
            compare(doc.state, "signingin")
            tryCompare(find("fields"), "visible", false)
            compare(find("signInButton").text, "Cancel")
            keyClick(Qt.Key_Enter)
            compare(cancelSpy.count, 1)
            compare(doc.state, "signin")
            tryCompare(find("fields"), "opacity", 1.0)
            compare(find("signInButton").text, "Sign In")
        }

        function test_enterInUserNameField() {
            rootItem.password = "pw"
            var combo = find("usernameCombo")
            combo.forceActiveFocus()
            keyClick(Qt.Key_B)
            keyClick(Qt.Key_O)
            compare(rootItem.username, "bo")
            keyClick(Qt.Key_Return)
            compare(signinSpy.count, 1)
            compare(doc.state, "signingin")
        }

        function test_followsWindowSignals() {
            rootItem.showSigningout()
            compare(doc.state, "signingout")
            compare(find("signInButton").enabled, false)
            compare(find("signInButton").text, "Signing Out")
            // Nothing to cancel while signing out.
            doc.activate()
            compare(cancelSpy.count, 0)
            rootItem.showSignin()
            compare(doc.state, "signin")
            rootItem.showSigningin()
            compare(doc.state, "signingin")
        }

        function test_typingWritesProperties() {
            rootItem.showDapiField = true
            find("dapiFieldInput").forceActiveFocus()
            keyClick(Qt.Key_D)
            keyClick(Qt.Key_M)
            compare(rootItem.dapiAddress, "dm")
            find("passwordFieldInput").forceActiveFocus()
            keyClick(Qt.Key_A)
            compare(rootItem.password, "a")
            // The window writes back; the field follows.
            rootItem.password = ""
            compare(find("passwordFieldInput").text, "")
            rootItem.dapiAddress = "demo.tavo"
            rootItem.dapiAddressChangedExternally()
            compare(find("dapiFieldInput").text, "demo.tavo")
        }

        function test_checkBoxes() {
            var remember = find("rememberBox")
            var autologin = find("autologinBox")
            verify(!remember.enabled)
            verify(!autologin.enabled)

            rootItem.username = "alice"
            rootItem.password = "pw"
            verify(remember.enabled)
            verify(!autologin.enabled)
            mouseClick(remember)
            verify(rootItem.rememberPasswordChecked)
            verify(autologin.enabled)
            autologin.forceActiveFocus()
            keyClick(Qt.Key_Space)
            verify(rootItem.autologinChecked)

            // Emptying the password disables "Remember password" and clears it.
            rootItem.password = ""
            verify(!remember.enabled)
            verify(!rootItem.rememberPasswordChecked)
            verify(!autologin.enabled)
        }

        function test_tabCycle_data() {
            return [
                { tag: "no address field", dapi: false, filled: false,
                  forward: ["usernameCombo", "passwordField", "usernameCombo"] },
                { tag: "address field", dapi: true, filled: false,
                  forward: ["dapiField", "usernameCombo", "passwordField", "dapiField"] },
                { tag: "check boxes enabled", dapi: false, filled: true,
                  forward: ["usernameCombo", "passwordField", "rememberBox", "signInButton", "usernameCombo"] },
                { tag: "links shown", dapi: false, filled: true, links: true,
                  forward: ["usernameCombo", "passwordField", "rememberBox", "signInButton", "helpLink",
                            "preferencesLink", "pwHelpLink", "usernameCombo"] },
            ]
        }

        function test_tabCycle(data) {
            rootItem.showDapiField = data.dapi
            rootItem.showHelpLink = !!data.links
            rootItem.showPreferencesLink = !!data.links
            rootItem.showPwHelpLink = !!data.links
            if (data.filled) {
                rootItem.username = "alice"
                rootItem.password = "pw"
            }
            var chain = data.forward
            var first = find(chain[0])
            doc.moveFocus(null, true)
            verify(first.activeFocus, chain[0] + " gets the focus first")
            for (var i = 1; i < chain.length; ++i) {
                keyClick(Qt.Key_Tab)
                verify(find(chain[i]).activeFocus, chain[i] + " follows " + chain[i - 1])
            }
            keyClick(Qt.Key_Backtab)
            verify(find(chain[chain.length - 2]).activeFocus, "Back-tab goes back")
        }

        function test_links() {
            compare(find("helpLink").visible, false)
            compare(find("preferencesLink").visible, false)
            compare(find("pwHelpLink").visible, false)
            rootItem.showHelpLink = true
            rootItem.showPreferencesLink = true
            rootItem.showPwHelpLink = true
            waitForRendering(loader.item)
            mouseClick(find("helpLink"))
            compare(helpSpy.count, 1)
            mouseClick(find("preferencesLink"))
            compare(rootItem.preferencesTriggered, 1)
            mouseClick(find("pwHelpLink"))
            compare(pwHelpSpy.count, 1)
        }

        function test_configSelector() {
            var combo = find("configCombo")
            verify(!combo.visible)
            rootItem.configs = 2
            rootItem.configsModelChanged()
            verify(combo.visible)
            rootItem.showSigningin()
            verify(!combo.visible)
        }

        function test_contextMenu() {
            rootItem.menus = []
            mouseClick(find("passwordField"), 10, 10, Qt.RightButton)
            compare(rootItem.menus, [true])
            rootItem.showDapiField = true
            mouseClick(find("dapiField"), 10, 10, Qt.RightButton)
            compare(rootItem.menus, [true, false])
        }
    }
}
