// The my-room area against the embedded service: the personal room's data on
// the room contact at session opening, the "guest-link" verb with the guest
// handler's answer, the scenario commands for meet-me errors, kicks and guest
// links, hostile demo data and names carried whole or refused, and the
// own room's typed numbers dropped where the account's rooms use the
// service's bridge.

#include "demo_session.h"
#include "demo_world.h"

#include <Vyx/Backend/Vocabulary/MyRoom.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Service/Areas/ChatsArea.h>
#include <Vyx/Client.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Contacts/Properties.h>
#include <Vyx/MyRoom/Controller.h>
#include <Vyx/Service/Areas/MyRoomArea.h>
#include <Vyx/Service/Clock.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Script.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Services/Xmpp/XmppGuestHandler.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Settings.h>

#include <QSignalSpy>
#include <QtTest>

using Vyx::MyRoom::Controller;
using Vyx::Service::MyRoomArea;
using Vyx::Services::Xmpp::XmppGuestHandler;
using Vyx::Sessions::SessionManagerBase;

// Qt test class whose private slots are run as tests, with each _data slot giving the rows for the
// slot of the same name. QtTest calls init before and cleanup after every test function and every
// data row, so each one starts in a fresh DemoWorld and signs in by itself.
class TestMyRoom : public QObject
{
    Q_OBJECT

private slots:
    // Builds a new DemoWorld and caches its service pointer. The pointer is valid only while
    // m_World lives, and init overwrites it for the next test.
    void init();
    void cleanup();

    void aliceHasHerRoomAtOpening();
    void carolHasNoRoomButAController();
    void personalRoomChats_data();
    void personalRoomChats();
    void guestLinkFromDemoAndScenario_data();
    void guestLinkFromDemoAndScenario();
    void meetMeErrorsReachTheController_data();
    void meetMeErrorsReachTheController();
    void kickerNamesArriveWhole_data();
    void kickerNamesArriveWhole();
    void scenarioCommandsAreChecked_data();
    void scenarioCommandsAreChecked();
    void hostileRoomDataIsReduced_data();
    void hostileRoomDataIsReduced();
    void unknownVerbIsRefused();
    void knockingGuestsAreAnswered_data();
    void knockingGuestsAreAnswered();
    void answeringNoWaitingGuestChangesNothing();
    void guestLinkDelayFailureAndReset();

    void startingARoomJoinsItsSession_data();
    void startingARoomJoinsItsSession();
    void typedNumbersGoWhereRoomsUseTheServiceBridge_data();
    void typedNumbersGoWhereRoomsUseTheServiceBridge();

private:
    // Records the session so that rooms() and askGuestLink() act on it. Returns null when the
    // world's sign-in fails, which tests catch with QVERIFY before using rooms().
    SessionManagerBase* signIn(const QString& user);
    // Null until signIn succeeds, because m_Session starts out null and cleanup clears it.
    Controller* rooms() const { return m_Session ? m_Session->myroomController() : nullptr; }
    // Runs one scenario line against the service. Returns an empty string when the line is
    // accepted, otherwise the refusal text.
    QString run(const QString& line);
    // The guest link the controller's request gets (through the guest handler).
    QString askGuestLink();

    // Owns the service and the sessions. Resetting it in cleanup destroys both, so m_Service and
    // m_Session must not be used after that.
    std::unique_ptr<TestSupport::DemoWorld> m_World;
    // The world's service.
    Vyx::Service::Service* m_Service = nullptr;
    // Not owned: it points into m_World and is set only through signIn.
    SessionManagerBase* m_Session = nullptr;
};

void TestMyRoom::init()
{
    m_World = std::make_unique<TestSupport::DemoWorld>();
    m_Service = m_World->service();
}

void TestMyRoom::cleanup()
{
    // The session pointer is cleared first because the world that owns the session is destroyed on
    // the next line.
    m_Session = nullptr;
    m_World.reset();
}

SessionManagerBase* TestMyRoom::signIn(const QString& user)
{
    m_Session = m_World->signIn(user);
    return m_Session;
}

QString TestMyRoom::run(const QString& line)
{
    // A separate Script is made for each line, bound to this service. On refusal, run fills
    // problem.
    Vyx::Service::Script script(m_Service);
    QString problem;
    // An empty problem text becomes "refused", so callers can always tell failure by a non-empty
    // result. scenarioCommandsAreChecked depends on this.
    if (!script.run(line, nullptr, &problem))
        return problem.isEmpty() ? QStringLiteral("refused") : problem;
    // An accepted command may only queue its effects. Draining the scheduler here makes their
    // signals fire before run returns, so spies created by the caller already see them.
    m_Service->scheduler()->runUntilIdle();
    return QString();
}

QString TestMyRoom::askGuestLink()
{
    // The spy is attached before the request so that an answer emitted during copyInvitation
    // itself is not missed.
    QSignalSpy generated(m_Session->guestHandler(), &XmppGuestHandler::invitationGenerated);
    rooms()->copyInvitation();
    m_Service->scheduler()->runUntilIdle();
    // If nothing is queued to deliver the answer yet, the event loop is given up to 5000 ms.
    if (generated.isEmpty())
        generated.wait(5000);
    // Exactly one answer yields its second argument, the link. Any other count yields "<n
    // answers>", for example "<0 answers>", which never matches an expected link, so a missing or
    // repeated answer fails the comparison.
    return generated.size() == 1 ? generated.first().at(1).toString()
                                 : QStringLiteral("<%1 answers>").arg(generated.size());
}

void TestMyRoom::aliceHasHerRoomAtOpening()
{
    // Alice's demo account has a personal room, so the checks below expect its data right after
    // sign-in.
    QVERIFY(signIn(QStringLiteral("alice@demo.tavo")));
    QVERIFY(rooms());
    QVERIFY(m_Session->guestHandler());
    // The controller is already ready without any request, so the room data came with the session
    // opening.
    QVERIFY(rooms()->isReady());
    // The contact with id 0 is where the room data is read from.
    const auto room = m_Session->contactsManager()->getContact(0);
    QVERIFY(room);
    const QStringList expected{"+1 555 0100",
                               "+1 555 0199",
                               "4711",
                               "2468",
                               "1357",
                               "https://collab.demo.tavo/alice?room=4711&lang=en",
                               "myroom-alice@rooms.demo.tavo"};
    // Keys 52 through 58 are checked in order against the list. For example, key 55 gives
    // expected.at(55 - 52) = "2468" and key 58 gives the room address.
    for (int key = 52; key <= 58; ++key)
        QCOMPARE(room->getProperty(Vyx::Contacts::Properties::Key(key)).toString(), expected.at(key - 52));
    // The room title is a separate value from keys 52 to 58.
    QCOMPARE(room->getRoomTitle(), QStringLiteral("Alice Archer's Room"));
}

void TestMyRoom::carolHasNoRoomButAController()
{
    QVERIFY(signIn(QStringLiteral("carol@demo.tavo")));
    QVERIFY(rooms());
    // Carol has no room data, yet the controller exists and simply reports not ready.
    QVERIFY(!rooms()->isReady());
    // Null, not merely empty: the property was never set on contact 0.
    QVERIFY(m_Session->contactsManager()->getContact(0)->getProperty(Vyx::Contacts::Properties::RoomId).isNull());
    // Even without a room, the link request gets exactly one answer, carrying an empty link;
    // askGuestLink would return "<0 answers>" otherwise.
    QCOMPARE(askGuestLink(), QString());
}

void TestMyRoom::personalRoomChats_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("personal");
    QTest::newRow("own room") << "myroom-alice@rooms.demo.tavo" << true;
    // Surrounding blanks, a newline and an upper-case prefix still match, so the address is
    // compared after trimming and without regard to case.
    QTest::newRow("own room, blanks and case") << "  MYROOM-alice@rooms.demo.tavo\n" << true;
    // Bob's room counts only because the test sets it as Bob's ConferenceChat before checking.
    QTest::newRow("a contact's room") << "myroom-bob@rooms.demo.tavo" << true;
    // No contact carries this room address, so it is not personal even though it has the same
    // form.
    QTest::newRow("a room nobody has") << "myroom-zoe@rooms.demo.tavo" << false;
    QTest::newRow("a group chat") << "team@rooms.demo.tavo" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("blanks") << "   " << false;
    // Markup around a valid address is not stripped to find the room inside.
    QTest::newRow("markup") << "<b>myroom-alice@rooms.demo.tavo</b>" << false;
    // A 100000-character string is answered false rather than matched.
    QTest::newRow("long") << QString(100000, QLatin1Char('m')) << false;
}

void TestMyRoom::personalRoomChats()
{
    QFETCH(QString, address);
    QVERIFY(signIn(QStringLiteral("alice@demo.tavo")));
    QVERIFY(rooms());
    const auto bob = m_Session->contactsManager()->getContactByAddress(QStringLiteral("bob@demo.tavo"), false, false);
    QVERIFY(bob);
    // Set before the check so that isMyRoomChat sees Bob's room when the "a contact's room" row is
    // tested.
    bob->setProperty(Vyx::Contacts::Properties::ConferenceChat, QStringLiteral("myroom-bob@rooms.demo.tavo"));
    QTEST(rooms()->isMyRoomChat(address), "personal");
}

void TestMyRoom::guestLinkFromDemoAndScenario_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("link");
    // The demo link comes back whole, fragment "#go" included.
    QTest::newRow("alice's demo link") << "alice@demo.tavo" << QString()
                                       << "https://guest.demo.tavo/join?room=4711&key=a1#go";
    QTest::newRow("bob has none") << "bob@demo.tavo" << QString() << QString();
    // A scenario link gives Bob a link even though his demo data has none.
    QTest::newRow("scenario link") << "bob@demo.tavo"
                                   << "guest-link https://g.demo.tavo/x"
                                   << "https://g.demo.tavo/x";
    // A quoted empty argument replaces Alice's demo link with nothing.
    QTest::newRow("scenario clears") << "alice@demo.tavo"
                                     << "guest-link \"\"" << QString();
    // URL delimiters, markup and non-Latin-1 text pass through unchanged: the expected link is
    // exactly the text between the quotes.
    QTest::newRow("hash amp question") << "alice@demo.tavo"
                                       << "guest-link \"https://g/?a=1&b=2#c;d\""
                                       << "https://g/?a=1&b=2#c;d";
    QTest::newRow("markup") << "alice@demo.tavo"
                            << "guest-link \"<b onclick='x'>hi</b>\""
                            << "<b onclick='x'>hi</b>";
    QTest::newRow("non-Latin-1") << "alice@demo.tavo" << QString::fromUtf8("guest-link \"https://g/Zürich/東京\"")
                                 << QString::fromUtf8("https://g/Zürich/東京");
}

void TestMyRoom::guestLinkFromDemoAndScenario()
{
    QFETCH(QString, user);
    QFETCH(QString, line);
    QFETCH(QString, link);
    QVERIFY(signIn(user));
    // Rows without a line test the demo's own link. A refused line fails the row here, before any
    // link is asked for.
    if (!line.isEmpty())
        QCOMPARE(run(line), QString());
    QCOMPARE(askGuestLink(), link);
}

void TestMyRoom::meetMeErrorsReachTheController_data()
{
    QTest::addColumn<int>("kind");
    // Rows for kinds 0 to 4, the range the scenario accepts; scenarioCommandsAreChecked shows 5
    // and -1 refused.
    for (int kind = 0; kind <= 4; ++kind)
        QTest::newRow(qPrintable(QString::number(kind))) << kind;
}

void TestMyRoom::meetMeErrorsReachTheController()
{
    QFETCH(int, kind);
    QVERIFY(signIn(QStringLiteral("alice@demo.tavo")));
    QSignalSpy errors(rooms(), &Controller::meetMeErrorReceived);
    // "meetme-error call-7 2", for example, must produce one meetMeErrorReceived("call-7", 2).
    QCOMPARE(run(QStringLiteral("meetme-error call-7 %1").arg(kind)), QString());
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors.first().at(0).toString(), QStringLiteral("call-7"));
    QCOMPARE(errors.first().at(1).toInt(), kind);
}

void TestMyRoom::kickerNamesArriveWhole_data()
{
    QTest::addColumn<QString>("quoted");
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "\"Bob Baker\""
                           << "Bob Baker";
    // Each expected name is exactly the text inside the quotes of the scenario argument, with
    // nothing escaped or removed.
    QTest::newRow("markup") << "\"<b>Bob</b><img src=x>\""
                            << "<b>Bob</b><img src=x>";
    QTest::newRow("amp hash semicolon") << "\"A&B #1; ok?\""
                                        << "A&B #1; ok?";
    QTest::newRow("single quotes") << "\"O'Brien\""
                                   << "O'Brien";
    QTest::newRow("non-Latin-1") << QString::fromUtf8("\"Zoë 王\"") << QString::fromUtf8("Zoë 王");
    // Empty quotes are accepted and still give one kicked signal, with an empty name.
    QTest::newRow("empty") << "\"\"" << QString();
}

void TestMyRoom::kickerNamesArriveWhole()
{
    QFETCH(QString, quoted);
    QFETCH(QString, name);
    QVERIFY(signIn(QStringLiteral("alice@demo.tavo")));
    QSignalSpy kicked(rooms(), &Controller::kicked);
    // For example, the line kick call-3 "O'Brien" gives kicked("call-3", "O'Brien").
    QCOMPARE(run(QStringLiteral("kick call-3 ") + quoted), QString());
    QCOMPARE(kicked.size(), 1);
    QCOMPARE(kicked.first().at(0).toString(), QStringLiteral("call-3"));
    QCOMPARE(kicked.first().at(1).toString(), name);
}

void TestMyRoom::scenarioCommandsAreChecked_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("accepted");
    // meetme-error takes a call id and one decimal kind from 0 to 4. A leading zero, a sign,
    // letters, a missing kind or an extra argument are refused.
    QTest::newRow("meetme 0") << "meetme-error call-1 0" << true;
    QTest::newRow("meetme 4") << "meetme-error call-1 4" << true;
    QTest::newRow("meetme 5") << "meetme-error call-1 5" << false;
    QTest::newRow("meetme -1") << "meetme-error call-1 -1" << false;
    QTest::newRow("meetme 01") << "meetme-error call-1 01" << false;
    QTest::newRow("meetme letters") << "meetme-error call-1 one" << false;
    QTest::newRow("meetme no kind") << "meetme-error call-1" << false;
    QTest::newRow("meetme extra") << "meetme-error call-1 1 2" << false;
    // kick needs a quoted name; a name of 5000 characters is refused.
    QTest::newRow("kick") << "kick call-1 \"Bob\"" << true;
    QTest::newRow("kick without name") << "kick call-1" << false;
    QTest::newRow("kick huge name") << QStringLiteral("kick call-1 \"%1\"").arg(QString(5000, QLatin1Char('x')))
                                    << false;
    // guest-link takes exactly one argument of limited length.
    QTest::newRow("guest link") << "guest-link https://g/x" << true;
    QTest::newRow("guest link none") << "guest-link" << false;
    QTest::newRow("guest link two") << "guest-link a b" << false;
    QTest::newRow("guest link huge") << QStringLiteral("guest-link ") + QString(5000, QLatin1Char('g')) << false;
    // guest-link-delay takes one non-negative number. Zero is accepted, while text, a negative
    // value and 99999999999 are refused.
    QTest::newRow("guest link delay") << "guest-link-delay 2500" << true;
    QTest::newRow("guest link delay 0") << "guest-link-delay 0" << true;
    QTest::newRow("guest link delay negative") << "guest-link-delay -1" << false;
    QTest::newRow("guest link delay text") << "guest-link-delay soon" << false;
    QTest::newRow("guest link delay huge") << "guest-link-delay 99999999999" << false;
    QTest::newRow("guest link delay none") << "guest-link-delay" << false;
    // guest-link-fail accepts only on or off.
    QTest::newRow("guest link fail on") << "guest-link-fail on" << true;
    QTest::newRow("guest link fail off") << "guest-link-fail off" << true;
    QTest::newRow("guest link fail maybe") << "guest-link-fail maybe" << false;
    // configure needs a non-negative numeric id and a value. The value may be a bare word or
    // quoted text, but not 5000 characters.
    QTest::newRow("configure") << "configure 80 true" << true;
    QTest::newRow("configure text") << "configure 131 \"im\"" << true;
    QTest::newRow("configure no id") << "configure x true" << false;
    QTest::newRow("configure negative") << "configure -5 true" << false;
    QTest::newRow("configure no value") << "configure 80" << false;
    QTest::newRow("configure huge value") << QStringLiteral("configure 80 ") + QString(5000, QLatin1Char('v')) << false;
    // guest-knocks needs a room and a non-empty quoted name without control characters; 10000
    // characters are refused.
    QTest::newRow("guest knocks") << "guest-knocks myroom-alice@rooms.demo.tavo \"Gus\"" << true;
    QTest::newRow("guest knocks without name") << "guest-knocks myroom-alice@rooms.demo.tavo" << false;
    QTest::newRow("guest knocks control character") << QStringLiteral("guest-knocks r \"G\x01us\"") << false;
    QTest::newRow("guest knocks empty name") << "guest-knocks myroom-alice@rooms.demo.tavo \"\"" << false;
    QTest::newRow("guest knocks 10000 characters")
        << QStringLiteral("guest-knocks myroom-alice@rooms.demo.tavo \"%1\"").arg(QString(10000, QLatin1Char('g')))
        << false;
}

void TestMyRoom::scenarioCommandsAreChecked()
{
    QFETCH(QString, line);
    QFETCH(bool, accepted);
    QVERIFY(signIn(QStringLiteral("alice@demo.tavo")));
    QSignalSpy errors(rooms(), &Controller::meetMeErrorReceived);
    QSignalSpy kicked(rooms(), &Controller::kicked);
    // An empty result from run means the line was accepted, so emptiness must equal the expected
    // acceptance.
    QCOMPARE(run(line).isEmpty(), accepted);
    // A refused line must leave no trace: no signal is emitted, and Alice's guest link is still
    // the demo one. This also shows that a refused delay or failure setting was not applied.
    if (!accepted) {
        QVERIFY(errors.isEmpty());
        QVERIFY(kicked.isEmpty());
        QCOMPARE(askGuestLink(), QStringLiteral("https://guest.demo.tavo/join?room=4711&key=a1#go"));
    }
}

void TestMyRoom::hostileRoomDataIsReduced_data()
{
    // data is the input to roomData; room is the map it must return.
    QTest::addColumn<QVariantMap>("data");
    QTest::addColumn<QVariantMap>("room");
    // Mixes URL delimiters, a quote, markup, CR LF and non-Latin-1 text in one value.
    const QString hostile = QString::fromUtf8("a#b&c?d\"e;f<i>g</i>\r\nh Zürich 東京");
    QTest::newRow("hostile text whole") << QVariantMap{{"54", hostile}} << QVariantMap{{"54", hostile}};
    // Only text values survive: the number under 54 is dropped while the text "1" under 55 is
    // kept.
    QTest::newRow("number not text") << QVariantMap{{"54", 4711}, {"55", "1"}} << QVariantMap{{"55", "1"}};
    QTest::newRow("list not text") << QVariantMap{{"53", QVariantList{"1"}}} << QVariantMap();
    // Keys below 52, above 58, or not numeric are dropped.
    QTest::newRow("outside 52-58") << QVariantMap{{"51", "x"}, {"59", "y"}, {"title", "t"}} << QVariantMap();
    // One character over MaxTextLength removes the whole entry; the text is not cut short.
    QTest::newRow("over the limit") << QVariantMap{{"57", QString(MyRoomArea::MaxTextLength + 1, 'x')}}
                                    << QVariantMap();
    QTest::newRow("at the limit") << QVariantMap{{"57", QString(4096, 'x')}} << QVariantMap{{"57", QString(4096, 'x')}};
}

void TestMyRoom::hostileRoomDataIsReduced()
{
    QFETCH(QVariantMap, data);
    QFETCH(QVariantMap, room);
    // roomData is static, so these rows need no session.
    QCOMPARE(MyRoomArea::roomData(data), room);
}

void TestMyRoom::unknownVerbIsRefused()
{
    QVERIFY(signIn(QStringLiteral("alice@demo.tavo")));
    bool answered = false;
    bool success = true;
    // Asks the my-room area for the verb "destroy", which it does not accept. The callback writes
    // locals by reference, so the reply must be awaited before the function returns.
    m_Session->channel()->request(Vyx::Backend::Vocabulary::MyRoom::Area, QStringLiteral("destroy"), QString(),
                                  QVariantMap(), this, [&](const Vyx::Backend::Reply& reply) {
                                      answered = true;
                                      success = reply.success;
                                  });
    m_Service->scheduler()->runUntilIdle();
    // QTRY_VERIFY keeps the event loop running until the reply arrives; it must come as a failure,
    // not go unanswered.
    QTRY_VERIFY(answered);
    QVERIFY(!success);
}

void TestMyRoom::knockingGuestsAreAnswered_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("admit");
    QTest::newRow("plain, admitted") << "Gus Guest" << true;
    QTest::newRow("plain, refused") << "Gus Guest" << false;
    QTest::newRow("markup") << "<b>Gus</b><img src=x onerror=alert(1)>" << true;
    // Control characters reach the controller only through the direct service call below, because
    // a scenario line refuses them.
    QTest::newRow("control characters") << QStringLiteral("G\x01u\ts\x7f") << false;
    QTest::newRow("bidirectional") << QStringLiteral("\u202Esug\u202C \u05D2\u05D5\u05E1") << true;
    // 4000 Hebrew letters, long enough to pass on as a single name.
    QTest::newRow("4000 characters") << QString(4000, QChar(0x05D0)) << false;
}

void TestMyRoom::knockingGuestsAreAnswered()
{
    QFETCH(QString, name);
    QFETCH(bool, admit);
    const QString room = QStringLiteral("myroom-alice@rooms.demo.tavo");
    QVERIFY(signIn(QStringLiteral("alice@demo.tavo")));
    QSignalSpy waiting(rooms(), &Controller::guestWaiting);
    QSignalSpy answered(rooms(), &Controller::guestAnswered);
    // Straight from the service: a scenario line takes no control characters.
    QVERIFY(Vyx::Service::MyRoomArea::guestKnocks(m_Service, QString(), room, name));
    m_Service->scheduler()->runUntilIdle();
    // A second guest knocks by script, so there are two waiting and the answer below can be shown
    // to touch only one of them.
    QCOMPARE(run(QStringLiteral("guest-knocks %1 \"Second\"").arg(room)), QString());
    QCOMPARE(waiting.size(), 2);
    QCOMPARE(waiting.first().at(0).toString(), room);
    QCOMPARE(waiting.first().at(1).toString(), name);
    // Guests are listed in order of knocking, and the client and the service agree on that order.
    QCOMPARE(rooms()->waitingGuests(room), (QStringList{name, QStringLiteral("Second")}));
    QCOMPARE(Vyx::Service::MyRoomArea::waitingGuests(m_Service, QStringLiteral("alice@demo.tavo"), room),
             (QStringList{name, QStringLiteral("Second")}));

    // Only the first guest is answered, with either admit or refuse.
    if (admit)
        rooms()->admitGuest(room, name);
    else
        rooms()->refuseGuest(room, name);
    m_Service->scheduler()->runUntilIdle();
    // Exactly one guestAnswered(room, name, admitted) follows, carrying the admit flag passed in.
    QCOMPARE(answered.size(), 1);
    QCOMPARE(answered.first().at(0).toString(), room);
    QCOMPARE(answered.first().at(1).toString(), name);
    QCOMPARE(answered.first().at(2).toBool(), admit);
    // The other guest still waits, at the client and at the service.
    QCOMPARE(rooms()->waitingGuests(room), QStringList{QStringLiteral("Second")});
    QCOMPARE(Vyx::Service::MyRoomArea::waitingGuests(m_Service, QStringLiteral("alice@demo.tavo"), room),
             QStringList{QStringLiteral("Second")});
}

void TestMyRoom::answeringNoWaitingGuestChangesNothing()
{
    const QString room = QStringLiteral("myroom-alice@rooms.demo.tavo");
    QVERIFY(signIn(QStringLiteral("alice@demo.tavo")));
    QCOMPARE(run(QStringLiteral("guest-knocks %1 \"Gus\"").arg(room)), QString());
    // The spy is made after the knock, so it counts only answers.
    QSignalSpy answered(rooms(), &Controller::guestAnswered);
    // An unknown name, another room and an empty name each match no waiting guest. None of them
    // emits guestAnswered or removes Gus, at the client or at the service.
    rooms()->admitGuest(room, QStringLiteral("Nobody"));
    rooms()->refuseGuest(QStringLiteral("other@rooms.demo.tavo"), QStringLiteral("Gus"));
    rooms()->admitGuest(room, QString());
    m_Service->scheduler()->runUntilIdle();
    QCOMPARE(answered.size(), 0);
    QCOMPARE(rooms()->waitingGuests(room), QStringList{QStringLiteral("Gus")});
    QCOMPARE(Vyx::Service::MyRoomArea::waitingGuests(m_Service, QStringLiteral("alice@demo.tavo"), room),
             QStringList{QStringLiteral("Gus")});
}

// The scripted guest link: its reply comes after the delay, a failure
// answers with no link, a reset makes a new one (and says so first).
void TestMyRoom::guestLinkDelayFailureAndReset()
{
    QVERIFY(signIn(QStringLiteral("alice@demo.tavo")));
    XmppGuestHandler* guests = m_Session->guestHandler();
    // Alice has a link: the handler offers the link commands.
    QVERIFY(guests->isFeatureEnabled());
    // The delay is set before the request it must hold back.
    QCOMPARE(run(QStringLiteral("guest-link-delay 2500")), QString());
    QSignalSpy requested(guests, &XmppGuestHandler::requestingInvitationData);
    QSignalSpy generated(guests, &XmppGuestHandler::invitationGenerated);
    QSignalSpy resetting(guests, &XmppGuestHandler::resettingInvitation);
    rooms()->copyInvitation();
    // requestingInvitationData is emitted at once, inside copyInvitation.
    QCOMPARE(requested.count(), 1);
    // The scheduler's time is virtual. At 2499 ms nothing has been sent; the final 1 ms reaches
    // 2500 exactly, and runUntilIdle delivers the link.
    m_Service->scheduler()->advance(2499);
    QCOMPARE(generated.count(), 0);
    m_Service->scheduler()->advance(1);
    m_Service->scheduler()->runUntilIdle();
    QCOMPARE(generated.count(), 1);
    const QString link = QStringLiteral("https://guest.demo.tavo/join?room=4711&key=a1");
    QCOMPARE(generated.takeFirst().at(1).toString(), link + QStringLiteral("#go"));

    // Delay 0, so each reset below answers within one drain of the scheduler.
    QCOMPARE(run(QStringLiteral("guest-link-delay 0")), QString());
    rooms()->resetInvitation();
    // resettingInvitation is emitted at once, before the new link arrives.
    QCOMPARE(resetting.count(), 1);
    m_Service->scheduler()->runUntilIdle();
    QCOMPARE(generated.count(), 1);
    // A reset replaces "#go" with "&reset=1" on the base link, and each further reset raises the
    // number, giving "&reset=2" next.
    QCOMPARE(generated.takeFirst().at(1).toString(), link + QStringLiteral("&reset=1"));
    rooms()->resetInvitation();
    m_Service->scheduler()->runUntilIdle();
    QCOMPARE(generated.takeFirst().at(1).toString(), link + QStringLiteral("&reset=2"));
    // A later request returns the latest link, not the demo one.
    QCOMPARE(askGuestLink(), link + QStringLiteral("&reset=2"));

    QCOMPARE(run(QStringLiteral("guest-link-fail on")), QString());
    // With failure on, the single answer carries an empty link.
    QCOMPARE(askGuestLink(), QString());
    QCOMPARE(run(QStringLiteral("guest-link-fail off")), QString());
    // Turning failure off brings back the last link, so a failed answer does not discard it.
    QCOMPARE(askGuestLink(), link + QStringLiteral("&reset=2"));
}

void TestMyRoom::startingARoomJoinsItsSession_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("roomId");
    // The room joined; empty: refused, no session.
    QTest::addColumn<QString>("joined");
    QTest::addColumn<bool>("own");
    const QString alicesRoom = QStringLiteral("myroom-alice@rooms.demo.tavo");
    // Without an id, Alice's own room is started and own is true.
    QTest::newRow("own room without an id") << "alice@demo.tavo" << QString() << alicesRoom << true;
    // A padded, mixed-case form of the own address resolves to the canonical address and counts as
    // own.
    QTest::newRow("own room by its address, other case") << "alice@demo.tavo"
                                                         << "  MyRoom-Alice@Rooms.Demo.Tavo " << alicesRoom << true;
    // A room made by Bob in this test can be joined, but not as own.
    QTest::newRow("another's existing room") << "alice@demo.tavo"
                                             << "standup@conference.demo.tavo"
                                             << "standup@conference.demo.tavo" << false;
    QTest::newRow("unknown room") << "alice@demo.tavo"
                                  << "nowhere@conference.demo.tavo" << QString() << false;
    QTest::newRow("markup") << "alice@demo.tavo"
                            << "<b>room</b>" << QString() << false;
    QTest::newRow("control characters") << "alice@demo.tavo"
                                        << "a\u0001@b\nc" << QString() << false;
    QTest::newRow("10,000 characters") << "alice@demo.tavo" << QString(10000, QLatin1Char('r')) + "@x" << QString()
                                       << false;
    // Carol has no room, so starting without an id fails.
    QTest::newRow("no room of one's own") << "carol@demo.tavo" << QString() << QString() << false;
}

void TestMyRoom::startingARoomJoinsItsSession()
{
    QFETCH(QString, user);
    QFETCH(QString, roomId);
    QFETCH(QString, joined);
    QFETCH(bool, own);
    // Created before sign-in so that "another's existing room" has a room to join.
    Vyx::Service::ChatsArea::createRoom(m_Service, QStringLiteral("standup@conference.demo.tavo"),
                                        QStringLiteral("bob@demo.tavo"), {});
    QVERIFY(signIn(user));
    QSignalSpy started(rooms(), &Controller::roomStarted);
    QSignalSpy failed(rooms(), &Controller::startFailed);
    // Starting is asynchronous: either roomStarted or startFailed follows, never both.
    rooms()->startMyRoom(roomId);
    m_Service->scheduler()->runUntilIdle();
    QTRY_COMPARE(started.size() + failed.size(), 1);
    Vyx::Controllers::CommsSessionController* comms = m_Session->commsSessionController();
    QVERIFY(comms);
    if (joined.isEmpty()) {
        QCOMPARE(failed.size(), 1);
        // A failure carries a non-empty reason as its second argument and creates no communication
        // session.
        QVERIFY(!failed.first().at(1).toString().isEmpty());
        QVERIFY(comms->commsList().isEmpty());
        return;
    }
    // roomStarted carries the room address and whether it is the user's own.
    QCOMPARE(started.first().at(0).toString(), joined);
    QCOMPARE(started.first().at(1).toBool(), own);
    // The session joins the room: one session, a my-room one, the user's
    // own only for the own room; the service has the user in the room.
    QTRY_COMPARE(comms->commsList().size(), 1);
    Vyx::Controllers::CommunicationSession* session = comms->commsList().first();
    QVERIFY(session->isMyRoomSession());
    QCOMPARE(session->isOwnMyRoomSession(), own);
    // The service itself must list at least one occupant of the joined room.
    QTRY_VERIFY(Vyx::Service::ChatsArea::occupantsOf(m_Service, joined).size() >= 1);
    // Started again, the same session is used.
    rooms()->startMyRoom(roomId);
    m_Service->scheduler()->runUntilIdle();
    QTRY_COMPARE(started.size(), 2);
    QCOMPARE(comms->commsList().size(), 1);
}

void TestMyRoom::typedNumbersGoWhereRoomsUseTheServiceBridge_data()
{
    // The server's value 61 for the account (invalid: not sent) and whether
    // the numbers typed for the own room go.
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("cleared");
    // Cleared for "true", "1", a padded capital "YES" and the integer 1, so the value is trimmed
    // and compared without regard to case.
    QTest::newRow("true") << QVariant(QStringLiteral("true")) << true;
    QTest::newRow("1") << QVariant(QStringLiteral("1")) << true;
    QTest::newRow("yes, padded and in capitals") << QVariant(QStringLiteral("  YES \t")) << true;
    QTest::newRow("a number") << QVariant(1) << true;
    // Kept for "false", "0", empty, unset, markup around "true", two lines, and a 100000-character
    // run of ones.
    QTest::newRow("false") << QVariant(QStringLiteral("false")) << false;
    QTest::newRow("0") << QVariant(QStringLiteral("0")) << false;
    QTest::newRow("empty") << QVariant(QString()) << false;
    QTest::newRow("not sent") << QVariant() << false;
    QTest::newRow("markup around true") << QVariant(QStringLiteral("<b>true</b>")) << false;
    QTest::newRow("true on two lines") << QVariant(QStringLiteral("true\ntrue")) << false;
    QTest::newRow("a long run of ones") << QVariant(QString(100000, QLatin1Char('1'))) << false;
    // The configuration drops what its text cannot carry: "true" is left.
    QTest::newRow("a nul in the middle") << QVariant(QStringLiteral("tr") + QChar(0) + QStringLiteral("ue")) << true;
}

void TestMyRoom::typedNumbersGoWhereRoomsUseTheServiceBridge()
{
    QFETCH(QVariant, value);
    QFETCH(bool, cleared);
    // The built-in demo data is changed before sign-in, so the value is present when the session
    // opens. An invalid value leaves the built-in configuration as it is.
    Vyx::Service::DemoData data = Vyx::Service::DemoData::builtIn();
    if (value.isValid())
        data.configuration[61] = value;
    QObject owner;
    // A separate sign-in with its own data, outside m_World; its client and service are deleted at
    // the end.
    TestSupport::DemoSignIn demo = TestSupport::signInToDemoService(&owner, QStringLiteral("alice@demo.tavo"), data);
    QVERIFY(demo.session);
    // The four own-room keys that the call may clear; other is a key in the same group that must
    // never be touched.
    const QStringList typed{QStringLiteral("security/myRoomDialInNumber"), QStringLiteral("security/myRoomHostPin"),
                            QStringLiteral("security/myRoomPin1"), QStringLiteral("security/myRoomPin2")};
    const QString other = QStringLiteral("security/keepMe");
    {
        Vyx::Settings user(Vyx::Settings::User);
        for (const QString& key : typed)
            user.setValue(key, QStringLiteral("+1 555 <b>0100</b>"));
        user.setValue(other, QStringLiteral("kept"));
    }
    // The call under test; whether it clears the keys depends only on the value sent at sign-in.
    demo.session->clearManualMyRoomConfigIfZelt();
    {
        Vyx::Settings user(Vyx::Settings::User);
        for (const QString& key : typed) {
            // A key is present exactly when it was not cleared, and a kept key keeps its text,
            // markup included.
            QCOMPARE(user.contains(key), !cleared);
            if (!cleared)
                QCOMPARE(user.value(key).toString(), QStringLiteral("+1 555 <b>0100</b>"));
        }
        QCOMPARE(user.value(other).toString(), QStringLiteral("kept"));
        // The keys are removed so the next row starts without them.
        for (const QString& key : typed)
            user.remove(key);
        user.remove(other);
    }
    // The client is deleted before the service.
    delete demo.client;
    delete demo.service;
}

QTEST_GUILESS_MAIN(TestMyRoom)
#include "tst_my_room.moc"
