import QtQuick 2.15
import "../../controls/Button"
import "../../controls/CheckBox"
import "../../controls/ScrollBar"

// The XMPP console: the stanzas of the session as they pass, newest last,
// as plain text; a field to type stanzas into, sent or received as typed,
// and scripts of stanzas run from a file.
Rectangle {
    id: root
    objectName: "xmppConsoleRoot"

    // The console connects these to the session's debug stream.
    signal sendData(string xml)
    signal receiveData(string xml)
    signal scriptedData()

    readonly property string lcp: rootWindow ? rootWindow.languageChangeProperty : ""
    // The kinds of rows (the logger's message types).
    readonly property int debugType: 1
    readonly property int infoType: 2
    readonly property int warningType: 4
    readonly property int receivedType: 8
    readonly property int sentType: 16

    function prefix(type) {
        switch (type) {
        case debugType: return "DEBUG: "
        case 0:
        case infoType: return "INFO: "
        case warningType: return "WARNING: "
        case receivedType: return "RECEIVED: "
        case sentType: return "SENT: "
        }
        return "ERROR NOT FOUND: "
    }

    // The rows that came since the last pass, cut to the rows the list keeps.
    function addRows(rows) {
        var over = entries.count + rows.length - xmppConsole.maxEntries
        if (over > 0)
            entries.remove(0, Math.min(over, entries.count))
        entries.append(rows)
        if (followEnd.running === false)
            followEnd.start()
    }
    function applyFilters() {
        xmppConsole.setFilters(privateStorageFilter.checked, vcardFilter.checked, discoFilter.checked,
                               pubsubFilter.checked)
    }

    width: 800
    height: 600
    color: tavoStyle.colors.lightBackground
    focus: true

    ListModel { id: entries }
    Component.onCompleted: applyFilters()

    // The list follows its end once per burst of rows.
    Timer {
        id: followEnd
        interval: 0
        onTriggered: stanzas.positionViewAtEnd()
    }

    Loader {
        id: loggerLoader
        source: xmppConsole.xmppTypesAvailable ? "XmppLogger.qml" : ""
        onLoaded: xmppConsole.attachLogger(item)
    }
    Connections {
        target: loggerLoader.item
        ignoreUnknownSignals: true
        function onMessage(type, text) { xmppConsole.handleTrafficUpdate(type, text) }
    }
    Connections {
        target: xmppConsole
        function onRowsAdded(rows) { root.addRows(rows) }
    }

    // The window's keys (Ctrl+Shift with C, T and B).
    function clearRows() {
        entries.clear()
        stanzas.selectedRow = -1
    }
    function scrollToTop() { stanzas.positionViewAtBeginning() }
    function scrollToBottom() { stanzas.positionViewAtEnd() }

    Column {
        id: header
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: tavoStyle.metrics.controlPadding * 2 }
        spacing: tavoStyle.metrics.controlSpacing

        Text {
            objectName: "consoleStatus"
            width: parent.width
            wrapMode: Text.Wrap
            color: tavoStyle.colors.mediumText
            font { family: tavoStyle.fontFamily; pixelSize: tavoStyle.metrics.fontLabel }
            text: (xmppConsole.attached
                   ? qsTr("Stanzas sent and received by this session.")
                   : !xmppConsole.xmppTypesAvailable && !xmppConsole.injectionAvailable
                     ? qsTr("The XMPP traffic cannot be shown.")
                     : qsTr("No XMPP client: nothing to show.")) + root.lcp
        }
        Flow {
            width: parent.width
            spacing: tavoStyle.metrics.controlSpacing * 2
            Checkbox {
                id: privateStorageFilter
                objectName: "privateStorageFilter"
                checked: true
                onClicked: root.applyFilters()
                label: qsTr("Don't show private storage stanzas") + root.lcp
            }
            Checkbox {
                id: vcardFilter
                objectName: "vcardFilter"
                checked: true
                onClicked: root.applyFilters()
                label: qsTr("Don't show vcard stanzas") + root.lcp
            }
            Checkbox {
                id: discoFilter
                objectName: "discoFilter"
                checked: true
                onClicked: root.applyFilters()
                label: qsTr("Don't show disco-info stanzas") + root.lcp
            }
            Checkbox {
                id: pubsubFilter
                objectName: "pubsubFilter"
                checked: true
                onClicked: root.applyFilters()
                label: qsTr("Don't show pubsub stanzas") + root.lcp
            }
        }
    }

    ListView {
        id: stanzas
        objectName: "stanzaList"
        anchors { left: parent.left; right: stanzaScrollBar.left; top: header.bottom; bottom: input.top
                  margins: tavoStyle.metrics.controlPadding * 2; rightMargin: tavoStyle.metrics.controlSpacing }
        clip: true
        model: entries
        // The row the developer clicked (none at first).
        property int selectedRow: -1
        delegate: Rectangle {
            width: ListView.view.width
            height: rowText.implicitHeight
            color: index === stanzas.selectedRow ? "blue" : "transparent"
            Text {
                id: rowText
                objectName: "stanzaRow"
                width: parent.width
                wrapMode: Text.WrapAnywhere
                textFormat: Text.PlainText
                color: index === stanzas.selectedRow ? "white"
                       : model.kind === root.receivedType ? "red" : model.kind === root.sentType ? "blue" : "black"
                font { family: "monospace"; pixelSize: tavoStyle.metrics.fontLabel }
                text: root.prefix(model.kind)
                      + (model.kind === root.receivedType || model.kind === root.sentType
                         ? xmppConsole.formatStanza(model.text) : model.text)
            }
            MouseArea {
                anchors.fill: parent
                onClicked: stanzas.selectedRow = index
            }
        }
    }

    ScrollBar {
        id: stanzaScrollBar
        objectName: "stanzaScrollBar"
        anchors { right: parent.right; rightMargin: tavoStyle.metrics.controlPadding * 2
                  top: stanzas.top; bottom: stanzas.bottom }
        flickableArea: stanzas
        usedWithListView: true
    }

    Rectangle {
        id: input
        anchors { left: parent.left; right: parent.right; bottom: buttons.top; margins: tavoStyle.metrics.controlPadding * 2 }
        height: 80
        border.color: tavoStyle.colors.darkDivider
        color: tavoStyle.colors.whiteBackground
        Flickable {
            id: inputFlick
            anchors { fill: parent; margins: tavoStyle.metrics.controlPadding }
            clip: true
            contentHeight: stanzaInput.paintedHeight
            TextEdit {
                id: stanzaInput
                objectName: "stanzaInput"
                width: inputFlick.width
                wrapMode: TextEdit.WrapAnywhere
                textFormat: TextEdit.PlainText
                selectByMouse: true
                font { family: "monospace"; pixelSize: tavoStyle.metrics.fontLabel }
            }
        }
    }

    Row {
        id: buttons
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: tavoStyle.metrics.controlPadding * 2 }
        spacing: tavoStyle.metrics.controlSpacing

        TextButton {
            objectName: "sendButton"
            label: qsTr("Send") + root.lcp
            enabled: xmppConsole.injectionAvailable
            onClicked: root.sendData(stanzaInput.text)
        }
        TextButton {
            objectName: "receiveButton"
            label: qsTr("Receive") + root.lcp
            enabled: xmppConsole.injectionAvailable
            onClicked: root.receiveData(stanzaInput.text)
        }
        TextButton {
            objectName: "runScriptButton"
            label: qsTr("Run script") + root.lcp
            enabled: xmppConsole.injectionAvailable
            onClicked: root.scriptedData()
        }
        TextButton {
            objectName: "clearButton"
            label: qsTr("Clear") + root.lcp
            onClicked: root.clearRows()
        }
        TextButton {
            objectName: "closeButton"
            label: qsTr("Close") + root.lcp
            onClicked: rootWindow.close()
        }
        Checkbox {
            objectName: "topMostBox"
            anchors.verticalCenter: parent.verticalCenter
            checked: rootWindow.alwaysOnTop
            label: qsTr("Keep window top most") + root.lcp
            onClicked: rootWindow.alwaysOnTop = checked
        }
    }
}
