import QtQuick 2.15

// The web button's view: the page of a direct link that shows inside the
// window ("http", "https"), else the list of links. A link that opens
// outside goes to the desktop's browser; a room link to the program.
Item {
    id: webView
    readonly property var handler: rootWindow.webButtonHandler
    readonly property var helper: rootWindow.webButtonUiHelper
    // Whether the page, rather than the list, is shown.
    property bool showBrowser: false

    // Shows a page inside the window when the web view can be had, else
    // hands the address to the desktop's browser.
    function openInside(url) {
        if (rootWindow.ensureWebView()) {
            // The helper refuses (and logs) what may not show inside.
            opened = false
            helper.openLink(url, true)
            if (opened)
                showBrowser = true
        } else {
            helper.openLink(url, false)
        }
    }
    property bool opened: false
    Connections {
        target: webView.helper
        function onUrlChanged() { webView.opened = true }
    }

    // The direct link's page; `clicked` when the web button was pressed (a
    // room link opens then only).
    function refresh(clicked) {
        if (!handler || !helper)
            return
        if (!handler.direct) {
            showBrowser = false
            return
        }
        var confUrl = handler.ConfigurationUrl()
        var targetMain = handler.targetMain && helper.delegatesLocallyAllowed(confUrl)
        if (targetMain && !helper.isTavo(confUrl))
            openInside(confUrl)
        else if (clicked && targetMain)
            helper.openLink(confUrl, true)
    }

    // A double-clicked link of the list.
    function openListLink(link) {
        var url = link.getUrl()
        var targetMain = link.getTarget() === "main" && helper.delegatesLocallyAllowed(url)
        if (targetMain && !helper.isTavo(url))
            openInside(url)
        else
            helper.openLink(url, targetMain)
    }

    // Nothing is loaded while the view is hidden.
    onVisibleChanged: if (visible) refresh(false)
    Component.onCompleted: if (visible) refresh(false)
    Connections {
        target: webView.handler
        function onChanged() {
            if (webView.visible && webView.handler.isReady && webView.handler.error === 0)
                webView.refresh(false)
        }
    }

    WebListView {
        objectName: "webListView"
        anchors.fill: parent
        visible: !webView.showBrowser
        handler: webView.handler
        onOpenLink: webView.openListLink(link)
    }
    Loader {
        id: browser
        objectName: "webBrowserLoader"
        anchors.fill: parent
        active: webView.showBrowser
        visible: webView.showBrowser
        source: "MainWindowWebView.qml"
    }
}
