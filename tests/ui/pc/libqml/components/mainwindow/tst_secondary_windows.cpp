// The main window's secondary windows on their own, over a signed-in demo
// session and a plain host widget: Window > Call Center gives a fresh
// dialog each time, the console's shortcut sits on the host and the console
// is made once and goes at sign-out, presence rules only with both
// configuration values, "Configure" opening the rules window, and what this
// object's end takes along.

#include "Dialogs/call_center_agent_dialog.h"
#include "Providers/Factory/factory.h"
#include "Providers/menu_action_provider.h"
#include "Utils/Menu/Shortcuts/keyboard_shortcuts.h"
#include "Utils/presence_helper.h"
#include "application/ApplicationInfo.h"
#include "libqml/components/mainwindow/main_window_config_ids.h"
#include "libqml/components/mainwindow/secondary_windows.h"
#include "libqml/components/presencerules/presence_rules_window.h"
#include "libqml/components/xmppconsole/xmpp_debug_console.h"
#include "libqml/qml_types.h"
#include "libqml/style/qml_style.h"

#include "demo_session.h"
#include "log_capture.h"

#include <Vyx/Configuration/Config.h>
#include <Vyx/Services/PresenceRulesHandler.h>

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QShortcut>
#include <QWidget>
#include <QtTest>

#include <memory>

using QML::SecondaryWindows;
using Vyx::Services::PresenceRulesHandler;

class TestSecondaryWindows : public QObject
{
    Q_OBJECT

private:
    TestSupport::DemoSignIn m_Demo;
    QML::Style* m_Theme = nullptr;
    Providers::Factory* m_Factory = nullptr;
    Providers::MenuActionProvider* m_Menus = nullptr;
    // Host of the SecondaryWindows; resetting it deletes them through the parent, which cleanup()
    // checks.
    std::unique_ptr<QWidget> m_Host;
    // A QPointer, so it reads null once the host or a test deletes the object.
    QPointer<SecondaryWindows> m_Windows;

    // Drains the demo service's scheduled work, such as sign-out or a rules fetch, so its results
    // are visible.
    void run() { m_Demo.service->scheduler()->runUntilIdle(); }
    const Vyx::Configuration::Config* config() const { return m_Demo.client->getConfig(); }
    SecondaryWindows* make(const Vyx::Configuration::Config* config)
    {
        // The host is the parent, so every object made here dies with m_Host in cleanup().
        m_Windows = new SecondaryWindows(m_Host.get(), m_Demo.session, config, m_Factory, m_Menus,
                                         Utils::WindowContext(nullptr, m_Theme));
        return m_Windows;
    }
    // The "Configure" entry of the availability menu (null when none).
    QAction* configureEntry() const
    {
        Utils::PresenceHelper* helper = m_Factory->getPresenceHelper();
        // A null helper or menu gives an empty list to loop over, so the result is null.
        for (QAction* action : helper && helper->menu() ? helper->menu()->actions() : QList<QAction*>())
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

    void init()
    {
        // Each test signs in again, because consoleShortcutSitsOnTheHost signs out.
        m_Demo = TestSupport::signInToDemoService(this, QStringLiteral("alice@demo.tavo"));
        QVERIFY(m_Demo.session);
        m_Factory = new Providers::Factory(m_Demo.session, m_Demo.session->contactsManager(), nullptr, nullptr,
                                           Utils::WindowContext(nullptr, m_Theme));
        m_Host = std::make_unique<QWidget>();
    }

    void cleanup()
    {
        // The host goes first so the windows are gone before the factory they were given is
        // deleted.
        m_Host.reset();
        QVERIFY(m_Windows.isNull());
        delete m_Factory;
        m_Factory = nullptr;
    }

    void callCenterEntryGivesAFreshDialogEachTime()
    {
        QVERIFY(make(config()));
        QCOMPARE(m_Windows->parent(), m_Host.get());
        QAction* callCenter = m_Menus->getAction(Providers::MenuActionProvider::CallCenter);
        QVERIFY(callCenter);
        QVERIFY(!m_Windows->callCenterAgentDialog());
        callCenter->trigger();
        QPointer<Dialogs::CallCenterAgentDialog> first = m_Windows->callCenterAgentDialog();
        QVERIFY(first);
        QTRY_VERIFY(first->isVisible());
        callCenter->trigger();
        // Checked without QTRY: the second trigger removes the first dialog at once.
        QVERIFY(first.isNull());
        QPointer<Dialogs::CallCenterAgentDialog> second = m_Windows->callCenterAgentDialog();
        QVERIFY(second);
        // The end of this object (with the host) takes it along.
        m_Host.reset();
        QVERIFY(second.isNull());
    }

    void consoleShortcutSitsOnTheHost()
    {
        QVERIFY(make(config()));
        // Looked up by object name on the host, not on the SecondaryWindows object.
        auto* key = m_Host->findChild<QShortcut*>(QStringLiteral("xmppConsoleShortcut"));
        QVERIFY(key);
        QCOMPARE(key->key(), Utils::KeyboardShortcuts::getShortcut(Utils::KeyboardShortcuts::sShowXmppDebugConsole));
        QVERIFY(!m_Windows->xmppDebugConsole());
        // The signal is emitted directly, so no key event or focus is needed.
        emit key->activated();
        QPointer<QML::XmppDebugConsole> console = m_Windows->xmppDebugConsole();
        QVERIFY(console);
        // Asked again: the same console.
        m_Windows->showXmppDebugConsole();
        // A second request reuses the existing console instead of making a new one.
        QCOMPARE(m_Windows->xmppDebugConsole(), console.data());
        // Signing out closes it for good.
        m_Demo.client->signout();
        run();
        // The console's deletion is deferred, so the check polls until the QPointer clears.
        QTRY_VERIFY(console.isNull());
        QVERIFY(!m_Windows->xmppDebugConsole());
    }

    void withoutASessionNothingOpens()
    {
        // With no parent, this object is deleted by hand at the end of the test, which lets
        // cleanup()'s null check pass.
        m_Windows = new SecondaryWindows(nullptr, nullptr, nullptr, nullptr, nullptr, Utils::WindowContext());
        TestSupport::LogCapture log;
        m_Windows->showXmppDebugConsole();
        QVERIFY(!m_Windows->xmppDebugConsole());
        // Exactly one matching log record is expected from the single request.
        QCOMPARE(log.count([](const TestSupport::LogCapture::Record& r) {
            return r.message.contains(QLatin1String("No XMPP available."));
        }),
                 1);
        QVERIFY(!m_Windows->presenceRulesHandler());
        delete m_Windows.data();
    }

    // Presence rules need both the chat service (372) and the rules (15).
    void presenceRulesNeedBothValues_data()
    {
        QTest::addColumn<bool>("xmpp");
        QTest::addColumn<bool>("rules");
        QTest::newRow("both") << true << true;
        QTest::newRow("chat only") << true << false;
        QTest::newRow("rules only") << false << true;
        QTest::newRow("neither") << false << false;
    }

    void presenceRulesNeedBothValues()
    {
        QFETCH(bool, xmpp);
        QFETCH(bool, rules);
        const auto bit = [](bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); };
        // A minimal configuration holding only the two values, each written as "true" or "false"
        // text.
        const QString xml = QStringLiteral("<configuration name=\"Test\"><value id=\"%1\">%2</value>"
                                           "<value id=\"%3\">%4</value></configuration>")
                                .arg(MainWindowConfig::XmppEnabled)
                                .arg(bit(xmpp))
                                .arg(MainWindowConfig::PresenceRules)
                                .arg(bit(rules));
        Vyx::Configuration::Config values(xml.toUtf8(), QString());
        QVERIFY(values.isValid());
        // A value written as "false" reads as not set, e.g. the "rules only" row gives
        // isSet(XmppEnabled) == false.
        QCOMPARE(values.isSet(MainWindowConfig::XmppEnabled), xmpp);
        QVERIFY(make(&values));
        QCOMPARE(bool(m_Windows->presenceRulesHandler()), xmpp && rules);
        // The availability menu gets its "Configure" entry only when the handler exists.
        QCOMPARE(bool(configureEntry()), xmpp && rules);
    }

    // "Configure" opens the rules window; the rules are fetched when it was
    // not on screen, not again while it is; this object's end closes it.
    void configureOpensTheRulesWindow()
    {
        QVERIFY(make(config()));
        PresenceRulesHandler* handler = m_Windows->presenceRulesHandler();
        QVERIFY(handler);
        QAction* configure = configureEntry();
        QVERIFY(configure);
        configure->trigger();
        QPointer<QML::PresenceRulesWindow> window = m_Windows->presenceRulesWindow();
        QVERIFY(window);
        QVERIFY(window->isVisible());
        // The fetch starts as soon as the window opens, before the scheduler runs.
        QCOMPARE(handler->transactionState(), int(PresenceRulesHandler::Fetching));
        run();
        QTRY_COMPARE(handler->transactionState(), int(PresenceRulesHandler::Fetched));
        // The window is still visible, so triggering returns the same window and starts no new
        // fetch.
        configure->trigger();
        QCOMPARE(m_Windows->presenceRulesWindow(), window.data());
        QCOMPARE(handler->transactionState(), int(PresenceRulesHandler::Fetched));
        window->hide();
        // Once hidden, the next trigger counts as not on screen and fetches again.
        configure->trigger();
        QCOMPARE(handler->transactionState(), int(PresenceRulesHandler::Fetching));
        run();
        // Deleting the windows object takes the rules window along; host and cleanup then find
        // nothing left.
        delete m_Windows.data();
        QVERIFY(window.isNull());
    }
};

QTEST_MAIN(TestSecondaryWindows)
#include "tst_secondary_windows.moc"
