import QtQuick 2.15
import "qrc:/controls/Button"

// Parks the call: at the user's own extension (the default) or at one the
// user types, of up to 20 digits.
Rectangle {
    id: panel
    objectName: "callParkWidget"

    property var session: null
    readonly property bool ownExtension: ownChoice.checked
    readonly property string extension: ownExtension ? "" : field.text
    readonly property bool canPark: ownExtension || field.text.length > 0

    signal cancelled()

    color: tavoStyle.colors.blackBackground
    opacity: 0.9
    border { width: 2; color: tavoStyle.colors.mediumDivider }

    function cancel() {
        field.text = ""
        ownChoice.checked = true
        panel.cancelled()
    }
    function park() {
        if (!canPark || !session)
            return
        session.parkCall(extension)
        cancel()
    }

    Text {
        id: title
        objectName: "callParkTitle"
        anchors { left: parent.left; top: parent.top; margins: 8 }
        color: tavoStyle.colors.whiteText
        textFormat: Text.StyledText
        linkColor: tavoStyle.colors.lightActiveBackground
        text: qsTr("Park Call %1 [Cancel]%2").arg("<a href=\"cancel\">").arg("</a>")
        font { family: tavoStyle.fontFamily; pixelSize: 12 }
        onLinkActivated: panel.cancel()
    }

    Column {
        anchors { left: parent.left; top: title.bottom; margins: 8 }
        spacing: 4
        Row {
            spacing: 6
            Rectangle {
                id: ownChoice
                objectName: "callParkOwnExtension"
                property bool checked: true
                width: 14; height: 14; radius: 7
                color: tavoStyle.colors.whiteBackground
                // The chosen one has a dot.
                Rectangle {
                    anchors.centerIn: parent
                    width: 6; height: 6; radius: 3
                    visible: ownChoice.checked
                    color: tavoStyle.colors.blackBackground
                }
                MouseArea { anchors.fill: parent; onClicked: ownChoice.checked = true }
            }
            Text {
                text: qsTr("Use my extension")
                color: tavoStyle.colors.whiteText
                font { family: tavoStyle.fontFamily; pixelSize: 11 }
            }
        }
        Row {
            spacing: 6
            Rectangle {
                objectName: "callParkTypedExtension"
                width: 14; height: 14; radius: 7
                color: tavoStyle.colors.whiteBackground
                Rectangle {
                    anchors.centerIn: parent
                    width: 6; height: 6; radius: 3
                    visible: !ownChoice.checked
                    color: tavoStyle.colors.blackBackground
                }
                MouseArea { anchors.fill: parent; onClicked: { ownChoice.checked = false; field.forceActiveFocus() } }
            }
            Rectangle {
                width: 180; height: 20
                color: tavoStyle.colors.whiteBackground
                TextInput {
                    id: field
                    objectName: "callParkExtensionField"
                    anchors { fill: parent; margins: 3 }
                    maximumLength: 20
                    validator: RegularExpressionValidator { regularExpression: /[0-9]{0,20}/ }
                    font { family: tavoStyle.fontFamily; pixelSize: 11 }
                    onActiveFocusChanged: if (activeFocus) ownChoice.checked = false
                    Keys.onReturnPressed: panel.park()
                    Keys.onEnterPressed: panel.park()
                }
                Text {
                    anchors { fill: parent; margins: 3 }
                    visible: field.text.length === 0 && !field.activeFocus
                    text: qsTr("Enter extension to park")
                    color: tavoStyle.colors.mediumText
                    font { family: tavoStyle.fontFamily; pixelSize: 11 }
                }
            }
        }
    }

    TextButton {
        objectName: "callParkButton"
        anchors { right: parent.right; bottom: parent.bottom; margins: 8 }
        width: 120
        height: 25
        label: qsTr("Park")
        enabled: panel.canPark
        onClicked: panel.park()
        Keys.onReturnPressed: panel.park()
        Keys.onEnterPressed: panel.park()
    }
}
