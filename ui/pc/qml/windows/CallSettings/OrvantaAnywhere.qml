import QtQuick 2.15
import "qrc:/controls/Button"
import "qrc:/controls/CheckBox"
import "qrc:/controls/EditBox"
import "qrc:/controls/ScrollBar"

// The Anywhere page: the "alert all" flag, the locations, a location's
// editor (its call-handling flags, delete) and the entry of a new location.
Item {
    id: page

    property var controller: typeof ov_controller === "undefined" ? null : ov_controller
    property var editedLocation: null
    property int editedIndex: -1
    property int deleteIndex: -1
    property bool waitingForDetails: false
    // What the rows take from the theme, read once for all of them.
    readonly property QtObject rowTheme: QtObject {
        readonly property var metrics: tavoStyle.metrics
        readonly property string fontFamily: tavoStyle.fontFamily
        readonly property color darkText: tavoStyle.colors.darkText
        readonly property color mediumText: tavoStyle.colors.mediumText
        readonly property color whiteText: tavoStyle.colors.whiteText
        readonly property color darkDivider: tavoStyle.colors.darkDivider
        readonly property color inputFieldBackground: tavoStyle.colors.inputFieldBackground
        readonly property color defaultButton: tavoStyle.colors.defaultButton
        readonly property color hoverButton: tavoStyle.colors.hoverButton
        readonly property color activeBackground: tavoStyle.colors.activeBackground
        readonly property int checkBoxSize: metrics.checkBoxSize
        readonly property int controlRadius: metrics.controlRadius
        readonly property int borderWidth: metrics.borderWidth
        readonly property int focusFrameWidth: metrics.focusFrameWidth
        readonly property int fontLabel: metrics.fontLabel
        readonly property int fontButton: metrics.fontButton
        readonly property string editLabel: qsTr("Edit") + rootWindow.languageChangeProperty
    }

    signal showDeleteConfirmation(string title, string message)
    signal shade(bool on)

    function labelFontSize(label) {
        if (label.length > 25) return 10
        if (label.length > 18) return 11
        return 12
    }

    function editLocation(index, location) {
        editedIndex = index
        editedLocation = location
        waitingForDetails = true
        shade(true)
        container.fetchLocationDetails(index)
    }

    function showEditor() {
        waitingForDetails = false
        shade(false)
        if (!editedLocation)
            return
        editorLoader.active = true
        var editor = editorLoader.item
        editor.diversionInhibitor.checked = editedLocation.useDiversionInhibitor
        editor.answerConfirmation.checked = editedLocation.answerConfirmationRequired
        editor.callControl.checked = editedLocation.orvantaCallControl
        editor.criteriaActive.checked = editedLocation.criteriaActive
        if (newLocationLoader.item)
            newLocationLoader.item.field.editText = ""
        editorShown = true
        Qt.callLater(reveal, editorLoader)
    }

    // Scrolls the page until the item is in sight.
    function reveal(target) {
        var top = target.mapToItem(content, 0, 0).y
        var bottom = top + target.height
        var most = Math.max(0, flick.contentHeight - flick.height)
        if (bottom > flick.contentY + flick.height)
            flick.contentY = Math.min(most, bottom - flick.height + 8)
        else if (top < flick.contentY)
            flick.contentY = Math.max(0, top - 8)
    }

    function saveLocation() {
        var editor = editorLoader.item
        if (editedLocation && editor) {
            editedLocation.useDiversionInhibitor = editor.diversionInhibitor.checked
            editedLocation.answerConfirmationRequired = editor.answerConfirmation.checked
            editedLocation.orvantaCallControl = editor.callControl.checked
            editedLocation.criteriaActive = editor.criteriaActive.checked
            container.saveLocation(editedIndex, false)
        }
        closeEditor()
    }

    function askDelete() {
        deleteIndex = editedIndex
        showDeleteConfirmation(qsTr("Deleting Location") + rootWindow.languageChangeProperty,
                               qsTr("You are about to delete a location.\nAre you sure you want to continue?")
                               + rootWindow.languageChangeProperty)
    }

    // The answer of the delete confirmation: 0 deletes.
    function deleteAnswered(button) {
        if (button === 0 && deleteIndex >= 0 && controller)
            controller.removeLocation(deleteIndex)
        deleteIndex = -1
        closeEditor()
    }

    function closeEditor() {
        editorShown = false
        editedLocation = null
        editedIndex = -1
    }

    function addNewLocation() {
        var field = newLocationLoader.item ? newLocationLoader.item.field : null
        if (!field)
            return
        var text = field.editText.trim()
        if (text !== "")
            container.addLocation(text)
        field.editText = ""
        adding = false
    }

    property bool adding: false
    property bool editorShown: false

    width: 376
    height: 340

    Connections {
        target: page.controller
        ignoreUnknownSignals: true
        function onDetailsReady() {
            if (page.waitingForDetails)
                page.showEditor()
        }
    }

    Flickable {
        id: flick
        objectName: "anywhereFlickable"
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
                text: qsTr("This service allows users to enable their mobile phones to behave as if the phones were an extension of the telephony exchange. The locations added are the mobile phone numbers for these devices. They can be activated or deactivated and the user can also notify all phones on a Click-To-Dial or just their primary phone") + rootWindow.languageChangeProperty
                color: tavoStyle.colors.darkText
                font { family: tavoStyle.fontFamily; pixelSize: 12 }
            }
            Text {
                x: 17
                text: qsTr("General") + rootWindow.languageChangeProperty
                color: tavoStyle.colors.darkText
                font { family: tavoStyle.fontFamily; pixelSize: 12; bold: true }
            }
            Checkbox {
                objectName: "alertAllCheckBox"
                x: 17
                checked: page.controller ? page.controller.alertAll : false
                label: qsTr("Alert all enabled locations for Click-To-Dial") + rootWindow.languageChangeProperty
                onClicked: {
                    var wanted = checked
                    checked = Qt.binding(function() { return page.controller ? page.controller.alertAll : false })
                    if (page.controller)
                        page.controller.alertAll = wanted
                }
            }
            Text {
                x: 17
                text: qsTr("Locations") + rootWindow.languageChangeProperty
                color: tavoStyle.colors.darkText
                font { family: tavoStyle.fontFamily; pixelSize: 12; bold: true }
            }
            Item {
                width: parent.width; height: 16
                Text {
                    id: numberTitle
                    x: 17
                    text: qsTr("Number") + rootWindow.languageChangeProperty
                    color: tavoStyle.colors.mediumText
                    font { family: tavoStyle.fontFamily; pixelSize: 11 }
                }
                Text {
                    x: numberTitle.x + 144 + 21
                    text: qsTr("Enabled") + rootWindow.languageChangeProperty
                    color: tavoStyle.colors.mediumText
                    font { family: tavoStyle.fontFamily; pixelSize: 11 }
                }
                Text {
                    anchors { right: parent.right; rightMargin: 10 }
                    text: qsTr("Configure") + rootWindow.languageChangeProperty
                    color: tavoStyle.colors.mediumText
                    font { family: tavoStyle.fontFamily; pixelSize: 11 }
                }
            }
            ListView {
                id: locationList
                objectName: "locationList"
                width: parent.width
                height: Math.min(contentHeight, 24 * 6)
                // Rows are made as they come into sight, none ahead.
                cacheBuffer: 0
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                model: page.controller ? page.controller.locations : null
                delegate: LocationItem {
                    theme: page.rowTheme
                    onEditClicked: page.editLocation(index, location)
                }
                ScrollBar {
                    anchors { right: parent.right; top: parent.top; bottom: parent.bottom }
                    width: 8
                    flickableArea: locationList
                    usedWithListView: true
                    visible: locationList.contentHeight > locationList.height
                }
            }

            // The editor of one location, made when a location is first
            // edited.
            Loader {
                id: editorLoader
                x: 17
                width: parent.width - 34
                active: false
                visible: page.editorShown
                sourceComponent: Column {
                    id: editor
                    objectName: "locationEditor"
                    property alias diversionInhibitor: diversionInhibitor
                    property alias answerConfirmation: answerConfirmation
                    property alias callControl: callControl
                    property alias criteriaActive: criteriaActive
                    spacing: 6
                    Text {
                        width: parent.width
                        text: qsTr("Location:") + rootWindow.languageChangeProperty + " "
                              + (page.editedLocation ? page.editedLocation.phoneNumber : "")
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: tavoStyle.colors.darkText
                        font { family: tavoStyle.fontFamily; pixelSize: 12; bold: true }
                    }
                    Checkbox {
                        id: diversionInhibitor
                        objectName: "diversionInhibitorCheckBox"
                        label: qsTr("Diversion Inhibitor") + rootWindow.languageChangeProperty
                    }
                    Checkbox {
                        id: answerConfirmation
                        objectName: "answerConfirmationCheckBox"
                        label: qsTr("Answer Confirmation") + rootWindow.languageChangeProperty
                    }
                    Checkbox {
                        id: callControl
                        objectName: "callControlCheckBox"
                        label: qsTr("Call Control") + rootWindow.languageChangeProperty
                    }
                    Checkbox {
                        id: criteriaActive
                        objectName: "criteriaActiveCheckBox"
                        visible: false
                        label: qsTr("Criteria Active") + rootWindow.languageChangeProperty
                    }
                    Row {
                        spacing: 8
                        TextButton {
                            id: saveLocationButton
                            objectName: "saveLocationButton"
                            width: 135; height: 27
                            label: qsTr("Save") + rootWindow.languageChangeProperty
                            onClicked: page.saveLocation()
                            Component.onCompleted: children[0].font.pixelSize = Qt.binding(function() { return page.labelFontSize(label) })
                        }
                        TextButton {
                            objectName: "deleteLocationButton"
                            width: 145; height: 27
                            label: qsTr("Delete Location") + rootWindow.languageChangeProperty
                            onClicked: page.askDelete()
                            Component.onCompleted: children[0].font.pixelSize = Qt.binding(function() { return page.labelFontSize(label) })
                        }
                    }
                }
            }

            // A new location.
            Item {
                x: 17
                width: parent.width - 34
                height: 27
                TextButton {
                    objectName: "addLocationButton"
                    visible: !page.adding
                    width: 170; height: 27
                    label: qsTr("Add New Location") + rootWindow.languageChangeProperty
                    onClicked: {
                        newLocationLoader.active = true
                        page.adding = true
                        newLocationLoader.item.field.input.forceActiveFocus()
                        Qt.callLater(page.reveal, newLocationLoader)
                    }
                    Component.onCompleted: children[0].font.pixelSize = Qt.binding(function() { return page.labelFontSize(label) })
                }
                // The entry, made when it is first asked for.
                Loader {
                    id: newLocationLoader
                    active: false
                    visible: page.adding
                    sourceComponent: Row {
                        property alias field: newLocationField
                        spacing: 8
                        BackgroundTextInput {
                            id: newLocationField
                            objectName: "newLocationField"
                            width: 150; height: 27
                            onAccepted: page.addNewLocation()
                        }
                        TextButton {
                            objectName: "addLocationSaveButton"
                            width: 80; height: 27
                            label: qsTr("Save") + rootWindow.languageChangeProperty
                            onClicked: page.addNewLocation()
                        }
                    }
                }
            }
        }
    }

    // The page's own scroll bar, made once the page is higher than its
    // place (an open editor, a small window).
    Loader {
        anchors { right: parent.right; top: parent.top; bottom: parent.bottom }
        width: 8
        active: flick.contentHeight > flick.height
        sourceComponent: ScrollBar {
            flickableArea: flick
        }
    }
}
