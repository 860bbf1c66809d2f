import QtQuick 2.15

// The banner at the foot of the main window: the page at the server's
// banner address, shown once it has loaded. When it cannot be loaded a
// strip says so; a left click on it loads the page again, a right click
// opens the page's menu.
Rectangle {
    id: banner
    objectName: "banner"

    readonly property QtObject config: rootWindow.configXml
    readonly property string address: config ? config.bannerUrl : ""
    readonly property bool offered: !!config && config.bannerEnabled && address !== "" && config.bannerHeight > 0
    readonly property string lcp: rootWindow.languageChangeProperty
    // Whether the page library could be had, and the page loaded.
    property bool webViewReady: false
    property bool loaded: false
    property bool failed: false

    height: offered ? config.bannerHeight : 0
    visible: offered
    color: tavoStyle.colors.bottomBarBackground

    // Loads the page (again).
    function load() {
        failed = false
        loaded = false
        if (!webViewReady)
            webViewReady = rootWindow.ensureWebView()
        if (!webViewReady) {
            failed = true
            return
        }
        if (pageLoader.item)
            pageLoader.item.url = address
    }

    Component.onCompleted: if (offered) load()

    Loader {
        id: pageLoader
        objectName: "bannerPageLoader"
        anchors.fill: parent
        active: banner.offered && banner.webViewReady
        visible: banner.loaded && !banner.failed
        source: "BannerPage.qml"
        onLoaded: item.url = banner.address
    }
    Connections {
        target: pageLoader.item
        ignoreUnknownSignals: true
        function onLoadFinished() {
            banner.failed = false
            banner.loaded = true
        }
        function onLoadFailed() {
            banner.loaded = false
            banner.failed = true
        }
    }

    Rectangle {
        id: failureStrip
        objectName: "bannerFailure"
        anchors.fill: parent
        visible: banner.failed
        color: tavoStyle.colors.bottomBarBackground

        Text {
            objectName: "bannerFailureText"
            anchors { left: parent.left; leftMargin: 10; right: parent.right; verticalCenter: parent.verticalCenter }
            text: qsTr("Failed to load banner, click here to refresh") + banner.lcp
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: tavoStyle.colors.whiteText
            font { family: tavoStyle.fontFamily; pixelSize: 12 }
        }
        MouseArea {
            objectName: "bannerFailureArea"
            anchors.fill: parent
            acceptedButtons: Qt.LeftButton | Qt.RightButton
            cursorShape: Qt.PointingHandCursor
            onClicked: {
                console.log("click " + mouse.button)
                if (mouse.button === Qt.RightButton) {
                    if (pageLoader.item)
                        pageLoader.item.showMenu()
                } else {
                    banner.load()
                }
            }
        }
    }
}
