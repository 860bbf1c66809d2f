import QtQuick 2.15

// A header of the left pane.
Rectangle {
    objectName: "detailsPane"
    implicitHeight: 24
    color: tavoStyle.colors.lightBackground
    Text {
        anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
        text: qsTr("Room details")
        color: tavoStyle.colors.darkText
        font { family: tavoStyle.fontFamily; pixelSize: tavoStyle.metrics.fontLabel; bold: true }
    }
}
