import QtQuick 2.15
import Kavrel 1.0

// The answers to an incoming call: Video, Audio, Chat and Decline. Shared by
// the call pop-up, the in-call strip and the list of active communications.
Item {
    id: buttons

    property int buttonWidth: 70
    property int buttonHeight: 30
    property int buttonSpacing: 10
    property bool useSourceSizeForButtons: true
    property bool activeButtons: false
    property var session
    property bool showButtonText: false
    // Without text, the buttons may show their pictures (image bases).
    property bool showPictures: false
    property bool showChatbutton: true
    // The session's actions (Action.VideoCall, Action.Chat); without them the
    // Video button follows the call alone and the Chat button stays hidden.
    property var actionsProvider: null
    property alias videoButtonImageBase: videoButton.imageBase
    property alias audioButtonImageBase: audioButton.imageBase
    property alias chatButtonImageBase: chatButton.imageBase
    property alias declineButtonImageBase: declineButton.imageBase

    readonly property var call: session ? session.call : null
    readonly property bool updatingVideo: call ? call.videoState === Call.UpdatingVideo : false
    readonly property var videoAction: actionsProvider ? actionsProvider.getActionById(Action.VideoCall) : null
    readonly property var chatAction: actionsProvider ? actionsProvider.getActionById(Action.Chat) : null
    readonly property bool videoShown: call !== null && (call.type === Call.Video || updatingVideo)
                                       && (actionsProvider === null || (videoAction !== null && videoAction.enabled))

    signal callNotificationAccepted()
    signal callNotificationIgnored()
    signal showTooltip(string text)
    signal hideTooltip()

    implicitWidth: row.implicitWidth
    implicitHeight: buttonHeight

    component AnswerButton: Rectangle {
        id: answer
        property string label: ""
        property string imageBase: ""
        property string tooltip: ""
        signal clicked()
        width: buttons.showButtonText ? buttons.buttonWidth : buttons.buttonHeight
        height: buttons.buttonHeight
        radius: buttons.showButtonText ? 5 : 0
        opacity: mouse.containsMouse ? 0.85 : 1
        // Without its text, the button shows its picture.
        Image {
            objectName: answer.objectName + "Picture"
            anchors.centerIn: parent
            visible: buttons.showPictures && !buttons.showButtonText && answer.imageBase !== ""
            source: visible ? answer.imageBase + (mouse.containsMouse ? "_hover.png" : "_normal.png") : ""
            sourceSize { width: Math.min(20, answer.width); height: Math.min(20, answer.height) }
        }
        Text {
            objectName: answer.objectName + "Label"
            anchors.centerIn: parent
            visible: buttons.showButtonText
            text: answer.label
            color: tavoStyle.colors.whiteText
            font { family: tavoStyle.fontFamily; pixelSize: 14 }
        }
        MouseArea {
            id: mouse
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onEntered: buttons.showTooltip(answer.tooltip)
            onExited: buttons.hideTooltip()
            onClicked: answer.clicked()
        }
    }

    Row {
        id: row
        anchors.centerIn: parent
        spacing: buttons.buttonSpacing

        AnswerButton {
            id: videoButton
            objectName: "videoButton"
            visible: buttons.videoShown
            label: qsTr("Video")
            imageBase: "qrc:/windows/Notifications/reply_video"
            color: tavoStyle.colors.replyButton
            tooltip: qsTr("Answer with Video")
            onClicked: {
                if (buttons.call)
                    buttons.call.accept()
                buttons.callNotificationAccepted()
            }
        }
        AnswerButton {
            id: audioButton
            objectName: "audioButton"
            visible: !buttons.updatingVideo
            label: qsTr("Audio")
            imageBase: buttons.videoShown ? "qrc:/windows/Notifications/reply_no_video"
                                          : "qrc:/windows/Notifications/reply_audio"
            color: tavoStyle.colors.replyButton
            tooltip: buttons.videoShown ? qsTr("Answer with audio only") : qsTr("Answer")
            onClicked: {
                if (buttons.call)
                    buttons.call.acceptAudioOnly()
                buttons.callNotificationAccepted()
            }
        }
        AnswerButton {
            id: chatButton
            objectName: "chatButton"
            visible: buttons.showChatbutton && buttons.chatAction !== null && buttons.chatAction.enabled
                     && !(buttons.session && buttons.session.chat) && buttons.call !== null && !buttons.updatingVideo
            imageBase: "qrc:/windows/Notifications/reply_chat"
            color: tavoStyle.colors.activeBackground
            tooltip: qsTr("Chat")
            onClicked: {
                buttons.callNotificationAccepted()
                if (buttons.chatAction && buttons.chatAction.enabled)
                    buttons.chatAction.trigger()
            }
        }
        AnswerButton {
            id: declineButton
            objectName: "declineButton"
            label: qsTr("Decline")
            imageBase: "qrc:/windows/Notifications/reply_reject"
            color: tavoStyle.colors.declineButton
            tooltip: qsTr("Decline")
            onClicked: {
                if (buttons.call) {
                    // Refusing the peer's video request keeps the call with audio.
                    if (buttons.updatingVideo)
                        buttons.call.acceptAudioOnly()
                    else
                        buttons.call.close()
                }
                buttons.callNotificationIgnored()
            }
        }
    }
}
