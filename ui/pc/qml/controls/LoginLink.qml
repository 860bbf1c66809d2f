import QtQuick 2.15

// A clickable text link of the login screen: dark and underlined, so that
// it reads on the light screen and shows as a link.
Text {
    id: link

    signal clicked()

    font.family: tavoStyle.fontFamily
    font.pixelSize: tavoStyle.metrics.fontSmall
    font.underline: true
    color: tavoStyle.colors.loginDarkText

    // With the focus, Space, Return and Enter follow it.
    Keys.onSpacePressed: link.clicked()
    Keys.onReturnPressed: link.clicked()
    Keys.onEnterPressed: link.clicked()

    Rectangle {
        // Focus ring, for keyboard users.
        anchors.fill: parent
        anchors.margins: -tavoStyle.metrics.focusRingOffset
        color: tavoStyle.colors.transparentBackground
        radius: tavoStyle.metrics.focusRingRadius
        border.width: tavoStyle.metrics.focusFrameWidth
        border.color: tavoStyle.colors.loginHighlightText
        visible: link.activeFocus
        opacity: 0.6
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        anchors.margins: -3
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: link.clicked()
    }
}
