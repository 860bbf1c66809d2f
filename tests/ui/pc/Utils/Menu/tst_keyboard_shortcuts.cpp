#include "Utils/Menu/keyboard_shortcuts.h"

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

void TestKeyboardShortcuts::table_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QKeySequence>("expected");

    const int ctrl = Qt::CTRL;
    const int ctrlShift = Qt::CTRL | Qt::SHIFT;
    const int ctrlShiftAlt = Qt::CTRL | Qt::SHIFT | Qt::ALT;
    QTest::newRow("sUndo") << 1 << QKeySequence(QKeySequence::Undo);
    QTest::newRow("sFindAgain") << 8 << QKeySequence(QKeySequence::FindNext);
    QTest::newRow("sMinimize") << 9 << keys(ctrl | Qt::Key_M);
    QTest::newRow("sNextWindow") << 11 << keys(Qt::CTRL | Qt::ALT | Qt::Key_Right);
    QTest::newRow("sZoomIn") << 13 << keys(ctrl | Qt::Key_Plus);
    QTest::newRow("sZoomOut") << 14 << keys(ctrl | Qt::Key_Minus);
    QTest::newRow("sSignOut") << 16 << keys(ctrl | Qt::Key_O);
    // Linux: Ctrl+, where the platform's standard Preferences keys are empty.
    QTest::newRow("sPreferences") << 17 << keys(ctrl | Qt::Key_Comma);
    QTest::newRow("sHelp") << 18 << QKeySequence(QKeySequence::HelpContents);
    QTest::newRow("sQuit") << 19 << keys(ctrl | Qt::Key_Q);
    QTest::newRow("sDeleteContact") << 22 << keys(ctrl | Qt::Key_Delete);
    QTest::newRow("sRetrieveParkedCall") << 28 << keys(ctrlShiftAlt | Qt::Key_P);
    QTest::newRow("sSaveProfile") << 29 << QKeySequence(QKeySequence::Save);
    QTest::newRow("sCall") << 32 << keys(ctrl | Qt::Key_2);
    QTest::newRow("sMute") << 41 << keys(ctrl | Qt::Key_Space);
    QTest::newRow("sVolumeUp") << 42 << keys(ctrl | Qt::Key_Up);
    QTest::newRow("sPresenceAway") << 51 << keys(ctrlShift | Qt::Key_Y);
    QTest::newRow("sHistoryVoicemails") << 61 << keys(ctrlShift | Qt::Key_F3);
    QTest::newRow("sShowStyleView") << 64 << keys(ctrlShiftAlt | 0x96);
    QTest::newRow("sCrashClient") << 68 << keys(ctrlShiftAlt | Qt::Key_F10);
}

void TestKeyboardShortcuts::table()
{
    QFETCH(int, id);
    QFETCH(QKeySequence, expected);
    LogCapture log;
    const QKeySequence sequence = KeyboardShortcuts::getShortcut(id);
    QCOMPARE(sequence, expected);
    if (!expected.isEmpty())
        QCOMPARE(sequence.count(), 1);
    // Every call writes its debug line.
    QCOMPARE(log.records().size(), 1);
    QCOMPARE(log.records().first().level, quint16(1));
    QCOMPARE(log.records().first().message,
             QStringLiteral("Shortcut for %1 is %2")
                 .arg(KeyboardShortcuts::enumToString(id),
                      // a key outside the printable range shows escaped
                      Hyl::Core::Logging::escapeControlCharacters(expected.toString(QKeySequence::PortableText))));
}

void TestKeyboardShortcuts::emptyIdsLogWhy_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("reason"); // empty: only the debug line

    QTest::newRow("sNone") << 0 << -1 << QString();
    QTest::newRow("sCallVoiceMail") << 38 << 2 << QStringLiteral("Voice mail shortcuts removed for now on Windows");
    QTest::newRow("sDapiCallVoiceMail") << 39 << 2
                                        << QStringLiteral("Voice mail shortcuts removed for now on Windows");
    QTest::newRow("sVideoCallVoiceMail") << 40 << 2
                                         << QStringLiteral("Voice mail shortcuts removed for now on Windows");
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
    QCOMPARE(log.records().size(), reason.isEmpty() ? 1 : 2);
    if (!reason.isEmpty()) {
        QCOMPARE(log.records().first().message, reason);
        QCOMPARE(int(log.records().first().level), level);
        QCOMPARE(log.records().first().function, QByteArray("Utils::KeyboardShortcuts::getShortcut"));
    }
    QCOMPARE(log.records().last().message,
             QStringLiteral("Shortcut for %1 is ").arg(KeyboardShortcuts::enumToString(id)));
    QCOMPARE(log.records().last().level, quint16(1));
}

void TestKeyboardShortcuts::everyIdHasAName()
{
    const QMetaEnum metaEnum = QMetaEnum::fromType<KeyboardShortcuts::Shortcut>();
    QCOMPARE(QByteArray(metaEnum.name()), QByteArray("Shortcut"));
    QCOMPARE(QByteArray(metaEnum.scope()), QByteArray("Utils::KeyboardShortcuts"));
    QCOMPARE(metaEnum.keyCount(), 69);
    for (int id = 0; id <= 68; ++id)
        QVERIFY2(metaEnum.valueToKey(id), qPrintable(QString::number(id)));
}

void TestKeyboardShortcuts::fixedCombinationsAreDistinct()
{
    const QSet<int> standard{1, 2, 3, 4, 5, 6, 7, 8, 18, 29};
    QHash<QString, int> seen;
    for (int id = 0; id <= 68; ++id) {
        const QKeySequence sequence = KeyboardShortcuts::getShortcut(id);
        if (sequence.isEmpty() || standard.contains(id))
            continue;
        const QString text = sequence.toString(QKeySequence::PortableText);
        QVERIFY2(!seen.contains(text), qPrintable(QStringLiteral("%1 and %2 share %3").arg(seen.value(text)).arg(id).arg(text)));
        seen.insert(text, id);
    }
    QCOMPARE(seen.size(), 69 - 4 - standard.size());
}

void TestKeyboardShortcuts::enumToString()
{
    QCOMPARE(KeyboardShortcuts::enumToString(16), QStringLiteral("KeyboardShortcuts::sSignOut"));
    QCOMPARE(KeyboardShortcuts::enumToString(KeyboardShortcuts::sDapiCallVoiceMail),
             QStringLiteral("KeyboardShortcuts::sDapiCallVoiceMail"));
    QCOMPARE(KeyboardShortcuts::enumToString(99), QStringLiteral("KeyboardShortcuts::"));
}

QTEST_MAIN(TestKeyboardShortcuts)
#include "tst_keyboard_shortcuts.moc"
