// The executive menus: Calls > Executive Assistant (whom the next calls go
// out as) and Transfer To's executives, each mirroring a model of contacts
// (role 327) through inserted, removed and reset rows; the check follows the
// chosen executive; the transfer part shows only during an executive call,
// without the call's own executive; menu-bar command 148 hands the call back
// to its executive, an entry to another one, whose client rings.

#include "Utils/Menu/executive_handlers.h"

#include "Utils/Menu/aggregation_enabler.h"
#include "Utils/Menu/menu_action_store.h"
#include "Utils/Menu/menu_bar.h"
#include "Utils/Menu/menu_bar_layout.h"
#include "Utils/Menu/menu_label.h"
#include "Utils/Menu/proxy_action.h"

#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Contacts/ContactsImpl.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Contacts/Properties.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/MediaEngine/Call.h>
#include <Vyx/Service/World.h>
#include <Vyx/Utils/PropertyNotifier.h>

#include <QAbstractItemModelTester>
#include <QMenu>
#include <QPointer>
#include <QStandardItemModel>
#include <QWidget>
#include <QtTest>

#include "demo_world.h"

#include <memory>

using Utils::ExecutiveHandler;
using Utils::ExecutiveTransferHandler;
using Utils::MenuActionStore;
using Utils::MenuBarLayoutItem;
using Vyx::Contacts::IContact;
using Vyx::Controllers::CommunicationSession;
namespace MenuBar = Utils::MenuBar;

// Registers QList<int> so it can be used as the "choices" column type in
// checkFollowsTheChoice_data.
Q_DECLARE_METATYPE(QList<int>)

namespace {

// The main window's side of the choice: the executive calls go out as.
class ChoiceHolder : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject* executiveCallContact READ executiveCallContact NOTIFY executiveCallContactChanged)

public:
    // Reads null once the chosen contact has been deleted, because m_Chosen is a QPointer.
    QObject* executiveCallContact() const { return m_Chosen; }
    // Emits on every call, even when the same contact is chosen again, so each call reaches the
    // notifier.
    void choose(QObject* contact)
    {
        m_Chosen = contact;
        emit executiveCallContactChanged();
    }

signals:
    void executiveCallContactChanged();

private:
    QPointer<QObject> m_Chosen;
};

// An empty sip leaves the Sip property unset. hostileNames relies on this for its rows with no
// address.
IContact* makeContact(int id, const QString& name, const QString& sip, QObject* parent)
{
    auto* contact = new IContact(id, parent);
    contact->setProperty(Vyx::Contacts::Properties::Name, name);
    if (!sip.isEmpty())
        contact->setProperty(Vyx::Contacts::Properties::Sip, sip);
    return contact;
}

QStandardItem* rowFor(IContact* contact)
{
    // A null contact gives an empty text and a null object in role 327. The text is fixed at
    // creation; later renames are followed through the contact itself, not through this item.
    auto* item = new QStandardItem(contact ? contact->getDisplayName() : QString());
    item->setData(QVariant::fromValue<QObject*>(contact), 327);
    return item;
}

// Null actions are skipped. By default hidden actions are kept, so a transfer entry hidden for the
// call's own executive is still listed.
QStringList texts(const QList<QAction*>& actions, bool visibleOnly = false)
{
    QStringList out;
    for (QAction* action : actions)
        if (action && (!visibleOnly || action->isVisible()))
            out << action->text();
    return out;
}

// A menu's entries as they read ("-" for a separator), hidden ones left out.
QStringList shown(const QMenu* menu)
{
    QStringList out;
    for (QAction* action : menu->actions()) {
        if (!action->isVisible())
            continue;
        out << (action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    return out;
}

} // namespace

// Each test builds its own model, window, store and menus. m_World and m_Alice are set only by
// tests that need a service-side call.
class TestExecutiveHandlers : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void callAsFollowsTheRows_data();
    void callAsFollowsTheRows();
    void checkFollowsTheChoice_data();
    void checkFollowsTheChoice();
    void identifierAndAddressFollowTheContact_data();
    void identifierAndAddressFollowTheContact();
    void hostileNames_data();
    void hostileNames();
    void withoutModelOrMenuNothingShows();
    void handlerGoesWithItsMenu();

    void transferPartOnlyDuringAnExecutiveCall_data();
    void transferPartOnlyDuringAnExecutiveCall();
    void transferRowsInEveryMenu_data();
    void transferRowsInEveryMenu();
    void transferEntryRingsTheOtherExecutive();
    void transferCommandHandsTheCallBack();

private:
    // The Executive Assistant menu of a store: the label, then the handler's
    // entries.
    QMenu* callAsMenu(MenuActionStore* store, QWidget* parent);
    // Runs the service past its transfer delay.
    void settle()
    {
        // The first run delivers pending work. Advancing the scheduler by 1000 fires timers due
        // within that span, and the second run handles what they released.
        m_World->run();
        m_World->service()->scheduler()->advance(1000);
        m_World->run();
    }
    // Alice's executive call for bob, answered: her session.
    CommunicationSession* executiveCallForBob();

    // The model every handler in a test mirrors. Rows put the contact object in role 327 through
    // rowFor.
    std::unique_ptr<QStandardItemModel> m_Model;
    std::unique_ptr<QAbstractItemModelTester> m_Tester;
    // Parent of every contact made by makeContact. It is reset after the model, so no row outlives
    // its contact.
    std::unique_ptr<QObject> m_Contacts;
    // Set by executiveCallForBob or by a test directly; it holds the demo service and the
    // signed-in sessions.
    std::unique_ptr<TestSupport::DemoWorld> m_World;
    Vyx::Sessions::SessionManagerBase* m_Alice = nullptr;
};

void TestExecutiveHandlers::init()
{
    // Registers QAction* with the meta-type system before any handler or menu is built.
    qRegisterMetaType<QAction*>();
    m_Model = std::make_unique<QStandardItemModel>();
    m_Tester = std::make_unique<QAbstractItemModelTester>(m_Model.get(),
                                                          QAbstractItemModelTester::FailureReportingMode::QtTest);
    m_Contacts = std::make_unique<QObject>();
}

void TestExecutiveHandlers::cleanup()
{
    // Teardown order: tester before its model, the model before the contacts its rows point to,
    // and the world last.
    m_Tester.reset();
    m_Model.reset();
    m_Contacts.reset();
    m_World.reset();
    m_Alice = nullptr;
}

QMenu* TestExecutiveHandlers::callAsMenu(MenuActionStore* store, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    // Populating with the ECallAs text item puts only the "Call As:" label in the menu.
    // withoutModelOrMenuNothingShows relies on a count of 1 before any entries.
    store->populateMenu(menu, MenuBarLayoutItem(MenuBar::ItemType::EText, MenuBar::TextId::ECallAs, true));
    return menu;
}

CommunicationSession* TestExecutiveHandlers::executiveCallForBob()
{
    // Each call starts a new world, so sessions from an earlier test never mix in.
    m_World = std::make_unique<TestSupport::DemoWorld>();
    m_Alice = m_World->signIn(QStringLiteral("alice@demo.tavo"));
    // The script rings alice with a call from carol marked as an executive call for bob. Any
    // failed step returns null, and the caller's QVERIFY fails on it.
    if (!m_Alice
        || !m_World->play(
            QStringLiteral("@alice incoming-call sip:carol@demo.tavo executive=sip:bob@demo.tavo name-mode=Executive")))
        return nullptr;
    m_World->run();
    const QList<CommunicationSession*> sessions = m_Alice->commsSessionController()->commsList();
    if (sessions.isEmpty())
        return nullptr;
    // The newest session is taken as the incoming call just created.
    CommunicationSession* session = sessions.last();
    session->acceptCall();
    m_World->run();
    // The session is returned only once the answered call reports itself as an executive call.
    return session->getCall() && session->getCall()->isExecutiveCall() ? session : nullptr;
}

// The entries keep the rows' order; the menu shows with more than one.
void TestExecutiveHandlers::callAsFollowsTheRows_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("change"); // insert, remove, reset, none
    QTest::addColumn<int>("at");
    QTest::addColumn<int>("count");         // rows removed
    QTest::addColumn<QStringList>("added"); // rows inserted or the reset's
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("menuShown");

    const QStringList two{QStringLiteral("Alice Archer"), QStringLiteral("Bob Baker")};
    const QStringList four{QStringLiteral("Alice Archer"), QStringLiteral("Bob Baker"), QStringLiteral("Carol Chen"),
                           QStringLiteral("Frank Fischer")};
    // The Executive Assistant submenu shows only with more than one row. One row hides it, two
    // show it, and a reset to none hides it again.
    QTest::newRow("one row: hidden") << QStringList{QStringLiteral("Alice Archer")} << "none" << 0 << 0 << QStringList()
                                     << QStringList{QStringLiteral("Alice Archer")} << false;
    QTest::newRow("two rows: shown") << two << "none" << 0 << 0 << QStringList() << two << true;
    QTest::newRow("a second row makes it show") << QStringList{QStringLiteral("Alice Archer")} << "insert" << 1 << 0
                                                << QStringList{QStringLiteral("Bob Baker")} << two << true;
    QTest::newRow("the second row gone hides it")
        << two << "remove" << 1 << 1 << QStringList() << QStringList{QStringLiteral("Alice Archer")} << false;
    QTest::newRow("inserted in the middle")
        << two << "insert" << 1 << 0 << QStringList{QStringLiteral("Erin Ellis"), QStringLiteral("Zed Zu")}
        << QStringList{QStringLiteral("Alice Archer"), QStringLiteral("Erin Ellis"), QStringLiteral("Zed Zu"),
                       QStringLiteral("Bob Baker")}
        << true;
    QTest::newRow("inserted first") << two << "insert" << 0 << 0 << QStringList{QStringLiteral("Erin Ellis")}
                                    << QStringList{QStringLiteral("Erin Ellis"), QStringLiteral("Alice Archer"),
                                                   QStringLiteral("Bob Baker")}
                                    << true;
    QTest::newRow("two adjacent rows removed")
        << four << "remove" << 1 << 2 << QStringList()
        << QStringList{QStringLiteral("Alice Archer"), QStringLiteral("Frank Fischer")} << true;
    QTest::newRow("the last two removed") << four << "remove" << 2 << 2 << QStringList() << two << true;
    QTest::newRow("reset to other rows") << four << "reset" << 0 << 0
                                         << QStringList{QStringLiteral("Erin Ellis"), QStringLiteral("Zed Zu")}
                                         << QStringList{QStringLiteral("Erin Ellis"), QStringLiteral("Zed Zu")} << true;
    QTest::newRow("reset to none") << four << "reset" << 0 << 0 << QStringList() << QStringList() << false;
}

void TestExecutiveHandlers::callAsFollowsTheRows()
{
    QFETCH(QStringList, rows);
    QFETCH(QString, change);
    QFETCH(int, at);
    QFETCH(int, count);
    QFETCH(QStringList, added);
    QFETCH(QStringList, expected);
    QFETCH(bool, menuShown);

    QWidget window;
    MenuActionStore store(&window);
    QMenu* menu = callAsMenu(&store, &window);
    // The menu is nested inside calls, so the visibility of its menuAction is what the last check
    // reads.
    QMenu calls;
    calls.addMenu(menu);
    // The id keeps counting across the initial and added rows, so every contact made in a test has
    // its own id.
    int id = 0;
    for (const QString& name : rows)
        m_Model->appendRow(rowFor(makeContact(id++, name, QString(), m_Contacts.get())));
    ChoiceHolder choice;
    // The notifier watches choice's executiveCallContact property. Like the handler, it is a child
    // of menu.
    auto* notifier = new Vyx::Utils::PropertyNotifier(&choice, "executiveCallContact", QMetaType::QObjectStar, menu);
    // The handler adds its entries to menu, which it is parented to. The QPointer guards the later
    // reads.
    QPointer<ExecutiveHandler> handler = new ExecutiveHandler(&store, m_Model.get(), notifier, menu, menu);
    // The first filling comes from the event loop.
    QVERIFY(handler->entries().isEmpty());
    QTRY_COMPARE(handler->entries().size(), rows.size());
    QCOMPARE(store.getLabel(MenuBar::TextId::ECallAs)->text(), QStringLiteral("Call As:"));

    // Guarded copies of the entries from before the change, so deletions caused by a removal can
    // be observed.
    QList<QPointer<QAction>> before;
    for (QAction* action : handler->entries())
        before << action;
    if (change == QLatin1String("insert")) {
        QList<QStandardItem*> items;
        for (const QString& name : added)
            items << rowFor(makeContact(id++, name, QString(), m_Contacts.get()));
        // Rows are inserted one at a time at at + i, which keeps the added rows in order. For
        // "inserted in the middle", Erin goes to 1 and Zed to 2, pushing Bob to 3.
        for (int i = 0; i < items.size(); ++i)
            m_Model->insertRow(at + i, items.at(i));
    } else if (change == QLatin1String("remove")) {
        QVERIFY(m_Model->removeRows(at, count));
    } else if (change == QLatin1String("reset")) {
        // clear() followed by appending rows goes through the model's reset path, not through row
        // insertions.
        m_Model->clear();
        for (const QString& name : added)
            m_Model->appendRow(rowFor(makeContact(id++, name, QString(), m_Contacts.get())));
    }
    // Inserts, removals and resets take effect at once, so QCOMPARE is used here; only the first
    // filling waits for the event loop.
    QCOMPARE(texts(handler->entries()), expected);
    // The menu holds the label and exactly these entries, in this order.
    QStringList inMenu;
    for (QAction* action : menu->actions())
        if (!qobject_cast<Utils::MenuLabel*>(action))
            inMenu << action->text();
    QCOMPARE(inMenu, expected);
    for (QAction* action : handler->entries()) {
        QVERIFY(action->isCheckable());
        QCOMPARE(action->parent(), menu);
    }
    QCOMPARE(menu->menuAction()->isVisible(), menuShown);
    // Entries of rows that went are deleted from the event loop; the others stay.
    if (change == QLatin1String("remove")) {
        // Only entries inside [at, at + count) must disappear, and they may do so later. For
        // example, removing 2 rows at 1 from the four rows deletes the entries for Bob and Carol,
        // while Alice and Frank keep theirs.
        for (int i = 0; i < before.size(); ++i)
            if (i >= at && i < at + count)
                QTRY_VERIFY(before.at(i).isNull());
            else
                QVERIFY(!before.at(i).isNull());
    }
}

// The check mark is the chosen contact's; none for a contact not listed.
void TestExecutiveHandlers::checkFollowsTheChoice_data()
{
    // Uses the QList<int> meta type declared above.
    QTest::addColumn<QList<int>>("choices"); // rows chosen in turn (-1: none, 9: a contact not listed)
    QTest::addColumn<int>("checkedRow");     // -1: no entry checked
    QTest::newRow("the user") << QList<int>{0} << 0;
    QTest::newRow("bob") << QList<int>{1} << 1;
    QTest::newRow("bob, then frank") << QList<int>{1, 2} << 2;
    QTest::newRow("frank, then the user again") << QList<int>{2, 0} << 0;
    QTest::newRow("bob, then none") << QList<int>{1, -1} << -1;
    QTest::newRow("someone not listed") << QList<int>{1, 9} << -1;
}

void TestExecutiveHandlers::checkFollowsTheChoice()
{
    QFETCH(QList<int>, choices);
    QFETCH(int, checkedRow);
    // The ids 0, 11 and 12 are the values the entries must carry as data, checked further down.
    QList<IContact*> contacts{makeContact(0, QStringLiteral("Alice Archer"), QString(), m_Contacts.get()),
                              makeContact(11, QStringLiteral("Bob Baker"), QString(), m_Contacts.get()),
                              makeContact(12, QStringLiteral("Frank Fischer"), QString(), m_Contacts.get())};
    IContact* stranger = makeContact(13, QStringLiteral("Stranger"), QString(), m_Contacts.get());
    for (IContact* contact : contacts)
        m_Model->appendRow(rowFor(contact));
    ChoiceHolder choice;
    // Alice is chosen before the handler exists. The first filling must check her entry without
    // any new notification.
    choice.choose(contacts.first());
    QWidget window;
    MenuActionStore store(&window);
    QMenu* menu = callAsMenu(&store, &window);
    auto* notifier = new Vyx::Utils::PropertyNotifier(&choice, "executiveCallContact", QMetaType::QObjectStar, menu);
    auto* handler = new ExecutiveHandler(&store, m_Model.get(), notifier, menu, menu);
    QTRY_COMPARE(handler->entries().size(), 3);
    // The choice made before the entries came is checked at once.
    QVERIFY(handler->entries().at(0)->isChecked());
    for (int row : choices)
        choice.choose(row < 0 ? nullptr : row == 9 ? stranger : contacts.at(row));
    for (int row = 0; row < 3; ++row)
        QCOMPARE(handler->entries().at(row)->isChecked(), row == checkedRow);
    // The entries carry the identifiers the main window looks up.
    QCOMPARE(handler->entries().at(1)->data().toInt(), 11);
    QCOMPARE(handler->entries().at(2)->data().toInt(), 12);
    // A new row takes the check when it is the one chosen.
    IContact* erin = makeContact(14, QStringLiteral("Erin Ellis"), QString(), m_Contacts.get());
    // Erin is chosen before her row exists. Inserting her row at 1 must produce an entry that is
    // already checked.
    choice.choose(erin);
    m_Model->insertRow(1, rowFor(erin));
    QCOMPARE(texts(handler->entries()).at(1), QStringLiteral("Erin Ellis"));
    QVERIFY(handler->entries().at(1)->isChecked());
}

// After adjacent rows went, the remaining entries still follow their
// contacts' names, identifiers (given when the contacts manager takes the
// contact) and call addresses.
void TestExecutiveHandlers::identifierAndAddressFollowTheContact_data()
{
    QTest::addColumn<bool>("transfer");
    QTest::newRow("Executive Assistant") << false;
    QTest::newRow("Transfer To") << true;
}

void TestExecutiveHandlers::identifierAndAddressFollowTheContact()
{
    QFETCH(bool, transfer);
    // A local contacts manager. It is used only later, to give the late contact an identifier.
    Vyx::Contacts::ContactsImpl store(nullptr);
    QList<IContact*> contacts;
    for (const QString& name :
         {QStringLiteral("Ann"), QStringLiteral("Ben"), QStringLiteral("Cid"), QStringLiteral("Dot")})
        contacts << makeContact(100 + contacts.size(), name, QStringLiteral("sip:%1@demo.tavo").arg(name.toLower()),
                                m_Contacts.get());
    // The last one has no identifier yet.
    IContact* late = store.createContact(-1);
    late->setProperty(Vyx::Contacts::Properties::Name, QStringLiteral("Eve"));
    late->setProperty(Vyx::Contacts::Properties::Sip, QStringLiteral("sip:eve@demo.tavo"));
    contacts << late;
    for (IContact* contact : contacts)
        m_Model->appendRow(rowFor(contact));

    QWidget window;
    MenuActionStore menus(&window);
    QMenu* menu = callAsMenu(&menus, &window);
    ChoiceHolder choice;
    Utils::ExecutiveHandlerBase* handler = nullptr;
    // The world is needed only for the transfer handler's contacts manager, but it is built in
    // both branches.
    TestSupport::DemoWorld world;
    Vyx::Sessions::SessionManagerBase* alice = world.signIn(QStringLiteral("alice@demo.tavo"));
    QVERIFY(alice);
    if (transfer) {
        // No session is given, yet the transfer handler still builds an entry for every row, since
        // the five-entry check below applies to both branches.
        handler = new ExecutiveTransferHandler(&menus, m_Model.get(), alice->contactsManager(), nullptr, menu, menu);
    } else {
        auto* notifier
            = new Vyx::Utils::PropertyNotifier(&choice, "executiveCallContact", QMetaType::QObjectStar, menu);
        handler = new ExecutiveHandler(&menus, m_Model.get(), notifier, menu, menu);
    }
    QTRY_COMPARE(handler->entries().size(), 5);
    // Removes Ben and Cid, two adjacent rows, leaving the entries for Ann, Dot and Eve.
    QVERIFY(m_Model->removeRows(1, 2));
    QCOMPARE(texts(handler->entries()),
             (QStringList{QStringLiteral("Ann"), QStringLiteral("Dot"), QStringLiteral("Eve")}));

    // Names.
    contacts.at(3)->setDisplayName(QStringLiteral("Dorothy"));
    QCOMPARE(handler->entryOf(contacts.at(3))->text(), QStringLiteral("Dorothy"));
    // A removed contact's change reaches no entry and nothing breaks.
    contacts.at(1)->setDisplayName(QStringLiteral("Benjamin"));
    QVERIFY(!handler->entryOf(contacts.at(1)));
    QCOMPARE(texts(handler->entries()),
             (QStringList{QStringLiteral("Ann"), QStringLiteral("Dorothy"), QStringLiteral("Eve")}));

    if (transfer) {
        // The call address is the entry's data; a change follows.
        QCOMPARE(handler->entryOf(contacts.at(3))->data().toString(), QStringLiteral("sip:dot@demo.tavo"));
        // A transfer entry's data is the contact's address, and it follows a change of the Sip
        // property. Ann's entry keeps her own address.
        contacts.at(3)->setProperty(Vyx::Contacts::Properties::Sip, QStringLiteral("sip:dorothy@demo.tavo"));
        QCOMPARE(handler->entryOf(contacts.at(3))->data().toString(), QStringLiteral("sip:dorothy@demo.tavo"));
        QCOMPARE(handler->entryOf(contacts.at(0))->data().toString(), QStringLiteral("sip:ann@demo.tavo"));
    } else {
        // An Executive Assistant entry's data is the contact's id: 103 for Dot, and -1 for Eve
        // until the contacts manager numbers her.
        QCOMPARE(handler->entryOf(contacts.at(3))->data().toInt(), 103);
        QCOMPARE(handler->entryOf(late)->data().toInt(), -1);
        // The contacts manager numbers the contact it takes.
        QVERIFY(store.addContact(late, true, true));
        QVERIFY(late->getId() >= 0);
        QCOMPARE(handler->entryOf(late)->data().toInt(), late->getId());
    }
}

// Names from outside as entries: plain, "&" shown as such, cut to 59
// characters and "..." above 60, an empty one reads as the address.
void TestExecutiveHandlers::hostileNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("sip");
    QTest::addColumn<QString>("expected");
    // Expected texts: an empty name shows the address, or "(no name)" without one, as do blank
    // names. A literal "&" is doubled so the menu does not take it as a shortcut marker. Control
    // characters are dropped, so "Bob\nBaker\t" becomes "BobBaker". Names up to 60 characters stay
    // whole; longer ones become 59 characters plus "...".
    QTest::newRow("empty: the address") << QString() << "sip:bob@demo.tavo"
                                        << "sip:bob@demo.tavo";
    QTest::newRow("empty, no address") << QString() << QString() << "(no name)";
    QTest::newRow("blanks") << QStringLiteral("   ") << QString() << "(no name)";
    QTest::newRow("markup") << "<b>Bob</b><img src=x>"
                            << "sip:bob@demo.tavo"
                            << "<b>Bob</b><img src=x>";
    QTest::newRow("ampersand") << "Bob & Co"
                               << "sip:bob@demo.tavo"
                               << "Bob && Co";
    QTest::newRow("right to left") << QString::fromUtf8("\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d") << QString()
                                   << QString::fromUtf8("\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d");
    QTest::newRow("control characters") << QStringLiteral("Bob\nBaker\t") << QString() << "BobBaker";
    QTest::newRow("exactly 60") << QString(60, QLatin1Char('x')) << QString() << QString(60, QLatin1Char('x'));
    QTest::newRow("61") << QString(61, QLatin1Char('x')) << QString() << QString(59, QLatin1Char('x')) + "...";
    QTest::newRow("10000") << QString(10000, QLatin1Char('y')) << QString() << QString(59, QLatin1Char('y')) + "...";
}

void TestExecutiveHandlers::hostileNames()
{
    QFETCH(QString, name);
    QFETCH(QString, sip);
    QFETCH(QString, expected);
    // Made with no name and then given the name under test as its display name. Only the address
    // comes from makeContact.
    IContact* contact = makeContact(5, QString(), sip, m_Contacts.get());
    contact->setDisplayName(name);
    // Alice's row comes first, so the contact under test is the second entry and the menu has two
    // rows.
    m_Model->appendRow(rowFor(makeContact(0, QStringLiteral("Alice"), QString(), m_Contacts.get())));
    m_Model->appendRow(rowFor(contact));
    // Each pass builds its own window, store and menu. The Executive Assistant pass checks the
    // text; the transfer pass checks only that nothing is listed.
    for (bool transfer : {false, true}) {
        QWidget window;
        MenuActionStore store(&window);
        QMenu* menu = callAsMenu(&store, &window);
        ChoiceHolder choice;
        auto* notifier
            = new Vyx::Utils::PropertyNotifier(&choice, "executiveCallContact", QMetaType::QObjectStar, menu);
        Utils::ExecutiveHandlerBase* handler = nullptr;
        if (transfer)
            handler = new ExecutiveTransferHandler(
                &store, m_Model.get(), Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts>(), nullptr, menu, menu);
        else
            handler = new ExecutiveHandler(&store, m_Model.get(), notifier, menu, menu);
        if (transfer) {
            // Without the contacts manager the transfer part stays idle.
            QCoreApplication::sendPostedEvents(handler, QEvent::MetaCall);
            QVERIFY(handler->entries().isEmpty());
            continue;
        }
        QTRY_COMPARE(handler->entries().size(), 2);
        QCOMPARE(handler->entries().at(1)->text(), expected);
    }
}

void TestExecutiveHandlers::withoutModelOrMenuNothingShows()
{
    QWidget window;
    MenuActionStore store(&window);
    QMenu* menu = callAsMenu(&store, &window);
    ChoiceHolder choice;
    auto* notifier = new Vyx::Utils::PropertyNotifier(&choice, "executiveCallContact", QMetaType::QObjectStar, menu);
    // Three handlers, each missing one of the model, the menu or the notifier. The rows arrive
    // after construction.
    auto* noModel = new ExecutiveHandler(&store, nullptr, notifier, menu, menu);
    auto* noMenu = new ExecutiveHandler(&store, m_Model.get(), notifier, nullptr, menu);
    auto* noNotifier = new ExecutiveHandler(&store, m_Model.get(), nullptr, menu, menu);
    m_Model->appendRow(rowFor(makeContact(1, QStringLiteral("Bob"), QString(), m_Contacts.get())));
    m_Model->appendRow(rowFor(makeContact(2, QStringLiteral("Frank"), QString(), m_Contacts.get())));
    // Runs every queued first filling and every queued reaction to the appended rows before the
    // checks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    QVERIFY(noModel->entries().isEmpty());
    QVERIFY(noMenu->entries().isEmpty());
    QVERIFY(noNotifier->entries().isEmpty());
    QCOMPARE(menu->actions().size(), 1); // the label alone
}

// A handler is a child of its menu: it goes with it, and later changes of
// the model (or the queued first filling) reach nothing that went.
void TestExecutiveHandlers::handlerGoesWithItsMenu()
{
    m_Model->appendRow(rowFor(makeContact(1, QStringLiteral("Bob"), QString(), m_Contacts.get())));
    QWidget window;
    MenuActionStore store(&window);
    QPointer<QMenu> menu = callAsMenu(&store, &window);
    ChoiceHolder choice;
    auto* notifier = new Vyx::Utils::PropertyNotifier(&choice, "executiveCallContact", QMetaType::QObjectStar, menu);
    // This handler's first filling is still queued when its menu is deleted just below.
    QPointer<ExecutiveHandler> handler = new ExecutiveHandler(&store, m_Model.get(), notifier, menu, menu);
    // Gone before its first filling ran.
    delete menu.data();
    // The handler went with its menu. Flushing the queued call, adding a row and changing the
    // choice afterwards must not reach it.
    QVERIFY(handler.isNull());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    m_Model->appendRow(rowFor(makeContact(2, QStringLiteral("Frank"), QString(), m_Contacts.get())));
    choice.choose(nullptr);

    // The model going first leaves the entries as they were, and nothing dangles.
    auto* model = new QStandardItemModel;
    model->appendRow(rowFor(makeContact(1, QStringLiteral("Bob"), QString(), m_Contacts.get())));
    model->appendRow(rowFor(makeContact(2, QStringLiteral("Frank"), QString(), m_Contacts.get())));
    QMenu* second = callAsMenu(&store, &window);
    auto* secondNotifier
        = new Vyx::Utils::PropertyNotifier(&choice, "executiveCallContact", QMetaType::QObjectStar, second);
    QPointer<ExecutiveHandler> kept = new ExecutiveHandler(&store, model, secondNotifier, second, second);
    QTRY_COMPARE(kept->entries().size(), 2);
    // The model is deleted while the handler lives. The entries stay as they were, and a later
    // change of choice must not touch the deleted model.
    delete model;
    choice.choose(nullptr);
    QCOMPARE(kept->entries().size(), 2);
    // Deleting the menu takes the handler, its child, with it.
    delete second;
    QVERIFY(kept.isNull());
}

// The transfer part (command 148, its separator, the executives) shows only
// during an executive call; the call's own executive is not listed.
void TestExecutiveHandlers::transferPartOnlyDuringAnExecutiveCall_data()
{
    QTest::addColumn<bool>("executiveCall");
    QTest::addColumn<QStringList>("expected");
    // The menu reads: command, separator, entries, separator, "New". "Bob Baker" is the transfer
    // command, which reads as the call's executive. Bob's own entry is hidden, leaving Frank.
    // During an ordinary call the command and all entries are hidden and only the separators and
    // "New" show.
    QTest::newRow("executive call for bob")
        << true
        << QStringList{QStringLiteral("Bob Baker"), QStringLiteral("-"), QStringLiteral("Frank Fischer"),
                       QStringLiteral("-"), QStringLiteral("New")};
    QTest::newRow("an ordinary call") << false
                                      << QStringList{QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("New")};
}

void TestExecutiveHandlers::transferPartOnlyDuringAnExecutiveCall()
{
    QFETCH(bool, executiveCall);
    QFETCH(QStringList, expected);
    CommunicationSession* session = nullptr;
    if (executiveCall) {
        session = executiveCallForBob();
    } else {
        m_World = std::make_unique<TestSupport::DemoWorld>();
        m_Alice = m_World->signIn(QStringLiteral("alice@demo.tavo"));
        QVERIFY(m_Alice);
        CommunicationSession* atCarol = nullptr;
        QVERIFY(m_World->signIn(QStringLiteral("carol@demo.tavo")));
        m_Alice->commsSessionController()->createCall(QStringLiteral("sip:carol@demo.tavo"), false);
        m_World->run();
        session = m_Alice->commsSessionController()->commsList().last();
        Q_UNUSED(atCarol)
    }
    QVERIFY(session);
    // The demo's executives of alice: bob and frank.
    QAbstractItemModel* executives = m_Alice->contactsManager()->getModel(Vyx::Contacts::Contacts::ExecutivesModel);
    QAbstractItemModelTester tester(executives, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(executives->rowCount(), 2);

    QWidget window;
    // The window carries the call's session as its "session" property, set before the store is
    // built on that window.
    window.setProperty("session", QVariant::fromValue<QObject*>(session));
    MenuActionStore store(&window);
    store.setSessionServices(m_Alice, nullptr);
    auto* menu = new QMenu(&window);
    store.populateMenu(
        menu, MenuBarLayoutItem(MenuBar::ItemType::EMenuBarAction, MenuBar::ActionId::ETransferToExecutive, true));
    // The handler adds its entries where the menu ends when it is built, which puts them between
    // these two separators.
    menu->addSeparator();
    auto* handler = new ExecutiveTransferHandler(&store, executives, m_Alice->contactsManager(), session, menu, menu);
    menu->addSeparator();
    menu->addAction(QStringLiteral("New"));
    QTRY_COMPARE(handler->entries().size(), 2);
    QCOMPARE(shown(menu), expected);
    // Bob's entry is there, hidden: the call is his.
    QCOMPARE(texts(handler->entries()), (QStringList{QStringLiteral("Bob Baker"), QStringLiteral("Frank Fischer")}));
    // Transfer entries carry the executive's address as data, here bob's.
    QCOMPARE(handler->entries().at(0)->data().toString(), QStringLiteral("sip:bob@demo.tavo"));

    // The call ends: the part goes.
    session->endCall();
    m_World->run();
    QTRY_COMPARE(shown(menu), (QStringList{QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("New")}));
}

// Rows inserted in the middle and removed appear and go at their place in
// the first and in every further menu (mirrors).
void TestExecutiveHandlers::transferRowsInEveryMenu_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("expected"); // the executives shown after the change
    QTest::newRow("inserted in the middle")
        << "insert"
        << QStringList{QStringLiteral("Frank Fischer"), QStringLiteral("Erin Ellis"), QStringLiteral("Dave Dunn")};
    QTest::newRow("two adjacent removed") << "remove" << QStringList{QStringLiteral("Dave Dunn")};
    QTest::newRow("reset") << "reset" << QStringList{QStringLiteral("Erin Ellis")};
}

void TestExecutiveHandlers::transferRowsInEveryMenu()
{
    QFETCH(QString, change);
    QFETCH(QStringList, expected);
    CommunicationSession* session = executiveCallForBob();
    QVERIFY(session);
    const auto contacts = m_Alice->contactsManager();
    // Looks up the contact for a demo user's address in alice's contacts manager and returns it as
    // a raw pointer.
    auto contactOf = [&contacts](const QString& user) {
        return contacts->getContactByAddress(QStringLiteral("sip:%1@demo.tavo").arg(user), true, true).data();
    };
    // The rows are bob, frank and dave. Bob's entry is hidden because the call is his.
    for (const QString& user : {QStringLiteral("bob"), QStringLiteral("frank"), QStringLiteral("dave")})
        m_Model->appendRow(rowFor(contactOf(user)));

    QWidget window;
    window.setProperty("session", QVariant::fromValue<QObject*>(session));
    MenuActionStore store(&window);
    store.setSessionServices(m_Alice, nullptr);
    const MenuBarLayoutItem command(MenuBar::ItemType::EMenuBarAction, MenuBar::ActionId::ETransferToExecutive, true);
    auto* menu = new QMenu(&window);
    store.populateMenu(menu, command);
    menu->addSeparator();
    auto* handler = new ExecutiveTransferHandler(&store, m_Model.get(), contacts, session, menu, menu);
    menu->addSeparator();
    menu->addAction(QStringLiteral("New"));
    QTRY_COMPARE(handler->entries().size(), 3);
    // A further menu (the window's under Active communications).
    QMenu further;
    store.populateMenu(&further, command);
    further.addSeparator();
    handler->addMenu(&further);
    further.addSeparator();
    further.addAction(QStringLiteral("New"));
    const QStringList before{QStringLiteral("Bob Baker"), QStringLiteral("-"), QStringLiteral("Frank Fischer"),
                             QStringLiteral("Dave Dunn"), QStringLiteral("-"), QStringLiteral("New")};
    QCOMPARE(shown(menu), before);
    QCOMPARE(shown(&further), before);

    // The expected lists follow from hiding bob. Inserting erin at 2 shows Frank, Erin, Dave.
    // Removing rows 0 and 1 takes bob and frank, leaving Dave. A reset to erin alone shows Erin.
    if (change == QLatin1String("insert")) {
        m_Model->insertRow(2, rowFor(contactOf(QStringLiteral("erin"))));
    } else if (change == QLatin1String("remove")) {
        QVERIFY(m_Model->removeRows(0, 2));
    } else {
        m_Model->clear();
        m_Model->appendRow(rowFor(contactOf(QStringLiteral("erin"))));
    }
    // The command and the first separator do not depend on the model. Only the entries between the
    // separators change.
    QStringList after{QStringLiteral("Bob Baker"), QStringLiteral("-")};
    after << expected << QStringLiteral("-") << QStringLiteral("New");
    QTRY_COMPARE(shown(menu), after);
    QTRY_COMPARE(shown(&further), after);
}

// An entry hands the call to that executive: the call ends here as
// transferred, and the executive's client rings.
void TestExecutiveHandlers::transferEntryRingsTheOtherExecutive()
{
    CommunicationSession* session = executiveCallForBob();
    QVERIFY(session);
    // Frank signs in so a client exists to ring when the call is handed to him.
    Vyx::Sessions::SessionManagerBase* frank = m_World->signIn(QStringLiteral("frank@demo.tavo"));
    QVERIFY(frank);
    QWidget window;
    window.setProperty("session", QVariant::fromValue<QObject*>(session));
    MenuActionStore store(&window);
    store.setSessionServices(m_Alice, nullptr);
    auto* menu = new QMenu(&window);
    store.populateMenu(
        menu, MenuBarLayoutItem(MenuBar::ItemType::EMenuBarAction, MenuBar::ActionId::ETransferToExecutive, true));
    menu->addSeparator();
    QAbstractItemModel* executives = m_Alice->contactsManager()->getModel(Vyx::Contacts::Contacts::ExecutivesModel);
    auto* handler = new ExecutiveTransferHandler(&store, executives, m_Alice->contactsManager(), session, menu, menu);
    QTRY_COMPARE(handler->entries().size(), 2);
    // The second entry is frank's. It is visible because frank is not the call's own executive.
    QAction* toFrank = handler->entries().at(1);
    QCOMPARE(toFrank->text(), QStringLiteral("Frank Fischer"));
    QVERIFY(toFrank->isVisible());
    toFrank->trigger();
    // Waits past the transfer delay before reading the call's end.
    settle();
    // Alice's call ends as transferred to frank's address, and frank's client holds exactly one
    // session: incoming and ringing.
    QCOMPARE(session->getCall()->getEndReason(), QStringLiteral("transferred"));
    QCOMPARE(session->getCall()->transferredTo(), QStringLiteral("sip:frank@demo.tavo"));
    const QList<CommunicationSession*> atFrank = frank->commsSessionController()->commsList();
    QCOMPARE(atFrank.size(), 1);
    QVERIFY(atFrank.first()->getCall()->isIncoming());
    QCOMPARE(atFrank.first()->getCall()->getCallState(), Vyx::MediaEngine::CallBasePtr::Incoming);
}

// Command 148 reads as the call's executive and hands the call back to
// them; outside an executive call it is hidden.
void TestExecutiveHandlers::transferCommandHandsTheCallBack()
{
    CommunicationSession* session = executiveCallForBob();
    QVERIFY(session);
    // Bob signs in so he can receive the call handed back to him.
    Vyx::Sessions::SessionManagerBase* bob = m_World->signIn(QStringLiteral("bob@demo.tavo"));
    QVERIFY(bob);
    QWidget window;
    window.setProperty("session", QVariant::fromValue<QObject*>(session));
    MenuActionStore store(&window);
    store.setSessionServices(m_Alice, nullptr);
    QMenu menu;
    store.populateMenu(
        &menu, MenuBarLayoutItem(MenuBar::ItemType::EMenuBarAction, MenuBar::ActionId::ETransferToExecutive, true));
    // The store holds the command it placed in the menu. Its text is the call's executive, found
    // through alice's contacts manager.
    QAction* command = store.getAction(MenuBar::ActionId::ETransferToExecutive);
    QVERIFY(command);
    QCOMPARE(command->text(), QStringLiteral("Bob Baker"));
    QVERIFY(command->isVisible());
    // The name follows the contact.
    IContact* executive = ExecutiveTransferHandler::callExecutive(session, m_Alice->contactsManager().data());
    QVERIFY(executive);
    executive->setDisplayName(QStringLiteral("Bob & Co"));
    QCOMPARE(command->text(), QStringLiteral("Bob && Co"));
    // Triggering the command hands the call back to bob. After settle, the call ended as
    // transferred to bob, and his single session is ringing.
    command->trigger();
    settle();
    QCOMPARE(session->getCall()->getEndReason(), QStringLiteral("transferred"));
    QCOMPARE(session->getCall()->transferredTo(), QStringLiteral("sip:bob@demo.tavo"));
    QCOMPARE(bob->commsSessionController()->commsList().size(), 1);
    QCOMPARE(bob->commsSessionController()->commsList().first()->getCall()->getCallState(),
             Vyx::MediaEngine::CallBasePtr::Incoming);

    // A window without an executive call: hidden.
    m_World->signIn(QStringLiteral("carol@demo.tavo"));
    m_Alice->commsSessionController()->createCall(QStringLiteral("sip:carol@demo.tavo"), false);
    m_World->run();
    QWidget other;
    other.setProperty("session", QVariant::fromValue<QObject*>(m_Alice->commsSessionController()->commsList().last()));
    // A separate store on a window whose session is not an executive call; its command must be
    // hidden there.
    MenuActionStore otherStore(&other);
    otherStore.setSessionServices(m_Alice, nullptr);
    QMenu otherMenu;
    otherStore.populateMenu(&otherMenu, MenuBarLayoutItem(MenuBar::ItemType::EMenuBarAction,
                                                          MenuBar::ActionId::ETransferToExecutive, true));
    QVERIFY(!otherStore.getAction(MenuBar::ActionId::ETransferToExecutive)->isVisible());
}

QTEST_MAIN(TestExecutiveHandlers)

#include "tst_executive_handlers.moc"
