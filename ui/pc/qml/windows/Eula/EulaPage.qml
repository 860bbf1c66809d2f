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

    width: 625
    height: 450
    color: tavoStyle.colors.lightBackground

    readonly property string lcp: (typeof rootWindow !== "undefined" && rootWindow) ? rootWindow.languageChangeProperty : ""
    property bool shownToEnd: false

    Flickable {
        id: textArea
        objectName: "agreementArea"
        anchors { left: parent.left; right: parent.right; top: parent.top; bottom: buttons.top; margins: 16 }
        clip: true
        contentWidth: width
        contentHeight: agreement.paintedHeight
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { objectName: "agreementScrollBar"; policy: ScrollBar.AlwaysOn }

        TextEdit {
            id: agreement
            objectName: "agreementText"
            width: textArea.width - 16
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            textFormat: TextEdit.PlainText
            text: qsTr("EULA") + root.lcp
            color: tavoStyle.colors.darkText
            font { family: tavoStyle.fontFamily; pixelSize: 12 }
        }
    }

    Row {
        id: buttons
        anchors { right: parent.right; bottom: parent.bottom; margins: 16 }
        spacing: 12

        LoginButton {
            objectName: "agreeButton"
            width: 140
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
            width: 140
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
        color: "#80000000"

        MouseArea { anchors.fill: parent }

        Rectangle {
            anchors.centerIn: parent
            width: 360
            height: 150
            radius: 3
            color: tavoStyle.colors.lightBackground

            Text {
                id: confirmationTitle
                anchors { left: parent.left; right: parent.right; top: parent.top; margins: 12 }
                text: qsTr("Confirmation") + root.lcp
                color: tavoStyle.colors.darkText
                font { family: tavoStyle.fontFamily; pixelSize: 14; bold: true }
            }
            Text {
                objectName: "confirmationMessage"
                anchors { left: parent.left; right: parent.right; top: confirmationTitle.bottom; margins: 12 }
                wrapMode: Text.WordWrap
                text: qsTr("Are you sure you want to quit %1 Setup?").arg(eulaDialog.productName) + root.lcp
                color: tavoStyle.colors.mediumText
                font { family: tavoStyle.fontFamily; pixelSize: 12 }
            }
            Row {
                anchors { right: parent.right; bottom: parent.bottom; margins: 12 }
                spacing: 8
                LoginButton {
                    objectName: "yesButton"
                    width: 100
                    text: qsTr("Yes") + root.lcp
                    onClicked: root.closeClicked()
                }
                LoginButton {
                    objectName: "noButton"
                    width: 100
                    text: qsTr("No") + root.lcp
                    onClicked: confirmation.visible = false
                }
            }
        }
    }
}
