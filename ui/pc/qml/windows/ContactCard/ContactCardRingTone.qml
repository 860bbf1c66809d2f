import QtQuick 2.15

// The contact's ring tone (`ringTone`): the choice, and under it, while
// opened by a click, the rows of `ringerModel` to choose from.
Column {
    id: ringToneBox
    objectName: "contactCardRingTone"

    property bool open: false

    visible: ringTone.available

    Item {
        width: ringToneBox.width
        height: 30

        Text {
            id: label
            x: 0
            width: 115
            anchors.verticalCenter: parent.verticalCenter
            horizontalAlignment: Text.AlignRight
            textFormat: Text.PlainText
            text: qsTr("Ring tone")
            color: tavoStyle.colors.highlightText
            font { family: tavoStyle.fontFamily; pixelSize: 11 }
        }

        Rectangle {
            id: button
            objectName: "ringToneButton"
            anchors { left: label.right; leftMargin: 10; right: parent.right; rightMargin: 15 }
            anchors.verticalCenter: parent.verticalCenter
            height: 22
            color: buttonArea.containsMouse ? tavoStyle.colors.mediumBackground : "white"
            border { width: 1; color: tavoStyle.colors.mediumDivider }

            Text {
                objectName: "ringToneChoice"
                anchors { left: parent.left; leftMargin: 4; right: arrow.left; rightMargin: 4; verticalCenter: parent.verticalCenter }
                elide: Text.ElideMiddle
                textFormat: Text.PlainText
                text: ringTone.choiceText
                color: tavoStyle.colors.blackText
                font { family: tavoStyle.fontFamily; pixelSize: 12 }
            }
            Text {
                id: arrow
                anchors { right: parent.right; rightMargin: 5; verticalCenter: parent.verticalCenter }
                text: ringToneBox.open ? "\u25B4" : "\u25BE"
                color: tavoStyle.colors.highlightText
                font { family: tavoStyle.fontFamily; pixelSize: 11 }
            }
            MouseArea {
                id: buttonArea
                anchors.fill: parent
                hoverEnabled: true
                onClicked: ringToneBox.open = !ringToneBox.open
            }
        }
    }

    // The rows stay made while folded (a row is never deleted by its own
    // click).
    Repeater {
        model: ringerModel
        delegate: Rectangle {
            objectName: "ringToneRow" + index
            visible: ringToneBox.open
            x: button.x
            width: button.width
            height: 22
            color: rowArea.containsMouse ? tavoStyle.colors.mediumBackground : "white"
            border { width: index === ringTone.chosenRow ? 1 : 0; color: tavoStyle.colors.activeBackground }

            Text {
                anchors { left: parent.left; leftMargin: 4; right: parent.right; rightMargin: 4; verticalCenter: parent.verticalCenter }
                elide: Text.ElideMiddle
                textFormat: Text.PlainText
                text: ringTone.rowText(index)
                color: tavoStyle.colors.blackText
                font { family: tavoStyle.fontFamily; pixelSize: 12; bold: index === ringTone.chosenRow }
            }
            MouseArea {
                id: rowArea
                anchors.fill: parent
                hoverEnabled: true
                onClicked: {
                    ringToneBox.open = false
                    ringTone.choose(model.index)
                }
            }
        }
    }
}
