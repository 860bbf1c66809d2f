import QtQuick 2.15
import QtQuick 2.15 as Q
import Kavrel 1.0
import Halcyra 1.0
import "utils"

// The window's footer, 35 high: at the left the toolbar of the session's
// actions; at the right what the call does (recording, its time or state;
// the chat's recording below) and the footer buttons. One tooltip serves
// them all; the window calls parentResized() on every resize, which hides it.
Rectangle {
    id: root
    objectName: "footer"
    color: tavoStyle.colors.bottomBarBackground

    readonly property var session: rootWindow.session
    readonly property var call: session ? session.call : null
    readonly property int callState: call ? call.state : Call.NotInACall
    readonly property bool inCall: !!call && callState !== Call.NotInACall

    function parentResized() { toolTip.hideToolTip() }

    // The text beside the recording indicator: the call's time while it goes
    // on, else the words for its state.
    function callText() {
        if (!call)
            return ""
        if (callState === Call.InACall || callState === Call.InConference || callState === Call.UpdatingVideo)
            return call.timer
        return commsSessionUiHelper.getCallStateText(callState)
    }

    ToolTip { id: toolTip; objectName: "footerToolTip" }
    ActionsEnabler { id: actionsEnabler }

    Rectangle {
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 1
        color: tavoStyle.colors.mediumDivider
    }

    Toolbar {
        id: toolbar
        tooltip: toolTip
        anchors { left: parent.left; leftMargin: 6; verticalCenter: parent.verticalCenter }
    }

    Column {
        id: callInformation
        objectName: "footerCallInformation"
        anchors { right: footerButtons.left; rightMargin: 10; verticalCenter: parent.verticalCenter }
        spacing: 0
        Row {
            anchors.right: parent.right
            spacing: 4
            visible: !!root.call
            Image {
                objectName: "footerRecordingIndicator"
                anchors.verticalCenter: parent.verticalCenter
                visible: !!root.call && root.call.callRecordingState === Call.CRS_RECORDING
                source: "qrc:/windows/CommunicationsWindow/Footer/recording.png"
                MouseArea {
                    anchors.fill: parent
                    hoverEnabled: true
                    onEntered: toolTip.showToolTip(qsTr("This call is being recorded.") + rootWindow.languageChangeProperty)
                    onExited: toolTip.hideToolTip()
                }
            }
            Q.Text {
                objectName: "footerCallInfo"
                anchors.verticalCenter: parent.verticalCenter
                textFormat: Q.Text.PlainText
                text: root.callText() + rootWindow.languageChangeProperty
                color: tavoStyle.colors.whiteText
                font { family: tavoStyle.fontFamily; pixelSize: tavoStyle.metrics.fontLabel }
            }
        }
        Row {
            objectName: "footerChatRecording"
            anchors.right: parent.right
            spacing: 4
            visible: !!root.session && root.session.chatActive && root.session.chatRecordingEnabled
            Image {
                anchors.verticalCenter: parent.verticalCenter
                source: "qrc:/windows/CommunicationsWindow/Footer/chat_recording.png"
                MouseArea {
                    anchors.fill: parent
                    hoverEnabled: true
                    onEntered: toolTip.showToolTip(qsTr("This chat conversation is being recorded.") + rootWindow.languageChangeProperty)
                    onExited: toolTip.hideToolTip()
                }
            }
            Q.Text {
                anchors.verticalCenter: parent.verticalCenter
                textFormat: Q.Text.PlainText
                text: qsTr("Chat") + rootWindow.languageChangeProperty
                color: tavoStyle.colors.whiteText
                font { family: tavoStyle.fontFamily; pixelSize: tavoStyle.metrics.fontTiny }
            }
        }
    }

    FooterButtons {
        id: footerButtons
        tooltip: toolTip
        anchors { right: parent.right; rightMargin: 6; verticalCenter: parent.verticalCenter }
    }
}
