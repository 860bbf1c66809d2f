/*
 * Tests the tray's context menu built from four given actions (open, about, sign out and exit),
 * with extra sub-menus placed in front. They cover how the menu rebuilds once those objects are
 * deleted, which icon activations reach the open action, and the tool tip, icon and log line when
 * no tray host exists. Each test builds its own Tray over its own QActions and reads the menu back
 * as text through entries().
 */
#include "Tray/tray.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QtTest>

#include "log_capture.h"
#include "ui_driver.h"

class TestTray : public QObject
{
    Q_OBJECT

private:
    // Flattens a menu to strings: "-" for a separator, "menu:" plus the title for a sub-menu,
    // otherwise the action text with any '&' kept, e.g. "&Sign Out".
    static QStringList entries(const QMenu* menu)
    {
        QStringList out;
        for (QAction* a : menu->actions()) {
            if (a->isSeparator())
                out << QStringLiteral("-");
            else if (a->menu())
                out << QStringLiteral("menu:") + a->menu()->title();
            else
                out << a->text();
        }
        return out;
    }

private slots:
    // The fixed layout is open, a separator, about, a separator, then sign out and exit together.
    void signedOutMenuHasFourActionsAndTwoSeparators()
    {
        QAction signOut(QStringLiteral("&Sign Out")), exit(QStringLiteral("Exit")),
            about(QStringLiteral("&About Tavo")), open(QStringLiteral("Open Application"));
        Tray tray(&signOut, &exit, &about, &open, nullptr);
        QCOMPARE(entries(tray.contextMenu()),
                 QStringList({"Open Application", "-", "&About Tavo", "-", "&Sign Out", "Exit"}));
    }

    // Adding the same menu twice yields two entries, each followed by a separator. A single
    // removeMenu drops both, bringing the count back to the 6 base entries, and clearMenus does
    // the same.
    void extraMenusComeFirstAndCanBeRemovedTwice()
    {
        QAction signOut(QStringLiteral("&Sign Out")), exit(QStringLiteral("Exit")), about(QStringLiteral("About")),
            open(QStringLiteral("Open Application"));
        Tray tray(&signOut, &exit, &about, &open, nullptr);
        QMenu availability(QStringLiteral("Availability"));
        tray.addMenu(&availability);
        tray.addMenu(&availability);
        QCOMPARE(entries(tray.contextMenu()).mid(0, 4),
                 QStringList({"menu:Availability", "-", "menu:Availability", "-"}));
        tray.removeMenu(&availability);
        QCOMPARE(entries(tray.contextMenu()).size(), 6);
        tray.addMenu(&availability);
        tray.clearMenus();
        QCOMPARE(entries(tray.contextMenu()).size(), 6);
    }

    // The menu and two of the actions are deleted behind the tray's back. On rebuild, their
    // entries and the separators that went with them vanish, leaving only "About", "-", "Exit".
    void deletedMenuOrActionDropsOutAtNextRebuild()
    {
        QAction exit(QStringLiteral("Exit")), about(QStringLiteral("About"));
        auto* signOut = new QAction(QStringLiteral("&Sign Out"));
        auto* open = new QAction(QStringLiteral("Open Application"));
        Tray tray(signOut, &exit, &about, open, nullptr);
        auto* menu = new QMenu(QStringLiteral("Default Call Type"));
        tray.addMenu(menu);
        QCOMPARE(entries(tray.contextMenu()), QStringList({"menu:Default Call Type", "-", "Open Application", "-",
                                                           "About", "-", "&Sign Out", "Exit"}));
        delete menu;
        delete signOut;
        delete open;
        tray.rebuildMenu();
        QCOMPARE(entries(tray.contextMenu()), QStringList({"About", "-", "Exit"}));
    }

    // After the open action is deleted, a double click must trigger none of the three remaining
    // actions in its place.
    void doubleClickWithOpenApplicationGoneTriggersNothing()
    {
        QAction signOut(QStringLiteral("&Sign Out")), exit(QStringLiteral("Exit")), about(QStringLiteral("About"));
        auto* open = new QAction(QStringLiteral("Open Application"));
        Tray tray(&signOut, &exit, &about, open, nullptr);
        QSignalSpy opened(open, &QAction::triggered);
        tray.activated(QSystemTrayIcon::DoubleClick);
        QCOMPARE(opened.count(), 1);

        // The tray holds the action weakly: once it is gone, a double click
        // reaches no action at all (and touches no freed memory).
        delete open;
        // The spies are made on the heap so they can be built in a loop over the remaining actions
        // and deleted after their check.
        QList<QSignalSpy*> others;
        for (QAction* action : {&signOut, &exit, &about})
            others << new QSignalSpy(action, &QAction::triggered);
        tray.activated(QSystemTrayIcon::DoubleClick);
        for (QSignalSpy* spy : others) {
            QCOMPARE(spy->count(), 0);
            delete spy;
        }
    }

    // Only DoubleClick opens the application; a single click (Trigger) and the context request do
    // not.
    void doubleClickOpensTheApplication()
    {
        QAction signOut, exit, about, open;
        Tray tray(&signOut, &exit, &about, &open, nullptr);
        QSignalSpy spy(&open, &QAction::triggered);
        tray.activated(QSystemTrayIcon::Trigger);
        tray.activated(QSystemTrayIcon::Context);
        QCOMPARE(spy.count(), 0);
        tray.activated(QSystemTrayIcon::DoubleClick);
        QCOMPARE(spy.count(), 1);
    }

    // Entries are named without '&', as they are compared to action texts with it removed.
    void menuEntriesTriggerTheirActions_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::newRow("Open Application") << "Open Application";
        QTest::newRow("About") << "About Tavo";
        QTest::newRow("Sign Out") << "Sign Out";
        QTest::newRow("Exit") << "Exit";
    }
    // Pops up the real menu and clicks one entry, so this needs an exposed window. Exactly the
    // action whose text without '&' equals the entry fires once, e.g. "&About Tavo" gives "About
    // Tavo"; every other action fires 0 times.
    void menuEntriesTriggerTheirActions()
    {
        QFETCH(QString, entry);
        QAction signOut(QStringLiteral("&Sign Out")), exit(QStringLiteral("Exit")),
            about(QStringLiteral("&About Tavo")), open(QStringLiteral("Open Application"));
        Tray tray(&signOut, &exit, &about, &open, nullptr);
        QList<QAction*> all{&signOut, &exit, &about, &open};
        QList<QSignalSpy*> spies;
        for (QAction* action : all)
            spies << new QSignalSpy(action, &QAction::triggered);

        // A click on the entry of the shown menu.
        QMenu* menu = tray.contextMenu();
        menu->popup(QPoint(20, 20));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        // An empty string means the click was delivered; otherwise the message explains the
        // failure through QVERIFY2.
        const QString problem = TestSupport::clickMenuEntry(menu, entry);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        for (int i = 0; i < all.size(); ++i)
            QCOMPARE(spies.at(i)->count(), all.at(i)->text().remove(QLatin1Char('&')) == entry ? 1 : 0);
        qDeleteAll(spies);
    }

    // This only runs where no tray host exists. The tray must log the "No system tray" info line
    // exactly once and still build its 6-entry menu.
    void noTrayHostIsSaidInTheLog()
    {
        if (QSystemTrayIcon::isSystemTrayAvailable())
            QSKIP("This display has a tray host");
        TestSupport::LogCapture log;
        QAction signOut, exit, about, open;
        Tray tray(&signOut, &exit, &about, &open, nullptr);
        QCOMPARE(log.count(Hyl::Core::Logging::ApacheLogger::EInfo, QStringLiteral("No system tray")), 1);
        // The menu works all the same.
        QCOMPARE(tray.contextMenu()->actions().size(), 6);
    }

    // The cache key identifies the icon, so an equal key shows that updateIcon kept the red
    // picture when the resource failed to load.
    void failingIconKeepsThePicture()
    {
        QAction signOut, exit, about, open;
        Tray tray(&signOut, &exit, &about, &open, nullptr);
        QPixmap red(16, 16);
        red.fill(Qt::red);
        tray.icon()->setIcon(QIcon(red));
        const qint64 before = tray.icon()->icon().cacheKey();
        // No theme here: ":/app_icon.ico" does not load.
        tray.updateIcon();
        QCOMPARE(tray.icon()->icon().cacheKey(), before);
    }

    // The tool tip follows the application name both when the tray is built and after
    // updateToolTip.
    void toolTipIsTheApplicationName()
    {
        QCoreApplication::setApplicationName(QStringLiteral("Ardel Telvano"));
        QAction signOut, exit, about, open;
        Tray tray(&signOut, &exit, &about, &open, nullptr);
        QCOMPARE(tray.icon()->toolTip(), QStringLiteral("Ardel Telvano"));
        QCoreApplication::setApplicationName(QStringLiteral("Other"));
        tray.updateToolTip();
        QCOMPARE(tray.icon()->toolTip(), QStringLiteral("Other"));
    }
};

// QTEST_MAIN creates a QApplication, which the menus and the tray icon need.
QTEST_MAIN(TestTray)
#include "tst_tray.moc"
