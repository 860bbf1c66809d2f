import QtQuick 2.15
import Kavrel 1.0
import "../../../controls/ScrollBar"

// The participants of a group session: the own entry, the meet-me error
// line (a click or 60 s clear it) and one row per participant. Up and Down
// move the current row; the list's current row and the selection
// handler's follow each other. A session with a share handler has no own
// entry above the list: the user's own row heads the list instead, with
// "More" (and a right click) for the own entry's menu when it offers one.
Item {
    id: participants
    objectName: "groupParticipants"

    readonly property QtObject session: rootWindow.session
    readonly property QtObject handler: rootWindow.participantSelectionHandler
    readonly property alias list: list
    readonly property bool ownRowShown: session !== null && !!session.brevHandler

    // What every row would otherwise work out for itself: the theme's
    // colours and font, the selection handler, and what the user may do in
    // this session. Read once here, each row's bindings only look it up.
    readonly property QtObject rowCommon: QtObject {
        readonly property QtObject handler: participants.handler
        readonly property QtObject session: participants.session
        // Only the room's owner and moderators let a guest in or turn one away.
        readonly property bool mayAdmit: session !== null && session.chat !== null
                                         && session.chat.ownAffiliation !== undefined
                                         && session.chat.ownAffiliation >= CommsSessionParticipant.Administrator
        // Who may mute others: the own room's owner, the owner of a zelt group,
        // or the user holding the session's conference.
        readonly property bool mayMute: session !== null && (session.isOwnMyRoom || session.meetMeConferenceStarted
                                        || (session.isGroup && session.isSessionOwner && session.isZeltSession))
        readonly property string languageChange: rootWindow.languageChangeProperty
        readonly property bool muteActions: typeof participantActions !== "undefined" && participantActions !== null
        // The participant whose row the pointer rests on.
        property QtObject hoverParticipant: null
        // The pointer came onto a row or left it: resting on a row for
        // 200 ms shows its hover pop-up.
        function hoverStarted(participant) {
            hoverParticipant = participant
            hoverTimer.restart()
        }
        function hoverEnded() {
            hoverTimer.stop()
            rootWindow.hideParticipantMouseOver()
        }
        // What every row paints alike, given to each row at once.
        readonly property ListRowLook look: ListRowLook {
            // The theme's colours and font family, read by the look itself.
            theme: tavoStyle
            fillColorName: "whiteBackground"
            frameColorName: "mediumDivider"
            picture: "qrc:/presence/avatar.png"
            nameColorName: "blackText"
            nameFontSize: 12
            placeColorName: "mediumText"
            placeFontSize: 9
            glyphColorName: "darkText"
            glyphFontSize: 13
            labelColorName: "mediumText"
            labelFontSize: 9
            dividerColorName: "mediumDivider"
            selectedColorName: "lightActiveBackground"
            // What the rows say, in ParticipantRowFace's order.
            texts: [qsTranslate("GroupParticipantDelegate", "pending chat") + participants.rowCommon.languageChange,
                    qsTranslate("GroupParticipantDelegate", "owner") + participants.rowCommon.languageChange,
                    qsTranslate("GroupParticipantDelegate", "moderator") + participants.rowCommon.languageChange,
                    qsTranslate("GroupParticipantDelegate", "participant") + participants.rowCommon.languageChange,
                    qsTranslate("GroupParticipantDelegate", "pending call") + participants.rowCommon.languageChange,
                    // A row's chat state: in the chat, or in the share.
                    qsTr("In %1").arg(qsTr("Chat")) + participants.rowCommon.languageChange,
                    qsTr("In %1").arg(qsTr("Share")) + participants.rowCommon.languageChange,
                    qsTranslate("GroupParticipantDelegate", "%1 Participant"),
                    qsTranslate("GroupParticipantDelegate", "Unmute"),
                    qsTranslate("GroupParticipantDelegate", "Mute"),
                    qsTranslate("GroupParticipantDelegate", "Muted Participant"),
                    qsTranslate("GroupParticipantDelegate", "In Call"),
                    qsTranslate("ParticipantPresence", "Contact Added") + participants.rowCommon.languageChange]
            // What a row shows rarely, in the order of the row's wantedParts.
            partDocuments: ["ParticipantPresence.qml", "ParticipantGuestButtons.qml", "ParticipantMuteControl.qml",
                            "ParticipantTalkingPulse.qml"]
        }
    }

    OwnInformation {
        id: ownInformation
        anchors { left: parent.left; right: parent.right; top: parent.top }
        visible: !participants.ownRowShown
        height: visible ? implicitHeight : 0
    }
    // The meet-me error line, made only while there is an error.
    Loader {
        id: meetMeError
        objectName: "meetMeErrorLine"
        anchors { left: parent.left; right: parent.right; top: ownInformation.bottom }
        active: rootWindow.meetMeError !== ""
        visible: active
        sourceComponent: Rectangle {
            height: Math.max(20, errorText.implicitHeight + 6)
            color: tavoStyle.colors.lightBackground
            Text {
                id: errorText
                objectName: "meetMeErrorText"
                anchors { left: parent.left; leftMargin: 6; right: closeMark.left; rightMargin: 4
                          verticalCenter: parent.verticalCenter }
                text: rootWindow.meetMeError
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: tavoStyle.colors.errorText
                font { family: tavoStyle.fontFamily; pixelSize: 11 }
            }
            Text {
                id: closeMark
                anchors { right: parent.right; rightMargin: 6; verticalCenter: parent.verticalCenter }
                text: "\u2715"
                textFormat: Text.PlainText
                color: tavoStyle.colors.darkText
                font { family: tavoStyle.fontFamily; pixelSize: 10 }
            }
            MouseArea {
                anchors.fill: parent
                onClicked: rootWindow.meetMeError = ""
            }
        }
    }
    // A new error shows for 60 s.
    Timer {
        id: meetMeErrorTimer
        objectName: "meetMeErrorTimer"
        interval: 60000
        running: meetMeError.active
        onTriggered: rootWindow.meetMeError = ""
    }
    Connections {
        target: rootWindow
        ignoreUnknownSignals: true
        function onMeetMeErrorChanged() {
            if (rootWindow.meetMeError !== "")
                meetMeErrorTimer.restart()
        }
    }

    ListView {
        id: list
        objectName: "participantsList"
        anchors { left: parent.left; right: scrollBar.left; top: meetMeError.bottom; bottom: parent.bottom }
        clip: true
        focus: true
        cacheBuffer: 0
        boundsBehavior: Flickable.StopAtBounds
        model: rootWindow.participants
        currentIndex: participants.handler ? participants.handler.currentIndex : -1
        onCurrentIndexChanged: {
            if (participants.handler && participants.handler.currentIndex !== currentIndex)
                participants.handler.currentIndex = currentIndex
        }
        Keys.onUpPressed: {
            if (participants.handler && list.currentIndex > 0)
                participants.handler.select(list.currentIndex - 1, 0)
        }
        Keys.onDownPressed: {
            if (participants.handler && list.currentIndex < list.count - 1)
                participants.handler.select(list.currentIndex + 1, 0)
        }
        header: participants.ownRowShown ? ownRowComponent : null
        delegate: GroupParticipantDelegate {
            objectName: "participant_" + model.address
            common: participants.rowCommon
            width: list.width
            rowIndex: index
            participant: model.participant
            divider: index !== list.count - 1
        }
        // Resting on a row for 200 ms shows its hover pop-up.
        Timer {
            id: hoverTimer
            interval: 200
            onTriggered: rootWindow.showParticipantMouseOver(participants.rowCommon.hoverParticipant)
        }
    }
    Component {
        id: ownRowComponent
        Rectangle {
            id: ownRow
            objectName: "ownParticipantRow"
            width: list.width
            height: 35
            color: tavoStyle.colors.whiteBackground
            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.RightButton
                enabled: ownInformation.menuOffered
                onClicked: rootWindow.showOwnParticipantPopupMenu("")
            }
            Rectangle {
                id: ownAvatar
                anchors { left: parent.left; leftMargin: 4; verticalCenter: parent.verticalCenter }
                width: 26
                height: 26
                color: tavoStyle.colors.whiteBackground
                border { width: 1; color: tavoStyle.colors.mediumDivider }
                Image {
                    anchors { fill: parent; margins: 1 }
                    source: ownInformation.ownPresence && ownInformation.ownPresence.avatar !== ""
                            ? ownInformation.ownPresence.avatar : "qrc:/presence/avatar.png"
                    fillMode: Image.PreserveAspectCrop
                    asynchronous: true
                    sourceSize { width: 24; height: 24 }
                }
            }
            Column {
                anchors { left: ownAvatar.right; leftMargin: 4; right: ownMore.left; rightMargin: 4
                          verticalCenter: parent.verticalCenter }
                Text {
                    objectName: "ownParticipantName"
                    width: parent.width
                    text: rootWindow.ownName
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: tavoStyle.colors.blackText
                    font { family: tavoStyle.fontFamily; pixelSize: 12 }
                }
                Text {
                    width: parent.width
                    text: qsTr("You") + rootWindow.languageChangeProperty
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: tavoStyle.colors.mediumText
                    font { family: tavoStyle.fontFamily; pixelSize: 9 }
                }
            }
            Rectangle {
                id: ownMore
                objectName: "ownParticipantMoreButton"
                anchors { right: parent.right; rightMargin: 4; verticalCenter: parent.verticalCenter }
                visible: ownInformation.menuOffered
                width: visible ? ownMoreLabel.implicitWidth + 10 : 0
                height: 20
                radius: 3
                color: ownMoreMouse.containsMouse || rootWindow.ownParticipantMenuVisible
                       ? tavoStyle.colors.hoverBackground : tavoStyle.colors.lightBackground
                Text {
                    id: ownMoreLabel
                    anchors.centerIn: parent
                    text: qsTr("More") + rootWindow.languageChangeProperty
                    textFormat: Text.PlainText
                    color: tavoStyle.colors.darkText
                    font { family: tavoStyle.fontFamily; pixelSize: 11 }
                }
                MouseArea {
                    id: ownMoreMouse
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: rootWindow.showOwnParticipantPopupMenu("")
                }
            }
            Rectangle {
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                height: 1
                color: tavoStyle.colors.mediumDivider
            }
        }
    }
    ScrollBar {
        id: scrollBar
        objectName: "participantsScrollBar"
        anchors { right: parent.right; top: list.top; bottom: list.bottom }
        flickableArea: list
        usedWithListView: true
    }
}
