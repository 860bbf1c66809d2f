import QtQuick 2.15
import Kavrel 1.0

// A page that may open new windows into "holder". "windowMode" says which
// of the new-window properties are set: "both", "component" or "parent".
WebPage {
    id: page
    html: testHtml

    Item {
        id: holder
        objectName: "holder"
    }

    Component {
        id: windowComponent
        Item {
            width: 200
            height: 100
            WebView2 {
                objectName: "opened"
                width: 200
                height: 100
            }
        }
    }

    Component.onCompleted: {
        web.settings.javascriptCanOpenWindows = true
        if (windowMode == "both" || windowMode == "component")
            web.newWindowComponent = windowComponent
        if (windowMode == "both" || windowMode == "parent")
            web.newWindowParent = holder
    }
}
