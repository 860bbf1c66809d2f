// The add-ins' API over a demo session: set up in its steps once the main
// window shows (its commands reach the menu actions and the own presence,
// an earlier session's connections dropped), taken down at sign-out and
// close, and the window of add-ins waiting for a decision made when one
// waits and kept across sessions.
#include "application/session_addins.h"

#include "Providers/menu_action_provider.h"
#include "application/ApplicationInfo.h"
#include "libqml/components/connectornotification/connector_notification.h"
#include "libqml/qml_types.h"
#include "libqml/style/qml_style.h"

#include "demo_session.h"

#include <Vyx/ApiProvider/Controller.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Presence/PresenceData.h>
#include <Vyx/Settings.h>

#include <QAction>
#include <QAbstractItemModelTester>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

class TestSessionAddins : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void nothingWithoutTheApi();
    void sessionShownWiresTheApi();
    void presenceTextFromTheAddin_data();
    void presenceTextFromTheAddin();
    void signingOutAndClosing();
    void waitingAddinOpensItsWindow();

private:
    QML::Style* m_Style = nullptr;
    std::unique_ptr<QObject> m_Owner;
    std::unique_ptr<Vyx::ApiProvider::Controller> m_Api;
    std::unique_ptr<QAbstractItemModelTester> m_Tester;
    TestSupport::DemoSignIn m_Demo;
};

void TestSessionAddins::initTestCase()
{
    ApplicationInfo::initResources();
    registerQmlTypes();
    m_Style = new QML::Style(this);
}

void TestSessionAddins::init()
{
    m_Owner = std::make_unique<QObject>();
    // Add-ins of any vendor may connect; each waits for the user's decision.
    Vyx::Settings(Vyx::Settings::Application)
        .setValue(QStringLiteral("settings/api_provider_allow_connectors"), QStringLiteral("all"));
    m_Api = std::make_unique<Vyx::ApiProvider::Controller>();
    QVERIFY(m_Api->InitializeController());
    m_Tester = std::make_unique<QAbstractItemModelTester>(m_Api->getModel(1),
                                                          QAbstractItemModelTester::FailureReportingMode::QtTest);
    m_Demo = TestSupport::signInToDemoService(m_Owner.get(), QStringLiteral("alice@demo.tavo"));
    QVERIFY(m_Demo.session);
}

void TestSessionAddins::cleanup()
{
    m_Tester.reset();
    m_Api.reset();
    m_Owner.reset();
}

void TestSessionAddins::nothingWithoutTheApi()
{
    SessionAddins addins(nullptr, nullptr, Utils::WindowContext(nullptr, m_Style), nullptr);
    QStringList steps;
    addins.sessionShown(*m_Demo.session, nullptr, [&steps](const char* name) { steps << QLatin1String(name); });
    QVERIFY(steps.isEmpty());
    addins.openConnectorNotification();
    QCOMPARE(addins.connectorNotification(), nullptr);
    addins.signingOut();
    addins.sessionClosed(nullptr);
}

void TestSessionAddins::sessionShownWiresTheApi()
{
    Providers::MenuActionProvider menus(nullptr);
    SessionAddins addins(m_Api.get(), &menus, Utils::WindowContext(nullptr, m_Style), nullptr);
    QStringList steps;
    addins.sessionShown(*m_Demo.session, nullptr, [&steps](const char* name) { steps << QLatin1String(name); });
    QCOMPARE(steps, (QStringList{QStringLiteral("add-in API"), QStringLiteral("connector notification"),
                                 QStringLiteral("add-in presence"), QStringLiteral("voice mails")}));
    QVERIFY(m_Api->isInitialized());
    QCOMPARE(m_Api->session(), m_Demo.session);
    // No add-in waits: no window.
    QCOMPARE(addins.connectorNotification(), nullptr);
    // The add-in's Show Client reaches Open Application, once also after
    // the session was set up again.
    QAction* open = menus.getAction(Providers::MenuActionProvider::OpenApplication);
    QSignalSpy opened(open, &QAction::triggered);
    emit m_Api->showClientWindowCommand();
    QCOMPARE(opened.size(), 1);
    addins.sessionShown(*m_Demo.session, nullptr, [](const char*) {});
    emit m_Api->showClientWindowCommand();
    QCOMPARE(opened.size(), 2);
}

void TestSessionAddins::presenceTextFromTheAddin_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << "In a meeting";
    QTest::newRow("markup stays text") << "<b>busy</b> & <script>x</script>";
    QTest::newRow("right-to-left") << "\u05E9\u05DC\u05D5\u05DD";
}

void TestSessionAddins::presenceTextFromTheAddin()
{
    QFETCH(QString, text);
    SessionAddins addins(m_Api.get(), nullptr, Utils::WindowContext(nullptr, m_Style), nullptr);
    addins.sessionShown(*m_Demo.session, nullptr, [](const char*) {});
    const Vyx::Contacts::ContactPtr own = m_Demo.session->contactsManager()->ownContact();
    QVERIFY(own && own->getPresence());
    QVERIFY(own->getPresence()->statusText() != text);
    emit m_Api->setFreeText(text);
    // The service takes it and tells the own contact.
    QTRY_VERIFY((m_Demo.service->scheduler()->runUntilIdle(), own->getPresence()->statusText() == text));
}

void TestSessionAddins::signingOutAndClosing()
{
    SessionAddins addins(m_Api.get(), nullptr, Utils::WindowContext(nullptr, m_Style), nullptr);
    addins.sessionShown(*m_Demo.session, nullptr, [](const char*) {});
    QVERIFY(m_Api->isInitialized());
    addins.signingOut();
    QVERIFY(!m_Api->isInitialized());
    addins.sessionShown(*m_Demo.session, nullptr, [](const char*) {});
    QVERIFY(m_Api->isInitialized());
    addins.sessionClosed(nullptr);
    QVERIFY(!m_Api->isInitialized());
}

void TestSessionAddins::waitingAddinOpensItsWindow()
{
    auto addins
        = std::make_unique<SessionAddins>(m_Api.get(), nullptr, Utils::WindowContext(nullptr, m_Style), nullptr);
    addins->openConnectorNotification();
    QCOMPARE(addins->connectorNotification(), nullptr);
    // An add-in asks: the window comes in the pass after the list changed.
    QVERIFY(m_Api->connectAddin(QStringLiteral("Dialer"), QStringLiteral("CRM <b>Vendor</b>"),
                                QStringLiteral("Dials from the CRM"), QStringLiteral("2.1")));
    QCOMPARE(m_Api->getModel(1)->rowCount(), 1);
    QCOMPARE(addins->connectorNotification(), nullptr);
    QTRY_VERIFY(addins->connectorNotification());
    QPointer<QML::ConnectorNotification> window = addins->connectorNotification();
    // One window only.
    addins->openConnectorNotification();
    QCOMPARE(addins->connectorNotification(), window.data());
    // It goes with the add-ins' API.
    addins.reset();
    QVERIFY(!window);
}

QTEST_MAIN(TestSessionAddins)
#include "tst_session_addins.moc"
