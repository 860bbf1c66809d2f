// Contact commands between the contacts manager and the service: adding,
// removing, editing and grouping contacts, the own picture and the
// read-only roster, with alice's two clients on one service (the second
// client sees every change), and the scenario commands that steer them.

#include "demo_credentials.h"

#include <Vyx/Backend/AvatarImage.h>
#include <Vyx/Client.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Models/ContactListModel.h>
#include <Vyx/Presence/PresenceData.h>
#include <Vyx/Service/Areas/ContactsArea.h>
#include <Vyx/Service/Clock.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Script.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QAbstractItemModelTester>
#include <QBuffer>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using Vyx::Contacts::ContactPtr;
using Vyx::Contacts::Contacts;
using Vyx::Contacts::Properties::Key;
using Vyx::Models::ContactListModel;
using Vyx::Service::Service;
using Vyx::Sessions::SessionManagerBase;
namespace Properties = Vyx::Contacts::Properties;

namespace {

// Produces one entry per top-level row in column 0, prefixing the text with "group:" where
// ItemTypeRole is 0. This lets the order of group headers and contacts be checked as one list; an
// empty model gives an empty list.
QStringList namesOf(const QAbstractItemModel* model)
{
    QStringList rows;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        rows.append((index.data(ContactListModel::ItemTypeRole).toInt() == 0 ? QStringLiteral("group:") : QString())
                    + index.data().toString());
    }
    return rows;
}

QByteArray encoded(const QImage& image, const char* format)
{
    // The image is written into memory. If the format cannot be written the array stays empty,
    // which is why the jpeg row is added only when bytes came out.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QByteArray bigEndian32(quint32 value)
{
    // Writes the most significant byte first: 13 becomes 00 00 00 0D, and 20000 becomes 00 00 4E
    // 20.
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = char((value >> (24 - 8 * i)) & 0xff);
    return bytes;
}

// A PNG signature and header chunk that claim a size, with no picture data.
QByteArray pngHeader(quint32 width, quint32 height)
{
    // Width and height follow the IHDR tag as big-endian words, so a reader of the header sees the
    // claimed size even though no picture follows. For example, pngHeader(4097, 10) claims 4097 by
    // 10.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + bigEndian32(13) + "IHDR" + bigEndian32(width) + bigEndian32(height)
           + QByteArray("\x08\x02\x00\x00\x00", 5) + bigEndian32(0);
}

// A JPEG start and frame marker that claim a size.
QByteArray jpegHeader(int width, int height)
{
    QByteArray bytes("\xff\xd8\xff\xe0\x00\x04\x00\x00\xff\xc0\x00\x0b\x08", 13);
    // Height and then width are written as two bytes each, high byte first, so only values up to
    // 65535 come through; 20000 becomes 4E 20.
    bytes.append(char(height >> 8)).append(char(height & 0xff)).append(char(width >> 8)).append(char(width & 0xff));
    bytes.append("\x01\x01\x11\x00", 4);
    return bytes;
}

} // namespace

// Each test gets a new manual clock and a service built on the built-in demo data, with two
// clients signed in as alice. A change made through one client must show up at the other.
class TestContactCommands : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void addedContactReachesBothClients();
    void duplicateImAddressIsRefused_data();
    void duplicateImAddressIsRefused();
    void hostilePropertiesAreStoredAsText_data();
    void hostilePropertiesAreStoredAsText();
    void removeAndRegroupReachTheSecondClient();
    void editReachesTheSecondClient();
    void avatarIsCheckedFromItsHeader_data();
    void avatarIsCheckedFromItsHeader();
    void avatarClearedOnBothClients();
    void readOnlyRosterRefusesEveryChange_data();
    void readOnlyRosterRefusesEveryChange();
    void scenarioAddsAContactAndChecksIt();
    void badScenarioLinesAreRefused_data();
    void badScenarioLinesAreRefused();
    void lookupsAreNullSafe();
    void hostileEnvelopesChangeNothing_data();
    void hostileEnvelopesChangeNothing();
    void renameGroupReachesEveryClient_data();
    void renameGroupReachesEveryClient();
    void subscriptionReachesEveryClient_data();
    void subscriptionReachesEveryClient();

private:
    // Builds a client on the shared service and keeps it in m_Clients for deletion, then signs in
    // as alice and settles. Returns null if sign-in is refused or the session is not signed in
    // afterwards.
    SessionManagerBase* signIn();
    // The service answers from its scheduler, so nothing a request changes is visible until this
    // runs. Checks made before it see the old state.
    void settle() { m_Service->scheduler()->runUntilIdle(); }
    QString writeFile(const QString& name, const QByteArray& bytes);

    Vyx::Service::ManualClock* m_Clock = nullptr;
    Service* m_Service = nullptr;
    // Owns every client, including clients signed in during a test. They must be deleted before
    // the service they were built on.
    QList<Vyx::Client*> m_Clients;
    QTemporaryDir m_Folder;
    SessionManagerBase* m_First = nullptr;
    SessionManagerBase* m_Second = nullptr;
};

void TestContactCommands::init()
{
    // The clock comes first because the service is built with it, and the service must exist
    // before any client signs in to it.
    m_Clock = new Vyx::Service::ManualClock(this);
    m_Service = new Service(Vyx::Service::DemoData::builtIn(), Vyx::Service::Timing::immediate(), this, m_Clock);
    m_First = signIn();
    m_Second = signIn();
    QVERIFY(m_First && m_Second);
    // signIn settles, so both rosters must have arrived by this point.
    QVERIFY(m_First->contactsManager()->rosterReceived() && m_Second->contactsManager()->rosterReceived());
}

void TestContactCommands::cleanup()
{
    // Deletes the clients first, then their service, then its clock. Both were given the fixture
    // as parent, but deleting them here gives each test a new pair.
    qDeleteAll(m_Clients);
    m_Clients.clear();
    delete m_Service;
    delete m_Clock;
}

SessionManagerBase* TestContactCommands::signIn()
{
    // The client is handed the fixture's service, so its requests reach the same world as the
    // other clients' requests.
    auto* client = new Vyx::Client(nullptr, nullptr, QString(), m_Service);
    m_Clients.append(client);
    if (!client->signin(TestSupport::credentialsFor(QStringLiteral("alice@demo.tavo")), nullptr,
                        QStringLiteral("demo.tavo"), nullptr))
        return nullptr;
    settle();
    SessionManagerBase* session = client->currentSession();
    return session && session->isSignedIn() ? session : nullptr;
}

QString TestContactCommands::writeFile(const QString& name, const QByteArray& bytes)
{
    const QString path = m_Folder.filePath(name);
    QFile file(path);
    // A short write also counts as failure, so a caller never gets the path of a cut file.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}

void TestContactCommands::addedContactReachesBothClients()
{
    Contacts* first = m_First->contactsManager().data();
    Contacts* second = m_Second->contactsManager().data();
    QAbstractItemModel* list = second->getModel(Contacts::ContactListModel);
    // The tester checks every change that the second client's list model signals while the new
    // contact arrives.
    QAbstractItemModelTester tester(list, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy added(second, &Contacts::contactAdded);
    // Both start at values a reply never leaves, so the checks below prove the callback ran.
    int newId = -1;
    QString refusal = QStringLiteral("not answered");
    first->addContact({{Properties::Name, QStringLiteral("Zoe Zimmer")},
                       {Properties::Jid, QStringLiteral("zoe@example.org")},
                       {Properties::Phone, QStringLiteral("+1 555 0100")}},
                      {1}, this, [&](int id, const QString& error) {
                          newId = id;
                          refusal = error;
                      });
    QCOMPARE(added.count(), 0); // the service answers from the event loop
    settle();
    // An empty error means the add was accepted. The service gives a new id above 0, and the
    // second client signals contactAdded with that same id.
    QCOMPARE(refusal, QString());
    QVERIFY(newId > 0);
    QCOMPARE(added.count(), 1);
    QCOMPARE(added.first().first().toInt(), newId);
    for (Contacts* contacts : {first, second}) {
        // The lookup uses capitals in the local part, so JID lookup must ignore letter case.
        const ContactPtr zoe = contacts->getContactByJid(QStringLiteral("ZOE@example.org"));
        QVERIFY(zoe);
        QCOMPARE(zoe->getId(), newId);
        QCOMPARE(zoe->getName(), QStringLiteral("Zoe Zimmer"));
        QCOMPARE(zoe->getProperty(Properties::Phone).toString(), QStringLiteral("+1 555 0100"));
        QVERIFY(contacts->getGroup(1)->members().contains(newId));
    }
    // Group 1 ("Team") shows her on the second client.
    const QStringList rows = namesOf(list);
    QVERIFY(rows.indexOf(QStringLiteral("Zoe Zimmer")) > rows.indexOf(QStringLiteral("group:Team")));
    QVERIFY(rows.indexOf(QStringLiteral("Zoe Zimmer")) < rows.indexOf(QStringLiteral("group:Friends")));

    // The roster keeps her for the next sign-in.
    SessionManagerBase* third = signIn();
    QVERIFY(third);
    QVERIFY(third->contactsManager()->getContactByJid(QStringLiteral("zoe@example.org")));
}

void TestContactCommands::duplicateImAddressIsRefused_data()
{
    // Every row spells bob's address, which is already on the roster. Other letter case, an
    // "xmpp:" scheme or surrounding blanks must still count as the same address.
    QTest::addColumn<QString>("jid");
    QTest::newRow("bob's address") << "bob@demo.tavo";
    QTest::newRow("other letter case") << "BOB@Demo.Tavo";
    QTest::newRow("with a scheme") << "xmpp:bob@demo.tavo";
    QTest::newRow("blanks around") << "  bob@demo.tavo ";
}

void TestContactCommands::duplicateImAddressIsRefused()
{
    QFETCH(QString, jid);
    Contacts* first = m_First->contactsManager().data();
    const int before = first->count();
    QSignalSpy added(m_Second->contactsManager().data(), &Contacts::contactAdded);
    QString refusal;
    int newId = -1;
    first->addContact({{Properties::Name, QStringLiteral("Another Bob")}, {Properties::Jid, jid}}, {}, this,
                      [&](int id, const QString& error) {
                          newId = id;
                          refusal = error;
                      });
    settle();
    // A refused add answers "exists" with id 0, sends contactAdded to no client and leaves the
    // count unchanged.
    QCOMPARE(refusal, QStringLiteral("exists"));
    QCOMPARE(newId, 0);
    QCOMPARE(added.count(), 0);
    QCOMPARE(first->count(), before);
}

void TestContactCommands::hostilePropertiesAreStoredAsText_data()
{
    // value goes in and stored is what both clients read back. Text is kept as typed, including
    // markup and control characters, but is cut to 1,024 characters; a number becomes its digits,
    // and a list or map becomes empty text.
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("stored");
    const QString markup = QStringLiteral("<b>Bold</b><script>alert(1)</script>&amp;");
    QTest::newRow("markup") << QVariant(markup) << markup;
    QTest::newRow("line breaks") << QVariant(QStringLiteral("one\ntwo\r\nthree"))
                                 << QStringLiteral("one\ntwo\r\nthree");
    QTest::newRow("control characters") << QVariant(QStringLiteral("a\x01\x1b[31mb\x7f"))
                                        << QStringLiteral("a\x01\x1b[31mb\x7f");
    QTest::newRow("10,000 characters cut at 1,024")
        << QVariant(QString(10000, QLatin1Char('x'))) << QString(1024, QLatin1Char('x'));
    QTest::newRow("a number") << QVariant(42) << QStringLiteral("42");
    QTest::newRow("a list is no text") << QVariant(QVariantList{1, 2}) << QString();
    QTest::newRow("a map is no text") << QVariant(QVariantMap{{QStringLiteral("a"), 1}}) << QString();
}

void TestContactCommands::hostilePropertiesAreStoredAsText()
{
    QFETCH(QVariant, value);
    QFETCH(QString, stored);
    Contacts* first = m_First->contactsManager().data();
    int newId = -1;
    // The same value goes under Title and under key 24, and both must read back the same on both
    // clients.
    first->addContact({{Properties::Jid, QStringLiteral("odd@example.org")},
                       {Properties::Title, value},
                       {Properties::Key(24), value}},
                      {}, this, [&](int id, const QString&) { newId = id; });
    settle();
    QVERIFY(newId > 0);
    for (SessionManagerBase* session : {m_First, m_Second}) {
        const ContactPtr odd = session->contactsManager()->getContact(newId);
        QVERIFY(odd);
        QCOMPARE(odd->getProperty(Properties::Title).toString(), stored);
        QCOMPARE(odd->getProperty(Properties::Key(24)).toString(), stored);
    }
}

void TestContactCommands::removeAndRegroupReachTheSecondClient()
{
    Contacts* first = m_First->contactsManager().data();
    Contacts* second = m_Second->contactsManager().data();
    QAbstractItemModel* list = second->getModel(Contacts::ContactListModel);
    QAbstractItemModel* groups = second->getModel(Contacts::GroupsModel);
    // Testers watch both of the second client's models through the regrouping and the removal.
    QAbstractItemModelTester listTester(list, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester groupsTester(groups, QAbstractItemModelTester::FailureReportingMode::QtTest);

    // Bob (2) and Erin (5) into "External" (3).
    first->addToGroup(3, {2, 5});
    settle();
    QVERIFY(second->getGroup(3)->members().contains(2));
    QVERIFY(second->getGroup(3)->members().contains(5));
    QStringList rows = namesOf(list);
    // Takes the External header and the three rows after it: Grace, who was there already, then
    // Bob and Erin.
    QCOMPARE(rows.mid(rows.indexOf(QStringLiteral("group:External")), 4),
             (QStringList{QStringLiteral("group:External"), QStringLiteral("Grace Green"), QStringLiteral("Bob Baker"),
                          QStringLiteral("Erin Ellis")}));

    // Bob out of "Team" (1); then removed from the roster.
    first->removeFromGroup(1, {2});
    settle();
    QVERIFY(!second->getGroup(1)->members().contains(2));
    // The spy is attached only now, so the regrouping above is not counted as a removal.
    QSignalSpy removed(second, &Contacts::contactRemoved);
    // The handle is taken before the removal, to show later that it reads empty once the contact
    // is gone.
    ContactPtr bob = second->getContact(2);
    first->removeContact(first->getContact(2));
    settle();
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.first().first().toInt(), 2);
    QVERIFY(!second->getContact(2));
    // Removing a contact also takes it out of every group it was in, here External.
    QVERIFY(!second->getGroup(3)->members().contains(2));
    QVERIFY(!namesOf(list).contains(QStringLiteral("Bob Baker")));
    // The contact object goes from the event loop: the handle reads empty then.
    QTRY_VERIFY(!bob);
    QVERIFY(!first->getContactByJid(QStringLiteral("bob@demo.tavo")));
}

void TestContactCommands::editReachesTheSecondClient()
{
    Contacts* first = m_First->contactsManager().data();
    Contacts* second = m_Second->contactsManager().data();
    QSignalSpy changed(second, &Contacts::contactChanged);
    QString refusal = QStringLiteral("not answered");
    // An empty Title clears that property, and key 41 gets a value. The second client sees a
    // single contactChanged for all three changes.
    first->updateContact(6,
                         {{Properties::Name, QStringLiteral("Frank F.")},
                          {Properties::Title, QString()},
                          {Properties::Key(41), QStringLiteral("Bavaria")}},
                         this, [&](int, const QString& error) { refusal = error; });
    settle();
    QCOMPARE(refusal, QString());
    QCOMPARE(changed.count(), 1);
    QCOMPARE(second->getContact(6)->getName(), QStringLiteral("Frank F."));
    QCOMPARE(second->getContact(6)->getProperty(Properties::Title).toString(), QString());
    QCOMPARE(second->getContact(6)->getProperty(Properties::Key(41)).toString(), QStringLiteral("Bavaria"));

    // Taking another contact's IM address is refused.
    first->updateContact(6, {{Properties::Jid, QStringLiteral("bob@demo.tavo")}}, this,
                         [&](int, const QString& error) { refusal = error; });
    settle();
    QCOMPARE(refusal, QStringLiteral("exists"));
    // The refused change leaves contact 6's own address as it was.
    QVERIFY(second->getContact(6)->getJid() != QStringLiteral("bob@demo.tavo"));
}

void TestContactCommands::avatarIsCheckedFromItsHeader_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown"); // the start of the data address; empty: refused
    // A real 48 by 48 picture gives the valid PNG and JPEG rows. The header-only rows claim sizes
    // without any picture data.
    QImage small(48, 48, QImage::Format_RGB32);
    small.fill(Qt::darkCyan);
    const QByteArray png = encoded(small, "PNG");
    const QByteArray jpeg = encoded(small, "JPEG");
    QTest::newRow("png") << png << "data:image/png;base64,";
    // If no JPEG writer is available the encoded bytes are empty, and the row is left out.
    if (!jpeg.isEmpty())
        QTest::newRow("jpeg") << jpeg << "data:image/jpeg;base64,";
    // These rows mark the limits. A JPEG header claiming 4096 by 4096 passes; a PNG 4097 wide, 0
    // by 0 or 2^32 - 1 wide is refused, as is any empty or cut-off start.
    QTest::newRow("jpeg header 4096 x 4096") << jpegHeader(4096, 4096) << "data:image/jpeg;base64,";
    QTest::newRow("0 bytes") << QByteArray() << QString();
    QTest::newRow("not an image") << QByteArray("<html><script>alert(1)</script></html>") << QString();
    QTest::newRow("png 20,000 x 20,000") << pngHeader(20000, 20000) << QString();
    QTest::newRow("jpeg 20,000 x 20,000") << jpegHeader(20000, 20000) << QString();
    QTest::newRow("png 4,097 wide") << pngHeader(4097, 10) << QString();
    QTest::newRow("png 0 x 0") << pngHeader(0, 0) << QString();
    QTest::newRow("png width 2^32 - 1") << pngHeader(0xffffffffu, 1) << QString();
    QTest::newRow("signature alone") << QByteArray("\x89PNG\r\n\x1a\n", 8) << QString();
    QTest::newRow("jpeg start alone") << QByteArray("\xff\xd8", 2) << QString();
    QTest::newRow("jpeg with a zero-length segment") << QByteArray("\xff\xd8\xff\xe0\x00\x00", 6) << QString();
    // The valid PNG padded with zero bytes to exactly 1,048,576 bytes passes, and one byte more is
    // refused.
    QTest::newRow("1 MiB and one byte") << (png + QByteArray(1024 * 1024 + 1 - png.size(), '\0')) << QString();
    QTest::newRow("exactly 1 MiB") << (png + QByteArray(1024 * 1024 - png.size(), '\0')) << "data:image/png;base64,";
}

void TestContactCommands::avatarIsCheckedFromItsHeader()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    const QString path = writeFile(QStringLiteral("picture"), bytes);
    QVERIFY(!path.isEmpty());
    Vyx::Presence::PresenceData* mine = m_First->contactsManager()->ownContact()->getPresence();
    Vyx::Presence::PresenceData* mineElsewhere = m_Second->contactsManager()->ownContact()->getPresence();
    QSignalSpy refused(m_First->contactsManager().data(), &Contacts::commandRefused);
    // The chooser hands the path to the own presence, as the window connects it.
    mine->setAvatarPath(path);
    settle();
    QCOMPARE(refused.count(), 0); // a refusal is the client's: nothing goes to the service
    if (shown.isEmpty()) {
        QCOMPARE(mine->avatar(), QString());
        QCOMPARE(mineElsewhere->avatar(), QString());
        // A refused file gives no picture on either client, and AvatarImage::inspect reports a
        // reason for the same bytes.
        QVERIFY(!Vyx::Backend::AvatarImage::inspect(bytes).error.isEmpty());
    } else {
        // An accepted picture shows as a data address of the detected type. Its base64 part
        // decodes back to exactly the bytes of the file.
        QVERIFY2(mine->avatar().startsWith(shown), qPrintable(mine->avatar().left(40)));
        QCOMPARE(mineElsewhere->avatar(), mine->avatar());
        QCOMPARE(QByteArray::fromBase64(mine->avatar().mid(shown.size()).toLatin1()), bytes);
    }
}

void TestContactCommands::avatarClearedOnBothClients()
{
    QImage small(16, 16, QImage::Format_RGB32);
    small.fill(Qt::red);
    const QString path = writeFile(QStringLiteral("red.png"), encoded(small, "PNG"));
    Vyx::Presence::PresenceData* elsewhere = m_Second->contactsManager()->ownContact()->getPresence();
    // Counts each picture change that reaches the second client: one for setting the picture and
    // one for clearing it.
    QSignalSpy changed(elsewhere, &Vyx::Presence::PresenceData::avatarChanged);
    m_First->contactsManager()->ownContact()->getPresence()->setAvatarPath(path);
    settle();
    QCOMPARE(changed.count(), 1);
    QVERIFY(!elsewhere->avatar().isEmpty());
    // A later sign-in gets the picture at once.
    SessionManagerBase* third = signIn();
    QVERIFY(third);
    QCOMPARE(third->contactsManager()->ownContact()->getPresence()->avatar(), elsewhere->avatar());

    // An empty path clears the picture on every client, including the one that signed in after the
    // picture was set.
    m_First->contactsManager()->ownContact()->getPresence()->setAvatarPath(QString());
    settle();
    QCOMPARE(changed.count(), 2);
    QCOMPARE(elsewhere->avatar(), QString());
    QCOMPARE(third->contactsManager()->ownContact()->getPresence()->avatar(), QString());
}

void TestContactCommands::readOnlyRosterRefusesEveryChange_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("add-contact") << "add-contact";
    QTest::newRow("remove-contacts") << "remove-contacts";
    QTest::newRow("add-to-group") << "add-to-group";
    QTest::newRow("remove-from-group") << "remove-from-group";
    QTest::newRow("update-contact") << "update-contact";
    QTest::newRow("add-group") << "add-group";
    QTest::newRow("add-favourite") << "add-favourite";
    QTest::newRow("rename-group") << "rename-group";
}

void TestContactCommands::readOnlyRosterRefusesEveryChange()
{
    QFETCH(QString, command);
    Contacts* first = m_First->contactsManager().data();
    Contacts* second = m_Second->contactsManager().data();
    QSignalSpy readOnly(second, &Contacts::readOnlyChanged);
    // The script runs on the same service as both clients, so its lines act on the world they
    // share.
    Vyx::Service::Script script(m_Service);
    QString error;
    QVERIFY2(script.run(QStringLiteral("contacts-read-only on"), nullptr, &error), qPrintable(error));
    settle();
    QVERIFY(first->isReadOnly() && second->isReadOnly());
    // "contacts-read-only on" reaches both clients, and the second client signals readOnlyChanged
    // exactly once.
    QCOMPARE(readOnly.count(), 1);
    // A session opened now hears it at once.
    SessionManagerBase* third = signIn();
    QVERIFY(third && third->contactsManager()->isReadOnly());

    // Sends the command the row names. The final else covers add-favourite, since every other row
    // has its own branch.
    const auto run = [&] {
        if (command == QLatin1String("add-contact"))
            first->addContact({{Properties::Jid, QStringLiteral("new@example.org")}}, {});
        else if (command == QLatin1String("remove-contacts"))
            first->removeContacts({2});
        else if (command == QLatin1String("add-to-group"))
            first->addToGroup(3, {2});
        else if (command == QLatin1String("remove-from-group"))
            first->removeFromGroup(1, {2});
        else if (command == QLatin1String("update-contact"))
            first->updateContact(2, {{Properties::Name, QStringLiteral("Robert")}});
        else if (command == QLatin1String("add-group"))
            first->addGroup(QStringLiteral("Not now"));
        else if (command == QLatin1String("rename-group"))
            first->getGroup(3)->setName(QStringLiteral("Not now"));
        else
            first->setFavourite(first->getContact(2), true);
    };
    const QStringList before = namesOf(second->getModel(Contacts::ContactListModel));
    QSignalSpy refused(first, &Contacts::commandRefused);
    run();
    settle();
    // There must be exactly one refusal, at the sending client, with "read-only" as its second
    // argument, and the second client's list must stay as it was.
    QCOMPARE(refused.count(), 1);
    QCOMPARE(refused.first().at(1).toString(), QStringLiteral("read-only"));
    QCOMPARE(namesOf(second->getModel(Contacts::ContactListModel)), before);

    // With the roster writable again, the same command goes through: no further refusal, and the
    // second client's list changes.
    QVERIFY(script.run(QStringLiteral("contacts-read-only off")));
    settle();
    QVERIFY(!first->isReadOnly() && !second->isReadOnly());
    run();
    settle();
    QCOMPARE(refused.count(), 1);
    QVERIFY(namesOf(second->getModel(Contacts::ContactListModel)) != before);
}

void TestContactCommands::scenarioAddsAContactAndChecksIt()
{
    Vyx::Service::Script script(m_Service);
    QString error;
    // "expect contact <address> absent|present" passes only when the roster agrees. A failing
    // condition returns false with an error naming the actual state.
    QVERIFY(script.run(QStringLiteral("expect contact yuri@example.org absent"), nullptr, &error));
    QVERIFY(!script.run(QStringLiteral("expect contact yuri@example.org present"), nullptr, &error));
    QVERIFY(error.contains(QStringLiteral("absent")));
    QSignalSpy added(m_Second->contactsManager().data(), &Contacts::contactAdded);
    // "@alice contact-added" adds the quoted name and the address to alice's roster. The name
    // keeps its angle brackets as plain text.
    QVERIFY2(script.run(QStringLiteral("@alice contact-added \"Yuri <Young>\" yuri@example.org"), nullptr, &error),
             qPrintable(error));
    settle();
    QCOMPARE(added.count(), 1);
    for (SessionManagerBase* session : {m_First, m_Second}) {
        const ContactPtr yuri = session->contactsManager()->getContactByJid(QStringLiteral("yuri@example.org"));
        QVERIFY(yuri);
        QCOMPARE(yuri->getName(), QStringLiteral("Yuri <Young>"));
    }
    QVERIFY2(script.run(QStringLiteral("expect contact yuri@example.org present"), nullptr, &error), qPrintable(error));
    // A second time: the roster has the address already; nothing changes.
    QVERIFY(script.run(QStringLiteral("@alice contact-added \"Yuri again\" YURI@example.org")));
    settle();
    QCOMPARE(added.count(), 1);
    // A directory person joins as the directory knows them (Help Desk is on
    // alice's roster already; Ivan is not).
    QVERIFY(script.run(QStringLiteral("expect contact bob@demo.tavo present")));
}

void TestContactCommands::badScenarioLinesAreRefused_data()
{
    // contact-added needs a name and exactly one non-blank address, and a 1,025-character address
    // is too long. contacts-read-only takes on or off, and the contact condition needs absent or
    // present.
    QTest::addColumn<QString>("line");
    QTest::newRow("contact-added without address") << "contact-added \"Name\"";
    QTest::newRow("contact-added with a blank address") << "contact-added \"Name\" \" \"";
    QTest::newRow("contact-added with three arguments") << "contact-added a b c";
    QTest::newRow("contact-added with a 1,025-character address")
        << QStringLiteral("contact-added n ") + QString(1025, QLatin1Char('a'));
    QTest::newRow("read-only without a word") << "contacts-read-only";
    QTest::newRow("read-only with yes") << "contacts-read-only yes";
    QTest::newRow("condition without state") << "expect contact bob@demo.tavo";
    QTest::newRow("condition with a bad state") << "expect contact bob@demo.tavo here";
}

void TestContactCommands::badScenarioLinesAreRefused()
{
    QFETCH(QString, line);
    Vyx::Service::Script script(m_Service);
    const int before = m_First->contactsManager()->count();
    QString error;
    // A refused line returns false with an error, adds no contact and leaves the roster writable.
    QVERIFY(!script.run(line, nullptr, &error));
    QVERIFY(!error.isEmpty());
    settle();
    QCOMPARE(m_First->contactsManager()->count(), before);
    QVERIFY(!m_First->contactsManager()->isReadOnly());
}

void TestContactCommands::lookupsAreNullSafe()
{
    Contacts* contacts = m_First->contactsManager().data();
    QVERIFY(!contacts->getSimilarContact(nullptr));
    // A null contact, an empty address and a blank address all find nothing.
    QVERIFY(!contacts->getContactByJid(QString()));
    QVERIFY(!contacts->getContactByJid(QStringLiteral("   ")));
    Vyx::Contacts::IContact stranger;
    QVERIFY(!contacts->getSimilarContact(&stranger)); // no address at all
    stranger.setProperty(Properties::Jid, QStringLiteral("Carol@Demo.Tavo"));
    QCOMPARE(contacts->getSimilarContact(&stranger)->getId(), 3);
    Vyx::Contacts::IContact byPhone;
    byPhone.setProperty(Properties::Sip, QStringLiteral("sip:nobody@example.org"));
    // A SIP address that belongs to no roster contact finds nothing.
    QVERIFY(!contacts->getSimilarContact(&byPhone));
    // The roster contact itself is not its own similar contact.
    QVERIFY(!contacts->getSimilarContact(contacts->getContact(3).data()));
}

void TestContactCommands::hostileEnvelopesChangeNothing_data()
{
    // The requests go straight over alice's first channel to the "contacts" area, bypassing the
    // Contacts methods, and each one is malformed in a single way.
    QTest::addColumn<QString>("verb");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QVariantMap>("arguments");
    const QString bytes = QStringLiteral("bytes");
    // The set-avatar rows carry bytes that are no picture, claim too large a size, are empty, are
    // a list, or exceed 1 MiB.
    QTest::newRow("set-avatar, no image") << "set-avatar" << QString() << QVariantMap{{bytes, QByteArray("GIF89a")}};
    QTest::newRow("set-avatar, 20,000 x 20,000")
        << "set-avatar" << QString() << QVariantMap{{bytes, pngHeader(20000, 20000)}};
    QTest::newRow("set-avatar, 0 bytes") << "set-avatar" << QString() << QVariantMap{{bytes, QByteArray()}};
    QTest::newRow("set-avatar, a list") << "set-avatar" << QString() << QVariantMap{{bytes, QVariantList{1, 2}}};
    QTest::newRow("set-avatar, over 1 MiB")
        << "set-avatar" << QString() << QVariantMap{{bytes, pngHeader(8, 8) + QByteArray(1024 * 1024, 'x')}};
    // add-contact is sent with no properties, with properties as a list, or with only keys that
    // name no property.
    QTest::newRow("add-contact, nothing") << "add-contact" << QString() << QVariantMap();
    QTest::newRow("add-contact, properties a list")
        << "add-contact" << QString() << QVariantMap{{QStringLiteral("properties"), QVariantList{1}}};
    QTest::newRow("add-contact, unknown keys only")
        << "add-contact" << QString()
        << QVariantMap{{QStringLiteral("properties"), QVariantMap{{QStringLiteral("<script>"), QStringLiteral("x")},
                                                                  {QStringLiteral("-3"), QStringLiteral("y")},
                                                                  {QStringLiteral("99999"), QStringLiteral("z")}}}};
    // The ids are given as text or are not on the roster, the group does not exist or is a map, or
    // update's target is not a number or names no contact.
    QTest::newRow("remove-contacts, ids a text")
        << "remove-contacts" << QString() << QVariantMap{{QStringLiteral("ids"), QStringLiteral("2")}};
    QTest::newRow("remove-contacts, not on the roster")
        << "remove-contacts" << QString() << QVariantMap{{QStringLiteral("ids"), QVariantList{-1, 0, 999999}}};
    QTest::newRow("add-to-group, no group")
        << "add-to-group" << QString()
        << QVariantMap{{QStringLiteral("group"), 77}, {QStringLiteral("ids"), QVariantList{2}}};
    QTest::newRow("add-to-group, group a map")
        << "add-to-group" << QString()
        << QVariantMap{{QStringLiteral("group"), QVariantMap()}, {QStringLiteral("ids"), QVariantList{2}}};
    QTest::newRow("update-contact, target not a number") << "update-contact"
                                                         << "abc" << QVariantMap();
    QTest::newRow("update-contact, not on the roster") << "update-contact"
                                                       << "999999" << QVariantMap();
    QTest::newRow("an unknown verb") << "rename-everyone" << QString() << QVariantMap();
}

void TestContactCommands::hostileEnvelopesChangeNothing()
{
    QFETCH(QString, verb);
    QFETCH(QString, target);
    QFETCH(QVariantMap, arguments);
    Contacts* second = m_Second->contactsManager().data();
    const QStringList before = namesOf(second->getModel(Contacts::ContactListModel));
    const int count = second->count();
    bool answered = false;
    // Starts true, so only a reply that says it failed passes.
    bool success = true;
    m_First->channel()->request(QStringLiteral("contacts"), verb, target, arguments, this,
                                [&](const Vyx::Backend::Reply& reply) {
                                    answered = true;
                                    success = reply.success;
                                });
    settle();
    QVERIFY(answered);
    QVERIFY(!success);
    QCOMPARE(second->count(), count);
    QCOMPARE(namesOf(second->getModel(Contacts::ContactListModel)), before);
    // No row may change the second client's count, list or own picture.
    QCOMPARE(second->ownContact()->getPresence()->avatar(), QString());
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication. The two tests defined after it are
// still slots declared in the class, and they run like the rest.
QTEST_GUILESS_MAIN(TestContactCommands)
#include "tst_contact_commands.moc"

void TestContactCommands::renameGroupReachesEveryClient_data()
{
    // typed is what the user enters for group 3, currently "External". expected is the name both
    // clients show afterwards, and refusal is the service's reason, empty when the rename goes
    // through.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected"); // the name both clients show afterwards
    QTest::addColumn<QString>("refusal");  // the reason the service gives; empty: done
    const QString longName(10000, QLatin1Char('x'));
    QTest::newRow("plain") << "Partners"
                           << "Partners"
                           << "";
    // Blanks around the name are trimmed. Markup, a right-to-left mark and a slash are kept as
    // typed, and 256 characters still pass.
    QTest::newRow("blanks around") << "  Partners  "
                                   << "Partners"
                                   << "";
    QTest::newRow("markup kept as text") << "<b>Bold</b>"
                                         << "<b>Bold</b>"
                                         << "";
    QTest::newRow("right-to-left mark") << QString::fromUtf8("\u200fShalom") << QString::fromUtf8("\u200fShalom") << "";
    QTest::newRow("256 characters") << QString(256, QLatin1Char('n')) << QString(256, QLatin1Char('n')) << "";
    // Names with no characters after trimming, or over 256, get one shared message. "|" is refused
    // as "separator", and "team" clashes with the group Team whatever its case.
    QTest::newRow("blanks only") << "   "
                                 << "External"
                                 << "a group needs a name of 1 to 256 characters";
    QTest::newRow("10,000 characters") << longName << "External"
                                       << "a group needs a name of 1 to 256 characters";
    QTest::newRow("slash") << "A/B"
                           << "A/B"
                           << "";
    QTest::newRow("bar") << "A|B"
                         << "External"
                         << "separator";
    QTest::newRow("another group's name") << "team"
                                          << "External"
                                          << "group-exists";
}

void TestContactCommands::renameGroupReachesEveryClient()
{
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    QFETCH(QString, refusal);
    Contacts* first = m_First->contactsManager().data();
    Contacts* second = m_Second->contactsManager().data();
    QAbstractItemModel* list = second->getModel(Contacts::ContactListModel);
    QAbstractItemModel* groups = second->getModel(Contacts::GroupsModel);
    QAbstractItemModelTester listTester(list, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester groupsTester(groups, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(first->getGroup(3)->getName(), QStringLiteral("External"));
    QSignalSpy refused(first, &Contacts::commandRefused);
    QSignalSpy renamed(second, &Contacts::groupRenamed);

    // Asking changes nothing until the service says so.
    first->getGroup(3)->setName(typed);
    QCOMPARE(first->getGroup(3)->getName(), QStringLiteral("External"));
    settle();
    // After the reply, both clients show the expected name, and the second client's list has that
    // group header.
    QCOMPARE(first->getGroup(3)->getName(), expected);
    QCOMPARE(second->getGroup(3)->getName(), expected);
    QCOMPARE(namesOf(list).contains(QStringLiteral("group:") + expected), true);
    if (refusal.isEmpty()) {
        QCOMPARE(refused.count(), 0);
        QCOMPARE(renamed.count(), 1);
        QVERIFY(!namesOf(list).contains(QStringLiteral("group:External")));
    } else {
        // A refusal reaches only the sending client, as commandRefused with the verb and the
        // reason, and no client signals groupRenamed.
        QCOMPARE(refused.count(), 1);
        QCOMPARE(refused.first().at(0).toString(), QStringLiteral("rename-group"));
        QCOMPARE(refused.first().at(1).toString(), refusal);
        QCOMPARE(renamed.count(), 0);
    }

    // The name is the world's: a session opened after sign-out reads it.
    qDeleteAll(m_Clients);
    m_Clients.clear();
    settle();
    SessionManagerBase* again = signIn();
    QVERIFY(again);
    // After every client signs out and one signs in again, group 3 has the name the service kept.
    QCOMPARE(again->contactsManager()->getGroup(3)->getName(), expected);
}

void TestContactCommands::subscriptionReachesEveryClient_data()
{
    QTest::addColumn<bool>("subscribe");
    QTest::newRow("subscribe") << true;
    QTest::newRow("unsubscribe") << false;
}

void TestContactCommands::subscriptionReachesEveryClient()
{
    QFETCH(bool, subscribe);
    Contacts* first = m_First->contactsManager().data();
    Contacts* second = m_Second->contactsManager().data();
    const QString account = QStringLiteral("alice@demo.tavo");
    const QString bob = QStringLiteral("sip:bob@demo.tavo");
    // Bob asked; the other choice stands first, so that the change shows.
    QVERIFY(Vyx::Service::ContactsArea::addPresenceRequest(m_Service, account, bob, QStringLiteral("Bob")));
    settle();
    // The manager records the opposite choice first and also answers bob's pending request, so
    // none is left.
    if (subscribe)
        first->unsubscribe(first->getContact(2).data());
    else
        first->subscribe(first->getContact(2).data());
    settle();
    QCOMPARE(Vyx::Service::ContactsArea::presenceRequests(m_Service, account), QStringList());
    // Bob is a watcher exactly when that first choice was to subscribe.
    QCOMPARE(Vyx::Service::ContactsArea::isWatcher(m_Service, account, bob), !subscribe);

    QSignalSpy told(second, &Contacts::subscriptionChanged);
    QSignalSpy refused(first, &Contacts::commandRefused);
    // This time the choice is made through the contact itself. The second client gets
    // subscriptionChanged with contact 2 and the choice, and there is no refusal.
    if (subscribe)
        first->getContact(2)->subscribe();
    else
        first->getContact(2)->unsubscribe();
    settle();
    QCOMPARE(refused.count(), 0);
    QCOMPARE(told.count(), 1);
    QCOMPARE(told.first().at(0).toInt(), 2);
    QCOMPARE(told.first().at(1).toBool(), subscribe);
    QCOMPARE(Vyx::Service::ContactsArea::isWatcher(m_Service, account, bob), subscribe);

    // Kept over sign-out.
    qDeleteAll(m_Clients);
    m_Clients.clear();
    settle();
    QVERIFY(signIn());
    // The choice survives every client signing out and a new sign-in.
    QCOMPARE(Vyx::Service::ContactsArea::isWatcher(m_Service, account, bob), subscribe);

    // A temporary contact or one of no roster is not sent.
    Contacts* third = m_Clients.last()->currentSession()->contactsManager().data();
    // A contact is created for an address that is on no roster and is marked temporary.
    ContactPtr stranger = third->getContactByAddress(QStringLiteral("sip:zoe@elsewhere.example"), true, true);
    QVERIFY(stranger && stranger->isTemporary());
    QSignalSpy refusedAgain(third, &Contacts::commandRefused);
    stranger->subscribe();
    settle();
    // Subscribing to it is neither sent nor refused: there is no commandRefused and no watcher for
    // its address.
    QCOMPARE(refusedAgain.count(), 0);
    QVERIFY(!Vyx::Service::ContactsArea::isWatcher(m_Service, account, QStringLiteral("sip:zoe@elsewhere.example")));
}
