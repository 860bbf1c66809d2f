import QtQuick 2.15
import Kavrel 1.0

// The dial pad over a call: twelve keys that send the call's tones, and the
// display of what was dialled.
Rectangle {
    id: root
    objectName: "dialpad"

    readonly property var session: rootWindow ? rootWindow.session : null
    readonly property var call: session ? session.call : null
    property string numberPressed: ""

    function notInCall() {
        return !root.call || root.call.state === Call.NotInACall
    }

    function sendDTMF(value) {
        if (notInCall())
            return
        var character = value === 10 ? "*" : value === 11 ? "#" : "" + value
        numberPressed += character
        root.call.sendDTMF(character === "*" ? 10 : character === "#" ? 11 : value)
    }

    function appendClipboardText() {
        if (notInCall())
            return
        var text = clipboard.getDialpadText(true)
        if (text === "")
            return
        numberPressed += text
        root.call.appendDTMFSequence(text)
    }

    width: column.width + 8
    height: column.height + 8
    color: tavoStyle.colors.whiteBackground
    border { width: 4; color: tavoStyle.colors.darkDivider }

    QmlClipboardAdapter { id: clipboard }

    Column {
        id: column
        anchors.centerIn: parent

        Rectangle {
            objectName: "dialpadDisplay"
            width: keys.width
            height: 35
            color: tavoStyle.colors.whiteBackground
            Text {
                objectName: "dialpadNumber"
                anchors { fill: parent; leftMargin: 6; rightMargin: 6 }
                horizontalAlignment: Text.AlignRight
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideLeft
                textFormat: Text.PlainText
                text: root.numberPressed
                color: tavoStyle.colors.darkText
                font { family: tavoStyle.fontFamily; pixelSize: parent.height * 0.6 }
            }
        }
        Rectangle { width: keys.width; height: 1; color: tavoStyle.colors.activeBackground }
        Rectangle {
            width: keys.width
            height: keys.height
            color: tavoStyle.colors.mediumDivider
            Grid {
                id: keys
                columns: 3
                spacing: 1
                Repeater {
                    model: ["1", "2", "3", "4", "5", "6", "7", "8", "9", "*", "0", "#"]
                    Rectangle {
                        readonly property int tone: modelData === "*" ? 10 : modelData === "#" ? 11 : parseInt(modelData)
                        objectName: "dialpadKey_" + (modelData === "*" ? "star" : modelData === "#" ? "hash" : modelData)
                        width: 52; height: 35
                        color: mouse.pressed ? tavoStyle.colors.dialpadActiveButtonBackground
                             : mouse.containsMouse ? tavoStyle.colors.dialpadHoverButtonBackground
                             : tavoStyle.colors.whiteBackground
                        Text {
                            anchors.centerIn: parent
                            text: modelData
                            color: tavoStyle.colors.darkText
                            font { family: tavoStyle.fontFamily; pixelSize: 16 }
                        }
                        MouseArea {
                            id: mouse
                            property bool held: false
                            anchors.fill: parent
                            hoverEnabled: true
                            // Every left press gives one tone: a click, the
                            // second press of a double click, or a press
                            // held long enough.
                            onPressed: held = false
                            onPressAndHold: { held = true; root.sendDTMF(parent.tone) }
                            onClicked: if (!held) root.sendDTMF(parent.tone)
                            onDoubleClicked: root.sendDTMF(parent.tone)
                        }
                    }
                }
            }
        }
    }
}
