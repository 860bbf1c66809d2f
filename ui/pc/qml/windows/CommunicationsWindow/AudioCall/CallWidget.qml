import QtQuick 2.15
import "../../../controls"

// The call pane: the other party, the call's state and, once connected, its
// running time; Answer while the call rings here, and End.
Rectangle {
    id: root
    objectName: "callPane"
    color: tavoStyle.colors.lightBackground

    readonly property var call: rootWindow.session ? rootWindow.session.call : null
    readonly property int callState: call ? call.state : 0
    readonly property bool connected: callState === 3 || callState === 5
    readonly property bool ringingHere: call !== null && call.incoming && (callState === 2 || callState === 12)
    property int seconds: 0

    function twoDigits(n) { return n < 10 ? "0" + n : "" + n }

    onConnectedChanged: seconds = 0
    Timer {
        running: root.connected
        repeat: true
        interval: 1000
        onTriggered: root.seconds += 1
    }

    Column {
        anchors { left: parent.left; right: buttons.left; verticalCenter: parent.verticalCenter; margins: 16 }
        spacing: 4
        Text {
            objectName: "peerName"
            width: parent.width
            elide: Text.ElideRight
            textFormat: Text.PlainText
            text: rootWindow.peerName
            color: tavoStyle.colors.darkText
            font { family: tavoStyle.fontFamily; pixelSize: tavoStyle.metrics.fontTitle; bold: true }
        }
        Text {
            objectName: "stateText"
            width: parent.width
            elide: Text.ElideRight
            text: rootWindow.stateText
            color: tavoStyle.colors.mediumText
            font { family: tavoStyle.fontFamily; pixelSize: tavoStyle.metrics.fontLabel }
        }
        Text {
            objectName: "callInfo"
            width: parent.width
            text: root.connected
                  ? Math.floor(root.seconds / 60) + ":" + root.twoDigits(root.seconds % 60)
                  : (root.call ? commsSessionUiHelper.getCallStateText(root.callState) : "")
            color: tavoStyle.colors.mediumText
            font { family: tavoStyle.fontFamily; pixelSize: tavoStyle.metrics.fontLabel }
        }
    }
    Row {
        id: buttons
        anchors { right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
        spacing: 10
        LoginButton {
            objectName: "acceptButton"
            visible: root.ringingHere
            width: 110
            text: qsTr("Answer")
            onClicked: rootWindow.accept()
        }
        LoginButton {
            objectName: "endButton"
            width: 110
            text: rootWindow.callOngoing ? qsTr("End Call") : qsTr("Close")
            onClicked: rootWindow.end()
        }
    }
}
