import QtQuick 2.15

// The floor: a grid of 44 images from the previews' provider (4 displays,
// 40 applications), each fetched again every 400 ms.
Grid {
    id: grid
    width: 653
    height: 450
    columns: 8
    spacing: 4
    property int tick: 0
    property var ids: []
    Timer {
        interval: 400
        repeat: true
        running: true
        onTriggered: grid.tick = grid.tick + 1
    }
    Repeater {
        model: grid.ids
        Image {
            width: 75
            height: 50
            cache: false
            asynchronous: false
            fillMode: Image.PreserveAspectFit
            sourceSize { width: 75; height: 50 }
            source: "image://previews/" + modelData + "/" + grid.tick
        }
    }
}
