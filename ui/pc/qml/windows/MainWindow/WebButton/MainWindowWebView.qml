import QtQuick 2.15
import Kavrel 1.0
import "qrc:/controls/ScrollBar"

// The page of a web link inside the main window. It loads the helper's
// address while it is shown (nothing while hidden), keeps cookies, follows
// links inside itself, and scrolls a third of the wheel's turn.
Rectangle {
    id: page
    objectName: "mainWindowWebView"
    property alias webView: webPage
    color: tavoStyle.colors.whiteBackground

    Flickable {
        id: flick
        objectName: "webPageFlick"
        anchors.fill: parent
        contentWidth: width
        contentHeight: webPage.height
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        WebView2 {
            id: webPage
            objectName: "webPage"
            width: flick.width
            preferredWidth: flick.width
            preferredHeight: flick.height
            cookieJar: true
            dontDelegate: true
            url: page.visible && rootWindow.webButtonUiHelper ? rootWindow.webButtonUiHelper.url : ""
            onWheel: flick.contentY = Math.max(0, Math.min(flick.contentHeight - flick.height,
                                                           flick.contentY - delta / 3))
        }
    }
    ScrollBar {
        objectName: "webPageScrollBar"
        anchors { right: flick.right; top: flick.top; bottom: flick.bottom }
        flickableArea: flick
    }
}
