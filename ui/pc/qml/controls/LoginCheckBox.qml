import QtQuick 2.15

// A check box of the login screen: a box with a tick and its label. Space
// toggles it while it has the focus; a click on box or label toggles it too.
FocusScope {
    id: box

    property bool checked: false
    property string text: ""

    // The user asks for the other state; the owner writes `checked` (usually
    // through the property it is bound to).
    signal toggled(bool checked)
    signal tabPressed()
    signal backtabPressed()
    signal returnPressed()

    implicitWidth: indicator.width + tavoStyle.metrics.loginCheckSpacing + label.implicitWidth
    implicitHeight: tavoStyle.metrics.loginCheckBoxHeight
    opacity: enabled ? 1.0 : 0.45

    function toggle() {
        if (enabled)
            toggled(!checked)
    }

    Keys.onSpacePressed: toggle()
    Keys.onTabPressed: tabPressed()
    Keys.onBacktabPressed: backtabPressed()
    Keys.onReturnPressed: returnPressed()
    Keys.onEnterPressed: returnPressed()

    Rectangle {
        id: indicator
        width: tavoStyle.metrics.checkBoxSize
        height: tavoStyle.metrics.checkBoxSize
        radius: tavoStyle.metrics.controlRadius
        anchors.verticalCenter: parent.verticalCenter
        color: box.checked ? tavoStyle.colors.loginHighlightText : tavoStyle.colors.inputFieldBackground
        border.width: box.activeFocus ? tavoStyle.metrics.focusBorderWidth : tavoStyle.metrics.borderWidth
        border.color: box.activeFocus || box.checked ? tavoStyle.colors.loginHighlightText
                                                       : tavoStyle.colors.loginDivider

        // The tick: two strokes.
        Item {
            anchors.fill: parent
            visible: box.checked
            Rectangle {
                x: tavoStyle.metrics.tickShortX; y: tavoStyle.metrics.tickShortY
                width: tavoStyle.metrics.tickShortLength; height: tavoStyle.metrics.tickStroke
                radius: height / 2
                rotation: 45
                transformOrigin: Item.Left
                color: tavoStyle.colors.whiteText
            }
            Rectangle {
                x: tavoStyle.metrics.tickLongX; y: tavoStyle.metrics.tickLongY
                width: tavoStyle.metrics.tickLongLength; height: tavoStyle.metrics.tickStroke
                radius: height / 2
                rotation: -50
                transformOrigin: Item.Left
                color: tavoStyle.colors.whiteText
            }
        }
    }

    Text {
        id: label
        anchors.left: indicator.right
        anchors.leftMargin: tavoStyle.metrics.loginCheckSpacing
        anchors.verticalCenter: parent.verticalCenter
        text: box.text
        font.family: tavoStyle.fontFamily
        font.pixelSize: tavoStyle.metrics.fontLabel
        color: tavoStyle.colors.loginDarkText
    }

    Rectangle {
        // Focus ring around the label, for keyboard users.
        anchors.fill: label
        anchors.margins: -tavoStyle.metrics.focusRingOffset
        color: tavoStyle.colors.transparentBackground
        radius: tavoStyle.metrics.focusRingRadius
        border.width: tavoStyle.metrics.focusFrameWidth
        border.color: tavoStyle.colors.loginHighlightText
        visible: box.activeFocus
        opacity: 0.6
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: {
            box.forceActiveFocus()
            box.toggle()
        }
    }
}
