import QtQuick 2.15
import "qrc:/windows/CommunicationsWindow/ContactSelection"

// The strip's add panel: "Add" brings the chosen party into the
// communication.
ContactSelectionWidget {
    objectName: "addParticipantWidget"

    property var strip: null

    title: qsTr("Add people to communication")
    buttonOneText: qsTr("Add")
    buttonTwoVisible: false

    onButtonOneClicked: {
        if (window)
            window.addParticipantClicked(number, contactId)
    }
    onCancelButtonClicked: {
        if (strip)
            strip.addParticipantsVisible = false
    }
}
