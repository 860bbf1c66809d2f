import QtQuick 2.15
import Halcyra 1.0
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

    // The menu bar's Add Contact and Edit Profile entries follow the buttons.
    property var addVoter: null
    property var editVoter: null
    Component.onCompleted: {
        if (typeof menuBarHandler !== "undefined" && menuBarHandler) {
            addVoter = menuBarHandler.getVoterObject(MenuBarActionId.EAddContact)
            editVoter = menuBarHandler.getVoterObject(MenuBarActionId.EEditProfile)
        }
    }
    Binding { target: footer.addVoter; when: footer.addVoter !== null; property: "visible"; value: addButton.visible }
    Binding { target: footer.addVoter; when: footer.addVoter !== null; property: "enabled"; value: addButton.enabled }
    Binding { target: footer.editVoter; when: footer.editVoter !== null; property: "visible"; value: editButton.visible }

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
            id: addButton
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
            id: editButton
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
