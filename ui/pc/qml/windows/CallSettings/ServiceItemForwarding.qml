import QtQuick 2.15
import "qrc:/controls/Button"
import "qrc:/controls/CheckBox"
import "qrc:/controls/EditBox"

// One service with an on/off flag and a number (a forwarding service, the
// remote office). Collapsed it says whether the service is on and to which
// number; the pen opens the editor. The row shows the service's state as
// the service last told it: a saved change shows once the service confirms
// it, and a refused one is reported ("Service update error") with the
// state unchanged.
Item {
    id: row

    property string serviceName: ""
    property string numberAttribute: ""
    property string serviceNameUI: ""
    property bool serviceEnabled: false
    property string phoneNumber: ""
    property bool expanded: false
    property bool changed: false
    property var obj: null
    property string listening: ""
    readonly property bool saving: listening === "push"

    signal errorMessage(string str)
    signal opened()
    signal showTooltip(string str)
    signal hideTooltip()

    function suffix(errorStr) {
        return errorStr ? ": " + errorStr : ""
    }

    function readObject() {
        serviceEnabled = obj.getState() === 1
        phoneNumber = obj.getValue(numberAttribute)
        resetEditor()
    }

    function resetEditor() {
        enableBox.checked = serviceEnabled
        numberField.editText = phoneNumber
        changed = false
    }

    function updateData() {
        obj = container.serviceByName(serviceName)
        if (!obj) {
            visible = false
            return
        }
        visible = true
        if (obj.getActivity() === 0 && obj.getState() === -1) {
            listening = "fetch"
            obj.fetch()
        } else {
            readObject()
        }
    }

    function collapse() {
        expanded = false
        resetEditor()
    }

    function save() {
        var number = numberField.editText.trim()
        var on = enableBox.checked && number !== ""
        listening = "push"
        obj.setState(on ? 1 : 0)
        obj.setValue(number, numberAttribute)
        obj.push()
        expanded = false
    }

    width: parent ? parent.width : 376
    height: expanded ? 110 : 30

    Connections {
        target: row.obj
        ignoreUnknownSignals: true
        function onReady() {
            row.listening = ""
            row.readObject()
        }
        function onError(error_str) {
            if (row.listening === "push") {
                row.listening = ""
                row.obj.rollback()
                row.readObject()
                row.errorMessage(qsTr("Service update error") + row.suffix(error_str))
                return
            }
            row.listening = ""
            row.errorMessage(qsTr("Service fetch error") + row.suffix(error_str))
        }
    }

    // Collapsed: name, state and number, the pen.
    Item {
        objectName: row.objectName + "Collapsed"
        anchors.fill: parent
        visible: !row.expanded

        Row {
            anchors { left: parent.left; leftMargin: 11; right: editButton.left; rightMargin: 6; verticalCenter: parent.verticalCenter }
            spacing: 0
            clip: true
            Text {
                objectName: row.objectName + "Name"
                text: row.serviceNameUI
                color: tavoStyle.colors.darkText
                font { family: tavoStyle.fontFamily; pixelSize: 11 }
            }
            Text {
                objectName: row.objectName + "State"
                text: (row.serviceEnabled ? qsTr("Enabled ") : qsTr("Disabled ")) + rootWindow.languageChangeProperty
                color: tavoStyle.colors.darkText
                font { family: tavoStyle.fontFamily; pixelSize: 11; italic: true }
            }
            Text {
                objectName: row.objectName + "Number"
                width: Math.max(0, parent.width - x)
                visible: row.serviceEnabled && row.phoneNumber !== ""
                text: qsTr("to ") + rootWindow.languageChangeProperty + row.phoneNumber
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: tavoStyle.colors.darkText
                font { family: tavoStyle.fontFamily; pixelSize: 11 }
            }
        }

        Rectangle {
            id: editButton
            objectName: row.objectName + "Edit"
            anchors { right: parent.right; rightMargin: 11; verticalCenter: parent.verticalCenter }
            width: 20; height: 20
            radius: tavoStyle.metrics.controlRadius
            color: editArea.containsMouse ? tavoStyle.colors.activeBackground : tavoStyle.colors.transparentBackground
            enabled: !row.saving
            opacity: enabled ? 1 : 0.4
            Text {
                anchors.centerIn: parent
                text: "\u270E"
                color: editArea.containsMouse ? tavoStyle.colors.whiteText : tavoStyle.colors.darkText
                font { family: tavoStyle.fontFamily; pixelSize: 14 }
            }
            MouseArea {
                id: editArea
                anchors.fill: parent
                hoverEnabled: true
                enabled: editButton.enabled
                onEntered: row.showTooltip(qsTr("Edit") + rootWindow.languageChangeProperty)
                onExited: row.hideTooltip()
                onClicked: {
                    row.hideTooltip()
                    row.resetEditor()
                    row.expanded = true
                    row.opened()
                }
            }
        }
    }

    // Expanded: the editor.
    Item {
        objectName: row.objectName + "Expanded"
        anchors { fill: parent; leftMargin: 11; rightMargin: 11; topMargin: 6 }
        visible: row.expanded

        Text {
            id: title
            text: row.serviceNameUI
            color: tavoStyle.colors.darkText
            font { family: tavoStyle.fontFamily; pixelSize: 11; bold: true }
        }
        Checkbox {
            id: enableBox
            objectName: row.objectName + "Enable"
            anchors { top: title.bottom; topMargin: 8 }
            label: qsTr("Enable service") + rootWindow.languageChangeProperty
            onClicked: row.changed = true
        }
        BackgroundTextInput {
            id: numberField
            objectName: row.objectName + "NumberField"
            anchors { top: enableBox.bottom; topMargin: 8; left: parent.left; right: parent.right }
            height: 22
            Component.onCompleted: input.font.pixelSize = 12
            onEditTextChanged: if (row.expanded) row.changed = true
        }
        Row {
            anchors { top: numberField.bottom; topMargin: 8; right: parent.right }
            spacing: 8
            TextButton {
                id: saveButton
                objectName: row.objectName + "Save"
                width: Math.max(75, implicitWidth, cancelButton.implicitWidth)
                height: 20
                enabled: row.changed
                label: qsTr("Save") + rootWindow.languageChangeProperty
                onClicked: row.save()
            }
            TextButton {
                id: cancelButton
                objectName: row.objectName + "Cancel"
                width: Math.max(75, implicitWidth, saveButton.implicitWidth)
                height: 20
                label: qsTr("Cancel") + rootWindow.languageChangeProperty
                onClicked: row.collapse()
            }
        }
    }
}
