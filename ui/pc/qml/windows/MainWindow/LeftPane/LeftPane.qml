import QtQuick 2.15
import Kavrel 1.0

// The main window's left pane: one button per view, in the order the
// left-pane buttons model gives; at start it shows the last active view.
Column {
    id: leftPane
    objectName: "leftPaneButtons"
    spacing: 3

    readonly property var viewNames: ["contactsView", "roomsView", "historyView", "dialpadView", "directoryView",
                                      "webButtonView"]

    signal showTooltip(string text)
    signal hideTooltip()
    signal refreshWebView()

    // The configured default view, or the contacts view when that is the
    // web link itself or none is configured.
    function fallBackToDefaultView() {
        var model = rootWindow.leftpaneButtonsModel
        var name = model.getConfDefaultButtonAsString()
        var type = model.confNameToButtonType(name)
        if (name === "" || type === LeftPaneButtonsModel.WebButton)
            type = LeftPaneButtonsModel.ContactsButton
        model.lastActiveView = type
        activeView.state = viewNames[type]
    }

    function documentFor(type) {
        switch (type) {
        case LeftPaneButtonsModel.ContactsButton: return "ContactsButton.qml"
        case LeftPaneButtonsModel.RoomsButton: return "RoomsButton.qml"
        case LeftPaneButtonsModel.HistoryButton: return "HistoryViewButton.qml"
        case LeftPaneButtonsModel.WebButton: return "WebButton.qml"
        default: return "ViewButton.qml"
        }
    }

    Repeater {
        model: rootWindow.leftpaneButtonsSorted
        delegate: Loader {
            id: loader
            readonly property int type: model.buttonType
            readonly property string image: model.display
            source: leftPane.documentFor(type)
            onLoaded: {
                item.buttonType = loader.type
                item.imageBase = loader.image
                item.viewName = leftPane.viewNames[loader.type]
                if (loader.type === LeftPaneButtonsModel.DialpadButton)
                    item.objectName = "dialpadButton"
                else if (loader.type === LeftPaneButtonsModel.DirectoryButton)
                    item.objectName = "directoryButton"
            }
            Connections {
                target: loader.item
                ignoreUnknownSignals: true
                function onShowTooltip(text) { leftPane.showTooltip(text) }
                function onHideTooltip() { leftPane.hideTooltip() }
                function onFallBack() { leftPane.fallBackToDefaultView() }
                function onRefreshWebView() { leftPane.refreshWebView() }
            }
        }
    }

    CallSettingsButton {
        onShowTooltip: leftPane.showTooltip(text)
        onHideTooltip: leftPane.hideTooltip()
    }

    Component.onCompleted: {
        var view = viewNames[rootWindow.leftpaneButtonsModel.lastActiveView]
        if (view !== undefined)
            activeView.state = view
    }
}
