import QtQuick 2.15
import QtQml 2.15

// A pending guest's "Accept" and "Decline" in the guest's participant row.
Row {
    // The row it belongs to, given when it is made.
    property Item row: null

    // At the row's right end, centred in its height.
    x: row ? row.width - 4 - width : 0
    y: 7.5
    spacing: 4
    // The row's marks stand left of the buttons, while the row wants them.
    Binding {
        target: row
        property: "marksRightMargin"
        value: width + 8
        when: row !== null && (row.wantedParts & 2) !== 0
        restoreMode: Binding.RestoreBindingOrValue
    }
    Rectangle {
        objectName: "guestAcceptButton"
        width: acceptLabel.implicitWidth + 10
        height: 20
        radius: 3
        color: row ? tavoStyle.colors.replyButton : "transparent"
        Text {
            id: acceptLabel
            anchors.centerIn: parent
            text: qsTr("Accept") + rootWindow.languageChangeProperty
            textFormat: Text.PlainText
            color: row ? tavoStyle.colors.whiteText : "transparent"
            font.family: tavoStyle.fontFamily
            font.pixelSize: 11
        }
        MouseArea {
            anchors.fill: parent
            onClicked: {
                if (row)
                    row.common.session.handleNewGuestRequestAccepted(row.participant.address)
            }
        }
    }
    Rectangle {
        objectName: "guestDeclineButton"
        width: declineLabel.implicitWidth + 10
        height: 20
        radius: 3
        color: row ? tavoStyle.colors.declineButton : "transparent"
        Text {
            id: declineLabel
            anchors.centerIn: parent
            text: qsTr("Decline") + rootWindow.languageChangeProperty
            textFormat: Text.PlainText
            color: row ? tavoStyle.colors.whiteText : "transparent"
            font.family: tavoStyle.fontFamily
            font.pixelSize: 11
        }
        MouseArea {
            anchors.fill: parent
            onClicked: {
                if (row)
                    row.common.session.handleNewGuestRequestRejected(row.participant.address)
            }
        }
    }
}
