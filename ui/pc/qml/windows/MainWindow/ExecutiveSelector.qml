import QtQuick 2.15
import Kavrel 1.0 as Kavrel

// Whom the user's calls go out as: "Call As:" and the name of the user or
// of the executive chosen (red for an executive); a click opens the menu of
// the user and the executives.
Rectangle {
    id: selector

    readonly property bool hasWindow: typeof rootWindow !== "undefined" && rootWindow !== null
    readonly property var executives: hasWindow ? rootWindow.executivesModel : null
    readonly property var chosen: hasWindow ? rootWindow.executiveCallContact : null
    readonly property var own: hasWindow ? rootWindow.ownContact : null
    readonly property bool asExecutive: chosen !== null && own !== null && chosen !== own
    readonly property string lcp: hasWindow ? rootWindow.languageChangeProperty : ""
    // The entries of the menu (the user and the executives).
    property int entryCount: 0

    onExecutivesChanged: recount()
    Component.onCompleted: recount()
    function recount() {
        entryCount = executives ? executives.rowCount() : 0
    }
    Connections {
        target: selector.executives
        ignoreUnknownSignals: true
        function onRowsInserted() { selector.recount() }
        function onRowsRemoved() { selector.recount() }
        function onModelReset() { selector.recount() }
        function onLayoutChanged() { selector.recount() }
    }

    height: 20
    color: area.containsMouse ? tavoStyle.colors.lightActiveBackground : tavoStyle.colors.whiteBackground
    enabled: executives !== null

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
        id: label
        objectName: "executiveSelectorLabel"
        anchors { left: parent.left; leftMargin: 5; verticalCenter: parent.verticalCenter }
        text: qsTr("Call As:") + selector.lcp
        color: tavoStyle.colors.blackText
        font { family: tavoStyle.fontFamily; pixelSize: 12 }
    }
    Text {
        objectName: "executiveSelectorName"
        anchors { left: label.right; leftMargin: 4; right: arrow.left; rightMargin: 4
                  verticalCenter: parent.verticalCenter }
        // A name from outside on one line: control characters become blanks.
        text: selector.chosen ? String(selector.chosen.uiName).replace(/[\u0000-\u001f\u007f-\u009f]/g, " ").trim() : ""
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        color: selector.asExecutive ? tavoStyle.colors.errorText : tavoStyle.colors.blackText
        font { family: tavoStyle.fontFamily; pixelSize: 11 }
    }
    Text {
        id: arrow
        anchors { right: parent.right; rightMargin: 5; verticalCenter: parent.verticalCenter }
        text: "\u25BC"
        color: tavoStyle.colors.darkText
        font { family: tavoStyle.fontFamily; pixelSize: 9 }
    }
    Kavrel.Menu {
        id: menu
        objectName: "executiveMenu"
        Component.onCompleted: {
            setUseUiName(true)
            if (selector.hasWindow && selector.executives !== null)
                menu.menu = rootWindow.callAsExecutiveMenu()
        }
    }
    MouseArea {
        id: area
        objectName: "executiveSelectorArea"
        anchors.fill: parent
        hoverEnabled: true
        onClicked: {
            if (!selector.executives)
                return
            if (menu.menu === null)
                menu.menu = rootWindow.callAsExecutiveMenu()
            menu.setModel(selector.executives)
            var at = selector.mapToItem(null, 0, selector.height)
            menu.showPopup(Qt.point(at.x, at.y))
        }
    }
}
