import QtQuick 2.15

// A single-line input of the login screen: a framed field with a placeholder,
// the window's Cut/Copy/Paste/Select All handling and a context menu.
FocusScope {
    id: field

    property alias text: input.text
    property alias input: input
    property alias readOnly: input.readOnly
    property string placeholderText: ""
    // Password fields hide their text and refuse Cut and Copy.
    property bool passwordField: false
    property int maximumLength: 256

    signal tabPressed()
    signal backtabPressed()
    signal returnPressed()
    signal textEdited()

    readonly property bool hasHandler: typeof textActionsHandler !== "undefined" && textActionsHandler !== null

    implicitWidth: tavoStyle.metrics.loginColumnWidth
    implicitHeight: tavoStyle.metrics.loginFieldHeight
    activeFocusOnTab: false

    function selectAll() { input.selectAll() }

    Rectangle {
        id: frame
        anchors.fill: parent
        radius: tavoStyle.metrics.controlRadius
        color: tavoStyle.colors.inputFieldBackground
        border.width: input.activeFocus ? tavoStyle.metrics.focusBorderWidth : tavoStyle.metrics.borderWidth
        border.color: input.activeFocus ? tavoStyle.colors.loginHighlightText : tavoStyle.colors.loginDivider
        opacity: field.enabled ? 1.0 : 0.6
    }

    TextInput {
        id: input
        objectName: field.objectName + "Input"
        anchors.fill: parent
        anchors.leftMargin: tavoStyle.metrics.loginFieldPadding
        anchors.rightMargin: tavoStyle.metrics.loginFieldPadding
        verticalAlignment: TextInput.AlignVCenter
        focus: true
        clip: true
        selectByMouse: true
        maximumLength: field.maximumLength
        echoMode: field.passwordField ? TextInput.Password : TextInput.Normal
        passwordCharacter: "\u2022"
        font.family: tavoStyle.fontFamily
        font.pixelSize: tavoStyle.metrics.fontField
        color: tavoStyle.colors.inputFieldText
        selectionColor: tavoStyle.colors.loginHighlightText
        selectedTextColor: tavoStyle.colors.whiteText

        onTextEdited: field.textEdited()

        onActiveFocusChanged: {
            if (activeFocus && field.hasHandler)
                textActionsHandler.setEnabled(true, input)
        }
        onVisibleChanged: {
            if (!visible && field.hasHandler)
                textActionsHandler.setEnabled(false, input)
        }
        onSelectedTextChanged: {
            if (field.hasHandler && textActionsHandler.checkContext(input))
                textActionsHandler.selectedText = field.passwordField ? "" : selectedText
        }

        Keys.onTabPressed: field.tabPressed()
        Keys.onBacktabPressed: field.backtabPressed()
        Keys.onReturnPressed: field.returnPressed()
        Keys.onEnterPressed: field.returnPressed()
    }

    Text {
        id: placeholder
        anchors.fill: input
        verticalAlignment: Text.AlignVCenter
        visible: input.text.length === 0
        text: field.placeholderText
        elide: Text.ElideRight
        font.family: tavoStyle.fontFamily
        font.pixelSize: tavoStyle.metrics.fontField
        font.italic: true
        color: tavoStyle.colors.inputFieldPlaceholder
    }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.RightButton
        cursorShape: Qt.IBeamCursor
        onPressed: {
            input.forceActiveFocus()
            if (typeof rootItem !== "undefined" && rootItem && rootItem.openTextFieldMenu)
                rootItem.openTextFieldMenu(field.passwordField)
        }
    }

    Connections {
        target: field.hasHandler ? textActionsHandler : null
        function onCopy() {
            if (!field.passwordField && textActionsHandler.checkContext(input))
                input.copy()
        }
        function onCut() {
            if (!field.passwordField && textActionsHandler.checkContext(input))
                input.cut()
        }
        function onPaste() {
            if (textActionsHandler.checkContext(input))
                input.paste()
        }
        function onSelectAll() {
            if (textActionsHandler.checkContext(input))
                input.selectAll()
        }
    }
}
