// The texts of communication sessions: call states, titles of one-to-one,
// room and group sessions, status tips and names behind chat addresses,
// each as a table over sessions built in the test.
#include "Utils/communication_session_ui_helper.h"

#include <Vyx/Actions/CallServicesEnabler.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Controllers/ChatInterface.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/MediaEngine/Call.h>

#include <QtTest>

#include <climits>
#include <memory>

using Utils::CommunicationSessionUiHelper;
using Vyx::Controllers::CommunicationSession;
using Vyx::MediaEngine::CallBasePtr;

namespace {

// What a row's session has besides its media bits.
struct SessionShape
{
    // Picks the contact build() attaches: none, m_Bob, the contacts manager's own contact, or a
    // contact found for a number that no contact has.
    enum Contact { NoContact, Bob, Own, Number };
    // The name a call gave the contact made for a number (Number).
    QString callerName;
    // Passed to setState by build() only after every medium the shape asks for is attached.
    // titles_data and statusTips_data combine bits such as 1 | 8 and 2 | 8 here.
    uint state = 0;
    Contact contact = Bob;
    // Copied into setHasAssociatedFirstCall. With a call and m_Bob this turns the contact's plain
    // name into the transfer form of the title.
    bool associatedFirstCall = false;
    // build() passes this together with whether the contact is the own contact. Only that pairing
    // gives the owner title; with m_Bob or no contact the room is titled as someone else's.
    bool myRoom = false;
    // A call: its kind (-1 none), incoming, executive address, peer.
    int callKind = -1;
    // Also the session's direction. An executive address changes the title only while this stays
    // true; the outgoing row falls back to the contact.
    bool incoming = true;
    // Handed to setAddresses as the third address. When it is non-empty on an incoming call, the
    // title is taken from `from` and not from the contact.
    QString executive;
    // Parsed for a quoted display name. Without one, the rows expect the user part of the address,
    // the text between the scheme and '@'.
    QString from;
    // A chat: present, room name, owner name, room address, owned, last message.
    bool chat = false;
    QString roomName;
    QString ownerName;
    QString roomJid;
    // Adds " (Owner)" to a group's room name, or to the fallback group name when the room has
    // none.
    bool roomOwner = false;
    // A null string appends nothing. Any other value, even an empty one, is appended as a message
    // from "bob".
    QString lastMessage;
    // A private chat through a room: the occupant's nick.
    QString privateChatNick;
    // A share: its state (-1 none) and whether the user holds the floor.
    int shareState = -1;
    // Read by the helper as the share object's isFloorHolder property. With share state 6 it
    // chooses between the sharing tip and the viewing tip.
    bool floorHolder = false;
};

} // namespace

// Lets QTest data columns and QFETCH carry a SessionShape by value.
Q_DECLARE_METATYPE(SessionShape)

class TestCommunicationSessionUiHelper : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void callStateTexts_data();
    void callStateTexts();
    void titles_data();
    void titles();
    void titleFromQml();
    void titleWithoutContactsManager();
    void callServiceCodes_data();
    void callServiceCodes();
    void statusTips_data();
    void statusTips();
    void displayNameFromJid_data();
    void displayNameFromJid();

private:
    // Makes a session of the given shape, parented to m_Owner so that cleanup deletes it after
    // each row.
    CommunicationSession* build(const SessionShape& shape);

    // Recreated by init for every test and row. Each helper is handed a SharedPointer built over
    // this object's raw pointer.
    std::unique_ptr<Vyx::Contacts::Contacts> m_Contacts;
    // Parent of every session built for a row; cleanup resets it before m_Contacts.
    std::unique_ptr<QObject> m_Owner;
    // A temporary contact named in init, picked by rows through SessionShape::Bob.
    Vyx::Contacts::ContactPtr m_Bob;
};

// Runs before every row, so a name a row gives m_Bob or the own contact never reaches the next
// row.
void TestCommunicationSessionUiHelper::init()
{
    m_Contacts.reset(new Vyx::Contacts::Contacts);
    m_Owner.reset(new QObject);
    // The same address that build() gives every session as its peer, so the contact and the
    // session's peer agree.
    m_Bob = m_Contacts->createTemporaryContact(QStringLiteral("sip:bob@demo.tavo"));
    m_Bob->setProperty(Vyx::Contacts::Properties::Name, QStringLiteral("Bob Baker"));
    m_Contacts->ownContact()->setProperty(Vyx::Contacts::Properties::Name, QStringLiteral("Alice Adams"));
}

void TestCommunicationSessionUiHelper::cleanup()
{
    // The sessions go first, while the contacts manager whose contacts they hold still exists.
    m_Owner.reset();
    m_Contacts.reset();
}

CommunicationSession* TestCommunicationSessionUiHelper::build(const SessionShape& shape)
{
    // Stays null for NoContact; those rows take their title from the chat or a private nick, or
    // get none.
    Vyx::Contacts::ContactPtr contact;
    if (shape.contact == SessionShape::Bob)
        contact = m_Bob;
    else if (shape.contact == SessionShape::Own)
        contact = m_Contacts->ownContact();
    else if (shape.contact == SessionShape::Number) {
        // What a call from a number nobody has makes: a temporary contact
        // with no name, named later by the call's notification.
        contact = m_Contacts->getContactByAddress(QStringLiteral("sip:+15550999@demo.tavo"), true, true);
        // An empty callerName leaves the contact unnamed, so the title falls back to its address.
        if (contact && !shape.callerName.isEmpty())
            contact->setDisplayName(shape.callerName);
    }
    auto* session = new CommunicationSession(QStringLiteral("session-1"), QStringLiteral("sip:bob@demo.tavo"),
                                             QStringLiteral("Bob"), shape.incoming, contact, nullptr);
    // The constructor got no parent; m_Owner takes ownership here.
    session->setParent(m_Owner.get());
    session->setHasAssociatedFirstCall(shape.associatedFirstCall);
    // The second argument is true only for the own contact, which marks the room as the user's
    // own.
    session->setMyRoomSession(shape.myRoom, shape.contact == SessionShape::Own);
    session->setPrivateChatNick(shape.privateChatNick);
    // No call unless a kind is given. Kind 1 also sets the constructor's fourth flag, and every
    // kind is stored with setType.
    if (shape.callKind >= 0) {
        auto* call = new CallBasePtr(QStringLiteral("call-1"), QStringLiteral("sip:bob@demo.tavo"), shape.incoming,
                                     shape.callKind == 1, {});
        call->setType(shape.callKind);
        // `from` fills the first address slot and `executive` the third; the other slots stay
        // empty.
        call->setAddresses(shape.from, QString(), shape.executive, QString(), {});
        session->setCall(Vyx::MediaEngine::Call(call));
    }
    if (shape.chat) {
        Vyx::Controllers::ChatInterface* chat = session->ensureChat(QStringLiteral("chat-1"));
        // Room name, owner name, room address and ownership are what the room and group titles are
        // built from.
        chat->setRoomDetails(shape.roomName, shape.ownerName, shape.roomJid, shape.roomOwner);
        // isNull and not isEmpty, so statusTips_data can have a chat with no messages by assigning
        // QString().
        if (!shape.lastMessage.isNull())
            chat->appendMessage(QStringLiteral("bob"), shape.lastMessage);
    }
    // The share is a plain QObject carrying dynamic "state" and "isFloorHolder" properties. It is
    // owned by the session and deleted with it.
    if (shape.shareState >= 0) {
        auto* share = new QObject(session);
        share->setProperty("state", shape.shareState);
        share->setProperty("isFloorHolder", shape.floorHolder);
        session->setWebCollab(share);
    }
    // The state is set last, so the media it names are already attached when it takes effect.
    session->setState(shape.state);
    return session;
}

// Rows for states 0 to 12 index `texts`; for example, state 7 expects texts[7], "On Hold". Values
// just outside that range, and INT_MIN and INT_MAX, all expect "Disconnected".
void TestCommunicationSessionUiHelper::callStateTexts_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("text");
    const QString disconnected = QStringLiteral("Disconnected");
    const QString calling = QStringLiteral("Calling");
    const QString incoming = QStringLiteral("Incoming Call");
    const QString active = QStringLiteral("Call Active");
    const QString held = QStringLiteral("On Hold");
    // Thirteen entries, one for each state from 0 to 12. A new state needs an entry here and a
    // higher bound in the loop below.
    const QString texts[] = {disconnected, calling, incoming, active, disconnected, active,  disconnected,
                             held,         held,    held,     held,   calling,      incoming};
    for (int state = 0; state <= 12; ++state)
        QTest::addRow("state %d", state) << state << texts[state];
    QTest::newRow("-1") << -1 << disconnected;
    QTest::newRow("13") << 13 << disconnected;
    QTest::newRow("smallest int") << INT_MIN << disconnected;
    QTest::newRow("largest int") << INT_MAX << disconnected;
}

void TestCommunicationSessionUiHelper::callStateTexts()
{
    QFETCH(int, state);
    QFETCH(QString, text);
    // Built without a call services enabler: only the number decides the text.
    CommunicationSessionUiHelper helper(Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts>(m_Contacts.get()), nullptr);
    QCOMPARE(helper.getCallStateText(state), text);
}

// Rows change `s` step by step, and each row stores a copy. A row's shape is therefore everything
// set since the last `s = SessionShape()`, and reordering rows changes what they test.
void TestCommunicationSessionUiHelper::titles_data()
{
    QTest::addColumn<SessionShape>("shape");
    QTest::addColumn<QString>("title");

    SessionShape s;
    s.state = 0;
    QTest::newRow("no media") << s << QString();
    s.state = 2;
    s.callKind = 0;
    // An incoming call with m_Bob: the contact's name, with no isolation marks.
    QTest::newRow("call with a contact") << s << QStringLiteral("Bob Baker");
    s.associatedFirstCall = true;
    // The same call with the associated first call set: the contact's name goes inside U+2068 and
    // U+2069 after the transfer prefix.
    QTest::newRow("transfer of a first call") << s << QStringLiteral("Transfer Call: \u2068Bob Baker\u2069");
    s = SessionShape();
    s.state = 2;
    s.callKind = 0;
    s.executive = QStringLiteral("sip:exec@demo.tavo");
    s.from = QStringLiteral("\"Carl Caller\" <sip:carl@demo.tavo>");
    // The executive address makes the caller's quoted display name the title, not m_Bob's name.
    QTest::newRow("incoming executive call: the caller's display name") << s << QStringLiteral("Carl Caller");
    s.from = QStringLiteral("sip:carl@demo.tavo");
    QTest::newRow("incoming executive call without display name: user part") << s << QStringLiteral("carl");
    s.incoming = false;
    // Outgoing: the executive address is ignored and the contact names the call again.
    QTest::newRow("outgoing executive call: the contact") << s << QStringLiteral("Bob Baker");
    s = SessionShape();
    s.state = 2;
    s.callKind = 0;
    s.contact = SessionShape::Number;
    // The unnamed temporary contact shows its address.
    QTest::newRow("call from a number nobody has: its address") << s << QStringLiteral("sip:+15550999@demo.tavo");
    s.callerName = QStringLiteral("+15550999");
    QTest::newRow("call from a number nobody has: the caller's name") << s << QStringLiteral("+15550999");
    s.state = 0;
    // State 0 has no media bits, so there is no title even though a call and a named contact
    // exist.
    QTest::newRow("call from a number, no media yet") << s << QString();
    s = SessionShape();
    s.state = 1;
    s.contact = SessionShape::NoContact;
    s.chat = true;
    // No contact and no private nick: empty.
    QTest::newRow("one-to-one without contact") << s << QString();
    s.privateChatNick = QStringLiteral("bob");
    QTest::newRow("private chat through a room: the occupant's nick") << s << QStringLiteral("bob");
    s.privateChatNick = QStringLiteral("<b>Zed</b>\u202E");
    // The nick comes back exactly as given, with no escaping and no isolation marks around it.
    QTest::newRow("private chat, a nick with markup and bidi text: as it is")
        << s << QStringLiteral("<b>Zed</b>\u202E");
    s.contact = SessionShape::Bob;
    // Even with m_Bob attached, a private nick still wins over the contact's name.
    QTest::newRow("private chat with a contact: still the nick") << s << QStringLiteral("<b>Zed</b>\u202E");

    s = SessionShape();
    s.state = 1 | 8;
    s.myRoom = true;
    s.contact = SessionShape::Own;
    s.chat = true;
    // Own room with the own contact: a fixed owner text, not the own contact's name.
    QTest::newRow("own room") << s << QStringLiteral("My Room (Owner)");
    s.contact = SessionShape::Bob;
    // Someone else's room: the contact's name isolated, then "'s Room".
    QTest::newRow("another person's room") << s << QStringLiteral("\u2068Bob Baker\u2069's Room");
    s.contact = SessionShape::NoContact;
    s.ownerName = QStringLiteral("Carol");
    s.roomJid = QStringLiteral("carol@rooms.demo.tavo");
    QTest::newRow("room without contact: owner's name") << s << QStringLiteral("\u2068Carol\u2069's Room");
    // A name that reverses what follows it keeps the reversal inside its isolate.
    s.ownerName = QStringLiteral("evil\u202Egnp.exe");
    // The input has U+202E with nothing closing it. The expected title adds U+202C right after the
    // name, before the closing U+2069, so the override ends inside the isolate.
    QTest::newRow("owner's name with a right-to-left override")
        << s << QStringLiteral("\u2068evil\u202Egnp.exe\u202C\u2069's Room");
    s.ownerName.clear();
    // With no owner name left, the room address takes its place in the same isolated form.
    QTest::newRow("room without contact or owner name: address")
        << s << QStringLiteral("\u2068carol@rooms.demo.tavo\u2069's Room");
    s.roomJid.clear();
    // Neither owner name nor room address: empty, not a bare "'s Room".
    QTest::newRow("room without any name") << s << QString();
    s.chat = false;
    // No chat at all: still empty.
    QTest::newRow("room without contact or chat") << s << QString();

    s = SessionShape();
    s.state = 1 | 8;
    s.chat = true;
    s.roomName = QStringLiteral("Design review");
    // No contact but a room name: the group title is the room name as it stands, not isolated.
    QTest::newRow("group: the room's name") << s << QStringLiteral("Design review");
    s.roomOwner = true;
    QTest::newRow("group the user owns") << s << QStringLiteral("Design review (Owner)");
    s.roomName.clear();
    // Owned, with no name: the fallback group name still gets the owner suffix.
    QTest::newRow("owned group without name") << s << QStringLiteral("Group Communications (Owner)");
    s.roomOwner = false;
    QTest::newRow("group without name") << s << QStringLiteral("Group Communications");
    s.chat = false;
    s.state = 2 | 8;
    // Call and group bits with no chat: the fallback group name.
    QTest::newRow("group without chat") << s << QStringLiteral("Group Communications");
    s = SessionShape();
    s.state = 1 | 8;
    s.chat = true;
    // Markup, a newline, a tab, a control character and 5000 more characters. The expected title
    // is the same string, so nothing is escaped or cut.
    s.roomName = QStringLiteral("<b>x</b>\n\t\x01") + QString(5000, QLatin1Char('r'));
    QTest::newRow("hostile room name stays as given") << s << s.roomName;
}

void TestCommunicationSessionUiHelper::titles()
{
    QFETCH(SessionShape, shape);
    QFETCH(QString, title);
    // Built fresh for each row over the row's contacts manager.
    CommunicationSessionUiHelper helper(Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts>(m_Contacts.get()), nullptr);
    CommunicationSession* session = build(shape);
    QCOMPARE(helper.getFormCommunicationTitle(session), title);
}

void TestCommunicationSessionUiHelper::titleFromQml()
{
    // Called by name through the meta-object system with a QObject* argument, the form a QML
    // caller uses.
    CommunicationSessionUiHelper helper(Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts>(m_Contacts.get()), nullptr);
    SessionShape shape;
    shape.state = 1;
    shape.chat = true;
    QObject* session = build(shape);
    QString title;
    QVERIFY(QMetaObject::invokeMethod(&helper, "getFormCommunicationTitle", Q_RETURN_ARG(QString, title),
                                      Q_ARG(QObject*, session)));
    QCOMPARE(title, QStringLiteral("Bob Baker"));
    QObject notASession;
    // A QObject that is not a CommunicationSession gives an empty title.
    QVERIFY(QMetaObject::invokeMethod(&helper, "getFormCommunicationTitle", Q_RETURN_ARG(QString, title),
                                      Q_ARG(QObject*, &notASession)));
    QCOMPARE(title, QString());
    // The QObject* overload also answers empty for a null pointer.
    QCOMPARE(helper.getFormCommunicationTitle(static_cast<QObject*>(nullptr)), QString());
}

void TestCommunicationSessionUiHelper::titleWithoutContactsManager()
{
    SessionShape shape;
    shape.state = 1;
    shape.chat = true;
    CommunicationSession* session = build(shape);
    // An empty SharedPointer means no contacts manager: the title is empty even with m_Bob
    // attached.
    CommunicationSessionUiHelper empty(Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts>(), nullptr);
    QCOMPARE(empty.getFormCommunicationTitle(session), QString());
    // A manager that goes later empties the titles too.
    CommunicationSessionUiHelper helper(Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts>(m_Contacts.get()), nullptr);
    QCOMPARE(helper.getFormCommunicationTitle(session), QStringLiteral("Bob Baker"));
    // m_Owner first, deleting the session; then the manager the second helper was built on.
    m_Owner.reset();
    m_Contacts.reset();
    // Once the manager is gone, a lookup that found m_Bob before now answers empty.
    QCOMPARE(helper.getDisplayNameFromJid(QStringLiteral("bob@demo.tavo")), QString());
}

void TestCommunicationSessionUiHelper::callServiceCodes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("withEnabler");
    QTest::addColumn<QString>("title");
    // Only exact matches of the enabler's codes are replaced. "*881", the code wrapped in markup,
    // and "*88" with no enabler set all stay as given.
    QTest::newRow("park code") << "*88" << true << "Retrieve Parked Call";
    QTest::newRow("pull code") << "*11" << true << "Pull Call";
    QTest::newRow("other number") << "*881" << true << "*881";
    QTest::newRow("park code without call services") << "*88" << false << "*88";
    QTest::newRow("markup") << "<b>*88</b>" << true << "<b>*88</b>";
    QTest::newRow("10,000 characters") << QString(10000, QLatin1Char('8')) << true << QString(10000, QLatin1Char('8'));
}

void TestCommunicationSessionUiHelper::callServiceCodes()
{
    QFETCH(QString, name);
    QFETCH(bool, withEnabler);
    QFETCH(QString, title);
    // The contact's name is the row's text, so the call's title starts out as that text.
    m_Bob->setProperty(Vyx::Contacts::Properties::Name, name);
    CommunicationSessionUiHelper helper(Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts>(m_Contacts.get()), nullptr);
    Vyx::Actions::CallServicesEnabler enabler;
    // The first code is the park code and the second the pull code, matching the rows'
    // expectations.
    enabler.setCodes(QStringLiteral("*88"), QStringLiteral("*11"));
    if (withEnabler)
        helper.setCallServicesEnabler(&enabler);
    SessionShape shape;
    shape.state = 2;
    shape.callKind = 0;
    QCOMPARE(helper.getFormCommunicationTitle(build(shape)), title);
    // The same for a bare text (a session's party before its first medium).
    QCOMPARE(helper.callServiceTitle(name), title);
    // A helper made with its enabler, as a communications window makes its own.
    CommunicationSessionUiHelper made(Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts>(m_Contacts.get()),
                                      withEnabler ? &enabler : nullptr, nullptr);
    QCOMPARE(made.callServiceTitle(name), title);
    // Gone with the enabler.
    enabler.clear();
    QCOMPARE(helper.callServiceTitle(name), name);
}

void TestCommunicationSessionUiHelper::statusTips_data()
{
    QTest::addColumn<SessionShape>("shape");
    QTest::addColumn<QString>("tip");
    SessionShape s;
    // State 4 with a share whose state is 6. A floor holder gets the sharing tip, anyone else the
    // viewing tip; share state 5 gets none.
    s.state = 4;
    s.shareState = 6;
    s.floorHolder = true;
    QTest::newRow("sharing the desktop") << s << QStringLiteral("Sharing Desktop");
    s.floorHolder = false;
    QTest::newRow("viewing a share") << s << QStringLiteral("Viewing Share");
    s.shareState = 5;
    QTest::newRow("share not yet in progress") << s << QString();
    // Adding the call bit and a call makes the tip "Call", ahead of the share.
    s.state = 4 | 2;
    s.callKind = 0;
    QTest::newRow("share starting during a call") << s << QStringLiteral("Call");
    s = SessionShape();
    s.state = 2;
    // Each lambda sets the kind on the shared `s` and returns a copy, so every row carries its own
    // kind. `s` keeps the last kind until it is reset below.
    for (int kind : {0, 1, 4})
        QTest::addRow("call of kind %d", kind) << [&] {
            s.callKind = kind;
            return s;
        }() << QStringLiteral("Call");
    for (int kind : {2, 5})
        QTest::addRow("desk-phone call of kind %d", kind) << [&] {
            s.callKind = kind;
            return s;
        }() << QStringLiteral("Call from phone");
    s.callKind = -1;
    // The call bit with no call object attached: empty.
    QTest::newRow("call bit without call") << s << QString();
    s = SessionShape();
    s.state = 1;
    s.chat = true;
    // Leading and trailing blanks go, and each inner run of spaces, newlines or tabs becomes one
    // space.
    s.lastMessage = QStringLiteral("  see\n you\tat  noon ");
    // The last message is set apart from the words around it (U+2068 ... U+2069).
    QTest::newRow("chat: last message simplified") << s << QStringLiteral("\u2068see you at noon\u2069");
    // Worked trace: the stray U+2069 with no isolate open is dropped. The open U+2066 is closed
    // with U+2069, then the open U+202E with U+202C, and the whole text is wrapped in U+2068 and
    // U+2069.
    s.lastMessage = QStringLiteral("evil\u202Egnp.exe \u2069\u2066x");
    QTest::newRow("chat: direction controls closed")
        << s << QStringLiteral("\u2068evil\u202Egnp.exe \u2066x\u2069\u202C\u2069");
    s.lastMessage = QStringLiteral("[share-invite] room=42");
    // This share-control text gives no tip at all.
    QTest::newRow("share-control message") << s << QString();
    s.lastMessage = QStringLiteral("<script>alert(1)</script>");
    // Markup is kept as text inside the isolate, not escaped.
    QTest::newRow("markup stays text") << s << QStringLiteral("\u2068<script>alert(1)</script>\u2069");
    s.lastMessage = QString(100000, QLatin1Char('x'));
    // A long message shows its start: 200 characters with the ellipsis.
    QTest::newRow("huge message") << s
                                  << QChar(0x2068) + QString(199, QLatin1Char('x')) + QChar(0x2026) + QChar(0x2069);
    s.lastMessage = QString();
    // A null message appended nothing, so the chat is empty and so is the tip.
    QTest::newRow("chat without messages") << s << QString();
    s.chat = false;
    QTest::newRow("chat bit without chat") << s << QString();
    s = SessionShape();
    s.state = 2 | 1;
    s.callKind = 0;
    s.chat = true;
    s.lastMessage = QStringLiteral("hello");
    // Call and chat bits together: the call's tip, not the last message.
    QTest::newRow("call wins over chat") << s << QStringLiteral("Call");
}

void TestCommunicationSessionUiHelper::statusTips()
{
    QFETCH(SessionShape, shape);
    QFETCH(QString, tip);
    CommunicationSessionUiHelper helper(Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts>(m_Contacts.get()), nullptr);
    // Every row also checks that an object that is not a session gives an empty tip.
    QCOMPARE(helper.getCommunicationStatusTip(build(shape)), tip);
    QObject notASession;
    QCOMPARE(helper.getCommunicationStatusTip(&notASession), QString());
}

// jid is looked up, displayName is set on m_Bob when not null, and name is the expected answer.
void TestCommunicationSessionUiHelper::displayNameFromJid_data()
{
    QTest::addColumn<QString>("jid");
    QTest::addColumn<QString>("displayName");
    QTest::addColumn<QString>("name");
    QTest::newRow("known, name only") << "bob@demo.tavo" << QString() << "Bob Baker";
    QTest::newRow("known, display name set") << "bob@demo.tavo"
                                             << "Bobby"
                                             << "Bobby";
    // The scheme, the letter case and the part after ';' do not stop the match with m_Bob's
    // address.
    QTest::newRow("address with scheme and resource") << "xmpp:Bob@Demo.Tavo;x" << QString() << "Bob Baker";
    QTest::newRow("unknown") << "nobody@demo.tavo" << QString() << QString();
    QTest::newRow("empty") << QString() << QString() << QString();
    // Blank, markup-wrapped, control-character and 70010-character texts find no contact and give
    // empty.
    QTest::newRow("blank") << "  \t" << QString() << QString();
    QTest::newRow("markup") << "<b>bob@demo.tavo</b>" << QString() << QString();
    QTest::newRow("control characters") << QStringLiteral("bob\x01@demo\n.tavo") << QString() << QString();
    QTest::newRow("huge") << QString(70000, QLatin1Char('a')) + "@demo.tavo" << QString() << QString();
}

void TestCommunicationSessionUiHelper::displayNameFromJid()
{
    QFETCH(QString, jid);
    QFETCH(QString, displayName);
    QFETCH(QString, name);
    // A display name, when one is set, wins over the Name property that init gave m_Bob.
    if (!displayName.isNull())
        m_Bob->setDisplayName(displayName);
    CommunicationSessionUiHelper helper(Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts>(m_Contacts.get()), nullptr);
    QCOMPARE(helper.getDisplayNameFromJid(jid), name);
}

QTEST_MAIN(TestCommunicationSessionUiHelper)
#include "tst_communication_session_ui_helper.moc"
