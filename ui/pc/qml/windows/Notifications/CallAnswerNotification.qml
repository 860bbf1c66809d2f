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
        if (isGroup || call.type === Call.VideoConference || call.type === Call.DapiConference)
            return call.callerName !== "" ? qsTr("Group Call (%1)").arg(qmlHelper.isolate(call.callerName)) : qsTr("Group Call")
        // The caller-name helper already names an executive call's parties.
        if (call.isExecutive)
            return call.callerName !== "" ? call.callerName : qsTr("Executive Call (%1)").arg(qmlHelper.isolate(call.executiveName))
        if (session.contact)
            return session.contact.uiName !== "" ? session.contact.uiName : session.peerName
        return call.callerName !== "" ? call.callerName : session.peerName
    }

    width: call && call.type === Call.Video ? 490 : implicitWidth + 10

    Row {
        id: headerRow
        anchors { left: avatarImage.right; leftMargin: root.avatarRightPadding; right: parent.right; rightMargin: 12
                  top: parent.top; topMargin: 3 }
        Text {
            id: header
            objectName: "headerText"
            width: Math.min(implicitWidth + 1, headerRow.width)
            elide: Text.ElideRight
            textFormat: Text.PlainText
            text: root.headerText
            color: tavoStyle.colors.toasterText
            font { family: tavoStyle.fontFamily; pixelSize: root.headerTextSize; bold: true }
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
