import QtQuick 2.15

// The floor: a bare list of the same Anywhere locations, one row of two
// texts each, as high as the page's rows.
ListView {
    id: list
    objectName: "bareList"
    width: 380
    height: 144
    clip: true
    model: locations
    delegate: Item {
        width: list.width
        height: 24
        Text {
            width: 110
            text: phoneNumber
            textFormat: Text.PlainText
            elide: Text.ElideRight
        }
        Text {
            x: 114
            width: 60
            text: description
            textFormat: Text.PlainText
            elide: Text.ElideRight
        }
    }
}
