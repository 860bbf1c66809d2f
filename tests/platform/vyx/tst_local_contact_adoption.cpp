// One person, one contact: a contact made on this side (temporary, or kept
// from a presence request) that holds an address of a contact the list now
// brings is found by that address (IM, SIP, phone, mobile, e-mail, in that
// order, however written), never a listed contact, and becomes the listed
// contact: the list's id, its addresses with it, no longer temporary, the
// record's texts.

#include "log_capture.h"

#include <Vyx/Contacts/ContactRecords.h>
#include <Vyx/Contacts/ContactTable.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Contacts/LocalContactAdoption.h>

#include <Hyl/Core/Logging/ApacheLogger.h>

#include <QSignalSpy>
#include <QtTest>

using Vyx::Contacts::ContactRecords;
using Vyx::Contacts::ContactTable;
using Vyx::Contacts::IContact;
using Vyx::Contacts::LocalContactAdoption;
namespace Properties = Vyx::Contacts::Properties;

namespace {

const int Local = ContactTable::FirstLocalId;

} // namespace

class TestLocalContactAdoption : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void adoptsTheOneOfTheAddress_data();
    void adoptsTheOneOfTheAddress();

private:
    IContact* add(int id, Properties::Key key, const QString& address, bool temporary)
    {
        auto* contact = new IContact(id, m_Owner);
        contact->setProperty(key, address);
        contact->setTemporary(temporary);
        m_Table->insert(id, contact);
        m_Table->indexAddresses(contact);
        return contact;
    }

    QObject* m_Owner = nullptr;
    ContactTable* m_Table = nullptr;
};

void TestLocalContactAdoption::init()
{
    m_Owner = new QObject;
    m_Table = new ContactTable;
    add(7, Properties::Jid, QStringLiteral("roster@tavo.test"), false);
    add(Local, Properties::Jid, QStringLiteral("tom@tavo.test"), true);
    add(Local + 1, Properties::Phone, QStringLiteral("+1 555 0100"), false); // kept from a request
    add(Local + 2, Properties::Sip, QStringLiteral("sip:ann@tavo.test"), true);
}

void TestLocalContactAdoption::cleanup()
{
    delete m_Table;
    delete m_Owner;
}

void TestLocalContactAdoption::adoptsTheOneOfTheAddress_data()
{
    QTest::addColumn<QVariantMap>("record");
    QTest::addColumn<int>("adopted"); // the id of the local contact, 0 none
    QTest::addColumn<QString>("key"); // one of its addresses

    QTest::newRow("by IM address") << QVariantMap{{"jid", "Tom@Tavo.Test"}} << Local << "tom@tavo.test";
    QTest::newRow("by SIP address") << QVariantMap{{"sip", "Ann <sip:ann@tavo.test;transport=tls>"}} << Local + 2
                                    << "ann@tavo.test";
    QTest::newRow("by phone, written otherwise")
        << QVariantMap{{"phone", "tel:+1-555-0100"}} << Local + 1 << "+15550100";
    QTest::newRow("by mobile") << QVariantMap{{"mobile", "+15550100"}} << Local + 1 << "+15550100";
    QTest::newRow("by e-mail") << QVariantMap{{"email", "ann@tavo.test"}} << Local + 2 << "ann@tavo.test";
    QTest::newRow("IM address first") << QVariantMap{{"sip", "sip:ann@tavo.test"}, {"jid", "tom@tavo.test"}} << Local
                                      << "tom@tavo.test";
    QTest::newRow("a listed contact's address") << QVariantMap{{"jid", "roster@tavo.test"}} << 0 << "";
    QTest::newRow("unknown address") << QVariantMap{{"jid", "new@tavo.test"}} << 0 << "";
    QTest::newRow("no address") << QVariantMap{{"name", "Tom"}} << 0 << "";
    QTest::newRow("hostile values") << QVariantMap{{"jid", QVariantList{1}},
                                                   {"sip", "<script>tom@tavo.test</script>"},
                                                   {"phone", "   "}}
                                    << 0 << "";
}

void TestLocalContactAdoption::adoptsTheOneOfTheAddress()
{
    QFETCH(QVariantMap, record);
    QFETCH(int, adopted);
    QFETCH(QString, key);

    const ContactRecords records(*m_Table);
    LocalContactAdoption adoption(*m_Table, records);
    IContact* found = adoption.localContactFor(record);
    QCOMPARE(found ? found->getId() : 0, adopted);
    if (!found)
        return;

    record.insert(QStringLiteral("name"), QStringLiteral("Listed Person"));
    QSignalSpy idChanged(found, &IContact::idChanged);
    TestSupport::LogCapture log;
    adoption.adoptAs(found, 42, record);
    QCOMPARE(found->getId(), 42);
    QCOMPARE(idChanged.count(), 1);
    QVERIFY(!found->isTemporary());
    QCOMPARE(found->getName(), QStringLiteral("Listed Person"));
    QVERIFY(!m_Table->contains(adopted));
    QVERIFY(!m_Table->order().contains(adopted));
    QCOMPARE(m_Table->holderOf(key), 42);
    QCOMPARE(log.count(Hyl::Core::Logging::ApacheLogger::EInfo,
                       QStringLiteral("Contact %1 made on this side is the listed contact 42 now").arg(adopted)),
             1);
    // The caller lists it under the new id; it is no local contact any more.
    m_Table->insert(42, found);
    QVERIFY(adoption.localContactFor(record) != found);
    // The others keep theirs.
    QCOMPARE(m_Table->holderOf(QStringLiteral("roster@tavo.test")), 7);
}

QTEST_GUILESS_MAIN(TestLocalContactAdoption)
#include "tst_local_contact_adoption.moc"
