// The main window's menus on their own, over a signed-in demo session and a
// plain window: what they make and give the window (the menu bar, the text
// fields' entries), the pop-up menus reaching the window, and the my-room
// entries of the pop-up menus told onwards.

#include "Providers/Factory/factory.h"
#include "Utils/Menu/menu_bar_handler.h"
#include "Utils/Windows/menu_handler.h"
#include "application/ApplicationInfo.h"
#include "libqml/components/mainwindow/list_selections.h"
#include "libqml/components/mainwindow/main_window_history.h"
#include "libqml/components/mainwindow/main_window_menus.h"
#include "libqml/components/mainwindow/own_presence_block.h"
#include "libqml/qml_types.h"
#include "libqml/style/qml_style.h"
#include "libqml/window/qml_window.h"

#include "demo_session.h"

#include <Vyx/Client.h>
#include <Vyx/Contacts/Contacts.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using QML::MainWindowMenus;

class TestMainWindowMenus : public QObject
{
    Q_OBJECT

private:
    TestSupport::DemoSignIn m_Demo;
    Providers::Factory* m_Factory = nullptr;
    QML::Style* m_Theme = nullptr;

    // The window and the collaborators the menus act on.
    struct Window
    {
        std::unique_ptr<QML::Window> window;
        QML::ListSelections* selections = nullptr;
        QML::MainWindowHistory* history = nullptr;
        QML::OwnPresenceBlock* presence = nullptr;
        MainWindowMenus* menus = nullptr;
        QStringList steps;
    };

    void make(Window& made, bool session)
    {
        Vyx::Sessions::SessionManagerBase* s = session ? m_Demo.session : nullptr;
        const Utils::WindowContext context(nullptr, m_Theme);
        made.window = std::make_unique<QML::Window>(false, Utils::WindowOwner(context));
        made.selections = new QML::ListSelections(s, made.window.get());
        made.history = new QML::MainWindowHistory(
            s, m_Demo.client->getConfig(), m_Factory, made.selections, context, [](const char*) {}, made.window.get());
        made.presence = new QML::OwnPresenceBlock(m_Demo.client, s, m_Factory, context, made.window.get());
        QStringList* steps = &made.steps;
        made.menus = new MainWindowMenus(made.window.get(), m_Demo.client, s, session ? m_Factory : nullptr, nullptr,
                                         nullptr, made.selections, made.history, made.presence,
                                         [steps](const char* step) { *steps << QString::fromLatin1(step); });
    }

    static QAction* entry(QMenu* menu, const QString& text)
    {
        for (QAction* each : menu->actions())
            if (each->text() == text)
                return each;
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        ApplicationInfo::initResources();
        registerQmlTypes();
        m_Theme = new QML::Style(this);
        m_Demo = TestSupport::signInToDemoService(this, QStringLiteral("alice@demo.tavo"));
        QVERIFY(m_Demo.session);
        m_Factory = new Providers::Factory(m_Demo.session, m_Demo.session->contactsManager(), nullptr, nullptr,
                                           Utils::WindowContext(nullptr, m_Theme));
    }

    void theWindowGetsItsMenus_data()
    {
        QTest::addColumn<bool>("session");
        QTest::newRow("signed in") << true;
        QTest::newRow("no session") << false;
    }

    void theWindowGetsItsMenus()
    {
        QFETCH(bool, session);
        Window made;
        make(made, session);
        QCOMPARE(made.steps, (QStringList{QStringLiteral("menu handler"), QStringLiteral("menu bar")}));
        QCOMPARE(made.menus->parent(), made.window.get());
        QVERIFY(made.menus->menuHandler());
        QVERIFY(made.menus->menuBar());
        // The menu bar and the handler belong to the window.
        QCOMPARE(made.menus->menuBar()->parent(), made.window.get());
        QCOMPARE(made.menus->menuHandler()->parent(), made.window.get());
        QMenuBar* bar = made.window->findChild<QMenuBar*>();
        QVERIFY(bar);
        QVERIFY(!bar->actions().isEmpty());
        QVERIFY(made.window->textFieldActionsHandler());
    }

    void popUpMenusReachTheWindow()
    {
        Window made;
        make(made, true);
        QSignalSpy opened(made.menus, &MainWindowMenus::openMenu);
        made.menus->menuHandler()->showMyRoomMenu();
        QCOMPARE(opened.size(), 1);
        auto* menu = opened.first().first().value<QMenu*>();
        QVERIFY(menu);
        QVERIFY(!menu->actions().isEmpty());
        menu->hide();
    }

    void myRoomEntriesAreToldOnwards_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("signal");
        QTest::newRow("join") << "Join My Room" << QByteArray(SIGNAL(startMyRoom()));
        QTest::newRow("copy") << "Copy My Room Invitation" << QByteArray(SIGNAL(copyMyRoomInvitation()));
        QTest::newRow("e-mail") << "Email My Room Invitation" << QByteArray(SIGNAL(emailMyRoomInvitation()));
    }

    void myRoomEntriesAreToldOnwards()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, signal);
        Window made;
        make(made, true);
        QSignalSpy opened(made.menus, &MainWindowMenus::openMenu);
        QSignalSpy told(made.menus, signal.constData());
        QVERIFY(told.isValid());
        made.menus->menuHandler()->showMyRoomMenu();
        QCOMPARE(opened.size(), 1);
        auto* menu = opened.first().first().value<QMenu*>();
        QAction* action = entry(menu, text);
        QVERIFY2(action, qPrintable(text));
        action->setEnabled(true);
        action->trigger();
        QCOMPARE(told.size(), 1);
        menu->hide();
    }
};

QTEST_MAIN(TestMainWindowMenus)
#include "tst_main_window_menus.moc"
