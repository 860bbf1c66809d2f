// A session's link as the banners take it: available or not by its state,
// and the calls banner's words for a calls link the registrar refused.

#include "Models/Banners/link_availability.h"

#include <Vyx/Backend/SipModule.h>
#include <Vyx/Sessions/SubSession.h>

#include <QtTest>

using Models::LinkAvailability;
using Vyx::Sessions::SubSession;

class TestLinkAvailability : public QObject
{
    Q_OBJECT

private slots:
    void availableByState_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("available");
        // Idle, Connecting, Connected and Disconnected count as available; Initializing,
        // Reconnecting, Disconnecting and Failed do not.
        QTest::newRow("idle, never asked") << true << int(SubSession::Idle) << true;
        QTest::newRow("initializing") << true << int(SubSession::Initializing) << false;
        QTest::newRow("connecting") << true << int(SubSession::Connecting) << true;
        QTest::newRow("connected") << true << int(SubSession::Connected) << true;
        QTest::newRow("reconnecting") << true << int(SubSession::Reconnecting) << false;
        QTest::newRow("disconnecting") << true << int(SubSession::Disconnecting) << false;
        QTest::newRow("disconnected") << true << int(SubSession::Disconnected) << true;
        QTest::newRow("failed") << true << int(SubSession::Failed) << false;
        // A link the session does not use counts as available even when it has failed.
        QTest::newRow("failed, not used by the session") << false << int(SubSession::Failed) << true;
    }
    void availableByState()
    {
        QFETCH(bool, enabled);
        QFETCH(int, state);
        QFETCH(bool, available);
        // The second argument says whether the session uses the link, and feeds the "enabled"
        // column.
        SubSession link(SubSession::Sip, enabled);
        link.setState(SubSession::State(state));
        QCOMPARE(LinkAvailability::isAvailable(&link), available);
    }

    // With no link at all, the banners treat the link as available.
    void noLinkIsAvailable() { QVERIFY(LinkAvailability::isAvailable(nullptr)); }

    void callsTextSaysWhenTheRegistrarRefused_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<bool>("refused");
        // Text added after the refusal marker still counts as a refusal.
        QTest::newRow("refused") << int(SubSession::Failed)
                                 << Vyx::Backend::SipModule::refusedCredentials() + " (Unauthorized)" << true;
        QTest::newRow("io error") << int(SubSession::Failed) << "io error" << false;
        // A failure with an empty reason is an ordinary failure, so the network words are used.
        QTest::newRow("no reason") << int(SubSession::Failed) << "" << false;
        // Why it failed goes with the failure.
        QTest::newRow("reconnecting after a refusal")
            << int(SubSession::Reconnecting) << Vyx::Backend::SipModule::refusedCredentials() << false;
    }
    void callsTextSaysWhenTheRegistrarRefused()
    {
        QFETCH(int, state);
        QFETCH(QString, failure);
        QFETCH(bool, refused);
        SubSession sip(SubSession::Sip, true);
        // The reason is given together with the state, so a later state can replace the reason set
        // by an earlier one.
        sip.setState(SubSession::State(state), failure);
        const QString network = QStringLiteral("network words");
        // A refused link replaces the caller's words with the credentials message; in every other
        // case the caller's words pass through unchanged.
        QCOMPARE(LinkAvailability::callsText(&sip, network),
                 refused ? QStringLiteral("Calling is unavailable: the call server refused your user name or password.")
                         : network);
        // Without a link, the network words are returned as they are.
        QCOMPARE(LinkAvailability::callsText(nullptr, network), network);
    }
};

QTEST_MAIN(TestLinkAvailability)
#include "tst_link_availability.moc"
