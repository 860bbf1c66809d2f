import QtQuick 2.15
import Kavrel 1.0
import "qrc:/controls/Button"

// The buttons of a call in the list of active communications: hang up,
// mute, hold, transfer, conference and park, each bound to the session's
// action of the communications window's menu actions.
Row {
    id: buttons

    property var session: null
    readonly property var call: session ? session.call : null
    readonly property bool dapi: call !== null && (call.type === Call.Dapi || call.type === Call.DapiConference)
    readonly property bool hasMenuHandler: typeof menuHandler !== "undefined" && menuHandler !== null
    // The communications window's actions (their numbers in its menu actions).
    readonly property int endAction: 0
    readonly property int muteAction: 1
    readonly property int holdAction: 2
    readonly property int transferAction: 3
    readonly property int conferenceAction: 5
    readonly property int parkAction: 7
    // The core library's transfer action, for the transfer button's offer.
    readonly property int coreTransferAction: 29

    signal showTooltip(string text)
    signal hideTooltip()

    spacing: 3

    function action(id) {
        return hasMenuHandler && session ? menuHandler.getCommsWindowAction(session, id) : null
    }

    component CallButton: Button {
        property var action: null
        property string tip: ""
        width: 20
        height: 20
        useActive: true
        useSourceSize: true
        sourceWidth: 20
        sourceHeight: 20
        visible: action !== null && action.visible !== false
        enabled: action !== null && action.enabled
        onEntered: buttons.showTooltip(tip)
        onExited: buttons.hideTooltip()
    }

    CallButton {
        id: hangUp
        objectName: "callButtonHangUp"
        // Hanging up is offered for every call the row shows.
        visible: buttons.call !== null
        enabled: buttons.call !== null && (action === null || action.enabled)
        action: buttons.action(buttons.endAction)
        image_base: buttons.dapi ? "qrc:/windows/MainWindow/ActiveCommunications/activecommunication_end_deskphone"
                                 : "qrc:/windows/MainWindow/ActiveCommunications/activecommunication_end"
        tip: qsTr("Hang Up")
        onClicked: {
            buttons.hideTooltip()
            if (buttons.call)
                buttons.call.close()
        }
    }
    CallButton {
        objectName: "callButtonMute"
        action: buttons.action(buttons.muteAction)
        active: buttons.call !== null && buttons.call.microphoneMuted
        image_base: "qrc:/windows/MainWindow/ActiveCommunications/activecommunication_mute"
        tip: active ? qsTr("Unmute Microphone") : qsTr("Mute Microphone")
        onClicked: if (action) action.trigger()
    }
    CallButton {
        objectName: "callButtonHold"
        action: buttons.action(buttons.holdAction)
        active: buttons.call !== null && (buttons.call.state === Call.OnHold || buttons.call.state === Call.OnHoldBoth)
        image_base: "qrc:/windows/MainWindow/ActiveCommunications/activecommunication_hold"
        tip: active ? qsTr("Unhold") : qsTr("Hold")
        onClicked: if (action) action.trigger()
    }
    CallButton {
        objectName: "callButtonTransfer"
        action: buttons.action(buttons.transferAction)
        visible: action !== null && buttons.hasMenuHandler && menuHandler.getButtonEnabled(buttons.coreTransferAction)
        image_base: "qrc:/windows/MainWindow/ActiveCommunications/activecommunication_transfer"
        tip: qsTr("Click to Transfer Call")
        onClicked: {
            if (buttons.call && buttons.call.isExecutive)
                menuHandler.showExecutiveCallTransferMenu(buttons.session)
            else if (action)
                action.trigger()
        }
    }
    CallButton {
        objectName: "callButtonConference"
        action: buttons.action(buttons.conferenceAction)
        image_base: "qrc:/windows/MainWindow/ActiveCommunications/activecommunication_conference"
        tip: qsTr("Add People")
        onClicked: if (action) action.trigger()
    }
    CallButton {
        objectName: "callButtonPark"
        action: buttons.action(buttons.parkAction)
        image_base: "qrc:/windows/MainWindow/ActiveCommunications/activecommunication_park"
        tip: qsTr("Click to Park Call")
        onClicked: if (action) action.trigger()
    }
}
