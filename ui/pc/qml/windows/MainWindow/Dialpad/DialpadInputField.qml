import QtQuick 2.15
import Kavrel 1.0
import "qrc:/controls/Button"

// The dial pad's number field: dial characters only, right-aligned, 32
// pixels (26 while the number would not fit); the clear button at its
// right deletes one character per press and, held, empties the field.
Item {
    id: field

    property var call: null
    readonly property bool inCall: call !== null
    property alias text: input.text
    property alias input: input
    // Press-and-hold and repeat timings of the clear button.
    property int holdInterval: 800
    property int repeatInterval: 300
    property int longReleaseInterval: 800

    signal numberEntered()

    function forceInputFocus() {
        input.forceActiveFocus()
    }
    // Puts text in place of the selection; during a call it is sent as tones.
    function insertText(text) {
        if (text === "")
            return
        if (input.selectedText !== "")
            input.remove(input.selectionStart, input.selectionEnd)
        input.insert(input.cursorPosition, text)
        if (field.inCall)
            field.call.appendDTMFSequence(text)
    }
    function deleteOne() {
        if (input.selectedText !== "") {
            input.remove(input.selectionStart, input.selectionEnd)
            return
        }
        if (input.cursorPosition > 0)
            input.remove(input.cursorPosition - 1, input.cursorPosition)
        else if (input.text !== "")
            input.remove(input.text.length - 1, input.text.length)
    }
    function setText(text) {
        input.text = text
        input.cursorPosition = input.text.length
    }

    QmlClipboardAdapter { id: clipboard }

    // Copy, Cut, Paste and Select All from the window's menus.
    readonly property var actions: typeof menuHandler !== "undefined" && menuHandler
                                   ? menuHandler.textfieldActionsHandler : null
    Connections {
        target: field.actions
        function onCopy() { if (field.actions.checkContext(input)) input.copy() }
        function onCut() { if (field.actions.checkContext(input)) input.cut() }
        function onPaste() { if (field.actions.checkContext(input)) field.insertText(clipboard.getDialpadText()) }
        function onSelectAll() { if (field.actions.checkContext(input)) input.selectAll() }
    }

    TextMetrics {
        id: wideMetrics
        font.family: tavoStyle.fontFamily
        font.pixelSize: 32
        text: input.text
    }

    Flickable {
        id: scroller
        anchors { left: parent.left; leftMargin: 7; right: clearButton.left; rightMargin: 7; top: parent.top; bottom: parent.bottom }
        contentWidth: Math.max(width, input.contentWidth)
        contentHeight: height
        clip: true
        interactive: false
        boundsBehavior: Flickable.StopAtBounds

        function ensureVisible(r) {
            if (contentX >= r.x)
                contentX = r.x
            else if (contentX + width <= r.x + r.width)
                contentX = r.x + r.width - width
        }

        TextInput {
            id: input
            objectName: "dialpadInput"
            width: Math.max(scroller.width, contentWidth)
            height: scroller.height
            horizontalAlignment: TextInput.AlignRight
            verticalAlignment: TextInput.AlignVCenter
            color: tavoStyle.colors.darkText
            selectByMouse: true
            persistentSelection: true
            cursorDelegate: Rectangle {
                objectName: "dialpadCursor"
                width: 1
                color: tavoStyle.colors.darkText
                visible: input.activeFocus && blink.shown
                Timer {
                    id: blink
                    property bool shown: true
                    interval: 500
                    repeat: true
                    running: input.activeFocus
                    onTriggered: shown = !shown
                }
            }
            font.family: tavoStyle.fontFamily
            font.pixelSize: wideMetrics.advanceWidth > field.width - clearButton.width - 14 ? 26 : 32
            validator: RegularExpressionValidator { regularExpression: /[0-9+*#,]*/ }
            onCursorRectangleChanged: scroller.ensureVisible(cursorRectangle)

            Keys.onPressed: {
                var key = event.key
                if (event.isAutoRepeat && key !== Qt.Key_Delete && key !== Qt.Key_Backspace && key !== Qt.Key_Left
                        && key !== Qt.Key_Right) {
                    event.accepted = true
                    return
                }
                if (event.modifiers & Qt.ControlModifier) {
                    if (key === Qt.Key_A || key === Qt.Key_C || key === Qt.Key_X) {
                        event.accepted = false
                    } else {
                        if (key === Qt.Key_V)
                            field.insertText(clipboard.getDialpadText())
                        event.accepted = true
                    }
                    return
                }
                if (key === Qt.Key_Return || key === Qt.Key_Enter) {
                    if (field.inCall)
                        field.insertText("#")
                    else
                        field.numberEntered()
                    event.accepted = true
                    return
                }
                if (field.inCall && event.text.length === 1 && "0123456789*#,".indexOf(event.text) >= 0) {
                    field.insertText(event.text)
                    event.accepted = true
                    return
                }
                event.accepted = false
            }

            onActiveFocusChanged: if (field.actions) field.actions.setEnabled(activeFocus, input)
            onSelectedTextChanged: if (field.actions && activeFocus) field.actions.selectedText = selectedText

            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.RightButton
                // Cursor and selection stay as they are.
                onClicked: {
                    input.forceActiveFocus()
                    if (typeof menuHandler !== "undefined" && menuHandler)
                        menuHandler.openTextFieldMenu()
                }
            }
        }
    }

    Text {
        objectName: "dialpadHint"
        anchors { right: scroller.right; verticalCenter: parent.verticalCenter }
        visible: input.text === ""
        text: (field.inCall ? qsTr("Enter digits") : qsTr("Start new call")) + rootWindow.languageChangeProperty
        color: tavoStyle.colors.mediumText
        font { family: tavoStyle.fontFamily; pixelSize: 16 }
    }

    Button {
        id: clearButton
        objectName: "dialpadClearButton"
        anchors { right: parent.right; rightMargin: 7; verticalCenter: parent.verticalCenter }
        image_base: "qrc:/windows/MainWindow/Dialpad/delbutton"
        visible: !field.inCall && input.text !== ""
        activeFocusOnTab: false

        // Timings are the field's own timers, so that a driven clock moves them.
        property int repeats: 0
        property bool longPress: false

        Timer {
            id: holdTimer
            objectName: "clearHoldTimer"
            interval: field.holdInterval
            onTriggered: {
                field.deleteOne()
                clearButton.repeats = 0
                repeatTimer.start()
            }
        }
        Timer {
            id: repeatTimer
            interval: field.repeatInterval
            repeat: true
            onTriggered: {
                if (clearButton.repeats < 3) {
                    field.deleteOne()
                    ++clearButton.repeats
                } else {
                    input.text = ""
                    stop()
                }
            }
        }
        Timer {
            id: longReleaseTimer
            interval: field.longReleaseInterval
            onTriggered: clearButton.longPress = true
        }

        MouseArea {
            id: clearMouse
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onPressed: {
                clearButton.longPress = false
                field.deleteOne()
                holdTimer.start()
                longReleaseTimer.start()
            }
            onDoubleClicked: field.deleteOne()
            onReleased: {
                holdTimer.stop()
                longReleaseTimer.stop()
                var repeating = repeatTimer.running
                repeatTimer.stop()
                if (clearButton.longPress && !repeating)
                    field.deleteOne()
            }
            onCanceled: {
                holdTimer.stop()
                longReleaseTimer.stop()
                repeatTimer.stop()
            }
        }
    }
}
