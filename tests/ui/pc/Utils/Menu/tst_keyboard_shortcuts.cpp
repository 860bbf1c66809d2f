/*
 * Checks the keyboard shortcut table behind KeyboardShortcuts::getShortcut and the names
 * enumToString gives its ids. table pairs every id from 0 to 68 with the QKeySequence it must
 * return: either a platform standard key or a fixed combination built from modifiers and a key.
 * emptyIdsLogWhy covers the ids that give an empty sequence, and the extra log line that explains
 * why. The remaining tests check that the Shortcut meta-enum names each id and that no two fixed
 * combinations collide. table and emptyIdsLogWhy open a LogCapture just before the lookup, so the
 * only records they count are those that one call writes.
 */
#include "Utils/Menu/Shortcuts/keyboard_shortcuts.h"

#include <Hyl/Core/Logging/ApacheLogger.h>

#include <QMetaEnum>
#include <QSet>
#include <QtTest>

#include "log_capture.h"

using Hyl::Core::Logging::ApacheLogger;
using Hyl::Core::Logging::Record;
using TestSupport::LogCapture;
using Utils::KeyboardShortcuts;

namespace {

// Builds a single-key sequence from OR-ed modifiers and a key, so each row below reads as one
// combination; Qt::CTRL | Qt::Key_M, for example, gives the sequence whose portable text is
// Ctrl+M.
QKeySequence keys(int combination)
{
    return QKeySequence(combination);
}

} // namespace

class TestKeyboardShortcuts : public QObject
{
    Q_OBJECT

private slots:
    void table_data();
    void table();
    void emptyIdsLogWhy_data();
    void emptyIdsLogWhy();
    void everyIdHasAName();
    void fixedCombinationsAreDistinct();
    void enumToString();
};

// Every id of the table, with its key sequence; where the platform's
// standard Preferences keys are empty (Linux), Ctrl+, stands in.
void TestKeyboardShortcuts::table_data()
{
    // The id column is a plain int, so rows can also name ids outside the enum, as
    // emptyIdsLogWhy_data does with 69 and -1.
    QTest::addColumn<int>("id");
    QTest::addColumn<QKeySequence>("expected");

    // Ids run consecutively from 0, so the rows follow enum order and cover the same 0 to 68 range
    // that everyIdHasAName and fixedCombinationsAreDistinct loop over.
    QTest::newRow("sNone") << 0 << QKeySequence();
    QTest::newRow("sUndo") << 1 << QKeySequence(QKeySequence::Undo);
    QTest::newRow("sRedo") << 2 << QKeySequence(QKeySequence::Redo);
    QTest::newRow("sCopy") << 3 << QKeySequence(QKeySequence::Copy);
    QTest::newRow("sCut") << 4 << QKeySequence(QKeySequence::Cut);
    QTest::newRow("sPaste") << 5 << QKeySequence(QKeySequence::Paste);
    QTest::newRow("sSelectAll") << 6 << QKeySequence(QKeySequence::SelectAll);
    QTest::newRow("sFind") << 7 << QKeySequence(QKeySequence::Find);
    QTest::newRow("sFindAgain") << 8 << QKeySequence(QKeySequence::FindNext);
    QTest::newRow("sMinimize") << 9 << keys(Qt::CTRL | Qt::Key_M);
    QTest::newRow("sCloseWindow") << 10 << keys(Qt::CTRL | Qt::Key_W);
    QTest::newRow("sNextWindow") << 11 << keys(Qt::CTRL | Qt::ALT | Qt::Key_Right);
    QTest::newRow("sPreviousWindow") << 12 << keys(Qt::CTRL | Qt::ALT | Qt::Key_Left);
    QTest::newRow("sZoomIn") << 13 << keys(Qt::CTRL | Qt::Key_Plus);
    QTest::newRow("sZoomOut") << 14 << keys(Qt::CTRL | Qt::Key_Minus);
    QTest::newRow("sAlwaysOnTop") << 15 << keys(Qt::CTRL | Qt::Key_T);
    QTest::newRow("sSignOut") << 16 << keys(Qt::CTRL | Qt::Key_O);
    QTest::newRow("sPreferences") << 17 << keys(Qt::CTRL | Qt::Key_Comma);
    QTest::newRow("sHelp") << 18 << QKeySequence(QKeySequence::HelpContents);
    QTest::newRow("sQuit") << 19 << keys(Qt::CTRL | Qt::Key_Q);
    QTest::newRow("sNewContact") << 20 << keys(Qt::CTRL | Qt::Key_N);
    QTest::newRow("sSetAsFavorite") << 21 << keys(Qt::CTRL | Qt::SHIFT | Qt::Key_F);
    QTest::newRow("sDeleteContact") << 22 << keys(Qt::CTRL | Qt::Key_Delete);
    QTest::newRow("sNewGroup") << 23 << keys(Qt::CTRL | Qt::SHIFT | Qt::Key_N);
    QTest::newRow("sMoveFirst") << 24 << keys(Qt::CTRL | Qt::SHIFT | Qt::Key_Up);
    QTest::newRow("sMoveLast") << 25 << keys(Qt::CTRL | Qt::SHIFT | Qt::Key_Down);
    QTest::newRow("sPullCall") << 26 << keys(Qt::CTRL | Qt::Key_P);
    QTest::newRow("sParkCall") << 27 << keys(Qt::CTRL | Qt::SHIFT | Qt::Key_P);
    QTest::newRow("sRetrieveParkedCall") << 28 << keys(Qt::CTRL | Qt::SHIFT | Qt::ALT | Qt::Key_P);
    QTest::newRow("sSaveProfile") << 29 << QKeySequence(QKeySequence::Save);
    QTest::newRow("sDoNotDisturb") << 30 << keys(Qt::CTRL | Qt::Key_D);
    QTest::newRow("sChat") << 31 << keys(Qt::CTRL | Qt::Key_1);
    QTest::newRow("sCall") << 32 << keys(Qt::CTRL | Qt::Key_2);
    QTest::newRow("sDapiCall") << 33 << keys(Qt::CTRL | Qt::Key_3);
    QTest::newRow("sVideoCall") << 34 << keys(Qt::CTRL | Qt::Key_4);
    QTest::newRow("sJoinRoom") << 35 << keys(Qt::CTRL | Qt::Key_5);
    QTest::newRow("sEmail") << 36 << keys(Qt::CTRL | Qt::Key_6);
    QTest::newRow("sViewProfile") << 37 << keys(Qt::CTRL | Qt::Key_I);
    // The three voice-mail ids expect an empty sequence; emptyIdsLogWhy checks the information
    // line that getShortcut logs for them.
    QTest::newRow("sCallVoiceMail") << 38 << QKeySequence();
    QTest::newRow("sDapiCallVoiceMail") << 39 << QKeySequence();
    QTest::newRow("sVideoCallVoiceMail") << 40 << QKeySequence();
    QTest::newRow("sMute") << 41 << keys(Qt::CTRL | Qt::Key_Space);
    QTest::newRow("sVolumeUp") << 42 << keys(Qt::CTRL | Qt::Key_Up);
    QTest::newRow("sVolumeDown") << 43 << keys(Qt::CTRL | Qt::Key_Down);
    QTest::newRow("sHoldCall") << 44 << keys(Qt::CTRL | Qt::SHIFT | Qt::Key_H);
    QTest::newRow("sInCallDialpad") << 45 << keys(Qt::CTRL | Qt::SHIFT | Qt::Key_I);
    QTest::newRow("sTransferToExecutive") << 46 << keys(Qt::CTRL | Qt::SHIFT | Qt::Key_T);
    QTest::newRow("sOpenShareSelector") << 47 << keys(Qt::CTRL | Qt::Key_U);
    QTest::newRow("sStopShare") << 48 << keys(Qt::CTRL | Qt::SHIFT | Qt::Key_U);
    QTest::newRow("sSendFile") << 49 << keys(Qt::CTRL | Qt::SHIFT | Qt::Key_S);
    QTest::newRow("sPresenceAvailable") << 50 << keys(Qt::CTRL | Qt::SHIFT | Qt::Key_A);
    QTest::newRow("sPresenceAway") << 51 << keys(Qt::CTRL | Qt::SHIFT | Qt::Key_Y);
    QTest::newRow("sPresenceBusy") << 52 << keys(Qt::CTRL | Qt::SHIFT | Qt::Key_B);
    QTest::newRow("sPresenceOffline") << 53 << keys(Qt::CTRL | Qt::SHIFT | Qt::Key_O);
    QTest::newRow("sContacts") << 54 << keys(Qt::CTRL | Qt::SHIFT | Qt::Key_C);
    QTest::newRow("sDialpad") << 55 << keys(Qt::CTRL | Qt::SHIFT | Qt::Key_D);
    QTest::newRow("sEnterpriseDirectory") << 56 << keys(Qt::CTRL | Qt::SHIFT | Qt::Key_E);
    QTest::newRow("sMyRoom") << 57 << keys(Qt::CTRL | Qt::SHIFT | Qt::Key_R);
    QTest::newRow("sWebLinks") << 58 << keys(Qt::CTRL | Qt::SHIFT | Qt::Key_W);
    QTest::newRow("sHistoryChats") << 59 << keys(Qt::CTRL | Qt::SHIFT | Qt::Key_F1);
    QTest::newRow("sHistoryCalls") << 60 << keys(Qt::CTRL | Qt::SHIFT | Qt::Key_F2);
    QTest::newRow("sHistoryVoicemails") << 61 << keys(Qt::CTRL | Qt::SHIFT | Qt::Key_F3);
    QTest::newRow("sShowMainWindow") << 62 << keys(Qt::CTRL | Qt::SHIFT | Qt::Key_M);
    QTest::newRow("sShowSessionDebugWindow") << 63 << keys(Qt::CTRL | Qt::SHIFT | Qt::ALT | Qt::Key_N);
    QTest::newRow("sShowStyleView") << 64 << keys(Qt::CTRL | Qt::SHIFT | Qt::ALT | 150);
    QTest::newRow("sStyleViewToggleFontSelector") << 65 << keys(Qt::CTRL | Qt::SHIFT | Qt::ALT | Qt::Key_F);
    QTest::newRow("sShowXmppDebugConsole") << 66 << keys(Qt::CTRL | Qt::SHIFT | Qt::ALT | Qt::Key_X);
    QTest::newRow("sShowCallDebugInfoWindow") << 67 << keys(Qt::CTRL | Qt::SHIFT | Qt::ALT | Qt::Key_I);
    QTest::newRow("sCrashClient") << 68 << keys(Qt::CTRL | Qt::SHIFT | Qt::ALT | Qt::Key_F10);
}

void TestKeyboardShortcuts::table()
{
    QFETCH(int, id);
    QFETCH(QKeySequence, expected);
    // Opened just before the call, so the capture holds only the records this lookup writes.
    LogCapture log;
    const QKeySequence sequence = KeyboardShortcuts::getShortcut(id);
    QCOMPARE(sequence, expected);
    // Equality already makes the counts match; this also pins every non-empty entry, standard keys
    // included, to a single chord rather than a multi-key sequence.
    if (!expected.isEmpty())
        QCOMPARE(sequence.count(), 1);
    // Every call writes its debug line (the voice-mail ids an information
    // line before it, ids 38 to 40).
    QCOMPARE(log.records().size(), id >= 38 && id <= 40 ? 2 : 1);
    // last() is the debug line at level 1 in every row; for ids 38 to 40 it skips the information
    // line written first.
    QCOMPARE(log.records().last().level, quint16(1));
    // The expected text comes from enumToString and the sequence's portable text, so for id 9 it
    // reads "Shortcut for KeyboardShortcuts::sMinimize is Ctrl+M", and for an empty sequence it
    // ends right after "is ".
    QCOMPARE(log.records().last().message,
             QStringLiteral("Shortcut for %1 is %2")
                 .arg(KeyboardShortcuts::enumToString(id),
                      // a key outside the printable range shows escaped
                      Hyl::Core::Logging::escapeControlCharacters(expected.toString(QKeySequence::PortableText))));
}

// Lists the ids that return an empty sequence, with the level and text of the line logged before
// the debug line; sNone logs only the debug line, so its level is never compared.
void TestKeyboardShortcuts::emptyIdsLogWhy_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("reason"); // empty: only the debug line

    QTest::newRow("sNone") << 0 << -1 << QString();
    QTest::newRow("sCallVoiceMail") << 38 << 2 << QStringLiteral("Voice mail shortcuts removed for now on Windows");
    QTest::newRow("sDapiCallVoiceMail") << 39 << 2 << QStringLiteral("Voice mail shortcuts removed for now on Windows");
    QTest::newRow("sVideoCallVoiceMail") << 40 << 2
                                         << QStringLiteral("Voice mail shortcuts removed for now on Windows");
    // 69 is one past the last id, 68, and -1 is below the first; both are echoed in the message
    // and give an empty sequence.
    QTest::newRow("past the last") << 69 << 4
                                   << QStringLiteral("Trying to get shortcut for nonexistent key (69), giving empty");
    QTest::newRow("negative") << -1 << 4
                              << QStringLiteral("Trying to get shortcut for nonexistent key (-1), giving empty");
}

void TestKeyboardShortcuts::emptyIdsLogWhy()
{
    QFETCH(int, id);
    QFETCH(int, level);
    QFETCH(QString, reason);

    LogCapture log;
    QVERIFY(KeyboardShortcuts::getShortcut(id).isEmpty());
    // Two records when there is a reason (reason line, then debug line), one when there is none.
    QCOMPARE(log.records().size(), reason.isEmpty() ? 1 : 2);
    if (!reason.isEmpty()) {
        QCOMPARE(log.records().first().message, reason);
        QCOMPARE(int(log.records().first().level), level);
        // The record's function field must be the fully qualified getShortcut, so the reason line
        // is attributed to the lookup itself.
        QCOMPARE(log.records().first().function, QByteArray("Utils::KeyboardShortcuts::getShortcut"));
    }
    // The debug line still comes last with nothing after "is "; for an id with no name,
    // enumToString gives only the bare prefix, as enumToString() checks with 99.
    QCOMPARE(log.records().last().message,
             QStringLiteral("Shortcut for %1 is ").arg(KeyboardShortcuts::enumToString(id)));
    QCOMPARE(log.records().last().level, quint16(1));
}

void TestKeyboardShortcuts::everyIdHasAName()
{
    // fromType only works if KeyboardShortcuts::Shortcut is registered with Qt's meta-object
    // system; the name and scope checks pin where it is declared.
    const QMetaEnum metaEnum = QMetaEnum::fromType<KeyboardShortcuts::Shortcut>();
    QCOMPARE(QByteArray(metaEnum.name()), QByteArray("Shortcut"));
    QCOMPARE(QByteArray(metaEnum.scope()), QByteArray("Utils::KeyboardShortcuts"));
    // Key count 69 means values 0 to 68: adding an id means updating this count, the loop bounds
    // here and in fixedCombinationsAreDistinct, and the table rows.
    QCOMPARE(metaEnum.keyCount(), 69);
    // valueToKey returns null for a value without a name, so a gap in the numbering fails here,
    // and the failure message gives the id.
    for (int id = 0; id <= 68; ++id)
        QVERIFY2(metaEnum.valueToKey(id), qPrintable(QString::number(id)));
}

void TestKeyboardShortcuts::fixedCombinationsAreDistinct()
{
    // These ids take their keys from QKeySequence standard keys, which the platform chooses, so
    // they are left out of the clash check.
    const QSet<int> standard{1, 2, 3, 4, 5, 6, 7, 8, 18, 29};
    QHash<QString, int> seen;
    for (int id = 0; id <= 68; ++id) {
        const QKeySequence sequence = KeyboardShortcuts::getShortcut(id);
        // Skips the empty sequences, ids 0 and 38 to 40, and the standard ones.
        if (sequence.isEmpty() || standard.contains(id))
            continue;
        // Portable text gives the same string on every platform, e.g. Ctrl+Shift+P for id 27, so
        // two equal combinations map to the same hash key.
        const QString text = sequence.toString(QKeySequence::PortableText);
        // On a clash the message names the earlier id, the current id and the shared text.
        QVERIFY2(!seen.contains(text),
                 qPrintable(QStringLiteral("%1 and %2 share %3").arg(seen.value(text)).arg(id).arg(text)));
        seen.insert(text, id);
    }
    // 69 ids minus the 4 empty ones minus the 10 standard ones leaves 55; a fixed id that started
    // returning empty would lower the count and fail here.
    QCOMPARE(seen.size(), 69 - 4 - standard.size());
}

void TestKeyboardShortcuts::enumToString()
{
    // A plain int and an enum value are named the same way: the KeyboardShortcuts:: prefix plus
    // the enum key.
    QCOMPARE(KeyboardShortcuts::enumToString(16), QStringLiteral("KeyboardShortcuts::sSignOut"));
    QCOMPARE(KeyboardShortcuts::enumToString(KeyboardShortcuts::sDapiCallVoiceMail),
             QStringLiteral("KeyboardShortcuts::sDapiCallVoiceMail"));
    // An id with no name gives the prefix with nothing after it, not an empty string.
    QCOMPARE(KeyboardShortcuts::enumToString(99), QStringLiteral("KeyboardShortcuts::"));
}

// The moc include below is needed because the Q_OBJECT test class is declared in this .cpp file.
QTEST_MAIN(TestKeyboardShortcuts)
#include "tst_keyboard_shortcuts.moc"
