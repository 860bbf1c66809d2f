import QtQuick 2.15

// Every pane document of the communications window side by side in one
// scene, with the window's size.
Row {
    width: 2640
    height: 400
    Repeater {
        model: ["CommunicationsWindow/AudioCall/CallWidget.qml", "CommunicationsWindow/Chat/ChatWidget.qml",
            "CommunicationsWindow/Footer.qml", "CommunicationsWindow/SecurityBar.qml",
            "CommunicationsWindow/WebCollab/WebCollabWidget.qml", "CommunicationsWindow/LeftPane/DetailsPane.qml",
            "CommunicationsWindow/LeftPane/VideoHeader.qml", "CommunicationsWindow/LeftPane/ChatHeader.qml",
            "CommunicationsWindow/LeftPane/ParticipantsPane.qml", "Notifications/NotificationsWidget.qml",
            "CommunicationsWindow/Dialpad/Dialpad.qml"]
        Loader {
            width: 240
            height: 400
            source: "qrc:/windows/" + modelData
        }
    }
}
