import QtQuick 2.15
import Kavrel 1.0

// One application of the share source selector: its icon in a rounded
// field (fetched again each time the icons report it loaded), the selection
// mark when chosen, and its name. A hidden preview tries the application
// once: only one that can be captured can be chosen, the others are faded.
Item {
    id: row
    width: 60
    height: 85

    property var source: null
    property var icons: null
    property bool selected: false
    property bool selectable: false
    property bool loadingFailed: false
    readonly property string pid: source ? String(source.scrapingTarget) : "0"

    signal clicked()
    signal hovered()
    signal hoverExited()

    opacity: selectable ? 1.0 : 0.2

    Connections {
        target: row.icons
        ignoreUnknownSignals: true
        function onIconLoaded(loadedPid) {
            if (String(loadedPid) === row.pid)
                icon.source = "image://previews/appicons/" + row.pid + "/" + Math.floor(Math.random() * 1000000000)
        }
    }

    FutureImage {
        id: tryLoad
        visible: false
        width: 1
        height: 1
        onLoadingSuccess: {
            row.selectable = true
            row.loadingFailed = false
            console.info("FutureImage: Loading success application " + (row.source ? row.source.name : ""))
        }
        onLoadingFailed: {
            row.loadingFailed = true
            console.info("FutureImage: Loading failed application " + (row.source ? row.source.name : ""))
        }
        Component.onCompleted: if (row.source) loadApplicationImage(row.source.scrapingTarget)
    }

    Rectangle {
        id: field
        anchors { top: parent.top; topMargin: 4; horizontalCenter: parent.horizontalCenter }
        width: 50
        height: 50
        radius: 5
        color: row.selected ? tavoStyle.colors.activeIndicator : tavoStyle.colors.lightBackground
        Image {
            id: icon
            objectName: "applicationIcon"
            anchors.centerIn: parent
            width: 32
            height: 32
            cache: false
            sourceSize { width: 32; height: 32 }
            // Asked for once the icons hold it (no empty request before).
            source: row.icons && row.icons.hasIcon(row.pid) ? "image://previews/appicons/" + row.pid : ""
        }
    }
    SelectionMark {
        visible: row.selected
        x: field.x + field.width - width + 5
        y: field.y + field.height - height + 5
    }
    Text {
        objectName: "applicationName"
        anchors { top: field.bottom; topMargin: 4; left: parent.left; right: parent.right }
        horizontalAlignment: Text.AlignHCenter
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
        color: tavoStyle.colors.darkText
        font { family: tavoStyle.fontFamily; pixelSize: 9 }
        text: row.source ? row.source.name : ""
    }
    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        onEntered: row.hovered()
        onExited: row.hoverExited()
        onClicked: {
            row.hoverExited()
            row.clicked()
        }
    }
}
