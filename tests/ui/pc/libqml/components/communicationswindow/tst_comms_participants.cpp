// The communications window's participants on their own, over a room
// joined on the embedded service and a plain widget standing for the
// window: the list and a new selection with each list, the rows in the
// contact list's order (first or last name as "contactlist/sort" says,
// again when it changes, moderators first where the account names them,
// a row's selection and its menu on that row's participant), the row provider's
// and the menus' actions, the hover pop-up only while the window is active
// (and where it goes), the strip's contact search and its "Add", the
// user's place in the room, and hostile input from the documents.
#include "libqml/components/communicationswindow/communications_participants.h"

#include "Providers/Factory/factory.h"
#include "Utils/Actions/participant_menu_actions.h"
#include "Utils/selection_handlers.h"
#include "application/ApplicationInfo.h"
#include "libqml/components/mainwindow/contact_mouse_over.h"
#include "libqml/qml_types.h"
#include "libqml/style/qml_style.h"
#include "libqml/window/qml_view.h"

#include "demo_session.h"

#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Controllers/XmppChatController.h>
#include <Vyx/Configuration/Config.h>
#include <Vyx/Data/CommsSessionParticipant.h>
#include <Vyx/Models/CommsSessionParticipantsSort.h>
#include <Vyx/Service/DemoData.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Settings.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QPointer>
#include <QQmlContext>
#include <QResource>
#include <QSignalSpy>
#include <QtTest>

using QML::CommsParticipants;
using Vyx::Data::CommsSessionParticipant;
using Vyx::Data::CommsSessionParticipants;

// One sign-in, one joined room and one factory serve every row. init and cleanup give each test a
// new window and pane, and remove the sort setting, so widgets and settings never carry over.
class TestCommsParticipants : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void eachListGetsItsSelection();
    void rowsFollowTheContactListSort_data();
    void rowsFollowTheContactListSort();
    void changedSortSortsAgain_data();
    void changedSortSortsAgain();
    void moderatorsFirstWhereTheAccountNamesThem_data();
    void moderatorsFirstWhereTheAccountNamesThem();
    void selectionFollowsTheSortedRows();
    void menuActionsFollowTheList();
    void popUpOnlyWhileTheWindowIsActive();
    void popUpPosition_data();
    void popUpPosition();
    void contactSearchIsMadeOnceAndFilters();
    void addAsksForTheParty_data();
    void addAsksForTheParty();
    void hostileRowsAreIgnored_data();
    void hostileRowsAreIgnored();
    void ownPlaceInTheRoom();
    void withoutASession();

private:
    // Most tests never delete what this returns; the test window is passed in twice, and cleanup
    // deletes that window.
    CommsParticipants* make(Vyx::Controllers::CommunicationSession* session);
    // Ann Zed, Cal Adams (no contacts) and bob (his contact, Bob Baker).
    CommsSessionParticipants* threeParties(Vyx::Sessions::SessionManagerBase* session);
    // Reads NameRole from column 0 of each row. A null model gives an empty list.
    static QStringList rowNames(const QAbstractItemModel* rows);
    // Writes the user setting the participants' sort reads. cleanup removes it again.
    static void setSort(const QString& value);

    // The sign-in to the embedded service, kept for the whole run.
    TestSupport::DemoSignIn m_Demo;
    // Built once from the demo session and its contacts manager. It is deleted in cleanupTestCase.
    Providers::Factory* m_Factory = nullptr;
    QML::Style* m_Theme = nullptr;
    // The room's session, which is the only session after the join in initTestCase.
    Vyx::Controllers::CommunicationSession* m_Session = nullptr;
    // Both are QPointers because cleanup deletes the window, which also deletes the pane as its
    // child. They then read null instead of dangling.
    QPointer<QWidget> m_Window;
    QPointer<QML::View> m_Pane;
};

void TestCommsParticipants::initTestCase()
{
    ApplicationInfo::initResources();
    // The default theme's resource file is registered before the QML types and the style, and it
    // must load or the whole run stops.
    QVERIFY(QResource::registerResource(QStringLiteral(TAVO_DEFAULT_THEME_RCC)));
    registerQmlTypes();
    m_Theme = new QML::Style(this);
    m_Demo = TestSupport::signInToDemoService(this, QStringLiteral("alice@demo.tavo"));
    QVERIFY(m_Demo.session);
    m_Factory = new Providers::Factory(m_Demo.session, m_Demo.session->contactsManager(), nullptr, nullptr,
                                       Utils::WindowContext(nullptr, m_Theme));
    QVERIFY(m_Demo.session->xmppChatController()->joinRoom(QStringLiteral("lobby@conference.demo.tavo")));
    // The service does its work through its scheduler. Running it until idle lets the join finish,
    // so the controller already holds the room's session when it is asked next.
    m_Demo.service->scheduler()->runUntilIdle();
    const QList<Vyx::Controllers::CommunicationSession*> sessions
        = m_Demo.session->commsSessionController()->getSessions();
    // Exactly one session shows that the join created it and that nothing else was open.
    QCOMPARE(sessions.size(), 1);
    m_Session = sessions.first();
    const Vyx::Contacts::ContactPtr bob
        = m_Demo.session->contactsManager()->getContactByAddress(QStringLiteral("sip:bob@demo.tavo"), false, false);
    QVERIFY(bob);
    // Bob's contact is added to the room's session, keyed by the contact id as text. This is the
    // participant popUpOnlyWhileTheWindowIsActive looks for.
    m_Session->addParticipants(QString::number(bob->getId()), QStringLiteral("bob@demo.tavo"));
}

void TestCommsParticipants::cleanupTestCase()
{
    delete m_Factory;
}

void TestCommsParticipants::init()
{
    // The pane is a child of this window and is made per test, so a context property set by
    // makeMenuActions belongs to this test alone.
    m_Window = new QWidget;
    m_Window->resize(300, 200);
    m_Pane = new QML::View(m_Theme, m_Window);
}

void TestCommsParticipants::cleanup()
{
    delete m_Window.data();
    // With the key removed, the sort falls back to the "nothing said" case, which sorts by last
    // name.
    Vyx::Settings(Vyx::Settings::User).remove(QStringLiteral("contactlist/sort"));
}

void TestCommsParticipants::setSort(const QString& value)
{
    Vyx::Settings(Vyx::Settings::User).setValue(QStringLiteral("contactlist/sort"), value);
}

CommsSessionParticipants* TestCommsParticipants::threeParties(Vyx::Sessions::SessionManagerBase* session)
{
    // The list is parented to the window, so cleanup deletes it. Ann, Bob and Cal are added in
    // first-name order, which is also the list's own order throughout.
    auto* list = new CommsSessionParticipants(session->contactsManager().data(), m_Window);
    list->add(QStringLiteral("ann@demo.tavo"), QStringLiteral("Ann Zed"), -1);
    const Vyx::Contacts::ContactPtr bob
        = session->contactsManager()->getContactByAddress(QStringLiteral("sip:bob@demo.tavo"), false, false);
    // Bob gets his contact id when the lookup succeeds; otherwise he gets -1 like the others.
    list->add(QStringLiteral("bob@demo.tavo"), QStringLiteral("Bob Baker"), bob ? bob->getId() : -1);
    list->add(QStringLiteral("cal@demo.tavo"), QStringLiteral("Cal Adams"), -1);
    return list;
}

QStringList TestCommsParticipants::rowNames(const QAbstractItemModel* rows)
{
    QStringList names;
    // The rows && test in the loop is what makes a null model give an empty list.
    for (int row = 0; rows && row < rows->rowCount(); ++row)
        names << rows->index(row, 0).data(CommsSessionParticipants::NameRole).toString();
    return names;
}

CommsParticipants* TestCommsParticipants::make(Vyx::Controllers::CommunicationSession* session)
{
    return new CommsParticipants(m_Demo.session, session, m_Factory, nullptr, m_Theme, m_Window, m_Window);
}

void TestCommsParticipants::eachListGetsItsSelection()
{
    CommsParticipants* p = make(m_Session);
    QSignalSpy changed(p, &CommsParticipants::participantsChanged);
    // There is no selection before any list has been set.
    QVERIFY(!p->selection());
    auto* first = new CommsSessionParticipants(m_Session);
    p->setParticipants(first);
    // Exactly one participantsChanged for a real change of list.
    QCOMPARE(changed.size(), 1);
    QCOMPARE(p->participants(), first);
    QPointer<Utils::ParticipantSelectionHandler> firstSelection = p->selection();
    QVERIFY(firstSelection);
    // The selection is over the rows the documents show.
    QVERIFY(p->model());
    QCOMPARE(firstSelection->model(), p->model());
    QCOMPARE(p->sort()->sourceModel(), first);
    // Setting the same list again does nothing: no signal, and the same selection object.
    p->setParticipants(first);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(p->selection(), firstSelection.data());
    // A new list: a new selection, the old one goes later (the documents
    // may still hold it in this pass).
    auto* second = new CommsSessionParticipants(m_Session);
    p->setParticipants(second);
    QCOMPARE(changed.size(), 2);
    QVERIFY(p->selection() && p->selection() != firstSelection.data());
    // The old selection is still alive right after the switch. QTRY_VERIFY spins the event loop
    // until its deferred deletion happens.
    QVERIFY(firstSelection);
    QTRY_VERIFY(firstSelection.isNull());
    QCOMPARE(p->sort()->sourceModel(), second);
    // A null list still emits, and it clears both the selection and the model.
    p->setParticipants(nullptr);
    QCOMPARE(changed.size(), 3);
    QVERIFY(!p->selection());
    QVERIFY(!p->model());
    delete first;
    delete second;
}

// The rows sort by the field "contactlist/sort" names: "first name", else
// the last name (nothing said, or anything else).
void TestCommsParticipants::rowsFollowTheContactListSort_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QStringList>("expected");
    const QStringList byFirst{QStringLiteral("Ann Zed"), QStringLiteral("Bob Baker"), QStringLiteral("Cal Adams")};
    const QStringList byLast{QStringLiteral("Cal Adams"), QStringLiteral("Bob Baker"), QStringLiteral("Ann Zed")};
    // Only the exact lowercase text "first name" picks first names. A different case, markup
    // around it, or any other text falls back to last name.
    QTest::newRow("first name") << QStringLiteral("first name") << byFirst;
    QTest::newRow("last name") << QStringLiteral("last name") << byLast;
    QTest::newRow("nothing said") << QString() << byLast;
    QTest::newRow("other case") << QStringLiteral("First Name") << byLast;
    QTest::newRow("markup") << QStringLiteral("<b>first name</b>") << byLast;
}

void TestCommsParticipants::rowsFollowTheContactListSort()
{
    QFETCH(QString, setting);
    QFETCH(QStringList, expected);
    setSort(setting);
    CommsParticipants* p = make(m_Session);
    // There is no model before a list is set.
    QVERIFY(!p->model());
    CommsSessionParticipants* list = threeParties(m_Demo.session);
    p->setParticipants(list);
    // The testers check the model's invariants on every later change and report failures through
    // QtTest, so the add below is checked as well.
    QAbstractItemModelTester rows(p->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester sorted(p->sort(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(rowNames(p->model()), expected);
    // Every row is a participant's (kind 3) and gives the participant itself.
    for (int row = 0; row < p->model()->rowCount(); ++row) {
        const QModelIndex index = p->model()->index(row, 0);
        QCOMPARE(index.data(317).toInt(), 3);
        auto* party = qobject_cast<CommsSessionParticipant*>(index.data(328).value<QObject*>());
        QVERIFY(party);
        QCOMPARE(party->name(), expected.at(row));
    }
    // One who joins takes their place.
    list->add(QStringLiteral("bea@demo.tavo"), QStringLiteral("Bea Young"), -1);
    QStringList joined = expected;
    joined.insert(setting == QLatin1String("first name") ? 1 : 2, QStringLiteral("Bea Young"));
    QCOMPARE(rowNames(p->model()), joined);
    // The list itself keeps the order the parties came in.
    QCOMPARE(list->participant(0)->name(), QStringLiteral("Ann Zed"));
    QCOMPARE(list->participant(3)->name(), QStringLiteral("Bea Young"));
}

// The contact list sorts by the other field: the rows follow, moving
// (not made anew) under the documents.
void TestCommsParticipants::changedSortSortsAgain_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("to last name") << QStringLiteral("first name") << QStringLiteral("last name")
                                  << QStringList{QStringLiteral("Cal Adams"), QStringLiteral("Bob Baker"),
                                                 QStringLiteral("Ann Zed")};
    QTest::newRow("to first name") << QStringLiteral("last name") << QStringLiteral("first name")
                                   << QStringList{QStringLiteral("Ann Zed"), QStringLiteral("Bob Baker"),
                                                  QStringLiteral("Cal Adams")};
}

void TestCommsParticipants::changedSortSortsAgain()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QStringList, expected);
    setSort(from);
    CommsParticipants* p = make(m_Session);
    p->setParticipants(threeParties(m_Demo.session));
    QAbstractItemModelTester rows(p->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    const QStringList before = rowNames(p->model());
    // The target order must differ from the current one, or the reorder checks below would prove
    // nothing.
    QVERIFY(before != expected);
    // The spies tell a reorder (layoutChanged) apart from a rebuild (modelReset). No reset and no
    // participantsChanged means the same model was reordered in place.
    QSignalSpy moved(p->model(), &QAbstractItemModel::layoutChanged);
    QSignalSpy reset(p->model(), &QAbstractItemModel::modelReset);
    QSignalSpy changed(p, &CommsParticipants::participantsChanged);
    // Unchanged setting: nothing moves.
    p->followContactListSort();
    QCOMPARE(rowNames(p->model()), before);
    setSort(to);
    // followContactListSort rereads the setting and sorts by the new field.
    p->followContactListSort();
    QCOMPARE(rowNames(p->model()), expected);
    QVERIFY(moved.size() >= 1);
    QCOMPARE(reset.size(), 0);
    QCOMPARE(changed.size(), 0);
}

// Values 433 (true) and 435 (a text) name the conferences' moderators: then
// a moderator heads the rows whatever the name.
void TestCommsParticipants::moderatorsFirstWhereTheAccountNamesThem_data()
{
    QTest::addColumn<QString>("value433");
    QTest::addColumn<QString>("value435");
    QTest::addColumn<bool>("first");
    QTest::newRow("named") << QStringLiteral("true") << QStringLiteral("Moderator") << true;
    QTest::newRow("as 1") << QStringLiteral("1") << QStringLiteral("Chair") << true;
    QTest::newRow("no name") << QStringLiteral("true") << QString() << false;
    QTest::newRow("off") << QStringLiteral("false") << QStringLiteral("Moderator") << false;
    QTest::newRow("neither") << QString() << QString() << false;
    QTest::newRow("markup") << QStringLiteral("<b>true</b>") << QStringLiteral("Moderator") << false;
}

void TestCommsParticipants::moderatorsFirstWhereTheAccountNamesThem()
{
    QFETCH(QString, value433);
    QFETCH(QString, value435);
    QFETCH(bool, first);
    // Builds a configuration holding only the values given. The text is HTML-escaped, so markup
    // arrives as literal characters, not as elements.
    QByteArray xml = "<configuration name=\"Test\">";
    if (!value433.isEmpty())
        xml += "<value id=\"433\">" + value433.toHtmlEscaped().toUtf8() + "</value>";
    if (!value435.isEmpty())
        xml += "<value id=\"435\">" + value435.toHtmlEscaped().toUtf8() + "</value>";
    xml += "</configuration>";
    const Vyx::Configuration::Config config(xml, QString());
    // Going by the rows, "true" or "1" in 433 together with a non-empty text in 435 turns
    // moderators-first on. A missing text, "false", or the flag wrapped in markup leave it off. A
    // null configuration gives false.
    QCOMPARE(CommsParticipants::moderatorsFirst(&config), first);
    QVERIFY(!CommsParticipants::moderatorsFirst(nullptr));

    // Signed in to an account with these values: Cal, last by first name,
    // is the call's moderator.
    Vyx::Service::DemoData data = Vyx::Service::DemoData::builtIn();
    // A copy of the built-in data gets the values on the one account and is used for a second
    // sign-in, so the shared m_Demo sign-in is left untouched.
    for (Vyx::Service::Account& account : data.accounts)
        if (account.user == QLatin1String("alice@demo.tavo")) {
            if (!value433.isEmpty())
                account.configuration[433] = value433;
            if (!value435.isEmpty())
                account.configuration[435] = value435;
        }
    TestSupport::DemoSignIn other = TestSupport::signInToDemoService(this, QStringLiteral("alice@demo.tavo"), data);
    QVERIFY(other.session);
    setSort(QStringLiteral("first name"));
    // This object is made with no communication session and no factory. Its sort still reports the
    // account's moderator setting.
    auto* p = new CommsParticipants(other.session, nullptr, nullptr, nullptr, m_Theme, m_Window, m_Window);
    QCOMPARE(p->sort()->moderatorsFirst(), first);
    CommsSessionParticipants* list = threeParties(other.session);
    list->find(QStringLiteral("cal@demo.tavo"))->setCallRole(CommsSessionParticipant::RoleModerator);
    p->setParticipants(list);
    QAbstractItemModelTester rows(p->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Worked through: by first name the rows are Ann, Bob, Cal. With moderators first, Cal, the
    // moderator, moves to the head, and the other two keep their first-name order.
    QCOMPARE(rowNames(p->model()),
             first
                 ? (QStringList{QStringLiteral("Cal Adams"), QStringLiteral("Ann Zed"), QStringLiteral("Bob Baker")})
                 : (QStringList{QStringLiteral("Ann Zed"), QStringLiteral("Bob Baker"), QStringLiteral("Cal Adams")}));
    // The participants object is deleted before the list it shows.
    delete p;
    delete list;
}

// A press on a row selects that row's participant (not the list's party of
// that row), and keeps it selected when the rows sort again.
void TestCommsParticipants::selectionFollowsTheSortedRows()
{
    setSort(QStringLiteral("first name"));
    CommsParticipants* p = make(m_Session);
    p->setParticipants(threeParties(m_Demo.session));
    QAbstractItemModelTester rows(p->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    Utils::ParticipantSelectionHandler* selection = p->selection();
    QVERIFY(selection);
    // Row 0 by first name: Ann.
    selection->select(0, Qt::NoModifier);
    QCOMPARE(selection->selectionAsParticipantsList().size(), 1);
    auto* ann = qobject_cast<CommsSessionParticipant*>(selection->selectionAsParticipantsList().first());
    QVERIFY(ann);
    QCOMPARE(ann->name(), QStringLiteral("Ann Zed"));
    setSort(QStringLiteral("last name"));
    p->followContactListSort();
    // Ann is now the last row, and still the one selected.
    QCOMPARE(selection->selectionAsParticipantsList(), QList<QObject*>{ann});
    // isSelected takes rows of the sorted view: after the last-name sort, Ann is at row 2.
    QVERIFY(selection->isSelected(2));
    QVERIFY(!selection->isSelected(0));
    // Row 0 by last name: Cal, the list's last party.
    selection->select(0, Qt::NoModifier);
    // value(0) gives null instead of failing on an empty selection, so the QVERIFY below reports
    // that case.
    auto* cal = qobject_cast<CommsSessionParticipant*>(selection->selectionAsParticipantsList().value(0));
    QVERIFY(cal);
    QCOMPARE(cal->name(), QStringLiteral("Cal Adams"));
}

void TestCommsParticipants::menuActionsFollowTheList()
{
    CommsParticipants* p = make(m_Session);
    // No menu actions exist before they are made. makeMenuActions receives the pane whose context
    // gets the actions.
    QVERIFY(!p->menuActions());
    p->makeActionsProvider();
    p->makeMenuActions(m_Pane);
    QVERIFY(p->menuActions());
    // The participants pane reaches them by name.
    QCOMPARE(m_Pane->context()->contextProperty(QStringLiteral("participantActions")).value<QObject*>(),
             static_cast<QObject*>(p->menuActions()));
    // A selection without participants shows no menu.
    p->showPopupMenu({});
    // Neither the empty list nor a list holding a plain widget and a null contains a participant,
    // so no menu is made.
    p->showPopupMenu({m_Window.data(), nullptr});
    QVERIFY(!p->menu());
}

void TestCommsParticipants::popUpOnlyWhileTheWindowIsActive()
{
    CommsParticipants* p = make(m_Session);
    CommsSessionParticipant* bob = nullptr;
    // The loop scans the room's participants other than the signed-in user, looking for the
    // contact added in initTestCase.
    for (CommsSessionParticipant* party : m_Session->getParticipants()->getParticipantsExcludeSelf())
        if (party->address() == QLatin1String("bob@demo.tavo"))
            bob = party;
    QVERIFY(bob);
    // While the window is not shown and active, no pop-up is made.
    p->showMouseOver(QVariant::fromValue<QObject*>(bob));
    QVERIFY(!p->mouseOver());
    m_Window->show();
    QApplication::setActiveWindow(m_Window);
    // Activation may take effect through events. QTRY_COMPARE spins the event loop until the
    // window really is active.
    QTRY_COMPARE(QApplication::activeWindow(), m_Window.data());
    p->showMouseOver(QVariant::fromValue<QObject*>(bob));
    QPointer<QML::ContactMouseOver> popUp = p->mouseOver();
    QVERIFY(popUp);
    QVERIFY(popUp->isVisible());
    // The pop-up has no parent, so it is a top-level window of its own.
    QCOMPARE(popUp->parent(), nullptr);
    // hideMouseOver drops the pointer at once, but the widget itself is destroyed later from the
    // event loop.
    p->hideMouseOver();
    QVERIFY(!p->mouseOver());
    QTRY_VERIFY(popUp.isNull());
    // One taken down at once (its window being taken apart) is gone, and
    // its owner, going after it, deletes nothing twice.
    p->showMouseOver(QVariant::fromValue<QObject*>(bob));
    popUp = p->mouseOver();
    QVERIFY(popUp);
    // Unlike hideMouseOver, deleteMouseOver destroys the pop-up immediately.
    p->deleteMouseOver();
    QVERIFY(popUp.isNull());
    QVERIFY(!p->mouseOver());
    // One left open goes with its owner.
    p->showMouseOver(QVariant::fromValue<QObject*>(bob));
    popUp = p->mouseOver();
    QVERIFY(popUp);
    // Deleting the owner also deletes a pop-up that is still open.
    delete p;
    QVERIFY(popUp.isNull());
}

void TestCommsParticipants::popUpPosition_data()
{
    QTest::addColumn<QPoint>("cursor");
    QTest::addColumn<QPoint>("expected");
    // Worked through with a 200x100 pop-up in an 800x600 area. Normally it sits 5 to the right of
    // the cursor at the cursor's height. At x 700, 705+200 would pass 800, so it moves left of the
    // cursor: 700-200-5 = 495. At y 550, 550+100 would pass 600, so it moves up: 550-100 = 450.
    // The corner row does both: 594 and 499.
    QTest::newRow("room right and below") << QPoint(100, 100) << QPoint(105, 100);
    QTest::newRow("at the right edge") << QPoint(700, 100) << QPoint(495, 100);
    QTest::newRow("at the bottom") << QPoint(100, 550) << QPoint(105, 450);
    QTest::newRow("bottom right corner") << QPoint(799, 599) << QPoint(594, 499);
}

void TestCommsParticipants::popUpPosition()
{
    QFETCH(QPoint, cursor);
    QFETCH(QPoint, expected);
    QCOMPARE(CommsParticipants::mouseOverPosition(cursor, QRect(0, 0, 800, 600), QSize(200, 100)), expected);
}

void TestCommsParticipants::contactSearchIsMadeOnceAndFilters()
{
    CommsParticipants* p = make(m_Session);
    QSignalSpy changed(p, &CommsParticipants::contactModelChanged);
    QVERIFY(!p->contactModel());
    // The contact model is made once. A second call returns the same model and emits no second
    // change signal.
    p->makeContactModel();
    QAbstractItemModel* model = p->contactModel();
    QVERIFY(model);
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    p->makeContactModel();
    QCOMPARE(p->contactModel(), model);
    QCOMPARE(changed.size(), 1);
    // Nothing until the user types.
    QCOMPARE(model->rowCount(), 0);
    p->searchTextChanged(QStringLiteral("b"));
    const int some = model->rowCount();
    // A longer text narrows the result: "Bob" gives no more rows than "b", and still at least one.
    QVERIFY(some >= 1);
    p->searchTextChanged(QStringLiteral("Bob"));
    QVERIFY(model->rowCount() >= 1);
    QVERIFY(model->rowCount() <= some);
    // A 5000-character run of control characters followed by markup matches nothing.
    p->searchTextChanged(QString(5000, QLatin1Char('\x01')) + QStringLiteral("<script>"));
    QCOMPARE(model->rowCount(), 0);
    // Clearing the text brings the model back to no rows, not to every contact.
    p->searchTextChanged(QString());
    QCOMPARE(model->rowCount(), 0);
}

void TestCommsParticipants::addAsksForTheParty_data()
{
    QTest::addColumn<QString>("uri");
    QTest::addColumn<int>("contactId");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<QString>("expectedUri");
    // The uri is trimmed, so " 1234 " is sent as "1234". A contact id alone is enough. Blank or
    // empty text without a contact asks for nothing. Markup is passed on as it is.
    QTest::newRow("number") << " 1234 " << -1 << true << "1234";
    QTest::newRow("contact") << QString() << 7 << true << QString();
    QTest::newRow("blank") << "   " << -1 << false << QString();
    QTest::newRow("nothing") << QString() << -1 << false << QString();
    QTest::newRow("markup") << "<b>x</b>" << -1 << true << "<b>x</b>";
}

void TestCommsParticipants::addAsksForTheParty()
{
    QFETCH(QString, uri);
    QFETCH(int, contactId);
    QFETCH(bool, asked);
    QFETCH(QString, expectedUri);
    CommsParticipants* p = make(m_Session);
    QSignalSpy add(p, &CommsParticipants::addParticipant);
    p->addParticipantClicked(uri, contactId);
    QCOMPARE(add.size(), asked ? 1 : 0);
    if (asked) {
        // The signal carries the session, the uri and the contact id, in that order.
        QCOMPARE(add.first().at(0).value<Vyx::Controllers::CommunicationSession*>(), m_Session);
        QCOMPARE(add.first().at(1).toString(), expectedUri);
        QCOMPARE(add.first().at(2).toInt(), contactId);
    }
}

void TestCommsParticipants::hostileRowsAreIgnored_data()
{
    QTest::addColumn<QVariant>("row");
    // None of these values is a participant: nothing, a text, an unrelated object, and a null
    // object.
    QTest::newRow("empty") << QVariant();
    QTest::newRow("text") << QVariant(QStringLiteral("<b>bob</b>"));
    QTest::newRow("another object") << QVariant::fromValue<QObject*>(this);
    QTest::newRow("null object") << QVariant::fromValue<QObject*>(nullptr);
}

void TestCommsParticipants::hostileRowsAreIgnored()
{
    QFETCH(QVariant, row);
    CommsParticipants* p = make(m_Session);
    p->makeActionsProvider();
    m_Window->show();
    QApplication::setActiveWindow(m_Window);
    // The only check for triggerAction is that the test gets past the call; the pop-up is the one
    // visible result checked.
    p->triggerAction(row, 3);
    p->showMouseOver(row);
    QVERIFY(!p->mouseOver());
}

void TestCommsParticipants::ownPlaceInTheRoom()
{
    CommsParticipants* p = make(m_Session);
    // Alice joined the room on the service; she is no outsider there.
    QVERIFY(p->ownAffiliation() != 0);
    // Without a session the affiliation is 0.
    QCOMPARE(make(nullptr)->ownAffiliation(), 0);
}

void TestCommsParticipants::withoutASession()
{
    // Only the theme and the window are given. Every call below must cope with the missing
    // session.
    CommsParticipants* p = new CommsParticipants(nullptr, nullptr, nullptr, nullptr, m_Theme, m_Window, m_Window);
    p->makeActionsProvider();
    p->makeMenuActions(nullptr);
    p->makeContactModel();
    QVERIFY(!p->contactModel());
    QSignalSpy add(p, &CommsParticipants::addParticipant);
    // Even a valid number emits no add request when there is no session.
    p->addParticipantClicked(QStringLiteral("1234"), -1);
    QCOMPARE(add.size(), 0);
    p->showPopupMenu({});
    p->showOwnPopupMenu(QStringLiteral("x"));
    QVERIFY(!p->ownMenu());
    p->addFromTranscript(nullptr);
}

QTEST_MAIN(TestCommsParticipants)
#include "tst_comms_participants.moc"
