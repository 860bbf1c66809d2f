import QtQuick 2.15
import Kavrel 1.0

// A web view in a flickable, as the program's documents hold it. It counts
// what the view signals; the documents of the tests set what it shows.
Rectangle {
    id: root
    width: 400
    height: 300
    color: "#808080"

    property var statuses: []
    property int finished: 0
    property int failed: 0
    property int pressed: 0
    property int released: 0
    property int moved: 0
    property int htmlChanges: 0
    property var wheels: []
    property var alerts: []
    property alias flick: flick
    property alias web: web
    property alias url: web.url
    property alias html: web.html
    property alias cookieJar: web.cookieJar
    property alias dontDelegate: web.dontDelegate
    property alias pressGrabTime: web.pressGrabTime
    property alias javaScriptWindowObjects: web.javaScriptWindowObjects

    Flickable {
        id: flick
        objectName: "flick"
        anchors.fill: parent
        contentWidth: web.width
        contentHeight: web.height
        clip: true

        WebView2 {
            id: web
            objectName: "web"
            width: flick.width
            preferredWidth: flick.width
            preferredHeight: flick.height
            onStatusChanged: root.statuses = root.statuses.concat([status])
            onLoadFinished: root.finished++
            onLoadFailed: root.failed++
            onMousePressed: root.pressed++
            onMouseReleased: root.released++
            onMouseMoved: root.moved++
            onAlert: root.alerts = root.alerts.concat([message])
            onHtmlChanged: root.htmlChanges++
            // The documents scroll the page themselves.
            onWheel: {
                root.wheels = root.wheels.concat([[delta, orientation]])
                flick.contentY = Math.max(0, Math.min(flick.contentHeight - flick.height, flick.contentY - delta / 3))
            }
        }
    }
}
