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

    implicitWidth: indicator.width + 8 + label.implicitWidth
    implicitHeight: 20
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
        radius: 3
        anchors.verticalCenter: parent.verticalCenter
        color: box.checked ? tavoStyle.colors.loginHighlightText : tavoStyle.colors.inputFieldBackground
        border.width: box.activeFocus ? 2 : 1
        border.color: box.activeFocus || box.checked ? tavoStyle.colors.loginHighlightText
                                                       : tavoStyle.colors.loginDivider

        // The tick: two strokes.
        Item {
            anchors.fill: parent
            visible: box.checked
            Rectangle {
                x: 3; y: 8
                width: 5; height: 2
                radius: 1
                rotation: 45
                transformOrigin: Item.Left
                color: tavoStyle.colors.whiteText
            }
            Rectangle {
                x: 6; y: 11
                width: 9; height: 2
                radius: 1
                rotation: -50
                transformOrigin: Item.Left
                color: tavoStyle.colors.whiteText
            }
        }
    }

    Text {
        id: label
        anchors.left: indicator.right
        anchors.leftMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        text: box.text
        font.family: tavoStyle.fontFamily
        font.pixelSize: tavoStyle.metrics.fontLabel
        color: tavoStyle.colors.loginDarkText
    }

    Rectangle {
        // Focus ring around the label, for keyboard users.
        anchors.fill: label
        anchors.margins: -2
        color: "transparent"
        radius: 2
        border.width: 1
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
