#include "Tray/tray.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QtTest>

class TestTray : public QObject
{
    Q_OBJECT

private:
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
    void signedOutMenuHasFourActionsAndTwoSeparators()
    {
        QAction signOut(QStringLiteral("&Sign Out")), exit(QStringLiteral("Exit")),
            about(QStringLiteral("&About Tavo")), open(QStringLiteral("Open Application"));
        Tray tray(&signOut, &exit, &about, &open, nullptr);
        QCOMPARE(entries(tray.contextMenu()),
                 QStringList({"Open Application", "-", "&About Tavo", "-", "&Sign Out", "Exit"}));
    }

    void extraMenusComeFirstAndCanBeRemovedTwice()
    {
        QAction signOut(QStringLiteral("&Sign Out")), exit(QStringLiteral("Exit")),
            about(QStringLiteral("About")), open(QStringLiteral("Open Application"));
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

    void deletedMenuOrActionDropsOutAtNextRebuild()
    {
        QAction exit(QStringLiteral("Exit")), about(QStringLiteral("About"));
        auto* signOut = new QAction(QStringLiteral("&Sign Out"));
        auto* open = new QAction(QStringLiteral("Open Application"));
        Tray tray(signOut, &exit, &about, open, nullptr);
        auto* menu = new QMenu(QStringLiteral("Default Call Type"));
        tray.addMenu(menu);
        QCOMPARE(entries(tray.contextMenu()),
                 QStringList({"menu:Default Call Type", "-", "Open Application", "-", "About", "-", "&Sign Out",
                              "Exit"}));
        delete menu;
        delete signOut;
        delete open;
        tray.rebuildMenu();
        QCOMPARE(entries(tray.contextMenu()), QStringList({"About", "-", "Exit"}));
    }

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
        QList<QSignalSpy*> others;
        for (QAction* action : {&signOut, &exit, &about})
            others << new QSignalSpy(action, &QAction::triggered);
        tray.activated(QSystemTrayIcon::DoubleClick);
        for (QSignalSpy* spy : others) {
            QCOMPARE(spy->count(), 0);
            delete spy;
        }
    }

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

QTEST_MAIN(TestTray)
#include "tst_tray.moc"
