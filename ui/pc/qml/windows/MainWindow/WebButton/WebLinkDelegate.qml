import QtQuick 2.15

// A link of the web button's list: its title and, below, its description,
// both as plain text. A double click opens it; hovering shows both lines.
Rectangle {
    id: linkRow
    property QtObject link: null

    signal open(QtObject link)
    signal showTooltip(string text)
    signal hideTooltip()

    height: 34
    color: mouse.containsMouse ? tavoStyle.colors.hoverBackground : tavoStyle.colors.whiteBackground

    Column {
        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter
                  leftMargin: 2 * tavoStyle.metrics.controlPadding + 9; rightMargin: tavoStyle.metrics.controlPadding }
        Text {
            objectName: "webLinkTitle"
            width: parent.width
            text: linkRow.link ? linkRow.link.getTitle() : ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            color: tavoStyle.colors.darkText
            font { family: tavoStyle.fontFamily; pixelSize: 12 }
        }
        Text {
            objectName: "webLinkDescription"
            width: parent.width
            text: linkRow.link ? linkRow.link.getDescription() : ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            color: tavoStyle.colors.mediumText
            font { family: tavoStyle.fontFamily; pixelSize: 10 }
        }
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        onContainsMouseChanged: {
            if (containsMouse && linkRow.link)
                linkRow.showTooltip(linkRow.link.getTitle() + "\n" + linkRow.link.getDescription())
            else
                linkRow.hideTooltip()
        }
        onDoubleClicked: if (linkRow.link) linkRow.open(linkRow.link)
    }
}
