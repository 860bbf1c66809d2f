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

    // Where the button may be narrower than its label, the label wraps onto
    // a second line and its font shrinks, down to minimumLabelPixelSize,
    // before the label is cut.
    property bool shrinkLabelToFit: false
    property int minimumLabelPixelSize: tavoStyle.metrics.fontButton
    // The width the label wants at its full size, with the padding.
    readonly property real labelWidth: labelMetrics.advanceWidth + 2 * tavoStyle.metrics.controlPadding
    readonly property bool labelCut: labelText.truncated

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
        width: button.shrinkLabelToFit ? Math.max(0, button.width - 4) : Math.min(implicitWidth, button.width - 4)
        height: button.shrinkLabelToFit ? Math.max(0, button.height - 2) : implicitHeight
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        wrapMode: button.shrinkLabelToFit ? Text.WordWrap : Text.NoWrap
        maximumLineCount: button.shrinkLabelToFit ? 2 : 2147483647
        lineHeight: button.shrinkLabelToFit ? 0.95 : 1.0
        elide: Text.ElideRight
        text: button.label
        color: button.enabled ? button.textColor : tavoStyle.colors.loginMediumText
        font.family: tavoStyle.fontFamily
        font.pixelSize: tavoStyle.metrics.fontButton
        fontSizeMode: button.shrinkLabelToFit ? Text.Fit : Text.FixedSize
        minimumPixelSize: button.minimumLabelPixelSize
    }
    TextMetrics {
        id: labelMetrics
        font: labelText.font
        text: button.label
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
