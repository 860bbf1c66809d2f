// Closing the main window on its own: minimised when the program is pinned
// to the task bar or no tray can bring it back, hidden otherwise; never
// closed; the pinned shortcut looked for in a folder with hostile entries.

#include "libqml/components/mainwindow/main_window_closing.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include <sys/stat.h>

using QML::MainWindowClosing;

// Each test puts a bare QWidget under MainWindowClosing, which works with no main window or
// session. The tests set the tray probe and the task-bar folder themselves.
class TestMainWindowClosing : public QObject
{
    Q_OBJECT

private slots:
    // Both pinned rows show that a pinned program is minimised whether or not a tray is there;
    // only a tray without a pin hides the window.
    void putsTheWindowAway_data()
    {
        QTest::addColumn<bool>("tray");
        QTest::addColumn<bool>("pinned");
        QTest::addColumn<bool>("minimised");
        QTest::newRow("tray host: hidden") << true << false << false;
        QTest::newRow("no tray host: minimised") << false << false << true;
        QTest::newRow("pinned: minimised") << true << true << true;
        QTest::newRow("pinned, no tray host: minimised") << false << true << true;
    }

    void putsTheWindowAway()
    {
        QFETCH(bool, tray);
        QFETCH(bool, pinned);
        QFETCH(bool, minimised);
        QWidget window;
        auto* closing = new MainWindowClosing(&window);
        // The closing helper is owned by the window, so it is freed when the window leaves scope.
        QCOMPARE(closing->parent(), &window);
        // The home folder's shortcuts unless told otherwise.
        QVERIFY(closing->pinnedTaskBarFolder().startsWith(QDir::homePath()));
        QTemporaryDir home;
        const QString folder = home.filePath(QStringLiteral("TaskBar"));
        QVERIFY(QDir().mkpath(folder));
        if (pinned) {
            QFile file(folder + QStringLiteral("/tavo.lnk"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            QString program = QCoreApplication::arguments().value(0);
            // The shortcut is two bytes, then the test program's own path with its first character
            // upper-cased, then a NUL. The match must therefore hold whatever the case of that
            // character.
            program[0] = program.at(0).toUpper();
            file.write("\x01\x02" + program.toLatin1() + '\0');
        }
        closing->setPinnedTaskBarFolder(folder);
        QCOMPARE(closing->pinnedTaskBarFolder(), folder);
        closing->setTrayAvailability([tray] { return tray; });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // close() returns false in every row. The window is then minimised or hidden, and
        // QTRY_VERIFY waits for that state.
        QVERIFY(!closing->close());
        if (minimised) {
            QTRY_VERIFY(window.isMinimized());
        } else {
            QTRY_VERIFY(!window.isVisible());
            QVERIFY(!window.isMinimized());
        }
    }

    // A null tray probe counts as no tray and an empty folder string as not pinned, so the window
    // is minimised rather than hidden.
    void noProbeMeansNoTray()
    {
        QWidget window;
        MainWindowClosing closing(&window);
        closing.setPinnedTaskBarFolder(QString());
        closing.setTrayAvailability(nullptr);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(!closing.close());
        QTRY_VERIFY(window.isMinimized());
    }

    void pinnedShortcutIsFound_data()
    {
        QTest::addColumn<QByteArrayList>("files");
        QTest::addColumn<QString>("program");
        QTest::addColumn<bool>("pinned");
        // The same shortcut bytes as in the behaviour test, written raw here because
        // QByteArrayList keeps NUL bytes.
        const QByteArray shortcut
            = QByteArray("L\0\0\0\x01\x14\x02 ", 8) + "C:\\Program Files\\Tavo\\tavo.exe" + QByteArray(1, '\0');
        QTest::newRow("empty folder") << QByteArrayList() << "C:\\Program Files\\Tavo\\tavo.exe" << false;
        QTest::newRow("same path") << QByteArrayList{shortcut} << "C:\\Program Files\\Tavo\\tavo.exe" << true;
        QTest::newRow("lower-case drive letter")
            << QByteArrayList{shortcut} << "c:\\Program Files\\Tavo\\tavo.exe" << true;
        QTest::newRow("another program") << QByteArrayList{shortcut} << "c:\\Program Files\\Other\\other.exe" << false;
        QTest::newRow("no program path") << QByteArrayList{shortcut} << "" << false;
        // 4096 bytes of 0xff with no path in them.
        QTest::newRow("binary noise") << QByteArrayList{QByteArray(4096, '\xff')} << "c:\\tavo.exe" << false;
    }

    void pinnedShortcutIsFound()
    {
        QFETCH(QByteArrayList, files);
        QFETCH(QString, program);
        QFETCH(bool, pinned);
        QTemporaryDir home;
        const QString folder = home.filePath(QStringLiteral("TaskBar"));
        QVERIFY(QDir().mkpath(folder));
        // A folder and a FIFO among the shortcuts are passed over.
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/sub.lnk")));
        // Like the folder, the FIFO must never be read: opening it for reading with no writer
        // would block.
        QVERIFY(::mkfifo(QFile::encodeName(folder + QStringLiteral("/pipe.lnk")).constData(), 0600) == 0);
        for (int i = 0; i < files.size(); ++i) {
            QFile file(folder + QStringLiteral("/shortcut%1.lnk").arg(i));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(files.at(i));
        }
        QCOMPARE(MainWindowClosing::isPinnedToTaskBar(folder, program), pinned);
        // A folder that does not exist and an empty folder string both report not pinned.
        QVERIFY(!MainWindowClosing::isPinnedToTaskBar(home.filePath(QStringLiteral("missing")), program));
        QVERIFY(!MainWindowClosing::isPinnedToTaskBar(QString(), program));
    }
};

QTEST_MAIN(TestMainWindowClosing)
#include "tst_main_window_closing.moc"
