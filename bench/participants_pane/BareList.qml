import QtQuick 2.15

// The floor: a bare list of one Text per participant over the same model;
// the text follows the mute, so that a mute change is one dataChanged it shows.
ListView {
    id: list
    objectName: "bareList"
    clip: true
    model: rootWindow.participants
    delegate: Text {
        width: list.width
        height: 35
        text: model.muted ? model.name + " (muted)" : model.name
        textFormat: Text.PlainText
    }
}
