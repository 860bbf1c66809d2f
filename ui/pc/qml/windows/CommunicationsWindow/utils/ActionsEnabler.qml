import QtQuick 2.15
import Kavrel 1.0
import Halcyra 1.0

// Binds the window's menu-bar entries to the session: the personal room's
// conference entries (lock, unlock, dismiss, mute and unmute everybody) for
// the room's owner or a moderator; the Participants label for groups; the
// text of End ...'s Share (the sharing and file entries themselves are the
// menu store's, Utils::ShareCommands). Loaded by the footer; reads its
// "menuBarHandler".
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

    readonly property bool lockVisible: meetMeStarted && !meetMeLocked
    readonly property bool unlockVisible: meetMeStarted && meetMeLocked
    readonly property bool dismissAllVisible: isGroup && ownerOrModerator && hasParticipants
                                              && (chatActive || webcollabActive)
    readonly property bool muteAllVisible: meetMeStarted && ownerOrModerator

    // The share whose floor holder names End ...'s Share.
    readonly property var webcollab: session ? session.webcollab : null

    function action(id) { return handler ? handler.getAction(id) : null }
    function label(id) { return handler ? handler.getLabelObject(id) : null }

    readonly property var lockAction: action(MenuBarActionId.ELockAudioConference)
    readonly property var unlockAction: action(MenuBarActionId.EUnlockAudioConference)
    readonly property var dismissAllAction: action(MenuBarActionId.EDismissAllParticipants)
    readonly property var muteAllAction: action(MenuBarActionId.EMuteAllParticipants)
    readonly property var unmuteAllAction: action(MenuBarActionId.EUnmuteAllParticipants)
    readonly property var participantsLabel: label(MenuBarTextId.EParticipants)
    readonly property var stopParticipantShareAction: action(MenuBarActionId.EStopParticipantShare)

    Binding { target: enabler.lockAction; property: "visible"; value: enabler.lockVisible; when: !!enabler.lockAction }
    Binding { target: enabler.unlockAction; property: "visible"; value: enabler.unlockVisible; when: !!enabler.unlockAction }
    Binding { target: enabler.dismissAllAction; property: "visible"; value: enabler.dismissAllVisible; when: !!enabler.dismissAllAction }
    Binding { target: enabler.muteAllAction; property: "visible"; value: enabler.muteAllVisible; when: !!enabler.muteAllAction }
    Binding { target: enabler.unmuteAllAction; property: "visible"; value: enabler.muteAllVisible; when: !!enabler.unmuteAllAction }
    Binding { target: enabler.participantsLabel; property: "visible"; value: enabler.isGroup; when: !!enabler.participantsLabel }
    Binding { target: enabler.participantsLabel; property: "text"; value: qsTr("Participants") + rootWindow.languageChangeProperty; when: !!enabler.participantsLabel }

    Binding {
        target: enabler.stopParticipantShareAction; property: "text"; when: !!enabler.stopParticipantShareAction
        value: qsTr("&End %1's Share").arg(enabler.webcollab && typeof commsSessionUiHelper !== "undefined" && !!commsSessionUiHelper
                                          ? commsSessionUiHelper.getDisplayNameFromJid(enabler.webcollab.floorHolderJid) : "")
               + rootWindow.languageChangeProperty
    }
}
