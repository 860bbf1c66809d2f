/*
 * Maps the client's keyboard shortcut ids to the key sequences bound to them. getShortcut checks
 * the id's range, returns nothing for the voice mail ids and sNone, and asks tableSequence for
 * every other id. tableSequence returns either one of Qt's platform standard keys or a fixed
 * Ctrl/Shift/Alt combination. enumToString gives an id's enum name through Qt's meta-object data,
 * so each lookup can be logged with a readable name.
 */
#include "Utils/Menu/Shortcuts/keyboard_shortcuts.h"

#include <Hyl/Core/Logging/Log.h>

#include <QMetaEnum>

namespace Utils {

namespace {

// The range check in getShortcut takes sCrashClient as the largest valid id, so an enum value
// declared after it would be rejected as nonexistent.
constexpr int kLastShortcut = KeyboardShortcuts::sCrashClient;

// A one-key sequence made of the modifier bits and one key code.
QKeySequence combination(int modifiers, int key)
{
    // Qt keeps modifier flags in the high bits and key codes in the low bits, so OR-ing them gives
    // one key combination. For example, Qt::CTRL | Qt::Key_M gives Ctrl+M.
    return QKeySequence(modifiers | key);
}

// Standard keys follow the running platform's bindings, so they can differ between systems or be
// empty on some. The combinations built here are the same on every platform.
QKeySequence tableSequence(int id)
{
    // These are plain ints so that combination() can OR them with key codes.
    const int ctrl = Qt::CTRL;
    const int ctrlShift = Qt::CTRL | Qt::SHIFT;
    const int ctrlAlt = Qt::CTRL | Qt::ALT;
    const int ctrlShiftAlt = Qt::CTRL | Qt::SHIFT | Qt::ALT;

    // Any id without a case of its own falls to default and gets an empty sequence, which means no
    // shortcut.
    switch (id) {
    case KeyboardShortcuts::sUndo: return QKeySequence(QKeySequence::Undo);
    case KeyboardShortcuts::sRedo: return QKeySequence(QKeySequence::Redo);
    case KeyboardShortcuts::sCopy: return QKeySequence(QKeySequence::Copy);
    case KeyboardShortcuts::sCut: return QKeySequence(QKeySequence::Cut);
    case KeyboardShortcuts::sPaste: return QKeySequence(QKeySequence::Paste);
    case KeyboardShortcuts::sSelectAll: return QKeySequence(QKeySequence::SelectAll);
    case KeyboardShortcuts::sFind: return QKeySequence(QKeySequence::Find);
    // Qt names the find-again binding FindNext.
    case KeyboardShortcuts::sFindAgain: return QKeySequence(QKeySequence::FindNext);
    case KeyboardShortcuts::sMinimize: return combination(ctrl, Qt::Key_M);
    case KeyboardShortcuts::sCloseWindow: return combination(ctrl, Qt::Key_W);
    case KeyboardShortcuts::sNextWindow: return combination(ctrlAlt, Qt::Key_Right);
    case KeyboardShortcuts::sPreviousWindow: return combination(ctrlAlt, Qt::Key_Left);
    case KeyboardShortcuts::sZoomIn: return combination(ctrl, Qt::Key_Plus);
    case KeyboardShortcuts::sZoomOut: return combination(ctrl, Qt::Key_Minus);
    case KeyboardShortcuts::sAlwaysOnTop: return combination(ctrl, Qt::Key_T);
    case KeyboardShortcuts::sSignOut: return combination(ctrl, Qt::Key_O);
    // The standard Preferences keys are empty on most Linux desktops: the
    // table gives Ctrl+, (the common choice of Linux programs) in their place.
    case KeyboardShortcuts::sPreferences: return combination(ctrl, Qt::Key_Comma);
    case KeyboardShortcuts::sHelp: return QKeySequence(QKeySequence::HelpContents);
    case KeyboardShortcuts::sQuit: return combination(ctrl, Qt::Key_Q);
    case KeyboardShortcuts::sNewContact: return combination(ctrl, Qt::Key_N);
    case KeyboardShortcuts::sSetAsFavorite: return combination(ctrlShift, Qt::Key_F);
    case KeyboardShortcuts::sDeleteContact: return combination(ctrl, Qt::Key_Delete);
    case KeyboardShortcuts::sNewGroup: return combination(ctrlShift, Qt::Key_N);
    case KeyboardShortcuts::sMoveFirst: return combination(ctrlShift, Qt::Key_Up);
    case KeyboardShortcuts::sMoveLast: return combination(ctrlShift, Qt::Key_Down);
    case KeyboardShortcuts::sPullCall: return combination(ctrl, Qt::Key_P);
    case KeyboardShortcuts::sParkCall: return combination(ctrlShift, Qt::Key_P);
    case KeyboardShortcuts::sRetrieveParkedCall: return combination(ctrlShiftAlt, Qt::Key_P);
    // Save Profile uses the platform's Save binding rather than a fixed key.
    case KeyboardShortcuts::sSaveProfile: return QKeySequence(QKeySequence::Save);
    case KeyboardShortcuts::sDoNotDisturb: return combination(ctrl, Qt::Key_D);
    case KeyboardShortcuts::sChat: return combination(ctrl, Qt::Key_1);
    case KeyboardShortcuts::sCall: return combination(ctrl, Qt::Key_2);
    case KeyboardShortcuts::sDapiCall: return combination(ctrl, Qt::Key_3);
    case KeyboardShortcuts::sVideoCall: return combination(ctrl, Qt::Key_4);
    case KeyboardShortcuts::sJoinRoom: return combination(ctrl, Qt::Key_5);
    case KeyboardShortcuts::sEmail: return combination(ctrl, Qt::Key_6);
    case KeyboardShortcuts::sViewProfile: return combination(ctrl, Qt::Key_I);
    case KeyboardShortcuts::sMute: return combination(ctrl, Qt::Key_Space);
    case KeyboardShortcuts::sVolumeUp: return combination(ctrl, Qt::Key_Up);
    case KeyboardShortcuts::sVolumeDown: return combination(ctrl, Qt::Key_Down);
    case KeyboardShortcuts::sHoldCall: return combination(ctrlShift, Qt::Key_H);
    case KeyboardShortcuts::sInCallDialpad: return combination(ctrlShift, Qt::Key_I);
    case KeyboardShortcuts::sTransferToExecutive: return combination(ctrlShift, Qt::Key_T);
    case KeyboardShortcuts::sOpenShareSelector: return combination(ctrl, Qt::Key_U);
    case KeyboardShortcuts::sStopShare: return combination(ctrlShift, Qt::Key_U);
    case KeyboardShortcuts::sSendFile: return combination(ctrlShift, Qt::Key_S);
    case KeyboardShortcuts::sPresenceAvailable: return combination(ctrlShift, Qt::Key_A);
    case KeyboardShortcuts::sPresenceAway: return combination(ctrlShift, Qt::Key_Y);
    case KeyboardShortcuts::sPresenceBusy: return combination(ctrlShift, Qt::Key_B);
    case KeyboardShortcuts::sPresenceOffline: return combination(ctrlShift, Qt::Key_O);
    case KeyboardShortcuts::sContacts: return combination(ctrlShift, Qt::Key_C);
    case KeyboardShortcuts::sDialpad: return combination(ctrlShift, Qt::Key_D);
    case KeyboardShortcuts::sEnterpriseDirectory: return combination(ctrlShift, Qt::Key_E);
    case KeyboardShortcuts::sMyRoom: return combination(ctrlShift, Qt::Key_R);
    case KeyboardShortcuts::sWebLinks: return combination(ctrlShift, Qt::Key_W);
    case KeyboardShortcuts::sHistoryChats: return combination(ctrlShift, Qt::Key_F1);
    case KeyboardShortcuts::sHistoryCalls: return combination(ctrlShift, Qt::Key_F2);
    case KeyboardShortcuts::sHistoryVoicemails: return combination(ctrlShift, Qt::Key_F3);
    case KeyboardShortcuts::sShowMainWindow: return combination(ctrlShift, Qt::Key_M);
    case KeyboardShortcuts::sShowSessionDebugWindow: return combination(ctrlShiftAlt, Qt::Key_N);
    // Key code 0x96 has no name of its own; the style editor is opened by a
    // chord of letter keys adding up to it.
    case KeyboardShortcuts::sShowStyleView: return combination(ctrlShiftAlt, 0x96);
    case KeyboardShortcuts::sStyleViewToggleFontSelector: return combination(ctrlShiftAlt, Qt::Key_F);
    case KeyboardShortcuts::sShowXmppDebugConsole: return combination(ctrlShiftAlt, Qt::Key_X);
    case KeyboardShortcuts::sShowCallDebugInfoWindow: return combination(ctrlShiftAlt, Qt::Key_I);
    // Needs all three modifiers together with F10, so the binding is hard to press by accident.
    case KeyboardShortcuts::sCrashClient: return combination(ctrlShiftAlt, Qt::Key_F10);
    default: return QKeySequence();
    }
}

} // namespace

QKeySequence KeyboardShortcuts::getShortcut(int id)
{
    QKeySequence sequence;
    // Casting to unsigned turns a negative id into a very large value, so this one comparison
    // rejects ids below zero as well as ids above kLastShortcut. For example, -1 becomes
    // 4294967295.
    if (static_cast<unsigned int>(id) > static_cast<unsigned int>(kLastShortcut)) {
        LOG_ERROR() << "Trying to get shortcut for nonexistent key (" << id << "), giving empty";
    } else if (id == sCallVoiceMail || id == sDapiCallVoiceMail || id == sVideoCallVoiceMail) {
        LOG_INFO() << "Voice mail shortcuts removed for now on Windows";
    } else if (id != sNone) {
        sequence = tableSequence(id);
    }
    // Also runs for rejected ids. An id that is not an enum value has no key name, so it is logged
    // as just "KeyboardShortcuts::".
    LOG_DEBUG() << "Shortcut for " << enumToString(id) << " is " << sequence.toString(QKeySequence::PortableText);
    return sequence;
}

QString KeyboardShortcuts::enumToString(int id)
{
    // Built once and reused on later calls; arg() returns a new string and leaves the pattern
    // unchanged.
    static const QString pattern = QStringLiteral("%1::%2");
    // fromType only works when Shortcut is registered with Qt's meta-object system, as Q_ENUM
    // does.
    const QMetaEnum metaEnum = QMetaEnum::fromType<Shortcut>();
    // valueToKey returns null for a value the enum lacks, and fromLatin1 turns that into an empty
    // name rather than failing.
    return pattern.arg(QStringLiteral("KeyboardShortcuts"), QString::fromLatin1(metaEnum.valueToKey(id)));
}

} // namespace Utils
