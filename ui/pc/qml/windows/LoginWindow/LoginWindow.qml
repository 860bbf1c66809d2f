import QtQuick 2.15
import Kavrel 1.0
import Halcyra 1.0
import "../../controls"
import "qrc:/js/logging.js" as LogHelper

// The login screen. The window object is "rootItem" (QML::LoginWindow): the
// fields write its properties back, its showSignin/showSigningin/
// showSigningout signals switch the state, and its loginState picks the wait
// text while signing in or out.
Rectangle {
    id: root
    objectName: "loginRoot"

    width: tavoStyle.metrics.loginWindowWidth
    height: tavoStyle.metrics.loginWindowHeight
    color: tavoStyle.colors.loginBackground
    focus: true
    state: "signin"

    signal signinClicked()
    signal cancelSigninClicked()
    signal showHelpClicked()
    signal showPwHelpClicked()

    // Appended to every translated text so that it is evaluated again on a
    // language change.
    readonly property string lcp: (typeof rootWindow !== "undefined" && rootWindow) ? rootWindow.languageChangeProperty : ""

    readonly property string usernamePlaceholder: qsTr("Enter your username") + lcp
    readonly property string passwordPlaceholder: qsTr("Enter your password") + lcp
    readonly property string dapiPlaceholder: qsTr("Enter login URL to access client") + lcp

    readonly property bool credentialsFilled: rootItem.username !== "" && rootItem.password !== ""
    // The sign-in rule.
    readonly property bool signinAllowed: credentialsFilled
                                          && rootItem.username !== usernamePlaceholder
                                          && rootItem.password !== passwordPlaceholder
                                          && (!rootItem.showDapiField || rootItem.dapiAddress !== "")
    readonly property bool busy: state !== "signin"
    property int configsCount: 0

    // Voters on the Sign In and Cancel Sign In entries of the menu bar.
    property QtObject signInVoter: null
    property QtObject cancelSignInVoter: null

    Logger { id: logger }

    function log(message) {
        console.log(LogHelper.encode(logger, Logger.EInfo, message,
                                     LogHelper.context(function(){ try { _; } catch (e) { return e; }}())))
    }

    // The Sign In / Cancel button, Return and Enter.
    function activate() {
        if (state === "signin") {
            if (!signinAllowed)
                return
            log(">>> Signing in...")
            state = "signingin"
            signinClicked()
        } else if (state === "signingin") {
            log(">>> Cancelling signing in...")
            state = "signin"
            cancelSigninClicked()
        }
    }

    function waitText(loginState) {
        switch (loginState) {
        case LoginWindow.DetectingProxy: return qsTr("Fetching Proxy Settings...") + lcp
        case LoginWindow.SigningIn: return qsTr("Signing In...") + lcp
        case LoginWindow.SigningOut: return qsTr("Signing Out...") + lcp
        default: return ""
        }
    }

    // Tab and Back-tab cycle over these in reading order, skipping hidden
    // and disabled ones.
    function focusChain() {
        return [dapiField, usernameCombo, passwordField, rememberBox, autologinBox, configCombo, signInButton,
                helpLink, preferencesLink, pwHelpLink]
    }

    function moveFocus(from, forward) {
        var chain = focusChain()
        var index = chain.indexOf(from)
        for (var step = 1; step <= chain.length; ++step) {
            var next = chain[(index + (forward ? step : -step) + 2 * chain.length) % chain.length]
            if (next.visible && next.enabled) {
                next.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
                return
            }
        }
    }

    function focusFirstField() {
        if (dapiField.visible && rootItem.dapiAddress === "")
            dapiField.forceActiveFocus()
        else if (rootItem.username === "")
            usernameCombo.forceActiveFocus()
        else
            passwordField.forceActiveFocus()
    }

    function refreshConfigsCount() {
        configsCount = rootItem.configsNum()
    }

    Keys.onReturnPressed: activate()
    Keys.onEnterPressed: activate()
    Keys.onTabPressed: moveFocus(null, true)
    Keys.onBacktabPressed: moveFocus(null, false)

    Component.onCompleted: {
        refreshConfigsCount()
        if (typeof menuBarHandler !== "undefined" && menuBarHandler) {
            signInVoter = menuBarHandler.getVoterObject(MenuBarActionId.ESignIn)
            cancelSignInVoter = menuBarHandler.getVoterObject(MenuBarActionId.ECancelSignIn)
        }
        focusFirstField()
    }

    Binding {
        target: root.signInVoter
        when: root.signInVoter !== null
        property: "visible"
        value: root.state === "signin"
    }
    Binding {
        target: root.signInVoter
        when: root.signInVoter !== null
        property: "enabled"
        value: signInButton.enabled
    }
    Binding {
        target: root.cancelSignInVoter
        when: root.cancelSignInVoter !== null
        property: "visible"
        value: root.state === "signingin"
    }

    Connections {
        target: rootItem
        function onShowSignin() { root.state = "signin" }
        function onShowSigningin() { root.state = "signingin" }
        function onShowSigningout() { root.state = "signingout" }
        function onConfigsModelChanged() { root.refreshConfigsCount() }
        function onUsernameChanged() {
            if (usernameCombo.text.trim() !== rootItem.username)
                usernameCombo.text = rootItem.username
        }
        function onConfigIdxChanged() {
            if (rootItem.configIdx >= 0 && configCombo.currentIdx !== rootItem.configIdx)
                configCombo.currentIdx = rootItem.configIdx
        }
        function onDapiAddressChangedExternally() {
            dapiField.text = rootItem.dapiAddress
        }
        function onShowDapiFieldChanged() {
            if (root.state === "signin")
                root.focusFirstField()
        }
    }

    // Brand mark and application name.
    Item {
        id: header
        anchors.top: parent.top
        anchors.topMargin: rootItem.showDapiField ? tavoStyle.metrics.loginHeaderTopCompact : tavoStyle.metrics.loginHeaderTop
        anchors.horizontalCenter: parent.horizontalCenter
        width: parent.width
        height: logo.height + tavoStyle.metrics.loginLogoSpacing + appName.height

        Rectangle {
            id: logo
            anchors.horizontalCenter: parent.horizontalCenter
            width: rootItem.showDapiField ? tavoStyle.metrics.loginLogoSizeCompact : tavoStyle.metrics.loginLogoSize
            height: width
            radius: width / 2
            color: tavoStyle.colors.defaultButton
            border.width: tavoStyle.metrics.loginLogoBorderWidth
            border.color: tavoStyle.colors.lightActiveBackground

            // A speech bubble.
            Rectangle {
                id: bubble
                anchors.centerIn: parent
                anchors.verticalCenterOffset: -tavoStyle.metrics.loginBubbleRaise
                width: parent.width * 0.5
                height: parent.width * 0.34
                radius: height * 0.3
                color: tavoStyle.colors.whiteText
            }
            Rectangle {
                width: parent.width * 0.12
                height: width
                rotation: 45
                x: bubble.x + bubble.width * 0.22
                y: bubble.y + bubble.height - height / 2
                color: tavoStyle.colors.whiteText
            }
        }

        Text {
            id: appName
            anchors.top: logo.bottom
            anchors.topMargin: tavoStyle.metrics.loginLogoSpacing
            anchors.horizontalCenter: parent.horizontalCenter
            width: parent.width - 2 * tavoStyle.metrics.loginNameInset
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            text: Qt.application.name
            font.family: tavoStyle.fontFamily
            font.pixelSize: tavoStyle.metrics.fontTitle
            color: tavoStyle.colors.loginDarkText
        }
    }

    // The input fields; hidden while signing in or out.
    Column {
        id: fields
        objectName: "fields"
        anchors.top: header.bottom
        anchors.topMargin: tavoStyle.metrics.loginSectionSpacing
        anchors.horizontalCenter: parent.horizontalCenter
        width: tavoStyle.metrics.loginColumnWidth
        spacing: tavoStyle.metrics.loginFieldSpacing
        visible: opacity > 0

        LoginTextField {
            id: dapiField
            objectName: "dapiField"
            width: parent.width
            visible: rootItem.showDapiField
            enabled: !root.busy
            placeholderText: root.dapiPlaceholder
            text: rootItem.dapiAddress
            onTextEdited: rootItem.dapiAddress = text
            onTabPressed: root.moveFocus(dapiField, true)
            onBacktabPressed: root.moveFocus(dapiField, false)
            onReturnPressed: root.activate()
        }

        Item {
            // Frame and placeholder around the user-name combo.
            width: parent.width
            height: tavoStyle.metrics.loginFieldHeight

            LoginComboBox {
                id: usernameCombo
                objectName: "usernameCombo"
                anchors.fill: parent
                enabled: !root.busy
                // The suggestions never cover the password field below.
                popupAbove: true

                Component.onCompleted: {
                    setModel(usernamesFilterModel)
                    text = rootItem.username
                }
                onTextChanged: {
                    if (text.trim() !== rootItem.username)
                        rootItem.username = text
                }
                onKeyTab: root.moveFocus(usernameCombo, true)
                onKeyBacktab: root.moveFocus(usernameCombo, false)
                onActiveFocusChanged: {
                    if (activeFocus && typeof textActionsHandler !== "undefined" && textActionsHandler)
                        textActionsHandler.setEnabled(true, usernameCombo)
                }
                onVisibleChanged: {
                    if (!visible && typeof textActionsHandler !== "undefined" && textActionsHandler)
                        textActionsHandler.setEnabled(false, usernameCombo)
                }
                onSelectedTextChanged: {
                    if (typeof textActionsHandler !== "undefined" && textActionsHandler
                            && textActionsHandler.checkContext(usernameCombo))
                        textActionsHandler.selectedText = selectedText
                }
                // The combo chooses from its open list first; Return on a closed
                // list signs in.
                Keys.priority: Keys.AfterItem
                Keys.onReturnPressed: root.activate()
                Keys.onEnterPressed: root.activate()
            }

            Text {
                anchors.left: parent.left
                anchors.leftMargin: tavoStyle.metrics.loginFieldPadding
                anchors.right: parent.right
                anchors.rightMargin: tavoStyle.metrics.loginComboTextRight
                anchors.verticalCenter: parent.verticalCenter
                visible: usernameCombo.text.length === 0
                text: root.usernamePlaceholder
                elide: Text.ElideRight
                font.family: tavoStyle.fontFamily
                font.pixelSize: tavoStyle.metrics.fontField
                font.italic: true
                color: tavoStyle.colors.inputFieldPlaceholder
            }

            MouseArea {
                // Right-click opens the text-field menu; other clicks go to the combo.
                anchors.fill: parent
                acceptedButtons: Qt.RightButton
                onPressed: {
                    usernameCombo.forceActiveFocus()
                    rootItem.openTextFieldMenu(false)
                }
            }

            Connections {
                target: (typeof textActionsHandler !== "undefined" && textActionsHandler) ? textActionsHandler : null
                function onCopy() { if (textActionsHandler.checkContext(usernameCombo)) usernameCombo.copy() }
                function onCut() { if (textActionsHandler.checkContext(usernameCombo)) usernameCombo.cut() }
                function onPaste() { if (textActionsHandler.checkContext(usernameCombo)) usernameCombo.paste() }
                function onSelectAll() { if (textActionsHandler.checkContext(usernameCombo)) usernameCombo.selectAll() }
            }
        }

        LoginTextField {
            id: passwordField
            objectName: "passwordField"
            width: parent.width
            enabled: !root.busy
            passwordField: true
            placeholderText: root.passwordPlaceholder
            text: rootItem.password
            onTextEdited: rootItem.password = text
            onTabPressed: root.moveFocus(passwordField, true)
            onBacktabPressed: root.moveFocus(passwordField, false)
            onReturnPressed: root.activate()
        }

        Item { width: 1; height: tavoStyle.metrics.loginCheckBoxGap }

        LoginCheckBox {
            id: rememberBox
            objectName: "rememberBox"
            text: qsTr("Remember password") + root.lcp
            enabled: !root.busy && root.credentialsFilled
            checked: rootItem.rememberPasswordChecked
            onToggled: rootItem.rememberPasswordChecked = checked
            onEnabledChanged: {
                if (!enabled && root.state === "signin")
                    rootItem.rememberPasswordChecked = false
            }
            onTabPressed: root.moveFocus(rememberBox, true)
            onBacktabPressed: root.moveFocus(rememberBox, false)
            onReturnPressed: root.activate()
        }

        LoginCheckBox {
            id: autologinBox
            objectName: "autologinBox"
            text: qsTr("Sign in automatically") + root.lcp
            enabled: !root.busy && root.credentialsFilled && rootItem.rememberPasswordChecked
            checked: rootItem.autologinChecked
            onToggled: rootItem.autologinChecked = checked
            onTabPressed: root.moveFocus(autologinBox, true)
            onBacktabPressed: root.moveFocus(autologinBox, false)
            onReturnPressed: root.activate()
        }

        LoginComboBox {
            id: configCombo
            objectName: "configCombo"
            width: parent.width
            height: tavoStyle.metrics.loginComboHeight
            visible: !root.busy && root.configsCount > 1
            Component.onCompleted: {
                setModel(configsFilterModel)
                setMaximumWidth(width)
                if (rootItem.configIdx >= 0)
                    currentIdx = rootItem.configIdx
            }
            onCurrentIdxChanged: {
                if (idx < 0)
                    return
                rootItem.configIdx = idx
                rootItem.configName = getItemText(idx)
            }
            onKeyTab: root.moveFocus(configCombo, true)
            onKeyBacktab: root.moveFocus(configCombo, false)
            Keys.priority: Keys.AfterItem
            Keys.onReturnPressed: root.activate()
            Keys.onEnterPressed: root.activate()
        }
    }

    // Progress of a sign-in or sign-out.
    Column {
        id: progress
        objectName: "progress"
        anchors.verticalCenter: fields.verticalCenter
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: tavoStyle.metrics.loginProgressSpacing
        visible: opacity > 0
        opacity: 0
        onVisibleChanged: if (visible) spinner.wanted = true

        // The animation is read when the progress first shows: reading it
        // tries every image plug-in, which the first frame need not wait for.
        AnimatedImage {
            id: spinner
            objectName: "spinner"
            property bool wanted: false
            anchors.horizontalCenter: parent.horizontalCenter
            source: wanted ? "qrc:/loading_icon.gif" : ""
            playing: progress.visible
        }

        Text {
            id: waitLabel
            objectName: "waitText"
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.waitText(rootItem.loginState)
            font.family: tavoStyle.fontFamily
            font.pixelSize: tavoStyle.metrics.fontField
            color: tavoStyle.colors.loginMediumText
        }
    }

    LoginButton {
        id: signInButton
        objectName: "signInButton"
        anchors.top: fields.bottom
        anchors.topMargin: tavoStyle.metrics.loginSectionSpacing
        anchors.horizontalCenter: parent.horizontalCenter
        width: tavoStyle.metrics.loginColumnWidth
        text: qsTr("Sign In") + root.lcp
        // Kept as one binding (not a state's change, which a transition
        // would hold at its old value until the fields have faded in).
        enabled: root.state !== "signingout" && root.signinAllowed
        onClicked: root.activate()
        Keys.onTabPressed: root.moveFocus(signInButton, true)
        Keys.onBacktabPressed: root.moveFocus(signInButton, false)
    }

    // Why the last sign-in request was refused before it reached the service.
    Text {
        id: signinError
        objectName: "signinError"
        anchors.top: signInButton.bottom
        anchors.topMargin: tavoStyle.metrics.loginFieldSpacing
        anchors.horizontalCenter: parent.horizontalCenter
        width: tavoStyle.metrics.loginColumnWidth
        visible: root.state === "signin" && text !== ""
        text: rootItem.signinError
        wrapMode: Text.WordWrap
        horizontalAlignment: Text.AlignHCenter
        font.family: tavoStyle.fontFamily
        font.pixelSize: tavoStyle.metrics.fontSmall
        color: tavoStyle.colors.errorText
    }

    // Links and version at the bottom.
    Column {
        anchors.bottom: parent.bottom
        anchors.bottomMargin: tavoStyle.metrics.loginFooterMargin
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: tavoStyle.metrics.loginFooterSpacing

        Row {
            id: links
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: tavoStyle.metrics.loginLinkSpacing

            LoginLink {
                id: helpLink
                objectName: "helpLink"
                Keys.onTabPressed: root.moveFocus(helpLink, true)
                Keys.onBacktabPressed: root.moveFocus(helpLink, false)
                visible: rootItem.showHelpLink
                text: qsTr("Help") + root.lcp
                onClicked: root.showHelpClicked()
            }
            Text {
                visible: helpLink.visible && (preferencesLink.visible || pwHelpLink.visible)
                text: "|"
                font.pixelSize: tavoStyle.metrics.fontSmall
                color: tavoStyle.colors.loginDivider
            }
            LoginLink {
                id: preferencesLink
                objectName: "preferencesLink"
                Keys.onTabPressed: root.moveFocus(preferencesLink, true)
                Keys.onBacktabPressed: root.moveFocus(preferencesLink, false)
                visible: rootItem.showPreferencesLink
                text: qsTr("Preferences") + root.lcp
                onClicked: rootItem.triggerPreferencesAction()
            }
            Text {
                visible: preferencesLink.visible && pwHelpLink.visible
                text: "|"
                font.pixelSize: tavoStyle.metrics.fontSmall
                color: tavoStyle.colors.loginDivider
            }
            LoginLink {
                id: pwHelpLink
                objectName: "pwHelpLink"
                Keys.onTabPressed: root.moveFocus(pwHelpLink, true)
                Keys.onBacktabPressed: root.moveFocus(pwHelpLink, false)
                visible: rootItem.showPwHelpLink
                text: qsTr("Forgot Password?") + root.lcp
                onClicked: root.showPwHelpClicked()
            }
        }

        Text {
            id: version
            objectName: "versionText"
            anchors.horizontalCenter: parent.horizontalCenter
            text: rootItem.versionInfo + root.lcp
            font.family: tavoStyle.fontFamily
            font.pixelSize: tavoStyle.metrics.fontTiny
            color: tavoStyle.colors.loginMediumText
        }
    }

    states: [
        State {
            name: "signin"
            PropertyChanges { target: fields; opacity: 1.0 }
            PropertyChanges { target: progress; opacity: 0.0 }
            PropertyChanges { target: signInButton; text: qsTr("Sign In") + root.lcp }
        },
        State {
            name: "signingin"
            PropertyChanges { target: fields; opacity: 0.0 }
            PropertyChanges { target: progress; opacity: 1.0 }
            PropertyChanges { target: signInButton; text: qsTr("Cancel") + root.lcp }
        },
        State {
            name: "signingout"
            PropertyChanges { target: fields; opacity: 0.0 }
            PropertyChanges { target: progress; opacity: 1.0 }
            PropertyChanges { target: signInButton; text: qsTr("Signing Out") + root.lcp }
        }
    ]

    transitions: [
        Transition {
            from: "signin"
            to: "signingin,signingout"
            // The button changes at once; the fields fade.
            PropertyAction { target: signInButton; properties: "text" }
            NumberAnimation { target: fields; property: "opacity"; duration: 350 }
            NumberAnimation { target: progress; property: "opacity"; duration: 350 }
        },
        Transition {
            from: "signingin,signingout"
            to: "signin"
            PropertyAction { target: signInButton; properties: "text" }
            SequentialAnimation {
                NumberAnimation { target: progress; property: "opacity"; duration: 200 }
                NumberAnimation { target: fields; property: "opacity"; duration: 400 }
            }
        }
    ]

    onStateChanged: {
        if (state === "signin")
            focusFirstField()
        else
            root.forceActiveFocus()
    }
}
