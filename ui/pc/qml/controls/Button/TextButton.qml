import QtQuick 2.15

// A text button in the theme's button colours. Space, Return and Enter click
// it when it has the keyboard focus.
Rectangle {
    id: button

    property string label: ""
    property color normalColor: tavoStyle.colors.defaultButton
    property color hoverColor: tavoStyle.colors.hoverButton
    property color pressedColor: tavoStyle.colors.activeBackground
    property color textColor: tavoStyle.colors.whiteText

    readonly property bool hovered: mouseArea.containsMouse
    readonly property bool pressed: mouseArea.pressed

    signal clicked()

    implicitWidth: Math.max(tavoStyle.metrics.textButtonMinWidth, labelText.implicitWidth + 2 * tavoStyle.metrics.controlPadding)
    implicitHeight: tavoStyle.metrics.buttonHeight
    radius: tavoStyle.metrics.controlRadius
    color: !enabled ? tavoStyle.colors.loginDivider
                    : (pressed ? pressedColor : (hovered || activeFocus ? hoverColor : normalColor))
    border.width: activeFocus ? tavoStyle.metrics.focusFrameWidth : 0
    border.color: tavoStyle.colors.darkText
    activeFocusOnTab: enabled

    Text {
        id: labelText
        objectName: "buttonLabel"
        anchors.centerIn: parent
        // A label wider than its button is cut with "...", not drawn over its edges.
        width: Math.min(implicitWidth, button.width - 4)
        elide: Text.ElideRight
        text: button.label
        color: button.enabled ? button.textColor : tavoStyle.colors.loginMediumText
        font.family: tavoStyle.fontFamily
        font.pixelSize: tavoStyle.metrics.fontButton
    }

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        hoverEnabled: true
        enabled: button.enabled
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }

    Keys.onSpacePressed: button.clicked()
    Keys.onReturnPressed: button.clicked()
    Keys.onEnterPressed: button.clicked()
}
