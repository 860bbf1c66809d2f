import QtQuick 2.15

// A group of the web button's list: its arrow, its name in the active (or
// default) language and its link count. A click folds or unfolds it.
Rectangle {
    id: groupRow
    property QtObject group: null
    property string activeLang: ""
    property string defaultLang: ""

    height: 21
    color: mouse.containsMouse ? tavoStyle.colors.hoverBackground : tavoStyle.colors.lightBackground

    Text {
        id: arrow
        objectName: "webGroupArrow"
        anchors { left: parent.left; leftMargin: tavoStyle.metrics.controlPadding; verticalCenter: parent.verticalCenter }
        text: groupRow.group && groupRow.group.expanded ? "\u25BC" : "\u25BA"
        textFormat: Text.PlainText
        color: tavoStyle.colors.mediumText
        font { family: tavoStyle.fontFamily; pixelSize: 9 }
    }
    Text {
        objectName: "webGroupName"
        anchors { left: arrow.right; leftMargin: tavoStyle.metrics.controlPadding; right: parent.right
                  rightMargin: tavoStyle.metrics.controlPadding; verticalCenter: parent.verticalCenter }
        text: groupRow.group ? qsTr("%1 (%2)").arg(groupRow.group.getName(groupRow.activeLang, groupRow.defaultLang))
                                             .arg(groupRow.group.getLinkCount()) + rootWindow.languageChangeProperty
                             : ""
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        color: tavoStyle.colors.darkText
        font { family: tavoStyle.fontFamily; pixelSize: 12; bold: true }
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        onClicked: if (groupRow.group) groupRow.group.expanded = !groupRow.group.expanded
    }
}
