import QtQuick 2.15
import QtQuick 2.15 as Q
import Kavrel 1.0

// The security bar's call line: "Call Security:" and the call's class
// ("Unavailable due to server error" without the classification service,
// "Unclassified" without a class), while a call goes on and the session
// records calls or classifies them. The "\u25BC" arrow opens the class menu
// (in a call or on hold, with the service and classes to choose from).
Item {
    id: bar
    objectName: "callSecurityBar"

    readonly property var session: rootWindow.session
    readonly property var call: session ? session.call : null
    readonly property int callState: call ? call.state : Call.NotInACall
    readonly property bool shown: !!call && callState !== Call.NotInACall
                                  && (session.callRecordingEnabled || session.callSecurityClassificationsEnabled)
    readonly property bool subscribed: !!call && call.securityClassificationSubscribed
    readonly property string currentClass: call ? call.inCallSecurityClassification : ""
    readonly property var model: typeof callClassificationsModel !== "undefined" ? callClassificationsModel : null
    readonly property bool menuEnabled: subscribed && !!model && model.rowCount() > 0
                                        && (callState === Call.InACall || callState === Call.InConference
                                            || callState === Call.OnHold || callState === Call.OnHoldByPeer
                                            || callState === Call.OnHoldBoth)

    // The text after "Call Security:".
    function classText(subscribed, name) {
        if (!subscribed)
            return qsTr("Unavailable due to server error")
        if (name === "")
            return qsTr("Unclassified")
        return name
    }

    visible: shown
    height: shown ? 20 : 0

    // Fills the window's class menu from the classes, marks the current one
    // and pops it up under the arrow.
    function openMenu() {
        if (!menuEnabled)
            return
        classMenu.menu = rootWindow.callClassificationsMenu()
        classMenu.setModel(model)
        classMenu.setInCallSecurityClassification(currentClass)
        var at = arrow.mapToItem(null, 0, arrow.height)
        classMenu.showPopup(Qt.point(at.x, at.y))
    }

    SecurityClassificationMenu {
        id: classMenu
        objectName: "securityClassificationMenu"
    }
    Connections {
        target: rootWindow
        function onLanguageChanged() { classMenu.updateLanguage() }
    }

    Row {
        anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
        width: parent.width - 16
        spacing: 4
        Q.Text {
            id: label
            objectName: "callSecurityLabel"
            textFormat: Q.Text.PlainText
            text: qsTr("Call Security:") + rootWindow.languageChangeProperty
            color: tavoStyle.colors.darkText
            font { family: tavoStyle.fontFamily; pixelSize: tavoStyle.metrics.fontLabel }
        }
        Q.Text {
            id: value
            objectName: "callSecurityText"
            width: Math.min(implicitWidth, parent.width - label.width - arrow.width - 8)
            textFormat: Q.Text.PlainText
            elide: Q.Text.ElideRight
            maximumLineCount: 1
            text: bar.classText(bar.subscribed, bar.currentClass) + rootWindow.languageChangeProperty
            color: tavoStyle.colors.darkText
            font { family: tavoStyle.fontFamily; pixelSize: tavoStyle.metrics.fontLabel; bold: true }
        }
        Q.Text {
            id: arrow
            objectName: "callSecurityArrow"
            textFormat: Q.Text.PlainText
            text: "\u25BC"
            enabled: bar.menuEnabled
            opacity: enabled ? 1 : 0.4
            color: tavoStyle.colors.darkText
            font { family: tavoStyle.fontFamily; pixelSize: tavoStyle.metrics.fontLabel }
            MouseArea {
                anchors { fill: parent; margins: -4 }
                enabled: bar.menuEnabled
                // The menu opens once the click is over, so that the pane
                // does not keep the mouse while the menu has it.
                onClicked: Qt.callLater(bar.openMenu)
            }
        }
    }
}
