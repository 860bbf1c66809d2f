import QtQuick 2.15

// A check box with a label. A click, or Space with the keyboard focus,
// toggles `checked` and then emits clicked().
Item {
    id: checkbox

    property string label: ""
    property bool checked: false
    property bool textWrapping: false
    property color textColor: tavoStyle.colors.darkText

    readonly property bool hovered: mouseArea.containsMouse

    signal clicked()

    function toggle() {
        checked = !checked
        clicked()
    }

    implicitWidth: box.width + tavoStyle.metrics.controlSpacing + labelText.implicitWidth
    implicitHeight: Math.max(box.height, labelText.implicitHeight)
    opacity: enabled ? 1 : (tavoStyle.metrics.disabledOpacityPercent / 100)
    activeFocusOnTab: enabled

    Rectangle {
        id: box
        objectName: "checkBox"
        anchors.left: parent.left
        anchors.top: parent.top
        width: tavoStyle.metrics.checkBoxSize
        height: width
        radius: tavoStyle.metrics.controlRadius
        color: checkbox.checked ? tavoStyle.colors.defaultButton : tavoStyle.colors.inputFieldBackground
        border.width: checkbox.activeFocus ? 2 * tavoStyle.metrics.borderWidth : tavoStyle.metrics.borderWidth
        border.color: checkbox.activeFocus || checkbox.hovered ? tavoStyle.colors.defaultButton
                                                               : tavoStyle.colors.darkDivider
        Text {
            anchors.centerIn: parent
            visible: checkbox.checked
            text: "\u2713"
            color: tavoStyle.colors.whiteText
            font.family: tavoStyle.fontFamily
            font.pixelSize: tavoStyle.metrics.fontLabel
            font.bold: true
        }
    }

    Text {
        id: labelText
        objectName: "checkBoxLabel"
        anchors.left: box.right
        anchors.leftMargin: tavoStyle.metrics.controlSpacing
        anchors.right: checkbox.textWrapping ? parent.right : undefined
        anchors.verticalCenter: checkbox.textWrapping ? undefined : box.verticalCenter
        anchors.top: checkbox.textWrapping ? parent.top : undefined
        text: checkbox.label
        wrapMode: checkbox.textWrapping ? Text.WordWrap : Text.NoWrap
        color: checkbox.textColor
        font.family: tavoStyle.fontFamily
        font.pixelSize: tavoStyle.metrics.fontLabel
    }

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        hoverEnabled: true
        enabled: checkbox.enabled
        cursorShape: Qt.PointingHandCursor
        onClicked: checkbox.toggle()
    }

    Keys.onSpacePressed: checkbox.toggle()
}
