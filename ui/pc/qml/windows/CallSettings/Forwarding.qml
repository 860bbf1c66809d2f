import QtQuick 2.15

// The call forwarding page: a row per forwarding service the account has.
Item {
    id: page

    signal errorMessage(string str)
    signal showTooltip(string str)
    signal hideTooltip()

    readonly property var rows: [always, busy, noAnswer, notReachable]
    readonly property bool anyRow: always.visible || busy.visible || noAnswer.visible || notReachable.visible

    function pageActivated() {
        for (var i = 0; i < rows.length; ++i)
            rows[i].updateData()
    }

    function collapseOthers(opened) {
        for (var i = 0; i < rows.length; ++i)
            if (rows[i] !== opened)
                rows[i].collapse()
    }

    width: 376
    height: 390

    Column {
        anchors { fill: parent; topMargin: 10 }
        spacing: 4

        ServiceItemForwarding {
            id: always
            objectName: "forwardAlwaysRow"
            serviceName: "Call Forwarding Always"
            numberAttribute: "forwardToPhoneNumber"
            serviceNameUI: qsTr("Always forward: ") + rootWindow.languageChangeProperty
            onOpened: page.collapseOthers(always)
            onErrorMessage: page.errorMessage(str)
            onShowTooltip: page.showTooltip(str)
            onHideTooltip: page.hideTooltip()
        }
        ServiceItemForwarding {
            id: busy
            objectName: "forwardBusyRow"
            serviceName: "Call Forwarding Busy"
            numberAttribute: "forwardToPhoneNumber"
            serviceNameUI: qsTr("Forward when busy: ") + rootWindow.languageChangeProperty
            onOpened: page.collapseOthers(busy)
            onErrorMessage: page.errorMessage(str)
            onShowTooltip: page.showTooltip(str)
            onHideTooltip: page.hideTooltip()
        }
        ServiceItemForwarding {
            id: noAnswer
            objectName: "forwardNoAnswerRow"
            serviceName: "Call Forwarding No Answer"
            numberAttribute: "forwardToPhoneNumber"
            serviceNameUI: qsTr("Forward when unanswered: ") + rootWindow.languageChangeProperty
            onOpened: page.collapseOthers(noAnswer)
            onErrorMessage: page.errorMessage(str)
            onShowTooltip: page.showTooltip(str)
            onHideTooltip: page.hideTooltip()
        }
        ServiceItemForwarding {
            id: notReachable
            objectName: "forwardNotReachableRow"
            serviceName: "Call Forwarding Not Reachable"
            numberAttribute: "forwardToPhoneNumber"
            serviceNameUI: qsTr("Forward when unreachable: ") + rootWindow.languageChangeProperty
            onOpened: page.collapseOthers(notReachable)
            onErrorMessage: page.errorMessage(str)
            onShowTooltip: page.showTooltip(str)
            onHideTooltip: page.hideTooltip()
        }
    }

    Text {
        objectName: "noForwardingText"
        anchors { left: parent.left; leftMargin: 17; right: parent.right; rightMargin: 17; top: parent.top; topMargin: 15 }
        visible: !page.anyRow
        wrapMode: Text.WordWrap
        text: qsTr("No forwarding services available for this account") + rootWindow.languageChangeProperty
        color: tavoStyle.colors.mediumText
        font { family: tavoStyle.fontFamily; pixelSize: 12 }
    }
}
