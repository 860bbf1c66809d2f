// Rooms of the XMPP back end against a real server (prosody on loopback with
// its multi-user chat service, one per run of this test): a new room
// configured through its form, joining with a password, every refusal the
// chats area maps, room messages and typing, the subject, occupants with
// their affiliations and roles, the configuration, members and destruction
// for the owner only, forms both ways, a room that kicks, bans or is
// destroyed under the user, a nickname with markup, and an independent
// client (python3-slixmpp) in the room.

#include "xmpp_test_setup.h"
#include "prosody_fixture.h"
#include "xmpp_test_user.h"

#include <Vyx/Backend/Channel.h>
#include <Vyx/Backend/Keys.h>
#include <Vyx/Backend/Vocabulary/Chats.h>
#include <Vyx/Backend/Vocabulary/Contacts.h>
#include <Vyx/Controllers/DataForm.h>
#include <Vyx/Xmpp/XmppChannel.h>
#include <Vyx/Xmpp/XmppRooms.h>
#include <Vyx/Xmpp/XmppSession.h>

#include <QDomDocument>
#include <QProcess>
#include <QScopeGuard>
#include <QSslCertificate>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

#include <QXmppClient.h>
#include <QXmppConfiguration.h>
#include <QXmppElement.h>
#include <QXmppDataForm.h>
#include <QXmppMessage.h>
#include <QXmppMucManager.h>

#include <memory>

using Vyx::Backend::Event;
using Vyx::Backend::Reply;
using Vyx::Backend::SignIn;
using Vyx::Controllers::DataForm;
namespace ChatsWords = Vyx::Backend::Vocabulary::Chats;
namespace ContactsWords = Vyx::Backend::Vocabulary::Contacts;
namespace Keys = Vyx::Backend::Keys;

namespace {

// One signed-in user: the session, its channel and what the channel told.
struct User : TestSupport::XmppUser
{
    // The last chats event of that kind about `room` (any room when null).
    const Event* find(const QString& kind, const QString& room = QString()) const
    {
        // Searches from the newest event back, so it returns the latest match. A null room matches
        // any room; an empty but non-null room matches only events with an empty object id.
        for (int i = events.size() - 1; i >= 0; --i) {
            const Event& event = events.at(i);
            if (event.area == ChatsWords::Area && event.kind == kind && (room.isNull() || event.objectId == room))
                return &event;
        }
        return nullptr;
    }

    // The room messages of `room` with that text.
    int messages(const QString& room, const QString& text) const
    {
        int count = 0;
        // Counts room-message events of that room whose text is exactly equal; the area is not
        // checked.
        for (const Event& event : events)
            count += event.kind == ChatsWords::Event::RoomMessage && event.objectId == room
                     && event.data.value(Keys::Text).toString() == text;
        return count;
    }

    // The room's latest subject told.
    QString subject(const QString& room) const
    {
        const Event* told = find(ChatsWords::Event::RoomSubject, room);
        return told ? told->data.value(ChatsWords::Field::Subject).toString() : QStringLiteral("<none>");
    }

    Reply ask(const QString& verb, const QString& target, const QVariantMap& arguments = {})
    {
        // Room verbs go to the chats area with a 30 s wait for the reply.
        return XmppUser::ask(ChatsWords::Area, verb, target, arguments, 30000);
    }

    // The room's manager on the user's own client (the server's side of
    // things a test makes happen: a ban, a subject).
    QXmppMucRoom* mucRoom(const QString& room) const
    {
        // Null when the client has no MUC manager; addRoom then gives the manager's room object
        // for that JID.
        auto* manager = session->client()->findExtension<QXmppMucManager>();
        return manager ? manager->addRoom(room) : nullptr;
    }
};

QString errorOf(const Reply& reply)
{
    // The machine-readable error word of a refusal, as opposed to reply.error, the human-readable
    // text.
    return reply.data.value(ChatsWords::Field::Error).toString();
}

// The form with new values for fields it has; false when one is missing.
bool fill(QVariantList& form, const QVariantMap& values)
{
    // Each field whose Var is in values gets that Value, and the changed map is written back into
    // the list because toMap gives a copy. The result is true only when the number of fields
    // filled equals the number of values.
    int found = 0;
    for (QVariant& item : form) {
        QVariantMap field = item.toMap();
        const QString var = field.value(ChatsWords::Field::Var).toString();
        if (values.contains(var)) {
            field.insert(ChatsWords::Field::Value, values.value(var));
            item = field;
            ++found;
        }
    }
    return found == values.size();
}

QVariantMap occupantNamed(const QVariantList& occupants, const QString& nick)
{
    // Returns the first occupant with that nick, or an empty map; lookups on an empty map give
    // false, 0 or an empty string.
    for (const QVariant& item : occupants) {
        if (item.toMap().value(ChatsWords::Field::Nick).toString() == nick)
            return item.toMap();
    }
    return {};
}

} // namespace

class TestXmppRooms : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void formsBothWays_data();
    void formsBothWays();
    void hostileForms_data();
    void hostileForms();

    void newRoomWithPassword();
    void joinRefusals_data();
    void joinRefusals();
    void ownerOnlyVerbs();
    void hostileRoom_data();
    void hostileRoom();
    void notInRoom_data();
    void notInRoom();
    void independentClientInRoom();
    void invitationsWithinLimit();
    void invitationsFromAnyone_data();
    void invitationsFromAnyone();
    void privateChatsBothWays();
    void privateChatRefusals_data();
    void privateChatRefusals();

private:
    SignIn signInFor(const QString& user, const QString& password) const;
    // Opens the session, then waits for its roster; false as soon as either step fails.
    bool signIn(User& user, const QString& name, const QString& password);
    // The address of a room of the server's room service.
    QString room(const QString& name) const { return name + QLatin1Char('@') + m_Server.mucDomain(); }
    QString jidOf(const QString& user) const { return user + QLatin1Char('@') + m_Server.domain(); }
    // Anna makes `name` and configures it with `values`; empty when it failed.
    QString makeRoom(const QString& name, const QVariantMap& values);

    TestSupport::ProsodyFixture m_Server;
    bool m_Running = false;
    // The reason prosody did not start, shown in every skip.
    QString m_Why;
    // Signed in once in initTestCase and kept for the whole run; every room made by makeRoom is
    // hers.
    User m_Anna;
};

SignIn TestXmppRooms::signInFor(const QString& user, const QString& password) const
{
    return TestSupport::xmppSignIn(m_Server, user, password);
}

bool TestXmppRooms::signIn(User& user, const QString& name, const QString& password)
{
    if (!TestSupport::openXmppSession(user, signInFor(name, password)))
        return false;
    return TestSupport::waitForXmppRoster(user);
}

QString TestXmppRooms::makeRoom(const QString& name, const QVariantMap& values)
{
    const QString jid = room(name);
    const Reply joined = m_Anna.ask(ChatsWords::Verb::Join, jid);
    // Created false means the room existed before, so the form and the ownership belong to someone
    // else.
    if (!joined.success || !joined.data.value(ChatsWords::Field::Created).toBool()) {
        qWarning() << "joining" << jid << "failed:" << joined.error << joined.data;
        return QString();
    }
    // The configuration form comes with the join reply of a newly created room.
    QVariantList form = joined.data.value(ChatsWords::Field::Form).toList();
    if (!fill(form, values)) {
        qWarning() << "the form of" << jid << "lacks fields of" << values.keys();
        return QString();
    }
    const Reply configured = m_Anna.ask(ChatsWords::Verb::Configure, jid, {{ChatsWords::Field::Form, form}});
    if (!configured.success) {
        qWarning() << "configuring" << jid << "failed:" << configured.error;
        return QString();
    }
    return jid;
}

void TestXmppRooms::initTestCase()
{
    // Four accounts are registered up front; only anna is signed in here, and each test signs the
    // others in as it needs them.
    m_Running = m_Server.start({{QStringLiteral("anna"), QStringLiteral("anna-pw")},
                                {QStringLiteral("ben"), QStringLiteral("ben-pw")},
                                {QStringLiteral("cleo"), QStringLiteral("cleo-pw")},
                                {QStringLiteral("dora"), QStringLiteral("dora-pw")}},
                               &m_Why);
    if (!m_Running)
        return; // the tests that need the server skip, saying so
    QVERIFY2(signIn(m_Anna, QStringLiteral("anna"), QStringLiteral("anna-pw")), qPrintable(m_Server.logTail()));
}

void TestXmppRooms::cleanupTestCase()
{
    // Anna's session is dropped before the server stops.
    m_Anna.owner.reset();
    m_Server.stop();
}

// ---- forms, without a server ------------------------------------------------

void TestXmppRooms::formsBothWays_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("boolean") << QStringLiteral("boolean") << QVariant(true) << QVariant(true);
    QTest::newRow("text-single") << QStringLiteral("text-single") << QVariant(QStringLiteral("Room A"))
                                 << QVariant(QStringLiteral("Room A"));
    QTest::newRow("text-private") << QStringLiteral("text-private") << QVariant(QStringLiteral("sesame"))
                                  << QVariant(QStringLiteral("sesame"));
    QTest::newRow("list-single") << QStringLiteral("list-single") << QVariant(QStringLiteral("20"))
                                 << QVariant(QStringLiteral("20"));
    // A jid-multi value given as a QVariantList comes out as a QStringList, both on the XMPP side
    // and back on the envelope.
    QTest::newRow("jid-multi") << QStringLiteral("jid-multi")
                               << QVariant(QVariantList{QStringLiteral("a@x.test"), QStringLiteral("b@x.test")})
                               << QVariant(QStringList{QStringLiteral("a@x.test"), QStringLiteral("b@x.test")});
    QTest::newRow("text-multi") << QStringLiteral("text-multi") << QVariant(QStringList{QStringLiteral("one")})
                                << QVariant(QStringList{QStringLiteral("one")});
    QTest::newRow("hidden") << QStringLiteral("hidden") << QVariant(QStringLiteral("urn:form"))
                            << QVariant(QStringLiteral("urn:form"));
}

void TestXmppRooms::formsBothWays()
{
    QFETCH(QString, type);
    QFETCH(QVariant, value);
    QFETCH(QVariant, expected);
    // A one-field envelope whose options are a list holding one [label, value] pair. The test
    // takes it to DataForm, then to QXmppDataForm and back, and expects the type, label and value
    // to come out the same.
    const QVariantList envelope{
        QVariantMap{{ChatsWords::Field::Var, QStringLiteral("muc#field")},
                    {ChatsWords::Field::Type, type},
                    {ChatsWords::Field::Label, QStringLiteral("A field")},
                    {ChatsWords::Field::Value, value},
                    {ChatsWords::Field::Options,
                     QVariantList{QVariant(QVariantList{QStringLiteral("Twenty"), QStringLiteral("20")})}}}};
    const DataForm ours = Vyx::Xmpp::XmppRooms::formFromEnvelope(envelope);
    QCOMPARE(ours.fields().size(), 1);
    const QXmppDataForm theirs = Vyx::Xmpp::XmppRooms::formToXmpp(ours);
    QCOMPARE(theirs.fields().size(), 1);
    QCOMPARE(theirs.fields().at(0).key(), QStringLiteral("muc#field"));
    QCOMPARE(theirs.fields().at(0).value(), expected);
    // The single label/value pair survives as one option.
    QCOMPARE(theirs.fields().at(0).options().size(), 1);
    // And back: the same field on the envelope.
    const QVariantList again = Vyx::Xmpp::XmppRooms::formToEnvelope(Vyx::Xmpp::XmppRooms::formFromXmpp(theirs));
    QCOMPARE(again.size(), 1);
    const QVariantMap field = again.at(0).toMap();
    QCOMPARE(field.value(ChatsWords::Field::Type).toString(), type);
    QCOMPARE(field.value(ChatsWords::Field::Label).toString(), QStringLiteral("A field"));
    QCOMPARE(field.value(ChatsWords::Field::Value), expected);
}

void TestXmppRooms::hostileForms_data()
{
    QTest::addColumn<QVariant>("fields");
    QTest::addColumn<int>("kept");
    // Anything that is not a list gives no fields.
    QTest::newRow("not a list") << QVariant(QStringLiteral("form")) << 0;
    // Entries that are not maps, here 42 and "x", are dropped.
    QTest::newRow("a field that is no map") << QVariant(QVariantList{42, QStringLiteral("x")}) << 0;
    QTest::newRow("a field without a key")
        << QVariant(QVariantList{QVariantMap{{ChatsWords::Field::Type, QStringLiteral("boolean")}}}) << 0;
    // An unknown type does not drop the field; it is kept as one field.
    QTest::newRow("a type nobody knows: sent back hidden")
        << QVariant(QVariantList{QVariantMap{{ChatsWords::Field::Var, QStringLiteral("x-theme")},
                                             {ChatsWords::Field::Type, QStringLiteral("x-demo-theme")}}})
        << 1;
    // Neither 1 nor the one-element list [2] is a label/value pair. The field is kept, and the
    // loop below allows at most one option to remain.
    QTest::newRow("options that are no pairs")
        << QVariant(QVariantList{QVariantMap{{ChatsWords::Field::Var, QStringLiteral("size")},
                                             {ChatsWords::Field::Type, QStringLiteral("list-single")},
                                             {ChatsWords::Field::Options, QVariantList{1, QVariantList{2}}}}})
        << 1;
    // The field is kept, but the loop below requires its key to be at most 1024 characters.
    QTest::newRow("a key of 100000 characters")
        << QVariant(QVariantList{QVariantMap{{ChatsWords::Field::Var, QString(100000, QLatin1Char('k'))}}}) << 1;
}

void TestXmppRooms::hostileForms()
{
    QFETCH(QVariant, fields);
    QFETCH(int, kept);
    const DataForm ours = Vyx::Xmpp::XmppRooms::formFromEnvelope(fields);
    QCOMPARE(ours.fields().size(), kept);
    for (const DataForm::Field& field : ours.fields()) {
        QVERIFY(field.key().size() <= 1024);
        QVERIFY(field.options().isEmpty() || field.options().size() == 1);
    }
    // Converting to a QXmppDataForm keeps the same number of fields.
    QCOMPARE(Vyx::Xmpp::XmppRooms::formToXmpp(ours).fields().size(), kept);
}

// ---- against the server -----------------------------------------------------

// A room made by joining it is configured first (its form), then has a
// password: another user is asked for it, refused a wrong one and let in
// with the right one; both see each other with their affiliations and
// exchange messages and typing notices; a subject reaches both.
void TestXmppRooms::newRoomWithPassword()
{
    if (!m_Running)
        QSKIP(qPrintable(QStringLiteral("prosody cannot be started here: ") + m_Why));
    const QString jid = room(QStringLiteral("secret"));
    const Reply made = m_Anna.ask(ChatsWords::Verb::Join, jid);
    QVERIFY2(made.success, qPrintable(made.error + m_Server.logTail()));
    QCOMPARE(made.data.value(ChatsWords::Field::Created).toBool(), true);
    QCOMPARE(made.data.value(ChatsWords::Field::Owned).toBool(), true);
    QCOMPARE(made.data.value(ChatsWords::Field::Room).toString(), jid);
    QVERIFY(!made.data.value(Keys::Session).toString().isEmpty());
    QVariantList form = made.data.value(ChatsWords::Field::Form).toList();
    // A new room's configuration form has several fields; more than three shows the server's own
    // form arrived.
    QVERIFY(form.size() > 3);
    QVERIFY(fill(form, {{QStringLiteral("muc#roomconfig_roomsecret"), QStringLiteral("sesame")},
                        {QStringLiteral("muc#roomconfig_roomname"), QStringLiteral("Secret room")}}));
    const Reply configured = m_Anna.ask(ChatsWords::Verb::Configure, jid, {{ChatsWords::Field::Form, form}});
    QVERIFY2(configured.success, qPrintable(configured.error));
    // The configured reply carries the room name taken from the form.
    QCOMPARE(configured.data.value(ChatsWords::Field::Name).toString(), QStringLiteral("Secret room"));
    // The owner's own record, marked.
    const Event* own = m_Anna.find(ChatsWords::Event::RoomOccupants, jid);
    QVERIFY(own);
    const QVariantMap self
        = occupantNamed(own->data.value(ChatsWords::Field::Occupants).toList(), QStringLiteral("anna"));
    QCOMPARE(self.value(ChatsWords::Field::Self).toBool(), true);
    QCOMPARE(self.value(ChatsWords::Field::Affiliation).toInt(), ChatsWords::OwnerAffiliation);
    QCOMPARE(self.value(ChatsWords::Field::Role).toString(), ChatsWords::Value::Moderator);

    User ben;
    QVERIFY(signIn(ben, QStringLiteral("ben"), QStringLiteral("ben-pw")));
    // Asked with no password, then with a wrong one, ben gets the two different refusals mapped
    // from the server's answers.
    Reply refused = ben.ask(ChatsWords::Verb::Join, jid);
    QVERIFY(!refused.success);
    QCOMPARE(errorOf(refused), ChatsWords::Value::PasswordRequired);
    refused = ben.ask(ChatsWords::Verb::Join, jid, {{ChatsWords::Field::Password, QStringLiteral("wrong")}});
    QVERIFY(!refused.success);
    QCOMPARE(errorOf(refused), ChatsWords::Value::WrongPassword);
    const Reply joined
        = ben.ask(ChatsWords::Verb::Join, jid, {{ChatsWords::Field::Password, QStringLiteral("sesame")}});
    QVERIFY2(joined.success, qPrintable(joined.error));
    QCOMPARE(joined.data.value(ChatsWords::Field::Created).toBool(), false);
    QCOMPARE(joined.data.value(ChatsWords::Field::Owned).toBool(), false);

    // Ben sees anna as the owner; anna sees ben come in.
    const Event* listed = ben.find(ChatsWords::Event::RoomOccupants, jid);
    QVERIFY(listed);
    const QVariantMap owner
        = occupantNamed(listed->data.value(ChatsWords::Field::Occupants).toList(), QStringLiteral("anna"));
    QCOMPARE(owner.value(ChatsWords::Field::Affiliation).toInt(), ChatsWords::OwnerAffiliation);
    QVERIFY(!owner.value(ChatsWords::Field::Self).toBool());
    // find returns the latest OccupantChanged, so this waits until the latest change is about ben.
    QTRY_VERIFY_WITH_TIMEOUT(
        m_Anna.find(ChatsWords::Event::OccupantChanged, jid)
            && m_Anna.find(ChatsWords::Event::OccupantChanged, jid)->data.value(ChatsWords::Field::Nick)
                   == QStringLiteral("ben"),
        10000);
    const QVariantMap benRecord = m_Anna.find(ChatsWords::Event::OccupantChanged, jid)->data;
    QCOMPARE(benRecord.value(ChatsWords::Field::Jid).toString(), jidOf(QStringLiteral("ben")));
    QCOMPARE(benRecord.value(ChatsWords::Field::Role).toString(), ChatsWords::Value::Participant);

    // Messages both ways; nobody reads their own twice.
    const Reply sent = ben.ask(ChatsWords::Verb::RoomSend, jid, {{Keys::Text, QStringLiteral("hello room")}});
    QVERIFY2(sent.success, qPrintable(sent.error));
    QVERIFY(!sent.data.value(Keys::Id).toString().isEmpty());
    // Exactly one: the message is told once.
    QTRY_COMPARE_WITH_TIMEOUT(m_Anna.messages(jid, QStringLiteral("hello room")), 1, 10000);
    const Event* message = m_Anna.find(ChatsWords::Event::RoomMessage, jid);
    // From is the room plus the sender's nick, while Peer is the room itself.
    QCOMPARE(message->data.value(Keys::From).toString(), jid + QStringLiteral("/ben"));
    QCOMPARE(message->data.value(Keys::Peer).toString(), jid);
    // The id in ben's reply is the id anna receives.
    QCOMPARE(message->data.value(Keys::Id).toString(), sent.data.value(Keys::Id).toString());
    QVERIFY(m_Anna.ask(ChatsWords::Verb::RoomSend, jid, {{Keys::Text, QStringLiteral("hello ben")}}).success);
    QTRY_COMPARE_WITH_TIMEOUT(ben.messages(jid, QStringLiteral("hello ben")), 1, 10000);
    // Ben's own message is not told back to him as a room message.
    QCOMPARE(ben.messages(jid, QStringLiteral("hello room")), 0);

    // Typing in the room.
    QVERIFY(ben.ask(ChatsWords::Verb::Typing, jid, {{ChatsWords::Field::Typing, true}}).success);
    QTRY_VERIFY_WITH_TIMEOUT(m_Anna.find(ChatsWords::Event::RoomTyping, jid), 10000);
    QCOMPARE(m_Anna.find(ChatsWords::Event::RoomTyping, jid)->data.value(ChatsWords::Field::Typing).toBool(), true);

    // The subject, set by the owner.
    QXmppMucRoom* muc = m_Anna.mucRoom(jid);
    QVERIFY(muc);
    muc->setSubject(QStringLiteral("<b>Plans</b> for Monday"));
    QTRY_COMPARE_WITH_TIMEOUT(ben.subject(jid), QStringLiteral("<b>Plans</b> for Monday"), 10000);

    // Ben leaves; anna hears it.
    QVERIFY(ben.ask(ChatsWords::Verb::Leave, jid).success);
    QTRY_VERIFY_WITH_TIMEOUT(m_Anna.find(ChatsWords::Event::OccupantLeft, jid), 10000);
    QCOMPARE(m_Anna.find(ChatsWords::Event::OccupantLeft, jid)->data.value(ChatsWords::Field::Reason).toString(),
             ChatsWords::Value::Left);
    // Once ben has left, sending to the room is refused as not in the room.
    QCOMPARE(errorOf(ben.ask(ChatsWords::Verb::RoomSend, jid, {{Keys::Text, QStringLiteral("gone")}})),
             ChatsWords::Value::NotInRoom);
}

void TestXmppRooms::joinRefusals_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariantMap>("configuration");
    QTest::addColumn<bool>("banBen");
    QTest::addColumn<QVariantMap>("arguments");
    QTest::addColumn<QString>("error");
    // Each row with a name makes its own room, so rows never share one. The row with no name asks
    // for a room nobody made, as existing.
    const QVariantMap none;
    QTest::newRow("password required") << QStringLiteral(
        "pw1") << QVariantMap{{QStringLiteral("muc#roomconfig_roomsecret"), QStringLiteral("x1")}}
                                       << false << none << ChatsWords::Value::PasswordRequired;
    QTest::newRow("wrong password") << QStringLiteral("pw2")
                                    << QVariantMap{{QStringLiteral("muc#roomconfig_roomsecret"), QStringLiteral("x2")}}
                                    << false << QVariantMap{{ChatsWords::Field::Password, QStringLiteral("nope")}}
                                    << ChatsWords::Value::WrongPassword;
    QTest::newRow("members only") << QStringLiteral("club")
                                  << QVariantMap{{QStringLiteral("muc#roomconfig_membersonly"), true}} << false << none
                                  << ChatsWords::Value::MembersOnly;
    QTest::newRow("banned") << QStringLiteral("quiet") << none << true << none << ChatsWords::Value::Banned;
    QTest::newRow("not found") << QString() << none << false << QVariantMap{{ChatsWords::Field::Existing, true}}
                               << ChatsWords::Value::NotFound;
}

// Every refusal the chats area maps, from the server's own answers.
void TestXmppRooms::joinRefusals()
{
    if (!m_Running)
        QSKIP(qPrintable(QStringLiteral("prosody cannot be started here: ") + m_Why));
    QFETCH(QString, name);
    QFETCH(QVariantMap, configuration);
    QFETCH(bool, banBen);
    QFETCH(QVariantMap, arguments);
    QFETCH(QString, error);
    // Used only when the row names no room; no test creates this room.
    QString jid = room(QStringLiteral("nobody-made-this"));
    if (!name.isEmpty()) {
        jid = makeRoom(name, configuration);
        QVERIFY(!jid.isEmpty());
    }
    if (banBen) {
        // The ban is set through anna's QXmpp room object, outside the chats verbs.
        QVERIFY(m_Anna.mucRoom(jid)->ban(jidOf(QStringLiteral("ben")), QStringLiteral("test")));
        // The ban is kept before ben tries (a members' list round trip).
        QVERIFY(m_Anna.ask(ChatsWords::Verb::GetMembers, jid).success);
    }
    User ben;
    QVERIFY(signIn(ben, QStringLiteral("ben"), QStringLiteral("ben-pw")));
    const Reply refused = ben.ask(ChatsWords::Verb::Join, jid, arguments);
    QVERIFY(!refused.success);
    QCOMPARE(errorOf(refused), error);
    // A refusal carries both the error word and a human-readable text.
    QVERIFY(!refused.error.isEmpty());
    // Nothing of the room reaches ben afterwards.
    QVERIFY(!ben.find(ChatsWords::Event::RoomOccupants));
    if (name.isEmpty()) {
        // A room asked for as existing is not left behind made.
        QVERIFY(!m_Anna.ask(ChatsWords::Verb::Join, jid, {{ChatsWords::Field::Existing, true}}).success);
    }
}

// Configuration, members and destruction are the owner's: another
// occupant is refused with "forbidden"; the owner's members list follows
// affiliations given and taken.
void TestXmppRooms::ownerOnlyVerbs()
{
    if (!m_Running)
        QSKIP(qPrintable(QStringLiteral("prosody cannot be started here: ") + m_Why));
    // An unconfigured room, so cleo can join without a password.
    const QString jid = makeRoom(QStringLiteral("board"), {});
    QVERIFY(!jid.isEmpty());
    User cleo;
    QVERIFY(signIn(cleo, QStringLiteral("cleo"), QStringLiteral("cleo-pw")));
    QVERIFY(cleo.ask(ChatsWords::Verb::Join, jid).success);

    // Cleo is an occupant but not the owner; the server refuses and the reply maps to forbidden.
    QCOMPARE(errorOf(cleo.ask(ChatsWords::Verb::GetConfig, jid)), ChatsWords::Value::Forbidden);
    QCOMPARE(errorOf(cleo.ask(ChatsWords::Verb::Destroy, jid)), ChatsWords::Value::Forbidden);
    QCOMPARE(errorOf(cleo.ask(ChatsWords::Verb::SetAffiliation, jid,
                              {{ChatsWords::Field::Jid, jidOf(QStringLiteral("anna"))},
                               {ChatsWords::Field::Affiliation, ChatsWords::GuestAffiliation}})),
             ChatsWords::Value::Forbidden);

    const Reply config = m_Anna.ask(ChatsWords::Verb::GetConfig, jid);
    QVERIFY2(config.success, qPrintable(config.error));
    QVariantList form = config.data.value(ChatsWords::Field::Form).toList();
    QVERIFY(fill(form, {{QStringLiteral("muc#roomconfig_roomname"), QStringLiteral("The board")}}));
    QVERIFY(m_Anna.ask(ChatsWords::Verb::Configure, jid, {{ChatsWords::Field::Form, form}}).success);
    // Reading the form again shows whether the new name was stored.
    QVariantList again = m_Anna.ask(ChatsWords::Verb::GetConfig, jid).data.value(ChatsWords::Field::Form).toList();
    bool named = false;
    for (const QVariant& item : again)
        named |= item.toMap().value(ChatsWords::Field::Var) == QStringLiteral("muc#roomconfig_roomname")
                 && item.toMap().value(ChatsWords::Field::Value) == QStringLiteral("The board");
    QVERIFY(named);

    // Cleo becomes a member, then is removed from the members.
    QVERIFY(m_Anna
                .ask(ChatsWords::Verb::SetAffiliation, jid,
                     {{ChatsWords::Field::Jid, jidOf(QStringLiteral("cleo"))},
                      {ChatsWords::Field::Affiliation, ChatsWords::MemberAffiliation}})
                .success);
    // The members list names cleo alone; anna, the owner, is not listed as a member.
    QStringList members
        = m_Anna.ask(ChatsWords::Verb::GetMembers, jid).data.value(ChatsWords::Field::Members).toStringList();
    QCOMPARE(members, QStringList{jidOf(QStringLiteral("cleo"))});
    // Cleo's own side is told her new affiliation, marked as being about herself.
    QTRY_VERIFY_WITH_TIMEOUT(
        cleo.find(ChatsWords::Event::OccupantChanged, jid)
            && cleo.find(ChatsWords::Event::OccupantChanged, jid)->data.value(ChatsWords::Field::Affiliation)
                   == ChatsWords::MemberAffiliation,
        10000);
    QVERIFY(cleo.find(ChatsWords::Event::OccupantChanged, jid)->data.value(ChatsWords::Field::Self).toBool());
    QVERIFY(m_Anna
                .ask(ChatsWords::Verb::RemoveMembers, jid,
                     {{ChatsWords::Field::Jids, QStringList{jidOf(QStringLiteral("cleo"))}}})
                .success);
    members = m_Anna.ask(ChatsWords::Verb::GetMembers, jid).data.value(ChatsWords::Field::Members).toStringList();
    QVERIFY(members.isEmpty());

    // A list of the service's rooms names persistent public ones; a bad
    // address is refused.
    QVERIFY(m_Anna.ask(ChatsWords::Verb::ListRooms, QString()).success);
    // A target that is no JID is refused as not found.
    QCOMPARE(errorOf(m_Anna.ask(ChatsWords::Verb::GetConfig, QStringLiteral("no address"))),
             ChatsWords::Value::NotFound);

    QVERIFY(m_Anna.ask(ChatsWords::Verb::Destroy, jid).success);
    // After the destroy, cleo is told that the room is gone.
    QTRY_VERIFY_WITH_TIMEOUT(cleo.find(ChatsWords::Event::RoomDestroyed, jid), 10000);
}

void TestXmppRooms::hostileRoom_data()
{
    QTest::addColumn<QString>("what");
    // Each row uses a room name of its own, since makeRoom refuses a room that already exists.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("benHears");
    QTest::newRow("refuses the join") << QStringLiteral("refuse") << QStringLiteral("hostile-refuse") << QString();
    QTest::newRow("kicks") << QStringLiteral("kick") << QStringLiteral("hostile-kick")
                           << ChatsWords::Event::OccupantLeft;
    QTest::newRow("bans") << QStringLiteral("ban") << QStringLiteral("hostile-ban") << ChatsWords::Event::OccupantLeft;
    QTest::newRow("is destroyed while open")
        << QStringLiteral("destroy") << QStringLiteral("hostile-destroy") << ChatsWords::Event::RoomDestroyed;
    QTest::newRow("a nickname with markup")
        << QStringLiteral("nick") << QStringLiteral("hostile-nick") << ChatsWords::Event::RoomMessage;
}

// What a room may do to the user: refuse the join (nothing of it reaches
// the user), send the user away by a kick or a ban or go while the user is
// in it (the user's side hears it once, with who did it, and is out of the
// room; the others hear that the user was sent away), or bring in someone
// whose nick has markup and entities, from a client that is not ours (the
// nick and its message with markup, a script link and a bidi override
// arrive as the text they were).
void TestXmppRooms::hostileRoom()
{
    if (!m_Running)
        QSKIP(qPrintable(QStringLiteral("prosody cannot be started here: ") + m_Why));
    QFETCH(QString, what);
    QFETCH(QString, name);
    QFETCH(QString, benHears);
    QVariantMap configuration;
    // A members-only room refuses ben, who is not a member.
    if (what == QLatin1String("refuse"))
        configuration.insert(QStringLiteral("muc#roomconfig_membersonly"), true);
    const QString jid = makeRoom(name, configuration);
    QVERIFY(!jid.isEmpty());
    User ben;
    QVERIFY(signIn(ben, QStringLiteral("ben"), QStringLiteral("ben-pw")));
    const Reply joined = ben.ask(ChatsWords::Verb::Join, jid);
    if (what == QLatin1String("refuse")) {
        QVERIFY(!joined.success);
        QCOMPARE(errorOf(joined), ChatsWords::Value::MembersOnly);
        QVERIFY(!ben.find(ChatsWords::Event::RoomOccupants));
        QCOMPARE(errorOf(ben.ask(ChatsWords::Verb::RoomSend, jid, {{Keys::Text, QStringLiteral("in?")}})),
                 ChatsWords::Value::NotInRoom);
        return;
    }
    QVERIFY2(joined.success, qPrintable(joined.error));
    // Anna must see ben enter before anything is done to him.
    QTRY_VERIFY_WITH_TIMEOUT(m_Anna.find(ChatsWords::Event::OccupantChanged, jid), 10000);

    if (what == QLatin1String("nick")) {
        // Dora signs in with a bare QXmpp client, outside the back end under test.
        QXmppClient dora;
        auto* manager = new QXmppMucManager;
        // After addExtension the client owns the manager and deletes it.
        dora.addExtension(manager);
        QXmppConfiguration config;
        config.setJid(jidOf(QStringLiteral("dora")));
        config.setPassword(QStringLiteral("dora-pw"));
        config.setHost(m_Server.host());
        config.setPort(m_Server.clientPort());
        config.setCaCertificates(QSslCertificate::fromPath(m_Server.caFile()));
        QSignalSpy connected(&dora, &QXmppClient::connected);
        dora.connectToServer(config);
        QVERIFY(connected.wait(15000));
        QXmppMucRoom* muc = manager->addRoom(jid);
        // A nick with a tag, a script element and an entity; ben must be told it as literal text.
        const QString nick = QStringLiteral("<b>dora</b> <script>x()</script> &amp;");
        muc->setNickName(nick);
        QSignalSpy entered(muc, &QXmppMucRoom::joined);
        QVERIFY(muc->join());
        QVERIFY(entered.wait(10000));
        QTRY_VERIFY_WITH_TIMEOUT(
            ben.find(ChatsWords::Event::OccupantChanged, jid)
                && ben.find(ChatsWords::Event::OccupantChanged, jid)->data.value(ChatsWords::Field::Nick) == nick,
            10000);
        // A message with an img onerror, a javascript: link and U+202E (right-to-left override);
        // it must be told as exactly this text.
        const QString text = QStringLiteral("<img src=x onerror=alert(1)> <a href=\"javascript:x()\">\u202e done</a>");
        QVERIFY(muc->sendMessage(text));
        QTRY_COMPARE_WITH_TIMEOUT(ben.messages(jid, text), 1, 10000);
        // For this row benHears is RoomMessage, and its From must be the room plus the nick,
        // unchanged.
        QCOMPARE(ben.find(benHears, jid)->data.value(Keys::From).toString(), jid + QLatin1Char('/') + nick);
        muc->leave();
        QTRY_VERIFY_WITH_TIMEOUT(ben.find(ChatsWords::Event::OccupantLeft, jid), 10000);
        // Dora's leaving is told with the same nick.
        QCOMPARE(ben.find(ChatsWords::Event::OccupantLeft, jid)->data.value(ChatsWords::Field::Nick).toString(), nick);
        dora.disconnectFromServer();
        return;
    }

    if (what == QLatin1String("kick")) {
        QVERIFY(
            m_Anna.ask(ChatsWords::Verb::Kick, jid, {{ChatsWords::Field::Jid, jidOf(QStringLiteral("ben"))}}).success);
    } else if (what == QLatin1String("ban")) {
        QVERIFY(m_Anna.mucRoom(jid)->ban(jidOf(QStringLiteral("ben")), QStringLiteral("enough")));
    } else {
        QVERIFY(m_Anna.ask(ChatsWords::Verb::Destroy, jid).success);
    }
    // Waits for ben's event of the row's kind: OccupantLeft for a kick or a ban, RoomDestroyed for
    // a destroy.
    QTRY_VERIFY_WITH_TIMEOUT(ben.find(benHears, jid), 10000);
    if (benHears == ChatsWords::Event::OccupantLeft) {
        const QVariantMap left = ben.find(benHears, jid)->data;
        QCOMPARE(left.value(ChatsWords::Field::Self).toBool(), true);
        QCOMPARE(left.value(ChatsWords::Field::Jid).toString(), jidOf(QStringLiteral("ben")));
        // A kick and a ban both give the reason "dismissed", together with who did it.
        QCOMPARE(left.value(ChatsWords::Field::Reason).toString(), ChatsWords::Value::Dismissed);
        QVERIFY(!left.value(ChatsWords::Field::By).toString().isEmpty());
        // The others hear that ben was sent away.
        QTRY_VERIFY_WITH_TIMEOUT(m_Anna.find(ChatsWords::Event::OccupantLeft, jid), 10000);
        QCOMPARE(m_Anna.find(ChatsWords::Event::OccupantLeft, jid)->data.value(ChatsWords::Field::Reason).toString(),
                 ChatsWords::Value::Dismissed);
    }
    // Ben is out: nothing more to send there.
    QCOMPARE(errorOf(ben.ask(ChatsWords::Verb::RoomSend, jid, {{Keys::Text, QStringLiteral("still here?")}})),
             ChatsWords::Value::NotInRoom);
    // Counting every event of that kind for this room checks it was told exactly once.
    int told = 0;
    for (const Event& event : qAsConst(ben.events))
        told += event.objectId == jid && event.kind == benHears;
    QCOMPARE(told, 1);
}

void TestXmppRooms::notInRoom_data()
{
    QTest::addColumn<QString>("verb");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("error");
    // Anna never enters this room.
    const QString somewhere = QStringLiteral("elsewhere@conference.tavo.test");
    QTest::newRow("room-send") << ChatsWords::Verb::RoomSend << somewhere << ChatsWords::Value::NotInRoom;
    QTest::newRow("get-config") << ChatsWords::Verb::GetConfig << somewhere << ChatsWords::Value::NotInRoom;
    QTest::newRow("destroy") << ChatsWords::Verb::Destroy << somewhere << ChatsWords::Value::NotInRoom;
    QTest::newRow("kick") << ChatsWords::Verb::Kick << somewhere << ChatsWords::Value::NotInRoom;
    QTest::newRow("invite") << ChatsWords::Verb::Invite << somewhere << ChatsWords::Value::NotInRoom;
    // An empty target, a bare name and a JID of 2000 'r' characters plus the domain are all
    // refused as not found.
    QTest::newRow("join without an address") << ChatsWords::Verb::Join << QString() << ChatsWords::Value::NotFound;
    QTest::newRow("join of no room address")
        << ChatsWords::Verb::Join << QStringLiteral("just-a-name") << ChatsWords::Value::NotFound;
    QTest::newRow("join of an address too long")
        << ChatsWords::Verb::Join << QString(2000, QLatin1Char('r')) + QStringLiteral("@conference.tavo.test")
        << ChatsWords::Value::NotFound;
    QTest::newRow("private chat") << ChatsWords::Verb::PrivateChat << somewhere << ChatsWords::Value::NotInRoom;
}

// Verbs about a room the user is not in, or about no room, are refused
// with a reason, and nothing is sent for them.
void TestXmppRooms::notInRoom()
{
    if (!m_Running)
        QSKIP(qPrintable(QStringLiteral("prosody cannot be started here: ") + m_Why));
    QFETCH(QString, verb);
    QFETCH(QString, target);
    QFETCH(QString, error);
    // Every row is given the same Text argument; only the verb and the target differ.
    const Reply reply = m_Anna.ask(verb, target, {{Keys::Text, QStringLiteral("x")}});
    QVERIFY(!reply.success);
    QVERIFY(!reply.error.isEmpty());
    QCOMPARE(errorOf(reply), error);
}

// The other party is not our code: an independent client (slixmpp) enters
// anna's room and the two exchange room messages.
void TestXmppRooms::independentClientInRoom()
{
    if (!m_Running)
        QSKIP(qPrintable(QStringLiteral("prosody cannot be started here: ") + m_Why));
    QString python;
    // An empty result means the independent client is present and python holds the interpreter
    // path; otherwise it is the reason to skip.
    const QString noPeer = TestSupport::independentClientMissing(&python);
    if (!noPeer.isEmpty())
        QSKIP(qPrintable(noPeer));
    const QString jid
        = makeRoom(QStringLiteral("mixed"), {{QStringLiteral("muc#roomconfig_roomsecret"), QStringLiteral("py-pw")}});
    QVERIFY(!jid.isEmpty());
    QProcess peer;
    // The peer's output is merged so that it can be shown when the peer fails.
    peer.setProcessChannelMode(QProcess::MergedChannels);
    // Arguments in order: the script, cleo's JID and password, host, port, the CA file, anna's
    // JID, the room and its password; the peer enters under the nick "cleo-py".
    peer.start(python, {QStringLiteral(TAVO_XMPP_PEER_SCRIPT), jidOf(QStringLiteral("cleo")), QStringLiteral("cleo-pw"),
                        m_Server.host(), QString::number(m_Server.clientPort()), m_Server.caFile(),
                        jidOf(QStringLiteral("anna")), jid, QStringLiteral("py-pw")});
    QVERIFY(peer.waitForStarted(10000));
    QTRY_COMPARE_WITH_TIMEOUT(m_Anna.messages(jid, QStringLiteral("hello room from slixmpp")), 1, 30000);
    QCOMPARE(m_Anna.find(ChatsWords::Event::RoomMessage, jid)->data.value(Keys::From).toString(),
             jid + QStringLiteral("/cleo-py"));
    QVERIFY(m_Anna.ask(ChatsWords::Verb::RoomSend, jid, {{Keys::Text, QStringLiteral("ping room")}}).success);
    // The peer answers each room message it reads with "room got: " followed by the text.
    QTRY_COMPARE_WITH_TIMEOUT(m_Anna.messages(jid, QStringLiteral("room got: ping room")), 1, 20000);
    // The peer must end within 20 s with exit code 0; its output is shown otherwise.
    QVERIFY2(TestSupport::independentClientEnded(peer, 20000), peer.readAll().constData());
    QCOMPARE(peer.exitCode(), 0);
    // Anna is told that the peer left the room.
    QTRY_VERIFY_WITH_TIMEOUT(m_Anna.find(ChatsWords::Event::OccupantLeft, jid), 10000);
}

// Invitations from a client that is not ours: each enters its room (the
// program joins it), one to no room address is passed over, and a flood
// enters no more than ten rooms a minute.
void TestXmppRooms::invitationsWithinLimit()
{
    if (!m_Running)
        QSKIP(qPrintable(QStringLiteral("prosody cannot be started here: ") + m_Why));
    QXmppClient dora;
    QXmppConfiguration config;
    config.setJid(jidOf(QStringLiteral("dora")));
    config.setPassword(QStringLiteral("dora-pw"));
    config.setHost(m_Server.host());
    config.setPort(m_Server.clientPort());
    config.setCaCertificates(QSslCertificate::fromPath(m_Server.caFile()));
    QSignalSpy connected(&dora, &QXmppClient::connected);
    dora.connectToServer(config);
    QVERIFY(connected.wait(15000));
    // Sends a direct invitation to anna inside a normal message; the result is whether dora's
    // client sent the packet.
    auto invite = [&dora, this](const QString& roomJid) {
        QXmppMessage message(QString(), jidOf(QStringLiteral("anna")));
        message.setType(QXmppMessage::Normal);
        message.setMucInvitationJid(roomJid);
        return dora.sendPacket(message);
    };
    // An invitation to a target that is no room address; it must not use up any of the limit,
    // since the count below still reaches the full limit.
    QVERIFY(invite(QStringLiteral("no room address")));
    // Thirty invitations to thirty different rooms, more than the limit allows.
    for (int i = 0; i < 30; ++i)
        QVERIFY(invite(room(QStringLiteral("flood-%1").arg(i))));
    // A message after them: once it is read, so are they.
    QXmppMessage marker(QString(), jidOf(QStringLiteral("anna")), QStringLiteral("after the invitations"));
    marker.setType(QXmppMessage::Chat);
    QVERIFY(dora.sendPacket(marker));
    auto markerRead = [this] {
        for (const Event& event : qAsConst(m_Anna.events))
            if (event.kind == ChatsWords::Event::Message
                && event.data.value(Keys::Text).toString() == QStringLiteral("after the invitations"))
                return true;
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(markerRead(), 15000);
    QStringList entered;
    for (const Event& event : qAsConst(m_Anna.events))
        if (event.kind == ChatsWords::Event::EnterRoom)
            entered.append(event.objectId);
    // Exactly the limit's number of rooms are entered, the earliest invitation first; the rest are
    // dropped by the time the marker is read.
    QCOMPARE(entered.size(), Vyx::Xmpp::XmppRooms::MaxInvitationsInWindow);
    QCOMPARE(entered.first(), room(QStringLiteral("flood-0")));
    dora.disconnectFromServer();
}

void TestXmppRooms::invitationsFromAnyone_data()
{
    QTest::addColumn<bool>("contact");     // anna is on ben's roster
    QTest::addColumn<bool>("throughRoom"); // else a direct invitation
    QTest::addColumn<QString>("room");     // the room's name; empty: anna's configured room of the row
    QTest::addColumn<QString>("reason");
    QTest::addColumn<int>("count"); // invitations sent
    QTest::addColumn<int>("entered");
    QTest::addColumn<QString>("password"); // the password the enter-room carries
    const QString none;
    QTest::newRow("contact, direct") << true << false << none << QStringLiteral("join us") << 1 << 1 << none;
    QTest::newRow("contact, through the room") << true << true << none << QStringLiteral("join us") << 1 << 1 << none;
    QTest::newRow("stranger, direct") << false << false << none << QStringLiteral("hello") << 1 << 1 << none;
    QTest::newRow("stranger, through a room with a password")
        << false << true << none << QStringLiteral("hello") << 1 << 1 << QStringLiteral("open-sesame");
    // Eleven invitations sent in a row: ten rooms are entered and the eleventh is dropped.
    QTest::newRow("eleven in a minute") << false << false << none << none << 11 << 10 << none;
    // Room names with markup, a space, a bidi override or 5000 characters make no usable room
    // address, so nothing is entered.
    QTest::newRow("room name with markup") << false << false << QStringLiteral("<b>x</b>") << none << 1 << 0 << none;
    QTest::newRow("room name with a space") << false << false << QStringLiteral("a b") << none << 1 << 0 << none;
    QTest::newRow("room name with a bidi override")
        << false << false << QStringLiteral("a\u202Eb") << none << 1 << 0 << none;
    QTest::newRow("room name of 5000 characters")
        << false << false << QString(5000, QLatin1Char('r')) << none << 1 << 0 << none;
    QTest::newRow("reason with markup and a bidi override")
        << false << false << none << QStringLiteral("<script>alert(1)</script>\u202E & <b>come</b>") << 1 << 1 << none;
    QTest::newRow("reason of 100 KB") << false << true << none << QString(100 * 1024, QLatin1Char('x')) << 1 << 1
                                      << none;
}

// Anna invites ben, directly or through the room, whether or not she is
// on his roster: each invitation within ten a minute enters its room (the
// rest are dropped), one to no room address enters nothing, and reasons
// of any kind change nothing.
void TestXmppRooms::invitationsFromAnyone()
{
    QFETCH(bool, contact);
    QFETCH(bool, throughRoom);
    QFETCH(QString, room);
    QFETCH(QString, reason);
    QFETCH(int, count);
    QFETCH(int, entered);
    QFETCH(QString, password);
    if (!m_Running)
        QSKIP(qPrintable(QStringLiteral("prosody cannot be started here: ") + m_Why));
    // A static counter, so every row, and so every run of a row, gets room names of its own
    // (asked-N, direct-N-i).
    static int row = 0;
    ++row;
    User ben;
    QVERIFY(signIn(ben, QStringLiteral("ben"), QStringLiteral("ben-pw")));
    int annaId = 0;
    // Anna leaves ben's roster again whatever happens.
    auto forget = qScopeGuard([&ben, &annaId] {
        if (annaId)
            ben.XmppUser::ask(ContactsWords::Area, ContactsWords::Verb::RemoveContacts, QString(),
                              {{ContactsWords::Field::Ids, QVariantList{annaId}}});
    });
    if (contact) {
        const Reply added
            = ben.XmppUser::ask(ContactsWords::Area, ContactsWords::Verb::AddContact, QString(),
                                {{ContactsWords::Field::Properties,
                                  QVariantMap{{ContactsWords::Field::Jid, jidOf(QStringLiteral("anna"))}}}});
        QVERIFY2(added.success, qPrintable(added.error));
        annaId = added.data.value(Keys::Id).toInt();
        // Waits until ben's side is told the contact was added before anything is sent.
        QTRY_VERIFY_WITH_TIMEOUT(
            ben.TestSupport::XmppUser::find(ContactsWords::Area, ContactsWords::Event::ContactAdded), 10000);
    }
    // Anna's underlying QXmpp client sends the invitations as raw stanzas.
    QXmppClient* anna = m_Anna.session->client();
    QStringList rooms;
    // Through a room, one room is made by anna, with the row's password when it has one; the count
    // column is not used here.
    if (room.isEmpty() && throughRoom) {
        QVariantMap values;
        if (!password.isEmpty())
            values.insert(QStringLiteral("muc#roomconfig_roomsecret"), password);
        const QString made = makeRoom(QStringLiteral("asked-%1").arg(row), values);
        QVERIFY(!made.isEmpty());
        rooms.append(made);
    } else {
        // Direct invitations use count room JIDs: generated names, or the row's name (markup and
        // all) placed in front of the room service's domain.
        for (int i = 0; i < count; ++i)
            rooms.append(room.isEmpty() ? this->room(QStringLiteral("direct-%1-%2").arg(row).arg(i))
                                        : room + QLatin1Char('@') + m_Server.mucDomain());
    }
    for (const QString& jid : qAsConst(rooms)) {
        if (throughRoom) {
            // A mediated invitation: an x element of the muc#user namespace with an invite to ben
            // and the reason, sent to the room, which passes it on.
            QDomDocument document;
            QDomElement x
                = document.createElementNS(QStringLiteral("http://jabber.org/protocol/muc#user"), QStringLiteral("x"));
            QDomElement invite = document.createElement(QStringLiteral("invite"));
            invite.setAttribute(QStringLiteral("to"), jidOf(QStringLiteral("ben")));
            QDomElement why = document.createElement(QStringLiteral("reason"));
            why.appendChild(document.createTextNode(reason));
            invite.appendChild(why);
            x.appendChild(invite);
            QXmppMessage message(QString(), jid);
            message.setType(QXmppMessage::Normal);
            message.setExtensions({QXmppElement(x)});
            QVERIFY(anna->sendPacket(message));
        } else {
            // A direct invitation carries the room JID and the reason in a normal message to ben.
            QXmppMessage message(QString(), jidOf(QStringLiteral("ben")));
            message.setType(QXmppMessage::Normal);
            message.setMucInvitationJid(jid);
            message.setMucInvitationReason(reason);
            QVERIFY(anna->sendPacket(message));
        }
    }
    // A chat message after them through the room's service and directly:
    // once ben has read it, he has read the invitations.
    QXmppMessage marker(QString(), jidOf(QStringLiteral("ben")), QStringLiteral("after the invitations"));
    marker.setType(QXmppMessage::Chat);
    QVERIFY(anna->sendPacket(marker));
    // A null room lets find match ben's chat message of any conversation.
    QTRY_VERIFY_WITH_TIMEOUT(ben.find(ChatsWords::Event::Message) != nullptr, 15000);
    auto enteredRooms = [&ben] {
        QStringList found;
        for (const Event& event : qAsConst(ben.events))
            if (event.kind == ChatsWords::Event::EnterRoom)
                found.append(event.objectId);
        return found;
    };
    // An invitation through the room leaves by the room's service: the
    // direct marker may overtake it.
    if (throughRoom)
        QTRY_COMPARE_WITH_TIMEOUT(enteredRooms().size(), entered, 10000);
    QCOMPARE(enteredRooms().size(), entered);
    if (entered > 0)
        QCOMPARE(enteredRooms().first(), rooms.first().toLower());
    // Each enter-room carries the row's password, which is empty when the room has none.
    for (const Event& event : qAsConst(ben.events))
        if (event.kind == ChatsWords::Event::EnterRoom)
            QCOMPARE(event.data.value(ChatsWords::Field::Password).toString(), password);
}

// Ben and anna, both in a room, talk in private through it: ben opens the
// chat with anna's nick, each side reads the other under "room/nick" in
// one chat of its own, typing included, and nobody else in the room sees it.
void TestXmppRooms::privateChatsBothWays()
{
    if (!m_Running)
        QSKIP(qPrintable(QStringLiteral("prosody cannot be started here: ") + m_Why));
    const QString jid = makeRoom(QStringLiteral("whispers"), {});
    QVERIFY(!jid.isEmpty());
    User ben;
    QVERIFY(signIn(ben, QStringLiteral("ben"), QStringLiteral("ben-pw")));
    QVERIFY(ben.ask(ChatsWords::Verb::Join, jid).success);
    QTRY_VERIFY_WITH_TIMEOUT(m_Anna.find(ChatsWords::Event::OccupantChanged, jid), 10000);

    // Ben opens a private chat with anna's nick in the room; the reply's To is the room plus
    // "/anna".
    const Reply opened
        = ben.ask(ChatsWords::Verb::PrivateChat, jid, {{ChatsWords::Field::Nick, QStringLiteral("anna")}});
    QVERIFY2(opened.success, qPrintable(opened.error));
    const QString toAnna = jid + QStringLiteral("/anna");
    QCOMPARE(opened.data.value(ChatsWords::Field::To).toString(), toAnna);
    const Reply again
        = ben.ask(ChatsWords::Verb::PrivateChat, jid, {{ChatsWords::Field::Nick, QStringLiteral("anna")}});
    // Opening the same chat again gives identical data, so no second chat or session is made.
    QCOMPARE(again.data, opened.data);

    // Ben to anna.
    const Reply sent = ben.ask(ChatsWords::Verb::Send, QString(),
                               {{ChatsWords::Field::To, toAnna}, {Keys::Text, QStringLiteral("just between us")}});
    QVERIFY2(sent.success, qPrintable(sent.error));
    // Sending to room/anna goes into the chat and session that were opened.
    QCOMPARE(sent.data.value(ChatsWords::Field::Chat), opened.data.value(ChatsWords::Field::Chat));
    QCOMPARE(sent.data.value(Keys::Session), opened.data.value(Keys::Session));
    auto told = [](const User& user, const QString& text) -> const Event* {
        for (const Event& event : user.events)
            if (event.kind == ChatsWords::Event::Message && event.data.value(Keys::Text).toString() == text)
                return &event;
        return nullptr;
    };
    QTRY_VERIFY_WITH_TIMEOUT(told(m_Anna, QStringLiteral("just between us")), 10000);
    const Event atAnna = *told(m_Anna, QStringLiteral("just between us"));
    const QString fromBen = jid + QStringLiteral("/ben");
    QCOMPARE(atAnna.data.value(Keys::Peer).toString(), fromBen);
    QCOMPARE(atAnna.data.value(Keys::From).toString(), fromBen);
    // Anna's session id is the one sessionIdOf derives from room/ben.
    QCOMPARE(atAnna.data.value(Keys::Session).toString(), Vyx::Xmpp::XmppChannel::sessionIdOf(fromBen));
    // The private message is not counted as a room message.
    QCOMPARE(m_Anna.messages(jid, QStringLiteral("just between us")), 0); // not in the room

    // Anna types and answers.
    QVERIFY(m_Anna
                .ask(ChatsWords::Verb::Typing, QString(),
                     {{ChatsWords::Field::To, fromBen}, {ChatsWords::Field::Typing, true}})
                .success);
    QTRY_VERIFY_WITH_TIMEOUT(ben.find(ChatsWords::Event::Typing), 10000);
    // Anna's typing reaches ben in the same session as the chat he opened.
    QCOMPARE(ben.find(ChatsWords::Event::Typing)->data.value(Keys::Session), opened.data.value(Keys::Session));
    QVERIFY(m_Anna
                .ask(ChatsWords::Verb::Send, QString(),
                     {{ChatsWords::Field::To, fromBen}, {Keys::Text, QStringLiteral("<b>agreed</b>")}})
                .success);
    QTRY_VERIFY_WITH_TIMEOUT(told(ben, QStringLiteral("<b>agreed</b>")), 10000);
    const Event atBen = *told(ben, QStringLiteral("<b>agreed</b>"));
    // Anna's answer lands in the chat ben opened, under room/anna.
    QCOMPARE(atBen.objectId, opened.data.value(ChatsWords::Field::Chat).toString());
    QCOMPARE(atBen.data.value(Keys::Session), opened.data.value(Keys::Session));
    QCOMPARE(atBen.data.value(Keys::Peer).toString(), toAnna);
    QVERIFY(ben.ask(ChatsWords::Verb::Leave, jid).success);
}

void TestXmppRooms::privateChatRefusals_data()
{
    QTest::addColumn<QString>("room"); // "joined" or "elsewhere"
    QTest::addColumn<QString>("nick");
    QTest::addColumn<QString>("error");
    QTest::newRow("nobody of that nick") << "joined"
                                         << "nobody" << ChatsWords::Value::NotFound;
    QTest::newRow("no nick") << "joined"
                             << "" << ChatsWords::Value::NotFound;
    // Anna opening a chat with her own nick is refused as forbidden.
    QTest::newRow("the user's own nick") << "joined"
                                         << "anna" << ChatsWords::Value::Forbidden;
    // No occupant has the nick with markup, so it is not taken to mean ben.
    QTest::newRow("a nick with markup") << "joined"
                                        << "<b>ben</b>" << ChatsWords::Value::NotFound;
    QTest::newRow("a room the user is not in") << "elsewhere"
                                               << "ben" << ChatsWords::Value::NotInRoom;
}

void TestXmppRooms::privateChatRefusals()
{
    QFETCH(QString, room);
    QFETCH(QString, nick);
    QFETCH(QString, error);
    if (!m_Running)
        QSKIP(qPrintable(QStringLiteral("prosody cannot be started here: ") + m_Why));
    // Static, so the room is made once, on the first row, and reused by the later rows; making it
    // again would fail because makeRoom refuses a room that already exists.
    static const QString joined = makeRoom(QStringLiteral("private-refusals"), {});
    QVERIFY(!joined.isEmpty());
    const QString target = room == QLatin1String("joined") ? joined : this->room(QStringLiteral("not-entered"));
    const Reply reply = m_Anna.ask(ChatsWords::Verb::PrivateChat, target, {{ChatsWords::Field::Nick, nick}});
    QVERIFY(!reply.success);
    QCOMPARE(errorOf(reply), error);
}

QTEST_GUILESS_MAIN(TestXmppRooms)
#include "tst_xmpp_rooms.moc"
