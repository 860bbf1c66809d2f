// The main window's secondary windows over a signed-in demo session: a
// fresh call-centre dialog each time, one call-settings window turned to
// the page asked for, the presence rules window from "Configure" (the rules
// fetched only when it was not on screen), and the test-call number after a
// language change.

#include "Dialogs/call_center_agent_dialog.h"
#include "Providers/Factory/factory.h"
#include "Providers/menu_action_provider.h"
#include "Utils/presence_helper.h"
#include "application/ApplicationInfo.h"
#include "libqml/components/callsettings/call_settings.h"
#include "libqml/components/mainwindow/main_window.h"
#include "libqml/components/presencerules/presence_rules_window.h"
#include "libqml/qml_types.h"
#include "libqml/style/qml_style.h"
#include "libqml/window/qml_view.h"

#include "demo_session.h"
#include "ui_driver.h"

#include <Vyx/Contacts/IContact.h>
#include <Vyx/Services/PresenceRulesHandler.h>
#include <Vyx/Settings.h>

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QQuickItem>
#include <QtTest>

using Vyx::Services::PresenceRulesHandler;

class TestMainWindowSecondary : public QObject
{
    Q_OBJECT

private:
    TestSupport::DemoSignIn m_Demo;
    Providers::Factory* m_Factory = nullptr;
    QML::Style* m_Theme = nullptr;
    Providers::MenuActionProvider* m_Menus = nullptr;
    QPointer<QML::MainWindow> m_Main;

    QML::MainWindow* makeWindow()
    {
        m_Demo = TestSupport::signInToDemoService(this, QStringLiteral("alice@demo.tavo"));
        if (!m_Demo.session)
            return nullptr;
        m_Factory = new Providers::Factory(m_Demo.session, m_Demo.session->contactsManager(), nullptr, nullptr,
                                           Utils::WindowContext(nullptr, m_Theme));
        m_Main = new QML::MainWindow(m_Demo.client, m_Factory, m_Menus, nullptr, nullptr, false,
                                     Utils::WindowContext(nullptr, m_Theme));
        return m_Main;
    }

    void run() { m_Demo.service->scheduler()->runUntilIdle(); }

    // The "Configure" entry of the first availability menu (null when none).
    QAction* configureEntry() const
    {
        Utils::PresenceHelper* helper = m_Factory ? m_Factory->getPresenceHelper() : nullptr;
        if (!helper || !helper->menu())
            return nullptr;
        for (QAction* action : helper->menu()->actions())
            if (action->text() == QLatin1String("Configure"))
                return action;
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        ApplicationInfo::initResources();
        registerQmlTypes();
        m_Theme = new QML::Style(this);
        m_Menus = Providers::MenuActionProvider::create(this);
    }

    void cleanup()
    {
        Vyx::Settings(Vyx::Settings::Application).remove(QStringLiteral("settings/language/active"));
        delete m_Main.data();
        delete m_Factory;
        m_Factory = nullptr;
    }

    // Window > Call Center twice: the first dialog goes, a new one comes.
    void callCenterTwiceGivesAFreshDialog()
    {
        QVERIFY(makeWindow());
        QAction* callCenter = m_Menus->getAction(Providers::MenuActionProvider::CallCenter);
        QVERIFY(callCenter);
        callCenter->trigger();
        QPointer<Dialogs::CallCenterAgentDialog> first = m_Main->callCenterAgentDialog();
        QVERIFY(first);
        QTRY_VERIFY(first->isVisible());
        callCenter->trigger();
        QVERIFY(first.isNull());
        QPointer<Dialogs::CallCenterAgentDialog> second = m_Main->callCenterAgentDialog();
        QVERIFY(second);
        QTRY_VERIFY(second->isVisible());
        // The main window's end takes it along.
        delete m_Main.data();
        QVERIFY(second.isNull());
    }

    // Asked twice, call settings raise the same window at the new page
    // (a page the account has no tab for, or none, is the first tab).
    void callSettingsAtAPage_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("row");
        QTest::newRow("first page") << 0 << "orvantaAnywhere" << 0;
        QTest::newRow("anywhere") << 1 << "orvantaAnywhere" << 0;
        QTest::newRow("remote office") << 2 << "remoteOffice" << 1;
        QTest::newRow("call forwarding") << 4 << "callForwarding" << 2;
        QTest::newRow("do not disturb") << 5 << "doNotDisturb" << 3;
        QTest::newRow("hide number") << 6 << "hideNumber" << 4;
        QTest::newRow("negative") << -1 << "orvantaAnywhere" << 0;
        QTest::newRow("beyond the pages") << 7 << "orvantaAnywhere" << 0;
    }

    void callSettingsAtAPage()
    {
        QFETCH(int, page);
        QFETCH(QString, state);
        QFETCH(int, row);
        QVERIFY(makeWindow());
        run();
        m_Main->openCallSettings(3);
        QPointer<QML::CallSettings> window = m_Main->callSettingsWindow();
        QVERIFY(window);
        QQuickItem* root = window->view()->rootObject();
        QVERIFY(root);
        QTRY_COMPARE(root->state(), QStringLiteral("simultaneousRingPersonal"));
        m_Main->openCallSettings(page);
        QCOMPARE(m_Main->callSettingsWindow(), window.data());
        QVERIFY(window->isVisible());
        QTRY_COMPARE(root->state(), state);
        QCOMPARE(window->helpContext(), state);
        QQuickItem* tabs = TestSupport::findItem(window->view(), QStringLiteral("tabList"));
        QVERIFY(tabs);
        QCOMPARE(tabs->property("currentIndex").toInt(), row);
        window->close();
        QTRY_VERIFY(window.isNull());
        // Closed, the next request makes a new one.
        m_Main->openCallSettings();
        QVERIFY(m_Main->callSettingsWindow());
        delete m_Main->callSettingsWindow();
    }

    // "Configure" opens the rules window; the rules are fetched when it was
    // not on screen, not again while it is.
    void configureOpensTheRulesWindow()
    {
        QVERIFY(makeWindow());
        QVERIFY(m_Main->presenceRulesHandler());
        QAction* configure = configureEntry();
        QVERIFY(configure);
        configure->trigger();
        QPointer<QML::PresenceRulesWindow> window = m_Main->presenceRulesWindow();
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QCOMPARE(window->windowTitle(), QStringLiteral("Configure Presence"));
        PresenceRulesHandler* handler = m_Main->presenceRulesHandler();
        QCOMPARE(handler->transactionState(), int(PresenceRulesHandler::Fetching));
        run();
        QTRY_COMPARE(handler->transactionState(), int(PresenceRulesHandler::Fetched));

        // While visible: the same window, no new fetch.
        configure->trigger();
        QCOMPARE(m_Main->presenceRulesWindow(), window.data());
        QCOMPARE(handler->transactionState(), int(PresenceRulesHandler::Fetched));

        // Hidden, then asked for: fetched again.
        window->hide();
        configure->trigger();
        QCOMPARE(m_Main->presenceRulesWindow(), window.data());
        QCOMPARE(handler->transactionState(), int(PresenceRulesHandler::Fetching));
        run();

        // Closed, the next request makes a new window.
        window->close();
        QTRY_VERIFY(window.isNull());
        configure->trigger();
        QVERIFY(m_Main->presenceRulesWindow());
        QPointer<QML::PresenceRulesWindow> again = m_Main->presenceRulesWindow();
        delete m_Main.data();
        QVERIFY(again.isNull());
    }

    // The test call dials the number of the language in force.
    void testCallNumberFollowsTheLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("number");
        QTest::newRow("German") << "de"
                                << "+49 30 5550 0199";
        QTest::newRow("French") << "fr"
                                << "+33 1 5550 0199";
        QTest::newRow("without a number of its own: the first") << "ja"
                                                                << "+1 555 0100";
        QTest::newRow("markup") << "<b>de</b>"
                                << "+1 555 0100";
    }

    void testCallNumberFollowsTheLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, number);
        QVERIFY(makeWindow());
        QVERIFY(m_Main->testCallContact());
        Vyx::Settings(Vyx::Settings::Application).setValue(QStringLiteral("settings/language/active"), language);
        m_Main->preferencesChanged();
        QCOMPARE(m_Main->testCallContact()->getProperty(Vyx::Contacts::Properties::Address).toString(), number);
    }
};

QTEST_MAIN(TestMainWindowSecondary)
#include "tst_main_window_secondary.moc"
