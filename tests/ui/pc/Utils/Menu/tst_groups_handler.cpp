// The main window's Contacts > Groups menu: one sub-menu per group of the
// user in the order of the groups' q values (the built-in groups never
// shown), titles that follow renames, removal and reordering with the
// commands of the groups next to the change rebuilt, hostile names, and a
// group removed while its q change is still queued.

#include "Utils/Menu/groups_handler.h"
#include "Utils/actions_helper.h"

#include <Vyx/Backend/Keys.h>
#include <Vyx/Backend/Vocabulary/Contacts.h>
#include <Vyx/Contacts/Contacts.h>

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QtTest>

#include <memory>

using Utils::GroupsHandler;
using Vyx::Contacts::GroupPtr;
using Vyx::Contacts::IGroup;
namespace ContactsWords = Vyx::Backend::Vocabulary::Contacts;

namespace {

// Stands for the session's factory: it carries out Edit and Remove.
class GroupCommands : public QObject
{
    Q_OBJECT

public slots:
    void editGroupTriggered() {}
    void removeGroupTriggered() {}
};

void send(Vyx::Contacts::Contacts* contacts, const QString& kind, const QString& objectId, const QVariantMap& data)
{
    contacts->handleEvent(Vyx::Backend::Event{ContactsWords::Area, kind, objectId, data});
}

void addGroup(Vyx::Contacts::Contacts* contacts, int id, const QString& name, int q)
{
    send(contacts, ContactsWords::Event::GroupAdded, QStringLiteral("g%1").arg(id),
         {{Vyx::Backend::Keys::Id, id}, {ContactsWords::Field::Name, name}, {ContactsWords::Field::Q, q}});
}

void setQ(Vyx::Contacts::Contacts* contacts, int id, int q)
{
    const QVariantList groups{QVariantMap{{Vyx::Backend::Keys::Id, id}, {ContactsWords::Field::Q, q}}};
    send(contacts, ContactsWords::Event::GroupOrder, QString(), {{ContactsWords::Field::Groups, groups}});
}

// The sub-menus' titles in the menu's order.
QStringList titles(const QMenu* menu)
{
    QStringList list;
    for (const QAction* action : menu->actions())
        list << (action->menu() ? action->text() : QStringLiteral("<not a group>"));
    return list;
}

QMenu* subMenu(const QMenu* menu, const QString& title)
{
    for (const QAction* action : menu->actions()) {
        if (action->menu() && action->text() == title)
            return action->menu();
    }
    return nullptr;
}

// A sub-menu's commands: their texts, "-" for a separator.
QStringList commands(const QMenu* sub)
{
    QStringList list;
    for (const QAction* action : sub ? sub->actions() : QList<QAction*>())
        list << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return list;
}

} // namespace

class TestGroupsHandler : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void ordersByQValue_data();
    void ordersByQValue();
    void builtInGroupsNeverShown();
    void groupsArrivingAtSessionStart();
    void commandsFollowThePlace();
    void renameChangesTheTitleAtOnce();
    void removingTheMiddleGroup();
    void raisingAboveAll();
    void hostileNames_data();
    void hostileNames();
    void removedGroupWithQueuedQChange_data();
    void removedGroupWithQueuedQChange();
    void noMenuOrNoManagerStaysEmpty();
    void languageChangeRebuildsEveryGroup();
    void ownershipAndDeletion();

private:
    // The handler's menu; the handler is its child.
    std::unique_ptr<QMenu> m_Menu;
    std::unique_ptr<Vyx::Contacts::Contacts> m_Contacts;
    GroupCommands m_Commands;
    QPointer<GroupsHandler> m_Handler;
    void makeHandler();
};

void TestGroupsHandler::init()
{
    m_Contacts = std::make_unique<Vyx::Contacts::Contacts>();
    m_Menu = std::make_unique<QMenu>();
}

void TestGroupsHandler::cleanup()
{
    m_Menu.reset();
    QVERIFY(!m_Handler); // went with its menu
    m_Contacts.reset();
}

void TestGroupsHandler::makeHandler()
{
    m_Handler = new GroupsHandler(m_Menu.get(), m_Contacts.get(), &m_Commands, m_Menu.get());
}

void TestGroupsHandler::ordersByQValue_data()
{
    QTest::addColumn<QList<int>>("values"); // q of groups "G1", "G2" ... added in that order
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("3, 1, 2") << QList<int>{3, 1, 2} << QStringList{"G2", "G3", "G1"};
    QTest::newRow("1, 2, 3") << QList<int>{1, 2, 3} << QStringList{"G1", "G2", "G3"};
    QTest::newRow("descending") << QList<int>{30, 20, 10} << QStringList{"G3", "G2", "G1"};
    // Equal values: the one placed last stands after the others; a new
    // group next to an equal one ends first, the old one placed after it.
    QTest::newRow("two equal") << QList<int>{2, 2} << QStringList{"G2", "G1"};
    // Each new one refreshes the one before it, which so goes last: the
    // first group added stays last.
    QTest::newRow("three equal") << QList<int>{2, 2, 2} << QStringList{"G2", "G3", "G1"};
    QList<int> equal;
    QStringList order;
    for (int i = 1; i <= 200; ++i) {
        equal << 7;
        if (i >= 2)
            order << QStringLiteral("G%1").arg(i);
    }
    order << "G1";
    QTest::newRow("200 equal") << equal << order;
    QTest::newRow("negative and int's ends")
        << QList<int>{0, -5, 2147483647, -2147483647 - 1} << QStringList{"G4", "G2", "G1", "G3"};
}

void TestGroupsHandler::ordersByQValue()
{
    QFETCH(QList<int>, values);
    QFETCH(QStringList, expected);
    makeHandler();
    for (int i = 0; i < values.size(); ++i)
        addGroup(m_Contacts.get(), i + 1, QStringLiteral("G%1").arg(i + 1), values.at(i));
    QCOMPARE(titles(m_Menu.get()), expected);
    QCOMPARE(m_Handler->groups().size(), values.size());
    // Every sub-menu holds its commands right after the burst.
    for (const QString& title : expected)
        QVERIFY(commands(subMenu(m_Menu.get(), title)).contains(QStringLiteral("Edit %1").arg(title)));

    // A handler made later over the same groups shows the same order as the
    // core library's (by q, equal ones in their order there) for distinct values.
    if (QSet<int>(values.begin(), values.end()).size() == values.size()) {
        QMenu other;
        new GroupsHandler(&other, m_Contacts.get(), &m_Commands, &other);
        QCOMPARE(titles(&other), expected);
    }
}

void TestGroupsHandler::builtInGroupsNeverShown()
{
    makeHandler();
    QVERIFY(m_Contacts->getGroup(IGroup::AllContactsId));
    QVERIFY(m_Contacts->getGroup(IGroup::FavoritesId));
    QCOMPARE(titles(m_Menu.get()), QStringList());
    addGroup(m_Contacts.get(), 5, QStringLiteral("Team"), 1);
    QCOMPARE(titles(m_Menu.get()), QStringList{"Team"});
    // The manager's list holds the built-in ones too: a handler made now
    // still leaves them out.
    QCOMPARE(m_Contacts->groups().size(), 3);
    QMenu other;
    new GroupsHandler(&other, m_Contacts.get(), &m_Commands, &other);
    QCOMPARE(titles(&other), QStringList{"Team"});
}

// The menu bar is made as the session opens: the user's groups come
// after the handler, all at once, in q order.
void TestGroupsHandler::groupsArrivingAtSessionStart()
{
    makeHandler();
    QVariantList records;
    const QStringList names{"Team", "Friends", "External"};
    const QList<int> values{3, 1, 2};
    for (int i = 0; i < names.size(); ++i)
        records << QVariantMap{{Vyx::Backend::Keys::Id, i + 1},
                               {ContactsWords::Field::Name, names.at(i)},
                               {ContactsWords::Field::Q, values.at(i)}};
    send(m_Contacts.get(), ContactsWords::Event::Groups, QString(), {{ContactsWords::Field::Groups, records}});
    QCOMPARE(titles(m_Menu.get()), (QStringList{"Friends", "External", "Team"}));
    QVERIFY(m_Menu->menuAction()->isEnabled());
    QCOMPARE(commands(subMenu(m_Menu.get(), "Friends")),
             (QStringList{"Edit Friends", "Remove Friends", "-", "Move Down", "Move Last"}));
}

void TestGroupsHandler::commandsFollowThePlace()
{
    makeHandler();
    addGroup(m_Contacts.get(), 1, QStringLiteral("A"), 1);
    addGroup(m_Contacts.get(), 2, QStringLiteral("B"), 2);
    addGroup(m_Contacts.get(), 3, QStringLiteral("C"), 3);
    QCOMPARE(commands(subMenu(m_Menu.get(), "A")), (QStringList{"Edit A", "Remove A", "-", "Move Down", "Move Last"}));
    QCOMPARE(commands(subMenu(m_Menu.get(), "B")),
             (QStringList{"Edit B", "Remove B", "-", "Move First", "Move Up", "Move Down", "Move Last"}));
    QCOMPARE(commands(subMenu(m_Menu.get(), "C")), (QStringList{"Edit C", "Remove C", "-", "Move First", "Move Up"}));
}

void TestGroupsHandler::renameChangesTheTitleAtOnce()
{
    makeHandler();
    addGroup(m_Contacts.get(), 1, QStringLiteral("Team"), 1);
    addGroup(m_Contacts.get(), 2, QStringLiteral("Friends"), 2);
    QMenu* sub = subMenu(m_Menu.get(), "Team");
    QVERIFY(sub);
    send(m_Contacts.get(), ContactsWords::Event::GroupRenamed, QStringLiteral("g1"),
         {{ContactsWords::Field::Name, QStringLiteral("Crew & Co")}});
    QCOMPARE(titles(m_Menu.get()), (QStringList{"Crew && Co", "Friends"}));
    QCOMPARE(sub->title(), QStringLiteral("Crew && Co"));
}

void TestGroupsHandler::removingTheMiddleGroup()
{
    makeHandler();
    addGroup(m_Contacts.get(), 1, QStringLiteral("A"), 1);
    addGroup(m_Contacts.get(), 2, QStringLiteral("B"), 2);
    addGroup(m_Contacts.get(), 3, QStringLiteral("C"), 3);
    const QList<QAction*> firstBefore = subMenu(m_Menu.get(), "A")->actions();
    const QList<QAction*> lastBefore = subMenu(m_Menu.get(), "C")->actions();
    QPointer<QMenu> middle = subMenu(m_Menu.get(), "B");
    QVERIFY(middle);

    send(m_Contacts.get(), ContactsWords::Event::GroupRemoved, QStringLiteral("g2"), {});
    QCOMPARE(titles(m_Menu.get()), (QStringList{"A", "C"}));
    QCOMPARE(m_Handler->groups().size(), 2);
    // Both neighbours' commands were made again (new actions), and now
    // offer only the moves their new places allow.
    QVERIFY(subMenu(m_Menu.get(), "A")->actions() != firstBefore);
    QVERIFY(subMenu(m_Menu.get(), "C")->actions() != lastBefore);
    QCOMPARE(commands(subMenu(m_Menu.get(), "A")), (QStringList{"Edit A", "Remove A", "-", "Move Down", "Move Last"}));
    QCOMPARE(commands(subMenu(m_Menu.get(), "C")), (QStringList{"Edit C", "Remove C", "-", "Move First", "Move Up"}));
    // The removed sub-menu goes from the event loop.
    QTRY_VERIFY(!middle);
}

void TestGroupsHandler::raisingAboveAll()
{
    makeHandler();
    addGroup(m_Contacts.get(), 1, QStringLiteral("A"), 1);
    addGroup(m_Contacts.get(), 2, QStringLiteral("B"), 2);
    addGroup(m_Contacts.get(), 3, QStringLiteral("C"), 3);
    const QList<QAction*> raisedBefore = subMenu(m_Menu.get(), "A")->actions();
    const QList<QAction*> othersBefore = subMenu(m_Menu.get(), "B")->actions() + subMenu(m_Menu.get(), "C")->actions();

    setQ(m_Contacts.get(), 1, 10);
    // Handled from the event loop.
    QCOMPARE(titles(m_Menu.get()), (QStringList{"A", "B", "C"}));
    QTRY_COMPARE(titles(m_Menu.get()), (QStringList{"B", "C", "A"}));
    QVERIFY(subMenu(m_Menu.get(), "A")->actions() != raisedBefore);
    QCOMPARE(commands(subMenu(m_Menu.get(), "A")), (QStringList{"Edit A", "Remove A", "-", "Move First", "Move Up"}));
    // The others keep their commands until their own q values change.
    QCOMPARE(subMenu(m_Menu.get(), "B")->actions() + subMenu(m_Menu.get(), "C")->actions(), othersBefore);
}

void TestGroupsHandler::hostileNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("edit"); // the first command
    const QString long60(60, QLatin1Char('x'));
    const QString long61(61, QLatin1Char('y'));
    const QString huge(10000, QLatin1Char('z'));
    QTest::newRow("empty") << QString() << "Unnamed Group"
                           << "Edit ";
    QTest::newRow("blanks") << "   "
                            << "Unnamed Group"
                            << "Edit ";
    QTest::newRow("markup") << "<b>Bold</b><img src=x>"
                            << "<b>Bold</b><img src=x>"
                            << "Edit <b>Bold</b><img src=x>";
    QTest::newRow("ampersand") << "R&D"
                               << "R&&D"
                               << "Edit R&&D";
    QTest::newRow("right to left") << QString::fromUtf8("\u05E6\u05D5\u05D5\u05EA \u0641\u0631\u064A\u0642")
                                   << QString::fromUtf8("\u05E6\u05D5\u05D5\u05EA \u0641\u0631\u064A\u0642")
                                   << QString::fromUtf8("Edit \u05E6\u05D5\u05D5\u05EA \u0641\u0631\u064A\u0642");
    QTest::newRow("control characters") << "a\nb\tc"
                                        << "abc"
                                        << "Edit a b c";
    // Titles: 60 characters whole, from 61 cut to 59 and "..."; the
    // commands' names at 80, from 81 cut to 79 and "...".
    QTest::newRow("60 characters") << long60 << long60 << "Edit " + long60;
    QTest::newRow("61 characters") << long61 << QString(59, QLatin1Char('y')) + "..."
                                   << "Edit " + long61;
    QTest::newRow("10,000 characters") << huge << QString(59, QLatin1Char('z')) + "..."
                                       << "Edit " + QString(79, QLatin1Char('z')) + "...";
}

void TestGroupsHandler::hostileNames()
{
    QFETCH(QString, name);
    QFETCH(QString, title);
    QFETCH(QString, edit);
    makeHandler();
    addGroup(m_Contacts.get(), 1, name, 1);
    addGroup(m_Contacts.get(), 2, QStringLiteral("Plain"), 2);
    QCOMPARE(titles(m_Menu.get()), (QStringList{title, "Plain"}));
    const QStringList list = commands(subMenu(m_Menu.get(), title));
    QVERIFY(!list.isEmpty());
    QCOMPARE(list.first(), edit);
}

void TestGroupsHandler::removedGroupWithQueuedQChange_data()
{
    QTest::addColumn<bool>("deleted"); // the group object is deleted before the change arrives
    QTest::newRow("removed, the group still there") << false;
    QTest::newRow("removed and deleted") << true;
}

// The group's q changes (queued), then it is removed before the change is
// delivered: the change finds no entry and puts nothing back.
void TestGroupsHandler::removedGroupWithQueuedQChange()
{
    QFETCH(bool, deleted);
    makeHandler();
    auto* first = new IGroup(11, QStringLiteral("First"), this);
    auto* gone = new IGroup(12, QStringLiteral("Gone"), this);
    auto* last = new IGroup(13, QStringLiteral("Last"), this);
    first->applyQValue(1);
    gone->applyQValue(2);
    last->applyQValue(3);
    for (IGroup* group : {first, gone, last})
        m_Handler->onGroupAdded(GroupPtr(group));
    QCOMPARE(titles(m_Menu.get()), (QStringList{"First", "Gone", "Last"}));

    gone->applyQValue(0); // queued
    m_Handler->onGroupRemoved(GroupPtr(gone));
    if (deleted)
        delete gone;
    QCOMPARE(titles(m_Menu.get()), (QStringList{"First", "Last"}));

    // Delivered now; a later change of the removed group is not heard either.
    first->applyQValue(4);
    QTRY_COMPARE(titles(m_Menu.get()), (QStringList{"Last", "First"}));
    QCOMPARE(m_Handler->groups(), (QList<IGroup*>{last, first}));
    if (!deleted) {
        gone->applyQValue(-1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        QCOMPARE(m_Handler->groups(), (QList<IGroup*>{last, first}));
        QVERIFY(!m_Handler->groupAction(gone));
        delete gone;
    }
    QCOMPARE(titles(m_Menu.get()), (QStringList{"Last", "First"}));
    const QList<IGroup*> shown = m_Handler->groups();
    QCOMPARE(shown.size(), 2);
    for (IGroup* group : shown)
        QVERIFY(m_Handler->groupAction(group));
    QCOMPARE(shown, (QList<IGroup*>{last, first}));
}

void TestGroupsHandler::noMenuOrNoManagerStaysEmpty()
{
    addGroup(m_Contacts.get(), 1, QStringLiteral("A"), 1);
    QObject owner;
    auto* withoutMenu = new GroupsHandler(nullptr, m_Contacts.get(), &m_Commands, &owner);
    QVERIFY(withoutMenu->groups().isEmpty());
    addGroup(m_Contacts.get(), 2, QStringLiteral("B"), 2);
    QVERIFY(withoutMenu->groups().isEmpty());
    QMenu menu;
    auto* withoutManager = new GroupsHandler(&menu, nullptr, &m_Commands, &menu);
    QVERIFY(withoutManager->groups().isEmpty());
    QCOMPARE(menu.actions().size(), 0);
    withoutManager->onGroupAdded(GroupPtr());
    withoutManager->onGroupRemoved(GroupPtr());
    withoutManager->onGroupQChanged(nullptr);
    QCOMPARE(menu.actions().size(), 0);
}

void TestGroupsHandler::languageChangeRebuildsEveryGroup()
{
    makeHandler();
    addGroup(m_Contacts.get(), 1, QStringLiteral("A"), 1);
    addGroup(m_Contacts.get(), 2, QStringLiteral("B"), 2);
    const QList<QAction*> before = subMenu(m_Menu.get(), "A")->actions() + subMenu(m_Menu.get(), "B")->actions();
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(m_Handler, &change);
    const QList<QAction*> after = subMenu(m_Menu.get(), "A")->actions() + subMenu(m_Menu.get(), "B")->actions();
    QCOMPARE(after.size(), before.size());
    for (QAction* action : after)
        QVERIFY(!before.contains(action));
    QCOMPARE(commands(subMenu(m_Menu.get(), "B")), (QStringList{"Edit B", "Remove B", "-", "Move First", "Move Up"}));
}

// The handler goes with its menu and takes its actions helper (a child of
// the factory) with it; a factory that goes first leaves the sub-menus
// without commands, never a dangling helper.
void TestGroupsHandler::ownershipAndDeletion()
{
    {
        auto factory = std::make_unique<GroupCommands>();
        auto menu = std::make_unique<QMenu>();
        QPointer<GroupsHandler> handler = new GroupsHandler(menu.get(), m_Contacts.get(), factory.get(), menu.get());
        QCOMPARE(handler->parent(), menu.get());
        QCOMPARE(factory->findChildren<Utils::ActionsHelper*>().size(), 1);
        addGroup(m_Contacts.get(), 1, QStringLiteral("A"), 1);
        QPointer<QMenu> sub = subMenu(menu.get(), "A");
        QVERIFY(sub);
        QCOMPARE(sub->parent(), menu.get());
        menu.reset();
        QVERIFY(!handler);
        QVERIFY(!sub);
        QCOMPARE(factory->findChildren<Utils::ActionsHelper*>().size(), 0);
        // The manager's later changes reach no handler.
        addGroup(m_Contacts.get(), 2, QStringLiteral("B"), 2);
        send(m_Contacts.get(), ContactsWords::Event::GroupRemoved, QStringLiteral("g1"), {});
    }
    {
        auto factory = std::make_unique<GroupCommands>();
        QMenu menu;
        auto* handler = new GroupsHandler(&menu, m_Contacts.get(), factory.get(), &menu);
        QCOMPARE(titles(&menu), QStringList{"B"});
        factory.reset();
        addGroup(m_Contacts.get(), 3, QStringLiteral("C"), 3);
        setQ(m_Contacts.get(), 2, 9);
        QTRY_COMPARE(titles(&menu), (QStringList{"C", "B"}));
        QCOMPARE(commands(subMenu(&menu, "C")), QStringList());
        QCOMPARE(handler->groups().size(), 2);
    }
}

QTEST_MAIN(TestGroupsHandler)
#include "tst_groups_handler.moc"
