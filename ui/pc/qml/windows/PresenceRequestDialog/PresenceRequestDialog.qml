import QtQuick 2.15
import "qrc:/controls/Button"
import "qrc:/controls/ScrollBar"

// The people who ask to watch the user's presence (`rootWindow.model`),
// each with Accept and Decline. The window sizes itself from the row height
// and the spacing around the list, which the document tells it.
Rectangle {
    id: root
    objectName: "presenceRequestRoot"

    readonly property string lcp: (typeof rootWindow !== "undefined" && rootWindow) ? rootWindow.languageChangeProperty : ""
    readonly property int rows: list.count

    width: tavoStyle.metrics.presenceRequestWidth
    height: tavoStyle.metrics.presenceRequestHeight
    color: tavoStyle.colors.lightBackground

    Component.onCompleted: {
        rootWindow.itemHeight = tavoStyle.metrics.presenceRequestRowHeight
        rootWindow.heightExtraSpacing = info.anchors.topMargin + info.height
                                        + list.anchors.topMargin + list.anchors.bottomMargin
    }

    Text {
        id: info
        objectName: "requestInfo"
        anchors { left: parent.left; right: parent.right; top: parent.top; leftMargin: tavoStyle.metrics.presenceRequestPadding; rightMargin: tavoStyle.metrics.presenceRequestPadding
                  topMargin: tavoStyle.metrics.presenceRequestEdge }
        height: tavoStyle.metrics.presenceRequestInfoHeight
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        text: (root.rows > 1 ? qsTr("The following users want to share presence information with you:")
                             : qsTr("The following user wants to share presence information with you:")) + root.lcp
        color: tavoStyle.colors.darkText
        font { family: tavoStyle.fontFamily; pixelSize: tavoStyle.metrics.fontLabel }
    }

    ListView {
        id: list
        objectName: "requestList"
        anchors { left: parent.left; right: scrollBar.left; top: info.bottom; bottom: parent.bottom
                  leftMargin: tavoStyle.metrics.presenceRequestPadding; topMargin: tavoStyle.metrics.dialogLineSpacing
                  bottomMargin: tavoStyle.metrics.presenceRequestEdge }
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: rootWindow.model

        delegate: Item {
            id: row
            objectName: "requestRow_" + index
            width: list.width
            height: rootWindow.itemHeight

            readonly property QtObject requester: model.contact

            Column {
                anchors { left: parent.left; right: buttons.left; rightMargin: tavoStyle.metrics.presenceRequestPadding; verticalCenter: parent.verticalCenter }
                spacing: tavoStyle.metrics.dialogLineSpacing
                Text {
                    objectName: "requesterName_" + index
                    width: parent.width
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                    text: model.name
                    color: tavoStyle.colors.darkText
                    font { family: tavoStyle.fontFamily; pixelSize: tavoStyle.metrics.fontLabel; bold: true }
                }
                Text {
                    objectName: "requesterAddress_" + index
                    width: parent.width
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                    text: model.jid
                    color: tavoStyle.colors.mediumText
                    font { family: tavoStyle.fontFamily; pixelSize: tavoStyle.metrics.fontLabel }
                }
            }
            Row {
                id: buttons
                anchors { right: parent.right; rightMargin: tavoStyle.metrics.presenceRequestPadding; verticalCenter: parent.verticalCenter }
                spacing: tavoStyle.metrics.rowButtonSpacing
                // The answer may take the row away: it is given once the
                // click is over.
                TextButton {
                    objectName: "acceptButton_" + index
                    label: qsTr("Accept") + root.lcp
                    onClicked: { var c = row.requester; Qt.callLater(function() { rootWindow.add(c) }) }
                }
                TextButton {
                    objectName: "declineButton_" + index
                    label: qsTr("Decline") + root.lcp
                    onClicked: { var c = row.requester; Qt.callLater(function() { rootWindow.decline(c) }) }
                }
            }
        }
    }

    ScrollBar {
        id: scrollBar
        objectName: "requestScrollBar"
        anchors { right: parent.right; top: list.top; bottom: list.bottom }
        flickableArea: list
        usedWithListView: true
    }
}
