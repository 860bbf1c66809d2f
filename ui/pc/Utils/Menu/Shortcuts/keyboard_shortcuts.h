#pragma once

#include <QKeySequence>
#include <QMetaType>
#include <QObject>
#include <QString>

namespace Utils {

// The one table of the program's keyboard shortcuts. It holds no context:
// callers decide where a sequence applies.
class KeyboardShortcuts
{
    Q_GADGET

public:
    enum Shortcut {
        sNone = 0,
        sUndo = 1,
        sRedo = 2,
        sCopy = 3,
        sCut = 4,
        sPaste = 5,
        sSelectAll = 6,
        sFind = 7,
        sFindAgain = 8,
        sMinimize = 9,
        sCloseWindow = 10,
        sNextWindow = 11,
        sPreviousWindow = 12,
        sZoomIn = 13,
        sZoomOut = 14,
        sAlwaysOnTop = 15,
        sSignOut = 16,
        sPreferences = 17,
        sHelp = 18,
        sQuit = 19,
        sNewContact = 20,
        sSetAsFavorite = 21,
        sDeleteContact = 22,
        sNewGroup = 23,
        sMoveFirst = 24,
        sMoveLast = 25,
        sPullCall = 26,
        sParkCall = 27,
        sRetrieveParkedCall = 28,
        sSaveProfile = 29,
        sDoNotDisturb = 30,
        sChat = 31,
        sCall = 32,
        sDapiCall = 33,
        sVideoCall = 34,
        sJoinRoom = 35,
        sEmail = 36,
        sViewProfile = 37,
        sCallVoiceMail = 38,
        sDapiCallVoiceMail = 39,
        sVideoCallVoiceMail = 40,
        sMute = 41,
        sVolumeUp = 42,
        sVolumeDown = 43,
        sHoldCall = 44,
        sInCallDialpad = 45,
        sTransferToExecutive = 46,
        sOpenShareSelector = 47,
        sStopShare = 48,
        sSendFile = 49,
        sPresenceAvailable = 50,
        sPresenceAway = 51,
        sPresenceBusy = 52,
        sPresenceOffline = 53,
        sContacts = 54,
        sDialpad = 55,
        sEnterpriseDirectory = 56,
        sMyRoom = 57,
        sWebLinks = 58,
        sHistoryChats = 59,
        sHistoryCalls = 60,
        sHistoryVoicemails = 61,
        sShowMainWindow = 62,
        sShowSessionDebugWindow = 63,
        sShowStyleView = 64,
        sStyleViewToggleFontSelector = 65,
        sShowXmppDebugConsole = 66,
        sShowCallDebugInfoWindow = 67,
        sCrashClient = 68
    };
    Q_ENUM(Shortcut)

    // The key sequence of a shortcut id; empty for sNone, the voice mail ids
    // and any id outside the table (which is logged as an error). Accepts
    // any integer.
    static QKeySequence getShortcut(int id);

    // "KeyboardShortcuts::<name of the id>"; the name part is empty for an
    // id outside the table.
    static QString enumToString(int id);
};

} // namespace Utils
