import QtQuick 2.15
import Kavrel 1.0
import "qrc:/controls/Button"
import "qrc:/windows/CommunicationsWindow/CallPark"

// The in-call notifications strip: one layer at a time, by what the strip
// ("notificationswidget", the view itself) and the session say.
Rectangle {
    id: root
    objectName: "notificationsStrip"
    color: tavoStyle.colors.whiteBackground

    readonly property var strip: typeof rootWindow !== "undefined" && rootWindow !== null
                                 ? rootWindow.notificationswidget : null
    readonly property var session: typeof rootWindow !== "undefined" && rootWindow !== null ? rootWindow.session : null
    readonly property var call: session ? session.call : null
    readonly property bool answerButtonsVisible: call !== null && call.state === Call.WaitingForUs
    readonly property bool transferButtonVisible: strip !== null && strip.callTransferButtonVisible
    readonly property bool notificationVisible: answerButtonsVisible

    function checkIfNeedsToBeVisible() {
        if (strip)
            strip.checkIfNeedsToBeVisible()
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
            if (root.session)
                root.session.transferCallToThis()
        }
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

    CallParkWidget {
        objectName: "stripParkPanel"
        anchors.fill: parent
        visible: root.strip !== null && root.strip.callParkVisible && !root.notificationVisible
        session: root.session
        onCancelled: root.strip.callParkVisible = false
    }
}
