import QtQuick 2.15

// The floor: the same texts appended to a plain ListModel shown in a
// ListView of one Text per row.
Rectangle {
    width: 800
    height: 600
    ListModel { id: entries }
    Connections {
        target: feeder
        function onEntry(type, text) { entries.append({ "kind": type, "text": String(text) }) }
    }
    ListView {
        objectName: "rows"
        anchors.fill: parent
        model: entries
        delegate: Text { width: ListView.view.width; text: model.text; textFormat: Text.PlainText }
    }
}
