import QtQuick 2.15
import Kavrel 1.0
import "qrc:/controls/Button"
import "qrc:/controls/CheckBox"
import "qrc:/controls/ScrollBar"

// The add-ins that asked to connect (`addinsModel` of the hosting window),
// one row each: an expand button, the add-in's name and, with
// `useAcceptanceButtons`, Enable and Disable; otherwise an "Enabled" check
// box, the line "Connected: ..." and rows of add-ins not accepted dimmed.
Rectangle {
    id: root
    objectName: "connectorListRoot"

    property bool useAcceptanceButtons: true
    // Rows start expanded in the notification window.
    property bool startExpanded: true
    readonly property string lcp: (typeof rootWindow !== "undefined" && rootWindow) ? rootWindow.languageChangeProperty : ""

    width: tavoStyle.metrics.connectorListWidth
    height: tavoStyle.metrics.connectorListHeight
    color: tavoStyle.colors.lightBackground

    ListView {
        id: list
        objectName: "connectorList"
        anchors { left: parent.left; top: parent.top; bottom: parent.bottom; right: scrollBar.left }
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: rootWindow ? rootWindow.addinsModel : null

        delegate: Rectangle {
            id: row
            objectName: "connectorRow_" + index

            property bool expanded: root.startExpanded
            readonly property QtObject addin: model.connector
            // A choice kept for the hosting window's OK (-1: none).
            property int chosen: -1
            readonly property bool accepted: (chosen >= 0 ? chosen : model.state) === ConnectorData.Accepted

            width: list.width
            height: header.height + (expanded ? details.height + details.anchors.topMargin + tavoStyle.metrics.connectorRowPadding : 0)
                    + 2 * tavoStyle.metrics.connectorRowPadding
            color: index % 2 ? tavoStyle.colors.hoverBackground : tavoStyle.colors.lightBackground
            opacity: root.useAcceptanceButtons || accepted ? 1.0 : 0.5

            Item {
                id: header
                anchors { left: parent.left; right: parent.right; top: parent.top; topMargin: tavoStyle.metrics.connectorRowPadding }
                height: tavoStyle.metrics.buttonHeight

                Text {
                    id: expander
                    objectName: "expandButton_" + index
                    anchors { left: parent.left; leftMargin: tavoStyle.metrics.controlPadding; verticalCenter: parent.verticalCenter }
                    width: tavoStyle.metrics.connectorExpanderWidth
                    text: row.expanded ? "-" : "+"
                    horizontalAlignment: Text.AlignHCenter
                    color: tavoStyle.colors.darkText
                    font { family: tavoStyle.fontFamily; pixelSize: tavoStyle.metrics.fontButton; bold: true }
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: row.expanded = !row.expanded
                    }
                }
                Text {
                    objectName: "connectorName_" + index
                    anchors { left: expander.right; leftMargin: tavoStyle.metrics.connectorRowPadding
                              right: controls.left; rightMargin: tavoStyle.metrics.controlPadding
                              verticalCenter: parent.verticalCenter }
                    text: model.name
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: tavoStyle.colors.darkText
                    font { family: tavoStyle.fontFamily; pixelSize: tavoStyle.metrics.fontLabel; bold: true }
                }
                Row {
                    id: controls
                    anchors { right: parent.right; rightMargin: tavoStyle.metrics.controlPadding; verticalCenter: parent.verticalCenter }
                    spacing: tavoStyle.metrics.controlSpacing
                    TextButton {
                        objectName: "enableButton_" + index
                        visible: root.useAcceptanceButtons
                        width: tavoStyle.metrics.connectorButtonWidth
                        label: qsTr("Enable") + root.lcp
                        onClicked: row.decide(ConnectorData.Accepted)
                    }
                    TextButton {
                        objectName: "disableButton_" + index
                        visible: root.useAcceptanceButtons
                        width: tavoStyle.metrics.connectorButtonWidth
                        label: qsTr("Disable") + root.lcp
                        onClicked: row.decide(ConnectorData.Rejected)
                    }
                    Checkbox {
                        objectName: "enabledCheckBox_" + index
                        visible: !root.useAcceptanceButtons
                        label: qsTr("Enabled") + root.lcp
                        checked: row.accepted
                        onClicked: row.decide(checked ? ConnectorData.Accepted : ConnectorData.Rejected)
                    }
                }
            }

            Column {
                id: details
                visible: row.expanded
                anchors { left: parent.left; right: parent.right; rightMargin: tavoStyle.metrics.controlPadding
                          top: header.bottom; topMargin: tavoStyle.metrics.connectorLineSpacing
                          // Under the name: past the expander and its gap.
                          leftMargin: tavoStyle.metrics.controlPadding + tavoStyle.metrics.connectorExpanderWidth
                                      + tavoStyle.metrics.connectorRowPadding }
                spacing: tavoStyle.metrics.connectorLineSpacing
                Text {
                    objectName: "vendorLine_" + index
                    width: parent.width
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                    text: qsTr("Vendor Name: %1").arg(model.vendor) + root.lcp
                    color: tavoStyle.colors.mediumText
                    font { family: tavoStyle.fontFamily; pixelSize: tavoStyle.metrics.fontSmall }
                }
                Text {
                    objectName: "descriptionLine_" + index
                    width: parent.width
                    wrapMode: Text.Wrap
                    maximumLineCount: 3
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                    text: qsTr("Description: %1").arg(model.description) + root.lcp
                    color: tavoStyle.colors.mediumText
                    font { family: tavoStyle.fontFamily; pixelSize: tavoStyle.metrics.fontSmall }
                }
                Text {
                    objectName: "versionLine_" + index
                    width: parent.width
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                    text: qsTr("Version: %1").arg(model.version) + root.lcp
                    color: tavoStyle.colors.mediumText
                    font { family: tavoStyle.fontFamily; pixelSize: tavoStyle.metrics.fontSmall }
                }
                Text {
                    objectName: "connectedLine_" + index
                    visible: !root.useAcceptanceButtons
                    width: parent.width
                    textFormat: Text.PlainText
                    text: qsTr("Connected: %1").arg(model.connected ? qsTr("Yes") : qsTr("No")) + root.lcp
                    color: tavoStyle.colors.mediumText
                    font { family: tavoStyle.fontFamily; pixelSize: tavoStyle.metrics.fontSmall }
                }
            }

            // The decision may take the row out of the list (and hide the
            // window): it is made once the click is over. A host that keeps
            // choices until its OK ("connectorChoices") gets them instead.
            function decide(state) {
                var connector = row.addin
                if (!root.useAcceptanceButtons && typeof connectorChoices !== "undefined" && connectorChoices) {
                    row.chosen = state
                    connectorChoices.choose(connector, state)
                    return
                }
                Qt.callLater(function() { if (connector) connector.state = state })
            }
        }
    }

    ScrollBar {
        id: scrollBar
        objectName: "connectorScrollBar"
        anchors { right: parent.right; top: parent.top; bottom: parent.bottom }
        flickableArea: list
        usedWithListView: true
    }
}
