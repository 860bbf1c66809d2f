import QtQuick 2.15

// The web link's button. Links that open inside the window show the web
// view; a link that opens outside goes to the desktop's browser; a room
// link opens the room. Without a web-link handler (or before it is ready,
// or after an error) the button is disabled.
ViewButton {
    id: webButton
    objectName: "webButton"
    viewName: "webButtonView"

    readonly property var handler: rootWindow.webButtonHandler
    readonly property var helper: rootWindow.webButtonUiHelper
    // Read again whenever the handler changes (its `direct` notifies).
    readonly property string confUrl: handler && handler.direct ? handler.ConfigurationUrl() : ""
    readonly property bool directExternal: handler !== null && helper !== null && handler.direct
                                           && (!handler.targetMain || !helper.delegatesLocallyAllowed(confUrl))
    readonly property int error: handler ? handler.error : 0

    signal fallBack()
    signal refreshWebView()

    enabled: handler !== null && helper !== null && handler.isReady && handler.error === 0
    toolTipText: (handler && handler.tooltip !== "" ? handler.tooltip : (helper ? helper.getTooltip(error) : ""))
                 + rootWindow.languageChangeProperty
    switchesView: !directExternal && !(helper && helper.isTavo(confUrl))

    onLeftClicked: {
        if (directExternal)
            helper.openLink(confUrl, handler.targetMain && helper.delegatesLocallyAllowed(confUrl))
        else if (helper.isTavo(confUrl))
            helper.openLink(confUrl, true)
        else
            webButton.refreshWebView()
    }
    onErrorChanged: {
        if (error !== 0 && rootWindow.leftpaneButtonsModel.lastActiveView === buttonType)
            webButton.fallBack()
    }
    Component.onCompleted: {
        if (directExternal && rootWindow.leftpaneButtonsModel.lastActiveView === buttonType) {
            helper.openLink(confUrl, false)
            Qt.callLater(webButton.fallBack)
        }
    }
}
