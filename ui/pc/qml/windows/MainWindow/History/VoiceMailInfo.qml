import QtQuick 2.15

// The voice-mail box, for an account with voice mail but no visual voice
// mail: the count of new messages; a click calls the mailbox.
Rectangle {
    id: box
    objectName: "voiceMailInfo"
    readonly property var config: typeof rootWindow !== "undefined" ? rootWindow.configXml : null
    readonly property bool shown: config !== null && config.voiceMailEnabled && !config.visualVoiceMailEnabled
    readonly property int count: typeof root !== "undefined" ? root.voiceMailMessagesCount : 0
    readonly property bool hasMessages: count !== 0

    visible: shown
    height: shown ? 34 : 0
    opacity: typeof activeView !== "undefined" && activeView.state === "historyView" ? 1 : 0
    Behavior on opacity { NumberAnimation { duration: 250 } }
    color: !hasMessages ? tavoStyle.colors.lightBackground
                        : (mouse.containsMouse ? tavoStyle.colors.activeBackground : tavoStyle.colors.darkBackground)

    Column {
        anchors { left: parent.left; leftMargin: 5; verticalCenter: parent.verticalCenter }
        spacing: 1
        Text {
            objectName: "voiceMailInfoTitle"
            text: qsTr("Voice Mail") + rootWindow.languageChangeProperty
            textFormat: Text.PlainText
            color: box.hasMessages ? tavoStyle.colors.whiteText : tavoStyle.colors.blackText
            font { family: tavoStyle.fontFamily; pixelSize: 12; bold: true }
        }
        Text {
            objectName: "voiceMailInfoCount"
            height: 11
            text: (box.hasMessages ? qsTr("New messages: %1").arg(box.count) : qsTr("No new messages"))
                  + rootWindow.languageChangeProperty
            textFormat: Text.PlainText
            color: box.hasMessages ? tavoStyle.colors.whiteText : tavoStyle.colors.blackText
            font { family: tavoStyle.fontFamily; pixelSize: 11 }
        }
    }
    MouseArea {
        id: mouse
        objectName: "voiceMailInfoArea"
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        acceptedButtons: Qt.LeftButton
        onPressed: rootWindow.checkVoiceMails()
    }
}
