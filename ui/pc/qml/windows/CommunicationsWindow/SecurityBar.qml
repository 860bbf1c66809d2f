import QtQuick 2.15

// The security bar: the classification of the chat or call.
Rectangle {
    objectName: "securityBar"
    color: tavoStyle.colors.mediumText
    Text {
        anchors.centerIn: parent
        text: qsTr("Security classification")
        color: "white"
        font { family: tavoStyle.fontFamily; pixelSize: tavoStyle.metrics.fontLabel }
    }
}
