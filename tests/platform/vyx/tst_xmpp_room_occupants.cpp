// The people of a room as the chats area tells them, applied to the room's
// chat and participants: occupants with their affiliations, nicknames,
// mute and talking; the user's own affiliation; who left and how; the user
// sent out of the room; hostile records left out.
#include <Vyx/Backend/Vocabulary/Chats.h>
#include <Vyx/Controllers/XmppChat.h>
#include <Vyx/Controllers/XmppRoomOccupants.h>
#include <Vyx/Data/CommsSessionParticipant.h>

#include "log_capture.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

namespace ChatsWords = Vyx::Backend::Vocabulary::Chats;
using Hyl::Core::Logging::ApacheLogger;
using Vyx::Backend::Event;
using Vyx::Controllers::XmppChat;
using Vyx::Controllers::XmppRoomOccupants;
using Vyx::Data::CommsSessionParticipant;
using Vyx::Data::CommsSessionParticipants;

namespace {

// The room's address; one row also uses it as an occupant's address.
const QString Lobby = QStringLiteral("lobby@conference.example.org");

// Builds one occupant record. Affiliation is a QVariant so that rows can send non-numbers, and an
// omitted nick is stored empty.
QVariantMap occupant(const QString& jid, const QVariant& affiliation, const QString& nick = QString())
{
    return {
        {ChatsWords::Field::Jid, jid}, {ChatsWords::Field::Affiliation, affiliation}, {ChatsWords::Field::Nick, nick}};
}

// Wraps records in a chats-area RoomOccupants event for Lobby.
Event occupants(const QVariantList& records)
{
    return Event{ChatsWords::Area, ChatsWords::Event::RoomOccupants, Lobby, {{ChatsWords::Field::Occupants, records}}};
}

// Renders each participant other than self as "address=name:affiliation", so that a row can
// compare the whole list at once.
QStringList people(const CommsSessionParticipants& model)
{
    QStringList out;
    for (CommsSessionParticipant* p : model.getParticipantsExcludeSelf())
        out << QStringLiteral("%1=%2:%3").arg(p->address(), p->name()).arg(p->getChatAffiliation());
    return out;
}

} // namespace

class TestXmppRoomOccupants : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void records_data();
    void records();
    void changedAndLeft();
    void sentOut_data();
    void sentOut();
    void noChat();
};

void TestXmppRoomOccupants::initTestCase()
{
    // Registered so that spies can store these enum arguments and value<>() can read them back.
    qRegisterMetaType<CommsSessionParticipant::ChatAffiliation>();
    qRegisterMetaType<CommsSessionParticipant::ParticipantLeaveReason>();
}

void TestXmppRoomOccupants::records_data()
{
    // records is the raw occupant list; expected is the rendered people; ignored is the number of
    // warnings the test expects to be logged.
    QTest::addColumn<QVariantList>("records");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("ignored");
    // Without a nick, the name falls back to the address.
    QTest::newRow("two") << QVariantList{occupant("bob@x.org", 5, "Bob"), occupant("carol@x.org", 7)}
                         << QStringList{"bob@x.org=Bob:5", "carol@x.org=carol@x.org:7"} << 0;
    // A record with an empty address is dropped with one warning, and the next record is still
    // read.
    QTest::newRow("no address") << QVariantList{occupant("", 5, "Ghost"), occupant("bob@x.org", 5, "Bob")}
                                << QStringList{"bob@x.org=Bob:5"} << 1;
    // An affiliation that is not a number, text or missing, drops that record.
    QTest::newRow("affiliation no number")
        << QVariantList{occupant("bob@x.org", "owner"), occupant("dan@x.org", QVariant())} << QStringList() << 2;
    // -1 and 8 are rejected while 0 is kept, so the values these rows accept lie between them.
    QTest::newRow("affiliation out of range")
        << QVariantList{occupant("bob@x.org", -1), occupant("dan@x.org", 8), occupant("eve@x.org", 0)}
        << QStringList{"eve@x.org=eve@x.org:0"} << 2;
    // Three records that are not maps give three warnings and no people.
    QTest::newRow("records that are no map") << QVariantList{"bob@x.org", 5, QVariantList{"x"}} << QStringList() << 3;
    QTest::newRow("markup nick kept as text")
        << QVariantList{occupant("bob@x.org", 5, "<img src=x>")} << QStringList{"bob@x.org=<img src=x>:5"} << 0;
    // The room's own address is not listed and logs no warning.
    QTest::newRow("the room's own address is nobody")
        << QVariantList{occupant(Lobby, 5, "room"), occupant("bob@x.org", 5)} << QStringList{"bob@x.org=bob@x.org:5"}
        << 0;
}

void TestXmppRoomOccupants::records()
{
    QFETCH(QVariantList, records);
    QFETCH(QStringList, expected);
    QFETCH(int, ignored);
    XmppChat chat(Lobby, Lobby, [](const QString&) {});
    CommsSessionParticipants model;
    // Checks the model's signals and rows for consistency while it changes, and fails the test
    // through QtTest.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Collects log lines while it is in scope, so that count() can check them.
    TestSupport::LogCapture log;
    QString by;
    // apply returns false for every occupant list; sentOut shows when it returns true.
    QVERIFY(!XmppRoomOccupants::apply(occupants(records), Lobby, &chat, &model, &by));
    // The room's own address, added by a record, is taken out at the next
    // list: what stays is the people.
    QVERIFY(!XmppRoomOccupants::apply(occupants({}), Lobby, &chat, &model, &by));
    QCOMPARE(people(model), expected);
    QCOMPARE(log.count(ApacheLogger::EWarning, QStringLiteral("occupant record without jid")), ignored);
    // Every participant added from a room record carries the Chat bit in its state.
    for (CommsSessionParticipant* p : model.getParticipantsExcludeSelf())
        QVERIFY(p->getState() & CommsSessionParticipant::Chat);
}

// One occupant changes (the user's own record gives the chat its
// affiliation), then leaves, by themselves or sent out.
void TestXmppRoomOccupants::changedAndLeft()
{
    XmppChat chat(Lobby, Lobby, [](const QString&) {});
    CommsSessionParticipants model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QString by;
    // Two occupants to start from; the later events change and remove them.
    XmppRoomOccupants::apply(occupants({occupant("bob@x.org", 5, "Bob"), occupant("dan@x.org", 4, "Dan")}), Lobby,
                             &chat, &model, &by);
    // The same address in an OccupantChanged event updates Bob in place: affiliation 5 becomes 6,
    // and he is now muted and talking.
    QVariantMap changed = occupant("bob@x.org", 6, "Bob");
    changed.insert(ChatsWords::Field::Muted, true);
    changed.insert(ChatsWords::Field::Talking, true);
    XmppRoomOccupants::apply(Event{ChatsWords::Area, ChatsWords::Event::OccupantChanged, Lobby, changed}, Lobby, &chat,
                             &model, &by);
    CommsSessionParticipant* bob = model.find(QStringLiteral("bob@x.org"));
    QVERIFY(bob);
    QCOMPARE(bob->getChatAffiliation(), 6);
    QVERIFY(bob->isMuted());
    QVERIFY(bob->isActiveTalker());
    // The user's own record sets the chat's affiliation to 7 and is never added as a participant.
    QVariantMap self = occupant("anna@x.org", 7);
    self.insert(ChatsWords::Field::Self, true);
    XmppRoomOccupants::apply(Event{ChatsWords::Area, ChatsWords::Event::OccupantChanged, Lobby, self}, Lobby, &chat,
                             &model, &by);
    QCOMPARE(chat.getOwnAffiliation(), 7);
    QVERIFY(!model.find(QStringLiteral("anna@x.org")));

    // Set up after the adds, so that it counts removals only.
    QSignalSpy removed(&model, &CommsSessionParticipants::participantRemoved);
    // The Dismissed reason arrives as the third argument of participantRemoved.
    XmppRoomOccupants::apply(
        Event{ChatsWords::Area,
              ChatsWords::Event::OccupantLeft,
              Lobby,
              {{ChatsWords::Field::Jid, "bob@x.org"}, {ChatsWords::Field::Reason, ChatsWords::Value::Dismissed}}},
        Lobby, &chat, &model, &by);
    // With no reason given, the leave counts as LeftByThemselves.
    XmppRoomOccupants::apply(
        Event{ChatsWords::Area, ChatsWords::Event::OccupantLeft, Lobby, {{ChatsWords::Field::Jid, "dan@x.org"}}}, Lobby,
        &chat, &model, &by);
    // Someone never there leaves: nothing happens.
    XmppRoomOccupants::apply(
        Event{ChatsWords::Area, ChatsWords::Event::OccupantLeft, Lobby, {{ChatsWords::Field::Jid, "<x>@x.org"}}}, Lobby,
        &chat, &model, &by);
    // Two removals: the address that was never present caused none.
    QCOMPARE(removed.size(), 2);
    QCOMPARE(removed.at(0).at(2).value<CommsSessionParticipant::ParticipantLeaveReason>(),
             CommsSessionParticipant::Dismissed);
    QCOMPARE(removed.at(1).at(2).value<CommsSessionParticipant::ParticipantLeaveReason>(),
             CommsSessionParticipant::LeftByThemselves);
    QCOMPARE(people(model), QStringList());
    // The chat was never given another state, and no occupant event moved it away from Idle.
    QCOMPARE(chat.getState(), int(XmppChat::Idle));
}

void TestXmppRoomOccupants::sentOut_data()
{
    // state is the chat's state beforehand; reason and who go into the user's own leave record, or
    // are left out when invalid; dismissed is what apply should return; by is the name it should
    // report.
    QTest::addColumn<int>("state");
    QTest::addColumn<QVariant>("reason");
    QTest::addColumn<QVariant>("who");
    QTest::addColumn<bool>("dismissed");
    QTest::addColumn<QString>("by");
    QTest::newRow("kicked") << int(XmppChat::Active) << QVariant("dismissed") << QVariant("carol") << true << "carol";
    QTest::newRow("by nobody named") << int(XmppChat::Active) << QVariant("dismissed") << QVariant() << true << "";
    // A 5000-character name is cut to 1024 characters.
    QTest::newRow("huge name cut") << int(XmppChat::Active) << QVariant("dismissed")
                                   << QVariant(QString(5000, QLatin1Char('c'))) << true
                                   << QString(1024, QLatin1Char('c'));
    QTest::newRow("markup name kept as text") << int(XmppChat::Active) << QVariant("dismissed")
                                              << QVariant("<script>x</script>") << true << "<script>x</script>";
    QTest::newRow("left by themselves") << int(XmppChat::Active) << QVariant() << QVariant("carol") << false << "";
    // The reason must match exactly, so "DISMISSED" counts as an ordinary leave.
    QTest::newRow("unknown reason") << int(XmppChat::Active) << QVariant("DISMISSED") << QVariant() << false << "";
    // A user who is still joining, or has already left, is not reported as sent out.
    QTest::newRow("not in yet") << int(XmppChat::Joining) << QVariant("dismissed") << QVariant("carol") << false << "";
    QTest::newRow("left already") << int(XmppChat::Left) << QVariant("dismissed") << QVariant("carol") << false << "";
}

// Only a user sent out of an active room is told so, once; the chat is
// left then.
void TestXmppRoomOccupants::sentOut()
{
    QFETCH(int, state);
    QFETCH(QVariant, reason);
    QFETCH(QVariant, who);
    QFETCH(bool, dismissed);
    QFETCH(QString, by);
    XmppChat chat(Lobby, Lobby, [](const QString&) {});
    chat.setState(XmppChat::State(state));
    CommsSessionParticipants model;
    QVariantMap data{{ChatsWords::Field::Self, true}, {ChatsWords::Field::Jid, "anna@x.org"}};
    if (reason.isValid())
        data.insert(ChatsWords::Field::Reason, reason);
    if (who.isValid())
        data.insert(ChatsWords::Field::By, who);
    // A marker that shows whether apply wrote to by at all.
    QString told = QStringLiteral("(untold)");
    QCOMPARE(XmppRoomOccupants::apply(Event{ChatsWords::Area, ChatsWords::Event::OccupantLeft, Lobby, data}, Lobby,
                                      &chat, &model, &told),
             dismissed);
    // When the user is sent out, by holds the name, which may be empty; otherwise it is left
    // untouched.
    QCOMPARE(told, dismissed ? by : QStringLiteral("(untold)"));
    // Being sent out leaves the chat Left; any other leave keeps the state it had.
    QCOMPARE(chat.getState(), dismissed ? int(XmppChat::Left) : state);
}

// A room not entered (no chat, no people) takes nothing and says so.
void TestXmppRoomOccupants::noChat()
{
    // Lowered to EDebug so that the debug line below is captured.
    ApacheLogger::setMinimumLevel(ApacheLogger::EDebug);
    TestSupport::LogCapture log;
    CommsSessionParticipants model;
    QString by;
    // With no chat, nothing reaches the model.
    QVERIFY(!XmppRoomOccupants::apply(occupants({occupant("bob@x.org", 5)}), Lobby, nullptr, &model, &by));
    QCOMPARE(model.rowCount(), 0);
    XmppChat chat(Lobby, Lobby, [](const QString&) {});
    // With no model, the occupants are not taken either.
    QVERIFY(!XmppRoomOccupants::apply(occupants({occupant("bob@x.org", 5)}), Lobby, &chat, nullptr, &by));
    // Each of the two calls logs the line once.
    QCOMPARE(log.count(ApacheLogger::EDebug, QStringLiteral("occupants of a room not entered")), 2);
}

QTEST_MAIN(TestXmppRoomOccupants)
#include "tst_xmpp_room_occupants.moc"
