// The look of the combo box items: frame, edit field or label, arrow and the
// pop-up list. "combo" is the combo item that loaded this document; it keeps
// every state and handles the keys, this document only shows it.
import QtQuick 2.15
import QtQuick.Controls 2.15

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

    Popup {
        id: popup
        objectName: "popup"
        x: 0
        y: skin.height
        width: skin.width
        height: Math.min(list.contentHeight, skin.maxVisibleRows * skin.rowHeight) + topPadding + bottomPadding
        padding: 1
        margins: 0
        modal: false
        focus: false
        closePolicy: Popup.CloseOnPressOutsideParent

        background: Rectangle {
            color: skin.look.popupBackground
            border.width: 1
            border.color: skin.look.separator
        }

        contentItem: ListView {
            id: list
            objectName: "popupList"
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: combo.popupModel
            currentIndex: combo.highlightedIndex
            highlightFollowsCurrentItem: false
            onCurrentIndexChanged: if (currentIndex >= 0) positionViewAtIndex(currentIndex, ListView.Contain)

            delegate: Item {
                id: row
                objectName: "popupRow" + index
                width: ListView.view ? ListView.view.width : 0
                height: model.separator ? 5 : skin.rowHeight
                readonly property bool highlighted: index === combo.highlightedIndex
                readonly property string text: model.itemText

                Rectangle {
                    anchors.fill: parent
                    visible: row.highlighted && !model.separator
                    color: skin.look.highlight
                }

                Rectangle {
                    visible: model.separator
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.margins: 4
                    height: 1
                    color: skin.look.separator
                }

                Text {
                    visible: !model.separator
                    anchors.left: parent.left
                    anchors.leftMargin: 6
                    anchors.right: parent.right
                    anchors.rightMargin: 6
                    anchors.verticalCenter: parent.verticalCenter
                    text: model.itemText
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: row.highlighted ? skin.look.highlightText : skin.look.popupText
                    opacity: model.selectable ? 1.0 : 0.5
                    font.family: skin.look.fontFamily
                    font.pixelSize: skin.look.fontPixelSize
                }

                MouseArea {
                    anchors.fill: parent
                    enabled: model.selectable
                    hoverEnabled: true
                    onEntered: combo.highlightedIndex = index
                    onClicked: combo.choosePopupRow(index)
                }
            }
        }

        onClosed: combo.hidePopup()
    }

    Connections {
        target: combo
        function onPopupVisibleChanged() {
            if (combo.popupVisible)
                popup.open()
            else
                popup.close()
        }
    }
}
