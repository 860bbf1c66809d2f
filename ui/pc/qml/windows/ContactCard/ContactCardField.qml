import QtQuick 2.15
import Kavrel 1.0

// One field row of the contact card: the label, and the value in an input
// box while editing. At most 100 characters; a line break becomes a blank.
Item {
    id: field
    objectName: "cardField" + fieldType

    // The card's document (its root item), set by the card.
    property var card: null
    readonly property bool editing: card !== null && card.editing

    readonly property int fieldKind: fieldType
    readonly property bool isJid: fieldType === FieldData.JidField
    readonly property bool editable: isJid && rootWindow.xmppEnabled
                                     ? (rootWindow.addMode && rootWindow.contact !== null && rootWindow.contact.jid === "")
                                     : (field.editing && fieldEditable)
    property alias text: input.text
    property bool firstOfGroup: false

    function saveDetail() {
        if (fieldType !== FieldData.CollabRoomField)
            rootWindow.setFieldValue(fieldType, input.text)
    }
    function setFieldFromContact() { input.text = rootWindow.fieldValue(fieldType); input.cursorPosition = 0 }
    function setBold(bold) { input.font.bold = bold }
    function takeFocus() { input.forceActiveFocus(); input.selectAll() }

    // The first row of a group gets more room above it.
    function computeFirstOfGroup() {
        if (index === 0) { firstOfGroup = true; return }
        for (var i = index - 1; i >= 0; --i) {
            var before = card ? card.row(i) : null
            if (!before)
                continue
            if (before.fieldGroup !== fieldGroup) { firstOfGroup = true; return }
            if (before.visible) { firstOfGroup = false; return }
        }
        firstOfGroup = false
    }
    readonly property int fieldGroup: model.fieldGroup
    readonly property int topMargin: firstOfGroup ? 15 : 3

    visible: input.text !== "" || field.editing
    height: visible ? Math.max(label.paintedHeight, 22) + topMargin + 3 : 0

    Component.onCompleted: { setFieldFromContact(); computeFirstOfGroup() }
    onVisibleChanged: rootWindow.groupingsChanged()
    onEditableChanged: {
        if (editable)
            rootWindow.setItemCursor(input, Qt.IBeamCursor)
        input.cursorPosition = 0
    }

    Connections {
        target: rootWindow
        function onGroupingsChanged() { field.computeFirstOfGroup() }
        function onRevisionChanged() { if (!field.editing) field.setFieldFromContact() }
        function onFieldsReloaded() { field.setFieldFromContact() }
        function onEditModeChanged() { if (!rootWindow.editMode) field.setFieldFromContact() }
    }

    Text {
        id: label
        objectName: "cardLabel" + fieldType
        x: 0
        y: field.topMargin + 4
        width: 115
        horizontalAlignment: Text.AlignRight
        wrapMode: Text.WordWrap
        textFormat: Text.PlainText
        text: fieldName
        color: tavoStyle.colors.highlightText
        font { family: tavoStyle.fontFamily; pixelSize: 11 }
    }

    Rectangle {
        id: box
        anchors { left: label.right; leftMargin: 10; right: parent.right; rightMargin: 15 }
        y: field.topMargin
        height: 22
        visible: field.editing
        color: field.editable ? "white" : tavoStyle.colors.mediumBackground
        border { width: 1; color: field.editable ? tavoStyle.colors.activeBackground : tavoStyle.colors.mediumDivider }
    }

    TextInput {
        id: input
        objectName: "cardInput" + fieldType
        anchors { left: box.left; leftMargin: 4; right: box.right; rightMargin: 4; verticalCenter: box.verticalCenter }
        readOnly: !field.editable
        activeFocusOnTab: false
        selectByMouse: true
        clip: true
        maximumLength: 100
        font { family: tavoStyle.fontFamily; pixelSize: 12; italic: field.editing && !field.editable }
        color: !field.editing || field.editable ? tavoStyle.colors.blackText : tavoStyle.colors.lightText
        onTextChanged: {
            if (field.editable) {
                var cleaned = text.replace(/\r/g, "").replace(/\n/g, " ")
                if (cleaned !== text)
                    text = cleaned
            } else {
                cursorPosition = 0
            }
            if (fieldType >= FieldData.WorkPhoneField && fieldType <= FieldData.PersonalPhoneField)
                if (card)
                    card.emphasisePhone()
        }
        onActiveFocusChanged: {
            if (activeFocus || !rootWindow.addMode || !rootWindow.syncingPossible)
                return
            if ((field.isJid && rootWindow.xmppEnabled) || fieldType === FieldData.EmailField
                    || fieldType === FieldData.WorkPhoneField || fieldType === FieldData.ExtensionField) {
                field.saveDetail()
                rootWindow.trySyncing(fieldType)
            }
        }
        Keys.onTabPressed: if (card) card.focusNext(index, 1)
        Keys.onBacktabPressed: if (card) card.focusNext(index, -1)
    }
}
