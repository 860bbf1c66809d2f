import QtQuick 2.15

// A group row of the contact list: a header that opens and closes the
// group (left click) and offers the group's menu (right click); for a
// search group with nothing found yet, "Searching..." or "No matches found".
Item {
    id: row

    property QtObject group: null
    property string searchText: ""
    property bool open: true
    property bool favourites: false
    property int contactCount: group && group.count !== undefined ? group.count : 0
    readonly property bool searchingGroup: group !== null && group.searching === true
    // The favourites group without favourites shows nothing.
    readonly property bool hidden: favourites && contactCount === 0
                                   && (typeof favoriteModel === "undefined" || favoriteModel === null
                                       || favoriteModel.rowCount() === 0)
    readonly property bool showsNote: searchText !== "" && contactCount === 0

    signal toggled()

    visible: !hidden
    implicitHeight: hidden ? 0 : header.height + (showsNote ? note.height : 0)

    Rectangle {
        id: header
        objectName: "groupHeader"
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 23
        color: tavoStyle.colors.mediumBackground
        Rectangle {
            anchors { left: parent.left; right: parent.right; top: parent.top }
            height: 1
            color: tavoStyle.colors.darkDivider
        }
        Rectangle {
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: 1
            color: tavoStyle.colors.darkDivider
        }
        Text {
            id: arrow
            objectName: "groupArrow"
            anchors { left: parent.left; leftMargin: 5; verticalCenter: parent.verticalCenter }
            text: row.open ? "\u25BC" : "\u25BA"
            color: tavoStyle.colors.darkText
            font { family: tavoStyle.fontFamily; pixelSize: 9 }
        }
        Image {
            id: star
            anchors { left: arrow.right; leftMargin: 4; verticalCenter: parent.verticalCenter }
            visible: row.favourites
            width: visible ? implicitWidth : 0
            source: row.favourites ? "qrc:/windows/MainWindow/fav_star_groupheader.png" : ""
        }
        Text {
            id: title
            objectName: "groupTitle"
            anchors { left: star.right; leftMargin: 4; right: busy.left; rightMargin: 4
                      verticalCenter: parent.verticalCenter }
            text: qsTr("%1 (%2)").arg(row.group ? qmlHelper.getGroupName(row.group) : "").arg(row.contactCount)
                  + rootWindow.languageChangeProperty
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            color: tavoStyle.colors.darkText
            font { family: tavoStyle.fontFamily; pixelSize: 11; bold: true }
        }
        AnimatedImage {
            id: busy
            objectName: "groupBusy"
            anchors { right: parent.right; rightMargin: 5; verticalCenter: parent.verticalCenter }
            width: 16
            height: 16
            source: row.searchingGroup ? "qrc:/loading_icon.gif" : ""
            playing: row.searchingGroup
            opacity: row.searchingGroup ? 1 : 0
            Behavior on opacity {
                NumberAnimation { duration: 250 }
            }
        }
        MouseArea {
            objectName: "groupHeaderArea"
            anchors.fill: parent
            acceptedButtons: Qt.LeftButton | Qt.RightButton
            onClicked: {
                if (mouse.button === Qt.RightButton)
                    menuHandler.popupGroupMenu(row.group)
                else
                    row.toggled()
            }
        }
    }
    Text {
        id: note
        objectName: "groupNote"
        anchors { left: parent.left; right: parent.right; top: header.bottom; leftMargin: 10 }
        height: 27
        visible: row.showsNote
        verticalAlignment: Text.AlignVCenter
        text: (row.searchingGroup ? qsTr("Searching...") : qsTr("No matches found")) + rootWindow.languageChangeProperty
        color: tavoStyle.colors.mediumText
        font { family: tavoStyle.fontFamily; pixelSize: 11 }
    }
}
