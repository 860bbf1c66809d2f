import QtQuick 2.15

// A banner: a page with a right-click menu holding "Refresh".
WebPage {
    id: banner
    url: testUrl

    MouseArea {
        objectName: "menuArea"
        anchors.fill: parent
        acceptedButtons: Qt.RightButton
        onClicked: banner.web.showMenu()
    }
}
