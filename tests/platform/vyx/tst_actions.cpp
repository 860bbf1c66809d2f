// The action framework as the menus use it: the action ids and their names,
// providers linking QActions and counting enablers' votes, composite
// sources, what the configuration allows on a group, and the factory's
// enablers.

#include <Vyx/Actions/Action.h>
#include <Vyx/Actions/ActionsProviderFactory.h>
#include <Vyx/Actions/Helper.h>
#include <Vyx/Actions/Provider.h>
#include <Vyx/Actions/ProviderSources.h>
#include <Vyx/Actions/SourceComposite.h>
#include <Vyx/Configuration/Config.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QAbstractItemModelTester>
#include <QAction>
#include <QSignalSpy>
#include <QtTest>

using namespace Vyx::Actions;

namespace {

// A source offering a fixed list.
class FixedSource : public Source
{
    Q_OBJECT
public:
    // Keeps the ids in the given order, repeats included, because getActions hands them back
    // unchanged.
    explicit FixedSource(QList<Action::Id> ids, QObject* parent = nullptr)
        : Source(parent)
        , m_Ids(std::move(ids))
    {}
    QList<Action::Id> getActions() const override { return m_Ids; }
    // Always reports the ContactSource type, whatever ids it holds.
    int getSourceType() const override { return ContactSource; }
    // Lets a test change the offer after a Provider is attached. The signal makes the provider
    // rebuild its rows, which enablersVote needs.
    void setIds(QList<Action::Id> ids)
    {
        m_Ids = std::move(ids);
        // Emitted after the assignment, so a listener that calls getActions already sees the new
        // list.
        emit actionsChanged();
    }

private:
    QList<Action::Id> m_Ids;
};

// Wraps the given value elements in a root element named Test, so an empty QByteArray gives a
// configuration with no values. The caller owns the result and must keep it alive while
// MixedSourceComposite uses the raw pointer from get().
std::unique_ptr<Vyx::Configuration::Config> configOf(const QByteArray& values)
{
    return std::make_unique<Vyx::Configuration::Config>("<configuration name=\"Test\">" + values + "</configuration>",
                                                        QString());
}

} // namespace

// Each slot ending in _data builds the rows that QFETCH reads in the slot of the same name, which
// runs once per row.
class TestActions : public QObject
{
    Q_OBJECT

private slots:
    void ids_data();
    void ids();
    void invalidIds_data();
    void invalidIds();
    void linkQAction();
    void enablersVote();
    void contactComposite();
    void activeCommsComposite();
    void mixedComposite_data();
    void mixedComposite();
    void factoryEnablers();
    void realMetaObjects();
    void menuProviderSource_data();
    void menuProviderSource();
    void defaultCallProviderSource();
};

// Lists every valid id with its name, and whether it counts as a communication: ids 1 to 10 do, 11
// to 33 do not, and 21 is absent.
void TestActions::ids_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("communication");

    // Keeping id, name and flag in one struct stops a row from losing its pairing when rows are
    // added or reordered.
    const struct
    {
        int id;
        const char* name;
        bool communication;
    } rows[] = {
        {1, "AnswerCall", true},
        {2, "AnswerCallFromPhone", true},
        {3, "Chat", true},
        {4, "Call", true},
        {5, "DapiCall", true},
        {6, "VideoCall", true},
        {7, "Share", true},
        {8, "JoinRoom", true},
        {9, "JoinHangout", true},
        {10, "Filetransfer", true},
        {11, "Email", false},
        {12, "CopyProperty", false},
        {13, "SetFavorite", false},
        {14, "RemoveFavorite", false},
        {15, "ViewProfile", false},
        {16, "EditProfile", false},
        {17, "AddContact", false},
        {18, "Subscribe", false},
        {19, "Unsubscribe", false},
        {20, "DeleteContact", false},
        {22, "RetrieveParkedCall", false},
        {23, "RetrieveParkedCallFromPhone", false},
        {24, "PullCall", false},
        {25, "TestCall", false},
        {26, "EndAllCalls", false},
        {27, "EndAllChats", false},
        {28, "Conference", false},
        {29, "Transfer", false},
        {30, "CopyGuestJoinLink", false},
        {31, "ResetGuestJoinLink", false},
        {32, "CallCentre", false},
        {33, "UpdatePassword", false},
    };
    // Each row is named "<id> <name>", e.g. "4 Call", so a failing id can be found by number.
    for (const auto& row : rows)
        QTest::addRow("%d %s", row.id, row.name) << row.id << QString::fromLatin1(row.name) << row.communication;
}

void TestActions::ids()
{
    QFETCH(int, id);
    QFETCH(QString, name);
    QFETCH(bool, communication);
    QVERIFY(Action::isValid(id));
    QCOMPARE(Action::enumToString(id), name);
    QCOMPARE(Action::isCommunicationAction(id), communication);
}

// Covers the edges around the valid range. 0 lies below it, 21 is the gap in the table and 34 is
// one past the last valid id, 33.
void TestActions::invalidIds_data()
{
    QTest::addColumn<int>("id");
    QTest::newRow("none") << 0;
    QTest::newRow("21, never used") << 21;
    QTest::newRow("34") << 34;
    QTest::newRow("negative") << -1;
    // Written as a subtraction because the literal 2147483648 does not fit in int and would negate
    // as a wider type; the expression stays an int.
    QTest::newRow("the lowest integer") << int(-2147483647 - 1);
}

void TestActions::invalidIds()
{
    QFETCH(int, id);
    // Every invalid id must also answer false here, not only fail isValid.
    QVERIFY(!Action::isValid(id));
    QVERIFY(!Action::isCommunicationAction(id));
}

void TestActions::linkQAction()
{
    FixedSource source({Action::Chat, Action::Call});
    Provider provider;
    // The tester checks the model's signals and indexes on every change of the provider's rows,
    // and reports failures through QtTest.
    QAbstractItemModelTester tester(&provider, QAbstractItemModelTester::FailureReportingMode::QtTest);
    provider.setActionSource(&source);
    // One row for each id the source offers.
    QCOMPARE(provider.rowCount(), 2);

    QAction call(QStringLiteral("Call"), nullptr);
    // Linking succeeds only for an id the provider currently offers. VideoCall is not offered, so
    // that link fails, and a null QAction is refused.
    QVERIFY(provider.linkQAction(&call, Action::Call));
    QAction video(QStringLiteral("Video"), nullptr);
    QVERIFY(!provider.linkQAction(&video, Action::VideoCall));
    QVERIFY(!provider.linkQAction(nullptr, Action::Call));

    QSignalSpy triggered(&provider, &Provider::actionTriggered);
    // The linked QAction emits actionTriggered once. The unlinked one adds nothing, so the count
    // stays at 1.
    call.trigger();
    QCOMPARE(triggered.count(), 1);
    video.trigger();
    QCOMPARE(triggered.count(), 1);
}

void TestActions::enablersVote()
{
    FixedSource source({Action::Call});
    Provider provider;
    QAbstractItemModelTester tester(&provider, QAbstractItemModelTester::FailureReportingMode::QtTest);
    provider.setActionSource(&source);
    QAction call(QStringLiteral("Call"), nullptr);
    QVERIFY(provider.linkQAction(&call, Action::Call));
    QObject first;
    QObject second;
    // Each QObject is a separate voter for an id. Two refusals disable both the linked QAction and
    // the action itself.
    provider.registerActionEnabler(Action::Call, &first, false);
    provider.registerActionEnabler(Action::Call, &second, false);
    QVERIFY(!call.isEnabled());
    QVERIFY(!provider.getActionById(Action::Call)->isEnabledByEnablers());
    // The second refusal still holds after the first is removed. Only when no refusal is left does
    // the action become enabled.
    provider.unregisterActionEnabler(Action::Call, &first);
    QVERIFY(!call.isEnabled());
    provider.unregisterActionEnabler(Action::Call, &second);
    QVERIFY(call.isEnabled());
    // Votes survive a change of the offered actions.
    provider.registerActionEnabler(Action::Call, &first, false);
    // The rebuilt Call action keeps the refusal from the first voter. Chat has no voters and
    // starts enabled.
    source.setIds({Action::Call, Action::Chat});
    QVERIFY(!provider.getActionById(Action::Call)->isEnabled());
    QVERIFY(provider.getActionById(Action::Chat)->isEnabled());
    // A vote that allows takes nothing back from another's refusal.
    provider.registerActionEnabler(Action::Call, &second, true);
    QVERIFY(!provider.getActionById(Action::Call)->isEnabled());
    // Registering the same voter again after removing it gives the same result, so a removed vote
    // leaves nothing behind.
    provider.unregisterActionEnabler(Action::Call, &second);
    provider.registerActionEnabler(Action::Call, &second, true);
    QVERIFY(!provider.getActionById(Action::Call)->isEnabled());
    // Removing the only refusal enables Call even though the second voter's allow vote is still
    // registered.
    provider.unregisterActionEnabler(Action::Call, &first);
    QVERIFY(provider.getActionById(Action::Call)->isEnabled());
}

void TestActions::contactComposite()
{
    ContactSourceComposite composite;
    // A contact composite reports type 5 and offers nothing until it is given contacts.
    QCOMPARE(composite.getSourceType(), 5);
    QVERIFY(composite.getActions().isEmpty());
    // The test owns both contacts and deletes them at the end, while the composite only holds the
    // pointers.
    auto* alice = new Vyx::Contacts::IContact();
    auto* bob = new Vyx::Contacts::IContact();
    // Each with an IM address, where a chat goes.
    alice->setProperty(Vyx::Contacts::Properties::Sip, QStringLiteral("sip:alice@demo.tavo"));
    bob->setProperty(Vyx::Contacts::Properties::Sip, QStringLiteral("sip:bob@demo.tavo"));
    QSignalSpy changed(&composite, &Source::actionsChanged);
    QSignalSpy gone(&composite, &SourceComposite::sourceDestroyed);
    // The null entry is dropped. Two contacts stay, each with its own source.
    composite.setContacts({alice, bob, nullptr});
    // Only requires at least one actionsChanged, since the number of emissions is not fixed.
    QVERIFY(changed.count() > 0);
    QCOMPARE(composite.getContacts(), (QList<Vyx::Contacts::IContact*>{alice, bob}));
    QCOMPARE(composite.getSources().size(), 2);
    // Two contacts: the communications; the card and the contact's other
    // commands act on one contact only.
    QCOMPARE(composite.getActions(),
             (QList<Action::Id>{Action::Chat, Action::Call, Action::DapiCall, Action::VideoCall}));
    // One contact: the card to see and to edit besides the communications.
    composite.setContacts({bob});
    // With one contact, ViewProfile and EditProfile follow the four communications.
    QCOMPARE(composite.getActions(), (QList<Action::Id>{Action::Chat, Action::Call, Action::DapiCall, Action::VideoCall,
                                                        Action::ViewProfile, Action::EditProfile}));
    // Goes back to two contacts so that deleting one source leaves exactly one.
    composite.setContacts({alice, bob});

    // A source that goes leaves the composite and says so.
    delete composite.getSources().first();
    QCOMPARE(gone.count(), 1);
    QCOMPARE(composite.getSources().size(), 1);
    delete alice;
    delete bob;
}

void TestActions::activeCommsComposite()
{
    ActiveCommsSourceComposite composite;
    // An active-communications composite reports type 6 and offers nothing without sessions.
    QCOMPARE(composite.getSourceType(), 6);
    QVERIFY(composite.getActions().isEmpty());
    auto* session = new Vyx::Controllers::CommunicationSession(QStringLiteral("call-1"), QStringLiteral("sip:bob@x"),
                                                               QStringLiteral("Bob"), false, {}, nullptr);
    QSignalSpy gone(&composite, &SourceComposite::sourceDestroyed);
    // As with contacts, the null entry is dropped, leaving one session.
    composite.setCommunicationSessions({session, nullptr});
    QCOMPARE(composite.getCommunicationSessions().size(), 1);
    // One session is enough to offer both end-all actions.
    QCOMPARE(composite.getActions(), (QList<Action::Id>{Action::EndAllCalls, Action::EndAllChats}));
    // Deleting the session emits sourceDestroyed once. The composite then forgets the session and
    // offers nothing, so it follows the session's lifetime.
    delete session;
    QCOMPARE(gone.count(), 1);
    QVERIFY(composite.getCommunicationSessions().isEmpty());
    QVERIFY(composite.getActions().isEmpty());
}

// With several contacts, a call or chat stays only where the configuration
// allows it on a group.
void TestActions::mixedComposite_data()
{
    // The values column holds raw value elements for configOf. The contacts column gives the
    // number of contacts, and the actions column gives the expected offer as ints.
    QTest::addColumn<QByteArray>("values");
    QTest::addColumn<int>("contacts");
    QTest::addColumn<QList<int>>("actions");

    // One contact gives the full list of the contact composite, whatever is configured.
    QTest::newRow("one contact, nothing configured")
        << QByteArray() << 1 << QList<int>{Action::Chat,      Action::Call,        Action::DapiCall,
                                           Action::VideoCall, Action::ViewProfile, Action::EditProfile};
    // Unlike ContactSourceComposite alone, which offered four communications for two contacts, the
    // mixed composite drops each one the configuration does not allow on a group.
    QTest::newRow("two contacts, nothing configured") << QByteArray() << 2 << QList<int>{};
    // Value 85 set to "true" keeps only Call.
    QTest::newRow("two contacts, calls (85)")
        << QByteArray("<value id=\"85\">true</value>") << 2 << QList<int>{Action::Call};
    // "yes" and "1" also count as set. Chat comes before DapiCall in the expected order.
    QTest::newRow("two contacts, chats (129) and phone calls (398)")
        << QByteArray("<value id=\"129\">yes</value><value id=\"398\">1</value>") << 2
        << QList<int>{Action::Chat, Action::DapiCall};
    // "2" and a blank do not count as set, so nothing is offered.
    QTest::newRow("two contacts, hostile values")
        << QByteArray("<value id=\"85\">2</value><value id=\"129\"> </value>") << 2 << QList<int>{};
}

void TestActions::mixedComposite()
{
    QFETCH(QByteArray, values);
    QFETCH(int, contacts);
    QFETCH(QList<int>, actions);
    // Stays alive until the end of the test, because mixed keeps the raw pointer.
    const auto config = configOf(values);
    ContactSourceComposite people;
    ActiveCommsSourceComposite comms;
    MixedSourceComposite mixed(config.get(), &people, &comms);
    QList<Vyx::Contacts::IContact*> list;
    for (int i = 0; i < contacts; ++i) {
        // Each contact gets a distinct address through %1. They are parented to the test object,
        // and qDeleteAll frees them at the end.
        list << new Vyx::Contacts::IContact(this);
        list.last()->setProperty(Vyx::Contacts::Properties::Sip, QStringLiteral("sip:person%1@demo.tavo").arg(i));
    }
    QSignalSpy changed(&mixed, &Source::actionsChanged);
    // Contacts are set only on the inner people composite, so the spy shows that mixed passes the
    // change on.
    people.setContacts(list);
    QVERIFY(changed.count() > 0);
    // The mixed composite reports the same type, 5, as the contact composite.
    QCOMPARE(mixed.getSourceType(), 5);
    QList<int> offered;
    // Converted to int to compare with the QList<int> column, which the data table stores.
    for (Action::Id id : mixed.getActions())
        offered << int(id);
    QCOMPARE(offered, actions);
    qDeleteAll(list);
}

void TestActions::factoryEnablers()
{
    // Built with a null first argument and an empty second one. Every enabler getter must still
    // return an object.
    ActionsProviderFactory factory(nullptr, {});
    QVERIFY(factory.getCallServicesEnabler());
    // The factory creates the enablers and parents them to itself, so they are deleted with it.
    QCOMPARE(factory.getCallServicesEnabler()->parent(), &factory);
    // By default the call pull code is empty and the web-collaboration enabler is disabled.
    QVERIFY(factory.getCallServicesEnabler()->getCallPullCode().isEmpty());
    QVERIFY(factory.getWebcollabEnabler());
    QCOMPARE(factory.getWebcollabEnabler()->parent(), &factory);
    QVERIFY(!factory.getWebcollabEnabler()->isEnabled());
    QVERIFY(factory.getCommsSessionWatcherEnabler());
    QObject owner;
    // The provider is parented to the given owner, which deletes it when it goes out of scope.
    Provider* provider = factory.createActionsProvider(&owner, true);
    QCOMPARE(provider->parent(), &owner);
}

void TestActions::realMetaObjects()
{
    ContactSourceComposite people;
    ActiveCommsSourceComposite comms;
    MixedSourceComposite mixed(nullptr, &people, &comms);
    Helper helper(nullptr);
    ActionsProviderFactory factory(nullptr, {});
    // Comparing class names checks that each class has its own meta-object rather than only its
    // base class's.
    QCOMPARE(QByteArray(people.metaObject()->className()), QByteArray("Vyx::Actions::ContactSourceComposite"));
    QCOMPARE(QByteArray(comms.metaObject()->className()), QByteArray("Vyx::Actions::ActiveCommsSourceComposite"));
    QCOMPARE(QByteArray(mixed.metaObject()->className()), QByteArray("Vyx::Actions::MixedSourceComposite"));
    QCOMPARE(QByteArray(helper.metaObject()->className()), QByteArray("Vyx::Actions::Helper"));
    QVERIFY(mixed.metaObject()->indexOfSignal("sourceDestroyed()") >= 0);
    QVERIFY(people.metaObject()->indexOfSignal("actionsChanged()") >= 0);
    // indexOfMethod finds only methods registered with the meta-object system, so this checks that
    // the exact signature can be called through it.
    QVERIFY(helper.metaObject()->indexOfMethod("isEnabledForGroup(Vyx::Actions::Action::Id,bool,bool)") >= 0);
    QCOMPARE(QByteArray(factory.getWebcollabEnabler()->metaObject()->className()),
             QByteArray("Vyx::Actions::WebcollabEnabler"));
    // Without a configuration nothing runs on a group.
    QVERIFY(!helper.isEnabledForGroup(Action::Call, true, true));
}

// The application's menu provider as a source (type 9): what it is given,
// cleaned of ids that name no action, is what a provider over it offers.
void TestActions::menuProviderSource_data()
{
    // The changes column is the expected number of actionsChanged emissions from one setActions
    // call.
    QTest::addColumn<QList<int>>("given");
    QTest::addColumn<QList<int>>("offered");
    QTest::addColumn<int>("changes");

    // Empty to empty changes nothing, so no signal is emitted.
    QTest::newRow("nothing") << QList<int>{} << QList<int>{} << 0;
    QTest::newRow("parked calls, add contact, test call")
        << QList<int>{22, 23, 17, 25} << QList<int>{22, 23, 17, 25} << 1;
    QTest::newRow("guest link, call centre, update password")
        << QList<int>{30, 31, 32, 33} << QList<int>{30, 31, 32, 33} << 1;
    // Repeats keep the position of their first occurrence: {24, 24, 17, 24} becomes {24, 17}.
    QTest::newRow("repeats kept once") << QList<int>{24, 24, 17, 24} << QList<int>{24, 17} << 1;
    // 0, -1, 21, 34, the highest int and the lowest int are all dropped, leaving only 25, with one
    // signal.
    QTest::newRow("hostile ids dropped") << QList<int>{0, -1, 21, 34, 2147483647, int(0x80000000), 25} << QList<int>{25}
                                         << 1;
    // When every id is dropped the offer stays empty, as before, so no signal is emitted.
    QTest::newRow("only hostile ids") << QList<int>{0, 21, 999} << QList<int>{} << 0;
}

void TestActions::menuProviderSource()
{
    QFETCH(QList<int>, given);
    QFETCH(QList<int>, offered);
    QFETCH(int, changes);

    MenuProviderSource source;
    // Like the other sources, this one starts with an empty offer.
    QCOMPARE(source.getSourceType(), 9);
    QVERIFY(source.getActions().isEmpty());
    Provider provider;
    QAbstractItemModelTester tester(&provider, QAbstractItemModelTester::FailureReportingMode::QtTest);
    provider.setActionSource(&source);
    // getActionSource returns the same pointer that was passed to setActionSource.
    QCOMPARE(provider.getActionSource(), &source);
    // The spy is created after attaching, so only setActions calls are counted.
    QSignalSpy changed(&source, &Source::actionsChanged);

    source.setActions(given);
    QCOMPARE(changed.count(), changes);
    QList<int> ids;
    for (Action::Id id : source.getActions())
        ids << int(id);
    QCOMPARE(ids, offered);
    // The provider shows exactly the cleaned list, and every kept id can be looked up.
    QCOMPARE(provider.rowCount(), offered.size());
    for (int id : offered)
        QVERIFY(provider.getActionById(id));

    // The same list again changes nothing; an empty one takes every action away.
    source.setActions(given);
    QCOMPARE(changed.count(), changes);
    source.setActions({});
    // The empty list emits a signal only if something was offered before. The rows with an empty
    // offer stay at their earlier count.
    QCOMPARE(changed.count(), offered.isEmpty() ? changes : changes + 1);
    QCOMPARE(provider.rowCount(), 0);
}

// The default-call provider as a source (type 10): the three kinds of call,
// and a provider that accepts only those offers no other action.
void TestActions::defaultCallProviderSource()
{
    DefaultCallProviderSource source;
    QCOMPARE(source.getSourceType(), 10);
    // The offer order is Call, VideoCall, DapiCall.
    QCOMPARE(source.getActions(), (QList<Action::Id>{Action::Call, Action::VideoCall, Action::DapiCall}));
    Provider provider;
    QAbstractItemModelTester tester(&provider, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The accepted set is given in another order before the source is attached, and all three
    // offered ids still get rows.
    provider.setAcceptedActions({Action::Call, Action::DapiCall, Action::VideoCall}, true);
    provider.setActionSource(&source);
    QCOMPARE(provider.rowCount(), 3);
    QAction call(QStringLiteral("Call"), nullptr);
    QVERIFY(provider.linkQAction(&call, Action::Call));
    QSignalSpy triggered(&provider, &Provider::actionTriggered);
    call.trigger();
    QCOMPARE(triggered.count(), 1);
    // Chat is never offered, so the lookup returns null.
    QVERIFY(!provider.getActionById(Action::Chat));

    QCOMPARE(QByteArray(source.metaObject()->className()), QByteArray("Vyx::Actions::DefaultCallProviderSource"));
    // The direct superclass must be Source itself, not an intermediate class.
    QCOMPARE(QByteArray(source.metaObject()->superClass()->className()), QByteArray("Vyx::Actions::Source"));
    MenuProviderSource menu;
    QCOMPARE(QByteArray(menu.metaObject()->className()), QByteArray("Vyx::Actions::MenuProviderSource"));
    QVERIFY(menu.metaObject()->indexOfSignal("actionsChanged()") >= 0);
}

QTEST_MAIN(TestActions)
#include "tst_actions.moc"
