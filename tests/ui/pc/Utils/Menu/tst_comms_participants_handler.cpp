// The participants section of the communications window's Communication
// menu: one sub-menu per participant, titled with the participant's name
// (cut, plain text), renamed with the contact, shown in group sessions only,
// disabled when its participant leaves while it is shown and gone when it
// hides; a model reset rebuilds it without stale entries; every top-level
// menu gets the same sub-menus; a participant who is a contact has its
// Profile entries, which act on that contact. Stores are never deleted
// under a running slot, and a participant deleted inside the handler's own
// signal leaves nothing dangling.

#include "Providers/Factory/factory.h"
#include "libqml/style/qml_style.h"
#include "Utils/Actions/participant_menu_actions.h"
#include "Utils/Menu/comms_participants_handler.h"
#include "Utils/Menu/menu_action_store.h"
#include "Utils/Menu/menu_bar_handler.h"

#include "demo_session.h"

#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Data/CommsSessionParticipant.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QAbstractItemModelTester>
#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QtTest>

using Utils::CommsParticipantsHandler;
using Vyx::Controllers::CommunicationSession;
using Vyx::Data::CommsSessionParticipant;
using Vyx::Data::CommsSessionParticipants;

namespace {

// A list of participants that can be reset as a whole (the window's list
// cannot), row role 328 giving each participant.
class ResettableParticipants : public QAbstractListModel
{
public:
    explicit ResettableParticipants(QObject* parent)
        : QAbstractListModel(parent)
    {}
    // A flat list: a valid parent has no child rows, as list models must report.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : m_Rows.size();
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // Answers only ParticipantRole on valid indexes, giving the row's object as a QObject*.
        if (!checkIndex(index, CheckIndexOption::IndexIsValid) || role != CommsParticipantsHandler::ParticipantRole)
            return QVariant();
        return QVariant::fromValue<QObject*>(m_Rows.at(index.row()));
    }
    // Replaces all rows between beginResetModel and endResetModel, so observers see one
    // modelReset. Passing the same list again still sends a reset, which the tests use to force
    // rebuilds.
    void reset(const QList<QObject*>& rows)
    {
        beginResetModel();
        m_Rows = rows;
        endResetModel();
    }

private:
    // The model does not delete these objects; the tests create them with m_Session as their
    // parent argument.
    QList<QObject*> m_Rows;
};

QStringList titles(const QList<QMenu*>& menus)
{
    QStringList out;
    for (const QMenu* menu : menus)
        out << menu->title();
    return out;
}

// The participant's stores that are alive.
int liveStores(const QObject* participant)
{
    // Counts the MenuActionStore objects directly under the participant; null gives 0. A store
    // queued for deferred deletion still counts until posted DeferredDelete events are sent, so
    // the tests flush those first.
    return participant
               ? participant->findChildren<Utils::MenuActionStore*>(QString(), Qt::FindDirectChildrenOnly).size()
               : 0;
}

} // namespace

// The demo sign-in and factory are made once for the whole run. A new session, actions,
// participant list, pair of top-level menus and handler are made for each test and torn down in
// cleanup.
class TestCommsParticipantsHandler : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void titlesAreCutPlainNames_data();
    void titlesAreCutPlainNames();
    void renamedWithTheContact();
    void shownOnlyInGroupSessions();
    void participantLeaving_data();
    void participantLeaving();
    void modelResetRebuildsWithoutStaleEntries();
    void resetInsideAStoreSlotKeepsTheStore();
    void participantDeletedInsideTheHandlersSignal();
    void secondTopLevelMenuGetsTheSameSubMenus();
    void burstsOfJoinsAndLeaves();
    void profileEntriesActOnTheContact_data();
    void profileEntriesActOnTheContact();

private:
    // Builds a handler on m_Menu over the given model and stores it in m_Handler. Only with
    // withContacts does it pass the contacts manager and profile services.
    CommsParticipantsHandler* makeHandler(QAbstractItemModel* model, bool withContacts = false);
    QList<QMenu*> subMenus(const QMenu* menu) const { return m_Handler->subMenus(menu); }

    // Signed in once in initTestCase and shared by every test; its session supplies contacts and
    // the scheduler.
    TestSupport::DemoSignIn m_Demo;
    Providers::Factory* m_Factory = nullptr;
    // Made afresh per test and deleted in cleanup; the ResettableParticipants models are created
    // with it as parent, so they go with it.
    CommunicationSession* m_Session = nullptr;
    Utils::Actions::ParticipantMenuActions* m_Actions = nullptr;
    CommsSessionParticipants* m_Participants = nullptr;
    // The top-level menu given to the handler at construction; m_Second is added later through
    // addMenu.
    QMenu* m_Menu = nullptr;
    QMenu* m_Second = nullptr;
    // Built with m_Menu as its last constructor argument; cleanup only clears this pointer and
    // never deletes the handler itself.
    CommsParticipantsHandler* m_Handler = nullptr;
};

void TestCommsParticipantsHandler::initTestCase()
{
    m_Demo = TestSupport::signInToDemoService(this, QStringLiteral("alice@demo.tavo"));
    QVERIFY(m_Demo.session);
    m_Factory = new Providers::Factory(m_Demo.session, m_Demo.session->contactsManager(), nullptr, this,
                                       Utils::WindowContext());
}

void TestCommsParticipantsHandler::init()
{
    // Each test starts in a group session (ChatMedia | GroupMedia), so participant sub-menus are
    // visible unless a test changes the state.
    m_Session = new CommunicationSession(QStringLiteral("s1"), QStringLiteral("room@conference.demo.tavo"), QString(),
                                         false, Vyx::Contacts::ContactPtr(), nullptr);
    m_Session->setState(CommunicationSession::ChatMedia | CommunicationSession::GroupMedia);
    m_Actions = new Utils::Actions::ParticipantMenuActions(nullptr, nullptr, m_Session);
    m_Participants = new CommsSessionParticipants(m_Session);
    // The tester, parented to the list, checks every change the list signals and fails the running
    // test if the model contract is broken.
    new QAbstractItemModelTester(m_Participants, QAbstractItemModelTester::FailureReportingMode::QtTest,
                                 m_Participants);
    m_Menu = new QMenu;
    m_Second = new QMenu;
}

// The menus are deleted before the session, and then the posted deferred deletes are sent, so
// stores queued in one test are gone before the next begins.
void TestCommsParticipantsHandler::cleanup()
{
    delete m_Second;
    delete m_Menu;
    delete m_Session;
    m_Handler = nullptr;
    // The stores deleted from the event loop go now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

CommsParticipantsHandler* TestCommsParticipantsHandler::makeHandler(QAbstractItemModel* model, bool withContacts)
{
    // Guarding with QPointer makes the callback give null once the actions object is deleted,
    // instead of a freed pointer.
    QPointer<Utils::Actions::ParticipantMenuActions> actions(m_Actions);
    // The profile services stay empty and the contacts pointer stays null unless withContacts is
    // set, so participants get no Profile entries.
    CommsParticipantsHandler::ProfileServices profile;
    if (withContacts)
        profile = Utils::MenuBarHandler::participantProfile(m_Factory, m_Demo.session);
    m_Handler = new CommsParticipantsHandler(
        m_Menu, model,
        withContacts ? m_Demo.session->contactsManager() : Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts>(),
        m_Session, [actions] { return actions.data(); }, profile, nullptr, m_Menu);
    return m_Handler;
}

// Names of up to 60 characters are kept whole; longer ones are cut to 59 characters plus "...",
// e.g. 61 characters give 62. Empty or blank names give the address. Markup is kept as literal
// text, '&' is doubled so it shows as one, and control characters are dropped: "Ann\nBo\x07" gives
// "AnnBo".
void TestCommsParticipantsHandler::titlesAreCutPlainNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("title");
    const QString sixty(60, QLatin1Char('a'));
    QTest::newRow("short") << QStringLiteral("Ann") << QStringLiteral("Ann");
    QTest::newRow("exactly 60 characters") << sixty << sixty;
    QTest::newRow("61 characters") << sixty + QLatin1Char('b') << QString(59, QLatin1Char('a')) + QStringLiteral("...");
    QTest::newRow("10,000 characters") << QString(10000, QLatin1Char('z'))
                                       << QString(59, QLatin1Char('z')) + QStringLiteral("...");
    QTest::newRow("empty: the address") << QString() << QStringLiteral("guest@example.org");
    QTest::newRow("blank: the address") << QStringLiteral("   ") << QStringLiteral("guest@example.org");
    QTest::newRow("markup stays text") << QStringLiteral("<b>Ann</b><img src=x>")
                                       << QStringLiteral("<b>Ann</b><img src=x>");
    // "&&" shows as one "&" and marks no accelerator.
    QTest::newRow("ampersand") << QStringLiteral("Tom & Jerry") << QStringLiteral("Tom && Jerry");
    QTest::newRow("right-to-left")
        << QString::fromUtf8("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D")
        << QString::fromUtf8("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D");
    QTest::newRow("control characters dropped") << QStringLiteral("Ann\nBo\x07") << QStringLiteral("AnnBo");
}

void TestCommsParticipantsHandler::titlesAreCutPlainNames()
{
    QFETCH(QString, name);
    QFETCH(QString, title);
    makeHandler(m_Participants);
    // add gives a negative result on failure; -1 as the last argument means the participant is no
    // contact.
    QVERIFY(m_Participants->add(QStringLiteral("guest@example.org"), name, -1) >= 0);
    QCOMPARE(titles(subMenus(m_Menu)), QStringList{title});
    // The same in a further top-level menu.
    m_Handler->addMenu(m_Second);
    QCOMPARE(titles(subMenus(m_Second)), QStringList{title});
}

// For a contact, the title follows the contact's display name rather than the name passed to add.
// Renaming to "Robert & Co" updates both menus to "Robert && Co". After clearing the name, the
// title is whatever getDisplayName then returns.
void TestCommsParticipantsHandler::renamedWithTheContact()
{
    Vyx::Contacts::ContactPtr bob
        = m_Demo.session->contactsManager()->getMatchingContact(QStringLiteral("bob@demo.tavo"), false, false);
    QVERIFY(bob);
    const QString before = bob->getDisplayName();
    makeHandler(m_Participants, true);
    m_Handler->addMenu(m_Second);
    QVERIFY(m_Participants->add(QStringLiteral("bob@demo.tavo"), QStringLiteral("bob"), bob->getId()) >= 0);
    QVERIFY(m_Participants->add(QStringLiteral("ann@example.org"), QStringLiteral("Ann"), -1) >= 0);
    QCOMPARE(titles(subMenus(m_Menu)), (QStringList{before, QStringLiteral("Ann")}));
    bob->setDisplayName(QStringLiteral("Robert & Co"));
    QCOMPARE(titles(subMenus(m_Menu)), (QStringList{QStringLiteral("Robert && Co"), QStringLiteral("Ann")}));
    QCOMPARE(titles(subMenus(m_Second)), (QStringList{QStringLiteral("Robert && Co"), QStringLiteral("Ann")}));
    bob->setDisplayName(QString());
    QCOMPARE(subMenus(m_Menu).first()->title(), bob->getDisplayName());
}

// Outside a group session the sub-menus still exist in both menus but are hidden. Switching the
// state shows and hides them again in both.
void TestCommsParticipantsHandler::shownOnlyInGroupSessions()
{
    m_Session->setState(CommunicationSession::ChatMedia);
    makeHandler(m_Participants);
    m_Handler->addMenu(m_Second);
    m_Participants->add(QStringLiteral("ann@example.org"), QStringLiteral("Ann"), -1);
    m_Participants->add(QStringLiteral("bo@example.org"), QStringLiteral("Bo"), -1);
    for (QMenu* top : {m_Menu, m_Second}) {
        QCOMPARE(subMenus(top).size(), 2);
        for (QMenu* sub : subMenus(top))
            QVERIFY(!sub->menuAction()->isVisible());
    }
    m_Session->setState(CommunicationSession::ChatMedia | CommunicationSession::GroupMedia);
    for (QMenu* top : {m_Menu, m_Second})
        for (QMenu* sub : subMenus(top))
            QVERIFY(sub->menuAction()->isVisible());
    m_Session->setState(CommunicationSession::ChatMedia);
    for (QMenu* top : {m_Menu, m_Second})
        for (QMenu* sub : subMenus(top))
            QVERIFY(!sub->menuAction()->isVisible());
}

void TestCommsParticipantsHandler::participantLeaving_data()
{
    QTest::addColumn<bool>("shown");
    QTest::newRow("sub-menu closed") << false;
    QTest::newRow("sub-menu shown") << true;
}

// bo is the middle participant. In the "shown" row, its sub-menu in m_Menu is popped up before bo
// leaves.
void TestCommsParticipantsHandler::participantLeaving()
{
    QFETCH(bool, shown);
    makeHandler(m_Participants);
    m_Handler->addMenu(m_Second);
    for (const QString& name : {QStringLiteral("ann"), QStringLiteral("bo"), QStringLiteral("cy")})
        m_Participants->add(name + QStringLiteral("@example.org"), name, -1);
    QPointer<QMenu> bo = subMenus(m_Menu).at(1);
    QPointer<QMenu> boElsewhere = subMenus(m_Second).at(1);
    QCOMPARE(bo->title(), QStringLiteral("bo"));
    if (shown) {
        bo->popup(QPoint(10, 10));
        QTRY_VERIFY(bo->isVisible());
    }
    // The copy in m_Second is removed at once. A shown sub-menu stays listed but disabled, with
    // all its entries, until it hides.
    QVERIFY(m_Participants->remove(QStringLiteral("bo@example.org"), CommsSessionParticipant::LeftByThemselves));
    // Gone at once where it is not shown; the shown one stays, disabled.
    QCOMPARE(titles(subMenus(m_Second)), (QStringList{QStringLiteral("ann"), QStringLiteral("cy")}));
    if (shown) {
        QCOMPARE(titles(subMenus(m_Menu)),
                 (QStringList{QStringLiteral("ann"), QStringLiteral("bo"), QStringLiteral("cy")}));
        QVERIFY(!bo->menuAction()->isEnabled());
        for (const QAction* entry : bo->actions())
            QVERIFY(!entry->isEnabled());
        // Still disabled once the participant object is deleted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(bo);
        QVERIFY(!bo->menuAction()->isEnabled());
        bo->hide();
    }
    // Hiding removes it from the list at once, while the QMenu objects themselves are deleted
    // later, hence QTRY_VERIFY waiting for both guards to clear.
    QCOMPARE(titles(subMenus(m_Menu)), (QStringList{QStringLiteral("ann"), QStringLiteral("cy")}));
    QTRY_VERIFY(!bo && !boElsewhere);
    // The others are as they were.
    for (QMenu* sub : subMenus(m_Menu) + subMenus(m_Second)) {
        QVERIFY(sub->menuAction()->isVisible());
        QVERIFY(sub->menuAction()->isEnabled());
    }
    // Only ann's and cy's stores remain.
    QCOMPARE(m_Handler->stores().size(), 2);
}

// Resetting twice with the same rows must keep three titles and three stores in the handler's
// list. After the flush, each participant holds exactly one live store, so the replaced ones were
// deleted.
void TestCommsParticipantsHandler::modelResetRebuildsWithoutStaleEntries()
{
    auto* model = new ResettableParticipants(m_Session);
    new QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::QtTest, model);
    QList<QObject*> rows;
    for (const QString& name : {QStringLiteral("ann"), QStringLiteral("bo"), QStringLiteral("cy")})
        rows << new CommsSessionParticipant(name + QStringLiteral("@example.org"), name, -1, m_Session);
    model->reset(rows);
    makeHandler(model);
    m_Handler->addMenu(m_Second);
    const QStringList names{QStringLiteral("ann"), QStringLiteral("bo"), QStringLiteral("cy")};
    QCOMPARE(titles(subMenus(m_Menu)), names);
    model->reset(rows);
    model->reset(rows);
    QCOMPARE(titles(subMenus(m_Menu)), names);
    QCOMPARE(titles(subMenus(m_Second)), names);
    QCOMPARE(m_Handler->stores().size(), 3);
    // Once the event loop ran, each participant holds exactly one store and
    // each top-level menu one sub-menu per participant, each with entries.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QObject* participant : rows)
        QCOMPARE(liveStores(participant), 1);
    QCOMPARE(m_Menu->actions().size(), 3);
    QCOMPARE(m_Second->actions().size(), 3);
    for (QMenu* sub : subMenus(m_Menu) + subMenus(m_Second))
        QVERIFY(!sub->actions().isEmpty());
    // The same participants in another order: the sub-menus follow it.
    model->reset({rows.at(2), rows.at(0), rows.at(1)});
    const QStringList reordered{QStringLiteral("cy"), QStringLiteral("ann"), QStringLiteral("bo")};
    QCOMPARE(titles(subMenus(m_Menu)), reordered);
    QCOMPARE(titles(subMenus(m_Second)), reordered);
    QCOMPARE(m_Menu->actions().size(), 3);
    // A reset to fewer rows.
    model->reset({rows.at(2)});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(titles(subMenus(m_Menu)), QStringList{QStringLiteral("cy")});
    QCOMPARE(liveStores(rows.at(0)), 0);
    QCOMPARE(liveStores(rows.at(2)), 1);
}

// ann's store is used inside a slot on its own private-chat action; that slot resets the list to
// bo only.
void TestCommsParticipantsHandler::resetInsideAStoreSlotKeepsTheStore()
{
    auto* model = new ResettableParticipants(m_Session);
    auto* ann = new CommsSessionParticipant(QStringLiteral("ann@example.org"), QStringLiteral("ann"), -1, m_Session);
    auto* bo = new CommsSessionParticipant(QStringLiteral("bo@example.org"), QStringLiteral("bo"), -1, m_Session);
    model->reset({ann});
    makeHandler(model);
    QCOMPARE(m_Handler->stores().size(), 1);
    QPointer<Utils::MenuActionStore> store = m_Handler->stores().first();
    QAction* privateChat = store->getAction(Utils::MenuBar::ActionId::EPrivateChat);
    QVERIFY(privateChat);
    // A slot on the store's own entry resets the list (ann is no longer in
    // it) and then goes on using the store: the store must still be there.
    bool storeUsable = false;
    // The store dropped by the reset is only queued for deletion, so within the slot it is still
    // alive and still gives the same action. It is gone after the flush.
    connect(privateChat, &QAction::triggered, this, [&] {
        model->reset({bo});
        storeUsable = store && store->getAction(Utils::MenuBar::ActionId::EPrivateChat) == privateChat;
    });
    privateChat->trigger();
    QVERIFY(storeUsable);
    QCOMPARE(titles(subMenus(m_Menu)), QStringList{QStringLiteral("bo")});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!store);
    QCOMPARE(liveStores(ann), 0);
    QCOMPARE(liveStores(bo), 1);
}

// The handler starts on the empty m_Participants list and is then switched to the model through
// setParticipants.
void TestCommsParticipantsHandler::participantDeletedInsideTheHandlersSignal()
{
    makeHandler(m_Participants);
    m_Handler->addMenu(m_Second);
    auto* model = new ResettableParticipants(m_Session);
    QList<QObject*> rows;
    for (const QString& name : {QStringLiteral("ann"), QStringLiteral("bo"), QStringLiteral("cy")})
        rows << new CommsSessionParticipant(name + QStringLiteral("@example.org"), name, -1, m_Session);
    QPointer<QObject> bo = rows.at(1);
    // bo's sub-menu in the first menu is announced: bo is deleted there and
    // then, while the handler is still making bo's sub-menus.
    int added = 0;
    // The signal comes once per top-level menu per sub-menu. bo is deleted during its first
    // announcement, so the count is 5: two for ann, one for bo, two for cy.
    connect(m_Handler, &CommsParticipantsHandler::participantMenuAdded, this, [&](QMenu*, QMenu* sub) {
        ++added;
        if (bo && sub->title() == QStringLiteral("bo"))
            delete bo.data();
    });
    model->reset(rows);
    m_Handler->setParticipants(model);
    QVERIFY(!bo);
    QCOMPARE(added, 5);
    QCOMPARE(titles(subMenus(m_Menu)), (QStringList{QStringLiteral("ann"), QStringLiteral("cy")}));
    QCOMPARE(titles(subMenus(m_Second)), (QStringList{QStringLiteral("ann"), QStringLiteral("cy")}));
    // Neither menu keeps a bo entry, and only ann's and cy's stores are listed.
    QCOMPARE(m_Handler->stores().size(), 2);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(m_Menu->actions().size(), 2);
    // A later rebuild knows nothing of bo.
    rows.removeAt(1);
    model->reset(rows);
    QCOMPARE(titles(subMenus(m_Menu)), (QStringList{QStringLiteral("ann"), QStringLiteral("cy")}));
}

// A menu added after three participants joined gets their sub-menus. Each has its own QAction
// objects, none shared with the first menu's sub-menu for the same participant.
void TestCommsParticipantsHandler::secondTopLevelMenuGetsTheSameSubMenus()
{
    makeHandler(m_Participants);
    const QStringList names{QStringLiteral("ann"), QStringLiteral("bo"), QStringLiteral("cy")};
    for (const QString& name : names)
        m_Participants->add(name + QStringLiteral("@example.org"), name, -1);
    m_Handler->addMenu(m_Second);
    QCOMPARE(titles(subMenus(m_Second)), names);
    // Each sub-menu has the participant's own entries (not those of the
    // first menu's sub-menu).
    for (int i = 0; i < names.size(); ++i) {
        QVERIFY(!subMenus(m_Second).at(i)->actions().isEmpty());
        for (QAction* entry : subMenus(m_Second).at(i)->actions())
            QVERIFY(!subMenus(m_Menu).at(i)->actions().contains(entry));
    }
    // Later participants show in both.
    m_Participants->add(QStringLiteral("dee@example.org"), QStringLiteral("dee"), -1);
    QCOMPARE(titles(subMenus(m_Second)), names + QStringList{QStringLiteral("dee")});
    QCOMPARE(titles(subMenus(m_Menu)), names + QStringList{QStringLiteral("dee")});
    // A top-level menu that goes is forgotten: the next participant still
    // reaches the first.
    delete m_Second;
    m_Second = nullptr;
    m_Participants->add(QStringLiteral("eve@example.org"), QStringLiteral("eve"), -1);
    QCOMPARE(subMenus(m_Menu).size(), 5);
    // A fresh menu gives cleanup something to delete.
    m_Second = new QMenu;
}

// Each burst of 100 joins runs with no event loop in between, and both menus must already list
// every sub-menu afterwards. Removing every even-numbered one leaves 250, starting with "Party 1".
// The 100 that join while deletions are pending bring both to 350, and the flush must not remove
// any of them.
void TestCommsParticipantsHandler::burstsOfJoinsAndLeaves()
{
    makeHandler(m_Participants);
    m_Handler->addMenu(m_Second);
    // 500 join in five bursts of 100 (each burst inside one pass).
    for (int burst = 0; burst < 5; ++burst) {
        for (int i = 0; i < 100; ++i) {
            const int n = burst * 100 + i;
            m_Participants->add(QStringLiteral("p%1@example.org").arg(n), QStringLiteral("Party %1").arg(n), -1);
        }
        // Every sub-menu right after the burst.
        QCOMPARE(subMenus(m_Menu).size(), (burst + 1) * 100);
        QCOMPARE(subMenus(m_Second).size(), (burst + 1) * 100);
    }
    QCOMPARE(subMenus(m_Menu).last()->title(), QStringLiteral("Party 499"));
    // Every second one leaves, in one burst.
    for (int n = 0; n < 500; n += 2)
        m_Participants->remove(QStringLiteral("p%1@example.org").arg(n), CommsSessionParticipant::LeftByThemselves);
    QCOMPARE(subMenus(m_Menu).size(), 250);
    QCOMPARE(subMenus(m_Second).size(), 250);
    QCOMPARE(subMenus(m_Menu).first()->title(), QStringLiteral("Party 1"));
    // And 100 join again while the deleted ones are still on their way.
    for (int n = 500; n < 600; ++n)
        m_Participants->add(QStringLiteral("p%1@example.org").arg(n), QStringLiteral("Party %1").arg(n), -1);
    QCOMPARE(subMenus(m_Menu).size(), 350);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(subMenus(m_Menu).size(), 350);
    QCOMPARE(m_Menu->actions().size(), 350);
    QCOMPARE(m_Handler->stores().size(), 350);
}

void TestCommsParticipantsHandler::profileEntriesActOnTheContact_data()
{
    QTest::addColumn<bool>("inSecondMenu");
    QTest::newRow("the window's own menu") << false;
    QTest::newRow("the copy under Active communications") << true;
}

// carol is a contact and gets a visible Profile sub-menu; the guest gets none. Triggering that
// menu's favourite entry must flip carol's favourite state, in both the first and the second
// top-level menu.
void TestCommsParticipantsHandler::profileEntriesActOnTheContact()
{
    QFETCH(bool, inSecondMenu);
    Vyx::Contacts::Contacts* contacts = m_Demo.session->contactsManager().data();
    Vyx::Contacts::ContactPtr carol = contacts->getMatchingContact(QStringLiteral("carol@demo.tavo"), false, false);
    QVERIFY(carol);
    makeHandler(m_Participants, true);
    m_Handler->addMenu(m_Second);
    m_Participants->add(QStringLiteral("carol@demo.tavo"), QStringLiteral("carol"), carol->getId());
    m_Participants->add(QStringLiteral("guest@example.org"), QStringLiteral("Guest"), -1);
    QMenu* top = inSecondMenu ? m_Second : m_Menu;
    QCOMPARE(subMenus(top).size(), 2);
    // The contact actions handler binds from the event loop too.
    QCoreApplication::processEvents();
    // Takes the first visible entry of the sub-menu that has a menu of its own, which is the
    // Profile menu here.
    auto profileOf = [](QMenu* sub) -> QMenu* {
        for (QAction* entry : sub->actions())
            if (entry->menu() && entry->isVisible())
                return entry->menu();
        return nullptr;
    };
    QMenu* profile = profileOf(subMenus(top).at(0));
    QVERIFY(profile);
    QVERIFY(profileOf(subMenus(top).at(1)) == nullptr);
    // Its favourite entry marks carol (and only carol) as a favourite.
    const bool wasFavourite = contacts->favourites().contains(carol->getId());
    QAction* favourite = nullptr;
    for (QAction* entry : profile->actions()) {
        const QString text = entry->text().remove(QLatin1Char('&'));
        // The entry is matched by text in either spelling, ignoring case and '&', and must be
        // visible and enabled.
        if (entry->isVisible() && entry->isEnabled()
            && (text.contains(QStringLiteral("Favorite"), Qt::CaseInsensitive)
                || text.contains(QStringLiteral("Favourite"), Qt::CaseInsensitive)))
            favourite = entry;
    }
    // On failure, the Profile menu's title is printed.
    QVERIFY2(favourite, qPrintable(QStringList(titles({profile})).join(QLatin1Char(','))));
    favourite->trigger();
    // Running the demo scheduler until idle lets the favourite request complete before the state
    // is compared.
    m_Demo.service->scheduler()->runUntilIdle();
    QTRY_COMPARE(contacts->favourites().contains(carol->getId()), !wasFavourite);
    // Back as it was, for the next row.
    contacts->setFavourite(carol, wasFavourite);
    m_Demo.service->scheduler()->runUntilIdle();
    QTRY_COMPARE(contacts->favourites().contains(carol->getId()), wasFavourite);
}

QTEST_MAIN(TestCommsParticipantsHandler)
#include "tst_comms_participants_handler.moc"
