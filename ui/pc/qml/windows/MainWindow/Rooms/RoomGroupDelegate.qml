import QtQuick 2.15

// A group row of the rooms list: "My Room" over the user's own room, "All
// Rooms" over the others. The keyboard skips it; a click does nothing.
Item {
    id: groupRow
    objectName: "roomGroup"
    // 0: the user's own room; 1: all other rooms.
    property int groupId: 1

    height: 24
    Rectangle {
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 22
        color: tavoStyle.colors.mediumBackground
        Rectangle {
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: 1
            color: tavoStyle.colors.darkDivider
        }
        Text {
            objectName: "roomGroupName"
            anchors { left: parent.left; leftMargin: tavoStyle.metrics.controlPadding; right: parent.right
                      rightMargin: tavoStyle.metrics.controlPadding; verticalCenter: parent.verticalCenter }
            text: (groupRow.groupId === 0 ? qsTr("My Room") : qsTr("All Rooms")) + rootWindow.languageChangeProperty
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: tavoStyle.colors.darkText
            font { family: tavoStyle.fontFamily; pixelSize: 11; bold: true }
        }
    }
}
