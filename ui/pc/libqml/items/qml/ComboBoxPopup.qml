// The combo box's pop-up list, loaded by ComboBoxSkin.qml when it is first
// opened. "combo" is the combo item; the parent (the skin's loader) has the
// skin's size.
import QtQuick 2.15
import QtQuick.Controls 2.15

Popup {
    id: popup
    objectName: "popup"

    readonly property var look: combo.look
    readonly property int rowHeight: look.rowHeight
    readonly property int maxVisibleRows: 10

    // The room above the combo in its window, read as the list opens.
    property real roomAbove: 0

    x: 0
    y: combo.popupAbove ? -height : (parent ? parent.height : 0)
    width: parent ? parent.width : 0
    height: Math.min(list.contentHeight, popup.maxVisibleRows * popup.rowHeight,
                     combo.popupAbove ? Math.max(popup.rowHeight, roomAbove - topPadding - bottomPadding)
                                      : Number.MAX_VALUE) + topPadding + bottomPadding
    onAboutToShow: roomAbove = parent ? parent.mapToItem(null, 0, 0).y : 0
    padding: 1
    margins: 0
    modal: false
    focus: false
    closePolicy: Popup.CloseOnPressOutsideParent

    background: Rectangle {
        color: popup.look.popupBackground
        border.width: 1
        border.color: popup.look.separator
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
            height: model.separator ? 5 : popup.rowHeight
            readonly property bool highlighted: index === combo.highlightedIndex
            readonly property string text: model.itemText

            Rectangle {
                anchors.fill: parent
                visible: row.highlighted && !model.separator
                color: popup.look.highlight
            }

            Rectangle {
                visible: model.separator
                anchors.verticalCenter: parent.verticalCenter
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.margins: 4
                height: 1
                color: popup.look.separator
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
                color: row.highlighted ? popup.look.highlightText : popup.look.popupText
                opacity: model.selectable ? 1.0 : 0.5
                font.family: popup.look.fontFamily
                font.pixelSize: popup.look.fontPixelSize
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
