// The links a session has and its link sub-sessions: those of its back end,
// and SIP where the application settings route its calls to a registrar.
#include "stub_session.h"

#include <Vyx/Backend/Protocol.h>
#include <Vyx/Sessions/SessionRoutes.h>
#include <Vyx/Sessions/SubSession.h>
#include <Vyx/Settings.h>

#include <QtTest>

using Vyx::Sessions::SessionRoutes;
using Vyx::Sessions::SubSession;

namespace {
// A session whose links are fixed at construction; it always answers true to setLinkStarted and
// records each (kind, started) request in order in asked.
class LinkSession : public TestSupport::StubSession
{
public:
    explicit LinkSession(QList<int> links)
        : m_Links(std::move(links))
    {}
    QList<int> subSessionTypes() const override { return m_Links; }
    QString serviceAddress() const override { return QStringLiteral("chat.tavo.test"); }
    bool setLinkStarted(int kind, bool started) override
    {
        asked.append(qMakePair(kind, started));
        return true;
    }
    QList<QPair<int, bool>> asked;

private:
    QList<int> m_Links;
};
} // namespace

class TestSessionRoutes : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each data row and removes sip/registrar from the application settings, so a
    // registrar saved for one row cannot reach the next.
    void cleanup()
    {
        Vyx::Settings settings(Vyx::Settings::Application);
        settings.remove(QStringLiteral("sip/registrar"));
        settings.save();
    }

    // The enabled set is the session's links, plus Sip when a registrar is set and not blank. For
    // example, Xmpp with "sip.tavo.test" gives {Xmpp, Sip}, while "   " leaves only Xmpp. A back
    // end that already has Sip keeps one Sip, since the sorted lists must match exactly.
    void linksAndSubSessions_data()
    {
        QTest::addColumn<QList<int>>("links");
        QTest::addColumn<QString>("registrar");
        QTest::addColumn<QList<int>>("enabled");
        const QList<int> xmpp{SubSession::Xmpp};
        const QList<int> all{SubSession::Sip, SubSession::Xmpp, SubSession::Dapi};
        QTest::newRow("XMPP server, no registrar") << xmpp << "" << xmpp;
        QTest::newRow("XMPP server, a registrar")
            << xmpp << "sip.tavo.test" << QList<int>{SubSession::Xmpp, SubSession::Sip};
        QTest::newRow("a back end with its own calls") << all << "sip.tavo.test" << all;
        QTest::newRow("blank registrar") << xmpp << "   " << xmpp;
        QTest::newRow("no links") << QList<int>() << "" << QList<int>();
    }

    void linksAndSubSessions()
    {
        QFETCH(QList<int>, links);
        QFETCH(QString, registrar);
        QFETCH(QList<int>, enabled);
        // An empty registrar writes nothing, so the key stays absent after cleanup; the blank row
        // does write its spaces.
        if (!registrar.isEmpty()) {
            Vyx::Settings settings(Vyx::Settings::Application);
            settings.setValue(QStringLiteral("sip/registrar"), registrar);
            QVERIFY(settings.save());
        }
        LinkSession session(links);
        QList<int> found = SessionRoutes::links(session);
        // The order of links() is not part of the rule, so both sides are sorted before the
        // comparison.
        std::sort(found.begin(), found.end());
        QList<int> expected = enabled;
        std::sort(expected.begin(), expected.end());
        QCOMPARE(found, expected);

        QObject owner;
        // There are always three sub-sessions, Sip, Xmpp and Dapi in that order, each parented to
        // owner and enabled only when its kind is in the link set. The "no links" row still gets
        // all three, each disabled.
        const QList<SubSession*> subs = SessionRoutes::subSessions(&session, &owner);
        QCOMPARE(subs.size(), 3);
        for (SubSession* sub : subs) {
            QCOMPARE(sub->parent(), &owner);
            QCOMPARE(sub->isEnabled(), expected.contains(sub->getType()));
        }
        QCOMPARE(subs.at(0)->getType(), int(SubSession::Sip));
        QCOMPARE(subs.at(1)->getType(), int(SubSession::Xmpp));
        QCOMPARE(subs.at(2)->getType(), int(SubSession::Dapi));
    }

    void noConnectionNoSubSessions()
    {
        QObject owner;
        // A null session gives no list and leaves no child objects on owner.
        QVERIFY(SessionRoutes::subSessions(nullptr, &owner).isEmpty());
        QVERIFY(owner.children().isEmpty());
    }
};

QTEST_MAIN(TestSessionRoutes)
#include "tst_session_routes.moc"
