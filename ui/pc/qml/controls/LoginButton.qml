import QtQuick 2.15

// The main button of the login screen.
Rectangle {
    id: button

    property string text: ""
    // The width of the text alone; a narrower button elides it.
    readonly property real textWidth: label.implicitWidth
    signal clicked()

    // With the focus, Space, Return and Enter press it.
    function press() {
        if (enabled)
            clicked()
    }
    Keys.onSpacePressed: press()
    Keys.onReturnPressed: press()
    Keys.onEnterPressed: press()

    implicitWidth: tavoStyle.metrics.loginColumnWidth
    implicitHeight: tavoStyle.metrics.loginButtonHeight
    radius: tavoStyle.metrics.controlRadius
    color: !enabled ? tavoStyle.colors.loginDivider
                    : (mouse.pressed ? tavoStyle.colors.activeBackground
                                     : (mouse.containsMouse ? tavoStyle.colors.hoverButton
                                                            : tavoStyle.colors.defaultButton))
    Behavior on color { ColorAnimation { duration: 120 } }

    Text {
        id: label
        objectName: button.objectName + "Label"
        anchors.centerIn: parent
        width: Math.min(implicitWidth, Math.max(0, button.width - 2 * tavoStyle.metrics.controlPadding))
        elide: Text.ElideRight
        text: button.text
        font.family: tavoStyle.fontFamily
        font.pixelSize: tavoStyle.metrics.fontButton
        font.bold: true
        color: button.enabled ? tavoStyle.colors.whiteText : tavoStyle.colors.loginMediumText
    }

    Rectangle {
        // The focus shows as a ring around the button, for keyboard users.
        anchors.fill: parent
        anchors.margins: -2 * tavoStyle.metrics.focusRingOffset
        radius: button.radius + 2 * tavoStyle.metrics.focusRingOffset
        color: tavoStyle.colors.transparentBackground
        border.width: tavoStyle.metrics.focusBorderWidth
        border.color: tavoStyle.colors.loginHighlightText
        visible: button.activeFocus
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        enabled: button.enabled
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }
}
