import QtQuick 2.15
import QtQuick.Controls 2.15
import "../../controls"

// The end-user agreement: the text, "I Agree" (the first click shows the
// end of the text, the second agrees) and "Cancel" (asks first).
Rectangle {
    id: root
    objectName: "eulaRoot"

    signal closeClicked()
    signal licenceAccepted()

    width: tavoStyle.metrics.eulaWidth
    height: tavoStyle.metrics.eulaHeight
    color: tavoStyle.colors.lightBackground

    readonly property string lcp: (typeof rootWindow !== "undefined" && rootWindow) ? rootWindow.languageChangeProperty : ""
    property bool shownToEnd: false

    Flickable {
        id: textArea
        objectName: "agreementArea"
        anchors { left: parent.left; right: parent.right; top: parent.top; bottom: buttons.top; margins: tavoStyle.metrics.dialogMargin }
        clip: true
        contentWidth: width
        contentHeight: agreement.paintedHeight
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { objectName: "agreementScrollBar"; policy: ScrollBar.AlwaysOn }

        TextEdit {
            id: agreement
            objectName: "agreementText"
            width: textArea.width - tavoStyle.metrics.wideScrollBarGap
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            textFormat: TextEdit.PlainText
            text: qsTr("EULA") + root.lcp
            color: tavoStyle.colors.darkText
            font { family: tavoStyle.fontFamily; pixelSize: tavoStyle.metrics.fontLabel }
        }
    }

    Row {
        id: buttons
        anchors { right: parent.right; bottom: parent.bottom; margins: tavoStyle.metrics.dialogMargin }
        spacing: tavoStyle.metrics.dialogButtonSpacing

        LoginButton {
            objectName: "agreeButton"
            width: tavoStyle.metrics.dialogWideButtonWidth
            text: qsTr("I Agree") + root.lcp
            onClicked: {
                if (!root.shownToEnd) {
                    root.shownToEnd = true
                    textArea.contentY = Math.max(0, textArea.contentHeight - textArea.height)
                } else {
                    root.licenceAccepted()
                }
            }
        }
        LoginButton {
            objectName: "cancelButton"
            width: tavoStyle.metrics.dialogWideButtonWidth
            text: qsTr("Cancel") + root.lcp
            onClicked: confirmation.visible = true
        }
    }

    // The confirmation of "Cancel", over a shading layer.
    Rectangle {
        id: confirmation
        objectName: "confirmation"
        anchors.fill: parent
        visible: false
        // The theme's black, see-through.
        readonly property color shade: tavoStyle.colors.blackBackground
        color: Qt.rgba(shade.r, shade.g, shade.b, tavoStyle.metrics.shadingAlpha / 255)

        MouseArea { anchors.fill: parent }

        Rectangle {
            anchors.centerIn: parent
            width: tavoStyle.metrics.confirmationWidth
            height: tavoStyle.metrics.confirmationHeight
            radius: tavoStyle.metrics.controlRadius
            color: tavoStyle.colors.lightBackground

            Text {
                id: confirmationTitle
                anchors { left: parent.left; right: parent.right; top: parent.top; margins: tavoStyle.metrics.confirmationMargin }
                text: qsTr("Confirmation") + root.lcp
                color: tavoStyle.colors.darkText
                font { family: tavoStyle.fontFamily; pixelSize: tavoStyle.metrics.fontSubtitle; bold: true }
            }
            Text {
                objectName: "confirmationMessage"
                anchors { left: parent.left; right: parent.right; top: confirmationTitle.bottom; margins: tavoStyle.metrics.confirmationMargin }
                wrapMode: Text.WordWrap
                text: qsTr("Are you sure you want to quit %1 Setup?").arg(eulaDialog.productName) + root.lcp
                color: tavoStyle.colors.mediumText
                font { family: tavoStyle.fontFamily; pixelSize: tavoStyle.metrics.fontLabel }
            }
            Row {
                anchors { right: parent.right; bottom: parent.bottom; margins: tavoStyle.metrics.confirmationMargin }
                spacing: tavoStyle.metrics.confirmationButtonSpacing
                LoginButton {
                    objectName: "yesButton"
                    width: tavoStyle.metrics.dialogButtonWidth
                    text: qsTr("Yes") + root.lcp
                    onClicked: root.closeClicked()
                }
                LoginButton {
                    objectName: "noButton"
                    width: tavoStyle.metrics.dialogButtonWidth
                    text: qsTr("No") + root.lcp
                    onClicked: confirmation.visible = false
                }
            }
        }
    }
}
