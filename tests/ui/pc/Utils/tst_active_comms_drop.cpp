// Drops onto the active communications as the handler carries them out,
// with the sessions of a real embedded service: alice in calls with bob and
// frank. The question box's table (transfer, conference, group, the
// server's transfer flag), each refusal of checkDropAllowed, hostile
// payloads, several items joining at once, the box closing when either call
// ends, and its buttons (a real click) doing the transfer or the conference.

#include "Dialogs/message_window.h"
#include "Utils/Windows/active_comms_drag_drop_handler.h"

#include "demo_world.h"

#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Service/World.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QDialogButtonBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using Dialogs::MessageWindow;
using Utils::ActiveCommsDragDropHandler;
using Vyx::Controllers::CommsSessionController;
using Vyx::Controllers::CommunicationSession;
using Vyx::MediaEngine::CallBasePtr;
using Vyx::Sessions::SessionManagerBase;

// QtTest runs init() before and cleanup() after every slot, and once per row for a slot with a
// _data function, so each row starts with a newly built world, newly signed-in accounts and no
// open boxes.
class TestActiveCommsDrop : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void questionBoxTable_data();
    void questionBoxTable();
    void refusals_data();
    void refusals();
    void hostilePayloadsAskNothing_data();
    void hostilePayloadsAskNothing();
    void severalContactsJoinAtOnce();
    void severalCommunicationsCloseTheirChatsFirst();
    void questionClosesWhenEitherCallEnds_data();
    void questionClosesWhenEitherCallEnds();
    void transferButtonConnectsTheParties();
    void conferenceButtonJoins();
    void groupAddsOnlyWhenPressed_data();
    void groupAddsOnlyWhenPressed();
    void mergeSelections_data();
    void mergeSelections();

private:
    // Static so the static button helpers and the member helpers share one way to reach an
    // account's session controller.
    static CommsSessionController* comms(SessionManagerBase* s) { return TestSupport::DemoWorld::comms(s); }
    // Each step that dials, answers, hangs up or presses a button is followed by run() before its
    // result is read, so that the world can process that step.
    void run() { m_World->run(); }
    // Alice's contact id of an account ("bob").
    int idOf(const QString& name) const;
    // Comma-joined contact ids in the order given. If carol had id 3 and frank id 4, {carol,
    // frank} would give "3,4". A name without a contact puts "-1" in its place.
    QString ids(const QStringList& names) const;
    // Alice in a call with `name`, who answered (or still rings: `answer` false).
    CommunicationSession* callWith(const QString& name, bool answer = true);
    // Each test builds its own handler on alice's controller and contacts manager, with a default
    // WindowContext and no parent. offerTransfer decides whether a Transfer button can be offered.
    std::unique_ptr<ActiveCommsDragDropHandler> handler(bool offerTransfer)
    {
        return std::make_unique<ActiveCommsDragDropHandler>(comms(m_Alice), m_Alice->contactsManager(), offerTransfer,
                                                            Utils::WindowContext(), nullptr);
    }
    // The drop and the box it shows (null for none).
    MessageWindow* drop(ActiveCommsDragDropHandler* h, CommunicationSession* target, const QString& payload,
                        bool contacts);
    static QStringList buttonTexts(MessageWindow* box);
    static QPushButton* button(MessageWindow* box, const QString& text);

    // Owned here and replaced in every init(). The account pointers below are only valid while it
    // lives.
    std::unique_ptr<TestSupport::DemoWorld> m_World;
    SessionManagerBase* m_Alice = nullptr;
    // Account name ("bob", "frank", "carol") to that account's session manager; used to act from
    // the far side.
    QMap<QString, SessionManagerBase*> m_Others;
};

void TestActiveCommsDrop::init()
{
    m_World = std::make_unique<TestSupport::DemoWorld>();
    // A failing QVERIFY in init() returns early, and QtTest then records the test function as
    // failed.
    m_Alice = m_World->signIn(QStringLiteral("alice@demo.tavo"));
    QVERIFY(m_Alice);
    for (const QString& name : {QStringLiteral("bob"), QStringLiteral("frank"), QStringLiteral("carol")}) {
        m_Others.insert(name, m_World->signIn(name + QStringLiteral("@demo.tavo")));
        QVERIFY(m_Others.value(name));
    }
}

void TestActiveCommsDrop::cleanup()
{
    // QApplication::topLevelWidgets() returns a list copy, so deleting each leftover MessageWindow
    // inside the loop is fine; this keeps a box left open by a failed or cancelled row from
    // showing up in the next test.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<MessageWindow*>(widget))
            delete widget;
    // m_Others holds raw pointers into the world, so it is cleared before the world that owns
    // those session managers is reset.
    m_Others.clear();
    m_World.reset();
}

int TestActiveCommsDrop::idOf(const QString& name) const
{
    // The contact is found by its sip address on the demo domain. When no such contact exists the
    // result is -1, and -1 is not a usable id.
    const Vyx::Contacts::ContactPtr contact
        = m_Alice->contactsManager()->getContactByAddress(QStringLiteral("sip:%1@demo.tavo").arg(name), false, false);
    return contact ? contact->getId() : -1;
}

QString TestActiveCommsDrop::ids(const QStringList& names) const
{
    QStringList out;
    for (const QString& name : names)
        out << QString::number(idOf(name));
    return out.join(QLatin1Char(','));
}

CommunicationSession* TestActiveCommsDrop::callWith(const QString& name, bool answer)
{
    // Alice dials first. The callee only has a session after run() has been called.
    comms(m_Alice)->createCall(QStringLiteral("sip:%1@demo.tavo").arg(name));
    run();
    SessionManagerBase* other = m_Others.value(name);
    // Returns null for a name that is not in m_Others, or when the callee never got a session, so
    // callers can QVERIFY the result.
    if (!other || comms(other)->getSessions().isEmpty())
        return nullptr;
    if (answer) {
        // last() and not first(), because the callee may already hold an earlier session. In the
        // group rows, for example, frank is first invited and then called.
        comms(other)->getSessions().last()->acceptCall();
        run();
    }
    // The result is looked up by the callee's contact id. With answer false this is alice's
    // session for a call that is still ringing.
    return comms(m_Alice)->getSession(idOf(name));
}

MessageWindow* TestActiveCommsDrop::drop(ActiveCommsDragDropHandler* h, CommunicationSession* target,
                                         const QString& payload, bool contacts)
{
    // The spy is attached before the drop and read right after it with no waiting. A box therefore
    // counts only if questionShown fires during handleDropOnActiveComm itself.
    QSignalSpy shown(h, &ActiveCommsDragDropHandler::questionShown);
    h->handleDropOnActiveComm(target, payload, contacts);
    // The first emission's first argument is taken as the box. Any later emissions are ignored.
    return shown.isEmpty() ? nullptr : shown.first().at(0).value<MessageWindow*>();
}

QStringList TestActiveCommsDrop::buttonTexts(MessageWindow* box)
{
    QStringList texts;
    for (QAbstractButton* b : box->buttonBox()->buttons())
        texts << b->text();
    // Sorted, so that rows compare the set of buttons regardless of the order the button box lays
    // them out in.
    texts.sort();
    return texts;
}

QPushButton* TestActiveCommsDrop::button(MessageWindow* box, const QString& text)
{
    // Matched by exact visible text. This gives null when no button has that text, or when the
    // match is not a QPushButton.
    for (QAbstractButton* b : box->buttonBox()->buttons())
        if (b->text() == text)
            return qobject_cast<QPushButton*>(b);
    return nullptr;
}

void TestActiveCommsDrop::questionBoxTable_data()
{
    // false stands for a server that does not allow transfer; the rows expect no Transfer button
    // then.
    QTest::addColumn<bool>("offerTransfer");
    // What is dropped: "call frank" (frank's active call), "contact carol"
    // (a contact without a session), "contact frank" (a contact whose
    // session has a call).
    QTest::addColumn<QString>("dropped");
    // The target: bob's call, made a group (someone invited) or the user's
    // own room.
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("buttons");

    // A call dragged onto another answered call, with transfer allowed, offers three choices.
    // Without transfer (next row) only Conference remains.
    QTest::newRow("a call onto a call") << true << "call frank"
                                        << "call"
                                        << "Transfer or Conference"
                                        << "Do you want to transfer Frank Fischer to Bob Baker or start a conference?"
                                        << QStringList{"Cancel", "Conference", "Transfer"};
    QTest::newRow("a call onto a call, no transfer by configuration")
        << false << "call frank"
        << "call"
        << "Conference"
        << "Do you want to start a conference call?" << QStringList{"Cancel", "Conference"};
    QTest::newRow("a contact whose session has a call")
        << true << "contact frank"
        << "call"
        << "Transfer or Conference"
        << "Do you want to transfer Frank Fischer to Bob Baker or start a conference?"
        << QStringList{"Cancel", "Conference", "Transfer"};
    // Carol has no session of her own, so there is nothing to transfer. The question falls back to
    // a conference.
    QTest::newRow("a contact without a call")
        << true << "contact carol"
        << "call"
        << "Conference"
        << "Do you want to start a conference call?" << QStringList{"Cancel", "Conference"};
    // Once the target is already a group, the text names the contact being added.
    QTest::newRow("a contact onto a conference call")
        << true << "contact carol"
        << "group"
        << "Conference"
        << "Add Carol Chen to conference call?" << QStringList{"Cancel", "Conference"};
    // In the own-room text the target's name is wrapped in Unicode isolate marks (U+2068 and
    // U+2069). The expected string must include them to match exactly.
    QTest::newRow("a call onto the own room")
        << true << "call frank"
        << "own room"
        << "Transfer" << QStringLiteral("Do you want to transfer Frank Fischer to \u2068Bob Baker\u2069's Room?")
        << QStringList{"Cancel", "Transfer"};
}

void TestActiveCommsDrop::questionBoxTable()
{
    QFETCH(bool, offerTransfer);
    QFETCH(QString, dropped);
    QFETCH(QString, target);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(QStringList, buttons);
    // Every row starts from an answered call with bob, which is the drop target.
    CommunicationSession* atBob = callWith(QStringLiteral("bob"));
    QVERIFY(atBob);
    if (target == QLatin1String("group")) {
        // Inviting frank is what makes bob's call a group. Frank then answers the invite, so the
        // group has a second member before the drop.
        atBob->addParticipants(QString::number(idOf(QStringLiteral("frank"))), QString());
        run();
        QVERIFY(atBob->isGroup());
        // Frank's invited call is not his session's call here.
        comms(m_Others.value(QStringLiteral("frank")))->getSessions().last()->acceptCall();
        run();
    } else if (target == QLatin1String("own room")) {
        atBob->setMyRoomSession(true, true);
    }
    // In the group row frank's call already exists through the invite, so a separate call to frank
    // is only placed for the other rows. atFrank != atBob confirms it is a distinct session.
    if (dropped.endsWith(QLatin1String("frank")) && target != QLatin1String("group")) {
        CommunicationSession* atFrank = callWith(QStringLiteral("frank"));
        QVERIFY(atFrank);
        QVERIFY(atFrank != atBob);
    }
    auto h = handler(offerTransfer);
    const QString name = dropped.section(QLatin1Char(' '), 1);
    const bool contacts = dropped.startsWith(QLatin1String("contact"));
    // The drag check must accept exactly what is about to be dropped. Otherwise the question box
    // below would be tested for a drag the UI would refuse.
    QVERIFY(h->checkDropAllowed(atBob, QString::number(idOf(name)), contacts));
    MessageWindow* box = drop(h.get(), atBob, QString::number(idOf(name)), contacts);
    QVERIFY(box);
    // QTRY_VERIFY polls, because the box may become visible only after the event loop runs.
    QTRY_VERIFY(box->isVisible());
    QCOMPARE(box->windowTitle(), title);
    QCOMPARE(box->text(), text);
    QCOMPARE(buttonTexts(box), buttons);
    // Not modal; the keyboard starts on Cancel; Cancel does nothing else.
    QVERIFY(!box->isModal());
    QPushButton* cancel = box->buttonBox()->button(QDialogButtonBox::Cancel);
    QVERIFY(cancel);
    // The Transfer button, when there is one, must not be the default. This keeps Enter from
    // starting a transfer.
    QVERIFY(!button(box, QStringLiteral("Transfer")) || !button(box, QStringLiteral("Transfer"))->isDefault());
    QPointer<MessageWindow> guard(box);
    // Session count is snapshotted so Cancel can be shown to neither create nor end a session.
    const int sessions = comms(m_Alice)->getSessions().size();
    QTest::mouseClick(cancel, Qt::LeftButton);
    // The QPointer turns null once the box object is deleted, so this checks that Cancel destroys
    // the box and does not just hide it.
    QTRY_VERIFY(!guard);
    run();
    QCOMPARE(comms(m_Alice)->getSessions().size(), sessions);
    // Either state is accepted. Placing frank's call may have put bob's call on hold, but Cancel
    // must not end it.
    QVERIFY(atBob->getCall()->getCallState() == CallBasePtr::InACall
            || atBob->getCall()->getCallState() == CallBasePtr::OnHold);
}

void TestActiveCommsDrop::refusals_data()
{
    // A key that refusals() switches on to build each scenario. Only "call onto call" and "contact
    // onto call" are expected to be allowed.
    QTest::addColumn<QString>("case_");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("one call onto another") << "call onto call" << true;
    QTest::newRow("no target") << "no target" << false;
    QTest::newRow("onto itself") << "itself" << false;
    QTest::newRow("the target's own contact") << "own contact of target" << false;
    QTest::newRow("the user's own contact 0") << "contact 0" << false;
    QTest::newRow("a communication nobody has") << "no session" << false;
    QTest::newRow("a call still ringing dragged") << "dragged ringing" << false;
    QTest::newRow("onto a call still ringing") << "target ringing" << false;
    QTest::newRow("a room session dragged") << "dragged room" << false;
    QTest::newRow("onto someone else's room") << "other's room" << false;
    QTest::newRow("onto the own room without a call") << "own room without call" << false;
    QTest::newRow("a chat onto a call") << "chat onto call" << false;
    QTest::newRow("a contact onto a call still ringing") << "contact onto ringing" << false;
    QTest::newRow("a contact that cannot be called") << "contact without address" << false;
    QTest::newRow("a contact onto a call") << "contact onto call" << true;
    QTest::newRow("a session that ended during the drag") << "ended during drag" << false;
}

void TestActiveCommsDrop::refusals()
{
    QFETCH(QString, case_);
    QFETCH(bool, allowed);
    auto h = handler(true);
    // The target is left ringing, unanswered, only for the two "ringing" cases. Every other case
    // answers it.
    CommunicationSession* target
        = callWith(QStringLiteral("bob"),
                   case_ != QLatin1String("target ringing") && case_ != QLatin1String("contact onto ringing"));
    QVERIFY(target);
    // By default frank's contact id is dropped as an active communication (contacts false). The
    // cases below change the payload or the flag.
    QString payload = QString::number(idOf(QStringLiteral("frank")));
    bool contacts = false;
    // Cases that need frank to have an answered call of his own before the drop.
    if (case_ == QLatin1String("call onto call") || case_ == QLatin1String("target ringing")
        || case_ == QLatin1String("dragged room") || case_ == QLatin1String("other's room")
        || case_ == QLatin1String("own room without call") || case_ == QLatin1String("ended during drag")) {
        QVERIFY(callWith(QStringLiteral("frank")));
    }
    if (case_ == QLatin1String("dragged ringing"))
        QVERIFY(callWith(QStringLiteral("frank"), false));
    // Frank's answered call is turned into a room session, so the dragged item is a room.
    if (case_ == QLatin1String("dragged room"))
        comms(m_Alice)->getSession(idOf(QStringLiteral("frank")))->setMyRoomSession(true, false);
    if (case_ == QLatin1String("other's room"))
        target->setMyRoomSession(true, false);
    if (case_ == QLatin1String("own room without call")) {
        // The target becomes alice's own room, then its call is ended. The room stays, but without
        // a call.
        target->setMyRoomSession(true, true);
        target->endCall();
        run();
    }
    if (case_ == QLatin1String("chat onto call")) {
        // A chat with frank and no call, so the dragged session has nothing to join.
        comms(m_Alice)->createChat(QStringLiteral("frank@demo.tavo"), QStringLiteral("hello"));
        run();
    }
    // Dropping bob onto bob: as a session this is the target itself; with contacts true it is the
    // target's own contact.
    if (case_ == QLatin1String("itself") || case_ == QLatin1String("own contact of target"))
        payload = QString::number(idOf(QStringLiteral("bob")));
    if (case_ == QLatin1String("own contact of target"))
        contacts = true;
    if (case_ == QLatin1String("contact 0")) {
        payload = QStringLiteral("0");
        contacts = true;
    }
    // Carol has a contact but no session at alice, so as an active-comm payload nothing exists to
    // drag.
    if (case_ == QLatin1String("no session"))
        payload = QString::number(idOf(QStringLiteral("carol")));
    if (case_ == QLatin1String("contact onto call") || case_ == QLatin1String("contact onto ringing")) {
        payload = QString::number(idOf(QStringLiteral("carol")));
        contacts = true;
    }
    if (case_ == QLatin1String("contact without address")) {
        // A contact the user made with a name only.
        Vyx::Contacts::ContactPtr bare = m_Alice->contactsManager()->getContactByAddress(
            QStringLiteral("sip:nobody-at-all@demo.tavo"), false, true);
        QVERIFY(bare);
        // Clearing the Sip property leaves the contact with no address to call.
        bare->setProperty(Vyx::Contacts::Properties::Sip, QString());
        payload = QString::number(bare->getId());
        contacts = true;
    }
    // Only the drag check sees the null target. The drop below still receives the real session.
    QObject* targetObject = case_ == QLatin1String("no target") ? nullptr : target;
    // The drag is first accepted while frank's call is live. Ending it before the second check
    // stands for the drop arriving after the session ended.
    if (case_ == QLatin1String("ended during drag")) {
        QVERIFY(h->checkDropAllowed(targetObject, payload, contacts));
        comms(m_Alice)->getSession(idOf(QStringLiteral("frank")))->endCall();
        run();
    }
    QCOMPARE(h->checkDropAllowed(targetObject, payload, contacts), allowed);
    // The drop asks exactly when the drag was accepted.
    MessageWindow* box = drop(h.get(), target, payload, contacts);
    // The two checks are tied: a box appears if and only if checkDropAllowed accepted the drag.
    QCOMPARE(box != nullptr, allowed);
}

void TestActiveCommsDrop::hostilePayloadsAskNothing_data()
{
    QTest::addColumn<QString>("payload");
    QTest::addColumn<bool>("contacts");
    // Each row must be refused by the drag check and must not open a box, whatever the contacts
    // flag.
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("a comma") << QStringLiteral(",") << false;
    QTest::newRow("an empty id") << QStringLiteral("1,,2") << true;
    QTest::newRow("a negative id") << QStringLiteral("-1") << false;
    QTest::newRow("a word") << QStringLiteral("abc") << true;
    QTest::newRow("markup") << QStringLiteral("<b>2</b>") << false;
    // 99999999999 is larger than the 32-bit int maximum of 2147483647.
    QTest::newRow("an id past the range") << QStringLiteral("99999999999") << false;
    QTest::newRow("control characters") << QStringLiteral("2\n,\t3") << true;
    // 10,001 ids, each a plain positive number, and the row still expects a refusal.
    QTest::newRow("10,001 ids") << [] {
        QStringList many;
        for (int i = 1; i <= 10001; ++i)
            many << QString::number(i);
        return many.join(QLatin1Char(','));
    }() << true;
    // 200000 copies of the digit 7, as one unseparated number.
    QTest::newRow("a huge text") << QString(200000, QLatin1Char('7')) << false;
}

void TestActiveCommsDrop::hostilePayloadsAskNothing()
{
    QFETCH(QString, payload);
    QFETCH(bool, contacts);
    CommunicationSession* atBob = callWith(QStringLiteral("bob"));
    QVERIFY(atBob);
    auto h = handler(true);
    QVERIFY(!h->checkDropAllowed(atBob, payload, contacts));
    QVERIFY(!drop(h.get(), atBob, payload, contacts));
    // After run(), the refused drop must leave bob's call untouched: not a group, still InACall.
    run();
    QVERIFY(!atBob->isGroup());
    QCOMPARE(atBob->getCall()->getCallState(), CallBasePtr::InACall);
}

void TestActiveCommsDrop::severalContactsJoinAtOnce()
{
    CommunicationSession* atBob = callWith(QStringLiteral("bob"));
    QVERIFY(atBob);
    auto h = handler(true);
    const QString payload = ids({QStringLiteral("carol"), QStringLiteral("frank")});
    QVERIFY(h->checkDropAllowed(atBob, payload, true));
    // Two contacts dropped together open no box, yet after run() the call has become a conference.
    QVERIFY(!drop(h.get(), atBob, payload, true));
    run();
    // Both ring at once into the conference, without a question.
    QVERIFY(atBob->isGroup());
    // Each added contact rings exactly once, so neither is invited twice.
    QCOMPARE(comms(m_Others.value(QStringLiteral("carol")))->getSessions().size(), 1);
    QCOMPARE(comms(m_Others.value(QStringLiteral("frank")))->getSessions().size(), 1);
    QVERIFY(atBob->isConferenceCall());
}

void TestActiveCommsDrop::severalCommunicationsCloseTheirChatsFirst()
{
    CommunicationSession* atBob = callWith(QStringLiteral("bob"));
    QVERIFY(atBob);
    // Carol gets a chat with no call. Together with frank's call, this makes a mixed selection of
    // active communications.
    comms(m_Alice)->createChat(QStringLiteral("carol@demo.tavo"), QStringLiteral("hello"));
    run();
    CommunicationSession* chat = comms(m_Alice)->getSession(idOf(QStringLiteral("carol")));
    QVERIFY(chat);
    QVERIFY(chat->chatActive());
    QVERIFY(callWith(QStringLiteral("frank")));
    auto h = handler(true);
    const QString payload = ids({QStringLiteral("carol"), QStringLiteral("frank")});
    QVERIFY(h->checkDropAllowed(atBob, payload, false));
    // The chat session may be deleted once it ends, so it is watched through a QPointer and not
    // dereferenced.
    QPointer<CommunicationSession> chatGuard(chat);
    QVERIFY(!drop(h.get(), atBob, payload, false));
    run();
    // The chat without a call ends with its session.
    QTRY_VERIFY(!chatGuard || !comms(m_Alice)->getSessions().contains(chatGuard.data()));
    QVERIFY(atBob->isGroup());
}

void TestActiveCommsDrop::questionClosesWhenEitherCallEnds_data()
{
    QTest::addColumn<bool>("targetEnds");
    QTest::newRow("the target's call ends") << true;
    QTest::newRow("the dropped call ends") << false;
}

void TestActiveCommsDrop::questionClosesWhenEitherCallEnds()
{
    QFETCH(bool, targetEnds);
    CommunicationSession* atBob = callWith(QStringLiteral("bob"));
    CommunicationSession* atFrank = callWith(QStringLiteral("frank"));
    QVERIFY(atBob && atFrank);
    auto h = handler(true);
    // Frank's live session is dropped as a communication, which opens the Transfer or Conference
    // box. QPointer is used because the box is deleted from within the handler.
    QPointer<MessageWindow> box = drop(h.get(), atBob, QString::number(idOf(QStringLiteral("frank"))), false);
    QVERIFY(box);
    QTRY_VERIFY(box->isVisible());
    // The far side hangs up.
    const QString farSide = targetEnds ? QStringLiteral("bob") : QStringLiteral("frank");
    // Hanging up from the far side's own session, not from alice's, tests that the box reacts to
    // the remote end and not only to a local action.
    comms(m_Others.value(farSide))->getSessions().last()->endCall();
    run();
    QTRY_VERIFY(!box);
}

void TestActiveCommsDrop::transferButtonConnectsTheParties()
{
    CommunicationSession* atBob = callWith(QStringLiteral("bob"));
    CommunicationSession* atFrank = callWith(QStringLiteral("frank"));
    QVERIFY(atBob && atFrank);
    // Bob's and frank's own sessions are captured before the transfer, to check their calls after
    // alice drops out.
    CommunicationSession* bobSide = comms(m_Others.value(QStringLiteral("bob")))->getSessions().last();
    CommunicationSession* frankSide = comms(m_Others.value(QStringLiteral("frank")))->getSessions().last();
    auto h = handler(true);
    MessageWindow* box = drop(h.get(), atBob, QString::number(idOf(QStringLiteral("frank"))), false);
    QVERIFY(box);
    QTRY_VERIFY(box->isVisible());
    QPushButton* transfer = button(box, QStringLiteral("Transfer"));
    QVERIFY(transfer);
    QPointer<MessageWindow> guard(box);
    QTest::mouseClick(transfer, Qt::LeftButton);
    QTRY_VERIFY(!guard);
    run();
    // Alice is out; bob and frank talk to each other.
    QCOMPARE(atBob->getCall()->getEndReason(), QStringLiteral("transferred"));
    QCOMPARE(atFrank->getCall()->getEndReason(), QStringLiteral("transferred"));
    QCOMPARE(bobSide->getCall()->getCallState(), CallBasePtr::InACall);
    // Each far side's call records the other party's sip address, so bob and frank are now
    // connected to each other.
    QCOMPARE(bobSide->getCall()->transferredTo(), QStringLiteral("sip:frank@demo.tavo"));
    QCOMPARE(frankSide->getCall()->transferredTo(), QStringLiteral("sip:bob@demo.tavo"));
}

void TestActiveCommsDrop::conferenceButtonJoins()
{
    CommunicationSession* atBob = callWith(QStringLiteral("bob"));
    QVERIFY(atBob);
    auto h = handler(true);
    // One contact dropped onto an answered two-party call opens a box. It does not join at once,
    // unlike the two-contact drop above.
    MessageWindow* box = drop(h.get(), atBob, QString::number(idOf(QStringLiteral("carol"))), true);
    QVERIFY(box);
    QTRY_VERIFY(box->isVisible());
    // The call is checked to still be two-party while the box is open, so the group seen after the
    // click comes from pressing Conference.
    QVERIFY(!atBob->isGroup());
    QPointer<MessageWindow> guard(box);
    QTest::mouseClick(button(box, QStringLiteral("Conference")), Qt::LeftButton);
    QTRY_VERIFY(!guard);
    run();
    QVERIFY(atBob->isGroup());
    // Carol is invited exactly once after Conference is pressed.
    QCOMPARE(comms(m_Others.value(QStringLiteral("carol")))->getSessions().size(), 1);
}

void TestActiveCommsDrop::groupAddsOnlyWhenPressed_data()
{
    QTest::addColumn<bool>("press");
    QTest::newRow("Conference pressed") << true;
    QTest::newRow("Cancel pressed") << false;
}

void TestActiveCommsDrop::groupAddsOnlyWhenPressed()
{
    QFETCH(bool, press);
    CommunicationSession* atBob = callWith(QStringLiteral("bob"));
    QVERIFY(atBob);
    // The target is made a group before the drop. A single contact dropped onto it then waits as a
    // DelayedAddParticipant.
    atBob->addParticipants(QString::number(idOf(QStringLiteral("frank"))), QString());
    run();
    QVERIFY(atBob->isGroup());
    auto h = handler(true);
    MessageWindow* box = drop(h.get(), atBob, QString::number(idOf(QStringLiteral("carol"))), true);
    QVERIFY(box);
    QTRY_VERIFY(box->isVisible());
    // The pending add is found as a child of the handler. Its session must be the drop target.
    auto* delayed = h->findChild<Utils::DelayedAddParticipant*>();
    QVERIFY(delayed);
    QCOMPARE(delayed->session(), atBob);
    QPointer<Utils::DelayedAddParticipant> delayedGuard(delayed);
    // Nothing is added while the question is open.
    run();
    QVERIFY(comms(m_Others.value(QStringLiteral("carol")))->getSessions().isEmpty());
    QPointer<MessageWindow> guard(box);
    QTest::mouseClick(press ? button(box, QStringLiteral("Conference"))
                            : box->buttonBox()->button(QDialogButtonBox::Cancel),
                      Qt::LeftButton);
    QTRY_VERIFY(!guard);
    run();
    // Carol gets one session only if Conference was pressed. Cancel leaves her with none.
    QCOMPARE(comms(m_Others.value(QStringLiteral("carol")))->getSessions().size(), press ? 1 : 0);
    // Gone later, once its box is.
    QTRY_VERIFY(!delayedGuard);
}

void TestActiveCommsDrop::mergeSelections_data()
{
    QTest::addColumn<QString>("actives");
    QTest::addColumn<QString>("contacts");
    QTest::addColumn<QString>("merged");
    // Actives come first, then contacts, joined by a comma. An empty side adds no stray comma, and
    // two empty sides give an empty string.
    QTest::newRow("both") << "2,6"
                          << "3"
                          << "2,6,3";
    QTest::newRow("no contacts") << "2"
                                 << ""
                                 << "2";
    QTest::newRow("no actives") << ""
                                << "3,4"
                                << "3,4";
    QTest::newRow("neither") << ""
                             << ""
                             << "";
}

void TestActiveCommsDrop::mergeSelections()
{
    QFETCH(QString, actives);
    QFETCH(QString, contacts);
    QFETCH(QString, merged);
    // A temporary handler is enough, since the merge is checked on its return value alone.
    QCOMPARE(handler(true)->mergeSelections(actives, contacts), merged);
}

// Creates the application object and runs every private slot of the class. The .moc include is
// needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestActiveCommsDrop)
#include "tst_active_comms_drop.moc"
