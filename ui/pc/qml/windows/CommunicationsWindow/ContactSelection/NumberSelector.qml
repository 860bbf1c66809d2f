import QtQuick 2.15

// The numbers of the chosen contact ("Work: ...", "Mobile: ..."): the
// current one shows in the field; a click opens the choices below it
// ("<name>Choice0", ...).
Rectangle {
    id: selector
    objectName: "numberSelector"

    property var numbers: []
    property int currentIndex: -1
    readonly property string currentText: currentIndex >= 0 && currentIndex < numbers.length ? numbers[currentIndex] : ""
    readonly property bool open: choices.visible

    function fill(list) {
        numbers = list
        currentIndex = list.length > 0 ? 0 : -1
        choices.visible = false
    }
    function clear() { fill([]) }
    function close() { choices.visible = false }
    function choose(index) {
        currentIndex = index
        choices.visible = false
    }

    color: enabled ? tavoStyle.colors.whiteBackground : tavoStyle.colors.loginDivider
    border { width: 1; color: tavoStyle.colors.mediumDivider }

    Text {
        objectName: selector.objectName + "Text"
        anchors { fill: parent; leftMargin: 4; rightMargin: 16 }
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        textFormat: Text.PlainText
        text: selector.currentText
        color: tavoStyle.colors.blackText
        font { family: tavoStyle.fontFamily; pixelSize: 11 }
    }
    Text {
        anchors { right: parent.right; rightMargin: 4; verticalCenter: parent.verticalCenter }
        text: "\u25BE"
        color: tavoStyle.colors.blackText
        font.pixelSize: 11
    }
    MouseArea {
        anchors.fill: parent
        enabled: selector.enabled && selector.numbers.length > 0
        onClicked: choices.visible = !choices.visible
    }

    // The choices open below the field, over the panel.
    Rectangle {
        id: choices
        objectName: selector.objectName + "Choices"
        visible: false
        z: 10
        anchors { left: parent.left; right: parent.right; top: parent.bottom }
        height: column.height
        color: tavoStyle.colors.whiteBackground
        border { width: 1; color: tavoStyle.colors.mediumDivider }
        Column {
            id: column
            width: parent.width
            Repeater {
                model: selector.numbers
                Rectangle {
                    objectName: selector.objectName + "Choice" + index
                    width: column.width
                    height: 16
                    color: index === selector.currentIndex ? tavoStyle.colors.activeBackground : "transparent"
                    Text {
                        anchors { fill: parent; leftMargin: 4 }
                        verticalAlignment: Text.AlignVCenter
                        elide: Text.ElideRight
                        textFormat: Text.PlainText
                        text: modelData
                        color: tavoStyle.colors.blackText
                        font { family: tavoStyle.fontFamily; pixelSize: 11 }
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: selector.choose(index)
                    }
                }
            }
        }
    }
}
