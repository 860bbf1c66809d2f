// The main window's dial pad on its own, over a signed-in demo session: what
// it makes with and without a session or the factory, the number typed as
// the number its buttons dial, and its call actions (only with a number,
// only the ones it offers).

#include "Providers/Factory/factory.h"
#include "application/ApplicationInfo.h"
#include "libqml/components/mainwindow/list_selections.h"
#include "libqml/components/mainwindow/main_window_dial_pad.h"
#include "libqml/qml_types.h"
#include "libqml/style/qml_style.h"

#include "demo_session.h"

#include <Vyx/Actions/Action.h>
#include <Vyx/Actions/SourceComposite.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Controllers/CommsSessionController.h>

#include <QAbstractItemModelTester>
#include <QtTest>

using QML::ListSelections;
using QML::MainWindowDialPad;

// All rows share one demo session, factory and style made in initTestCase, so that slot must
// succeed first; each row makes its own pad and selection list.
class TestMainWindowDialPad : public QObject
{
    Q_OBJECT

private:
    // Its session and service outlive every row, which is why callActionsNeedANumber closes the
    // calls it placed before the next row runs.
    TestSupport::DemoSignIn m_Demo;
    Providers::Factory* m_Factory = nullptr;
    QML::Style* m_Theme = nullptr;

    // Reads the Address property of the pad's dial contact, the number its buttons would call; it
    // dereferences dialContact(), so it is used only with a pad given both a session and a
    // factory.
    static QString dialled(const MainWindowDialPad& pad)
    {
        return pad.dialContact()->getProperty(Vyx::Contacts::Properties::Address).toString();
    }

private slots:
    void initTestCase()
    {
        ApplicationInfo::initResources();
        registerQmlTypes();
        m_Theme = new QML::Style(this);
        // If sign-in yields no session, QVERIFY ends initTestCase here, so the factory below is
        // never built over a null session.
        m_Demo = TestSupport::signInToDemoService(this, QStringLiteral("alice@demo.tavo"));
        QVERIFY(m_Demo.session);
        // The factory shares the session's contacts manager and gets a window context that carries
        // the theme but no parent window.
        m_Factory = new Providers::Factory(m_Demo.session, m_Demo.session->contactsManager(), nullptr, nullptr,
                                           Utils::WindowContext(nullptr, m_Theme));
    }

    void madeOnlyWithSessionAndFactory_data()
    {
        QTest::addColumn<bool>("session");
        QTest::addColumn<bool>("factory");
        // The four rows cover each combination of the two flags; only the first gives the pad
        // both.
        QTest::newRow("signed in") << true << true;
        QTest::newRow("no factory") << true << false;
        QTest::newRow("no session") << false << true;
        QTest::newRow("nothing") << false << false;
    }

    void madeOnlyWithSessionAndFactory()
    {
        QFETCH(bool, session);
        QFETCH(bool, factory);
        QObject window;
        ListSelections selections(nullptr, &window);
        QStringList made;
        // The callback records each step name the pad reports while it is built: a whole pad
        // reports exactly one step and a partial one reports none.
        MainWindowDialPad pad(
            session ? m_Demo.session : nullptr, factory ? m_Factory : nullptr, &selections,
            [&made](const char* step) { made << QString::fromLatin1(step); }, &window);
        const bool whole = session && factory;
        QCOMPARE(made, whole ? QStringList{QStringLiteral("dialpad buttons model")} : QStringList());
        QCOMPARE(bool(pad.dialContact()), whole);
        QCOMPARE(bool(pad.buttonsModel()), whole);
        QCOMPARE(bool(pad.actionsProvider()), whole);
        if (!whole) {
            // Without them a number is kept and nothing is dialled.
            pad.setLastDialedNumber(QStringLiteral("5550100"));
            QCOMPARE(pad.lastDialedNumber(), QStringLiteral("5550100"));
            QVERIFY(!pad.triggerAction(Vyx::Actions::Action::Call));
            return;
        }
        // The testers check each model's consistency for as long as they live, which is until this
        // row returns.
        QAbstractItemModelTester buttons(pad.buttonsModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester provider(pad.actionsProvider(),
                                          QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The number is dialled through a temporary contact, not one taken from the contacts list.
        QVERIFY(pad.dialContact()->isTemporary());
        // Only the call actions are offered: call, call from the phone,
        // video call.
        QVERIFY(pad.buttonsModel()->rowCount() <= 3);
    }

    void numberTypedIsWhatTheButtonsDial_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("dialled");
        QTest::addColumn<int>("sources");
        // The sources column is the number of sources the selections' contact composite holds
        // afterwards: 1 for any text typed, 0 for empty. Only a real number is dialled, with its
        // spaces dropped, so "+1 555 0106" dials "+15550106".
        QTest::newRow("a number") << "+1 555 0106"
                                  << "+15550106" << 1;
        QTest::newRow("not a number: kept, nothing to dial") << "abc"
                                                             << "" << 1;
        QTest::newRow("markup") << "<b>1</b>"
                                << "" << 1;
        // Control characters and a 5000-digit string are kept as typed but leave nothing to dial.
        QTest::newRow("control characters") << QStringLiteral("555\x01\x7f") << "" << 1;
        QTest::newRow("very long") << QString(5000, QLatin1Char('9')) << "" << 1;
        QTest::newRow("empty: not added") << ""
                                          << "" << 0;
    }

    void numberTypedIsWhatTheButtonsDial()
    {
        QFETCH(QString, number);
        QFETCH(QString, dialled);
        QFETCH(int, sources);
        // The selections list has no parent, and the sources counted below come only from typing
        // the number.
        ListSelections selections(m_Demo.session, nullptr);
        MainWindowDialPad pad(
            m_Demo.session, m_Factory, &selections, [](const char*) {}, nullptr);
        // In every row the text is kept as typed, even when the dial address ends up empty.
        pad.setLastDialedNumber(number);
        QCOMPARE(pad.lastDialedNumber(), number);
        QCOMPARE(this->dialled(pad), dialled);
        QCOMPARE(selections.contactComposite()->getSources().size(), sources);
    }

    void callActionsNeedANumber_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<int>("action");
        QTest::addColumn<bool>("triggered");
        // The action column is an int so that ids outside the enum, 99999 and -1, can be passed;
        // only Call with a real number triggers.
        QTest::newRow("call") << "5550100" << int(Vyx::Actions::Action::Call) << true;
        QTest::newRow("call without a number") << "" << int(Vyx::Actions::Action::Call) << false;
        QTest::newRow("call with text") << "abc" << int(Vyx::Actions::Action::Call) << false;
        QTest::newRow("not a call action") << "5550100" << int(Vyx::Actions::Action::Chat) << false;
        QTest::newRow("unknown id") << "5550100" << 99999 << false;
        QTest::newRow("negative id") << "5550100" << -1 << false;
    }

    void callActionsNeedANumber()
    {
        QFETCH(QString, number);
        QFETCH(int, action);
        QFETCH(bool, triggered);
        ListSelections selections(m_Demo.session, nullptr);
        MainWindowDialPad pad(
            m_Demo.session, m_Factory, &selections, [](const char*) {}, nullptr);
        // The counter tallies actionTriggered emissions: a triggered row must emit at least once,
        // and the other rows never.
        int told = 0;
        connect(&pad, &MainWindowDialPad::actionTriggered, this, [&told](Vyx::Actions::ActionData&) { ++told; });
        pad.setLastDialedNumber(number);
        QCOMPARE(pad.triggerAction(action), triggered);
        QCOMPARE(told > 0, triggered);
        // The call placed ends, so that the next row starts afresh.
        m_Demo.service->scheduler()->runUntilIdle();
        // Closing every comms session the controller holds, not just the one this row placed,
        // leaves none behind for the next row.
        for (auto* session : m_Demo.session->commsSessionController()->getSessions())
            session->close();
        // The scheduler runs again so that the closing is processed before this row returns.
        m_Demo.service->scheduler()->runUntilIdle();
    }
};

QTEST_MAIN(TestMainWindowDialPad)
#include "tst_main_window_dial_pad.moc"
