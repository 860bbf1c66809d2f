import QtQuick 2.15
import "qrc:/controls/Button"

// The contact card's buttons: Import, Add, Save, Cancel, Edit, Delete, each
// shown only where it does something.
Rectangle {
    id: footer
    objectName: "contactCardFooter"

    property var card: null
    readonly property var contact: rootWindow.contact
    readonly property bool temporary: contact !== null && contact.isTemporary

    color: tavoStyle.colors.mediumBackground

    Row {
        anchors { right: parent.right; rightMargin: 6; verticalCenter: parent.verticalCenter }
        spacing: 4

        TextButton {
            objectName: "cardImport"
            label: qsTr("Import")
            visible: rootWindow.importFromDirectoryPossible
            onClicked: rootWindow.importFromDirectory()
        }
        TextButton {
            objectName: "cardAdd"
            label: qsTr("Add")
            visible: (rootWindow.addMode || footer.temporary) && !rootWindow.readOnlyMode
            enabled: footer.card !== null && (footer.card.typed, footer.card.hasDetails())
            onClicked: {
                footer.card.saveDetails()
                rootWindow.editMode = false
                rootWindow.addContact()
            }
        }
        TextButton {
            objectName: "cardSave"
            label: qsTr("Save")
            visible: rootWindow.editMode
            onClicked: rootWindow.saveDetails()
        }
        TextButton {
            objectName: "cardCancel"
            label: qsTr("Cancel")
            visible: rootWindow.addMode || rootWindow.editMode
            onClicked: {
                if (rootWindow.addMode)
                    rootWindow.close()
                else
                    rootWindow.cancelEdit()
            }
        }
        TextButton {
            objectName: "cardEdit"
            label: qsTr("Edit")
            visible: !rootWindow.addMode && !rootWindow.editMode && !footer.temporary && !rootWindow.readOnlyMode
            onClicked: rootWindow.editMode = true
        }
        TextButton {
            objectName: "cardDelete"
            label: qsTr("Delete")
            visible: !rootWindow.addMode && !rootWindow.editMode && !footer.temporary && !rootWindow.readOnlyMode
            onClicked: rootWindow.deleteContact()
        }
    }
}
