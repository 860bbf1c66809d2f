import QtQuick 2.15
import Halcyra 1.0
import "qrc:/controls/Button"

// The call-settings window: the tabs of the account's services on the
// left, the chosen page on the right, the shade while a request runs and
// the message box. The window ("dialog") gives the tabs ("menuHeaders")
// and the controllers ("ss_ctrl2", "ov_controller", "sim_ring_controller");
// the pages talk to the controllers themselves.
Rectangle {
    id: container
    objectName: "callSettingsRoot"

    property bool authfailed: false
    // A delete confirmation of the Anywhere page is open.
    property bool deleteQuestionOpen: false
    readonly property var windowObject: typeof dialog === "undefined" ? null : dialog

    signal changePage(int pageNumber)
    signal closeClicked()
    signal positionChanged(real x_pos, real y_pos)
    signal addLocation(string newLocation)
    signal saveLocation(int index, bool isNewLocation)
    signal saveLocations()
    signal fetchLocationDetails(int index)
    signal saveCFUServiceData(bool active, string phoneNumber)
    signal saveCFBServiceData(bool active, string phoneNumber)
    signal saveCFNRcServiceData(bool active, string phoneNumber)
    signal saveCFNRServiceData(bool active, string phoneNumber)
    signal saveOVROServiceData(bool isActive, string targetPhone)
    signal saveDNDServiceData(bool active)
    signal saveCLIDBlockData(bool active)
    // The page shown is told by the item's stateChanged(string state).

    // A service of the account by its name; null when it has none.
    function serviceByName(name) {
        var controller = typeof ss_ctrl2 === "undefined" ? null : ss_ctrl2
        if (!controller)
            return null
        var service = controller.getServiceByName(name)
        return service ? service : null
    }

    function fShowMessageBox(message) {
        if (!messageBox.visible) {
            messageBox.title = qsTr("Server Error") + rootWindow.languageChangeProperty
            messageBox.message = message
            messageBox.emitCloseSignal = true
            messageBox.fExpanding(false)
        }
        console.log("Dapi server error: " + message)
    }

    function showWindowMessage(message) {
        if (message === qsTr("Authentication failed")) {
            shade.showActivityIndicator = false
            authfailed = true
        }
        fShowMessageBox(message)
    }

    function showDeleteConfirmation(title, message) {
        shade.showActivityIndicator = false
        shade.opacity = 1
        messageBox.title = title
        messageBox.message = message
        deleteQuestionOpen = true
        messageBox.fExpanding(true)
    }

    readonly property var pageOfState: ({
        "orvantaAnywhere": anywherePage, "remoteOffice": remoteOfficePage, "callForwarding": forwardingPage,
        "doNotDisturb": doNotDisturbPage, "hideNumber": hideNumberPage, "simultaneousRingPersonal": simRingPage
    })
    readonly property var stateOfPage: ["orvantaAnywhere", "remoteOffice", "callForwarding", "doNotDisturb",
                                        "hideNumber", "simultaneousRingPersonal"]

    onChangePage: {
        var before = state
        if (pageNumber >= 0 && pageNumber < stateOfPage.length) {
            var page = pageOfState[stateOfPage[pageNumber]]
            // A page other than Anywhere is made when it is first chosen.
            if (page.active === false)
                page.active = true
            state = stateOfPage[pageNumber]
            var shown = page.item !== undefined ? page.item : page
            if (shown && shown.pageActivated)
                shown.pageActivated()
        }
        // A change of state tells it itself; the page is told every time.
        if (state === before)
            stateChanged(state)
    }

    width: 625
    height: 450
    color: tavoStyle.colors.whiteBackground

    Connections {
        target: container.windowObject
        ignoreUnknownSignals: true
        function onUnblockUi() {
            if (!messageBox.visible)
                shade.opacity = 0
        }
        // A failure the page that asked reports itself ("Service update
        // error") is told first; the window's text of it then only goes to
        // the log.
        function onShowErrorMessage(message) {
            Qt.callLater(container.showWindowMessage, message)
        }
        function onChangeTab(tab, tabIndex) {
            container.changePage(tab)
            tabList.currentIndex = tabIndex
        }
    }

    // The top strip: the title, the window moves by dragging it; the close button.
    MouseArea {
        id: dragArea
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 30
        property point last
        onPressed: last = mapToGlobal(mouse.x, mouse.y)
        onPositionChanged: {
            var now = mapToGlobal(mouse.x, mouse.y)
            rootWindow.moveBy(now.x - last.x, now.y - last.y)
            last = now
        }
    }
    Text {
        anchors { left: parent.left; leftMargin: 16; verticalCenter: dragArea.verticalCenter }
        text: qsTr("Call Settings") + rootWindow.languageChangeProperty
        color: tavoStyle.colors.darkText
        font { family: tavoStyle.fontFamily; pixelSize: tavoStyle.metrics.fontLabel; bold: true }
    }
    TextButton {
        objectName: "closeButton"
        anchors { right: parent.right; rightMargin: 12; verticalCenter: dragArea.verticalCenter }
        height: 22
        label: qsTr("Close") + rootWindow.languageChangeProperty
        onClicked: rootWindow.close()
    }

    Rectangle {
        id: frame
        anchors { fill: parent; margins: 8; topMargin: 30 }
        radius: 15
        color: tavoStyle.colors.whiteBackground

        Rectangle {
            id: tabArea
            anchors { left: parent.left; leftMargin: 4; top: parent.top; topMargin: 6; bottom: parent.bottom; bottomMargin: 7 }
            width: 200
            color: tavoStyle.colors.whiteBackground

            ListView {
                id: tabList
                objectName: "tabList"
                anchors.fill: parent
                interactive: false
                boundsBehavior: Flickable.StopAtBounds
                model: typeof menuHeaders === "undefined" ? null : menuHeaders
                // Each tab shows itself chosen (MenuItem.selected): a highlight
                // that follows the current row stayed behind on the first tab.
                delegate: MenuItem {}
            }
        }

        Rectangle {
            id: pageArea
            objectName: "pageArea"
            anchors { left: tabArea.right; right: parent.right; rightMargin: 4; top: parent.top; topMargin: 6; bottom: parent.bottom; bottomMargin: 7 }
            color: tavoStyle.colors.lightBackground

            OrvantaAnywhere {
                id: anywherePage
                objectName: "orvantaAnywherePage"
                anchors.fill: parent
                opacity: 0
                visible: opacity !== 0
                onShowDeleteConfirmation: container.showDeleteConfirmation(title, message)
                onShade: {
                    shade.showActivityIndicator = true
                    shade.opacity = on ? 1 : 0
                }
            }
            // The other pages: each is made when it is first chosen (a
            // Loader named as its page, fading in and out as the page did;
            // the page inside keeps the same name for its own parts' names).
            Loader {
                id: remoteOfficePage
                objectName: "remoteOfficePage"
                anchors.fill: parent
                active: false
                opacity: 0
                visible: opacity !== 0
                sourceComponent: RemoteOffice {
                    objectName: "remoteOfficePage"
                    onErrorMessage: container.fShowMessageBox(str)
                    onShowTooltip: toolTip.showToolTip(str)
                    onHideTooltip: toolTip.hideToolTip()
                }
            }
            Loader {
                id: forwardingPage
                objectName: "forwardingPage"
                anchors.fill: parent
                active: false
                opacity: 0
                visible: opacity !== 0
                sourceComponent: Forwarding {
                    objectName: "forwardingPage"
                    onErrorMessage: container.fShowMessageBox(str)
                    onShowTooltip: toolTip.showToolTip(str)
                    onHideTooltip: toolTip.hideToolTip()
                }
            }
            Loader {
                id: doNotDisturbPage
                objectName: "doNotDisturbPage"
                anchors.fill: parent
                active: false
                opacity: 0
                visible: opacity !== 0
                sourceComponent: ServicePageSimple {
                    objectName: "doNotDisturbPage"
                    serviceName: "Do Not Disturb"
                    serviceDescUI: qsTr("If you activate this service all calls will be blocked by the server. You can forward all or some calls if you choose to use other call forwarding services.") + rootWindow.languageChangeProperty
                    checkboxTextUI: qsTr("Enabled") + rootWindow.languageChangeProperty
                    onErrorMessage: container.fShowMessageBox(str)
                }
            }
            Loader {
                id: hideNumberPage
                objectName: "hideNumberPage"
                anchors.fill: parent
                active: false
                opacity: 0
                visible: opacity !== 0
                sourceComponent: ServicePageSimple {
                    objectName: "hideNumberPage"
                    serviceName: "Calling Line ID Delivery Blocking"
                    serviceDescUI: qsTr("You can hide or display your number when calling/ communicating with other parties or contacts. Enable to hide number and disable to show number.") + rootWindow.languageChangeProperty
                    checkboxTextUI: qsTr("Enable to hide number") + rootWindow.languageChangeProperty
                    onErrorMessage: container.fShowMessageBox(str)
                }
            }
            Loader {
                id: simRingPage
                objectName: "simultaneousRingPage"
                anchors.fill: parent
                active: false
                opacity: 0
                visible: opacity !== 0
                sourceComponent: SimultaneousRingService {
                    objectName: "simultaneousRingPage"
                }
            }
        }
    }

    states: [
        State { name: "orvantaAnywhere"; PropertyChanges { target: anywherePage; opacity: 1 } },
        State { name: "remoteOffice"; PropertyChanges { target: remoteOfficePage; opacity: 1 } },
        State { name: "callForwarding"; PropertyChanges { target: forwardingPage; opacity: 1 } },
        State { name: "doNotDisturb"; PropertyChanges { target: doNotDisturbPage; opacity: 1 } },
        State { name: "hideNumber"; PropertyChanges { target: hideNumberPage; opacity: 1 } },
        State { name: "simultaneousRingPersonal"; PropertyChanges { target: simRingPage; opacity: 1 } }
    ]
    transitions: Transition {
        NumberAnimation { properties: "opacity"; duration: 500; easing.type: Easing.InOutQuad }
    }

    ShadowingActivity {
        id: shade
        opacity: 1
    }

    Popup2Buttons {
        id: messageBox
        anchors.centerIn: parent
        onButtonClicked: {
            shade.opacity = 0
            if (container.deleteQuestionOpen) {
                container.deleteQuestionOpen = false
                anywherePage.deleteAnswered(number)
            }
        }
        onClosed: {
            if (container.authfailed)
                container.windowObject.close()
        }
    }

    ToolTip {
        id: toolTip
        objectName: "callSettingsToolTip"
    }
}
