// The user's groups kept in the roster, against a roster fed as a server
// sends it (a client that is not connected): the groups at sign-in sorted
// by name with their members, groups told before their members and taken
// back when empty (but those made or emptied here), the groups' verbs with
// hostile names, targets and ids, each event from the event loop.
#include <Vyx/Backend/Keys.h>
#include <Vyx/Backend/Vocabulary/Contacts.h>
#include <Vyx/Xmpp/XmppRosterGroups.h>

#include "log_capture.h"
#include "test_helpers.h"

#include <QDomDocument>
#include <QtTest>

#include <QXmppClient.h>
#include <QXmppLogger.h>
#include <QXmppRosterManager.h>

namespace ContactsWords = Vyx::Backend::Vocabulary::Contacts;
namespace Keys = Vyx::Backend::Keys;
using Hyl::Core::Logging::ApacheLogger;
using Vyx::Backend::Event;
using Vyx::Backend::Reply;
using Vyx::Backend::Request;
using Vyx::Xmpp::XmppRosterGroups;

namespace {

struct Entry
{
    QString jid;
    QStringList groups;
};

QString escaped(const QString& text)
{
    return text.toHtmlEscaped();
}

// A roster IQ as a server sends it: the roster (result) or a push (set).
QDomElement rosterIq(QDomDocument& document, const QString& type, const QList<Entry>& entries, bool remove = false)
{
    QString xml = QStringLiteral("<iq type='%1' id='%2'><query xmlns='jabber:iq:roster'>")
                      .arg(type, type == QLatin1String("set") ? QStringLiteral("push") : QString());
    for (const Entry& entry : entries) {
        xml += QStringLiteral("<item jid='%1' subscription='%2'>")
                   .arg(escaped(entry.jid), remove ? QStringLiteral("remove") : QStringLiteral("both"));
        for (const QString& group : entry.groups)
            xml += QStringLiteral("<group>%1</group>").arg(escaped(group));
        xml += QStringLiteral("</item>");
    }
    xml += QStringLiteral("</query></iq>");
    document.setContent(xml, true);
    return document.documentElement();
}

Request request(const QString& verb, const QString& target = QString(), const QVariantMap& arguments = QVariantMap())
{
    return Request{1, ContactsWords::Area, verb, target, arguments};
}

} // namespace

class TestXmppRosterGroups : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void opening();
    void addGroup_data();
    void addGroup();
    void renameGroup_data();
    void renameGroup();
    void removeGroup();
    void move_data();
    void move();
    void members_data();
    void members();
    void toldAndTakenBack();

private:
    void feed(const QString& type, const QList<Entry>& entries, bool remove = false)
    {
        QDomDocument document;
        QVERIFY(m_Roster->handleStanza(rosterIq(document, type, entries, remove)));
    }
    // The roster at sign-in, with its groups told.
    QVariantList signIn(const QList<Entry>& entries)
    {
        feed(QStringLiteral("result"), entries);
        return m_Groups->opening(m_Roster->getRosterBareJids(), [this](const QString& jid) { return idOf(jid); });
    }
    int idOf(const QString& jid)
    {
        if (!m_Ids.contains(jid))
            m_Ids.append(jid);
        return m_Ids.indexOf(jid) + 1;
    }
    QStringList kinds() const
    {
        QStringList out;
        for (const Event& event : m_Told)
            out << event.kind;
        return out;
    }
    // The roster sets the client sent (the group edits), as logged.
    QStringList rosterSets() const
    {
        QStringList out;
        for (const QString& sent : m_Sent)
            if (sent.contains(QLatin1String("jabber:iq:roster")) && sent.contains(QLatin1String("type=\"set\"")))
                out << sent;
        return out;
    }

    QXmppClient* m_Client = nullptr;
    QXmppLogger* m_Logger = nullptr;
    QXmppRosterManager* m_Roster = nullptr;
    XmppRosterGroups* m_Groups = nullptr;
    QStringList m_Ids;
    QList<Event> m_Told;
    QStringList m_Sent;
};

void TestXmppRosterGroups::init()
{
    m_Client = new QXmppClient(this);
    m_Logger = new QXmppLogger(m_Client);
    m_Logger->setLoggingType(QXmppLogger::SignalLogging);
    m_Logger->setMessageTypes(QXmppLogger::AnyMessage);
    m_Client->setLogger(m_Logger);
    connect(m_Logger, &QXmppLogger::message, this, [this](QXmppLogger::MessageType type, const QString& text) {
        if (type == QXmppLogger::SentMessage)
            m_Sent << text;
    });
    m_Roster = m_Client->findExtension<QXmppRosterManager>();
    QVERIFY(m_Roster);
    m_Groups = new XmppRosterGroups(
        m_Roster, [this](int id) { return id >= 1 && id <= m_Ids.size() ? m_Ids.at(id - 1) : QString(); },
        [this](const Event& event) { m_Told << event; }, m_Client);
}

void TestXmppRosterGroups::cleanup()
{
    delete m_Client;
    m_Client = nullptr;
    m_Ids.clear();
    m_Told.clear();
    m_Sent.clear();
}

// The groups at sign-in: sorted by name, numbered in that order, with the
// ids of their members; huge names cut (and logged), markup and direction
// marks kept as text.
void TestXmppRosterGroups::opening()
{
    TestSupport::LogCapture log;
    const QString huge(1500, QLatin1Char('g'));
    const QString bidi = QStringLiteral("Fam\u202Eily");
    const QVariantList groups = signIn({{"bob@x.org", {"Work", "Friends"}},
                                        {"carol@x.org", {"Friends", huge}},
                                        {"dan@x.org", {}},
                                        {"eve@x.org", {bidi, "<b>x</b>"}}});
    QStringList names;
    QList<QVariantList> members;
    for (int i = 0; i < groups.size(); ++i) {
        const QVariantMap group = groups.at(i).toMap();
        names << group.value(ContactsWords::Field::Name).toString();
        members << group.value(ContactsWords::Field::Contacts).toList();
        QCOMPARE(group.value(ContactsWords::Field::Q).toInt(), i + 1);
        QCOMPARE(group.value(Keys::Id).toInt(), m_Groups->idOf(names.last()));
    }
    QCOMPARE(names, (QStringList{"<b>x</b>", bidi, "Friends", "Work", huge.left(1024)}));
    QCOMPARE(members.at(2), (QVariantList{idOf("bob@x.org"), idOf("carol@x.org")}));
    QCOMPARE(members.at(3), QVariantList{idOf("bob@x.org")});
    QCOMPARE(members.at(4), QVariantList{idOf("carol@x.org")});
    QCOMPARE(log.count(ApacheLogger::EWarning, QStringLiteral("a group's name from carol@x.org cut")), 1);
    QVERIFY(m_Told.isEmpty());
}

void TestXmppRosterGroups::addGroup_data()
{
    QTest::addColumn<QVariant>("name");
    QTest::addColumn<QString>("made"); // empty: refused
    QTest::addColumn<QString>("error");
    QTest::newRow("a name") << QVariant("Team") << "Team"
                            << "";
    QTest::newRow("blanks folded") << QVariant("  Big \t  team \n") << "Big team"
                                   << "";
    QTest::newRow("controls dropped") << QVariant(QStringLiteral("Te\x01\x1b"
                                                                 "am"))
                                      << "Team"
                                      << "";
    QTest::newRow("markup kept as text") << QVariant("<script>alert(1)</script>") << "<script>alert(1)</script>"
                                         << "";
    QTest::newRow("256 characters") << QVariant(QString(256, QLatin1Char('n'))) << QString(256, QLatin1Char('n')) << "";
    QTest::newRow("257 characters") << QVariant(QString(257, QLatin1Char('n'))) << ""
                                    << "";
    QTest::newRow("huge") << QVariant(QString(1000000, QLatin1Char('n'))) << ""
                          << "";
    QTest::newRow("empty") << QVariant("") << ""
                           << "";
    QTest::newRow("blank") << QVariant(" \t\n ") << ""
                           << "";
    QTest::newRow("none") << QVariant() << ""
                          << "";
    QTest::newRow("one there") << QVariant("Work") << ""
                               << "group-exists";
}

// A group made here is told from the event loop, last in the order, and
// stays without members.
void TestXmppRosterGroups::addGroup()
{
    QFETCH(QVariant, name);
    QFETCH(QString, made);
    QFETCH(QString, error);
    signIn({{"bob@x.org", {"Work"}}});
    QVariantMap arguments;
    if (name.isValid())
        arguments.insert(ContactsWords::Field::Name, name);
    const Reply reply = m_Groups->handle(request(ContactsWords::Verb::AddGroup, QString(), arguments));
    QCOMPARE(reply.success, !made.isEmpty());
    QVERIFY(m_Told.isEmpty());
    if (made.isEmpty()) {
        QCOMPARE(reply.data.value(ContactsWords::Field::Error).toString(), error);
        return;
    }
    QTRY_COMPARE(m_Told.size(), 1);
    const Event added = m_Told.first();
    QCOMPARE(added.kind, ContactsWords::Event::GroupAdded);
    QCOMPARE(added.data.value(ContactsWords::Field::Name).toString(), made);
    QCOMPARE(added.data.value(ContactsWords::Field::Q).toInt(), 2);
    QCOMPARE(added.objectId, reply.data.value(ContactsWords::Field::Group).toString());
    QCOMPARE(added.objectId, QStringLiteral("g%1").arg(m_Groups->idOf(made)));
    // No member, yet kept when the roster changes.
    m_Groups->dropEmpty();
    QCOMPARE(m_Told.size(), 1);
    // The same name again is one there.
    QCOMPARE(m_Groups->handle(request(ContactsWords::Verb::AddGroup, QString(), arguments))
                 .data.value(ContactsWords::Field::Error)
                 .toString(),
             ContactsWords::Value::GroupExists);
}

void TestXmppRosterGroups::renameGroup_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("renamed");
    QTest::addColumn<bool>("success");
    QTest::newRow("renamed") << "work"
                             << "Job" << true << true;
    QTest::newRow("by number") << "work#"
                               << "Job" << true << true;
    QTest::newRow("the same name") << "work"
                                   << "Work" << false << true;
    QTest::newRow("to one there") << "work"
                                  << "Home" << false << false;
    QTest::newRow("no such group") << "g999"
                                   << "Job" << false << false;
    QTest::newRow("no target") << ""
                               << "Job" << false << false;
    QTest::newRow("g alone") << "g"
                             << "Job" << false << false;
    QTest::newRow("g and letters") << "gx"
                                   << "Job" << false << false;
    QTest::newRow("negative") << "g-1"
                              << "Job" << false << false;
    QTest::newRow("markup target") << "<g1>"
                                   << "Job" << false << false;
    QTest::newRow("huge target") << QString(100000, QLatin1Char('9')) << "Job" << false << false;
    QTest::newRow("no name") << "work"
                             << "" << false << false;
}

// A group renamed keeps its id; its members' entries are edited on the
// server; the list hears it from the event loop.
void TestXmppRosterGroups::renameGroup()
{
    QFETCH(QString, target);
    QFETCH(QString, name);
    QFETCH(bool, renamed);
    QFETCH(bool, success);
    signIn({{"bob@x.org", {"Work", "Home"}}, {"carol@x.org", {"Work"}}, {"dan@x.org", {"Home"}}});
    const int work = m_Groups->idOf(QStringLiteral("Work"));
    if (target == QLatin1String("work"))
        target = QStringLiteral("g%1").arg(work);
    else if (target == QLatin1String("work#"))
        target = QString::number(work);
    const Reply reply
        = m_Groups->handle(request(ContactsWords::Verb::RenameGroup, target, {{ContactsWords::Field::Name, name}}));
    QCOMPARE(reply.success, success);
    if (!renamed) {
        QVERIFY(TestSupport::passEventLoop());
        QVERIFY(m_Told.isEmpty());
        QVERIFY(rosterSets().isEmpty());
        return;
    }
    QVERIFY(m_Told.isEmpty());
    QTRY_COMPARE(kinds(), QStringList{ContactsWords::Event::GroupRenamed});
    QCOMPARE(m_Told.first().objectId, QStringLiteral("g%1").arg(work));
    QCOMPARE(m_Told.first().data.value(ContactsWords::Field::Name).toString(), name);
    QCOMPARE(m_Groups->idOf(name), work);
    // Bob and carol had the group: their entries are set anew, dan's not.
    const QStringList sets = rosterSets();
    QCOMPARE(sets.size(), 2);
    QVERIFY(sets.join(QString()).contains(QStringLiteral("<group>Job</group>")));
    QVERIFY(!sets.join(QString()).contains(QStringLiteral("dan@x.org")));
    // Kept while the pushes are on their way.
    m_Groups->dropEmpty();
    QCOMPARE(m_Told.size(), 1);
}

// A group removed leaves every entry that had it; an unknown one is
// refused.
void TestXmppRosterGroups::removeGroup()
{
    signIn({{"bob@x.org", {"Work", "Home"}}, {"carol@x.org", {"Home"}}});
    const int work = m_Groups->idOf(QStringLiteral("Work"));
    QVERIFY(!m_Groups->handle(request(ContactsWords::Verb::RemoveGroup, QStringLiteral("g999"))).success);
    QVERIFY(m_Groups->handle(request(ContactsWords::Verb::RemoveGroup, QStringLiteral("g%1").arg(work))).success);
    QVERIFY(m_Told.isEmpty());
    QTRY_COMPARE(kinds(), QStringList{ContactsWords::Event::GroupRemoved});
    QCOMPARE(m_Told.first().objectId, QStringLiteral("g%1").arg(work));
    QCOMPARE(rosterSets().size(), 1);
    QVERIFY(rosterSets().first().contains(QStringLiteral("bob@x.org")));
    // Gone: asked again, refused.
    QVERIFY(!m_Groups->handle(request(ContactsWords::Verb::RemoveGroup, QStringLiteral("g%1").arg(work))).success);
}

void TestXmppRosterGroups::move_data()
{
    QTest::addColumn<QString>("verb");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QStringList>("order"); // empty: unchanged
    QTest::newRow("first") << ContactsWords::Verb::MoveFirst << "C" << QStringList{"C", "A", "B"};
    QTest::newRow("up") << ContactsWords::Verb::MoveUp << "B" << QStringList{"B", "A", "C"};
    QTest::newRow("down") << ContactsWords::Verb::MoveDown << "A" << QStringList{"B", "A", "C"};
    QTest::newRow("last") << ContactsWords::Verb::MoveLast << "A" << QStringList{"B", "C", "A"};
    QTest::newRow("first already") << ContactsWords::Verb::MoveFirst << "A" << QStringList();
    QTest::newRow("up at the top") << ContactsWords::Verb::MoveUp << "A" << QStringList();
    QTest::newRow("down at the bottom") << ContactsWords::Verb::MoveDown << "C" << QStringList();
    QTest::newRow("unknown group") << ContactsWords::Verb::MoveFirst << "" << QStringList();
}

// The order is the session's: told as the groups' ids with their places.
void TestXmppRosterGroups::move()
{
    QFETCH(QString, verb);
    QFETCH(QString, group);
    QFETCH(QStringList, order);
    signIn({{"bob@x.org", {"C", "A", "B"}}});
    const QString target = group.isEmpty() ? QStringLiteral("g77") : QStringLiteral("g%1").arg(m_Groups->idOf(group));
    const Reply reply = m_Groups->handle(request(verb, target));
    QCOMPARE(reply.success, !group.isEmpty());
    if (order.isEmpty()) {
        QVERIFY(TestSupport::passEventLoop());
        QVERIFY(m_Told.isEmpty());
        return;
    }
    QTRY_COMPARE(kinds(), QStringList{ContactsWords::Event::GroupOrder});
    QVariantList expected;
    for (int i = 0; i < order.size(); ++i)
        expected << QVariantMap{{Keys::Id, m_Groups->idOf(order.at(i))}, {ContactsWords::Field::Q, i + 1}};
    QCOMPARE(m_Told.first().data.value(ContactsWords::Field::Groups).toList(), expected);
}

void TestXmppRosterGroups::members_data()
{
    QTest::addColumn<QString>("verb");
    QTest::addColumn<QVariant>("group");
    QTest::addColumn<QVariantList>("ids");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QStringList>("edited");
    const QString add = ContactsWords::Verb::AddToGroup;
    const QString take = ContactsWords::Verb::RemoveFromGroup;
    QTest::newRow("added") << add << QVariant("work") << QVariantList{2} << true << QStringList{"carol@x.org"};
    QTest::newRow("added twice: once") << add << QVariant("work") << QVariantList{1, 1} << true << QStringList();
    QTest::newRow("taken out") << take << QVariant("work") << QVariantList{1} << true << QStringList{"bob@x.org"};
    QTest::newRow("not in it") << take << QVariant("work") << QVariantList{2} << true << QStringList();
    QTest::newRow("unknown ids") << add << QVariant("work") << QVariantList{0, -1, 99, "x", QVariantList{1}} << true
                                 << QStringList();
    QTest::newRow("unknown group") << add << QVariant("g99") << QVariantList{1} << false << QStringList();
    QTest::newRow("no group") << add << QVariant() << QVariantList{1} << false << QStringList();
    QTest::newRow("markup group") << add << QVariant("<g>") << QVariantList{1} << false << QStringList();
}

void TestXmppRosterGroups::members()
{
    QFETCH(QString, verb);
    QFETCH(QVariant, group);
    QFETCH(QVariantList, ids);
    QFETCH(bool, success);
    QFETCH(QStringList, edited);
    signIn({{"bob@x.org", {"Work"}}, {"carol@x.org", {}}});
    QCOMPARE(idOf("bob@x.org"), 1);
    QCOMPARE(idOf("carol@x.org"), 2);
    if (group == QVariant("work"))
        group = QStringLiteral("g%1").arg(m_Groups->idOf(QStringLiteral("Work")));
    QVariantMap arguments{{ContactsWords::Field::Ids, ids}};
    if (group.isValid())
        arguments.insert(ContactsWords::Field::Group, group);
    TestSupport::LogCapture log;
    QCOMPARE(m_Groups->handle(request(verb, QString(), arguments)).success, success);
    const QStringList sets = rosterSets();
    QCOMPARE(sets.size(), edited.size());
    for (int i = 0; i < edited.size(); ++i)
        QVERIFY2(sets.at(i).contains(edited.at(i)), qPrintable(sets.at(i)));
    if (success)
        QCOMPARE(log.count(ApacheLogger::EInfo, QStringLiteral("no roster entry")), edited.isEmpty() ? 1 : 0);
}

// Pushes: a new group comes before its member (at once, inside the push);
// one no entry has any more is taken back, but one emptied here stays.
void TestXmppRosterGroups::toldAndTakenBack()
{
    signIn({{"bob@x.org", {"Work"}}, {"carol@x.org", {"Home"}}});
    m_Groups->tellNew(m_Groups->groupsOf(QStringLiteral("bob@x.org")));
    QVERIFY(m_Told.isEmpty());
    feed(QStringLiteral("set"), {{"dan@x.org", {"Club"}}});
    const QSet<QString> dan = m_Groups->groupsOf(QStringLiteral("dan@x.org"));
    QCOMPARE(dan, QSet<QString>{QStringLiteral("Club")});
    m_Groups->tellNew(dan);
    QCOMPARE(kinds(), QStringList{ContactsWords::Event::GroupAdded});
    QCOMPARE(m_Told.first().data.value(ContactsWords::Field::Q).toInt(), 3);
    m_Told.clear();
    // Carol taken out of Home here: Home stays though empty.
    QVERIFY(m_Groups
                ->handle(request(
                    ContactsWords::Verb::RemoveFromGroup, QString(),
                    {{ContactsWords::Field::Group, QStringLiteral("g%1").arg(m_Groups->idOf(QStringLiteral("Home")))},
                     {ContactsWords::Field::Ids, QVariantList{idOf("carol@x.org")}}}))
                .success);
    feed(QStringLiteral("set"), {{"carol@x.org", {}}});
    // Dan gone: Club has nobody.
    feed(QStringLiteral("set"), {{"dan@x.org", {}}}, true);
    m_Groups->dropEmpty();
    QCOMPARE(kinds(), QStringList{ContactsWords::Event::GroupRemoved});
    QCOMPARE(m_Told.first().objectId, QStringLiteral("g%1").arg(m_Groups->idOf(QStringLiteral("Club"))));
    // Bob's Work is untouched.
    m_Groups->dropEmpty();
    QCOMPARE(m_Told.size(), 1);
}

QTEST_GUILESS_MAIN(TestXmppRosterGroups)
#include "tst_xmpp_roster_groups.moc"
