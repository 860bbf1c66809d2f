import QtQuick 2.15

// An image button. Its picture is image_base followed by "_normal." or, under
// the mouse or with keyboard focus, "_hover."; with useActive and active,
// "_active." and "_active_hover." instead; then `extension`. A label, when
// given, stands right of the picture. Space, Return and Enter click it when
// it has the keyboard focus (clicked(null)).
Rectangle {
    id: button

    property string image_base: ""
    property string extension: "png"
    property string label: ""
    property color activeColor: tavoStyle.colors.activeBackground
    property color hoverColor: tavoStyle.colors.hoverBackground
    property color labelColor: tavoStyle.colors.darkText
    property bool useSourceSize: false
    property int sourceWidth: tavoStyle.metrics.imageButtonSize
    property int sourceHeight: tavoStyle.metrics.imageButtonSize
    property bool useActive: false
    property bool active: false
    property bool useHoverBackground: false

    readonly property bool hovered: mouseArea.containsMouse || button.activeFocus
    readonly property bool pressed: mouseArea.pressed
    readonly property string imageState: useActive && active ? (hovered ? "_active_hover" : "_active")
                                                             : (hovered ? "_hover" : "_normal")
    readonly property string imageSource: image_base === "" ? "" : image_base + imageState + "." + extension

    signal clicked(var mouse)
    signal doubleClicked(var mouse)
    signal pressAndHold(var mouse)
    signal entered()
    signal exited()

    color: useActive && active ? activeColor
                               : (useHoverBackground && hovered ? hoverColor : tavoStyle.colors.transparentBackground)
    radius: tavoStyle.metrics.controlRadius
    implicitWidth: content.implicitWidth + (label === "" ? 0 : 2 * tavoStyle.metrics.controlPadding)
    implicitHeight: Math.max(content.implicitHeight, tavoStyle.metrics.imageButtonSize)
    opacity: enabled ? 1 : (tavoStyle.metrics.disabledOpacityPercent / 100)
    activeFocusOnTab: enabled

    Row {
        id: content
        anchors.centerIn: parent
        spacing: button.label === "" ? 0 : tavoStyle.metrics.controlSpacing

        Image {
            id: picture
            objectName: "buttonImage"
            anchors.verticalCenter: parent.verticalCenter
            source: button.imageSource
            sourceSize: button.useSourceSize ? Qt.size(button.sourceWidth, button.sourceHeight) : undefined
            visible: source != ""
        }
        Text {
            id: labelText
            objectName: "buttonLabel"
            anchors.verticalCenter: parent.verticalCenter
            visible: text !== ""
            text: button.label
            color: button.labelColor
            font.family: tavoStyle.fontFamily
            font.pixelSize: tavoStyle.metrics.fontLabel
        }
    }

    Rectangle {
        objectName: "focusFrame"
        anchors.fill: parent
        radius: button.radius
        color: tavoStyle.colors.transparentBackground
        border.width: tavoStyle.metrics.focusFrameWidth
        border.color: tavoStyle.colors.defaultButton
        visible: button.activeFocus
    }

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        hoverEnabled: true
        enabled: button.enabled
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked(mouse)
        onDoubleClicked: button.doubleClicked(mouse)
        onPressAndHold: button.pressAndHold(mouse)
        onEntered: button.entered()
        onExited: button.exited()
    }

    Keys.onSpacePressed: button.clicked(null)
    Keys.onReturnPressed: button.clicked(null)
    Keys.onEnterPressed: button.clicked(null)
}
