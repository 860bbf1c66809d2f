import QtQuick 2.15
import Kavrel 1.0
import Halcyra 1.0
import "qrc:/controls/Button"
import "qrc:/controls/VolumeSlider"
import "qrc:/js/logging.js" as LogHelper

// The footer's buttons at the right: mute (with a call; it acts while the
// call carries sound), the volume (with a call and a volume helper), the
// dial pad (with a call; a click within 250 ms of the dial pad opening or
// closing by itself only dismisses the click) and the options menu.
Row {
    id: buttons
    objectName: "footerButtons"

    // The footer's shared tooltip (showToolTip(text), hideToolTip()).
    property var tooltip: null
    property int dialpadGuardMs: 250

    readonly property var call: rootWindow.session ? rootWindow.session.call : null
    readonly property int callState: call ? call.state : Call.NotInACall
    readonly property bool hasCall: !!call
    readonly property bool muteEnabled: hasCall && (callState === Call.InACall || callState === Call.InConference)
                                        && call.enableSoundControls
    property bool dialpadGuard: false

    function showTip(text) { if (tooltip) tooltip.showToolTip(text + rootWindow.languageChangeProperty) }
    function hideTip() { if (tooltip) tooltip.hideToolTip() }

    Logger { id: logger }
    onMuteEnabledChanged: console.log(LogHelper.encode(logger, Logger.ETrace, "FooterButtons: mute enabled: " + muteEnabled,
        LogHelper.context(function(){ try { _; } catch (e) { return e; }}())))

    // The dial pad opened or closed (the button's picture changed): clicks
    // that follow at once meant the old state.
    function dialpadActivationChanged() {
        dialpadGuard = true
        dialpadTimer.restart()
    }
    Timer {
        id: dialpadTimer
        interval: buttons.dialpadGuardMs
        onTriggered: buttons.dialpadGuard = false
    }

    spacing: 4

    Button {
        id: mute
        objectName: "footerMuteButton"
        anchors.verticalCenter: parent.verticalCenter
        width: visible ? 30 : 0
        height: 30
        visible: buttons.hasCall
        enabled: buttons.muteEnabled
        useActive: true
        active: buttons.hasCall && buttons.call.microphoneMuted
        image_base: "qrc:/windows/CommunicationsWindow/Footer/mute"
        onClicked: {
            if (active)
                buttons.call.unmuteMicrophone()
            else
                buttons.call.muteMicrophone()
        }
        onEntered: buttons.showTip(active ? qsTr("Unmute Microphone") : qsTr("Mute Microphone"))
        onExited: buttons.hideTip()
    }
    VolumeSlider {
        id: volume
        objectName: "footerVolumeSlider"
        anchors.verticalCenter: parent.verticalCenter
        width: 80
        visible: buttons.hasCall && typeof mediaVolumeHelper !== "undefined" && !!mediaVolumeHelper
        value: visible ? mediaVolumeHelper.systemVolume : 0
        muted: visible && mediaVolumeHelper.systemMute
        onMoved: mediaVolumeHelper.setSystemVolume(Math.round(value))
    }
    Button {
        id: dialpad
        objectName: "footerDialpadButton"
        anchors.verticalCenter: parent.verticalCenter
        width: visible ? 30 : 0
        height: 30
        visible: buttons.hasCall
        useActive: true
        active: rootWindow.dialpadVisible
        onActiveChanged: buttons.dialpadActivationChanged()
        image_base: "qrc:/windows/CommunicationsWindow/Footer/dialpad"
        onClicked: {
            if (buttons.dialpadGuard)
                return
            rootWindow.dialpadVisible = !rootWindow.dialpadVisible
        }
        onEntered: buttons.showTip(qsTr("Dialpad"))
        onExited: buttons.hideTip()
    }
    Button {
        id: options
        objectName: "footerOptionsButton"
        anchors.verticalCenter: parent.verticalCenter
        width: visible ? 30 : 0
        height: 30
        useActive: true
        active: rootWindow.optionsMenuVisible
        image_base: "qrc:/windows/CommunicationsWindow/Footer/options"
        onClicked: rootWindow.showOptionsMenu()
        onEntered: buttons.showTip(qsTr("Options"))
        onExited: buttons.hideTip()
    }
}
