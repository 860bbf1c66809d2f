import QtQuick 2.15
import "../../controls/Button"
import "../../controls/ScrollBar"

// The XMPP console: the stanzas of the session's XMPP client as they pass,
// newest last, as plain text.
Rectangle {
    id: root
    objectName: "xmppConsoleRoot"

    readonly property string lcp: rootWindow ? rootWindow.languageChangeProperty : ""
    // QXmppLogger's message types of the two directions.
    readonly property int receivedType: 8
    readonly property int sentType: 16

    function add(type, text) {
        if (entries.count >= xmppConsole.maxEntries)
            entries.remove(0, entries.count - xmppConsole.maxEntries + 1)
        entries.append({ "kind": type, "text": String(text),
                         "time": Qt.formatTime(new Date(), "hh:mm:ss") })
        stanzas.positionViewAtEnd()
    }

    width: tavoStyle.metrics.callSettingsWidth
    height: tavoStyle.metrics.callSettingsHeight
    color: tavoStyle.colors.lightBackground

    ListModel { id: entries }

    Loader {
        id: loggerLoader
        source: xmppConsole.xmppTypesAvailable ? "XmppLogger.qml" : ""
        onLoaded: xmppConsole.attachLogger(item)
    }
    Connections {
        target: loggerLoader.item
        ignoreUnknownSignals: true
        function onMessage(type, text) { root.add(type, text) }
    }

    Column {
        id: header
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: tavoStyle.metrics.controlPadding * 2 }
        spacing: tavoStyle.metrics.controlSpacing

        Text {
            text: qsTr("XMPP Console") + root.lcp
            color: tavoStyle.colors.darkText
            font { family: tavoStyle.fontFamily; pixelSize: tavoStyle.metrics.fontTitle; bold: true }
        }
        Text {
            objectName: "consoleStatus"
            width: parent.width
            wrapMode: Text.Wrap
            color: tavoStyle.colors.mediumText
            font { family: tavoStyle.fontFamily; pixelSize: tavoStyle.metrics.fontLabel }
            text: (!xmppConsole.xmppTypesAvailable
                   ? qsTr("The XMPP traffic cannot be shown: the XMPP library is not available.")
                   : xmppConsole.attached
                     ? qsTr("Stanzas sent (→) and received (←) by this session's XMPP client.")
                     : qsTr("No XMPP client: nothing to show.")) + root.lcp
        }
    }

    ListView {
        id: stanzas
        objectName: "stanzaList"
        anchors { left: parent.left; right: stanzaScrollBar.left; top: header.bottom; bottom: buttons.top
                  margins: tavoStyle.metrics.controlPadding * 2; rightMargin: tavoStyle.metrics.controlSpacing }
        clip: true
        model: entries
        delegate: Text {
            width: ListView.view.width
            wrapMode: Text.WrapAnywhere
            textFormat: Text.PlainText
            color: tavoStyle.colors.darkText
            font { family: "monospace"; pixelSize: tavoStyle.metrics.fontLabel }
            text: model.time + " " + (model.kind === root.sentType ? "→ " : model.kind === root.receivedType ? "← " : "• ")
                  + model.text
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

    Row {
        id: buttons
        anchors { right: parent.right; bottom: parent.bottom; margins: tavoStyle.metrics.controlPadding * 2 }
        spacing: tavoStyle.metrics.controlSpacing

        TextButton {
            objectName: "clearButton"
            label: qsTr("Clear") + root.lcp
            onClicked: entries.clear()
        }
        TextButton {
            objectName: "closeButton"
            label: qsTr("Close") + root.lcp
            onClicked: rootWindow.close()
        }
    }
}
