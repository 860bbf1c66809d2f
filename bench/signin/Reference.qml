import QtQuick 2.15

// The reference of the sign-in benchmark: one Text per row over the same
// contacts, nothing else.
ListView {
    model: referenceNames
    delegate: Text {
        width: ListView.view.width
        height: 24
        text: modelData
    }
}
