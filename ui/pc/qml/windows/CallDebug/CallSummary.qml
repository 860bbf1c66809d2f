import QtQuick 2.15

// Who the call is with, its kind, direction and state, as they change.
Text {
    objectName: "callSummary"

    property var call: null
    property string lcp: ""
    readonly property var stateNames: ({ 0: qsTr("Not in a call"), 1: qsTr("Calling"), 2: qsTr("Incoming"),
                                         3: qsTr("In a call"), 4: qsTr("Updating video"), 5: qsTr("In a conference"),
                                         7: qsTr("On hold"), 8: qsTr("Held by the other party"),
                                         9: qsTr("On hold at both ends"), 10: qsTr("On hold elsewhere"),
                                         11: qsTr("Waiting for the other party"), 12: qsTr("Waiting for us") })

    wrapMode: Text.Wrap
    textFormat: Text.PlainText
    color: tavoStyle.colors.darkText
    font { family: tavoStyle.fontFamily; pixelSize: tavoStyle.metrics.fontLabel }
    text: !call ? qsTr("The call has ended.") + lcp
                : qsTr("Peer: %1").arg(call.peer) + "\n"
                  + (call.type === 1 ? qsTr("Video call") : qsTr("Audio call")) + ", "
                  + (call.incoming ? qsTr("incoming") : qsTr("outgoing")) + "\n"
                  + qsTr("State: %1").arg(stateNames[call.state] !== undefined ? stateNames[call.state] : call.state)
                  + lcp
}
