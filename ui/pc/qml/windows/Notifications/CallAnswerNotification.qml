import QtQuick 2.15
import Kavrel 1.0

// An incoming call: who calls, and the answers to it.
CommunicationNotification {
    id: root
    objectName: "callNotificationRoot"

    readonly property var call: session ? session.call : null
    readonly property string headerText: {
        if (!call)
            return ""
        if (isGroup || call.type === Call.AudioConference || call.type === Call.VideoConference
                || call.type === Call.DapiConference)
            return call.callerName !== "" ? qsTr("Group Call (%1)").arg(qmlHelper.isolate(call.callerName)) : qsTr("Group Call")
        if (call.isExecutive)
            return qsTr("Executive Call (%1)").arg(qmlHelper.isolate(call.executiveName))
        if (session.contact)
            return session.contact.uiName !== "" ? session.contact.uiName : session.peerName
        return call.callerName !== "" ? call.callerName : session.peerName
    }

    // The session's Chat, offered beside the header while the chat is not
    // going on and the call is no request to add video.
    readonly property var sessionActions: session ? session.actionsProvider : null
    readonly property var chatAction: sessionActions ? sessionActions.getActionAsVariant(Action.Chat) : null
    readonly property bool chatOffered: chatAction !== null && chatAction !== undefined && chatAction.enabled
                                        && !(session && session.chatActive) && call !== null
                                        && call.videoState !== Call.UpdatingVideo

    width: call && call.type === Call.Video ? 490 : implicitWidth + 10

    Row {
        id: headerRow
        anchors { left: avatarImage.right; leftMargin: root.avatarRightPadding; right: parent.right; rightMargin: 12
                  top: parent.top; topMargin: 3 }
        Text {
            id: header
            objectName: "headerText"
            width: Math.min(implicitWidth + 1, headerRow.width - (chatIcon.visible ? chatIcon.width + 8 : 0))
            elide: Text.ElideRight
            textFormat: Text.PlainText
            text: root.headerText
            color: tavoStyle.colors.toasterText
            font { family: tavoStyle.fontFamily; pixelSize: root.headerTextSize; bold: true }
        }
        Item { width: 8; height: 1; visible: chatIcon.visible }
        Image {
            id: chatIcon
            objectName: "headerChatButton"
            anchors.verticalCenter: header.verticalCenter
            width: 24
            height: 24
            fillMode: Image.PreserveAspectFit
            visible: root.chatOffered
            source: chatMouse.containsMouse ? "qrc:/windows/MainWindow/chat_hover.png"
                                            : "qrc:/windows/MainWindow/chat_normal.png"
            MouseArea {
                id: chatMouse
                anchors.fill: parent
                hoverEnabled: true
                onEntered: root.showTooltip(qsTr("Chat"))
                onExited: root.hideTooltip()
                onClicked: {
                    // The pop-up goes first; the chat starts when Chat still
                    // may, and the session's window comes forward with it.
                    var action = root.chatAction
                    var chatSession = root.session
                    rootWindow.callNotificationIgnored()
                    if (action && action.enabled) {
                        action.trigger()
                        if (chatSession)
                            chatSession.activated()
                    }
                }
            }
        }
    }
    Text {
        objectName: "secondRow"
        anchors { left: headerRow.left; right: parent.right; rightMargin: 12; top: headerRow.bottom; topMargin: 2 }
        elide: Text.ElideRight
        textFormat: Text.PlainText
        text: root.call && root.call.phoneNumber !== "" && root.call.phoneNumber !== root.headerText
              ? qsTr("%1 - %2").arg(root.call.phoneNumber).arg(qsTr("Incoming call")) : qsTr("Incoming call")
        color: tavoStyle.colors.blackText
        font { family: tavoStyle.fontFamily; pixelSize: root.secondRowTextSize }
    }
    CallAnswerButtons {
        objectName: "callAnswerButtons"
        anchors { left: headerRow.left; bottom: parent.bottom; bottomMargin: 10 }
        showButtonText: true
        showChatbutton: false
        buttonWidth: 120
        session: rootWindow.session
        onCallNotificationAccepted: rootWindow.callNotificationAccepted()
        onCallNotificationIgnored: rootWindow.callNotificationIgnored()
        onShowTooltip: root.showTooltip(text)
        onHideTooltip: root.hideTooltip()
    }
}
