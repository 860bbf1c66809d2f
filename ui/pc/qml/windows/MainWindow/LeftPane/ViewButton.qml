import QtQuick 2.15
import Kavrel 1.0
import "qrc:/controls/Button"

// A left-pane button that shows one view of the main window: active while
// that view shows; a left click shows it and makes it the last active view.
Button {
    id: viewButton

    property int buttonType: 0
    property string viewName: ""
    property string imageBase: ""
    property string toolTipText: rootWindow.leftpaneButtonsModel.getToolTip(buttonType) + rootWindow.languageChangeProperty
    readonly property bool viewActive: activeView.state === viewName

    signal showTooltip(string text)
    signal hideTooltip()
    signal rightClicked()
    // A left click that the button handles itself (the view is not switched).
    property bool switchesView: true
    signal leftClicked()

    width: tavoStyle.metrics.leftPaneWidth
    height: tavoStyle.metrics.leftPaneWidth
    image_base: imageBase
    useActive: true
    active: viewActive
    radius: 0

    onClicked: {
        if (mouse && mouse.button === Qt.RightButton) {
            viewButton.rightClicked()
            return
        }
        if (viewButton.switchesView) {
            activeView.state = viewButton.viewName
            rootWindow.leftpaneButtonsModel.lastActiveView = viewButton.buttonType
        }
        viewButton.leftClicked()
    }
    onEntered: viewButton.showTooltip(viewButton.toolTipText)
    onExited: viewButton.hideTooltip()
}
