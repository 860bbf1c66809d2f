// The content of the tool-tip window: the text on a dark, slightly
// transparent plate. "rootView" is the tool-tip view, which holds the text.
import QtQuick 2.15

Item {
    id: content
    width: label.implicitWidth + 10
    height: label.implicitHeight + 4

    Rectangle {
        objectName: "plate"
        anchors.fill: parent
        color: tavoStyle ? tavoStyle.colors.blackBackground : "#000000"
        opacity: 0.8
    }

    Text {
        id: label
        objectName: "label"
        anchors.centerIn: parent
        text: rootView.text
        textFormat: Text.PlainText
        font.family: tavoStyle ? tavoStyle.fontFamily : "Arial"
        font.pixelSize: 11
        color: tavoStyle ? tavoStyle.colors.whiteText : "#FFFFFF"
    }
}
