// The look of the combo box items: frame, edit field or label and arrow. The
// pop-up list (ComboBoxPopup.qml, on Qt Quick Controls) is loaded when it is
// first opened. "combo" is the combo item that loaded this document; it keeps
// every state and handles the keys, this document only shows it.
import QtQuick 2.15

Item {
    id: skin

    readonly property var look: combo.look
    readonly property int rowHeight: look.rowHeight
    readonly property int maxVisibleRows: 10

    x: 0
    y: 0
    width: Math.min(parent ? parent.width : 0, combo.maximumWidth)
    height: parent ? parent.height : 0

    Rectangle {
        id: frame
        objectName: "frame"
        anchors.fill: parent
        color: skin.look.background
        border.width: skin.look.borderWidth
        border.color: combo.activeFocus ? skin.look.focusBorder : skin.look.border
        radius: skin.look.radius
    }

    TextInput {
        id: editor
        objectName: "editor"
        anchors.left: parent.left
        anchors.leftMargin: skin.look.paddingLeft
        anchors.right: arrow.left
        anchors.rightMargin: skin.look.paddingRight
        anchors.verticalCenter: parent.verticalCenter
        visible: combo.editable
        enabled: combo.editable
        focus: combo.editable
        clip: true
        selectByMouse: true
        color: skin.look.text
        selectionColor: skin.look.highlight
        selectedTextColor: skin.look.highlightText
        font.family: skin.look.fontFamily
        font.pixelSize: skin.look.fontPixelSize
    }

    Text {
        id: label
        objectName: "label"
        anchors.left: parent.left
        anchors.leftMargin: skin.look.paddingLeft
        anchors.right: arrow.left
        anchors.rightMargin: skin.look.paddingRight
        anchors.verticalCenter: parent.verticalCenter
        visible: !combo.editable
        text: combo.text
        textFormat: Text.PlainText
        elide: Text.ElideRight
        color: skin.look.text
        font.family: skin.look.fontFamily
        font.pixelSize: skin.look.fontPixelSize
    }

    // The arrow: the lower half of a square turned by 45 degrees.
    Item {
        id: arrow
        objectName: "arrow"
        width: 18
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom

        Item {
            width: 10
            height: 5
            anchors.centerIn: parent
            clip: true

            Rectangle {
                width: 7
                height: 7
                rotation: 45
                anchors.horizontalCenter: parent.horizontalCenter
                y: -4
                color: skin.look.arrow
            }
        }
    }

    Loader {
        id: popupLoader
        objectName: "popupLoader"
        x: 0
        y: 0
        width: skin.width
        height: skin.height
        active: false
        source: "qrc:/items/ComboBoxPopup.qml"
        onLoaded: if (combo.popupVisible) item.open()
    }

    Connections {
        target: combo
        function onPopupVisibleChanged() {
            if (combo.popupVisible) {
                if (popupLoader.item)
                    popupLoader.item.open()
                else
                    popupLoader.active = true
            } else if (popupLoader.item) {
                popupLoader.item.close()
            }
        }
    }
}
