import QtQuick 2.15
import QtQuick 2.15 as Q
import Kavrel 1.0
import Halcyra 1.0
import "utils"
import "qrc:/controls/Button"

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
    // on, else the words for its state; a parked call, where it waits; a
    // call to a call-service code that found nothing to take, why.
    readonly property var toldReasons: ["parked", "nothing-parked", "nothing-to-pull"]
    function callText() {
        if (!call)
            return ""
        if (callState === Call.InACall || callState === Call.InConference || callState === Call.UpdatingVideo)
            return call.timer
        if (callState === Call.NotInACall && toldReasons.indexOf(call.endReason) >= 0 && rootWindow.stateText !== "")
            return rootWindow.stateText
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

    // The share button: opens the share source selector, or ends the share
    // the user runs. Shown with the session's share handler; enabled while
    // a share can start (a call or chat goes on, the user may share, and no
    // other's share is viewed unless participants may share in a group).
    Button {
        id: shareButton
        objectName: "footerShareButton"
        readonly property var handler: root.session ? root.session.brevHandler : null
        readonly property var webcollab: root.session ? root.session.webcollab : null
        readonly property int shareState: webcollab ? webcollab.state : WebcollabBase.None
        readonly property bool viewing: shareState === WebcollabBase.ViewingShare
        readonly property bool participantShare: !!webcollab && webcollab.participantShareAllowed === true
        readonly property bool mayShare: !!handler && shareState >= 0 && (handler.isSessionOwner() || participantShare)
        readonly property bool sessionLive: !!root.session && (root.session.commType & 3) !== 0
        readonly property bool available: mayShare && sessionLive
                                          && (!viewing || (participantShare && root.session.isGroup))
        readonly property bool preparing: !!webcollab && webcollab.isPreparingShare === true
        anchors { left: toolbar.right; leftMargin: 4; verticalCenter: parent.verticalCenter }
        width: visible ? 30 : 0
        height: 30
        visible: !!handler
        enabled: available
        useActive: true
        active: shareState === WebcollabBase.Sharing || shareState === WebcollabBase.SharePaused
        image_base: "qrc:/windows/MainWindow/webcollab"
        onClicked: {
            if (!active || (viewing && participantShare)) {
                rootWindow.openBrevTargetSelector()
            } else {
                rootWindow.closeBrevTargetSelector()
                webcollab.stop()
            }
        }
        onEntered: {
            if (preparing && shareState === WebcollabBase.None)
                return
            toolTip.showToolTip((!enabled ? qsTr("Sharing Disabled") : (active ? qsTr("End Sharing") : qsTr("Start Sharing")))
                                + rootWindow.languageChangeProperty)
        }
        onExited: toolTip.hideToolTip()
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
