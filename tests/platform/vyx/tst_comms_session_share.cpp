// The screen sharing of a communication session: which sessions have a
// share handler, the share the share area hands the session, a contact's
// share invitation that names no share (hostile values clear it), and
// leaving the share as its owner, its presenter or a viewer.
#include <Vyx/Backend/Vocabulary/Share.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommsSessionShare.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Webcollab/BrevHandler.h>
#include <Vyx/Webcollab/ShareController.h>
#include <Vyx/Webcollab/WebcollabBase.h>

#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace ShareWords = Vyx::Backend::Vocabulary::Share;
using Vyx::Controllers::CommsSessionController;
using Vyx::Controllers::CommsSessionShare;
using Vyx::Controllers::CommunicationSession;
using Vyx::Webcollab::WebcollabBase;

namespace {

// Serves as both the peer address and the peer name of every session made here.
const QString Bob = QStringLiteral("bob@demo.tavo");

} // namespace

class TestCommsSessionShare : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void shareHandler_data();
    void shareHandler();
    void shareOfTheSession();
    void orphanInvitation_data();
    void orphanInvitation();
    void close_data();
    void close();

private:
    Vyx::Sessions::SessionManagerBase* m_Manager = nullptr;
    CommsSessionController* m_Sessions = nullptr;
};

void TestCommsSessionShare::init()
{
    // These are made again for every test function, so each one starts with a fresh manager and
    // controller.
    m_Manager = new Vyx::Sessions::SessionManagerBase(nullptr, this);
    m_Sessions = new CommsSessionController(m_Manager, {}, this);
}

void TestCommsSessionShare::cleanup()
{
    // Sessions made with the controller as parent are deleted with it, so the tests do not delete
    // them. The controller goes before the manager it was built over.
    delete m_Sessions;
    m_Sessions = nullptr;
    delete m_Manager;
    m_Manager = nullptr;
}

void TestCommsSessionShare::shareHandler_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("controller");
    QTest::addColumn<bool>("handler");

    QTest::newRow("a session of the service") << QStringLiteral("session-1") << true << true;
    QTest::newRow("a chat opened here") << QStringLiteral("local-chat:") + Bob << true << true;
    // A chat room's session keeps the controller but is expected to get no share handler.
    QTest::newRow("a chat room's session") << QStringLiteral("local-room:lobby@conference.demo.tavo") << true << false;
    // Same id as the first row, but this session has no parent controller.
    QTest::newRow("no controller") << QStringLiteral("session-1") << false << false;
}

void TestCommsSessionShare::shareHandler()
{
    QFETCH(QString, id);
    QFETCH(bool, controller);
    QFETCH(bool, handler);

    // Holds the parentless session so it is deleted at the end of the row. With a controller, the
    // parent deletes it in cleanup.
    std::unique_ptr<CommunicationSession> owned;
    CommunicationSession* session = nullptr;
    if (controller) {
        session = new CommunicationSession(id, Bob, Bob, false, {}, m_Sessions);
    } else {
        owned = std::make_unique<CommunicationSession>(id, Bob, Bob, false, Vyx::Contacts::ContactPtr(), nullptr);
        session = owned.get();
    }
    // Only direct children are searched, so the share has to be a child the session itself holds.
    CommsSessionShare* share = session->findChild<CommsSessionShare*>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(share);
    QCOMPARE(bool(share->brevHandler()), handler);
    QCOMPARE(session->getBrevHandler(), share->brevHandler());
    // The handler is the session's, as the windows' documents read it.
    QCOMPARE(session->property("brevHandler").value<QObject*>(), share->brevHandlerObject());
    if (handler)
        QCOMPARE(share->brevHandler()->parent(), session);
    // The share controller comes from the session's controller. Without one, the session reports
    // none.
    QCOMPARE(session->shareController(), controller ? m_Sessions->shareController() : nullptr);
}

void TestCommsSessionShare::shareOfTheSession()
{
    auto* session = new CommunicationSession(QStringLiteral("session-1"), Bob, Bob, false, {}, m_Sessions);
    QSignalSpy changed(session, &CommunicationSession::webCollabChanged);
    QVERIFY(!session->getWebCollab());
    // The share is parented to the session, and the QPointer tracks it so its deletion below can
    // be seen.
    QPointer<WebcollabBase> share = new WebcollabBase(WebcollabBase::Sender{}, session);
    session->setWebCollab(share);
    QCOMPARE(session->getWebCollab(), share.data());
    QCOMPARE(session->property("webcollab").value<QObject*>(), share.data());
    // Going from no share to this one gives exactly one change signal.
    QCOMPARE(changed.size(), 1);
    // The same share again is no change.
    session->setWebCollab(share);
    QCOMPARE(changed.size(), 1);
    // A share that goes is no share any more.
    delete share;
    // The session notices the share's destruction by itself; nothing is set back by hand.
    QVERIFY(!session->getWebCollab());
}

void TestCommsSessionShare::orphanInvitation_data()
{
    QTest::addColumn<QVariant>("invitation");
    QTest::addColumn<bool>("kept");

    // Carries a peer and a name. As the rows below show, only the name decides whether an
    // invitation is kept.
    const QVariantMap named{{QStringLiteral("peer"), Bob}, {QStringLiteral("name"), QStringLiteral("Bob")}};
    QTest::newRow("a named invitation") << QVariant(named) << true;
    QTest::newRow("markup in the name") << QVariant(QVariantMap{{QStringLiteral("name"), QStringLiteral("<b>x</b>")}})
                                        << true;
    // A peer without a name is dropped.
    QTest::newRow("no name") << QVariant(QVariantMap{{QStringLiteral("peer"), Bob}}) << false;
    QTest::newRow("an empty name") << QVariant(QVariantMap{{QStringLiteral("name"), QString()}}) << false;
    // Anything other than a map is dropped, even a list that holds a valid one.
    QTest::newRow("text") << QVariant(QStringLiteral("name")) << false;
    QTest::newRow("a list") << QVariant(QVariantList{named}) << false;
    QTest::newRow("null") << QVariant() << false;
}

void TestCommsSessionShare::orphanInvitation()
{
    QFETCH(QVariant, invitation);
    QFETCH(bool, kept);

    auto* session = new CommunicationSession(QStringLiteral("session-1"), Bob, Bob, false, {}, m_Sessions);
    QSignalSpy changed(session, &CommunicationSession::shareInvitationChanged);
    // As the strip writes it.
    QVERIFY(session->setProperty("orphanShareInvitation", invitation));
    // A kept invitation comes back as the map itself, for example the named row's peer and name.
    QCOMPARE(session->getShareInvitationOrphan(), kept ? QVariant(invitation.toMap()) : QVariant());
    // Dropped values emit nothing and the invitation stays invalid.
    QCOMPARE(changed.size(), kept ? 1 : 0);
    // The strip's "OK" clears a kept one, once.
    session->setShareInvitationOrphan(QVariant());
    QVERIFY(!session->getShareInvitationOrphan().isValid());
    // Clearing an invitation that was never kept emits nothing, so a dropped row ends at zero
    // signals.
    QCOMPARE(changed.size(), kept ? 2 : 0);
}

void TestCommsSessionShare::close_data()
{
    QTest::addColumn<bool>("share");
    QTest::addColumn<QVariantMap>("state");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<int>("stateAfter");
    QTest::addColumn<bool>("shareBit");

    const QString stateKey = ShareWords::Field::State;
    // With no share, nothing is sent and the share bit stays set.
    QTest::newRow("no share") << false << QVariantMap() << QStringList() << -1 << true;
    // The owner sends one stop. The sender below never calls its Done, the share stays in Sharing,
    // and the share bit stays set.
    QTest::newRow("the owner's share") << true
                                       << QVariantMap{{stateKey, int(WebcollabBase::Sharing)},
                                                      {ShareWords::Field::Owner, true}}
                                       << QStringList{ShareWords::Verb::Stop} << int(WebcollabBase::Sharing) << true;
    // A presenter (Holder) is expected to behave like the owner.
    QTest::newRow("the presenter's share")
        << true << QVariantMap{{stateKey, int(WebcollabBase::Sharing)}, {ShareWords::Field::Holder, true}}
        << QStringList{ShareWords::Verb::Stop} << int(WebcollabBase::Sharing) << true;
    // A viewer sends nothing, goes straight to None and loses the share bit.
    QTest::newRow("a viewer") << true << QVariantMap{{stateKey, int(WebcollabBase::ViewingShare)}} << QStringList()
                              << int(WebcollabBase::None) << false;
}

void TestCommsSessionShare::close()
{
    QFETCH(bool, share);
    QFETCH(QVariantMap, state);
    QFETCH(QStringList, sent);
    QFETCH(int, stateAfter);
    QFETCH(bool, shareBit);

    auto* session = new CommunicationSession(QStringLiteral("session-1"), Bob, Bob, false, {}, m_Sessions);
    // Both bits are set so the checks can show that closing the share touches only the share bit.
    session->setState(CommunicationSession::CallMedia | CommunicationSession::ShareMedia);
    QStringList asked;
    WebcollabBase* made = nullptr;
    if (share) {
        // The sender records each verb and never calls its Done callback.
        made = new WebcollabBase(
            [&asked](const QString& verb, const QVariantMap&, const WebcollabBase::Done&) { asked << verb; }, session);
        // Puts the share into the row's state under the id share-1 before the session gets it.
        made->applyState(QStringLiteral("share-1"), state);
        session->setWebCollab(made);
    }
    // As the pane's and the toolbar's documents leave it.
    QVERIFY(QMetaObject::invokeMethod(session, "closeWebcollab"));
    QCOMPARE(asked, sent);
    if (made)
        QCOMPARE(made->getState(), stateAfter);
    QCOMPARE(bool(session->getState() & CommunicationSession::ShareMedia), shareBit);
    QVERIFY(session->getState() & CommunicationSession::CallMedia);
}

// Runs under a full application object.
QTEST_MAIN(TestCommsSessionShare)
#include "tst_comms_session_share.moc"
