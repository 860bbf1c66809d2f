import QtQuick 2.15
import "qrc:/controls/Button"

// The call-settings message box: a title, a message and one ("Ok") or two
// ("Ok", "Cancel") buttons. fExpanding() opens it, growing; a button
// emits buttonClicked(0 or 1) and closes it, shrinking.
Rectangle {
    id: box
    objectName: "messageBox"

    property string message: ""
    property string title: ""
    property string leftButton: qsTr("Ok") + rootWindow.languageChangeProperty
    property string rightButton: qsTr("Cancel") + rootWindow.languageChangeProperty
    property bool twoButtonsMode: true
    property bool emitCloseSignal: false
    readonly property bool animating: expanding.running || collapsing.running

    signal buttonClicked(int number)
    signal closed()

    function fExpanding(is2buttonsMode) {
        twoButtonsMode = is2buttonsMode === undefined ? true : is2buttonsMode
        collapsing.stop()
        content.opacity = 0
        width = 0
        height = 0
        visible = true
        expanding.start()
    }

    function fCollapsing(button) {
        if (button === 0 || button === 1)
            buttonClicked(button)
        expanding.stop()
        collapsing.start()
    }

    function messageFontSize() {
        var length = message.length
        if (length > 200) return 10
        if (length > 150) return 11
        if (length > 100) return 13
        if (length > 60) return 14
        return 15
    }

    width: 0
    height: 0
    visible: false
    radius: 18
    color: animating ? tavoStyle.colors.darkBackground : Qt.rgba(0, 0, 0, 0)
    border.width: animating ? 1 : 0
    border.color: tavoStyle.colors.whiteDivider
    clip: true

    Rectangle {
        anchors.fill: parent
        radius: parent.radius
        color: tavoStyle.colors.blackBackground
        opacity: box.animating ? 0 : 0.8
    }

    SequentialAnimation {
        id: expanding
        ParallelAnimation {
            NumberAnimation { target: box; property: "width"; to: 381; duration: 500; easing.type: Easing.OutBack }
            NumberAnimation { target: box; property: "height"; to: 161; duration: 500; easing.type: Easing.OutBack }
        }
        NumberAnimation { target: content; property: "opacity"; to: 1; duration: 500 }
    }

    SequentialAnimation {
        id: collapsing
        NumberAnimation { target: content; property: "opacity"; to: 0; duration: 100 }
        ParallelAnimation {
            NumberAnimation { target: box; property: "width"; to: 0; duration: 300; easing.type: Easing.InBack }
            NumberAnimation { target: box; property: "height"; to: 0; duration: 300; easing.type: Easing.InBack }
        }
        ScriptAction {
            script: {
                box.title = ""
                box.message = ""
                box.leftButton = Qt.binding(function() { return qsTr("Ok") + rootWindow.languageChangeProperty })
                box.rightButton = Qt.binding(function() { return qsTr("Cancel") + rootWindow.languageChangeProperty })
                if (box.emitCloseSignal)
                    box.closed()
                box.visible = false
            }
        }
    }

    Item {
        id: content
        objectName: "messageBoxContent"
        width: 381
        height: 161
        opacity: 0

        Text {
            objectName: "messageBoxTitle"
            x: 15; y: 11
            width: parent.width - 30
            horizontalAlignment: Text.AlignHCenter
            text: box.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: tavoStyle.colors.whiteText
            font { family: tavoStyle.fontFamily; pixelSize: 15; bold: true }
        }
        Text {
            objectName: "messageBoxText"
            x: 15; y: 47
            width: parent.width - 30
            height: 60
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            elide: Text.ElideRight
            maximumLineCount: 4
            text: box.message
            textFormat: Text.PlainText
            color: tavoStyle.colors.whiteText
            font { family: tavoStyle.fontFamily; pixelSize: box.messageFontSize() }
        }
        TextButton {
            objectName: "messageBoxOk"
            y: 115
            x: box.twoButtonsMode ? 50 : (parent.width - width) / 2
            width: 128; height: 34
            label: box.leftButton
            onClicked: box.fCollapsing(0)
        }
        TextButton {
            objectName: "messageBoxCancel"
            visible: box.twoButtonsMode
            x: 201; y: 115
            width: 141; height: 34
            label: box.rightButton
            onClicked: box.fCollapsing(1)
        }
    }
}
