// The main window's own keys on their own: the crash key only where the
// installation allows it (hostile setting texts included), the session
// debug key always, and what each key tells.

#include "libqml/components/mainwindow/main_window_shortcuts.h"

#include <Vyx/Settings.h>

#include <QShortcut>
#include <QSignalSpy>
#include <QWidget>
#include <QtTest>

using QML::MainWindowShortcuts;

// Each test builds MainWindowShortcuts over a bare QWidget and looks up its QShortcut children by
// object name, so every key is checked as a child of the window rather than of the shortcuts
// object.
class TestMainWindowShortcuts : public QObject
{
    Q_OBJECT

private:
    // An invalid QVariant removes the key instead of storing a value, so the "unset" row runs
    // against an absent setting.
    static void setCrashing(const QVariant& value)
    {
        Vyx::Settings settings(Vyx::Settings::Application);
        if (value.isValid())
            settings.setValue(QStringLiteral("settings/crashing_enabled"), value);
        else
            settings.remove(QStringLiteral("settings/crashing_enabled"));
    }

private slots:
    // Runs after every test function and every data row, so one row's setting never reaches the
    // next.
    void cleanup() { setCrashing(QVariant()); }

    // Accepted texts are "true", "1" and "  TRUE ", so case and surrounding spaces are ignored;
    // "yes", markup, a trailing control character and a very long text are all refused.
    void crashKeyOnlyWhereAllowed_data()
    {
        QTest::addColumn<QVariant>("setting");
        QTest::addColumn<bool>("offered");
        QTest::newRow("unset") << QVariant() << false;
        QTest::newRow("true") << QVariant(QStringLiteral("true")) << true;
        QTest::newRow("1") << QVariant(QStringLiteral("1")) << true;
        QTest::newRow("upper case, spaces") << QVariant(QStringLiteral("  TRUE ")) << true;
        QTest::newRow("false") << QVariant(QStringLiteral("false")) << false;
        QTest::newRow("0") << QVariant(QStringLiteral("0")) << false;
        QTest::newRow("yes") << QVariant(QStringLiteral("yes")) << false;
        QTest::newRow("markup") << QVariant(QStringLiteral("<b>true</b>")) << false;
        QTest::newRow("control characters") << QVariant(QStringLiteral("true\x01")) << false;
        // A single "1" is accepted but 10000 of them are refused, so it is the whole text that is
        // judged, not its first characters.
        QTest::newRow("very long") << QVariant(QString(10000, QLatin1Char('1'))) << false;
    }

    void crashKeyOnlyWhereAllowed()
    {
        QFETCH(QVariant, setting);
        QFETCH(bool, offered);
        setCrashing(setting);
        // crashingEnabled is static and reads the setting just written, before any window exists.
        QCOMPARE(MainWindowShortcuts::crashingEnabled(), offered);
        QWidget window;
        QStringList made;
        // The step callback runs inside the constructor, once for each part it makes, so made is
        // already filled when the next comparison runs. keys is never deleted here; the parent
        // check below shows that window owns it and deletes it at the end of scope.
        auto* keys = new MainWindowShortcuts(&window, [&made](const char* step) { made << QString::fromLatin1(step); });
        QCOMPARE(keys->parent(), &window);
        QCOMPARE(made, offered ? QStringList{QStringLiteral("crash shortcut")} : QStringList());
        // findChild searches the window's whole tree by object name; the parent comparison then
        // requires the shortcut to hang directly under the window.
        auto* crash = window.findChild<QShortcut*>(QStringLiteral("crashShortcut"));
        QCOMPARE(bool(crash), offered);
        if (crash) {
            QCOMPARE(crash->parent(), &window);
            QVERIFY(!crash->key().isEmpty());
        }
    }

    // By this point cleanup has removed the crashing setting, so the session debug key is expected
    // even where the crash key is not made.
    void sessionDebugKeyAsksForTheWindow()
    {
        QWidget window;
        auto* keys = new MainWindowShortcuts(&window, [](const char*) {});
        auto* key = window.findChild<QShortcut*>(QStringLiteral("sessionDebugShortcut"));
        QVERIFY(key);
        QVERIFY(!key->key().isEmpty());
        QSignalSpy asked(keys, &MainWindowShortcuts::showSessionDebugWindow);
        // Emitting activated directly stands for a key press without any keyboard input; it must
        // reach the spy as exactly one showSessionDebugWindow.
        emit key->activated();
        QCOMPARE(asked.size(), 1);
    }
};

// With Qt Widgets linked, QTEST_MAIN creates a QApplication, which QWidget and QShortcut need.
QTEST_MAIN(TestMainWindowShortcuts)
#include "tst_main_window_shortcuts.moc"
