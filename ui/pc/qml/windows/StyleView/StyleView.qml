import QtQuick 2.15
import QtQuick.Controls 2.15

// The style view: every colour of the theme with its value, the font row
// and the buttons that change, reset, import or export the colours.
Rectangle {
    id: root
    objectName: "styleViewRoot"

    width: 375
    height: 600
    color: "white"

    readonly property bool fontSelectorVisible: typeof rootWindow !== "undefined" && rootWindow ? rootWindow.fontSelectorVisible : false

    // A value as text: colour values show as "#rrggbb".
    function valueText(value) {
        return value === undefined || value === null ? "" : "" + value
    }

    ListView {
        id: colourList
        objectName: "colourList"
        anchors { left: parent.left; right: parent.right; top: parent.top; bottom: fontRow.top; margins: 6 }
        clip: true
        model: tavoStyle ? tavoStyle.colorNames : []
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        // Moves to another row (cyclically) and puts the caret in its value.
        function moveTo(row) {
            if (count === 0)
                return
            currentIndex = (row + count) % count
            positionViewAtIndex(currentIndex, ListView.Contain)
            if (currentItem)
                currentItem.edit()
        }

        delegate: Item {
            id: row
            objectName: "colourRow_" + modelData
            width: colourList.width
            height: 24

            readonly property string name: modelData
            readonly property var value: tavoStyle.colors[modelData]

            function edit() {
                valueInput.forceActiveFocus()
                valueInput.selectAll()
            }
            function commit() {
                if (valueInput.text !== root.valueText(row.value))
                    tavoStyle.setColor(row.name, valueInput.text)
                valueInput.text = Qt.binding(function() { return root.valueText(row.value) })
            }

            Text {
                id: nameLabel
                anchors { left: parent.left; verticalCenter: parent.verticalCenter }
                width: parent.width * 0.55
                elide: Text.ElideRight
                textFormat: Text.PlainText
                text: row.name
                font.bold: /^group\d_/.test(row.name)
                font.pixelSize: 12
            }
            Rectangle {
                id: swatch
                objectName: "swatch_" + row.name
                anchors { left: nameLabel.right; verticalCenter: parent.verticalCenter }
                width: 18
                height: 18
                color: row.value !== undefined ? row.value : "transparent"
                border.color: "black"
            }
            Rectangle {
                anchors { left: swatch.right; leftMargin: 6; right: parent.right; rightMargin: 14
                          verticalCenter: parent.verticalCenter }
                height: 20
                border.color: valueInput.activeFocus ? "steelblue" : "lightgray"
                TextInput {
                    id: valueInput
                    objectName: "value_" + row.name
                    anchors { fill: parent; leftMargin: 4; rightMargin: 4 }
                    verticalAlignment: TextInput.AlignVCenter
                    clip: true
                    selectByMouse: true
                    maximumLength: 64
                    font.pixelSize: 12
                    text: root.valueText(row.value)
                    onActiveFocusChanged: if (activeFocus) colourList.currentIndex = index
                    Keys.onPressed: {
                        var forward = event.key === Qt.Key_Tab || event.key === Qt.Key_Enter
                                || event.key === Qt.Key_Return || event.key === Qt.Key_Down
                        var backward = event.key === Qt.Key_Backtab || event.key === Qt.Key_Up
                        if (!forward && !backward)
                            return
                        event.accepted = true
                        row.commit()
                        colourList.moveTo(index + (forward ? 1 : -1))
                    }
                }
            }
        }
    }

    Row {
        id: fontRow
        objectName: "fontRow"
        anchors { left: parent.left; right: parent.right; bottom: buttons.top; margins: 6 }
        visible: root.fontSelectorVisible
        height: visible ? 24 : 0
        spacing: 6
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "Font name"
            font.pixelSize: 12
        }
        Rectangle {
            width: fontRow.width - 90
            height: 20
            anchors.verticalCenter: parent.verticalCenter
            border.color: fontInput.activeFocus ? "steelblue" : "lightgray"
            TextInput {
                id: fontInput
                objectName: "fontInput"
                anchors { fill: parent; leftMargin: 4; rightMargin: 4 }
                verticalAlignment: TextInput.AlignVCenter
                clip: true
                selectByMouse: true
                maximumLength: 256
                font.pixelSize: 12
                text: tavoStyle ? root.valueText(tavoStyle.fontFamily) : ""
                Keys.onPressed: {
                    if (event.key === Qt.Key_Tab || event.key === Qt.Key_Backtab || event.key === Qt.Key_Enter
                            || event.key === Qt.Key_Return || event.key === Qt.Key_Up || event.key === Qt.Key_Down) {
                        event.accepted = true
                        tavoStyle.fontFamily = text
                    }
                }
            }
        }
    }

    Flow {
        id: buttons
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 6 }
        spacing: 6
        Button {
            objectName: "randomizeButton"
            text: "Randomize all"
            onClicked: tavoStyle.randomizeAll()
        }
        Button {
            objectName: "invertButton"
            text: "Invert all"
            onClicked: tavoStyle.invertAll()
        }
        Button {
            objectName: "defaultsButton"
            text: "Defaults"
            onClicked: tavoStyle.setDefaults()
        }
        Button {
            objectName: "importButton"
            text: "Import"
            onClicked: rootWindow.importCsv()
        }
        Button {
            objectName: "exportButton"
            text: "Export"
            onClicked: rootWindow.exportCsv(root.fontSelectorVisible)
        }
    }
}
