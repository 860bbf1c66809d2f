import QtQuick 2.15
import Halcyra 1.0 as Halcyra
import "../../../controls/ScrollBar"

// The team-telephony window: one row per watched line, sorted by name, the
// colleague's name and the line's state; a ringing row blinks and can be
// picked up. The window is as high as its rows: 26 pixels a row, at most
// ten and a half rows (one row's height while there are none).
Rectangle {
    id: root
    objectName: "blfContainer"

    readonly property string lcp: rootWindow ? rootWindow.languageChangeProperty : ""
    readonly property int rowHeight: 26
    property real minimumHeight: rowHeight

    width: 250
    height: minimumHeight
    color: tavoStyle.colors.whiteBackground

    // The rows changed: the window takes their height.
    function itemCountChanged() {
        var rows = blfSelectionModel ? blfSelectionModel.rowCount() : 0
        minimumHeight = rowHeight * Math.max(1, Math.min(rows, 10.5))
        if (rootWindow)
            rootWindow.resizeWindow()
    }

    Component.onCompleted: itemCountChanged()

    Halcyra.ToolTip { id: blfToolTip; objectName: "blfToolTip" }

    Rectangle {
        width: 1
        anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
        color: tavoStyle.colors.darkDivider
    }

    Text {
        objectName: "noLines"
        visible: lines.count === 0
        anchors.centerIn: parent
        color: tavoStyle.colors.mediumText
        font { family: tavoStyle.fontFamily; pixelSize: tavoStyle.metrics.fontLabel }
        text: qsTr("No watched lines") + root.lcp
    }

    ListView {
        id: lines
        objectName: "blfLines"
        anchors { left: parent.left; top: parent.top; bottom: parent.bottom; right: blfScrollBar.left; leftMargin: 1 }
        clip: true
        focus: true
        model: blfSelectionModel
        currentIndex: blfSelectionHandler ? blfSelectionHandler.currentIndex : -1
        onCurrentIndexChanged: {
            if (blfSelectionHandler && blfSelectionHandler.currentIndex !== currentIndex)
                blfSelectionHandler.currentIndex = currentIndex
        }
        Keys.onTabPressed: rootWindow.moveSelection(false)
        Keys.onBacktabPressed: rootWindow.moveSelection(true)
        // Each row's place is there at once; its content is made a pass or
        // two later, a few rows a pass (the window's engine makes them in
        // slices), so that a long list of lines does not hold the window up.
        delegate: Loader {
            id: rowLoader
            readonly property QtObject rowContact: model.contact
            readonly property int rowIndex: index
            width: lines.width
            height: root.rowHeight
            asynchronous: true
            sourceComponent: BlfDelegate {
                contact: rowLoader.rowContact
                rowIndex: rowLoader.rowIndex
                lcp: root.lcp
                onShowTooltip: blfToolTip.showToolTip(text)
                onHideTooltip: blfToolTip.hideToolTip()
            }
        }
    }
    ScrollBar {
        id: blfScrollBar
        objectName: "blfScrollBar"
        anchors { right: parent.right; top: parent.top; bottom: parent.bottom }
        flickableArea: lines
        usedWithListView: true
    }
}
