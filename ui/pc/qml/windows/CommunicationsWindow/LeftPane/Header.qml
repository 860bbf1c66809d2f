import QtQuick 2.15

// A header of the left pane: an arrow that says whether its part is open
// ("\u25BC") or closed ("\u25BA") and a label; a click tells headerClicked()
// while the header is enabled.
Rectangle {
    id: header

    property string label: ""
    property bool open: true

    signal headerClicked()

    // The theme, looked up once for the header's colours and font.
    readonly property QtObject colors: tavoStyle.colors
    readonly property string fontFamily: tavoStyle.fontFamily

    implicitHeight: 22
    color: colors.lightBackground

    Text {
        id: arrow
        objectName: "headerArrow"
        anchors { left: parent.left; leftMargin: 6; verticalCenter: parent.verticalCenter }
        width: header.open ? 10 : 8
        opacity: header.open ? 1.0 : 0.8
        text: header.open ? "\u25BC" : "\u25BA"
        textFormat: Text.PlainText
        color: header.colors.darkText
        font { family: header.fontFamily; pixelSize: 8 }
        Behavior on width { NumberAnimation { duration: 250 } }
        Behavior on opacity { NumberAnimation { duration: 250 } }
    }
    Text {
        objectName: "headerLabel"
        anchors { left: arrow.right; leftMargin: 4; right: parent.right; rightMargin: 4
                  verticalCenter: parent.verticalCenter }
        text: header.label
        textFormat: Text.PlainText
        elide: Text.ElideRight
        color: header.colors.darkText
        font { family: header.fontFamily; pixelSize: 11; bold: true }
    }
    MouseArea {
        anchors.fill: parent
        enabled: header.enabled
        onClicked: header.headerClicked()
    }
}
