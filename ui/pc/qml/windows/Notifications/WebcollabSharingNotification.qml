import QtQuick 2.15

// The notice that the user's desktop is shared now.
Rectangle {
    objectName: "webcollabSharingNotification"
    width: 370
    height: 80
    color: tavoStyle.colors.whiteBackground
    opacity: 0.7
    Text {
        anchors { left: parent.left; leftMargin: 30; right: parent.right; rightMargin: 30; verticalCenter: parent.verticalCenter }
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        textFormat: Text.PlainText
        lineHeight: 1.5
        color: tavoStyle.colors.blackText
        font.family: tavoStyle.fontFamily
        text: qsTr("You are now sharing your desktop. Stop the sharing from the communications window.") + rootView.languageChangeProperty
    }
}
