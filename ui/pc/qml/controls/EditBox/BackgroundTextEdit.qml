import QtQuick 2.15
import "../ScrollBar"

// A multi-line text field on a framed background, scrolling with its text.
// `emptyText` shows while it is empty; `editText` is the text.
Rectangle {
    id: field

    property alias editText: edit.text
    property string emptyText: ""
    property var textFieldActionsHandler: null
    property alias readOnly: edit.readOnly
    property alias edit: edit
    readonly property bool hovered: mouseArea.containsMouse

    implicitWidth: tavoStyle.metrics.textInputWidth
    implicitHeight: tavoStyle.metrics.textEditHeight
    radius: tavoStyle.metrics.controlRadius
    color: tavoStyle.colors.inputFieldBackground
    border.width: tavoStyle.metrics.borderWidth
    border.color: edit.activeFocus || hovered ? tavoStyle.colors.defaultButton : tavoStyle.colors.mediumDivider
    opacity: enabled ? 1 : (tavoStyle.metrics.disabledOpacityPercent / 100)

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.NoButton
        cursorShape: Qt.IBeamCursor
    }

    // A field one line high keeps less padding above and below, so that the
    // line fits without scrolling.
    FontMetrics {
        id: lineMetrics
        font: edit.font
    }
    readonly property real verticalPadding: Math.max(0, Math.min(tavoStyle.metrics.controlPadding,
                                                                 Math.floor((height - Math.ceil(lineMetrics.height)) / 2)))

    Flickable {
        id: flick
        objectName: "textFlickable"
        anchors.fill: parent
        anchors.leftMargin: tavoStyle.metrics.controlPadding
        anchors.rightMargin: tavoStyle.metrics.controlPadding
        anchors.topMargin: field.verticalPadding
        anchors.bottomMargin: field.verticalPadding
        contentWidth: width
        contentHeight: edit.height
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        function ensureVisible(r) {
            if (contentY >= r.y)
                contentY = r.y
            else if (contentY + height <= r.y + r.height)
                contentY = r.y + r.height - height
        }

        TextEdit {
            id: edit
            objectName: "textEdit"
            width: flick.width
            // At least the field's height, so that a click anywhere in it lands here.
            height: Math.max(flick.height, implicitHeight)
            wrapMode: TextEdit.Wrap
            selectByMouse: true
            activeFocusOnTab: true
            color: tavoStyle.colors.inputFieldText
            selectionColor: tavoStyle.colors.activeBackground
            selectedTextColor: tavoStyle.colors.darkText
            font.family: tavoStyle.fontFamily
            font.pixelSize: tavoStyle.metrics.fontField
            onCursorRectangleChanged: flick.ensureVisible(cursorRectangle)
            onActiveFocusChanged: {
                if (field.textFieldActionsHandler)
                    field.textFieldActionsHandler.setEnabled(activeFocus, edit)
            }
            onSelectedTextChanged: {
                if (field.textFieldActionsHandler && activeFocus)
                    field.textFieldActionsHandler.selectedText = selectedText
            }
        }
    }

    Text {
        objectName: "emptyText"
        anchors.fill: flick
        visible: edit.text === "" && !edit.inputMethodComposing
        text: field.emptyText
        wrapMode: Text.WordWrap
        color: tavoStyle.colors.inputFieldPlaceholder
        font: edit.font
    }

    ScrollBar {
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        flickableArea: flick
        // Only for a text of more than one line.
        visible: edit.lineCount > 1 && flick.contentHeight > flick.height
    }
}
