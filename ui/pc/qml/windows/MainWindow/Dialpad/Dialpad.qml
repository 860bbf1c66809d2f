import QtQuick 2.15
import Kavrel 1.0
import Halcyra 1.0 as Halcyra

// The main window's dial pad: the number field, twelve keys and the call
// buttons. A number is called with Enter or a call button; during a call
// the keys send the call's tones.
Rectangle {
    id: dialpad

    readonly property var call: rootWindow.activeCall
    readonly property bool inCall: call !== null
    property alias inputField: inputField

    function focusInput() {
        inputField.forceInputFocus()
    }
    // Enter in the field or a call button: an empty field takes the last
    // dialled number; otherwise the number is dialled with the action
    // (the default call button's action for -1).
    function dial(actionId) {
        if (dialpad.inCall)
            return
        if (inputField.text === "") {
            inputField.setText(rootWindow.lastDialedNumber)
            return
        }
        rootWindow.setDialpadLastDialedNumber(inputField.text)
        if (actionId < 0)
            actionId = defaultActionId()
        if (actionId > 0)
            rootWindow.triggerDialpadAction(actionId)
    }
    function defaultActionId() {
        var model = rootWindow.dialpadButtonsModel
        for (var row = 0; model && row < model.rowCount(); ++row) {
            var index = model.index(row, 0)
            if (model.data(index, 348))
                return model.data(index, 257)
        }
        return 0
    }

    color: tavoStyle.colors.whiteBackground
    onVisibleChanged: if (visible) focusInput()
    onInCallChanged: inputField.setText("")

    Connections {
        target: rootWindow
        function onDialpadText(text) { inputField.setText(text) }
    }

    Halcyra.ToolTip { id: dialpadToolTip }

    Flickable {
        id: page
        anchors.fill: parent
        contentWidth: width
        contentHeight: content.height
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: content
            width: page.width

            DialpadInputField {
                id: inputField
                objectName: "dialpadInputField"
                width: parent.width
                height: Math.floor(page.width / 4.5)
                call: dialpad.call
                onNumberEntered: dialpad.dial(-1)
            }
            Rectangle { width: parent.width; height: 2; color: tavoStyle.colors.activeBackground }
            Rectangle {
                width: parent.width
                height: keys.height
                color: tavoStyle.colors.mediumDivider
                Grid {
                    id: keys
                    objectName: "dialpadKeys"
                    columns: 3
                    spacing: 1
                    readonly property int keyWidth: Math.floor((content.width - 2) / 3)
                    Repeater {
                        model: ["1", "2", "3", "4", "5", "6", "7", "8", "9", "*", "0", "#"]
                        Rectangle {
                            id: key
                            readonly property string name: modelData === "*" ? "star" : modelData === "#" ? "hash"
                                                                                                          : modelData
                            readonly property bool voiceMail: modelData === "1" && rootWindow.configXml !== null
                                                              && rootWindow.configXml.voiceMailEnabled === true
                            objectName: "dialpadKey_" + name
                            width: keys.keyWidth
                            height: Math.max(40, Math.floor(keys.keyWidth / 2.2))
                            color: mouse.pressed ? tavoStyle.colors.dialpadActiveButtonBackground
                                 : mouse.containsMouse ? tavoStyle.colors.dialpadHoverButtonBackground
                                 : tavoStyle.colors.whiteBackground
                            Text {
                                anchors.centerIn: parent
                                text: modelData
                                color: tavoStyle.colors.darkText
                                font { family: tavoStyle.fontFamily; pixelSize: 24 }
                            }
                            Image {
                                objectName: "dialpadVoiceMailImage"
                                anchors { right: parent.right; bottom: parent.bottom; margins: 4 }
                                visible: key.voiceMail
                                source: !key.voiceMail ? ""
                                        : mouse.pressed ? "qrc:/windows/MainWindow/Dialpad/dialpad_voicemail_active.png"
                                                        : "qrc:/windows/MainWindow/Dialpad/dialpad_voicemail_normal.png"
                            }
                            MouseArea {
                                id: mouse
                                property bool held: false
                                anchors.fill: parent
                                hoverEnabled: true
                                onPressed: held = false
                                onClicked: if (!held) inputField.insertText(modelData)
                                onDoubleClicked: inputField.insertText(modelData)
                                onPressAndHold: {
                                    held = true
                                    if (modelData === "1") {
                                        inputField.setText("")
                                        rootWindow.checkVoiceMails()
                                    } else {
                                        inputField.insertText(modelData === "0" ? "+" : modelData === "*" ? "," : modelData)
                                    }
                                }
                                onReleased: dialpad.focusInput()
                            }
                        }
                    }
                }
            }
            Item { width: 1; height: 5 }
            Item {
                width: parent.width - 2
                x: 1
                height: Math.max(40, Math.floor(width / 7))
                DialpadCallButtons {
                    id: callButtons
                    objectName: "dialpadCallButtons"
                    areaWidth: parent.width
                    height: parent.height
                    inCall: dialpad.inCall
                    toolTip: dialpadToolTip
                    // Odd numbers of buttons are centred, even ones right-aligned.
                    x: count % 2 === 1 ? (parent.width - width) / 2 : parent.width - width
                    onActionClicked: dialpad.dial(actionId)
                }
            }
        }
    }
}
