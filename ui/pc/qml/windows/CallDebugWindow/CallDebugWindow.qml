import QtQuick 2.15
import "../../controls/Button"

// The debugging window of a call: the call's peer, kind, direction and state
// as they change; the media statistics are still to come.
Rectangle {
    id: root
    objectName: "callDebugRoot"

    readonly property var call: callDebug.call
    readonly property string lcp: rootWindow ? rootWindow.languageChangeProperty : ""
    readonly property var stateNames: ({ 0: qsTr("Not in a call"), 1: qsTr("Calling"), 2: qsTr("Incoming"),
                                         3: qsTr("In a call"), 4: qsTr("Updating video"), 5: qsTr("In a conference"),
                                         7: qsTr("On hold"), 8: qsTr("Held by the other party"),
                                         9: qsTr("On hold at both ends"), 10: qsTr("On hold elsewhere"),
                                         11: qsTr("Waiting for the other party"), 12: qsTr("Waiting for us") })

    width: tavoStyle.metrics.callSettingsWidth
    height: tavoStyle.metrics.callSettingsHeight
    color: tavoStyle.colors.lightBackground

    Column {
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: tavoStyle.metrics.controlPadding * 2 }
        spacing: tavoStyle.metrics.controlSpacing

        Text {
            text: qsTr("Call Debug Information") + root.lcp
            color: tavoStyle.colors.darkText
            font { family: tavoStyle.fontFamily; pixelSize: tavoStyle.metrics.fontTitle; bold: true }
        }
        Text {
            objectName: "callSummary"
            width: parent.width
            wrapMode: Text.Wrap
            color: tavoStyle.colors.darkText
            font { family: tavoStyle.fontFamily; pixelSize: tavoStyle.metrics.fontLabel }
            text: !root.call ? qsTr("The call has ended.") + root.lcp
                             : qsTr("Peer: %1").arg(root.call.peer) + "\n"
                               + (root.call.type === 1 ? qsTr("Video call") : qsTr("Audio call")) + ", "
                               + (root.call.incoming ? qsTr("incoming") : qsTr("outgoing")) + "\n"
                               + qsTr("State: %1").arg(root.stateNames[root.call.state] !== undefined
                                                       ? root.stateNames[root.call.state] : root.call.state)
                               + root.lcp
        }
        Text {
            objectName: "statisticsNote"
            width: parent.width
            wrapMode: Text.Wrap
            color: tavoStyle.colors.mediumText
            font { family: tavoStyle.fontFamily; pixelSize: tavoStyle.metrics.fontLabel }
            text: qsTr("The audio and video statistics of the call (codecs, packet loss, jitter and round-trip time) will show here.") + root.lcp
        }
        TextButton {
            objectName: "closeButton"
            label: qsTr("Close") + root.lcp
            onClicked: rootWindow.close()
        }
    }
}
