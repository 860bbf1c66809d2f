// The main window's call settings and test call on their own, over a
// signed-in demo session: the test number out of value 72 for a language
// (hostile pairs too), the number following the language, Calls > Call
// Settings and the button's menu opening one call-settings window, and the
// helper and test call without a session.

#include "Providers/Factory/factory.h"
#include "Providers/menu_action_provider.h"
#include "application/ApplicationInfo.h"
#include "libqml/components/callsettings/call_settings.h"
#include "libqml/components/mainwindow/call_settings_host.h"
#include "libqml/qml_types.h"
#include "libqml/style/qml_style.h"
#include "libqml/window/qml_view.h"

#include "demo_session.h"
#include "log_capture.h"

#include <Vyx/Contacts/IContact.h>
#include <Vyx/Settings.h>

#include <QAction>
#include <QPointer>
#include <QQuickItem>
#include <QtTest>

#include <memory>

using QML::CallSettingsHost;

// Test case for CallSettingsHost. Each test builds its own host over one demo sign-in, theme, menu
// provider and factory, which initTestCase makes once for the whole run.
class TestCallSettingsHost : public QObject
{
    Q_OBJECT

private:
    // Filled once in initTestCase. Every host made by make() takes its client and session from
    // here.
    TestSupport::DemoSignIn m_Demo;
    QML::Style* m_Theme = nullptr;
    Providers::Factory* m_Factory = nullptr;
    Providers::MenuActionProvider* m_Menus = nullptr;

    // Builds a host from the shared client, session, factory and menu provider, with the test
    // object as parent. Callers hold it in a unique_ptr, so each host is deleted at the end of its
    // test rather than piling up until the test object goes.
    CallSettingsHost* make()
    {
        return new CallSettingsHost(m_Demo.client, m_Demo.session, m_Factory, m_Menus,
                                    Utils::WindowContext(nullptr, m_Theme), this);
    }
    // Writes the active language into the application settings. The host only sees it once
    // preferencesChanged is called. cleanup removes the key after every row, so a language set
    // here never reaches the next test.
    static void setLanguage(const QString& language)
    {
        Vyx::Settings(Vyx::Settings::Application).setValue(QStringLiteral("settings/language/active"), language);
    }

private slots:
    // The order matters. Resources and QML types are registered before any style or QML window
    // exists. The factory needs the session, so the sign-in is verified before the factory is
    // built from it.
    void initTestCase()
    {
        ApplicationInfo::initResources();
        registerQmlTypes();
        m_Theme = new QML::Style(this);
        // Made once, so the Call Settings action triggered in oneWindowForEveryWayIn is the same
        // action every host built by make() was given.
        m_Menus = Providers::MenuActionProvider::create(this);
        m_Demo = TestSupport::signInToDemoService(this, QStringLiteral("alice@demo.tavo"));
        QVERIFY(m_Demo.session);
        m_Factory = new Providers::Factory(m_Demo.session, m_Demo.session->contactsManager(), nullptr, nullptr,
                                           Utils::WindowContext(nullptr, m_Theme));
    }

    // Runs after every test function and every data row.
    void cleanup() { Vyx::Settings(Vyx::Settings::Application).remove(QStringLiteral("settings/language/active")); }

    // Each row gives the raw value holding the pairs, the active language and the expected number.
    // An empty QString means no number comes out.
    void testCallNumber_data()
    {
        QTest::addColumn<QVariant>("pairs");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("number");
        // Shared by several rows. The German number carries spaces on both sides, and the
        // own-language row expects them trimmed.
        const QVariantList list{QVariantList{"en", "+1 555 0100"}, QVariantList{"de", " +49 30 1 "}};
        QTest::newRow("own language") << QVariant(list) << "de"
                                      << "+49 30 1";
        // A language with no pair of its own falls back to the number of the first pair, here the
        // English one.
        QTest::newRow("another: the first") << QVariant(list) << "ja"
                                            << "+1 555 0100";
        // The same pair shape is also accepted as JSON text.
        QTest::newRow("JSON text") << QVariant(QStringLiteral("[[\"fr\",\"+33 1\"],[\"en\",\"+1 2\"]]")) << "en"
                                   << "+1 2";
        // Truncated JSON, a JSON object, and entries with one or three elements all give no number
        // instead of a partial match.
        QTest::newRow("malformed JSON") << QVariant(QStringLiteral("[[\"fr\",")) << "fr" << QString();
        QTest::newRow("JSON object") << QVariant(QStringLiteral("{\"fr\":\"+33\"}")) << "fr" << QString();
        QTest::newRow("not pairs") << QVariant(QVariantList{QVariantList{"en"}, QVariantList{"de", "1", "2"}}) << "en"
                                   << QString();
        // A number made only of spaces counts as missing, so the first pair's number is used.
        QTest::newRow("empty own number: the first")
            << QVariant(QVariantList{QVariantList{"en", "+1"}, QVariantList{"de", "  "}}) << "de"
            << "+1";
        // The language is matched exactly as given, so a marked-up code matches no pair and takes
        // the first number.
        QTest::newRow("markup language") << QVariant(list) << "<b>de</b>"
                                         << "+1 555 0100";
        QTest::newRow("nothing") << QVariant() << "en" << QString();
        // 200,000 unclosed brackets. Deeply nested, unterminated text must still come back empty.
        QTest::newRow("huge text") << QVariant(QString(200000, QLatin1Char('['))) << "en" << QString();
    }

    // testCallNumber is static, so these rows need no host and no session.
    void testCallNumber()
    {
        QFETCH(QVariant, pairs);
        QFETCH(QString, language);
        QFETCH(QString, number);
        QCOMPARE(CallSettingsHost::testCallNumber(pairs, language), number);
    }

    // The demo's value 72 gives English, German and French numbers.
    void numberFollowsTheLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("number");
        QTest::newRow("German") << "de"
                                << "+49 30 5550 0199";
        QTest::newRow("French") << "fr"
                                << "+33 1 5550 0199";
        QTest::newRow("without a number of its own: the first") << "ja"
                                                                << "+1 555 0100";
    }

    void numberFollowsTheLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, number);
        std::unique_ptr<CallSettingsHost> host(make());
        // The host makes its test-call contact on construction, and that contact is temporary.
        QVERIFY(host->testCallContact());
        QVERIFY(host->testCallContact()->isTemporary());
        setLanguage(language);
        // Setting the language alone does not touch the contact. preferencesChanged makes the host
        // read the language again and rewrite the contact's address.
        host->preferencesChanged();
        QCOMPARE(host->testCallContact()->getProperty(Vyx::Contacts::Properties::Address).toString(), number);
    }

    // Calls > Call Settings and the button's "Configure" entries raise one
    // window, turned to the page asked for.
    void oneWindowForEveryWayIn()
    {
        std::unique_ptr<CallSettingsHost> host(make());
        QVERIFY(host->toolbarHelper());
        // No window exists until the first request.
        QVERIFY(!host->callSettingsWindow());
        QAction* entry = m_Menus->getAction(Providers::MenuActionProvider::CallSettings);
        QVERIFY(entry);
        // Triggering the Calls menu entry makes the host create and show its call-settings window.
        entry->trigger();
        // The QPointer turns null once the window is destroyed, which the end of this test relies
        // on.
        QPointer<QML::CallSettings> window = host->callSettingsWindow();
        QVERIFY(window);
        QVERIFY(window->isVisible());
        // The root item of the window's QML view. Its state names the page shown.
        QQuickItem* root = window->view()->rootObject();
        QVERIFY(root);
        // The second way in, the toolbar helper's signal with a page. It reuses the same window
        // and turns its root to that page.
        emit host->toolbarHelper()->openCallSettings(Utils::CallForwardingPage);
        QCOMPARE(host->callSettingsWindow(), window.data());
        // QTRY_COMPARE keeps spinning the event loop until the state matches or the timeout
        // passes.
        QTRY_COMPARE(root->state(), QStringLiteral("callForwarding"));
        // Without a page argument the window turns to the default page, whose state is checked
        // next.
        emit host->toolbarHelper()->openCallSettings();
        QTRY_COMPARE(root->state(), QStringLiteral("orvantaAnywhere"));
        // Closing destroys the window, and the host's pointer to it is cleared as well.
        window->close();
        QTRY_VERIFY(window.isNull());
        QVERIFY(!host->callSettingsWindow());
    }

    void withoutASession()
    {
        // Every dependency is null, yet construction must still succeed.
        CallSettingsHost host(nullptr, nullptr, nullptr, nullptr, Utils::WindowContext(), nullptr);
        // The button's helper is there, empty.
        QVERIFY(host.toolbarHelper());
        // No session means no test-call contact.
        QVERIFY(!host.testCallContact());
        // Records log messages from here until it goes out of scope.
        TestSupport::LogCapture log;
        // With no number available, triggering a test call logs exactly one message saying so.
        host.testCallTriggered();
        QCOMPARE(log.count([](const TestSupport::LogCapture::Record& r) {
            return r.message.contains(QLatin1String("Test call: no test-call number configured"));
        }),
                 1);
        // Only run, to show that rereading preferences without a session returns without failing.
        host.preferencesChanged();
    }
};

QTEST_MAIN(TestCallSettingsHost)
#include "tst_call_settings_host.moc"
