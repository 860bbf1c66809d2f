import QtQuick 2.15
import Kavrel 1.0
import "qrc:/controls/Button"

// The share pane: status texts while a share is prepared, the floor
// holder's buttons, and while a share is viewed the viewer, sized by its
// aspect ratio inside the pane. A double click toggles full screen.
Rectangle {
    id: pane
    objectName: "sharePane"

    signal doubleClicked()

    readonly property var session: rootWindow.session
    readonly property var webcollab: session ? session.webcollab : null
    readonly property int shareState: webcollab ? webcollab.state : WebcollabBase.None
    readonly property bool newLibrary: !!webcollab && webcollab.isUsingNewLibrary === true
    readonly property bool floorHolder: !!webcollab && webcollab.isFloorHolder === true
    readonly property bool active: shareState !== WebcollabBase.None && shareState !== WebcollabBase.ConfirmingJoin
    readonly property bool waiting: shareState === WebcollabBase.Login || shareState === WebcollabBase.Joining
    readonly property bool sharing: shareState === WebcollabBase.Sharing
    readonly property bool viewing: shareState === WebcollabBase.ViewingShare
                                    || (!newLibrary && shareState === WebcollabBase.Joined)
    readonly property bool buttonsEnabled: shareState === WebcollabBase.Joined
                                           || shareState === WebcollabBase.SharePaused || sharing
    readonly property bool startShown: !newLibrary && !sharing
    readonly property var viewer: viewerLoader.item ? viewerLoader.item.viewer : null

    // The status text of a state (empty: none).
    function statusText(state, holder, isNew) {
        if (state === WebcollabBase.Reconnecting)
            return qsTr("Share disconnected, trying to reconnect.")
        if (state === WebcollabBase.Error)
            return qsTr("Unable to start desktop share. Please try again later. If the problem persists, please contact your service provider.")
        if (!holder)
            return ""
        var linkHint = isNew ? "" : "<br><br>" + qsTr("You can copy the invitation link to your clipboard by pressing the \"Copy link\"-button.")
        switch (state) {
        case WebcollabBase.Joining: return qsTr("Waiting for the host to start sharing")
        case WebcollabBase.Login: return qsTr("Preparing share")
        case WebcollabBase.SharePaused:
        case WebcollabBase.Joined: return qsTr("Click the play button to start sharing your desktop.") + linkHint
        case WebcollabBase.Sharing:
            return qsTr("<b>You are currently sharing your desktop.</b> Click the Pause button to pause sharing or click the \"Share Desktop\" button to stop sharing.") + linkHint
        }
        return ""
    }
    // The viewer's size in a pane of w x h for the ratio r: as large as the
    // pane allows with the ratio kept.
    function fitWidth(w, h, r) { return (h <= 0 || r <= 0) ? w : (w / h <= r ? w : h * r) }
    function fitHeight(w, h, r) { return (h <= 0 || r <= 0) ? h : (w / h >= r ? h : w / r) }

    function resizeViewer() {
        if (pane.viewer)
            pane.viewer.resizeViewShare(pane.width, pane.height)
    }
    onWidthChanged: resizeViewer()
    onHeightChanged: resizeViewer()

    color: tavoStyle.colors.darkBackground

    MouseArea {
        anchors.fill: parent
        onClicked: {
            var strip = typeof notificationsStrip !== "undefined" ? notificationsStrip : null
            if (strip && strip.visible && !pane.floorHolder && typeof strip.closeContactList === "function")
                strip.closeContactList()
        }
        onDoubleClicked: pane.doubleClicked()
    }

    Column {
        id: top
        objectName: "shareTopArea"
        width: parent.width
        height: pane.newLibrary ? 150 : 200
        visible: pane.shareState !== WebcollabBase.None && !pane.viewing
        spacing: 8
        Item { width: 1; height: 20 }
        Text {
            objectName: "shareStatusText"
            width: parent.width - 40
            anchors.horizontalCenter: parent.horizontalCenter
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.StyledText
            color: tavoStyle.colors.whiteText
            font { family: tavoStyle.fontFamily; pixelSize: 12 }
            text: pane.statusText(pane.shareState, pane.floorHolder, pane.newLibrary) + rootWindow.languageChangeProperty
        }
        AnimatedImage {
            objectName: "shareWaiting"
            anchors.horizontalCenter: parent.horizontalCenter
            source: pane.waiting ? "qrc:/loading_icon.gif" : ""
            visible: pane.waiting
            playing: visible
        }
        Row {
            objectName: "shareButtons"
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 8
            visible: pane.active && pane.floorHolder
            Button {
                objectName: "shareStartButton"
                width: 80; height: 30
                visible: pane.startShown
                enabled: pane.shareState === WebcollabBase.Joined || pane.shareState === WebcollabBase.SharePaused
                image_base: "qrc:/windows/CommunicationsWindow/WebCollab/wc_play"
                onClicked: {
                    pane.webcollab.startShare()
                    rootWindow.showSharingNotification()
                }
                onEntered: toolTip.show(qsTr("Start Desktop Sharing"))
                onExited: toolTip.hide()
            }
            Button {
                objectName: "sharePauseButton"
                width: 80; height: 30
                visible: pane.sharing
                enabled: pane.buttonsEnabled
                image_base: "qrc:/windows/CommunicationsWindow/WebCollab/wc_pause"
                onClicked: {
                    pane.webcollab.stopShare()
                    rootWindow.showNormal()
                }
                onEntered: toolTip.show(qsTr("Pause Desktop Sharing"))
                onExited: toolTip.hide()
            }
            Button {
                objectName: "shareCopyLinkButton"
                width: 80; height: 30
                visible: !pane.newLibrary
                enabled: pane.buttonsEnabled && (pane.startShown || pane.sharing)
                image_base: "qrc:/windows/CommunicationsWindow/WebCollab/wc_link"
                onClicked: clipboard.setText(pane.webcollab.getJoinLink())
                onEntered: toolTip.show(qsTr("Copy Desktop Share Link"))
                onExited: toolTip.hide()
            }
        }
    }

    QmlClipboardAdapter { id: clipboard }

    Loader {
        id: viewerLoader
        objectName: "shareViewerLoader"
        readonly property real ratio: pane.viewer ? pane.viewer.aspectRatio : 1
        anchors.centerIn: parent
        width: pane.fitWidth(pane.width, pane.height, ratio)
        height: pane.fitHeight(pane.width, pane.height, ratio)
        active: pane.viewing
        sourceComponent: pane.newLibrary ? brevPage : legacyPage
        onLoaded: pane.resizeViewer()
    }

    Component {
        id: brevPage
        Rectangle {
            objectName: "shareViewerPage"
            readonly property alias viewer: brevViewer
            color: tavoStyle.colors.darkBackground
            Row {
                id: header
                objectName: "shareViewingHeader"
                x: 10; y: 4
                height: visible ? 24 : 0
                spacing: 8
                visible: !!pane.session && pane.session.isGroup
                Text {
                    objectName: "shareViewingText"
                    anchors.verticalCenter: parent.verticalCenter
                    textFormat: Text.PlainText
                    color: tavoStyle.colors.whiteText
                    font { family: tavoStyle.fontFamily; pixelSize: 16 }
                    text: qsTr("Viewing %1's Share").arg(pane.sharerName()) + rootWindow.languageChangeProperty
                }
                Rectangle {
                    visible: stopSquare.visible
                    width: 1; height: 16
                    anchors.verticalCenter: parent.verticalCenter
                    color: tavoStyle.colors.whiteText
                }
                Rectangle {
                    id: stopSquare
                    objectName: "shareStopOthersButton"
                    width: 12; height: 12
                    anchors.verticalCenter: parent.verticalCenter
                    color: "#e04040"
                    visible: !!pane.session && !!pane.session.brevHandler && pane.session.brevHandler.isRoomOwner()
                    MouseArea {
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: pane.webcollab.stop()
                        onEntered: toolTip.show(qsTr("Stop %1's Share").arg(pane.sharerName()))
                        onExited: toolTip.hide()
                    }
                }
            }
            ViewShareBrev {
                id: brevViewer
                objectName: "shareViewer"
                anchors { fill: parent; margins: 10; topMargin: 10 + header.height }
                clip: true
                // The share's background follows the theme through the
                // share controller (the item keeps its colour while none is
                // handed down).
                backgroundColor: pane.webcollab ? pane.webcollab.backgroundColor : tavoStyle.colors.darkBackground
                Component.onCompleted: webcollab = pane.webcollab
                onShareStopped: rootWindow.handleShareChanged(false)
                onShareStarted: {
                    if (rootWindow.fullScreen || rootWindow.maximized)
                        pane.resizeViewer()
                    rootWindow.handleShareChanged(true)
                }
            }
        }
    }
    Component {
        id: legacyPage
        Item {
            readonly property alias viewer: legacyViewer
            ViewShare {
                id: legacyViewer
                objectName: "shareViewer"
                anchors.fill: parent
                Component.onCompleted: webcollab = pane.webcollab
                onEndSession: {
                    if (pane.session && typeof pane.session.closeWebcollab === "function")
                        pane.session.closeWebcollab()
                }
                onShareStopped: rootWindow.handleShareChanged(false)
                onShareStarted: {
                    if (rootWindow.fullScreen || rootWindow.maximized)
                        pane.resizeViewer()
                    rootWindow.handleShareChanged(true)
                }
            }
        }
    }

    function sharerName() {
        if (!webcollab)
            return ""
        if (typeof commsSessionUiHelper !== "undefined" && !!commsSessionUiHelper)
            return commsSessionUiHelper.getDisplayNameFromJid(webcollab.floorHolderJid)
        return webcollab.floorHolderName
    }

    // The pane's one tooltip.
    Rectangle {
        id: toolTip
        objectName: "shareToolTip"
        function show(text) { tipText.text = text + rootWindow.languageChangeProperty; visible = true }
        function hide() { visible = false }
        visible: false
        z: 10
        x: 10; y: pane.height - height - 10
        width: tipText.implicitWidth + 12; height: tipText.implicitHeight + 6
        color: tavoStyle.colors.whiteBackground
        Text {
            id: tipText
            anchors.centerIn: parent
            textFormat: Text.PlainText
            color: tavoStyle.colors.blackText
            font { family: tavoStyle.fontFamily; pixelSize: 12 }
        }
    }
}
