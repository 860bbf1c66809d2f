import QtQuick 2.15

// One display of the share source selector: a monitor in a rounded field,
// the selection mark when chosen, and its name ("Display 1"). Hovering
// reports hovered() (the selector opens the preview tooltip after a while)
// and hoverExited(); a click reports hoverExited() and then clicked().
Item {
    id: row
    width: 85
    height: 85

    property var source: null
    property bool selected: false
    readonly property bool selectable: true

    signal clicked()
    signal hovered()
    signal hoverExited()

    Rectangle {
        id: field
        anchors { top: parent.top; topMargin: 4; horizontalCenter: parent.horizontalCenter }
        width: 75
        height: 50
        radius: 5
        color: row.selected ? tavoStyle.colors.activeIndicator : tavoStyle.colors.lightBackground
        Image {
            anchors.centerIn: parent
            source: "qrc:/windows/CommunicationsWindow/WebCollab/monitor.png"
        }
    }
    SelectionMark {
        visible: row.selected
        x: field.x + field.width - width + 5
        y: field.y + field.height - height + 5
    }
    Text {
        objectName: "displayName"
        anchors { top: field.bottom; topMargin: 4; left: parent.left; right: parent.right }
        horizontalAlignment: Text.AlignHCenter
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
        color: tavoStyle.colors.darkText
        font { family: tavoStyle.fontFamily; pixelSize: 9 }
        text: !row.source ? "" : (row.source.useStaticName ? qsTr("Display %1").arg(row.source.name) : row.source.name)
    }
    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        onEntered: row.hovered()
        onExited: row.hoverExited()
        onClicked: {
            row.hoverExited()
            row.clicked()
        }
    }
}
