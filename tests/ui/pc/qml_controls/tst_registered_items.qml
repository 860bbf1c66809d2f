import QtQuick 2.15
import QtTest 1.2

// The program's registered items are reachable from documents by name.
Item {
    id: scene
    width: 100
    height: 100

    TestCase {
        name: "RegisteredItems"
        when: windowShown

        function test_create_data() {
            return [
                { tag: "Pixmap", module: "Kavrel", type: "Pixmap", member: "maxSize" },
                { tag: "Menu", module: "Kavrel", type: "Menu", member: "showPopup" },
                { tag: "ToolTip", module: "Halcyra", type: "ToolTip", member: "showToolTip" },
                { tag: "Logger", module: "Halcyra", type: "Logger", member: "objectName" },
                { tag: "DragArea", module: "Kavrel", type: "DragArea", member: "mimeType" },
                { tag: "DropArea", module: "Kavrel", type: "DropArea", member: "mimeTypes" },
                { tag: "CommWinNumberSelectorComboBox", module: "Kavrel", type: "CommWinNumberSelectorComboBox", member: "setItems" },
                { tag: "SecurityClassificationMenu", module: "Kavrel", type: "SecurityClassificationMenu", member: "setInCallSecurityClassification" },
                { tag: "QmlClipboardAdapter", module: "Kavrel", type: "QmlClipboardAdapter", member: "getDialpadText" },
                { tag: "CenteredFlow", module: "Kavrel", type: "CenteredFlow", member: "objectName" },
            ]
        }
        function test_create(data) {
            var object = Qt.createQmlObject("import QtQuick 2.15; import " + data.module + " 1.0; " + data.type + " {}",
                                            scene, data.tag)
            verify(object)
            verify(object[data.member] !== undefined, data.member)
            object.destroy()
        }

        function test_webView() {
            verify(quickTestTools.ensureWebViewTypes())
            var object = Qt.createQmlObject("import QtQuick 2.15; import Kavrel 1.0; WebView2 {}", scene, "WebView2")
            verify(object)
            verify(object.evaluateJavaScript !== undefined)
            object.destroy()
        }

        function test_enums() {
            var object = Qt.createQmlObject("import QtQuick 2.15; import Halcyra 1.0; QtObject { property int id: MenuBarActionId.EAddContact }",
                                            scene, "enums")
            verify(object)
            verify(object.id > 0)
            object.destroy()
        }
    }
}
