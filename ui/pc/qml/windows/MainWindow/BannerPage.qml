import QtQuick 2.15
import Kavrel 1.0

// The banner's page (WebView2 comes with the web view library, which the
// banner asks for before it loads this).
WebView2 {
    id: page
    objectName: "bannerWebView"
    preferredWidth: width
    preferredHeight: height
    // A right click opens the page's menu; other clicks go to the page.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.RightButton
        onClicked: page.showMenu()
    }
}
