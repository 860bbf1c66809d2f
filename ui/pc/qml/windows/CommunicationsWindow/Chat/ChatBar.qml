import QtQuick 2.15
import QtQuick 2.15 as Q

// The security bar's chat line: "Chat Security:" and the chat's class,
// while the chat is active, the account classifies chats and the chat has
// a class (a chat without one shows no line).
Item {
    id: bar
    objectName: "chatSecurityBar"

    readonly property var session: rootWindow.session
    readonly property bool shown: !!session && session.chatActive && session.chatSecurityClassificationsEnabled
                                  && session.chatSecurityClassification !== ""

    visible: shown
    height: shown ? 20 : 0

    Q.Text {
        objectName: "chatSecurityText"
        anchors { left: parent.left; right: parent.right; leftMargin: 8; rightMargin: 8; verticalCenter: parent.verticalCenter }
        textFormat: Q.Text.PlainText
        elide: Q.Text.ElideRight
        maximumLineCount: 1
        text: qsTr("Chat Security: %1").arg(bar.shown ? bar.session.chatSecurityClassification : "")
              + rootWindow.languageChangeProperty
        color: tavoStyle.colors.darkText
        font { family: tavoStyle.fontFamily; pixelSize: tavoStyle.metrics.fontLabel }
    }
}
