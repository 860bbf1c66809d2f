import QtQuick 2.15
import Kavrel 1.0

// A chat transcript as the program holds it: a web view in a flickable.
Rectangle {
    id: root
    property alias html: web.html
    property bool loaded: false

    Flickable {
        id: flick
        objectName: "flick"
        anchors.fill: parent
        contentWidth: width
        contentHeight: web.height
        clip: true

        WebView2 {
            id: web
            objectName: "web"
            width: flick.width
            preferredWidth: flick.width
            preferredHeight: flick.height
            pressGrabTime: 0
            onLoadFinished: root.loaded = true
        }
    }
}
