import QtQuick 2.15
import "qrc:/controls/CheckBox"

// An on/off page of one service (Do Not Disturb, Hide Number). Each entry
// reads the service's state, or fetches it when it was never fetched; a
// click pushes the new state, and a refused push is reported and the
// service's own state shown again.
Item {
    id: page

    property string serviceName: ""
    property string serviceDescUI: ""
    property string checkboxTextUI: ""
    property var obj: null
    // What the service object's next answer is for: "fetch" or "push".
    property string listening: ""

    signal errorMessage(string str)

    function suffix(errorStr) {
        return errorStr ? ": " + errorStr : ""
    }

    function showState() {
        checkbox.visible = obj.getState() >= 0
        checkbox.checked = obj.getState() === 1
        message.text = ""
    }

    function pageActivated() {
        checkbox.visible = false
        obj = container.serviceByName(serviceName)
        if (!obj) {
            message.text = qsTr("Service is not available for this account") + rootWindow.languageChangeProperty
        } else if (obj.getActivity() === 0 && obj.getState() === -1) {
            listening = "fetch"
            message.text = qsTr("Fetching service state...") + rootWindow.languageChangeProperty
            obj.fetch()
        } else {
            showState()
        }
    }

    width: 376
    height: 390

    Connections {
        target: page.obj
        ignoreUnknownSignals: true
        function onReady() {
            page.listening = ""
            page.showState()
        }
        function onError(error_str) {
            if (page.listening === "push") {
                page.listening = "fetch"
                page.obj.rollback()
                page.showState()
                page.errorMessage(qsTr("Service update error") + page.suffix(error_str))
                return
            }
            page.listening = ""
            var text = qsTr("Service fetch error") + page.suffix(error_str)
            message.text = text
            checkbox.visible = false
            page.errorMessage(text)
        }
    }

    Text {
        id: description
        objectName: page.objectName + "Description"
        anchors { left: parent.left; leftMargin: 17; right: parent.right; rightMargin: 17; top: parent.top; topMargin: 15 }
        text: page.serviceDescUI
        wrapMode: Text.WordWrap
        color: tavoStyle.colors.darkText
        font { family: tavoStyle.fontFamily; pixelSize: 12 }
    }

    Checkbox {
        id: checkbox
        objectName: page.objectName + "CheckBox"
        anchors { left: description.left; top: description.bottom; topMargin: 30 }
        visible: false
        label: page.checkboxTextUI
        onClicked: {
            if (!page.obj)
                return
            page.listening = "push"
            page.obj.setState(checked ? 1 : 0)
            page.obj.push()
        }
    }

    Text {
        id: message
        objectName: page.objectName + "Message"
        anchors { left: description.left; right: description.right; top: description.bottom; topMargin: 30 }
        visible: !checkbox.visible
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: tavoStyle.colors.mediumText
        font { family: tavoStyle.fontFamily; pixelSize: 12 }
    }
}
