import QtQuick 2.15
import Kavrel 1.0
import "qrc:/controls/Button"

// The floating share control panel: what the share is doing and to whom,
// pause or resume, stop, choose another source, the live preview and the
// call's microphone. Dragging the panel moves it; the grip at the bottom
// right resizes it within the limits below. Context: "rootWindow" (the
// panel's window, QML::ShareControlPanel).
Item {
    id: root
    objectName: "shareControlPanel"

    readonly property int maximumWidth: 540
    readonly property int maximumHeight: 450
    readonly property int minimumWidth: previewOn ? 250 : 215
    readonly property int minimumHeight: previewOn ? 240 : 80

    readonly property var session: rootWindow.session
    readonly property var webcollab: rootWindow.webcollab
    readonly property var handler: session ? session.brevHandler : null
    readonly property var call: session ? session.call : null
    readonly property int shareState: webcollab ? webcollab.state : WebcollabBase.None
    readonly property bool sharing: shareState === WebcollabBase.Sharing
    readonly property bool paused: shareState === WebcollabBase.SharePaused
    readonly property bool preparing: !!webcollab && webcollab.isPreparingShare
    readonly property bool handlerActive: !!handler && handler.isActive === true
    readonly property bool previewOn: rootWindow.previewEnabled
    // Pause, resume and stop.
    readonly property bool shareControlsEnabled: !!webcollab && !handlerActive
                                                 && shareState !== WebcollabBase.Reconnecting && !preparing
    readonly property bool muteShown: !!call && call.type !== Call.Dapi && call.type !== Call.DapiConference
    property bool resizing: false
    // The size the panel had when the preview was last switched (none yet).
    property size previewToggleSize: Qt.size(-1, -1)

    width: 215
    height: 80

    function clamp(value, low, high) { return Math.max(low, Math.min(high, value)) }

    // Sets the panel's size, each dimension within the limits.
    function resizeTo(w, h) {
        root.width = clamp(Math.round(w), minimumWidth, maximumWidth)
        root.height = clamp(Math.round(h), minimumHeight, maximumHeight)
    }

    function togglePause() {
        if (!webcollab || preparing)
            return
        if (sharing)
            webcollab.stopShare()
        else if (handler && (session.isSessionOwner || webcollab.isOwner))
            handler.startShare()
        else if (handler)
            handler.requestSharePass()
    }

    function togglePreview() {
        var current = Qt.size(root.width, root.height)
        rootWindow.previewEnabled = !rootWindow.previewEnabled
        if (previewToggleSize.width >= 0)
            resizeTo(previewToggleSize.width, previewToggleSize.height)
        else
            resizeTo(minimumWidth, minimumHeight)
        previewToggleSize = current
        rootWindow.ensurePanelFitsScreen(Qt.size(root.width, root.height))
    }

    Component.onCompleted: {
        var previous = rootWindow.getPreviousSize()
        if (previewOn && previous.width > 0 && previous.height > 0)
            resizeTo(previous.width, previous.height)
        else
            resizeTo(minimumWidth, minimumHeight)
    }

    Rectangle {
        anchors.fill: parent
        color: tavoStyle.colors.whiteBackground
        border.width: rootWindow.isWindowsPlatform ? 2 : 0
        border.color: tavoStyle.colors.mediumDivider
    }

    // Dragging anywhere moves the panel.
    MouseArea {
        objectName: "sharePanelDragArea"
        anchors.fill: parent
        property point pressedAt
        onPressed: pressedAt = Qt.point(mouse.x, mouse.y)
        onPositionChanged: rootWindow.moveBy(mouse.x - pressedAt.x, mouse.y - pressedAt.y)
    }

    Column {
        id: header
        x: 10
        y: 8
        width: root.width - 20
        spacing: 2

        Text {
            objectName: "sharePanelStatus"
            width: parent.width
            textFormat: Text.PlainText
            font.family: tavoStyle.fontFamily
            font.pixelSize: 14
            color: tavoStyle.colors.highlightText
            text: (root.paused ? qsTr("Sharing Paused")
                               : root.sharing ? qsTr("Now Sharing") : qsTr("Preparing...")) + rootWindow.languageChangeProperty
        }
        Text {
            objectName: "sharePanelTarget"
            width: parent.width
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.family: tavoStyle.fontFamily
            font.pixelSize: 12
            color: tavoStyle.colors.blackText
            text: qsTr("to %1").arg(rootWindow.sessionTitle.replace(/[\u0000-\u001f\u007f]/g, " "))
                  + rootWindow.languageChangeProperty
        }
    }

    Row {
        id: buttons
        anchors.top: header.bottom
        anchors.topMargin: 6
        x: 10
        spacing: 10

        Button {
            objectName: "sharePanelPauseResume"
            property string tip: root.sharing ? qsTr("Pause Sharing") : qsTr("Resume Sharing")
            image_base: root.sharing ? "qrc:/windows/CommunicationsWindow/WebCollab/panel_pause"
                                     : "qrc:/windows/CommunicationsWindow/WebCollab/panel_play"
            enabled: root.shareControlsEnabled
            onClicked: root.togglePause()
            onEntered: toolTip.show(this, tip)
            onExited: toolTip.hide(this)
        }
        Button {
            objectName: "sharePanelStop"
            property string tip: qsTr("Stop Sharing")
            image_base: "qrc:/windows/CommunicationsWindow/WebCollab/panel_stop"
            enabled: root.shareControlsEnabled
            onClicked: root.webcollab.stop()
            onEntered: toolTip.show(this, tip)
            onExited: toolTip.hide(this)
        }
        Button {
            objectName: "sharePanelChange"
            property string tip: qsTr("Select What to Share")
            image_base: "qrc:/windows/CommunicationsWindow/WebCollab/panel_select"
            enabled: !root.preparing
            onClicked: rootWindow.showShareSelector()
            onEntered: toolTip.show(this, tip)
            onExited: toolTip.hide(this)
        }
        Button {
            objectName: "sharePanelPreview"
            property string tip: root.previewOn ? qsTr("Hide Preview") : qsTr("Preview")
            image_base: "qrc:/windows/CommunicationsWindow/WebCollab/panel_preview"
            useActive: true
            active: root.previewOn
            enabled: !root.preparing
            onClicked: root.togglePreview()
            onEntered: toolTip.show(this, tip)
            onExited: toolTip.hide(this)
        }
        Rectangle {
            objectName: "sharePanelMuteDivider"
            visible: root.muteShown
            width: 1
            height: 24
            color: tavoStyle.colors.mediumDivider
        }
        Button {
            objectName: "sharePanelMute"
            readonly property bool muted: !!root.call && root.call.state !== Call.NotInACall
                                          && root.call.microphoneMuted
            property string tip: muted ? qsTr("Unmute Microphone") : qsTr("Mute Microphone")
            image_base: "qrc:/windows/CommunicationsWindow/WebCollab/panel_mute"
            visible: root.muteShown
            useActive: true
            active: muted
            enabled: root.muteShown && root.call.state === Call.InACall && root.call.enableSoundControls
                     && !root.preparing
            // Through the share: the service mutes the call's microphone
            // with the share's sound (never beside a desk-phone call).
            onClicked: {
                if (root.webcollab)
                    root.webcollab.mute(!muted)
            }
            onEntered: toolTip.show(this, tip)
            onExited: toolTip.hide(this)
        }
    }

    Item {
        id: previewArea
        objectName: "sharePanelPreviewArea"
        visible: root.previewOn
        anchors.top: buttons.bottom
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 5

        Image {
            id: preview
            objectName: "sharePanelPreviewImage"
            anchors.fill: parent
            source: root.previewOn && root.webcollab
                    ? "image://previews/sharepreview/" + rootWindow.sharePreviewId : ""
            fillMode: Image.PreserveAspectFit
            cache: false
            smooth: !root.resizing
        }
        Rectangle {
            anchors.centerIn: preview
            width: preview.paintedWidth
            height: preview.paintedHeight
            color: "transparent"
            border.width: 2
            border.color: tavoStyle.colors.mediumDivider
        }
        Image {
            objectName: "sharePanelPreviewHover"
            anchors.centerIn: preview
            visible: previewMouse.containsMouse
            source: root.sharing ? "qrc:/windows/CommunicationsWindow/WebCollab/hoverpause.png"
                                 : "qrc:/windows/CommunicationsWindow/WebCollab/hoverplay.png"
            opacity: root.preparing ? 0.2 : 0.7
        }
        MouseArea {
            id: previewMouse
            objectName: "sharePanelPreviewClick"
            anchors.fill: parent
            hoverEnabled: true
            onClicked: {
                if (!root.preparing && root.shareControlsEnabled)
                    root.togglePause()
            }
        }
    }

    Image {
        id: grip
        objectName: "sharePanelResizeGrip"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        source: "qrc:/windows/CommunicationsWindow/WebCollab/resizearrow.png"
        Component.onCompleted: rootWindow.setItemCursor(grip, Qt.SizeFDiagCursor)

        MouseArea {
            anchors.fill: parent
            anchors.margins: -4
            property point pressedAt
            onPressed: {
                pressedAt = Qt.point(mouse.x, mouse.y)
                root.resizing = true
            }
            onReleased: root.resizing = false
            onCanceled: root.resizing = false
            onPositionChanged: root.resizeTo(root.width + mouse.x - pressedAt.x, root.height + mouse.y - pressedAt.y)
        }
    }

    Rectangle {
        id: toolTip
        objectName: "sharePanelToolTip"
        property var owner: null
        function show(item, text) {
            owner = item
            tipText.text = text
            visible = true
        }
        function hide(item) {
            if (owner === item)
                visible = false
        }
        visible: false
        z: 10
        x: Math.min(root.width - width - 2, buttons.x + (owner ? owner.x : 0))
        y: buttons.y + buttons.height + 2
        width: tipText.implicitWidth + 12
        height: tipText.implicitHeight + 6
        color: tavoStyle.colors.whiteBackground
        border.width: 1
        border.color: tavoStyle.colors.mediumDivider
        Text {
            id: tipText
            objectName: "sharePanelToolTipText"
            anchors.centerIn: parent
            textFormat: Text.PlainText
            font.family: tavoStyle.fontFamily
            font.pixelSize: 12
            color: tavoStyle.colors.blackText
        }
    }
}
