import QtQuick 2.15
import "qrc:/controls/Button"

// The call-settings button below the view buttons: shown when the
// configuration offers any call service, drawn active while its menu is
// open, disabled while the session reconnects. A click opens the menu of
// call services; a badge "-" tells that calls do not reach the user as
// usual (forward always, do not disturb or remote office on); the tooltip
// names the services that are on.
Button {
    id: callSettingsButton
    objectName: "callSettingsButton"

    readonly property var helper: rootWindow.callSettingsToolbarHelper ? rootWindow.callSettingsToolbarHelper : null
    readonly property bool diverting: helper !== null
                                      && (helper.callForwardAlwaysActive || helper.doNotDisturbActive
                                          || helper.remoteOfficeActive)

    signal showTooltip(string text)
    signal hideTooltip()

    width: tavoStyle.metrics.leftPaneWidth
    height: tavoStyle.metrics.leftPaneWidth
    image_base: "qrc:/windows/MainWindow/lp_callsettings"
    useActive: true
    active: helper !== null && helper.callSettingsMenuVisible
    radius: 0
    visible: helper !== null && helper.toolbarEnabled
    enabled: helper !== null && helper.toolbarEnabled && !helper.sessionOffline

    onClicked: {
        callSettingsButton.hideTooltip()
        if (helper)
            helper.showCallSettingsMenu()
    }
    onEntered: if (helper) callSettingsButton.showTooltip(helper.getCallSettingsTooltip())
    onExited: callSettingsButton.hideTooltip()

    Rectangle {
        objectName: "callSettingsBadge"
        anchors { right: parent.right; top: parent.top }
        visible: callSettingsButton.diverting
        height: tavoStyle.metrics.badgeSize
        width: height
        radius: height / 2
        color: tavoStyle.colors.infoBadge
        border.width: tavoStyle.metrics.borderWidth
        border.color: tavoStyle.colors.infoBadgeActive

        Text {
            objectName: "callSettingsBadgeText"
            anchors.centerIn: parent
            text: "-"
            color: tavoStyle.colors.infoBadgeText
            font.family: tavoStyle.fontFamily
            font.pixelSize: tavoStyle.metrics.fontTiny
            font.bold: true
        }
    }
}
