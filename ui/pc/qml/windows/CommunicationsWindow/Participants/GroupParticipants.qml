import QtQuick 2.15
import "../../../controls/ScrollBar"

// The participants of a group session: the own entry, the meet-me error
// line (a click or 60 s clear it) and one row per participant. Up and Down
// move the current row; the list's current row and the selection
// handler's follow each other.
Item {
    id: participants
    objectName: "groupParticipants"

    readonly property QtObject session: rootWindow.session
    readonly property QtObject handler: rootWindow.participantSelectionHandler
    readonly property alias list: list

    OwnInformation {
        id: ownInformation
        anchors { left: parent.left; right: parent.right; top: parent.top }
        visible: participants.session === null || !participants.session.brevHandler
        height: visible ? implicitHeight : 0
    }
    Rectangle {
        id: meetMeError
        objectName: "meetMeErrorLine"
        anchors { left: parent.left; right: parent.right; top: ownInformation.bottom }
        visible: rootWindow.meetMeError !== ""
        height: visible ? Math.max(20, errorText.implicitHeight + 6) : 0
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
        Timer {
            id: meetMeErrorTimer
            objectName: "meetMeErrorTimer"
            interval: 60000
            running: meetMeError.visible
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
    }

    ListView {
        id: list
        objectName: "participantsList"
        anchors { left: parent.left; right: scrollBar.left; top: meetMeError.bottom; bottom: parent.bottom }
        clip: true
        focus: true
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
        delegate: GroupParticipantDelegate {
            objectName: "participant_" + model.address
            width: list.width
            rowIndex: index
            participant: model.participant
            name: model.name
            affiliation: model.chataffiliation
            callRole: model.callparticipantrole
            muted: model.muted
            talking: model.activeTalker
            lastRow: index === list.count - 1
            onHoverStarted: {
                hoverTimer.participant = participant
                hoverTimer.restart()
            }
            onHoverEnded: {
                hoverTimer.stop()
                rootWindow.hideParticipantMouseOver()
            }
        }
        // Resting on a row for 200 ms shows its hover pop-up.
        Timer {
            id: hoverTimer
            property QtObject participant: null
            interval: 200
            onTriggered: rootWindow.showParticipantMouseOver(participant)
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
