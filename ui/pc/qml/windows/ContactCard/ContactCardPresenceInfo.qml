import QtQuick 2.15
import Kavrel 1.0

// The contact card's header in view mode: the name, the availability and
// the status text.
Item {
    id: info
    objectName: "contactCardPresence"

    readonly property var contact: rootWindow.contact
    readonly property var presence: contact ? contact.presence : null
    readonly property string availability: presence && typeof presenceHelper !== "undefined" && presenceHelper
                                           ? presenceHelper.availabilityText(presence.internalPresence) : ""

    height: Math.max(60, textColumn.height + 20)

    Column {
        id: textColumn
        anchors { left: parent.left; leftMargin: 15; right: parent.right; rightMargin: 15; top: parent.top; topMargin: 10 }
        spacing: 3
        Text {
            objectName: "contactCardName"
            width: parent.width
            elide: Text.ElideRight
            textFormat: Text.PlainText
            text: info.contact ? info.contact.uiName : ""
            color: tavoStyle.colors.blackText
            font { family: tavoStyle.fontFamily; pixelSize: 14 }
        }
        Text {
            objectName: "contactCardAvailability"
            visible: text !== ""
            textFormat: Text.PlainText
            text: info.availability !== "" ? "(" + info.availability + ")" : ""
            color: tavoStyle.colors.highlightText
            font { family: tavoStyle.fontFamily; pixelSize: 11 }
        }
        Text {
            objectName: "contactCardStatus"
            width: parent.width
            visible: rootWindow.xmppEnabled && text !== ""
            maximumLineCount: 5
            wrapMode: Text.WordWrap
            elide: Text.ElideRight
            textFormat: Text.PlainText
            text: info.presence ? info.presence.statusText : ""
            color: tavoStyle.colors.highlightText
            font { family: tavoStyle.fontFamily; pixelSize: 11 }
        }
    }
}
