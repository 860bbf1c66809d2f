import QtQuick 2.15
import "../../controls/Button"

// The session's links with their state and host; each one's button stops
// it while it is connected or connecting, else starts it.
Rectangle {
    id: root
    objectName: "sessionDebugRoot"

    readonly property var model: rootWindow ? rootWindow.sessionModel : null
    readonly property string lcp: rootWindow ? rootWindow.languageChangeProperty : ""

    function typeName(type) {
        switch (type) {
        case 0: return "SIP"
        case 1: return "XMPP"
        case 2: return "DAPI"
        }
        return qsTr("Other")
    }
    function stateName(state) {
        switch (state) {
        case 0: return qsTr("None")
        case 1: return qsTr("Initialized")
        case 2: return qsTr("Connecting")
        case 3: return qsTr("Connected")
        case 4: return qsTr("Reconnecting")
        case 5: return qsTr("Disconnecting")
        }
        return qsTr("Unknown")
    }

    width: 480
    height: 140 + 40 * sessions.count
    color: tavoStyle.colors.lightBackground

    Text {
        id: header
        objectName: "sessionCount"
        anchors { left: parent.left; top: parent.top; margins: tavoStyle.metrics.controlPadding * 2 }
        text: "Sessions: " + sessions.count
        font { family: tavoStyle.fontFamily; pixelSize: tavoStyle.metrics.fontLabel; bold: true }
    }

    ListView {
        id: sessions
        objectName: "sessionList"
        anchors { left: parent.left; right: parent.right; top: header.bottom; bottom: parent.bottom
                  margins: tavoStyle.metrics.controlPadding * 2 }
        model: root.model
        spacing: tavoStyle.metrics.controlSpacing
        delegate: Row {
            objectName: "sessionRow_" + root.typeName(model.type)
            spacing: tavoStyle.metrics.controlSpacing * 2
            height: startStop.height
            Text {
                objectName: "sessionText_" + root.typeName(model.type)
                anchors.verticalCenter: parent.verticalCenter
                width: 320
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font { family: tavoStyle.fontFamily; pixelSize: tavoStyle.metrics.fontLabel }
                text: "Type: " + root.typeName(model.type) + "  State: " + root.stateName(model.state)
                      + "  CurrentHost: " + model.currentHost + root.lcp
            }
            TextButton {
                id: startStop
                objectName: "startStop_" + root.typeName(model.type)
                label: (model.running ? qsTr("Stop") : qsTr("Start")) + root.lcp
                onClicked: model.running ? model.subSession.stop() : model.subSession.start()
            }
        }
    }
}
