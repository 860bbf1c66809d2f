import QtQuick 2.15
import "qrc:/controls/Button"
import "qrc:/controls/CheckBox"

// One Anywhere location: its number and description (plain text, elided),
// its on/off flag, which switches the location on the service at once and
// shows what the service confirms, and "Edit".
Item {
    id: item
    objectName: "location_" + index

    signal editClicked(int index, var location)

    width: ListView.view ? ListView.view.width : 340
    height: 24

    Text {
        id: numberText
        objectName: "locationNumber"
        anchors { left: parent.left; leftMargin: 17; verticalCenter: parent.verticalCenter }
        width: 110
        text: phoneNumber
        textFormat: Text.PlainText
        elide: Text.ElideRight
        color: tavoStyle.colors.darkText
        font { family: tavoStyle.fontFamily; pixelSize: 12 }
    }

    Text {
        objectName: "locationDescription"
        anchors { left: numberText.right; leftMargin: 4; right: activeBox.left; rightMargin: 4; verticalCenter: parent.verticalCenter }
        text: locationObject ? locationObject.description : ""
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        color: tavoStyle.colors.mediumText
        font { family: tavoStyle.fontFamily; pixelSize: 11 }
    }

    Checkbox {
        id: activeBox
        objectName: "locationActive"
        anchors { left: parent.left; leftMargin: 182; verticalCenter: parent.verticalCenter }
        checked: active
        onClicked: {
            var wanted = checked
            // Shown as the service confirms it.
            checked = Qt.binding(function() { return active })
            if (locationObject)
                locationObject.active = wanted
        }
    }

    TextButton {
        objectName: "locationEdit"
        anchors { right: parent.right; rightMargin: 10; verticalCenter: parent.verticalCenter }
        width: 68; height: 20
        label: qsTr("Edit") + rootWindow.languageChangeProperty
        onClicked: item.editClicked(index, locationObject)
    }
}
