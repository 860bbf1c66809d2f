import QtQuick 2.15

// The user's own entry above the participants: picture, presence and name;
// "More" (and a right click) opens the own entry's menu for the room's
// owner with moderator controls or in the own room. While the call mutes
// the user on the server, "Muted line on server" sends "*1" into the call
// and hides for 10 s. In the own room with dial-in information, "Show
// Dial-in Information" shows the selectable text.
Rectangle {
    id: own
    objectName: "ownInformation"

    // The theme, looked up once for the entry's colours and fonts.
    readonly property QtObject colors: tavoStyle.colors
    readonly property string fontFamily: tavoStyle.fontFamily
    readonly property QtObject session: rootWindow.session
    readonly property QtObject ownPresence: rootWindow.ownContact ? rootWindow.ownContact.presence : null
    readonly property QtObject chat: session ? session.chat : null
    readonly property bool moderatorControls: rootWindow.configXML !== null
                                              && rootWindow.configXML.conferenceModeratorControls
    // The room's owner, or the user holding the session's conference.
    readonly property bool ownerHere: (chat !== null && chat.ownAffiliation !== undefined
                                       && chat.ownAffiliation === 7)
                                      || (session !== null && session.meetMeConferenceStarted === true)
    readonly property bool menuOffered: session !== null && ((ownerHere && moderatorControls) || session.isOwnMyRoom)
    readonly property QtObject ownParticipant: session && session.participants
                                               && session.participants.ownParticipant !== undefined
                                               ? session.participants.ownParticipant : null
    readonly property bool mutedOnServer: ownParticipant !== null && ownParticipant.muted
    property bool unmuteSent: false
    readonly property string dialInInfo: session !== null && session.isMyRoom && session.myRoomConfNumberDefined
                                         && typeof rootWindow.getMyRoomInfo === "function"
                                         ? rootWindow.getMyRoomInfo() : ""
    property bool dialInShown: false

    // The muted line and the dial-in information are rare: made only while
    // they show.
    implicitHeight: 40 + (mutedLine.item ? mutedLine.item.height : 0) + (dialIn.item ? dialIn.item.height : 0)
    // The text selected in the dial-in information (for the own menu's "Copy").
    function selectedDialIn() {
        return dialIn.item ? dialIn.item.selectedText : ""
    }
    color: own.colors.whiteBackground

    Timer {
        id: unmuteTimer
        objectName: "unmuteTimer"
        interval: 10000
        onTriggered: own.unmuteSent = false
    }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.RightButton
        enabled: own.menuOffered
        onClicked: rootWindow.showOwnParticipantPopupMenu(own.selectedDialIn())
    }
    Rectangle {
        id: avatarFrame
        anchors { left: parent.left; leftMargin: 4; top: parent.top; topMargin: 7 }
        width: 26
        height: 26
        color: own.colors.whiteBackground
        border { width: 1; color: own.colors.mediumDivider }
        Image {
            anchors { fill: parent; margins: 1 }
            source: own.ownPresence && own.ownPresence.avatar !== "" ? own.ownPresence.avatar
                                                                       : "qrc:/presence/avatar.png"
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
            sourceSize { width: 24; height: 24 }
        }
    }
    Image {
        id: presenceIcon
        anchors { left: avatarFrame.right; leftMargin: 4; verticalCenter: avatarFrame.verticalCenter }
        width: 18
        height: 17
        source: own.ownPresence ? qmlHelper.getPresenceIcon(own.ownPresence.internalPresence, false) : ""
    }
    Text {
        objectName: "ownName"
        anchors { left: presenceIcon.right; leftMargin: 4; right: moreButton.left; rightMargin: 4
                  verticalCenter: avatarFrame.verticalCenter }
        text: rootWindow.ownName
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        color: own.colors.blackText
        font { family: own.fontFamily; pixelSize: 12; bold: true }
    }
    // "More", made only while the own entry offers its menu.
    Loader {
        id: moreButton
        anchors { right: parent.right; rightMargin: 4; verticalCenter: avatarFrame.verticalCenter }
        active: own.menuOffered
        sourceComponent: Rectangle {
            objectName: "ownMoreButton"
            width: moreLabel.implicitWidth + 10
            height: 20
            radius: 3
            color: moreMouse.containsMouse || rootWindow.ownParticipantMenuVisible ? own.colors.hoverBackground
                                                                                    : own.colors.lightBackground
            Text {
                id: moreLabel
                anchors.centerIn: parent
                text: qsTr("More") + rootWindow.languageChangeProperty
                textFormat: Text.PlainText
                color: own.colors.darkText
                font { family: own.fontFamily; pixelSize: 11 }
            }
            MouseArea {
                id: moreMouse
                anchors.fill: parent
                hoverEnabled: true
                onClicked: rootWindow.showOwnParticipantPopupMenu(own.selectedDialIn())
            }
        }
    }
    Loader {
        id: mutedLine
        anchors { left: parent.left; leftMargin: 8; top: parent.top; topMargin: 38 }
        active: own.mutedOnServer && !own.unmuteSent
        sourceComponent: Text {
            objectName: "mutedOnServer"
            text: qsTr("Muted line on server") + rootWindow.languageChangeProperty
            textFormat: Text.PlainText
            color: own.colors.errorText
            font { family: own.fontFamily; pixelSize: 11; underline: mutedMouse.containsMouse }
            MouseArea {
                id: mutedMouse
                anchors.fill: parent
                hoverEnabled: true
                onClicked: {
                    if (own.session && own.session.call)
                        own.session.call.appendDTMFSequence("*1")
                    own.unmuteSent = true
                    unmuteTimer.restart()
                }
            }
        }
    }
    Loader {
        id: dialIn
        anchors { left: parent.left; right: parent.right; top: mutedLine.item ? mutedLine.bottom : parent.top
                  topMargin: mutedLine.item ? 2 : 38 }
        active: own.dialInInfo !== ""
        sourceComponent: Column {
            readonly property string selectedText: dialInText.selectedText
            Text {
                id: dialInToggle
                objectName: "dialInToggle"
                x: 8
                text: (own.dialInShown ? qsTr("Hide Dial-in Information") : qsTr("Show Dial-in Information"))
                      + rootWindow.languageChangeProperty
                textFormat: Text.PlainText
                color: own.colors.activeBackground
                font { family: own.fontFamily; pixelSize: 11 }
                MouseArea {
                    anchors.fill: parent
                    onClicked: own.dialInShown = !own.dialInShown
                }
            }
            Item {
                id: dialInArea
                width: parent.width
                height: own.dialInShown ? dialInText.implicitHeight + 4 : 0
                clip: true
                Behavior on height { NumberAnimation { duration: 300 } }
                TextEdit {
                    id: dialInText
                    anchors { left: parent.left; right: parent.right; top: parent.top; leftMargin: 8; rightMargin: 4 }
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.Wrap
                    textFormat: TextEdit.PlainText
                    text: own.dialInInfo
                    color: own.colors.darkText
                    font { family: own.fontFamily; pixelSize: 11 }
                }
            }
        }
    }
}
