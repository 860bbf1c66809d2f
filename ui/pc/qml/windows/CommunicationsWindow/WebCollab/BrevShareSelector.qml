import QtQuick 2.15
import "qrc:/controls/Button"

// The share source selector: one entry per display that can be shared;
// Share starts the chosen one, Cancel closes without sharing.
Rectangle {
    id: root
    objectName: "shareSelector"
    width: 360
    height: 80 + list.height + preview.height + 8
    color: tavoStyle.colors.whiteBackground

    property int chosen: 0
    // Bumped every 400 ms: the chosen display's preview is fetched again.
    property int previewTick: 0

    Text {
        id: title
        objectName: "shareSelectorTitle"
        x: 12; y: 10
        textFormat: Text.PlainText
        color: tavoStyle.colors.blackText
        font { family: tavoStyle.fontFamily; pixelSize: 14; bold: true }
        text: qsTr("Choose what to share") + rootView.languageChangeProperty
    }
    Column {
        id: list
        objectName: "shareSelectorDisplays"
        anchors { top: title.bottom; topMargin: 8; left: parent.left; leftMargin: 12; right: parent.right; rightMargin: 12 }
        spacing: 4
        Repeater {
            model: selector.displays
            delegate: Rectangle {
                objectName: "shareSelectorDisplay" + index
                width: list.width
                height: 28
                radius: 3
                color: root.chosen === index ? tavoStyle.colors.activeBackground : tavoStyle.colors.transparentBackground
                Text {
                    anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
                    textFormat: Text.PlainText
                    color: tavoStyle.colors.blackText
                    font { family: tavoStyle.fontFamily; pixelSize: 12 }
                    text: qsTr("Display %1: %2").arg(index + 1).arg(modelData)
                }
                MouseArea { anchors.fill: parent; onClicked: root.chosen = index; onDoubleClicked: selector.accept(index) }
            }
        }
    }
    Timer {
        interval: 400
        repeat: true
        running: root.visible && selector.displayIds.length > 0
        onTriggered: root.previewTick = root.previewTick + 1
    }
    Image {
        id: preview
        objectName: "shareSelectorPreview"
        anchors { top: list.bottom; topMargin: 8; horizontalCenter: parent.horizontalCenter }
        width: 240
        height: 135
        fillMode: Image.PreserveAspectFit
        asynchronous: false
        cache: false
        sourceSize { width: 240; height: 135 }
        source: selector.displayIds.length > root.chosen
                ? "image://previews/displays/" + selector.displayIds[root.chosen] + "/" + root.previewTick : ""
    }
    Row {
        anchors { right: parent.right; rightMargin: 12; bottom: parent.bottom; bottomMargin: 10 }
        spacing: 8
        TextButton {
            objectName: "shareSelectorCancel"
            label: qsTr("Cancel") + rootView.languageChangeProperty
            onClicked: selector.cancel()
        }
        TextButton {
            objectName: "shareSelectorShare"
            label: qsTr("Share") + rootView.languageChangeProperty
            enabled: selector.displays.length > 0
            onClicked: selector.accept(root.chosen)
        }
    }
}
