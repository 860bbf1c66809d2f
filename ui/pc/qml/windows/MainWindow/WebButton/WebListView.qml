import QtQuick 2.15
import Halcyra 1.0
import "qrc:/controls/ScrollBar"

// The web button's groups of links, one row per group followed by its links
// while it is unfolded.
Rectangle {
    id: list
    property var handler: null

    signal openLink(QtObject link)

    color: tavoStyle.colors.whiteBackground

    ToolTip { id: linkToolTip; objectName: "webLinkToolTip" }

    ListView {
        id: links
        objectName: "webLinksList"
        anchors { left: parent.left; top: parent.top; bottom: parent.bottom; right: scrollBar.left }
        clip: true
        model: list.handler ? list.handler.model : null
        delegate: Loader {
            id: row
            width: links.width
            readonly property int rowType: model.type
            readonly property QtObject rowItem: model.item
            readonly property int rowIndex: index
            sourceComponent: rowType === WebGroupsModel.TypeGroup ? groupComponent : linkComponent
            Component {
                id: groupComponent
                WebGroupDelegate {
                    objectName: "webGroup" + row.rowIndex
                    width: row.width
                    group: row.rowItem
                    activeLang: list.handler ? list.handler.activeLang : ""
                    defaultLang: list.handler ? list.handler.defaultLang : ""
                }
            }
            Component {
                id: linkComponent
                WebLinkDelegate {
                    objectName: "webLink" + row.rowIndex
                    width: row.width
                    link: row.rowItem
                    onOpen: list.openLink(link)
                    onShowTooltip: linkToolTip.showToolTip(text)
                    onHideTooltip: linkToolTip.hideToolTip()
                }
            }
        }
    }
    ScrollBar {
        id: scrollBar
        objectName: "webLinksScrollBar"
        anchors { right: parent.right; top: parent.top; bottom: parent.bottom }
        flickableArea: links.visible ? links : null
        usedWithListView: true
    }
}
