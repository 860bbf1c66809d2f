// The "Configure Presence" window over a signed-in demo session: its fixed
// form, the rules document loaded without warnings, the action rows pressed
// on the rendered document, OK saving through the handler (a save error
// shows its text and keeps the window, a save closes it), and the helper's
// texts.

#include "Providers/Factory/factory.h"
#include "Utils/presence_rules_ui_helper.h"
#include "application/ApplicationInfo.h"
#include "libqml/components/presencerules/presence_rules_window.h"
#include "libqml/qml_types.h"
#include "libqml/style/qml_style.h"
#include "libqml/window/qml_view.h"

#include "demo_session.h"
#include "ui_driver.h"

#include <Vyx/Service/Script.h>
#include <Vyx/Services/PresenceRulesHandler.h>

#include <QAbstractItemModelTester>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QQuickItem>
#include <QtTest>

using Vyx::Services::PresenceRulesHandler;

namespace {

QStringList g_Warnings;
QtMessageHandler g_Previous = nullptr;

void collectWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg
        && (message.contains(QLatin1String("qml")) || message.contains(QLatin1String("QML"))
            || message.contains(QLatin1String("TypeError")) || message.contains(QLatin1String("Binding loop"))))
        g_Warnings << message;
    if (g_Previous)
        g_Previous(type, context, message);
}

} // namespace

class TestPresenceRulesWindow : public QObject
{
    Q_OBJECT

private:
    TestSupport::DemoSignIn m_Demo;
    Providers::Factory* m_Factory = nullptr;
    QML::Style* m_Theme = nullptr;
    PresenceRulesHandler* m_Handler = nullptr;
    std::unique_ptr<QAbstractItemModelTester> m_Tester;

    void run() { m_Demo.service->scheduler()->runUntilIdle(); }

    bool play(const QString& line)
    {
        Vyx::Service::Script script(m_Demo.service);
        QString error;
        const bool ok = script.run(line, nullptr, &error);
        if (!ok)
            qWarning() << error;
        run();
        return ok;
    }

    // A window over fetched rules, shown.
    QPointer<QML::PresenceRulesWindow> openWindow(Providers::Factory* factory)
    {
        auto* window = new QML::PresenceRulesWindow(m_Handler, factory, Utils::WindowContext(nullptr, m_Theme));
        m_Handler->requestPresenceRules();
        run();
        window->showAndActivate();
        (void)QTest::qWaitFor([this] { return m_Handler->transactionState() == PresenceRulesHandler::Fetched; });
        return window;
    }

private slots:
    void initTestCase()
    {
        ApplicationInfo::initResources();
        registerQmlTypes();
        m_Theme = new QML::Style(this);
        g_Previous = qInstallMessageHandler(collectWarnings);
    }

    void init()
    {
        g_Warnings.clear();
        m_Demo = TestSupport::signInToDemoService(this, QStringLiteral("alice@demo.tavo"));
        QVERIFY(m_Demo.session);
        m_Factory = new Providers::Factory(m_Demo.session, m_Demo.session->contactsManager(), nullptr, nullptr,
                                           Utils::WindowContext(nullptr, m_Theme));
        m_Handler = new PresenceRulesHandler(m_Demo.session, m_Demo.session);
        m_Tester = std::make_unique<QAbstractItemModelTester>(m_Handler->rulesModel(),
                                                              QAbstractItemModelTester::FailureReportingMode::QtTest);
    }

    void cleanup()
    {
        m_Tester.reset();
        delete m_Factory;
        m_Factory = nullptr;
        delete m_Handler;
        m_Handler = nullptr;
        QVERIFY2(g_Warnings.isEmpty(), qPrintable(g_Warnings.join(QLatin1Char('\n'))));
    }

    // The form: fixed at 420 by 260, the title, the buttons,
    // OK disabled until there is something to save; the document is there.
    void formAndDocument()
    {
        QPointer<QML::PresenceRulesWindow> window
            = new QML::PresenceRulesWindow(m_Handler, m_Factory, Utils::WindowContext(nullptr, m_Theme));
        QCOMPARE(m_Handler->transactionState(), int(PresenceRulesHandler::None));
        QCOMPARE(window->windowTitle(), QStringLiteral("Configure Presence"));
        QCOMPARE(window->objectName(), QStringLiteral("PresenceRulesDialog"));
        // Not resizable: held at 420 by 260.
        QVERIFY(!window->isResizable());
        QCOMPARE(window->minimumSize(), QSize(420, 260));
        QCOMPARE(window->maximumSize(), QSize(420, 260));
        QCOMPARE(window->saveButton()->text(), QStringLiteral("OK"));
        QCOMPARE(window->cancelButton()->text(), QStringLiteral("Cancel"));
        QVERIFY(window->cancelButton()->isDefault());
        QVERIFY(!window->saveButton()->isEnabled());
        QCOMPARE(window->rulesView()->size(), QSize(400, 180));
        QVERIFY(window->rulesView()->rootObject());
        QCOMPARE(window->statusText()->text(), QString());
        // Cancel closes it.
        window->showAndActivate();
        QTest::mouseClick(window->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(window.isNull());
    }

    // The states are listed with their presence texts; a click on an action
    // row chooses it, the forwarding number is typed, and OK saves.
    void chooseForwardingAndSave()
    {
        QPointer<QML::PresenceRulesWindow> window = openWindow(m_Factory);
        QML::View* view = window->rulesView();
        QTRY_VERIFY(TestSupport::findItem(view, QStringLiteral("ruleRow_3")));
        QTRY_COMPARE(TestSupport::findItem(view, QStringLiteral("ruleState_1"))->property("text").toString(),
                     QStringLiteral("Busy"));
        QCOMPARE(TestSupport::findItem(view, QStringLiteral("ruleState_0"))->property("text").toString(),
                 QStringLiteral("Available"));
        QCOMPARE(TestSupport::findItem(view, QStringLiteral("actionText_2"))->property("text").toString(),
                 QStringLiteral("Silent Alert Mode"));
        PRESS(view, "ruleRow_1");
        QTRY_COMPARE(TestSupport::findItem(view, QStringLiteral("selectedState"))->property("text").toString(),
                     QStringLiteral("Busy"));
        PRESS(view, "actionChoice_1");
        QCOMPARE(m_Handler->rulesModel()->rule(1)->action(), 1);
        QVERIFY(!window->saveButton()->isEnabled()); // no number yet
        TYPE_INTO(view, "forwardNumber_1", "+1555abc0123<b>");
        // The field takes only what its expression allows.
        QTRY_VERIFY(window->saveButton()->isEnabled());
        const QString typed = m_Handler->rulesModel()->rule(1)->param();
        QVERIFY2(!typed.contains(QLatin1Char('a')) && !typed.contains(QLatin1Char('<')), qPrintable(typed));
        QVERIFY(typed.startsWith(QLatin1String("+1555")));

        QTest::mouseClick(window->saveButton(), Qt::LeftButton);
        run();
        QTRY_VERIFY(window.isNull());
        QVERIFY(play(QStringLiteral("expect rule 2 forward")));
    }

    // A save error shows its text and keeps the window; the next OK saves
    // and closes it.
    void saveErrorThenSuccess()
    {
        QPointer<QML::PresenceRulesWindow> window = openWindow(m_Factory);
        QML::View* view = window->rulesView();
        QTRY_VERIFY(TestSupport::findItem(view, QStringLiteral("ruleRow_2")));
        PRESS(view, "ruleRow_2");
        PRESS(view, "actionChoice_2");
        QTRY_VERIFY(window->saveButton()->isEnabled());
        QVERIFY(play(QStringLiteral("rules-fail save 500 \"<b>down</b>\"")));
        QTest::mouseClick(window->saveButton(), Qt::LeftButton);
        run();
        QTRY_COMPARE(m_Handler->transactionState(), int(PresenceRulesHandler::ErrorSaving));
        QVERIFY(window);
        QCOMPARE(window->statusText()->text(),
                 QStringLiteral("Unable to save set presence rules. Please try again later."));
        QCOMPARE(window->statusText()->textFormat(), Qt::PlainText);
        // The editor is off after an error; the handler's state changes
        // back by a new fetch.
        QVERIFY(!window->saveButton()->isEnabled());
        m_Handler->setPresenceRules();
        run();
        QTRY_VERIFY(window.isNull());
        QVERIFY(play(QStringLiteral("expect rule 4 voicemail")));
    }

    // A load error shows its text and the editor stays off.
    void loadError()
    {
        QVERIFY(play(QStringLiteral("rules-fail load 503 \"busy\"")));
        QPointer<QML::PresenceRulesWindow> window
            = new QML::PresenceRulesWindow(m_Handler, m_Factory, Utils::WindowContext(nullptr, m_Theme));
        m_Handler->requestPresenceRules();
        run();
        QTRY_COMPARE(m_Handler->transactionState(), int(PresenceRulesHandler::ErrorFetching));
        QCOMPARE(window->statusText()->text(),
                 QStringLiteral("Unable to load presence rules. Please try again later."));
        QVERIFY(!window->saveButton()->isEnabled());
        delete window.data();
    }

    // Without a presence helper the states have no text.
    void noPresenceHelperGivesAnEmptyText()
    {
        QML::PresenceRulesWindow window(m_Handler, nullptr, Utils::WindowContext(nullptr, m_Theme));
        for (int state : {0, 2, 4, 5, 3, -1})
            QCOMPARE(window.getPresenceStateAsString(state), QString());
        QML::PresenceRulesWindow withHelper(m_Handler, m_Factory, Utils::WindowContext(nullptr, m_Theme));
        QCOMPARE(withHelper.getPresenceStateAsString(4), QStringLiteral("Away"));
        QCOMPARE(withHelper.getPresenceStateAsString(5), QStringLiteral("Offline"));
    }

    void helperTexts_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("hasParam");
        QTest::newRow("no rules") << 0 << "No rules" << false;
        QTest::newRow("forward") << 1 << "Forward to" << true;
        QTest::newRow("silent alert") << 2 << "Silent Alert Mode" << false;
        QTest::newRow("3") << 3 << QString() << false;
        QTest::newRow("-1") << -1 << QString() << false;
    }

    void helperTexts()
    {
        QFETCH(int, action);
        QFETCH(QString, text);
        QFETCH(bool, hasParam);
        Utils::PresenceRulesUiHelper helper;
        QCOMPARE(helper.getTextForPresnceRulesAction(action), text);
        QCOMPARE(helper.presnceRulesActionHasParam(action), hasParam);
    }

    void statusTexts_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("text");
        QTest::newRow("save error") << 4 << "Unable to save set presence rules. Please try again later.";
        QTest::newRow("load error") << 5 << "Unable to load presence rules. Please try again later.";
        QTest::newRow("saved") << 2 << QString();
        QTest::newRow("none") << 0 << QString();
    }

    void statusTexts()
    {
        QFETCH(int, state);
        QFETCH(QString, text);
        QCOMPARE(Utils::PresenceRulesUiHelper().getStatusText(state), text);
    }
};

QTEST_MAIN(TestPresenceRulesWindow)
#include "tst_presence_rules_window.moc"
