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

    MouseArea {
        id: mouse
        anchors.fill: parent
        anchors.margins: -3
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: link.clicked()
    }
}
