import QtQuick 2.15
import Kavrel 1.0
import "qrc:/windows/CommunicationsWindow/ContactSelection"

// The strip's transfer panel: "Transfer Now" (blind) and the attended
// buttons, by the configured transfer type.
ContactSelectionWidget {
    id: transfer
    objectName: "callTransferWidget"

    property var strip: null
    readonly property var configXML: window ? window.configXML : null
    readonly property int transferType: configXML ? configXML.callTransferType : ConfigXML.NoCT

    title: qsTr("Transfer Call")
    buttonOneText: qsTr("Transfer Now")
    clearWhenActivated: false
    buttonOneVisible: transferType === ConfigXML.BlindCT || transferType === ConfigXML.FullCT
    buttonTwoVisible: transferType === ConfigXML.TalkFirstCT || transferType === ConfigXML.FullCT

    onButtonOneClicked: {
        if (!session)
            return
        transfer.enabled = false
        session.transferCall(number)
    }
    onCancelButtonClicked: {
        if (strip)
            strip.callTransferVisible = false
        if (!session)
            return
        var partner = session.callTransferAssociatedSession()
        if (partner)
            partner.setCallTransferAssociatedSession(null, false)
        session.setCallTransferAssociatedSession(null, true)
    }

    Connections {
        target: transfer.session
        ignoreUnknownSignals: true
        function onTransferFailed() { transfer.enabled = true }
        function onTransferDone() {
            transfer.enabled = true
            if (transfer.strip)
                transfer.strip.callTransferVisible = false
        }
    }
}
