import QtQuick 2.15

// A count in a round badge; hidden at zero, "maxCount+" above maxCount.
// Ringed in the attention colour, so that the light disc shows on light
// panes; `active` fills it in the attention colours. A click, or Space, Return or
// Enter with the keyboard focus, emits clicked().
Rectangle {
    id: badge

    property int count: 0
    property int maxCount: 99
    property bool active: false
    readonly property string text: count > maxCount ? maxCount + "+" : String(count)
    readonly property bool hovered: mouseArea.containsMouse

    signal clicked()

    visible: count > 0
    implicitHeight: tavoStyle.metrics.badgeSize
    implicitWidth: Math.max(implicitHeight, countText.implicitWidth + tavoStyle.metrics.controlPadding)
    radius: height / 2
    color: active ? tavoStyle.colors.infoBadgeActive : tavoStyle.colors.infoBadge
    // The ring keeps the light disc visible on light panes; the pointer or
    // the keyboard focus widens it and draws it dark.
    border.width: activeFocus || hovered ? tavoStyle.metrics.focusBorderWidth : tavoStyle.metrics.borderWidth
    border.color: activeFocus || hovered ? tavoStyle.colors.darkText : tavoStyle.colors.infoBadgeActive

    Text {
        id: countText
        objectName: "badgeText"
        anchors.centerIn: parent
        text: badge.text
        color: badge.active ? tavoStyle.colors.infoBadgeActiveText : tavoStyle.colors.infoBadgeText
        font.family: tavoStyle.fontFamily
        font.pixelSize: tavoStyle.metrics.fontTiny
        font.bold: true
    }

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        hoverEnabled: true
        onClicked: badge.clicked()
    }

    Keys.onSpacePressed: badge.clicked()
    Keys.onReturnPressed: badge.clicked()
    Keys.onEnterPressed: badge.clicked()
}
