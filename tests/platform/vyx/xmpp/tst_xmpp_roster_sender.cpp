// The roster told in slices: at most 250 contact records a "batch", each
// slice in a pass of the event loop of its own, then "complete" with the
// count; records made as their slice leaves; hostile and huge rosters.
#include <Vyx/Backend/Vocabulary/Contacts.h>
#include <Vyx/Xmpp/XmppRosterSender.h>

#include "test_helpers.h"

#include <QtTest>

namespace ContactsWords = Vyx::Backend::Vocabulary::Contacts;
using Vyx::Backend::Event;
using Vyx::Xmpp::RosterSender;

class TestXmppRosterSender : public QObject
{
    Q_OBJECT

private slots:
    void slices_data();
    void slices();
    void recordsMadeAsTheyLeave();
    void goneWhileSending();
};

void TestXmppRosterSender::slices_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<int>>("batches");
    QTest::newRow("empty") << 0 << QList<int>{};
    QTest::newRow("one") << 1 << QList<int>{1};
    QTest::newRow("one slice") << 250 << QList<int>{250};
    QTest::newRow("one over") << 251 << QList<int>{250, 1};
    QTest::newRow("two slices") << 500 << QList<int>{250, 250};
    QTest::newRow("thousands") << 5001 << (QList<int>() << QVector<int>(20, 250).toList() << 1);
}

// Every address once, in the roster's order; only the first slice leaves
// inside the call, the others each in a later pass.
void TestXmppRosterSender::slices()
{
    QFETCH(int, count);
    QFETCH(QList<int>, batches);
    QStringList jids;
    for (int i = 0; i < count; ++i)
        jids << QStringLiteral("c%1@example.org").arg(i);
    QList<Event> told;
    RosterSender sender(
        [](const QString& jid) {
            return QVariantMap{{ContactsWords::Field::Jid, jid}};
        },
        [&told](const Event& event) { told << event; });
    sender.send(jids);
    // The first slice now; "complete" now only when nothing is left.
    QCOMPARE(told.size(), batches.size() <= 1 ? batches.size() + 1 : 1);
    QTRY_COMPARE(told.size(), batches.size() + 1);
    QStringList seen;
    for (int i = 0; i < batches.size(); ++i) {
        QCOMPARE(told.at(i).area, ContactsWords::Area);
        QCOMPARE(told.at(i).kind, ContactsWords::Event::Batch);
        const QVariantList records = told.at(i).data.value(ContactsWords::Field::Contacts).toList();
        QCOMPARE(records.size(), batches.at(i));
        for (const QVariant& record : records)
            seen << record.toMap().value(ContactsWords::Field::Jid).toString();
    }
    QCOMPARE(seen, jids);
    QCOMPARE(told.last().kind, ContactsWords::Event::Complete);
    QCOMPARE(told.last().data.value(ContactsWords::Field::Count).toInt(), count);
}

// A record carries what is known when its slice leaves (a name learnt
// meanwhile), and hostile addresses pass to the record maker as they came.
void TestXmppRosterSender::recordsMadeAsTheyLeave()
{
    QStringList jids;
    for (int i = 0; i < 300; ++i)
        jids << QStringLiteral("c%1@example.org").arg(i);
    jids << QString() << QStringLiteral("<script>@x") << QString(100000, QLatin1Char('j'))
         << QStringLiteral("a\x01\n@x");
    QString name = QStringLiteral("before");
    QStringList asked;
    QList<Event> told;
    RosterSender sender(
        [&name, &asked](const QString& jid) {
            asked << jid;
            return QVariantMap{{ContactsWords::Field::Name, name}};
        },
        [&told](const Event& event) { told << event; });
    sender.send(jids);
    name = QStringLiteral("after");
    QTRY_COMPARE(told.size(), 3);
    QCOMPARE(asked, jids);
    QCOMPARE(told.at(0)
                 .data.value(ContactsWords::Field::Contacts)
                 .toList()
                 .first()
                 .toMap()
                 .value(ContactsWords::Field::Name),
             QVariant(QStringLiteral("before")));
    QCOMPARE(told.at(1)
                 .data.value(ContactsWords::Field::Contacts)
                 .toList()
                 .first()
                 .toMap()
                 .value(ContactsWords::Field::Name),
             QVariant(QStringLiteral("after")));
    QCOMPARE(told.at(2).data.value(ContactsWords::Field::Count).toInt(), jids.size());
}

// A sender deleted between slices sends no more.
void TestXmppRosterSender::goneWhileSending()
{
    QStringList jids;
    for (int i = 0; i < 600; ++i)
        jids << QStringLiteral("c%1@example.org").arg(i);
    QList<Event> told;
    auto* sender = new RosterSender([](const QString&) { return QVariantMap(); },
                                    [&told](const Event& event) { told << event; });
    sender->send(jids);
    QCOMPARE(told.size(), 1);
    delete sender;
    QVERIFY(TestSupport::passEventLoop());
    QVERIFY(TestSupport::passEventLoop());
    QCOMPARE(told.size(), 1);
}

QTEST_GUILESS_MAIN(TestXmppRosterSender)
#include "tst_xmpp_roster_sender.moc"
