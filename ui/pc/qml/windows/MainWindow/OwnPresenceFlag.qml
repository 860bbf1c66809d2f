import QtQuick 2.15

// The left pane's own presence flag: a click shows or hides the own
// presence block, a right click opens the own-contact menu.
Item {
    id: flag
    objectName: "ownPresenceFlag"

    property QtObject ownPresence: null
    readonly property bool connected: rootWindow.xmppConnected || rootWindow.offlineMode
    readonly property string lcp: rootWindow.languageChangeProperty
    readonly property string tooltip: (connected ? qsTr("My Presence Info")
                                                 : qsTr("Presence disabled due to connectivity issues")) + lcp

    signal showTooltip(string text)
    signal hideTooltip()

    width: tavoStyle.metrics.leftPaneWidth
    height: tavoStyle.metrics.leftPaneWidth

    Image {
        objectName: "ownPresenceIcon"
        anchors.centerIn: parent
        source: flag.ownPresence ? qmlHelper.getPresenceIcon(flag.ownPresence.internalPresence, true, true) : ""
    }
    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        cursorShape: Qt.PointingHandCursor
        onClicked: {
            if (mouse.button === Qt.RightButton) {
                if (typeof menuHandler !== "undefined" && menuHandler)
                    menuHandler.showOwnContactMenu(rootWindow.xmppConnected || rootWindow.offlineMode)
            } else {
                rootWindow.ownPresenceExpanded = !rootWindow.ownPresenceExpanded
            }
        }
        onEntered: flag.showTooltip(flag.tooltip)
        onExited: flag.hideTooltip()
    }
}
