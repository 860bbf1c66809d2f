import QtQuick 2.15
import Kavrel 1.0
import Halcyra 1.0
import "qrc:/controls/Button"

// The player of a voice or video message: the video (for a video message),
// Play or Pause and the progress bar, which seeks on a click or a drag.
Item {
    id: player
    objectName: "voiceMailMediaPlayer"

    property QtObject entry: null
    property real maximumHeight: 200
    signal showTooltip(string text)
    signal hideTooltip()

    readonly property int state_: entry ? entry.mediaState : TimelineEntryVoiceMail.MediaNone
    readonly property bool isVideo: entry !== null && entry.subType === TimelineEntry.Video
    readonly property int rowHeight: 25
    readonly property real videoHeight: video.aspectRatio > 0
                                        ? Math.min(width / video.aspectRatio, Math.max(0, maximumHeight - rowHeight)) : 0

    implicitHeight: isVideo ? Math.max(rowHeight, videoHeight + rowHeight) : rowHeight

    Component.onCompleted: {
        if (!entry)
            return
        if (state_ === TimelineEntryVoiceMail.MediaNone)
            entry.downloadMedia()
        else if (state_ === TimelineEntryVoiceMail.MediaReady || state_ === TimelineEntryVoiceMail.MediaReadyToPlay)
            entry.loadMedia()
        else if (state_ === TimelineEntryVoiceMail.MediaPlaying)
            entry.stopMedia()
    }

    // A message fetched while its player is open is loaded at once.
    onState_Changed: {
        if (entry && state_ === TimelineEntryVoiceMail.MediaReady)
            Qt.callLater(function() {
                if (player.entry && player.entry.mediaState === TimelineEntryVoiceMail.MediaReady)
                    player.entry.loadMedia()
            })
    }

    function togglePlay() {
        if (entry.mediaState === TimelineEntryVoiceMail.MediaPlaying)
            entry.pauseMedia()
        else
            entry.playMedia()
    }

    AnimatedImage {
        objectName: "voiceMailLoading"
        anchors.centerIn: parent
        source: "qrc:/loading_icon.gif"
        visible: player.state_ === TimelineEntryVoiceMail.MediaLoading
        playing: visible
    }

    VoiceMailVideo {
        id: video
        objectName: "voiceMailVideo"
        anchors { left: parent.left; right: parent.right; top: parent.top; topMargin: visible ? 1 : 0 }
        height: player.videoHeight
        visible: player.isVideo
        Component.onCompleted: if (player.entry) player.entry.setVideoArea(visible ? video.video : null)
        onVisibleChanged: if (player.entry) player.entry.setVideoArea(visible ? video.video : null)
        onExitFullScreen: player.restore(false)
        onSpacePressed: player.togglePlay()
        MouseArea {
            anchors.fill: parent
            onDoubleClicked: player.restore(true)
        }
    }
    Component.onDestruction: if (entry) entry.setVideoArea(null)

    // Into (or out of) full screen at the same place, playing as before.
    function restore(fullScreen) {
        var wasPlaying = entry.mediaState === TimelineEntryVoiceMail.MediaPlaying
        var position = entry.mediaPosition
        if (fullScreen) {
            entry.setFullScreenVideoArea(video.fullScreenVideo)
            video.enterFullScreen()
        } else {
            entry.setVideoArea(video.video)
        }
        entry.loadMedia()
        if (wasPlaying)
            entry.playMedia()
        entry.setMediaPosition(position, true)
    }
    Connections {
        target: player.entry
        function onMediaPlaybackEnded() {
            if (!video.visible)
                return
            video.videoPlaybackEnded()
            if (player.entry.isMacOS) {
                player.entry.setVideoArea(null)
                player.entry.setVideoArea(video.video)
            }
        }
    }

    Row {
        id: buttons
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; leftMargin: 4; rightMargin: 4 }
        height: player.rowHeight
        spacing: 10

        Button {
            objectName: "voiceMailPlay"
            anchors.verticalCenter: parent.verticalCenter
            width: 18
            height: 18
            image_base: "qrc:/windows/MainWindow/History/vm_play"
            visible: player.state_ === TimelineEntryVoiceMail.MediaReady
                     || player.state_ === TimelineEntryVoiceMail.MediaReadyToPlay
                     || player.state_ === TimelineEntryVoiceMail.MediaPaused
            onEntered: player.showTooltip(qsTr("Play Voicemail"))
            onExited: player.hideTooltip()
            onClicked: {
                player.hideTooltip()
                if (player.state_ === TimelineEntryVoiceMail.MediaReady)
                    player.entry.loadMedia()
                else
                    player.entry.playMedia()
            }
        }
        Button {
            objectName: "voiceMailPause"
            anchors.verticalCenter: parent.verticalCenter
            width: 18
            height: 18
            image_base: "qrc:/windows/MainWindow/History/vm_pause"
            visible: player.state_ === TimelineEntryVoiceMail.MediaPlaying
            onEntered: player.showTooltip(qsTr("Pause Voicemail"))
            onExited: player.hideTooltip()
            onClicked: {
                player.hideTooltip()
                player.entry.pauseMedia()
            }
        }
        Rectangle {
            id: progress
            objectName: "voiceMailProgress"
            anchors.verticalCenter: parent.verticalCenter
            width: player.width * 0.8
            height: 14
            radius: 5
            color: "transparent"
            border { width: 1; color: tavoStyle.colors.mediumDivider }
            visible: player.state_ === TimelineEntryVoiceMail.MediaReadyToPlay
                     || player.state_ === TimelineEntryVoiceMail.MediaPlaying
                     || player.state_ === TimelineEntryVoiceMail.MediaPaused
            Rectangle {
                objectName: "voiceMailProgressBar"
                x: 1
                y: 1
                height: parent.height - 2
                radius: 4
                color: tavoStyle.colors.activeBackground
                width: player.entry && player.entry.mediaDuration > 0
                       ? Math.min(1, player.entry.mediaPosition / player.entry.mediaDuration) * (progress.width - 2) : 0
            }
            MouseArea {
                id: seeker
                objectName: "voiceMailSeek"
                anchors { fill: parent; leftMargin: 1; rightMargin: 1 }
                enabled: player.entry !== null && player.entry.mediaSeekable
                hoverEnabled: true
                function positionAt(x) {
                    return player.entry.mediaDuration * Math.max(0, Math.min(width, x)) / Math.max(1, width)
                }
                onEntered: player.showTooltip(qsTr("%1 / %2")
                    .arg(qmlHelper.formatHistoryEntryDurationinMsecs(player.entry.timeAt(positionAt(mouseX)) * 1000))
                    .arg(qmlHelper.formatHistoryEntryDurationinMsecs(player.entry.duration * 1000)))
                onExited: player.hideTooltip()
                onPositionChanged: if (pressed) player.entry.setMediaPosition(positionAt(mouse.x))
                onClicked: player.entry.setMediaPosition(positionAt(mouse.x))
            }
        }
    }
}
