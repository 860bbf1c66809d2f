import QtQuick 2.15
import Kavrel 1.0
import Halcyra 1.0

// Binds the window's menu-bar entries to the session: Send File while a
// one-to-one chat is active; the personal room's conference entries (lock,
// unlock, dismiss, mute and unmute everybody) for the room's owner or a
// moderator; the Participants label for groups; the Sharing entries (start,
// pause, resume, end, end another's share, let participants share), each
// shown while it applies and carried out on the session's share. Loaded by
// the footer; reads its "menuBarHandler".
Item {
    id: enabler
    objectName: "actionsEnabler"

    readonly property var handler: typeof menuBarHandler !== "undefined" ? menuBarHandler : null
    readonly property var session: rootWindow.session
    readonly property bool isGroup: !!session && session.isGroup
    readonly property bool chatActive: !!session && session.chatActive
    readonly property bool webcollabActive: !!session && !!session.webcollab && session.webcollab.state !== 0
    readonly property bool meetMeStarted: !!session && session.meetMeConferenceStarted
    readonly property bool meetMeLocked: !!session && session.meetMeConferenceLocked
    readonly property bool moderatorControls: !!rootWindow.configXML
                                              && rootWindow.configXML.conferenceModeratorControls
    // The user owns the own room, or owns the session with moderator controls.
    readonly property bool ownerOrModerator: !!session
                                             && (session.isOwnMyRoom || (session.isSessionOwner && moderatorControls))
    readonly property bool hasParticipants: !!session && !!session.participants
                                            && session.participants.hasParticipants === true

    readonly property bool sendFileVisible: !isGroup && chatActive
    readonly property bool lockVisible: meetMeStarted && !meetMeLocked
    readonly property bool unlockVisible: meetMeStarted && meetMeLocked
    readonly property bool dismissAllVisible: isGroup && ownerOrModerator && hasParticipants
                                              && (chatActive || webcollabActive)
    readonly property bool muteAllVisible: meetMeStarted && ownerOrModerator

    // Screen sharing.
    readonly property var webcollab: session ? session.webcollab : null
    readonly property var brevHandler: session ? session.brevHandler : null
    readonly property int shareState: webcollab ? webcollab.state : WebcollabBase.None
    readonly property bool floorHolder: !!webcollab && webcollab.isFloorHolder === true
    readonly property bool preparing: !!webcollab && webcollab.isPreparingShare === true
    readonly property bool participantShare: !!webcollab && webcollab.participantShareAllowed === true
    readonly property bool shareOperable: shareState !== WebcollabBase.Reconnecting
    readonly property bool shareOwner: !!brevHandler && shareState >= 0 && brevHandler.isSessionOwner()
    readonly property bool mayShare: shareOwner || participantShare
    readonly property bool sessionLive: !!session && (session.commType & 3) !== 0
    readonly property bool pauseApplies: shareOperable && shareState === WebcollabBase.Sharing
    readonly property bool resumeApplies: shareOperable && floorHolder && !preparing
                                          && shareState === WebcollabBase.SharePaused
    readonly property bool startShareVisible: shareOperable && mayShare && sessionLive && !preparing
                                              && !pauseApplies && !resumeApplies
    // Another's share is viewed (and participants may not share in a group).
    readonly property bool otherShareOngoing: shareState === WebcollabBase.ViewingShare && !(participantShare && isGroup)
    readonly property bool stopParticipantShareVisible: shareOperable && shareOwner && !floorHolder
                                                        && (shareState === WebcollabBase.Joined
                                                            || shareState === WebcollabBase.ViewingShare)
    readonly property bool allowParticipantShareVisible: shareOperable && shareOwner && isGroup && !!webcollab

    function action(id) { return handler ? handler.getAction(id) : null }
    function label(id) { return handler ? handler.getLabelObject(id) : null }

    readonly property var sendFileAction: action(MenuBarActionId.ESendFile)
    readonly property var lockAction: action(MenuBarActionId.ELockAudioConference)
    readonly property var unlockAction: action(MenuBarActionId.EUnlockAudioConference)
    readonly property var dismissAllAction: action(MenuBarActionId.EDismissAllParticipants)
    readonly property var muteAllAction: action(MenuBarActionId.EMuteAllParticipants)
    readonly property var unmuteAllAction: action(MenuBarActionId.EUnmuteAllParticipants)
    readonly property var participantsLabel: label(MenuBarTextId.EParticipants)
    readonly property var startShareAction: action(MenuBarActionId.EStartShare)
    readonly property var pauseShareAction: action(MenuBarActionId.EPauseShare)
    readonly property var resumeShareAction: action(MenuBarActionId.EResumeShare)
    readonly property var stopShareAction: action(MenuBarActionId.EStopShare)
    readonly property var stopParticipantShareAction: action(MenuBarActionId.EStopParticipantShare)
    readonly property var allowParticipantShareAction: action(MenuBarActionId.EAllowParticipantShare)

    Binding { target: enabler.sendFileAction; property: "visible"; value: enabler.sendFileVisible; when: !!enabler.sendFileAction }
    Binding { target: enabler.lockAction; property: "visible"; value: enabler.lockVisible; when: !!enabler.lockAction }
    Binding { target: enabler.unlockAction; property: "visible"; value: enabler.unlockVisible; when: !!enabler.unlockAction }
    Binding { target: enabler.dismissAllAction; property: "visible"; value: enabler.dismissAllVisible; when: !!enabler.dismissAllAction }
    Binding { target: enabler.muteAllAction; property: "visible"; value: enabler.muteAllVisible; when: !!enabler.muteAllAction }
    Binding { target: enabler.unmuteAllAction; property: "visible"; value: enabler.muteAllVisible; when: !!enabler.unmuteAllAction }
    Binding { target: enabler.participantsLabel; property: "visible"; value: enabler.isGroup; when: !!enabler.participantsLabel }
    Binding { target: enabler.participantsLabel; property: "text"; value: qsTr("Participants") + rootWindow.languageChangeProperty; when: !!enabler.participantsLabel }

    Binding { target: enabler.startShareAction; property: "visible"; value: enabler.startShareVisible; when: !!enabler.startShareAction }
    Binding { target: enabler.startShareAction; property: "enabled"; value: !enabler.otherShareOngoing; when: !!enabler.startShareAction }
    Binding { target: enabler.pauseShareAction; property: "visible"; value: enabler.pauseApplies; when: !!enabler.pauseShareAction }
    Binding { target: enabler.resumeShareAction; property: "visible"; value: enabler.resumeApplies; when: !!enabler.resumeShareAction }
    Binding { target: enabler.stopShareAction; property: "visible"; value: enabler.pauseApplies || enabler.resumeApplies; when: !!enabler.stopShareAction }
    Binding { target: enabler.stopParticipantShareAction; property: "visible"; value: enabler.stopParticipantShareVisible; when: !!enabler.stopParticipantShareAction }
    Binding {
        target: enabler.stopParticipantShareAction; property: "text"; when: !!enabler.stopParticipantShareAction
        value: qsTr("&End %1's Share").arg(enabler.webcollab && typeof commsSessionUiHelper !== "undefined" && !!commsSessionUiHelper
                                          ? commsSessionUiHelper.getDisplayNameFromJid(enabler.webcollab.floorHolderJid) : "")
               + rootWindow.languageChangeProperty
    }
    Binding { target: enabler.allowParticipantShareAction; property: "visible"; value: enabler.allowParticipantShareVisible; when: !!enabler.allowParticipantShareAction }
    Connections { target: enabler.startShareAction; ignoreUnknownSignals: true; function onTriggered() { rootWindow.openBrevTargetSelector() } }
    Connections { target: enabler.pauseShareAction; ignoreUnknownSignals: true; function onTriggered() { enabler.webcollab.stopShare() } }
    Connections { target: enabler.resumeShareAction; ignoreUnknownSignals: true; function onTriggered() { enabler.webcollab.startShare() } }
    Connections {
        target: enabler.stopShareAction; ignoreUnknownSignals: true
        function onTriggered() { rootWindow.closeBrevTargetSelector(); enabler.webcollab.stop() }
    }
    Connections { target: enabler.stopParticipantShareAction; ignoreUnknownSignals: true; function onTriggered() { enabler.webcollab.stop() } }
    Connections {
        target: enabler.allowParticipantShareAction; ignoreUnknownSignals: true
        function onTriggered() { enabler.webcollab.allowParticipantShare(!enabler.participantShare) }
    }
}
