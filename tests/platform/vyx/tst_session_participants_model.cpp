// A session's participants as a list model: the roles the participants
// pane reads, one dataChanged of the participant's row (with the role) per
// change of affiliation, state, mute or talking, nothing for a value set
// again, the row kind and object roles of the selection handlers, and a row
// taken out quietly (forget) or as a departure (remove); each party's
// contact following the contacts list.
#include "contact_events.h"

#include <Vyx/Backend/Envelope.h>
#include <Vyx/Backend/Vocabulary/Contacts.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Data/CommsSessionParticipant.h>

#include <QAbstractItemModelTester>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

using Vyx::Data::CommsSessionParticipant;
using Vyx::Data::CommsSessionParticipants;

class TestSessionParticipantsModel : public QObject
{
    Q_OBJECT

private slots:
    void rolesAndKinds();
    void oneDataChangedPerChange_data();
    void oneDataChangedPerChange();
    void forgetTellsNoDeparture();
    void hasParticipantsFollowsTheRows();
    void contactsFollowTheList();
};

namespace {

namespace ContactsWords = Vyx::Backend::Vocabulary::Contacts;
using TestSupport::addToList;

Vyx::Contacts::IContact* contactOfRow(const CommsSessionParticipants& model, int row)
{
    return qobject_cast<Vyx::Contacts::IContact*>(model.data(model.index(row), 327).value<QObject*>());
}

} // namespace

// Role 327 "contact": the listed contact of the party's id or address (a
// temporary one only by its id), new when the list gains or loses one, each
// change one dataChanged of the row's contact role; a contact the list gains
// reaches the row before it tells it was added.
void TestSessionParticipantsModel::contactsFollowTheList()
{
    Vyx::Contacts::Contacts contacts;
    addToList(&contacts, 7, QStringLiteral("Ann Archer"), QStringLiteral("ann@demo.tavo"));
    const Vyx::Contacts::ContactPtr zedTemporary = contacts.createTemporaryContact(QStringLiteral("zed@far.example"));
    // Someone else's temporary contact (a call's conference address) is
    // nobody's contact here.
    contacts.createTemporaryContact(QStringLiteral("cid@demo.tavo"));
    QVERIFY(zedTemporary);
    CommsSessionParticipants model(&contacts, nullptr);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model.roleNames().value(327), QByteArray("contact"));
    model.add(QStringLiteral("ann@demo.tavo"), QStringLiteral("ann"), -1);
    model.add(QStringLiteral("zed@far.example"), QStringLiteral("zed"), zedTemporary->getId());
    model.add(QStringLiteral("cid@demo.tavo"), QStringLiteral("cid"), -1);
    QCOMPARE(contactOfRow(model, 0), contacts.getContact(7).data());
    QCOMPARE(contactOfRow(model, 1), zedTemporary.data());
    QCOMPARE(contactOfRow(model, 2), nullptr);
    QCOMPARE(model.participant(0)->contact(), contacts.getContact(7).data());

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // Told on the new contact itself, after the row has it.
    int addedTold = 0;
    connect(&model, &QAbstractItemModel::dataChanged, this, [&](const QModelIndex& at) {
        if (Vyx::Contacts::IContact* contact = contactOfRow(model, at.row()))
            connect(contact, &Vyx::Contacts::IContact::contactAdded, this, [&addedTold] { ++addedTold; });
    });
    addToList(&contacts, 8, QStringLiteral("Cid Cole"), QStringLiteral("cid@demo.tavo"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().at(0).value<QModelIndex>().row(), 2);
    QCOMPARE(changed.first().at(2).value<QVector<int>>(), QVector<int>{327});
    QCOMPARE(contactOfRow(model, 2), contacts.getContact(8).data());
    QCOMPARE(addedTold, 1);

    // The temporary contact gives way to the listed one.
    changed.clear();
    addToList(&contacts, 9, QStringLiteral("Zed"), QStringLiteral("zed@far.example"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(contactOfRow(model, 1), contacts.getContact(9).data());

    // A contact taken off the list leaves its row at once.
    changed.clear();
    contacts.handleEvent({ContactsWords::Area, ContactsWords::Event::ContactRemoved, QStringLiteral("7"), {}});
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().at(0).value<QModelIndex>().row(), 0);
    QCOMPARE(contactOfRow(model, 0), nullptr);
    // The second look that follows (queued) finds none either.
    QVERIFY(!contacts.getContact(7));
    QCoreApplication::sendPostedEvents(&model, QEvent::MetaCall);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(contactOfRow(model, 0), nullptr);
}

void TestSessionParticipantsModel::rolesAndKinds()
{
    CommsSessionParticipants model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.add(QStringLiteral("room@conference.demo.tavo/Ann"), QStringLiteral("<b>Ann</b>"), -1);
    const QModelIndex row = model.index(0);
    const QHash<int, QByteArray> names = model.roleNames();
    for (const char* name :
         {"name", "address", "participant", "chataffiliation", "callparticipantrole", "muted", "activeTalker"})
        QVERIFY2(names.values().contains(QByteArray(name)), name);
    QCOMPARE(model.data(row, names.key("name")).toString(), QStringLiteral("<b>Ann</b>"));
    QCOMPARE(model.data(row, 317).toInt(), 3);
    QCOMPARE(model.data(row, 328).value<QObject*>(), model.participant(0));
    QCOMPARE(model.data(row, names.key("participant")).value<QObject*>(), model.participant(0));
    QVERIFY(!model.data(model.index(5), 317).isValid());
}

void TestSessionParticipantsModel::oneDataChangedPerChange_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QByteArray>("role");

    QTest::newRow("affiliation") << "affiliation" << QByteArray("chataffiliation");
    QTest::newRow("call role") << "callRole" << QByteArray("callparticipantrole");
    QTest::newRow("mute") << "mute" << QByteArray("muted");
    QTest::newRow("talking") << "talking" << QByteArray("activeTalker");
}

void TestSessionParticipantsModel::oneDataChangedPerChange()
{
    QFETCH(QString, change);
    QFETCH(QByteArray, role);
    CommsSessionParticipants model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    for (const QString& nick : {QStringLiteral("Ann"), QStringLiteral("Ben"), QStringLiteral("Cid")})
        model.add(QStringLiteral("room@conference.demo.tavo/") + nick, nick, -1);
    CommsSessionParticipant* ben = model.participant(1);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy muteChanged(ben, &CommsSessionParticipant::participantMuteChanged);
    auto apply = [&] {
        if (change == QLatin1String("affiliation"))
            ben->setChatAffiliation(6);
        else if (change == QLatin1String("callRole"))
            ben->setCallRole(CommsSessionParticipant::RoleModerator);
        else if (change == QLatin1String("mute"))
            ben->setMuted(true);
        else
            ben->setActiveTalker(true);
    };
    apply();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().at(0).value<QModelIndex>().row(), 1);
    QCOMPARE(changed.first().at(1).value<QModelIndex>().row(), 1);
    const QVector<int> roles = changed.first().at(2).value<QVector<int>>();
    QCOMPARE(roles, QVector<int>{model.roleNames().key(role)});
    QCOMPARE(muteChanged.count(), change == QLatin1String("mute") ? 1 : 0);
    // The same value again changes nothing.
    apply();
    QCOMPARE(changed.count(), 1);
}

void TestSessionParticipantsModel::forgetTellsNoDeparture()
{
    qRegisterMetaType<CommsSessionParticipant::ChatAffiliation>();
    qRegisterMetaType<CommsSessionParticipant::ParticipantLeaveReason>();
    CommsSessionParticipants model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.add(QStringLiteral("room@conference.demo.tavo"), QStringLiteral("room"), -1);
    model.add(QStringLiteral("room@conference.demo.tavo/Ann"), QStringLiteral("Ann"), -1);
    QSignalSpy departed(&model, &CommsSessionParticipants::participantRemoved);
    QVERIFY(model.forget(QStringLiteral("room@conference.demo.tavo")));
    QVERIFY(!model.forget(QStringLiteral("nobody@demo.tavo")));
    QCOMPARE(departed.count(), 0);
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.participant(0)->name(), QStringLiteral("Ann"));
    QPointer<CommsSessionParticipant> ann = model.participant(0);
    QVERIFY(model.remove(ann->address(), CommsSessionParticipant::Dismissed));
    QCOMPARE(departed.count(), 1);
    QCOMPARE(departed.first().at(2).value<CommsSessionParticipant::ParticipantLeaveReason>(),
             CommsSessionParticipant::Dismissed);
    // A participant gone makes no more rows change.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    if (ann)
        ann->setMuted(true);
    QCOMPARE(changed.count(), 0);
}

void TestSessionParticipantsModel::hasParticipantsFollowsTheRows()
{
    CommsSessionParticipants model;
    QSignalSpy spy(&model, &CommsSessionParticipants::hasParticipantsChanged);
    QVERIFY(!model.hasParticipants());
    model.add(QStringLiteral("a@demo.tavo"), QStringLiteral("A"), -1);
    QVERIFY(model.hasParticipants());
    model.add(QStringLiteral("b@demo.tavo"), QStringLiteral("B"), -1);
    QCOMPARE(spy.count(), 1);
    model.remove(QStringLiteral("a@demo.tavo"), CommsSessionParticipant::LeftByThemselves);
    QVERIFY(model.hasParticipants());
    model.forget(QStringLiteral("b@demo.tavo"));
    QVERIFY(!model.hasParticipants());
    QCOMPARE(spy.count(), 2);
}

QTEST_MAIN(TestSessionParticipantsModel)
#include "tst_session_participants_model.moc"
