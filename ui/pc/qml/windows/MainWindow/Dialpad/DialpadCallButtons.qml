import QtQuick 2.15
import Kavrel 1.0
import "qrc:/controls/Button"

// The call buttons under the dial pad, one per row of the dial-pad buttons
// model: the default action wide in the middle, the others beside it.
Row {
    id: callButtons

    property int areaWidth: 0
    property bool inCall: false
    property var toolTip: null
    readonly property int sideWidth: Math.floor(areaWidth / 3 * 0.7)
    readonly property int count: buttons.count

    // The button's action should run on the number field's text.
    signal actionClicked(int actionId)

    spacing: 1

    Repeater {
        id: buttons
        model: typeof rootWindow.dialpadButtonsModel !== "undefined" ? rootWindow.dialpadButtonsModel : null
        delegate: Button {
            readonly property int actionId: model.actionId
            objectName: actionId === 4 ? "dialpadCallButton" : actionId === 5 ? "dialpadPhoneCallButton"
                                                                                 : "dialpadVideoCallButton"
            width: model.isDefaultAction ? callButtons.areaWidth - 2 * callButtons.sideWidth - 2
                                         : callButtons.sideWidth
            height: callButtons.height
            radius: 0
            image_base: actionId === 4 ? "qrc:/windows/MainWindow/Dialpad/call"
                        : actionId === 5 ? "qrc:/windows/MainWindow/Dialpad/dapi_call"
                        : "qrc:/windows/MainWindow/Dialpad/videocall"
            enabled: !callButtons.inCall && model.actionEnabled
            color: model.isDefaultAction
                   ? (pressed ? tavoStyle.colors.dialpadPrimaryActiveColor
                              : hovered ? tavoStyle.colors.dialpadPrimaryHoverButton
                                        : tavoStyle.colors.dialpadPrimaryButton)
                   : (pressed ? tavoStyle.colors.dialpadSecondaryActiveColor
                              : hovered ? tavoStyle.colors.dialpadSecondaryHoverButton
                                        : tavoStyle.colors.dialpadSecondaryButton)
            onClicked: callButtons.actionClicked(actionId)
            onEntered: if (callButtons.toolTip)
                           callButtons.toolTip.showToolTip(qmlHelper.getTooltip(actionId, rootWindow.dialpadActionsProvider))
            onExited: if (callButtons.toolTip) callButtons.toolTip.hideToolTip()
        }
    }
}
