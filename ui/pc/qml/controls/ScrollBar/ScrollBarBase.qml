import QtQuick 2.15

// What ScrollBar (vertical) and HScrollBar (horizontal) share: a handle that
// shows and moves the visible part of `flickableArea`. Dragging the handle or
// pressing the track moves the view; with the keyboard focus (it takes it
// when pressed) the arrow keys step, Page Up and Page Down page, Home and End
// go to the ends. It hides while the whole content is in view.
// `usedWithListView`: the flickable is a ListView, whose content may start
// above zero (originX/originY) and whose size is an estimate.
Item {
    id: bar

    property Flickable flickableArea: null
    property bool usedWithListView: false
    property bool vertical: true
    // The theme, looked up once: a bar reads its sizes and colours often.
    readonly property QtObject metrics: tavoStyle.metrics
    readonly property QtObject colors: tavoStyle.colors
    property real stepSize: metrics.fontField * 2

    readonly property bool hovered: mouseArea.containsMouse
    readonly property real ratio: !flickableArea ? 1
                                  : (vertical ? flickableArea.visibleArea.heightRatio : flickableArea.visibleArea.widthRatio)
    readonly property real viewSize: !flickableArea ? 0 : (vertical ? flickableArea.height : flickableArea.width)
    readonly property real contentSize: !flickableArea ? 0 : (vertical ? flickableArea.contentHeight : flickableArea.contentWidth)
    readonly property real origin: !flickableArea || !usedWithListView ? 0
                                   : (vertical ? flickableArea.originY : flickableArea.originX)
    readonly property real position: !flickableArea ? 0
                                     : (vertical ? flickableArea.contentY : flickableArea.contentX) - origin
    readonly property real maxPosition: Math.max(0, contentSize - viewSize)
    readonly property real trackLength: vertical ? height : width
    readonly property real handleLength: Math.min(trackLength, Math.max(bar.metrics.scrollBarMinHandle, trackLength * ratio))
    readonly property alias handle: handle

    function scrollTo(pos) {
        if (!flickableArea)
            return
        var clamped = Math.max(0, Math.min(maxPosition, pos))
        if (vertical)
            flickableArea.contentY = clamped + origin
        else
            flickableArea.contentX = clamped + origin
    }
    function scrollBy(delta) { scrollTo(position + delta) }

    visible: flickableArea !== null && ratio < 1
    implicitWidth: vertical ? metrics.scrollBarWidth : 0
    implicitHeight: vertical ? 0 : metrics.scrollBarWidth

    Rectangle {
        objectName: "scrollTrack"
        anchors.fill: parent
        radius: bar.metrics.controlRadius
        color: bar.activeFocus ? bar.colors.mediumDivider : bar.colors.lightDivider
    }

    Rectangle {
        id: handle
        objectName: "scrollHandle"
        readonly property real offset: bar.maxPosition <= 0 ? 0
                                       : (bar.trackLength - bar.handleLength) * bar.position / bar.maxPosition
        x: bar.vertical ? 0 : offset
        y: bar.vertical ? offset : 0
        width: bar.vertical ? bar.width : bar.handleLength
        height: bar.vertical ? bar.handleLength : bar.height
        radius: bar.metrics.controlRadius
        color: mouseArea.drag.active || bar.hovered ? bar.colors.mediumText : bar.colors.darkDivider
    }

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        hoverEnabled: true
        property real grabOffset: -1

        function along(mouse) { return bar.vertical ? mouse.y : mouse.x }
        function follow(mouse) {
            var free = bar.trackLength - bar.handleLength
            if (free > 0)
                bar.scrollTo((along(mouse) - grabOffset) / free * bar.maxPosition)
        }

        onPressed: {
            bar.forceActiveFocus()
            var at = along(mouse)
            if (at >= handle.offset && at <= handle.offset + bar.handleLength) {
                grabOffset = at - handle.offset
            } else {
                grabOffset = -1
                bar.scrollBy(at < handle.offset ? -bar.viewSize : bar.viewSize)
            }
        }
        onPositionChanged: if (pressed && grabOffset >= 0) follow(mouse)
        onReleased: grabOffset = -1
    }

    Keys.onPressed: {
        var back = bar.vertical ? Qt.Key_Up : Qt.Key_Left
        var forward = bar.vertical ? Qt.Key_Down : Qt.Key_Right
        if (event.key === back) bar.scrollBy(-bar.stepSize)
        else if (event.key === forward) bar.scrollBy(bar.stepSize)
        else if (event.key === Qt.Key_PageUp) bar.scrollBy(-bar.viewSize)
        else if (event.key === Qt.Key_PageDown) bar.scrollBy(bar.viewSize)
        else if (event.key === Qt.Key_Home) bar.scrollTo(0)
        else if (event.key === Qt.Key_End) bar.scrollTo(bar.maxPosition)
        else return
        event.accepted = true
    }
}
