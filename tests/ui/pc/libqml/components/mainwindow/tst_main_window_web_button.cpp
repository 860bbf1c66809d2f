// The main window's web button on its own, over a signed-in demo session:
// made only with the session's handler and configuration value 421 (hostile
// values refused), the links' language, and the room links told onwards.

#include "Utils/web_button_ui_helper.h"
#include "libqml/components/mainwindow/main_window_web_button.h"

#include "demo_session.h"

#include <Vyx/Configuration/Config.h>
#include <Vyx/Services/WebButtonHandler.h>

#include <QSignalSpy>
#include <QtTest>

#include <memory>

using QML::MainWindowWebButton;

// Each test constructs MainWindowWebButton directly from a session, a configuration, a language
// callback, a step callback and a null parent, and then inspects what it made.
class TestMainWindowWebButton : public QObject
{
    Q_OBJECT

private:
    // One sign-in is shared by the whole test case; initTestCase makes it before any test runs.
    TestSupport::DemoSignIn m_Demo;

    // Builds a configuration that holds only value 421. The text is HTML-escaped before it goes
    // into the XML, so a row such as "<b>true</b>" arrives as the value's text rather than as XML
    // elements.
    static std::unique_ptr<Vyx::Configuration::Config> config(const QString& value)
    {
        const QByteArray xml = "<configuration name=\"Test\"><value id=\"421\">" + value.toHtmlEscaped().toUtf8()
                               + "</value></configuration>";
        return std::make_unique<Vyx::Configuration::Config>(xml, QString());
    }

private slots:
    void initTestCase()
    {
        m_Demo = TestSupport::signInToDemoService(this, QStringLiteral("alice@demo.tavo"));
        QVERIFY(m_Demo.session);
        // The session must have a web button handler, or the rows that expect a button could not
        // tell refusal apart from absence.
        QVERIFY(m_Demo.session->webButtonHandler());
    }

    void madeOnlyWhenOffered_data()
    {
        QTest::addColumn<bool>("session");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("made");
        // Only the exact text "true" with a session gives a button. "false", the empty value,
        // markup and 10000 letters t are refused, and so is "true" without a session.
        QTest::newRow("offered") << true << "true" << true;
        QTest::newRow("not offered") << true << "false" << false;
        QTest::newRow("empty") << true << "" << false;
        QTest::newRow("markup") << true << "<b>true</b>" << false;
        QTest::newRow("very long") << true << QString(10000, QLatin1Char('t')) << false;
        QTest::newRow("no session") << false << "true" << false;
    }

    void madeOnlyWhenOffered()
    {
        QFETCH(bool, session);
        QFETCH(QString, value);
        QFETCH(bool, made);
        // values is declared before button, so the configuration outlives the button that reads
        // it.
        const auto values = config(value);
        QStringList steps;
        int asked = 0;
        // The language callback counts its calls, so the test can see when the links' language is
        // asked for.
        MainWindowWebButton button(
            session ? m_Demo.session : nullptr, values.get(),
            [&asked] {
                ++asked;
                return QStringLiteral("de");
            },
            [&steps](const char* step) { steps << QString::fromLatin1(step); }, nullptr);
        // The step callback is told "web button" only when the button is made; otherwise it is
        // never called.
        QCOMPARE(steps, made ? QStringList{QStringLiteral("web button")} : QStringList());
        QCOMPARE(bool(button.uiHelper()), made);
        // When the button is made, handler() is the session's own handler object; otherwise it is
        // null.
        QCOMPARE(button.handler(), made ? static_cast<QObject*>(m_Demo.session->webButtonHandler()) : nullptr);
        // The links come in the user's language, asked again on a change.
        QCOMPARE(asked, made ? 1 : 0);
        button.languageChanged();
        // Worked count: one call at construction plus one on languageChanged gives 2 when made;
        // with nothing made, neither step asks, so the count stays 0.
        QCOMPARE(asked, made ? 2 : 0);
    }

    // A valid session alone is not enough: with a null configuration neither the helper nor the
    // handler is made.
    void withoutConfigurationNothingIsMade()
    {
        MainWindowWebButton button(
            m_Demo.session, nullptr, [] { return QStringLiteral("en"); }, [](const char*) {}, nullptr);
        QVERIFY(!button.uiHelper());
        QVERIFY(!button.handler());
    }

    void roomLinksAreToldOnwards()
    {
        const auto values = config(QStringLiteral("true"));
        MainWindowWebButton button(
            m_Demo.session, values.get(), [] { return QStringLiteral("en"); }, [](const char*) {}, nullptr);
        QVERIFY(button.uiHelper());
        QSignalSpy told(&button, &MainWindowWebButton::tavoLinkClicked);
        // Emitting the helper's signal from outside stands for a click. The button must re-emit it
        // once, with the same link text.
        emit button.uiHelper()->tavoLinkClicked(QStringLiteral("tavo:room?id=1"));
        QCOMPARE(told.size(), 1);
        QCOMPARE(told.first().first().toString(), QStringLiteral("tavo:room?id=1"));
    }
};

QTEST_MAIN(TestMainWindowWebButton)
#include "tst_main_window_web_button.moc"
