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
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 16 }
        spacing: 6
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
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 12 }
        spacing: 10
        LoginButton {
            objectName: "acceptButton"
            visible: root.ringingHere
            width: (parent.width - parent.spacing) / 2
            text: qsTr("Answer")
            onClicked: rootWindow.accept()
        }
        LoginButton {
            objectName: "endButton"
            width: root.ringingHere ? (parent.width - parent.spacing) / 2 : parent.width
            text: rootWindow.callOngoing ? qsTr("End Call") : qsTr("Close")
            onClicked: rootWindow.end()
        }
    }
}
