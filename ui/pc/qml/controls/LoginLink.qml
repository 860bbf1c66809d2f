import QtQuick 2.15

// A clickable text link of the login screen.
Text {
    id: link

    signal clicked()

    font.family: tavoStyle.fontFamily
    font.pixelSize: tavoStyle.metrics.fontSmall
    font.underline: mouse.containsMouse
    color: tavoStyle.colors.loginHighlightText

    MouseArea {
        id: mouse
        anchors.fill: parent
        anchors.margins: -3
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: link.clicked()
    }
}
