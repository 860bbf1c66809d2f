// Where a communication's call can go, over calls of the embedded service:
// the other calls as transfer and conference targets (their texts plain
// and short), an executive call's executives, when "New" may be offered,
// and no target at all without a controller, a session or a call.
#include "libqml/components/communicationswindow/communications_call_targets.h"

#include "demo_credentials.h"

#include <Vyx/Client.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/MediaEngine/Call.h>
#include <Vyx/Service/Clock.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Script.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QAction>
#include <QMenu>
#include <QtTest>

#include <memory>

using Utils::Actions::CommunicationsCallTargets;
using Vyx::Controllers::CommsSessionController;
using Vyx::Controllers::CommunicationSession;

namespace {

// Alice signed in to the embedded service with answered calls from the
// given parties (and, for an executive call, the executives named).
struct Calls
{
    // The clock and service are children of owner. Members are destroyed in reverse order, so
    // client and script go before owner takes the service with it.
    QObject owner;
    Vyx::Service::Service* service = nullptr;
    std::unique_ptr<Vyx::Service::Script> script;
    std::unique_ptr<Vyx::Client> client;

    // It returns false if sign-in, an executive script line, or the session count fails. Otherwise
    // every call has been answered and the scheduler is idle.
    bool start(const QStringList& parties, const QStringList& executives = {}, const QString& callFor = {})
    {
        auto* clock = new Vyx::Service::ManualClock(&owner);
        Vyx::Service::DemoData data = Vyx::Service::DemoData::builtIn();
        // For an executive call, alice's built-in executives are cleared, so the only executives
        // are those the script adds.
        if (!callFor.isEmpty()) {
            for (Vyx::Service::Account& account : data.accounts)
                if (account.user == QLatin1String("alice@demo.tavo"))
                    account.executives.clear();
        }
        service = new Vyx::Service::Service(data, Vyx::Service::Timing::immediate(), &owner, clock);
        script = std::make_unique<Vyx::Service::Script>(service);
        client = std::make_unique<Vyx::Client>(nullptr, nullptr, QString(), service);
        if (!client->signin(TestSupport::credentialsFor(QStringLiteral("alice@demo.tavo")), nullptr,
                            QStringLiteral("demo.tavo"), nullptr))
            return false;
        service->scheduler()->runUntilIdle();
        for (const QString& executive : executives) {
            QString error;
            // A failing "executive <name>" line ends the setup with false, and the error text is
            // dropped.
            if (!script->run(QStringLiteral("executive ") + executive, nullptr, &error))
                return false;
        }
        for (const QString& party : parties) {
            // With callFor set, each incoming call carries an "executive" entry naming that
            // address.
            if (callFor.isEmpty())
                script->incomingCall(party);
            else
                script->incomingCall(party, false, QString(), {{QStringLiteral("executive"), callFor}});
        }
        service->scheduler()->runUntilIdle();
        // There must be one session per party; a missing controller or any other count fails the
        // setup.
        if (!controller() || controller()->getSessions().size() != parties.size())
            return false;
        for (CommunicationSession* each : controller()->getSessions())
            each->acceptCall();
        service->scheduler()->runUntilIdle();
        return true;
    }
    // This assumes a signed-in current session. It is used only after start() succeeded.
    CommsSessionController* controller() const { return client->currentSession()->commsSessionController(); }
    Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> contacts() const
    {
        return client->currentSession()->contactsManager();
    }
    // The index is in the controller's session order. Index 0 is bob's call and index 1 frank's,
    // as otherCallsAreTargets relies on.
    CommunicationSession* session(int i) const { return controller()->getSessions().at(i); }
};

// A separator shows as "-". Any other action shows as its text, a space and its data as a string,
// so "Frank Fischer 29" is the text "Frank Fischer" with data "29".
QStringList shown(const QList<QAction*>& actions)
{
    QStringList out;
    for (const QAction* action : actions)
        out << (action->isSeparator() ? QStringLiteral("-")
                                      : action->text() + QLatin1Char(' ') + action->data().toString());
    return out;
}

} // namespace

class TestCommsCallTargets : public QObject
{
    Q_OBJECT

private slots:
    void menuText_data();
    void menuText();
    void otherCallsAreTargets_data();
    void otherCallsAreTargets();
    void noTargetsWithoutACall_data();
    void noTargetsWithoutACall();
    void executivesAreTheTransferTargets();
    void offersNew_data();
    void offersNew();
    void ownAddress();
};

// Rows: "&" is doubled and tags are stripped. A run of control characters, tabs or line breaks
// becomes one space, so "\t\x01\x1b" gives a single space before "[31m". Blank text trims to "".
void TestCommsCallTargets::menuText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain") << "Bob Baker"
                           << "Bob Baker";
    QTest::newRow("ampersand doubled") << "Bob & Co"
                                       << "Bob && Co";
    QTest::newRow("markup to plain text") << "<b>Bob</b> & <i>Co</i>"
                                          << "Bob && Co";
    QTest::newRow("control characters and lines") << "Bob\nBaker\t\x01\x1b[31m\u2028x"
                                                  << "Bob Baker [31m x";
    QTest::newRow("80 characters stay") << QString(80, QLatin1Char('x')) << QString(80, QLatin1Char('x'));
    // Eighty characters is the limit: 81 become 79 characters plus an ellipsis, which is 80 again.
    QTest::newRow("81 are cut") << QString(81, QLatin1Char('x')) << QString(79, QLatin1Char('x')) + QChar(0x2026);
    QTest::newRow("blank") << " \t "
                           << "";
}

void TestCommsCallTargets::menuText()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(CommunicationsCallTargets::menuText(text), shown);
}

void TestCommsCallTargets::otherCallsAreTargets_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("otherName");
    QTest::addColumn<QStringList>("expected");
    // The number after the name is the action's data, and it differs between the two kinds.
    QTest::newRow("transfer") << int(CommunicationsCallTargets::Transfer) << "Frank Fischer"
                              << QStringList{QStringLiteral("Frank Fischer 29")};
    QTest::newRow("conference") << int(CommunicationsCallTargets::Conference) << "Frank Fischer"
                                << QStringList{QStringLiteral("Frank Fischer 28")};
    QTest::newRow("markup in the name") << int(CommunicationsCallTargets::Conference) << "<b>Frank</b> & Co"
                                        << QStringList{QStringLiteral("Frank && Co 28")};
    // A 10000-character name is cut the same way as in menuText: 79 characters, the ellipsis, then
    // the data.
    QTest::newRow("huge name") << int(CommunicationsCallTargets::Transfer) << QString(10000, QLatin1Char('f'))
                               << QStringList{QString(79, QLatin1Char('f')) + QChar(0x2026) + QStringLiteral(" 29")};
}

void TestCommsCallTargets::otherCallsAreTargets()
{
    QFETCH(int, kind);
    QFETCH(QString, otherName);
    QFETCH(QStringList, expected);
    Calls calls;
    QVERIFY(calls.start({QStringLiteral("sip:bob@demo.tavo"), QStringLiteral("sip:frank@demo.tavo")}));
    CommunicationSession* first = calls.session(0);
    CommunicationSession* other = calls.session(1);
    QVERIFY(other->getContact());
    // The other call's contact is renamed, so its display name is what the target's text is built
    // from.
    other->getContact()->setDisplayName(otherName);
    const CommunicationsCallTargets targets(calls.contacts(), calls.controller());
    QMenu parent;
    // Only frank's call is offered as a target for bob's; the session passed in is never its own
    // target.
    const QList<QAction*> made = targets.targets(&parent, first, CommunicationsCallTargets::Kind(kind));
    QCOMPARE(shown(made), expected);
    for (QAction* action : made) {
        QCOMPARE(action->parent(), &parent);
        // Each action carries both calls' peer addresses as properties under the controller's
        // originator and destination keys.
        QCOMPARE(action->property(CommsSessionController::getOriginatorKey()).toString(), first->getPeerAddress());
        QCOMPARE(action->property(CommsSessionController::getDestinationKey()).toString(), other->getPeerAddress());
    }
    // The other call ended: no target is left.
    other->endCall();
    calls.service->scheduler()->runUntilIdle();
    // The same targets object, asked again, reflects the ended call, so targets are computed on
    // each call.
    QVERIFY(targets.targets(&parent, first, CommunicationsCallTargets::Kind(kind)).isEmpty());
}

void TestCommsCallTargets::noTargetsWithoutACall_data()
{
    QTest::addColumn<bool>("withController");
    QTest::addColumn<bool>("withSession");
    QTest::addColumn<bool>("callEnded");
    QTest::newRow("no controller") << false << true << false;
    QTest::newRow("no session") << true << false << false;
    QTest::newRow("the session's call ended") << true << true << true;
}

void TestCommsCallTargets::noTargetsWithoutACall()
{
    QFETCH(bool, withController);
    QFETCH(bool, withSession);
    QFETCH(bool, callEnded);
    Calls calls;
    QVERIFY(calls.start({QStringLiteral("sip:bob@demo.tavo"), QStringLiteral("sip:frank@demo.tavo")}));
    CommunicationSession* first = calls.session(0);
    if (callEnded) {
        first->endCall();
        calls.service->scheduler()->runUntilIdle();
    }
    // Each row removes one thing: the controller, the session, or a live call. Any one of these
    // leaves no target of either kind.
    const CommunicationsCallTargets targets(calls.contacts(), withController ? calls.controller() : nullptr);
    QMenu parent;
    for (auto kind : {CommunicationsCallTargets::Transfer, CommunicationsCallTargets::Conference})
        QVERIFY(targets.targets(&parent, withSession ? first : nullptr, kind).isEmpty());
}

void TestCommsCallTargets::executivesAreTheTransferTargets()
{
    Calls calls;
    // One call comes from a number and is made for carol. erin and carol are added as executives,
    // so both are offered.
    QVERIFY(calls.start({QStringLiteral("sip:5550100@demo.tavo")}, {QStringLiteral("erin"), QStringLiteral("carol")},
                        QStringLiteral("sip:carol@demo.tavo")));
    CommunicationSession* session = calls.session(0);
    QVERIFY(session->getCall()->isExecutiveCall());
    const CommunicationsCallTargets targets(calls.contacts(), calls.controller());
    QMenu menu;
    // In a menu: the call's own executive first, set off from the others.
    QCOMPARE(shown(targets.targets(&menu, session, CommunicationsCallTargets::Transfer)),
             (QStringList{QStringLiteral("Carol Chen sip:carol@demo.tavo"), QStringLiteral("-"),
                          QStringLiteral("Erin Ellis sip:erin@demo.tavo"), QStringLiteral("-")}));
    // Elsewhere, without separators.
    QWidget plain;
    QCOMPARE(shown(targets.targets(&plain, session, CommunicationsCallTargets::Transfer)),
             (QStringList{QStringLiteral("Carol Chen sip:carol@demo.tavo"),
                          QStringLiteral("Erin Ellis sip:erin@demo.tavo")}));
    // Without contacts there are no executives to offer.
    const CommunicationsCallTargets blind(Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts>(), calls.controller());
    QVERIFY(blind.targets(&menu, session, CommunicationsCallTargets::Transfer).isEmpty());
}

void TestCommsCallTargets::offersNew_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("withController");
    QTest::addColumn<bool>("withSession");
    QTest::addColumn<bool>("alwaysNew");
    QTest::addColumn<bool>("offered");
    const int transfer = CommunicationsCallTargets::Transfer;
    const int conference = CommunicationsCallTargets::Conference;
    // "Always new" makes up for a missing controller in the conference row. It does not make up
    // for a missing session in the transfer row.
    QTest::newRow("conference, no other conference") << conference << true << true << false << true;
    QTest::newRow("conference, always new") << conference << false << true << true << true;
    QTest::newRow("conference, no controller") << conference << false << true << false << false;
    QTest::newRow("transfer of an answered call") << transfer << true << true << false << true;
    QTest::newRow("transfer, no session") << transfer << true << false << true << false;
}

void TestCommsCallTargets::offersNew()
{
    QFETCH(int, kind);
    QFETCH(bool, withController);
    QFETCH(bool, withSession);
    QFETCH(bool, alwaysNew);
    QFETCH(bool, offered);
    Calls calls;
    QVERIFY(calls.start({QStringLiteral("sip:bob@demo.tavo"), QStringLiteral("sip:frank@demo.tavo")}));
    const CommunicationsCallTargets targets(calls.contacts(), withController ? calls.controller() : nullptr);
    CommunicationSession* session = withSession ? calls.session(0) : nullptr;
    QCOMPARE(targets.offersNew(session, CommunicationsCallTargets::Kind(kind), alwaysNew), offered);
}

void TestCommsCallTargets::ownAddress()
{
    Calls calls;
    QVERIFY(calls.start({QStringLiteral("sip:bob@demo.tavo")}));
    const CommunicationsCallTargets targets(calls.contacts(), calls.controller());
    // Contact 0 of the signed-in contacts is alice's own, and ownAddress() returns its Sip
    // property.
    const Vyx::Contacts::ContactPtr own = calls.contacts()->getContact(0);
    QVERIFY(own);
    QCOMPARE(targets.ownAddress(), own->getProperty(Vyx::Contacts::Properties::Sip).toString());
    QVERIFY(targets.ownAddress().contains(QStringLiteral("alice")));
    // With neither contacts nor a controller, the own address is empty.
    const CommunicationsCallTargets none(Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts>(), nullptr);
    QCOMPARE(none.ownAddress(), QString());
}

QTEST_MAIN(TestCommsCallTargets)
#include "tst_comms_call_targets.moc"
