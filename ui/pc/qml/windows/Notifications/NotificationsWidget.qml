import QtQuick 2.15
import Kavrel 1.0
import "qrc:/controls/Button"
import "qrc:/windows/CommunicationsWindow/CallPark"
import "qrc:/windows/CommunicationsWindow/CallTransfer"
import "qrc:/windows/CommunicationsWindow/AddParticipant"

// The in-call notifications strip: one layer at a time, by what the strip
// ("notificationswidget", the view itself) and the session say.
Rectangle {
    id: root
    objectName: "notificationsStrip"
    color: tavoStyle.colors.whiteBackground

    readonly property var window: typeof rootWindow !== "undefined" ? rootWindow : null
    readonly property var strip: window !== null ? window.notificationswidget : null
    readonly property var session: window !== null ? window.session : null
    readonly property var call: session ? session.call : null
    readonly property var webcollab: session ? session.webcollab : null
    readonly property bool answerButtonsVisible: call !== null && call.state === Call.WaitingForUs
    readonly property bool transferButtonVisible: strip !== null && strip.callTransferButtonVisible
    readonly property bool shareNoticeVisible: session !== null
                                               && ((webcollab !== null
                                                    && (webcollab.state === WebcollabBase.ConfirmingJoin
                                                        || webcollab.mismatchTags === true))
                                                   || !!session.orphanShareInvitation)
                                               && !answerButtonsVisible
    readonly property bool notificationVisible: shareNoticeVisible || answerButtonsVisible

    function checkIfNeedsToBeVisible() {
        if (strip)
            strip.checkIfNeedsToBeVisible()
    }
    function showTooltip(text) { tooltip.text = text; tooltip.visible = text !== "" }
    function hideTooltip() { tooltip.visible = false }

    // A contact asks the user to view its desktop share.
    WebcollabNotification {
        objectName: "stripShareNotice"
        anchors { top: parent.top; left: parent.left; right: parent.right }
        visible: root.shareNoticeVisible
        session: root.session
        onAccepted: if (root.window) root.window.webcollabNotificationAccepted()
        onIgnored: if (root.window) root.window.webcollabNotificationIgnored()
    }

    // The consultation call's Transfer: completes the attended transfer.
    TextButton {
        objectName: "stripTransferButton"
        anchors.centerIn: parent
        width: 100
        height: 30
        visible: root.transferButtonVisible && !root.answerButtonsVisible
        label: qsTr("Transfer")
        onClicked: {
            root.hideTooltip()
            if (root.session)
                root.session.transferCallToThis()
        }
        onHoveredChanged: hovered ? root.showTooltip(qsTr("Transfer Now")) : root.hideTooltip()
    }

    // A second incoming call: its answer buttons act on the call itself.
    CallAnswerButtons {
        objectName: "stripAnswerButtons"
        anchors.centerIn: parent
        visible: root.answerButtonsVisible
        showButtonText: true
        showChatbutton: false
        buttonWidth: 120
        session: root.session
    }

    CallTransferWidget {
        id: transferPanel
        objectName: "stripTransferPanel"
        anchors.fill: parent
        visible: root.strip !== null && root.strip.callTransferVisible && !root.notificationVisible
                 && !(root.call !== null && root.call.videoState === Call.Calling)
        session: root.session
        window: root.window
        strip: root.strip
        onVisibleChanged: if (visible) focusSearch()
        onShowTooltip: root.showTooltip(text)
        onHideTooltip: root.hideTooltip()
    }

    CallParkWidget {
        objectName: "stripParkPanel"
        anchors.fill: parent
        visible: root.strip !== null && root.strip.callParkVisible && !root.notificationVisible
        session: root.session
        onCancelled: root.strip.callParkVisible = false
    }

    AddParticipantWidget {
        objectName: "stripAddPanel"
        anchors.fill: parent
        visible: root.strip !== null && root.strip.addParticipantsVisible && root.session !== null
                 && root.session.allowedToInvite && !transferPanel.visible && !root.notificationVisible
        session: root.session
        window: root.window
        strip: root.strip
        onVisibleChanged: if (visible) focusSearch()
        onShowTooltip: root.showTooltip(text)
        onHideTooltip: root.hideTooltip()
    }

    // The tooltips the layers ask for.
    Rectangle {
        id: tooltip
        objectName: "stripTooltip"
        property alias text: tooltipText.text
        visible: false
        z: 20
        anchors { right: parent.right; top: parent.top; margins: 2 }
        width: tooltipText.implicitWidth + 8
        height: tooltipText.implicitHeight + 4
        color: tavoStyle.colors.whiteBackground
        border { width: 1; color: tavoStyle.colors.mediumDivider }
        Text {
            id: tooltipText
            anchors.centerIn: parent
            textFormat: Text.PlainText
            color: tavoStyle.colors.blackText
            font { family: tavoStyle.fontFamily; pixelSize: 11 }
        }
    }
}
