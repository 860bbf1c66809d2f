// The team-telephony window's host on its own, over a signed-in demo
// session (alice's line offers team telephony) and a plain widget standing
// in for the main window: the window made once and only when offered, held
// back until the pass after the main window's first show and while a menu
// is open, placed beside the main window, Window > Team Telephony showing
// it again, and the window going with the host.

#include "Providers/Factory/factory.h"
#include "Providers/menu_action_provider.h"
#include "Utils/Menu/menu_bar.h"
#include "Utils/Menu/menu_bar_handler.h"
#include "Utils/Menu/menu_bar_layout.h"
#include "application/ApplicationInfo.h"
#include "libqml/components/mainwindow/team_telephony_host.h"
#include "libqml/qml_types.h"
#include "libqml/style/qml_style.h"

#include "demo_session.h"

#include <Vyx/Settings.h>

#include <QAction>
#include <QMenuBar>
#include <QWidget>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QWidget>
#include <Vyx/Models/BlfContactsSort.h>

#include <QtTest>

#include <memory>

using QML::TeamTelephonyHost;

class TestTeamTelephonyHost : public QObject
{
    Q_OBJECT

private:
    TestSupport::DemoSignIn m_Demo;
    QML::Style* m_Theme = nullptr;
    Providers::Factory* m_Factory = nullptr;
    // The menu bar's window.
    QWidget m_Owner;
    std::unique_ptr<Utils::MenuBarHandler> m_Store;
    std::unique_ptr<QWidget> m_Main;
    QPointer<TeamTelephonyHost> m_Host;

    TeamTelephonyHost* make(Vyx::Client* client)
    {
        m_Host = new TeamTelephonyHost(m_Main.get(), client, client ? m_Demo.session : nullptr, nullptr, m_Factory,
                                       nullptr, m_Store.get(), Utils::WindowContext(nullptr, m_Theme));
        return m_Host;
    }
    // A few passes of the event loop, for what must not happen in them.
    static void passes()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    void showMain()
    {
        m_Main->show();
        m_Host->mainWindowShown();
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

    void init()
    {
        Vyx::Settings(Vyx::Settings::User).clear();
        m_Store = std::make_unique<Utils::MenuBarHandler>(
            Utils::MenuBarLayout(Utils::MenuBar::Context::EMainWindow, true),
            static_cast<Providers::MenuActionProvider*>(nullptr), nullptr, &m_Owner);
        // The entries are made with the bar.
        QVERIFY(m_Store->createMenuBar());
        m_Main = std::make_unique<QWidget>();
        m_Main->setGeometry(40, 40, 300, 500);
    }

    void cleanup()
    {
        m_Main.reset();
        QVERIFY(m_Host.isNull());
        m_Store.reset();
    }

    void madeOnlyWhenOffered_data()
    {
        QTest::addColumn<bool>("available");
        QTest::addColumn<bool>("session");
        QTest::addColumn<bool>("made");
        QTest::newRow("offered") << true << true << true;
        QTest::newRow("not offered") << false << true << false;
        QTest::newRow("no session") << true << false << false;
    }

    void madeOnlyWhenOffered()
    {
        QFETCH(bool, available);
        QFETCH(bool, session);
        QFETCH(bool, made);
        make(session ? m_Demo.client : nullptr);
        QVERIFY(m_Host->isBlfWindowPlaced());
        m_Host->createBlfWindow(available);
        QCOMPARE(bool(m_Host->blfWindow()), made);
        if (!made)
            return;
        // Offered again: the same window.
        QPointer<QML::BlfWindow> window = m_Host->blfWindow();
        m_Host->createBlfWindow(true);
        QCOMPARE(m_Host->blfWindow(), window.data());
        m_Main.reset();
        QVERIFY(window.isNull());
    }

    void windowSortsAsTheContactList_data()
    {
        QTest::addColumn<int>("field");
        QTest::newRow("first name") << 0;
        QTest::newRow("last name") << 1;
    }

    void windowSortsAsTheContactList()
    {
        QFETCH(int, field);
        make(m_Demo.client);
        // Without the window there is nothing to sort.
        m_Host->changePrimarySortField(field);
        QVERIFY(!m_Host->blfWindow());
        m_Host->createBlfWindow(true);
        QVERIFY(m_Host->blfWindow());
        m_Host->changePrimarySortField(field);
        QCOMPARE(m_Host->blfWindow()->sortProxy()->primarySortField(), field);
        m_Main.reset();
    }

    // Not before the pass after the main window's first show; then beside it.
    void waitsForTheMainWindowsFirstShow()
    {
        make(m_Demo.client);
        m_Host->createBlfWindow(true);
        QPointer<QML::BlfWindow> window = m_Host->blfWindow();
        QVERIFY(window);
        QTRY_VERIFY_WITH_TIMEOUT(window->isReady(), 10000);
        passes();
        QVERIFY(!m_Host->isBlfWindowPlaced());
        QVERIFY(!window->isVisible());
        showMain();
        QVERIFY(!m_Host->isBlfWindowPlaced());
        QTRY_VERIFY(m_Host->isBlfWindowPlaced());
        QVERIFY(window->isVisible());
        // Beside the main window's frame, not over it.
        QVERIFY(!window->frameGeometry().intersects(m_Main->frameGeometry()));
    }

    // A menu open when the window is ready stays open: the window comes
    // once it closed.
    void anOpenMenuHoldsItBack()
    {
        make(m_Demo.client);
        showMain();
        QMenu menu;
        menu.addAction(QStringLiteral("entry"));
        menu.popup(QPoint(60, 60));
        QTRY_COMPARE(QApplication::activePopupWidget(), &menu);
        m_Host->createBlfWindow(true);
        QPointer<QML::BlfWindow> window = m_Host->blfWindow();
        QTRY_VERIFY_WITH_TIMEOUT(window->isReady(), 10000);
        passes();
        QVERIFY(!m_Host->isBlfWindowPlaced());
        QVERIFY(menu.isVisible());
        menu.hide();
        QTRY_VERIFY(m_Host->isBlfWindowPlaced());
        QVERIFY(window->isVisible());
    }

    void windowEntryShowsItAgain()
    {
        QAction* entry = m_Store->getAction(Utils::MenuBar::ActionId::ETeamTelephony);
        QVERIFY(entry);
        entry->setEnabled(false);
        entry->setVisible(false);
        make(m_Demo.client);
        showMain();
        m_Host->createBlfWindow(true);
        QVERIFY(entry->isEnabled());
        QVERIFY(entry->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(m_Host->isBlfWindowPlaced(), 10000);
        QPointer<QML::BlfWindow> window = m_Host->blfWindow();
        window->hide();
        Vyx::Settings(Vyx::Settings::User).setValue(QStringLiteral("settings/showTeamTelephonyWindow"), false);
        entry->trigger();
        QVERIFY(window->isVisible());
        QVERIFY(Vyx::Settings(Vyx::Settings::User).value(QStringLiteral("settings/showTeamTelephonyWindow")).toBool());
    }
};

QTEST_MAIN(TestTeamTelephonyHost)
#include "tst_team_telephony_host.moc"
