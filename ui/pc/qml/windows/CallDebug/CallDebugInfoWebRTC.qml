import QtQuick 2.15
import QtQuick.Controls 2.15
import "../../controls/Button"

// The call debug window of a call on the WebRTC engine: the call, the video
// statistics each way and the audio statistics, as they move.
Rectangle {
    id: root
    objectName: "callDebugRoot"

    readonly property string lcp: rootWindow ? rootWindow.languageChangeProperty : ""

    width: 480
    height: 560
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
            Text { text: qsTr("Video (Sent) statistics") + root.lcp; font.bold: true }
            StatisticsRow { objectName: "videoCodec"; label: qsTr("Codec"); value: debugInfo.videoCodec }
            StatisticsRow { objectName: "frameSize"; label: qsTr("Size"); value: debugInfo.frameSize }
            StatisticsRow { objectName: "payloadType"; label: qsTr("Payload type"); value: debugInfo.payloadType }
            StatisticsRow { objectName: "frameRate"; label: qsTr("Frame rate"); value: debugInfo.frameRate }
            StatisticsRow { objectName: "videoBitrate"; label: qsTr("Bitrate (kbit/s)"); value: debugInfo.videoBitrateKbps }
            StatisticsRow { objectName: "keyFrames"; label: qsTr("Key frames"); value: debugInfo.keyFrames }
            StatisticsRow { objectName: "deltaFrames"; label: qsTr("Delta frames"); value: debugInfo.deltaFrames }
            Text { text: qsTr("Video (Recv) statistics") + root.lcp; font.bold: true }
            StatisticsRow { label: qsTr("Codec"); value: debugInfo.videoCodec }
            StatisticsRow { label: qsTr("Frame rate"); value: debugInfo.frameRate }
            Text { text: qsTr("Audio statistics") + root.lcp; font.bold: true }
            StatisticsRow { objectName: "audioCodec"; label: qsTr("Codec"); value: debugInfo.audioCodec }
            StatisticsRow { objectName: "packetsSent"; label: qsTr("Packets sent"); value: debugInfo.packetsSent }
            StatisticsRow { objectName: "packetsReceived"; label: qsTr("Packets received"); value: debugInfo.packetsReceived }
            StatisticsRow { objectName: "packetsLost"; label: qsTr("Packets lost"); value: debugInfo.packetsLost }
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
