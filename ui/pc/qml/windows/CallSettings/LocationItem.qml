import QtQuick 2.15

// One Anywhere location: its number and description (plain text, elided),
// its on/off flag, which switches the location on the service at once and
// shows what the service confirms, and "Edit".
// A list holds up to a thousand of these and makes those in sight, so a row
// is the least it can be: its flag and its button are drawn here in the
// look of the shared check box and text button, from `theme` (what the page
// read of the theme once for all its rows) rather than from a control each
// that reads the theme's tables over and over.
Item {
    id: item
    objectName: "location_" + index

    // The page's rowTheme: fontFamily, the colours and sizes used here, editLabel.
    property QtObject theme: null

    signal editClicked(int index, var location)

    width: ListView.view ? ListView.view.width : 340
    height: 24

    Text {
        id: numberText
        objectName: "locationNumber"
        x: 17
        width: 110
        anchors.verticalCenter: parent.verticalCenter
        text: phoneNumber
        textFormat: Text.PlainText
        elide: Text.ElideRight
        color: item.theme.darkText
        font { family: item.theme.fontFamily; pixelSize: 12 }
    }

    Text {
        objectName: "locationDescription"
        x: 131
        width: activeBox.x - 4 - x
        anchors.verticalCenter: parent.verticalCenter
        text: locationObject ? locationObject.description : ""
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        color: item.theme.mediumText
        font { family: item.theme.fontFamily; pixelSize: 11 }
    }

    // The on/off flag: shows the service's state; a click or Space asks the
    // service for the other one.
    Rectangle {
        id: activeBox
        objectName: "locationActive"

        readonly property bool checked: active

        function toggle() {
            if (locationObject)
                locationObject.active = !checked
        }

        x: 182
        anchors.verticalCenter: parent.verticalCenter
        width: item.theme.checkBoxSize
        height: width
        radius: item.theme.controlRadius
        color: checked ? item.theme.defaultButton : item.theme.inputFieldBackground
        border.width: activeFocus ? 2 * item.theme.borderWidth : item.theme.borderWidth
        border.color: activeFocus || activeMouse.containsMouse ? item.theme.defaultButton
                                                               : item.theme.darkDivider
        activeFocusOnTab: true
        Keys.onSpacePressed: toggle()

        Text {
            anchors.centerIn: parent
            visible: activeBox.checked
            text: "\u2713"
            color: item.theme.whiteText
            font { family: item.theme.fontFamily; pixelSize: item.theme.fontLabel; bold: true }
        }
        MouseArea {
            id: activeMouse
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: activeBox.toggle()
        }
    }

    // "Edit": the location's editor.
    Rectangle {
        id: editButton
        objectName: "locationEdit"

        function click() { item.editClicked(index, locationObject) }

        x: item.width - 10 - width
        anchors.verticalCenter: parent.verticalCenter
        width: 68
        height: 20
        radius: item.theme.controlRadius
        color: editMouse.pressed ? item.theme.activeBackground
                                 : (editMouse.containsMouse || activeFocus ? item.theme.hoverButton
                                                                           : item.theme.defaultButton)
        border.width: activeFocus ? item.theme.focusFrameWidth : 0
        border.color: item.theme.darkText
        activeFocusOnTab: true
        Keys.onSpacePressed: click()
        Keys.onReturnPressed: click()
        Keys.onEnterPressed: click()

        Text {
            anchors.centerIn: parent
            text: item.theme.editLabel
            color: item.theme.whiteText
            font { family: item.theme.fontFamily; pixelSize: item.theme.fontButton }
        }
        MouseArea {
            id: editMouse
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: editButton.click()
        }
    }
}
