import QtQuick 2.15

// The reference of the history benchmark: a bare list with one Text per row
// over the same history rows, nothing else.
ListView {
    model: referenceModel
    delegate: Text {
        width: ListView.view.width
        height: 49
        text: model.name
    }
}
