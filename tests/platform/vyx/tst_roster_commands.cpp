// The roster's commands to the service: what each sends (verb, target,
// arguments), the commands that are not sent (built-in groups, temporary,
// unknown or own contacts, nothing to do), the reply reaching the caller after
// a refusal is told, not at all once its context is gone, and picture files
// refused before anything is sent.

#include "picture_bytes.h"

#include <Vyx/Backend/AvatarImage.h>
#include <Vyx/Contacts/ContactTable.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Contacts/IGroup.h>
#include <Vyx/Contacts/RosterCommands.h>

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using Vyx::Contacts::ContactPtr;
using Vyx::Contacts::ContactTable;
using Vyx::Contacts::IContact;
using Vyx::Contacts::IGroup;
using Vyx::Contacts::RosterCommands;
namespace Properties = Vyx::Contacts::Properties;

namespace {

// Id at ContactTable::FirstLocalId; init marks the contact with this id temporary, so any row that
// names "local" exercises the temporary-contact path.
const int Local = ContactTable::FirstLocalId;

// One captured send. The reply handler is kept so that replies() can call it later, as if the
// service had answered.
struct Sent
{
    QString line; // "verb target arguments"
    Vyx::Backend::Channel::ReplyHandler onReply;
};

// True only if the file opened and every byte was written; a short write counts as failure. An
// empty array opens the file and writes 0 bytes, so the "empty file" row still gets a file on
// disk.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class TestRosterCommands : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void sends_data();
    void sends();
    void replies_data();
    void replies();
    void pictureFiles_data();
    void pictureFiles();

private:
    // Each call returns a fresh RosterCommands parented to m_Owner, so cleanup's delete of m_Owner
    // removes it; its sender only records into m_Sent and never reaches a service.
    RosterCommands* commands();

    // Parent of the three table contacts, of every RosterCommands from commands(), and of the
    // stranger in sends(); it is deleted after m_Table.
    QObject* m_Owner = nullptr;
    ContactTable* m_Table = nullptr;
    // Filled by the sender lambda in commands() and cleared in init, so each row compares only its
    // own sends.
    QList<Sent> m_Sent;
};

void TestRosterCommands::init()
{
    // A fresh owner and table per row, so contacts and commands never carry over between rows.
    m_Owner = new QObject;
    m_Table = new ContactTable;
    m_Sent.clear();
    // Contacts 1 and 2 are regular and Local is temporary; ids such as 3, 4 and 99 are
    // deliberately absent from the table.
    for (int id : {1, 2, Local}) {
        auto* contact = new IContact(id, m_Owner);
        contact->setTemporary(id == Local);
        m_Table->insert(id, contact);
    }
}

void TestRosterCommands::cleanup()
{
    delete m_Table;
    delete m_Owner;
}

RosterCommands* TestRosterCommands::commands()
{
    // The sender joins verb, target and the arguments as compact JSON with single spaces; an empty
    // target leaves two spaces. Map keys come out sorted, so "remove-group", "g5" and an empty map
    // give "remove-group g5 {}", and properties list "12" before "name".
    return new RosterCommands(
        *m_Table,
        [this](const QString& verb, const QString& target, const QVariantMap& arguments,
               Vyx::Backend::Channel::ReplyHandler onReply) {
            const QString json
                = QString::fromUtf8(QJsonDocument::fromVariant(arguments).toJson(QJsonDocument::Compact));
            m_Sent.append({verb + QLatin1Char(' ') + target + QLatin1Char(' ') + json, std::move(onReply)});
        },
        m_Owner);
}

void TestRosterCommands::sends_data()
{
    // A command is a small language: the first word picks the method, the second names a group or
    // contact, and any further words are contact ids for the group methods.
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("sent");

    QTest::newRow("add group") << "addGroup" << QStringList{R"(add-group  {"name":"Team <b>"})"};
    QTest::newRow("remove group") << "removeGroup 5" << QStringList{"remove-group g5 {}"};
    // The built-in All Contacts and Favorites groups cannot be removed, so nothing is sent.
    QTest::newRow("remove All Contacts") << "removeGroup all" << QStringList();
    QTest::newRow("remove Favorites") << "removeGroup favourites" << QStringList();
    QTest::newRow("favourite") << "favourite 1 on" << QStringList{"add-favourite 1 {}"};
    QTest::newRow("no favourite") << "favourite 1 off" << QStringList{"remove-favourite 1 {}"};
    QTest::newRow("favourite, temporary") << "favourite local on" << QStringList();
    // "none" is not one of idOf's words, so toInt turns it into 0.
    QTest::newRow("favourite, none") << "favourite none on" << QStringList();
    // The Properties::None entry passed in sends() is missing from the sent map, and Key(12) is
    // sent under the key "12"; the groups go as a list.
    QTest::newRow("add contact") << "addContact"
                                 << QStringList{
                                        R"(add-contact  {"groups":[3,4],"properties":{"12":"Sales","name":"Pia"}})"};
    QTest::newRow("update contact") << "updateContact"
                                    << QStringList{R"(update-contact 2 {"properties":{"email":"e@tavo.test"}})"};
    QTest::newRow("remove contact") << "removeContact 1" << QStringList{R"(remove-contacts  {"ids":[1]})"};
    QTest::newRow("remove contact, temporary") << "removeContact local" << QStringList();
    // The stranger has id 1 like a table contact but is a different object, and nothing is sent
    // for it.
    QTest::newRow("remove contact, a stranger of the same id") << "removeContact stranger" << QStringList();
    // 99 is unknown, local is temporary and the second 1 repeats, leaving [1,2] in one command
    // with an empty target.
    QTest::newRow("remove contacts, unknown, temporary and repeated ones left out")
        << "removeContacts 1 99 local 1 2" << QStringList{R"(remove-contacts  {"ids":[1,2]})"};
    QTest::newRow("remove contacts, none known") << "removeContacts 99 local" << QStringList();
    QTest::newRow("add to group") << "addToGroup 3 1 2" << QStringList{R"(add-to-group  {"group":3,"ids":[1,2]})"};
    QTest::newRow("add to group, nobody") << "addToGroup 3" << QStringList();
    QTest::newRow("add to All Contacts") << "addToGroup all 1" << QStringList();
    // Adding to Favorites becomes one add-favourite per contact, in the given order, skipping
    // local and 99.
    QTest::newRow("add to Favorites: each a favourite")
        << "addToGroup favourites 1 local 99 2" << QStringList{"add-favourite 1 {}", "add-favourite 2 {}"};
    QTest::newRow("remove from group") << "removeFromGroup 3 2"
                                       << QStringList{R"(remove-from-group  {"group":3,"ids":[2]})"};
    QTest::newRow("remove from Favorites") << "removeFromGroup favourites 2" << QStringList{"remove-favourite 2 {}"};
    QTest::newRow("remove from All Contacts") << "removeFromGroup all 2" << QStringList();
    QTest::newRow("clear picture") << "clearAvatar" << QStringList{"clear-avatar  {}"};
    // setAvatarFile with an empty path clears the picture and returns an empty reason.
    QTest::newRow("picture of no file: cleared") << "setAvatarFile" << QStringList{"clear-avatar  {}"};
}

void TestRosterCommands::sends()
{
    QFETCH(QString, command);
    QFETCH(QStringList, sent);

    RosterCommands* roster = commands();
    QStringList words = command.split(QLatin1Char(' '));
    const QString verb = words.takeFirst();
    // Maps the test's words to ids: "all" and "favourites" to the built-in group ids, "local" to
    // the temporary contact, and anything else through toInt.
    const auto idOf = [this](const QString& word) {
        if (word == QLatin1String("all"))
            return int(IGroup::AllContactsId);
        if (word == QLatin1String("favourites"))
            return int(IGroup::FavoritesId);
        if (word == QLatin1String("local"))
            return Local;
        return word.toInt();
    };
    // Ids come from the words after the first, which names the group or contact.
    QList<int> ids;
    for (const QString& word : words.mid(1))
        ids << idOf(word);
    IContact stranger(1, m_Owner);
    // Resolves a word to a contact pointer: the stranger, or the table entry for idOf(word), which
    // is null when the id is absent.
    const auto contactOf = [&](const QString& word) {
        if (word == QLatin1String("stranger"))
            return ContactPtr(&stranger);
        return ContactPtr(m_Table->value(idOf(word)));
    };

    // Each verb calls exactly one method. addContact and updateContact pass a null context and an
    // empty Done callback, and removeContacts puts the first word's id ahead of the rest.
    if (verb == QLatin1String("addGroup"))
        roster->addGroup(QStringLiteral("Team <b>"));
    else if (verb == QLatin1String("removeGroup"))
        roster->removeGroup(idOf(words.at(0)));
    else if (verb == QLatin1String("favourite"))
        roster->setFavourite(contactOf(words.at(0)), words.at(1) == QLatin1String("on"));
    else if (verb == QLatin1String("addContact"))
        roster->addContact({{Properties::Name, "Pia"}, {Properties::Key(12), "Sales"}, {Properties::None, "x"}}, {3, 4},
                           nullptr, RosterCommands::Done());
    else if (verb == QLatin1String("updateContact"))
        roster->updateContact(2, {{Properties::Email, "e@tavo.test"}}, nullptr, RosterCommands::Done());
    else if (verb == QLatin1String("removeContact"))
        roster->removeContact(contactOf(words.at(0)));
    else if (verb == QLatin1String("removeContacts"))
        roster->removeContacts(QList<int>{idOf(words.at(0))} + ids);
    else if (verb == QLatin1String("addToGroup"))
        roster->addToGroup(idOf(words.at(0)), ids);
    else if (verb == QLatin1String("removeFromGroup"))
        roster->removeFromGroup(idOf(words.at(0)), ids);
    else if (verb == QLatin1String("clearAvatar"))
        roster->clearAvatar();
    else if (verb == QLatin1String("setAvatarFile"))
        QCOMPARE(roster->setAvatarFile(QString()), QString());
    else
        QFAIL("unknown command in the table");

    // Compared as an ordered list, so rows also check the order of the sends and that nothing
    // extra was sent.
    QStringList lines;
    for (const Sent& each : qAsConst(m_Sent))
        lines << each.line;
    QCOMPARE(lines, sent);
}

void TestRosterCommands::replies_data()
{
    QTest::addColumn<bool>("success");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QVariantMap>("data");
    QTest::addColumn<bool>("contextGone");
    QTest::addColumn<QStringList>("heard"); // in order

    // A success reports the id from the reply data's "id" field and an empty reason.
    QTest::newRow("done") << true << QString() << QVariantMap{{"id", 9}} << false << QStringList{"done 9 "};
    // Without an id the callback gets 0.
    QTest::newRow("done without an id") << true << QString() << QVariantMap() << false << QStringList{"done 0 "};
    // A refusal first emits commandRefused with the verb and the reply's error, then calls the
    // callback with the string in the data's "error" field as its reason.
    QTest::newRow("refused with a reason") << false << "the contact exists" << QVariantMap{{"error", "exists"}} << false
                                           << QStringList{"refused add-contact the contact exists", "done 0 exists"};
    // With no "error" in the data, the reply's error text becomes the callback's reason.
    QTest::newRow("refused without one") << false << "read-only" << QVariantMap() << false
                                         << QStringList{"refused add-contact read-only", "done 0 read-only"};
    // When "error" is not a string (here a list), the callback's reason is empty, while the signal
    // still carries the raw error text.
    QTest::newRow("refused, markup") << false << "<script>alert(1)</script>" << QVariantMap{{"error", QVariantList{}}}
                                     << false
                                     << QStringList{"refused add-contact <script>alert(1)</script>", "done 0 "};
    // Once the context is deleted, the callback is dropped entirely, even on success.
    QTest::newRow("done, context gone") << true << QString() << QVariantMap{{"id", 9}} << true << QStringList();
    // The refusal signal does not depend on the context, so it is still heard.
    QTest::newRow("refused, context gone")
        << false << "read-only" << QVariantMap() << true << QStringList{"refused add-contact read-only"};
}

void TestRosterCommands::replies()
{
    QFETCH(bool, success);
    QFETCH(QString, error);
    QFETCH(QVariantMap, data);
    QFETCH(bool, contextGone);
    QFETCH(QStringList, heard);

    RosterCommands* roster = commands();
    QStringList told;
    connect(roster, &RosterCommands::commandRefused, this, [&told](const QString& verb, const QString& reason) {
        told << QStringLiteral("refused %1 %2").arg(verb, reason);
    });
    // Deleted either before the reply, for the context-gone rows, or after the comparison, so it
    // never leaks.
    auto* context = new QObject;
    roster->addContact({{Properties::Name, "Pia"}}, {}, context, [&told](int id, const QString& reason) {
        told << QStringLiteral("done %1 %2").arg(id).arg(reason);
    });
    QCOMPARE(m_Sent.size(), 1);
    QVERIFY(told.isEmpty()); // nothing before the reply
    if (contextGone)
        delete context;
    Vyx::Backend::Reply reply;
    reply.success = success;
    reply.error = error;
    reply.data = data;
    // Calls the stored handler directly to stand for the service's answer.
    m_Sent.at(0).onReply(reply);
    QCOMPARE(told, heard);
    if (!contextGone)
        delete context;
}

void TestRosterCommands::pictureFiles_data()
{
    // A null array means no file is written, so the path does not exist.
    QTest::addColumn<QByteArray>("bytes"); // null: no file
    QTest::addColumn<QString>("type");     // sent with the bytes; empty: refused
    const QByteArray png = TestSupport::pictureBytes(qRgb(1, 2, 3), "PNG");
    QTest::newRow("PNG") << png << "png";
    QTest::newRow("no file") << QByteArray() << "";
    QTest::newRow("empty file") << QByteArray("") << "";
    QTest::newRow("text") << QByteArray("<script>alert(1)</script>") << "";
    // One byte over AvatarImage::MaxBytes, so only the size rule can refuse it.
    QTest::newRow("over 1 MiB") << QByteArray(Vyx::Backend::AvatarImage::MaxBytes + 1, 'x') << "";
    // Only the first 8 bytes of a real PNG, so content that begins like a picture but has nothing
    // after the header must still be refused.
    QTest::newRow("PNG header, then nothing") << png.left(8) << "";
}

void TestRosterCommands::pictureFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, type);

    // The directory and the file in it are removed when this scope ends.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("picture.png"));
    if (!bytes.isNull())
        QVERIFY(writeFile(path, bytes));
    RosterCommands* roster = commands();
    QSignalSpy refused(roster, &RosterCommands::avatarRefused);
    // The returned reason and the avatarRefused signal must carry the same text, and a refused
    // file sends nothing.
    const QString reason = roster->setAvatarFile(path);
    if (type.isEmpty()) {
        QVERIFY(!reason.isEmpty());
        QCOMPARE(refused.count(), 1);
        QCOMPARE(refused.at(0).at(0).toString(), reason);
        QVERIFY(m_Sent.isEmpty());
        return;
    }
    QVERIFY(reason.isEmpty());
    QCOMPARE(refused.count(), 0);
    QCOMPARE(m_Sent.size(), 1);
    // set-avatar has an empty target, and its JSON carries a "type" field naming the detected
    // format.
    QVERIFY(m_Sent.at(0).line.startsWith(QLatin1String("set-avatar  {")));
    QVERIFY(m_Sent.at(0).line.contains(QStringLiteral("\"type\":\"%1\"").arg(type)));
}

QTEST_GUILESS_MAIN(TestRosterCommands)
#include "tst_roster_commands.moc"
