import QtQuick 2.15
import Halcyra 1.0
import "../Button"
import "../CheckBox"
import "../EditBox"
import "../ScrollBar"
import "../Badge"
import "../VolumeSlider"
import "../CommunicationButtons"

// Every shared control in its states, one row per control: the theme's look
// at a glance, and what the rendering test compares against the theme.
// Halcyra is imported after QtQuick, so `ToolTip` here is the program's own.
Rectangle {
    id: gallery
    objectName: "controlsGallery"

    readonly property int pad: tavoStyle.metrics.controlPadding
    readonly property int gap: tavoStyle.metrics.controlSpacing
    readonly property string sampleImage: "qrc:/controls/images/sample_button"

    width: tavoStyle.metrics.galleryWidth
    height: rows.implicitHeight + 2 * pad
    color: tavoStyle.colors.lightBackground

    ToolTip { id: toolTip; objectName: "galleryToolTip" }

    Column {
        id: rows
        x: gallery.pad
        y: gallery.pad
        width: gallery.width - 2 * gallery.pad
        spacing: gallery.gap

        Row {
            spacing: gallery.gap
            Button { objectName: "imageButtonNormal"; image_base: gallery.sampleImage
                     onEntered: toolTip.showToolTip(qsTr("Image button")); onExited: toolTip.hideToolTip() }
            Button { objectName: "imageButtonActive"; image_base: gallery.sampleImage; useActive: true; active: true }
            Button { objectName: "imageButtonDisabled"; image_base: gallery.sampleImage; enabled: false }
            Button { objectName: "imageButtonLabel"; image_base: gallery.sampleImage; label: qsTr("Label"); useHoverBackground: true }
        }
        Row {
            spacing: gallery.gap
            TextButton { objectName: "textButtonNormal"; label: qsTr("OK") }
            TextButton { objectName: "textButtonDisabled"; label: qsTr("Cancel"); enabled: false }
        }
        Row {
            spacing: gallery.gap
            Checkbox { objectName: "checkboxOff"; label: qsTr("Off") }
            Checkbox { objectName: "checkboxOn"; label: qsTr("On"); checked: true }
            Checkbox { objectName: "checkboxWrapped"; width: tavoStyle.metrics.textButtonMinWidth; textWrapping: true
                       label: qsTr("A long label that wraps") }
        }
        Row {
            spacing: gallery.gap
            BackgroundTextInput { objectName: "textInputEmpty"; emptyText: qsTr("Search") }
            BackgroundTextInput { objectName: "textInputFilled"; editText: qsTr("Text") }
        }
        Row {
            spacing: gallery.gap
            BackgroundTextEdit { objectName: "textEditEmpty"; emptyText: qsTr("Type a message") }
            Rectangle {
                objectName: "scrolledArea"
                width: tavoStyle.metrics.textInputWidth
                height: tavoStyle.metrics.textEditHeight
                color: tavoStyle.colors.inputFieldBackground
                Flickable {
                    id: scrolled
                    anchors.fill: parent
                    contentWidth: 2 * width
                    contentHeight: 3 * height
                    clip: true
                }
                ScrollBar {
                    objectName: "galleryScrollBar"
                    anchors { right: parent.right; top: parent.top; bottom: hbar.top }
                    flickableArea: scrolled
                }
                HScrollBar {
                    id: hbar
                    objectName: "galleryHScrollBar"
                    anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                    flickableArea: scrolled
                }
            }
        }
        Row {
            spacing: gallery.gap
            Badge { objectName: "badgeNormal"; count: 5 }
            Badge { objectName: "badgeActive"; count: 150; active: true }
            VolumeSlider { objectName: "volumeSlider"; value: 50 }
            VolumeSlider { objectName: "volumeSliderMuted"; value: 50; muted: true }
        }
        CommunicationButtons {
            objectName: "communicationButtons"
            labelFor: function(actionId) { return actionId === 3 ? qsTr("Chat") : qsTr("Call") }
            model: ListModel {
                ListElement { actionId: 3; actionEnabled: true }
                ListElement { actionId: 4; actionEnabled: false }
            }
        }
    }
}
