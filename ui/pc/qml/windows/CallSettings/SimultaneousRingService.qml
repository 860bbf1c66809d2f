import QtQuick 2.15
import "qrc:/controls/Button"
import "qrc:/controls/CheckBox"
import "qrc:/controls/EditBox"
import "qrc:/controls/ScrollBar"

// The Simultaneous Ring Personal page: the service's switch, "do not ring
// while on a call", the numbers with their answer-confirmation flags, a new
// number, and "OK", which saves them.
Item {
    id: page

    property var controller: typeof sim_ring_controller === "undefined" ? null : sim_ring_controller
    // The most numbers the service keeps.
    readonly property int mostLocations: 10

    function labelFontSize(label) {
        if (label.length > 25) return 10
        if (label.length > 18) return 11
        return 12
    }

    width: 376
    height: 390

    Flickable {
        id: flick
        objectName: "simRingFlickable"
        anchors { fill: parent; rightMargin: 12 }
        contentHeight: content.height
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: content
            width: flick.width
            spacing: 8
            topPadding: 15
            bottomPadding: 10

            Text {
                x: 17; width: parent.width - 34
                wrapMode: Text.WordWrap
                text: qsTr("This service allows you to list up to 10 phone numbers or SIP URI addresses you would like to ring in addition to your primary phone when you receive a call. This feature is helpful when you are not at your phone but you would like your cell phone to ring when you get a call. You can also turn this service off at your desk on a call.") + rootWindow.languageChangeProperty
                color: tavoStyle.colors.darkText
                font { family: tavoStyle.fontFamily; pixelSize: 12 }
            }
            Checkbox {
                objectName: "simRingEnabledCheckBox"
                x: 17
                checked: page.controller ? page.controller.simRingMainActive : false
                label: qsTr("Enabled") + rootWindow.languageChangeProperty
                onClicked: {
                    var wanted = checked
                    // Shown as the service confirms it.
                    checked = Qt.binding(function() { return page.controller ? page.controller.simRingMainActive : false })
                    if (page.controller)
                        page.controller.simRingMainActive = wanted
                }
            }
            Checkbox {
                objectName: "doNotRingCheckBox"
                x: 17; width: parent.width - 34
                textWrapping: true
                checked: page.controller ? page.controller.doNotRingActive : false
                label: qsTr("Do not ring my simultaneously ringing numbers if I'm already on a call.") + rootWindow.languageChangeProperty
                onClicked: if (page.controller) page.controller.doNotRingActive = checked
            }
            Row {
                x: 17
                spacing: 12
                Text {
                    width: 90
                    wrapMode: Text.WordWrap
                    text: qsTr("Answer confirmation required") + rootWindow.languageChangeProperty
                    color: tavoStyle.colors.mediumText
                    font { family: tavoStyle.fontFamily; pixelSize: 11 }
                }
                Text {
                    anchors.bottom: parent.bottom
                    text: qsTr("Phone Number / SIP-URI") + rootWindow.languageChangeProperty
                    color: tavoStyle.colors.mediumText
                    font { family: tavoStyle.fontFamily; pixelSize: 11 }
                }
            }
            Repeater {
                id: rows
                objectName: "simRingRows"
                model: page.controller ? page.controller.locations : null
                delegate: Item {
                    objectName: "simRingRow_" + index
                    x: 17
                    width: content.width - 34
                    height: 30
                    Checkbox {
                        objectName: "simRingActive"
                        anchors { left: parent.left; leftMargin: 35; verticalCenter: parent.verticalCenter }
                        checked: active
                        onClicked: if (locationObject) locationObject.active = checked
                    }
                    BackgroundTextInput {
                        objectName: "simRingNumber"
                        anchors { left: parent.left; leftMargin: 102; right: parent.right; verticalCenter: parent.verticalCenter }
                        height: 24
                        editText: phoneNumber
                        onEditTextChanged: if (locationObject && editText !== phoneNumber) locationObject.phoneNumber = editText
                    }
                }
            }
            // A new number, while the list has room.
            Item {
                x: 17
                width: content.width - 34
                height: 30
                visible: !page.controller || rows.count < page.mostLocations
                BackgroundTextInput {
                    id: newNumber
                    objectName: "simRingNewNumber"
                    anchors { left: parent.left; leftMargin: 102; right: parent.right; verticalCenter: parent.verticalCenter }
                    height: 24
                    emptyText: qsTr("New number") + rootWindow.languageChangeProperty
                }
            }
            TextButton {
                objectName: "simRingOkButton"
                x: content.width - width - 17
                width: 100; height: 27
                label: qsTr("OK") + rootWindow.languageChangeProperty
                onClicked: {
                    container.saveLocations()
                    var number = newNumber.editText.trim()
                    if (number !== "" && page.controller)
                        page.controller.addRingLocation(number)
                    newNumber.editText = ""
                }
                Component.onCompleted: children[0].font.pixelSize = Qt.binding(function() { return page.labelFontSize(label) })
            }
        }
    }

    ScrollBar {
        anchors { right: parent.right; top: parent.top; bottom: parent.bottom }
        width: 8
        flickableArea: flick
        visible: flick.contentHeight > flick.height
    }
}
