import QtQuick 2.15

// A horizontal volume slider from `minimum` to `maximum`. Pressing or
// dragging on it, or the arrow keys (by `stepSize`), Page Up and Page Down
// (by a tenth), Home and End with the keyboard focus, move `value` and emit
// moved(value); a change from outside (a binding) emits nothing. `muted`
// draws the filled part in the muted colour.
Item {
    id: slider

    property real minimum: 0
    property real maximum: 100
    property real value: 0
    property real stepSize: 5
    property bool muted: false
    readonly property bool hovered: mouseArea.containsMouse
    readonly property bool pressed: mouseArea.pressed
    readonly property real fraction: maximum > minimum ? (value - minimum) / (maximum - minimum) : 0

    signal moved(real value)

    function setValue(v) {
        var clamped = Math.max(minimum, Math.min(maximum, v))
        if (clamped === value)
            return
        value = clamped
        moved(value)
    }

    implicitWidth: tavoStyle.metrics.sliderWidth
    implicitHeight: tavoStyle.metrics.sliderHeight
    opacity: enabled ? 1 : (tavoStyle.metrics.disabledOpacityPercent / 100)
    activeFocusOnTab: enabled

    Rectangle {
        id: track
        objectName: "sliderTrack"
        anchors.verticalCenter: parent.verticalCenter
        x: handle.width / 2
        width: parent.width - handle.width
        height: tavoStyle.metrics.sliderTrackHeight
        radius: height / 2
        color: tavoStyle.colors.sliderColor

        Rectangle {
            objectName: "sliderFill"
            width: track.width * slider.fraction
            height: parent.height
            radius: parent.radius
            color: slider.muted ? tavoStyle.colors.mediumText : tavoStyle.colors.defaultButton
        }
    }

    Rectangle {
        id: handle
        objectName: "sliderHandle"
        anchors.verticalCenter: parent.verticalCenter
        x: track.width * slider.fraction
        width: tavoStyle.metrics.sliderHandleSize
        height: width
        radius: width / 2
        color: slider.pressed || slider.hovered ? tavoStyle.colors.hoverButton : tavoStyle.colors.inputFieldBackground
        border.width: slider.activeFocus ? 2 * tavoStyle.metrics.borderWidth : tavoStyle.metrics.borderWidth
        border.color: slider.activeFocus ? tavoStyle.colors.defaultButton : tavoStyle.colors.darkDivider
    }

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        hoverEnabled: true
        enabled: slider.enabled
        function follow(mouse) {
            if (track.width > 0)
                slider.setValue(slider.minimum + (mouse.x - track.x) / track.width * (slider.maximum - slider.minimum))
        }
        onPressed: { slider.forceActiveFocus(); follow(mouse) }
        onPositionChanged: if (pressed) follow(mouse)
    }

    Keys.onPressed: {
        var page = (maximum - minimum) / 10
        if (event.key === Qt.Key_Left || event.key === Qt.Key_Down) setValue(value - stepSize)
        else if (event.key === Qt.Key_Right || event.key === Qt.Key_Up) setValue(value + stepSize)
        else if (event.key === Qt.Key_PageDown) setValue(value - page)
        else if (event.key === Qt.Key_PageUp) setValue(value + page)
        else if (event.key === Qt.Key_Home) setValue(minimum)
        else if (event.key === Qt.Key_End) setValue(maximum)
        else return
        event.accepted = true
    }
}
