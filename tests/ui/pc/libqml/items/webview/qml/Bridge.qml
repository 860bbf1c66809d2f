import QtQuick 2.15
import Kavrel 1.0

// A page with the "qml" object published to its scripts, and an object that
// is in the list but has no name.
WebPage {
    id: page
    html: testHtml

    property var reports: []

    javaScriptWindowObjects: [
        QtObject {
            id: bridge
            objectName: "bridge"
            WebView2.windowObjectName: "qml"
            property string greeting: "hello from the program"
            function report(text) {
                page.reports = page.reports.concat([text])
                return "got " + text
            }
        },
        QtObject {
            objectName: "unnamed"
            property string secret: "not for pages"
        }
    ]
}
