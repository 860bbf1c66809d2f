import QtQuick 2.15

// The share pane: the shared screen and who shares it.
Rectangle {
    objectName: "sharePane"
    color: "#202020"
    signal doubleClicked()
    Text {
        objectName: "floorHolder"
        anchors.centerIn: parent
        text: qsTr("Screen share")
        color: "white"
        font { family: tavoStyle.fontFamily; pixelSize: tavoStyle.metrics.fontLabel }
    }
    MouseArea { anchors.fill: parent; onDoubleClicked: parent.doubleClicked() }
}
