import QtQuick 2.15

// The strip of service banners at the top of the main window: one line per
// row of errorInfoModel, its title, "More" for the explanation and "[X]"
// where the banner may be dismissed.
Rectangle {
    id: errorInfo
    objectName: "errorInfo"

    height: errorColumn.height
    clip: true
    color: tavoStyle.colors.errorBgColor
    Behavior on height {
        NumberAnimation { duration: 300 }
    }

    Column {
        id: errorColumn
        anchors { left: parent.left; right: parent.right; top: parent.top }

        Repeater {
            id: banners
            objectName: "errorInfoRepeater"
            model: errorInfoModel

            Item {
                id: banner
                objectName: "errorInfoRow" + index
                width: errorColumn.width
                height: 20

                Text {
                    id: title
                    objectName: "errorInfoTitle" + index
                    anchors { left: parent.left; leftMargin: 5; right: more.visible ? more.left : ignore.left
                              rightMargin: 5; verticalCenter: parent.verticalCenter }
                    text: model.display
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: tavoStyle.colors.darkText
                    font { family: tavoStyle.fontFamily; pixelSize: 11 }
                }
                Text {
                    id: more
                    objectName: "errorInfoMore" + index
                    anchors { right: ignore.visible ? ignore.left : parent.right
                              rightMargin: ignore.visible ? 10 : 3; verticalCenter: parent.verticalCenter }
                    visible: model.statusTip !== ""
                    text: qsTr("More") + rootWindow.languageChangeProperty
                    textFormat: Text.PlainText
                    color: tavoStyle.colors.darkText
                    font { family: tavoStyle.fontFamily; pixelSize: 11; underline: true }
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: errorInfoModel.showExtendedInfo(index)
                    }
                }
                Text {
                    id: ignore
                    objectName: "errorInfoIgnore" + index
                    anchors { right: parent.right; rightMargin: 3; verticalCenter: parent.verticalCenter }
                    visible: model.allowIgnore === true
                    text: "[X]"
                    textFormat: Text.PlainText
                    color: tavoStyle.colors.darkText
                    font { family: tavoStyle.fontFamily; pixelSize: 11 }
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: errorInfoModel.infoIgnored(index)
                    }
                }
            }
        }
    }
}
