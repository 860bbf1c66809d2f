import QtQuick 2.15

// One figure of the call's statistics: its name and its value.
Row {
    property string label: ""
    property string value: ""
    spacing: tavoStyle.metrics.controlSpacing
    Text {
        width: 200
        text: parent.label
        color: tavoStyle.colors.mediumText
        font { family: tavoStyle.fontFamily; pixelSize: tavoStyle.metrics.fontLabel }
    }
    Text {
        objectName: parent.objectName + "Value"
        text: parent.value
        textFormat: Text.PlainText
        color: tavoStyle.colors.darkText
        font { family: "monospace"; pixelSize: tavoStyle.metrics.fontLabel }
    }
}
