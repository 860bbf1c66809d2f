import QtQuick 2.15
import Kavrel 1.0 as Kavrel

// The drag sources and drop targets of the main window, as its documents
// will build them: the contact list and the active communications drag the
// merged selection as contact ids; a communication button takes contacts.
// Qt Quick's own DropArea sits beside Kavrel's.
Item {
    id: root
    width: 420
    height: 400

    property string dropText: ""
    property int droppedContacts: -1
    property int drops: 0
    property int enters: 0
    property int leaves: 0
    property int qtEnters: 0
    property var startDragData: []
    property bool dragEnabled: true

    function payload() {
        return dragDropHandler.mergeSelections(activeSelection.selectionAsString(),
                                               contactSelection.selectionAsString())
    }

    Component {
        id: dragPicture
        Rectangle {
            width: 120
            height: 20
            color: "#ff0000"
        }
    }

    ListView {
        id: contactList
        objectName: "contactList"
        width: 200
        height: 250
        interactive: false
        model: contactModel

        delegate: Rectangle {
            objectName: model.itemType === 1 ? "contact" + model.contactId : "group" + index
            width: contactList.width
            height: 24

            Kavrel.DragArea {
                objectName: parent.objectName + "Drag"
                anchors.fill: parent
                enabled: root.dragEnabled
                mimeType: "application/tavo.contact"
                delegate: dragPicture
                // A press selects a row that is not selected; the click then
                // leaves it to the press.
                property bool pressSelected: false
                onPressed: {
                    pressSelected = !contactSelectionModel.isSelected(contactModel.index(index, 0))
                    if (pressSelected)
                        contactSelection.select(index, modifiers)
                }
                onClicked: {
                    if (!pressSelected)
                        contactSelection.select(index, modifiers)
                }
                // The payload is made when the drag starts; the request to
                // the application carries it.
                onStartDrag: {
                    root.startDragData.push(String(d))
                    data = root.payload()
                }
            }
        }
    }

    ListView {
        id: activeList
        objectName: "activeList"
        y: 260
        width: 200
        height: 100
        interactive: false
        model: activeModel

        delegate: Rectangle {
            objectName: "active" + index
            width: activeList.width
            height: 24

            Kavrel.DragArea {
                anchors.fill: parent
                mimeType: "application/tavo.activecomm.contact"
                property bool pressSelected: false
                onPressed: {
                    pressSelected = !activeSelectionModel.isSelected(activeModel.index(index, 0))
                    if (pressSelected)
                        activeSelection.select(index, modifiers)
                    data = root.payload()
                }
                onClicked: {
                    if (!pressSelected)
                        activeSelection.select(index, modifiers)
                }
            }
        }
    }

    Kavrel.DropArea {
        objectName: "callButton"
        x: 220
        width: 180
        height: 120
        mimeTypes: ["application/tavo.contact", "application/tavo.activecomm.contact"]
        onDragEnter: {
            root.enters++
            event.accept(Qt.MoveAction)
        }
        onDragLeave: root.leaves++
        onDrop: {
            root.drops++
            root.dropText = event.data.text
            root.droppedContacts = dragDropHandler.droppedContacts(event.data.text).length
        }
    }

    DropArea {
        objectName: "qtDropArea"
        x: 220
        y: 200
        width: 180
        height: 120
        keys: ["text/plain"]
        onEntered: root.qtEnters++
    }
}
