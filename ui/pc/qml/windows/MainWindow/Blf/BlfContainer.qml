import QtQuick 2.15
import "../../../controls/ScrollBar"

// The team-telephony window: one row per watched line, the colleague's name
// and the line's state; a ringing row blinks.
Rectangle {
    id: root
    objectName: "blfContainer"

    readonly property string lcp: rootWindow ? rootWindow.languageChangeProperty : ""
    readonly property int rowHeight: 26

    width: 250
    height: rowHeight * Math.max(1, Math.min(lines.count, 10.5))
    color: tavoStyle.colors.whiteBackground

    function stateWord(state) {
        switch (state) {
        case 2: return qsTr("Available")
        case 3: return qsTr("Ringing")
        case 4:
        case 5: return qsTr("Busy")
        default: return ""
        }
    }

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
        model: blfSelectionModel
        delegate: Rectangle {
            id: row
            objectName: "blfRow" + index
            readonly property int lineState: model.blfState
            readonly property bool ringing: lineState === 3
            width: lines.width
            height: root.rowHeight
            color: tavoStyle.colors.whiteBackground

            SequentialAnimation on color {
                running: row.ringing
                loops: Animation.Infinite
                ColorAnimation { to: tavoStyle.colors.lightActiveBackground; duration: 600 }
                ColorAnimation { to: tavoStyle.colors.whiteBackground; duration: 600 }
                onRunningChanged: if (!running) row.color = tavoStyle.colors.whiteBackground
            }

            Text {
                objectName: "blfRowText"
                anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; leftMargin: 8; rightMargin: 8 }
                elide: Text.ElideRight
                color: tavoStyle.colors.darkText
                font { family: tavoStyle.fontFamily; pixelSize: tavoStyle.metrics.fontLabel; bold: row.ringing }
                text: {
                    var word = root.stateWord(row.lineState)
                    return (word === "" ? model.display : qsTr("%1 (%2)").arg(qmlHelper.isolate(model.display)).arg(word)) + root.lcp
                }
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
