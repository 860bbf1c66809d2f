import QtQuick 2.15

// The video part's header of the left pane: open while the video panel
// shows; a click shows or hides it. A closed header has a 2-pixel divider
// below; the header's height is the view's.
Rectangle {
    id: root
    objectName: "videoHeader"
    color: tavoStyle.colors.lightBackground
    readonly property int paneHeight: header.height + (header.open ? 0 : 2)

    function applyHeight() {
        if (typeof rootView === "undefined" || !rootView)
            return
        rootView.minimumHeight = paneHeight
        rootView.maximumHeight = paneHeight
    }
    onPaneHeightChanged: applyHeight()
    Component.onCompleted: applyHeight()

    Header {
        id: header
        objectName: "videoHeaderButton"
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: implicitHeight
        label: qsTr("Video") + rootWindow.languageChangeProperty
        open: rootWindow.videoPanelVisible
        onHeaderClicked: rootWindow.videoPanelVisible = !rootWindow.videoPanelVisible
    }
    Rectangle {
        anchors { left: parent.left; right: parent.right; top: header.bottom }
        height: 2
        visible: !header.open
        color: tavoStyle.colors.mediumDivider
    }
}
