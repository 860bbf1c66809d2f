import QtQuick 2.15
import Kavrel 1.0

// The preview tooltip of a hovered share source: its application name and
// title, then its live preview, or why it cannot be shared.
Rectangle {
    id: root
    objectName: "shareSelectorTooltip"
    width: 400
    height: preview.imageLoaded ? 350 : titleColumn.height + loadingColumn.height + 40
    color: tavoStyle.colors.whiteBackground
    // The 2-pixel border is drawn on Windows only; this desktop draws none.
    border.width: 0
    border.color: tavoStyle.colors.mediumDivider

    readonly property var target: rootWindow.previewTarget
    property bool loadFailed: false
    readonly property string applicationName: target && target.applicationName ? target.applicationName : ""
    readonly property string windowTitle: target ? target.name : ""

    onTargetChanged: {
        loadFailed = false
        if (!target)
            return
        if (target.type === 2)
            preview.loadApplicationImage(target.scrapingTarget)
        else
            preview.loadDisplayImage(target.scrapingTarget)
    }

    Column {
        id: titleColumn
        anchors { top: parent.top; topMargin: 10; left: parent.left; leftMargin: 10; right: parent.right; rightMargin: 10 }
        spacing: 4
        Text {
            objectName: "tooltipApplicationName"
            width: parent.width
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: tavoStyle.colors.darkText
            font { family: tavoStyle.fontFamily; pixelSize: 13; bold: true }
            text: root.applicationName
        }
        Text {
            objectName: "tooltipWindowTitle"
            width: parent.width
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: tavoStyle.colors.darkText
            font { family: tavoStyle.fontFamily; pixelSize: 13; bold: root.applicationName === "" }
            text: root.target && root.target.type === 2 ? "" : root.windowTitle
        }
        Rectangle {
            width: parent.width
            height: 2
            color: tavoStyle.colors.activeBackground
        }
    }
    Rectangle {
        id: frame
        visible: preview.imageLoaded
        anchors { top: titleColumn.bottom; topMargin: 6; left: parent.left; leftMargin: 10; right: parent.right
                  rightMargin: 10; bottom: parent.bottom; bottomMargin: 10 }
        border.width: 2
        border.color: tavoStyle.colors.mediumDivider
        FutureImage {
            id: preview
            objectName: "tooltipPreview"
            anchors { fill: parent; margins: 2 }
            onLoadingFailed: root.loadFailed = true
        }
    }
    Column {
        id: loadingColumn
        objectName: "tooltipLoading"
        visible: !preview.imageLoaded
        anchors { top: titleColumn.bottom; topMargin: 10; left: parent.left; leftMargin: 10; right: parent.right
                  rightMargin: 10 }
        spacing: 6
        AnimatedImage {
            anchors.horizontalCenter: parent.horizontalCenter
            visible: !root.loadFailed
            source: "qrc:/loading_icon.gif"
            playing: visible && loadingColumn.visible
        }
        Text {
            objectName: "tooltipMessage"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            color: tavoStyle.colors.darkText
            font { family: tavoStyle.fontFamily; pixelSize: 12 }
            text: !root.loadFailed ? qsTr("Loading Preview")
                  : (!rootWindow.isAeroSupported || rootWindow.isAeroEnabled
                     ? qsTr("%1 cannot be shared because the application window is minimized or not compatible with application share. Try to expand the application window or select display to share.").arg(root.windowTitle)
                     : qsTr("%1 cannot be shared because the application window is minimized, not compatible with application share or Aero is disabled on your Windows 7. Try to expand the application window, select display to share or enable Aero.").arg(root.windowTitle))
        }
    }
}
