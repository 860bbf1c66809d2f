import QtQuick 2.15
import Kavrel 1.0

// One contact: the presence header (view mode), one row per field of
// `rootWindow.fieldsModel`, and the footer's buttons. Tab and Backtab move
// between the editable rows in edit and add mode, wrapping around.
Rectangle {
    id: root
    objectName: "contactCardRoot"

    readonly property bool editing: rootWindow.editMode || rootWindow.addMode
    // Grows with every typed change, so that hasDetails() is asked again.
    property int typed: 0

    width: 345
    height: 450
    color: "white"

    function row(i) { return rows.itemAt(i) }

    function saveDetails() {
        for (var i = 0; i < rows.count; ++i)
            if (row(i))
                row(i).saveDetail()
    }

    function editCanceled() {
        for (var i = 0; i < rows.count; ++i)
            if (row(i))
                row(i).setFieldFromContact()
    }

    function hasDetails() {
        for (var i = 0; i < rows.count; ++i)
            if (row(i) && row(i).text !== "")
                return true
        return false
    }

    // The next (step 1) or previous (step -1) row after `from` that is
    // shown and editable, wrapping around; its text is selected.
    function focusNext(from, step) {
        if (!editing || rows.count === 0)
            return
        for (var n = 1; n <= rows.count; ++n) {
            var i = ((from + step * n) % rows.count + rows.count) % rows.count
            var candidate = row(i)
            if (candidate && candidate.visible && candidate.editable) {
                candidate.takeFocus()
                var y = candidate.y
                if (y < flick.contentY)
                    flick.contentY = y
                else if (y + candidate.height > flick.contentY + flick.height)
                    flick.contentY = y + candidate.height - flick.height
                return
            }
        }
    }

    // The phone shown bold: the first of work phone, extension, mobile and
    // personal phone that has a number.
    function emphasisePhone() {
        var bold = -1
        for (var type = FieldData.WorkPhoneField; type <= FieldData.PersonalPhoneField && bold < 0; ++type)
            for (var i = 0; i < rows.count; ++i)
                if (row(i) && row(i).fieldKind === type && row(i).text !== "")
                    bold = type
        for (var j = 0; j < rows.count; ++j)
            if (row(j) && row(j).fieldKind >= FieldData.WorkPhoneField && row(j).fieldKind <= FieldData.PersonalPhoneField)
                row(j).setBold(row(j).fieldKind === bold)
    }

    Flickable {
        id: flick
        objectName: "contactCardFields"
        anchors { left: parent.left; right: parent.right; top: parent.top; bottom: footer.top }
        clip: true
        contentHeight: column.height
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: column
            width: flick.width

            ContactCardPresenceInfo {
                id: header
                width: column.width
                visible: !root.editing
            }
            Rectangle {
                width: column.width
                height: 2
                color: tavoStyle.colors.mediumDivider
                visible: !root.editing
            }
            ContactCardRingTone {
                id: ringToneChoice
                width: column.width
                visible: !root.editing && ringTone.available
            }
            Repeater {
                id: rows
                model: rootWindow.fieldsModel
                delegate: ContactCardField {
                    card: root
                    width: column.width
                    onTextChanged: root.typed++
                }
            }
        }
    }

    ContactCardFooter {
        id: footer
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 35
        card: root
    }
}
