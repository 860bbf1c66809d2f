import QtQuick 2.15
import QtQuick.Controls 2.15
import "../../controls/Button"
import "../../controls/CheckBox"

// The call debug window of a call on the Spirit engine: the call, its audio
// parameters (editable) and its statistics, as they move.
Rectangle {
    id: root
    objectName: "callDebugRoot"

    readonly property string lcp: rootWindow ? rootWindow.languageChangeProperty : ""

    width: 480
    height: 520
    color: tavoStyle.colors.lightBackground
    Component.onCompleted: debugInfo.init()

    Flickable {
        anchors { left: parent.left; right: parent.right; top: parent.top; bottom: closeButton.top
                  margins: tavoStyle.metrics.controlPadding * 2 }
        clip: true
        contentHeight: column.height
        ScrollBar.vertical: ScrollBar {}
        Column {
            id: column
            width: parent.width
            spacing: tavoStyle.metrics.controlSpacing
            CallSummary { width: parent.width; call: callDebug.call; lcp: root.lcp }
            Text { text: qsTr("Real duplex params") + root.lcp; font.bold: true }
            Checkbox {
                objectName: "echoCancellation"
                label: qsTr("Echo cancellation") + root.lcp
                checked: debugInfo.echoCancellation
                onClicked: debugInfo.echoCancellation = checked
            }
            Checkbox {
                objectName: "noiseSuppression"
                label: qsTr("Noise suppression") + root.lcp
                checked: debugInfo.noiseSuppression
                onClicked: debugInfo.noiseSuppression = checked
            }
            Checkbox {
                objectName: "gainControl"
                label: qsTr("Gain control") + root.lcp
                checked: debugInfo.gainControl
                onClicked: debugInfo.gainControl = checked
            }
            Checkbox {
                objectName: "comfortNoise"
                label: qsTr("Comfort noise") + root.lcp
                checked: debugInfo.comfortNoise
                onClicked: debugInfo.comfortNoise = checked
            }
            Text { text: qsTr("Audio parameters") + root.lcp; font.bold: true }
            StatisticsRow { objectName: "audioCodec"; label: qsTr("Codec"); value: debugInfo.audioCodec }
            StatisticsRow { objectName: "audioBitrate"; label: qsTr("Bitrate (kbit/s)"); value: debugInfo.audioBitrateKbps }
            Text { text: qsTr("Audio channel parameters (not editable)") + root.lcp; font.bold: true }
            StatisticsRow { objectName: "packetsSent"; label: qsTr("Packets sent"); value: debugInfo.packetsSent }
            StatisticsRow { objectName: "packetsReceived"; label: qsTr("Packets received"); value: debugInfo.packetsReceived }
            StatisticsRow { objectName: "packetsLost"; label: qsTr("Packets lost"); value: debugInfo.packetsLost }
            StatisticsRow { objectName: "lossPercent"; label: qsTr("Loss (%)"); value: debugInfo.lossPercent.toFixed(2) }
            StatisticsRow { objectName: "jitter"; label: qsTr("Jitter (ms)"); value: debugInfo.jitterMs }
            StatisticsRow { objectName: "roundTrip"; label: qsTr("Round trip (ms)"); value: debugInfo.roundTripMs }
        }
    }

    TextButton {
        id: closeButton
        objectName: "closeButton"
        anchors { right: parent.right; bottom: parent.bottom; margins: tavoStyle.metrics.controlPadding * 2 }
        label: qsTr("Close") + root.lcp
        onClicked: rootWindow.close()
    }
}
