import QtQuick 2.15

// One Anywhere location: its number and description (plain text, elided),
// its on/off flag, which switches the location on the service at once and
// shows what the service confirms, and "Edit".
// A list holds up to a thousand of these and makes those in sight, so a row
// is the least it can be: its flag and its button are drawn here in the
// look of the shared check box and text button, from `metrics` (the theme's
// metrics, read once by the page) rather than from a control each that reads
// the theme's table over and over.
Item {
    id: item
    objectName: "location_" + index

    property var metrics: tavoStyle.metrics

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
        color: tavoStyle.colors.darkText
        font { family: tavoStyle.fontFamily; pixelSize: 12 }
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
        color: tavoStyle.colors.mediumText
        font { family: tavoStyle.fontFamily; pixelSize: 11 }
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
        width: item.metrics.checkBoxSize
        height: width
        radius: item.metrics.controlRadius
        color: checked ? tavoStyle.colors.defaultButton : tavoStyle.colors.inputFieldBackground
        border.width: activeFocus ? 2 * item.metrics.borderWidth : item.metrics.borderWidth
        border.color: activeFocus || activeMouse.containsMouse ? tavoStyle.colors.defaultButton
                                                               : tavoStyle.colors.darkDivider
        activeFocusOnTab: true
        Keys.onSpacePressed: toggle()

        Text {
            anchors.centerIn: parent
            visible: activeBox.checked
            text: "\u2713"
            color: tavoStyle.colors.whiteText
            font { family: tavoStyle.fontFamily; pixelSize: item.metrics.fontLabel; bold: true }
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
        radius: item.metrics.controlRadius
        color: editMouse.pressed ? tavoStyle.colors.activeBackground
                                 : (editMouse.containsMouse || activeFocus ? tavoStyle.colors.hoverButton
                                                                           : tavoStyle.colors.defaultButton)
        border.width: activeFocus ? item.metrics.focusFrameWidth : 0
        border.color: tavoStyle.colors.darkText
        activeFocusOnTab: true
        Keys.onSpacePressed: click()
        Keys.onReturnPressed: click()
        Keys.onEnterPressed: click()

        Text {
            anchors.centerIn: parent
            text: qsTr("Edit") + rootWindow.languageChangeProperty
            color: tavoStyle.colors.whiteText
            font { family: tavoStyle.fontFamily; pixelSize: item.metrics.fontButton }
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
