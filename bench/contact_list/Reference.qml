import QtQuick 2.15

// The reference of the contact list benchmark: a bare list with one Text per
// row over the same contact list rows, nothing else.
ListView {
    model: referenceModel
    delegate: Text {
        width: ListView.view.width
        height: 35
        text: model.display
    }
}
