import QtQuick 2.15

// The footer: what the session holds now, and the button that ends the
// call or closes the window.
Rectangle {
    id: root
    objectName: "footer"
    color: tavoStyle.colors.lightBackground

    function parentResized() {}

    Rectangle { anchors { left: parent.left; right: parent.right; top: parent.top } height: 1; color: tavoStyle.colors.mediumText; opacity: 0.3 }
    Text {
        objectName: "footerState"
        anchors { left: parent.left; leftMargin: 12; verticalCenter: parent.verticalCenter; right: optionsText.left }
        elide: Text.ElideRight
        text: rootWindow.stateText
        color: tavoStyle.colors.mediumText
        font { family: tavoStyle.fontFamily; pixelSize: tavoStyle.metrics.fontLabel }
    }
    Text {
        id: optionsText
        objectName: "footerOptionsButton"
        anchors { right: muteText.visible ? muteText.left : dialpadText.visible ? dialpadText.left : endText.left; rightMargin: 16; verticalCenter: parent.verticalCenter }
        text: qsTr("Options")
        color: tavoStyle.colors.darkText
        font { family: tavoStyle.fontFamily; pixelSize: tavoStyle.metrics.fontLabel; underline: optionsMouse.containsMouse || rootWindow.optionsMenuVisible }
        MouseArea {
            id: optionsMouse
            anchors.fill: parent
            hoverEnabled: true
            onClicked: rootWindow.showOptionsMenu()
        }
    }
    Text {
        id: muteText
        objectName: "footerMuteButton"
        readonly property var call: rootWindow.session ? rootWindow.session.call : null
        anchors { right: dialpadText.left; rightMargin: 16; verticalCenter: parent.verticalCenter }
        visible: rootWindow.callOngoing && call !== null
        text: call && call.microphoneMuted ? qsTr("Unmute") : qsTr("Mute")
        color: tavoStyle.colors.darkText
        font { family: tavoStyle.fontFamily; pixelSize: tavoStyle.metrics.fontLabel; underline: muteMouse.containsMouse }
        MouseArea {
            id: muteMouse
            anchors.fill: parent
            hoverEnabled: true
            onClicked: {
                if (!muteText.call)
                    return
                if (muteText.call.microphoneMuted)
                    muteText.call.unmuteMicrophone()
                else
                    muteText.call.muteMicrophone()
            }
        }
    }
    Text {
        id: dialpadText
        objectName: "footerDialpadButton"
        anchors { right: endText.left; rightMargin: 16; verticalCenter: parent.verticalCenter }
        visible: rootWindow.callOngoing
        text: qsTr("Dial Pad")
        color: tavoStyle.colors.darkText
        font { family: tavoStyle.fontFamily; pixelSize: tavoStyle.metrics.fontLabel; underline: dialpadMouse.containsMouse }
        MouseArea {
            id: dialpadMouse
            anchors.fill: parent
            hoverEnabled: true
            onClicked: rootWindow.dialpadVisible = !rootWindow.dialpadVisible
        }
    }
    Text {
        id: endText
        objectName: "footerEndButton"
        anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
        text: rootWindow.callOngoing ? qsTr("End Call") : qsTr("Close")
        color: tavoStyle.colors.darkText
        font { family: tavoStyle.fontFamily; pixelSize: tavoStyle.metrics.fontLabel; underline: mouse.containsMouse }
        MouseArea { id: mouse; anchors.fill: parent; hoverEnabled: true; onClicked: rootWindow.end() }
    }
}
