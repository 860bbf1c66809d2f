import QtQuick 2.15

// A one-line text field on a framed background. `emptyText` shows while the
// field is empty; `editText` is the text. With a text-field actions handler
// the field tells it when it holds the focus and what is selected, so that
// the window's Copy, Cut, Paste and Select All act on it.
Rectangle {
    id: field

    property alias editText: input.text
    property string emptyText: ""
    property var textFieldActionsHandler: null
    property alias maximumLength: input.maximumLength
    property alias validator: input.validator
    property alias echoMode: input.echoMode
    property alias readOnly: input.readOnly
    property alias input: input
    readonly property bool hovered: mouseArea.containsMouse

    signal accepted()

    implicitWidth: tavoStyle.metrics.textInputWidth
    implicitHeight: tavoStyle.metrics.textInputHeight
    radius: tavoStyle.metrics.controlRadius
    color: tavoStyle.colors.inputFieldBackground
    border.width: tavoStyle.metrics.borderWidth
    border.color: input.activeFocus || hovered ? tavoStyle.colors.defaultButton : tavoStyle.colors.mediumDivider
    opacity: enabled ? 1 : (tavoStyle.metrics.disabledOpacityPercent / 100)

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.NoButton
        cursorShape: Qt.IBeamCursor
    }

    TextInput {
        id: input
        objectName: "textInput"
        anchors.fill: parent
        anchors.leftMargin: tavoStyle.metrics.controlPadding
        anchors.rightMargin: tavoStyle.metrics.controlPadding
        verticalAlignment: TextInput.AlignVCenter
        clip: true
        selectByMouse: true
        activeFocusOnTab: true
        color: tavoStyle.colors.inputFieldText
        selectionColor: tavoStyle.colors.activeBackground
        selectedTextColor: tavoStyle.colors.darkText
        font.family: tavoStyle.fontFamily
        font.pixelSize: tavoStyle.metrics.fontField
        onAccepted: field.accepted()
        onActiveFocusChanged: {
            if (field.textFieldActionsHandler)
                field.textFieldActionsHandler.setEnabled(activeFocus, input)
        }
        onSelectedTextChanged: {
            if (field.textFieldActionsHandler && activeFocus)
                field.textFieldActionsHandler.selectedText = selectedText
        }
    }

    Text {
        objectName: "emptyText"
        anchors.fill: input
        verticalAlignment: Text.AlignVCenter
        visible: input.text === "" && !input.inputMethodComposing
        text: field.emptyText
        elide: Text.ElideRight
        color: tavoStyle.colors.inputFieldPlaceholder
        font: input.font
    }
}
