// The main window's contact commands on their own, over a signed-in demo
// session: the list's options come back as the user left them and follow
// the menu entries, the sort order reaches the other lists, Delete asks
// before removing the selection, New Group is one window at a time, and
// nothing breaks without a session.

#include "Providers/Factory/factory.h"
#include "Providers/menu_action_provider.h"
#include "Utils/Windows/menu_handler.h"
#include "Utils/selection_handlers.h"
#include "Widgets/group_name_input.h"
#include "application/ApplicationInfo.h"
#include "libqml/components/mainwindow/contact_list_commands.h"
#include "libqml/components/mainwindow/list_selections.h"
#include "libqml/components/mainwindow/main_window_contact_list.h"
#include "libqml/components/mainwindow/own_presence_block.h"
#include "libqml/qml_types.h"
#include "libqml/style/qml_style.h"

#include "demo_session.h"

#include <Vyx/Actions/SourceComposite.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Models/ContactListModel.h>
#include <Vyx/Settings.h>

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QWidget>
#include <QtTest>

// Tests ContactListCommands. init builds a fresh window holding the selections, list, presence
// block and menu handler. make() adds the commands later, so a test can write settings first.
class TestContactListCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void optionsComeBackAsLeft_data();
    void optionsComeBackAsLeft();
    void menuEntriesSetTheOptions();
    void deleteAsksBeforeRemovingTheSelection_data();
    void deleteAsksBeforeRemovingTheSelection();
    void newGroupIsOneWindowAtATime();
    void withoutASessionNothingHappens();

private:
    void make();
    QList<QWidget*> windowsNamed(const QString& name) const;

    TestSupport::DemoSignIn m_Demo;
    Providers::Factory* m_Factory = nullptr;
    QML::Style* m_Theme = nullptr;
    Providers::MenuActionProvider* m_Menus = nullptr;
    // A QPointer because tests delete the window themselves. cleanup then deletes a null pointer,
    // which does nothing.
    QPointer<QWidget> m_Window;
    QML::ListSelections* m_Selections = nullptr;
    QML::MainWindowContactList* m_List = nullptr;
    QML::OwnPresenceBlock* m_Presence = nullptr;
    Utils::MenuHandler* m_MenuHandler = nullptr;
    QML::ContactListCommands* m_Commands = nullptr;
    // The sort fields passed to the callback given to ContactListCommands, in the order they came.
    QList<int> m_Followed;
};

void TestContactListCommands::initTestCase()
{
    ApplicationInfo::initResources();
    registerQmlTypes();
    m_Theme = new QML::Style(this);
    m_Demo = TestSupport::signInToDemoService(this, QStringLiteral("alice@demo.tavo"));
    QVERIFY(m_Demo.session);
    m_Factory = new Providers::Factory(m_Demo.session, m_Demo.session->contactsManager(), nullptr, nullptr,
                                       Utils::WindowContext(nullptr, m_Theme));
}

// Runs before every row. A new menu provider and a new window keep checked actions and list state
// from crossing rows. Everything is parented to m_Window, so deleting it removes them all.
void TestContactListCommands::init()
{
    m_Followed.clear();
    m_Menus = Providers::MenuActionProvider::create(this);
    m_Window = new QWidget;
    m_Selections = new QML::ListSelections(m_Demo.session, m_Window);
    // The callback passed here ignores its argument.
    m_List = new QML::MainWindowContactList(
        m_Demo.session, m_Factory, m_Selections, nullptr, [](const char*) {}, m_Window);
    m_Presence = new QML::OwnPresenceBlock(m_Demo.client, m_Demo.session, m_Factory,
                                           Utils::WindowContext(nullptr, m_Theme), m_Window);
    // Given the selections' active and contact composites, so it acts on what the lists have
    // selected.
    m_MenuHandler = new Utils::MenuHandler(m_Demo.session, m_Factory, m_Menus, nullptr, m_Selections->activeComposite(),
                                           m_Selections->contactComposite(), nullptr, nullptr, m_Window);
}

// Kept out of init because the commands read the stored options when built. Settings a test writes
// before calling this are what they load.
void TestContactListCommands::make()
{
    m_Commands = new QML::ContactListCommands(
        m_Demo.session, m_Factory, m_Menus, m_MenuHandler, m_List, m_Presence,
        [this](int field) { m_Followed << field; }, Utils::WindowContext(nullptr, m_Theme), m_Window);
}

// Deleting the window also deletes the commands and every other child. The menu provider goes
// next. Then the three user settings any test may write are removed.
void TestContactListCommands::cleanup()
{
    delete m_Window.data();
    delete m_Menus;
    for (const QString& key : {QStringLiteral("contactlist/sort"), QStringLiteral("contactlist/showOfflineContacts"),
                               QStringLiteral("settings/confirmations/removeContact")})
        Vyx::Settings(Vyx::Settings::User).remove(key);
    // Question and input windows are top-level, so they are not children of m_Window. cleanup
    // waits until none remain, so the next test cannot find a leftover.
    QTRY_VERIFY(windowsNamed(QStringLiteral("confirmContactRemoval")).isEmpty());
    QTRY_VERIFY(windowsNamed(QStringLiteral("newGroup")).isEmpty());
}

// Looks only at top-level widgets and matches on objectName.
QList<QWidget*> TestContactListCommands::windowsNamed(const QString& name) const
{
    QList<QWidget*> found;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == name)
            found << widget;
    return found;
}

// An invalid QVariant means the setting is left unset. The last two columns are the expected sort
// and offline options.
void TestContactListCommands::optionsComeBackAsLeft_data()
{
    QTest::addColumn<QVariant>("sort");
    QTest::addColumn<QVariant>("offline");
    QTest::addColumn<bool>("byFirstName");
    QTest::addColumn<bool>("showOffline");
    // With nothing stored, the list sorts by last name and shows offline contacts.
    QTest::newRow("nothing set") << QVariant() << QVariant() << false << true;
    QTest::newRow("first name, online only") << QVariant("first name") << QVariant(false) << true << false;
    QTest::newRow("last name, offline shown") << QVariant("last name") << QVariant(true) << false << true;
    // Unknown stored values fall back to those same defaults.
    QTest::newRow("garbage") << QVariant("<b>x</b>") << QVariant("maybe") << false << true;
}

void TestContactListCommands::optionsComeBackAsLeft()
{
    QFETCH(QVariant, sort);
    QFETCH(QVariant, offline);
    QFETCH(bool, byFirstName);
    QFETCH(bool, showOffline);
    Vyx::Settings user(Vyx::Settings::User);
    if (sort.isValid())
        user.setValue(QStringLiteral("contactlist/sort"), sort);
    if (offline.isValid())
        user.setValue(QStringLiteral("contactlist/showOfflineContacts"), offline);
    // The spy is set up before make(), because the constructor itself passes the offline option to
    // the list once.
    QSignalSpy offlineTold(m_List, &QML::MainWindowContactList::showOfflineContactsChanged);
    make();
    QCOMPARE(m_List->showOfflineContacts(), showOffline);
    QCOMPARE(offlineTold.count(), 1);
    const int field = byFirstName ? Vyx::Models::ContactListModel::FirstName : Vyx::Models::ContactListModel::LastName;
    // Construction calls the follow callback exactly once, with the loaded sort field.
    QCOMPARE(m_Followed, QList<int>{field});
    // The menu checks mirror the loaded options, and the two sort entries are checked opposite to
    // each other.
    QCOMPARE(m_Menus->getAction(Providers::MenuActionProvider::SortByFirstName)->isChecked(), byFirstName);
    QCOMPARE(m_Menus->getAction(Providers::MenuActionProvider::SortByLastName)->isChecked(), !byFirstName);
    QCOMPARE(m_Menus->getAction(Providers::MenuActionProvider::ShowOfflineContacts)->isChecked(), showOffline);
}

void TestContactListCommands::menuEntriesSetTheOptions()
{
    make();
    QSignalSpy sorted(m_Commands, &QML::ContactListCommands::primarySortFieldChanged);
    // One trigger emits primarySortFieldChanged once, calls the callback with the first-name
    // field, and stores "first name" in the user settings.
    m_Menus->getAction(Providers::MenuActionProvider::SortByFirstName)->trigger();
    QCOMPARE(sorted.count(), 1);
    QCOMPARE(m_Followed.last(), int(Vyx::Models::ContactListModel::FirstName));
    QCOMPARE(Vyx::Settings(Vyx::Settings::User).value(QStringLiteral("contactlist/sort")).toString(),
             QStringLiteral("first name"));
    m_Menus->getAction(Providers::MenuActionProvider::SortByLastName)->trigger();
    QCOMPARE(sorted.count(), 2);
    QCOMPARE(m_Followed.last(), int(Vyx::Models::ContactListModel::LastName));

    QAction* offline = m_Menus->getAction(Providers::MenuActionProvider::ShowOfflineContacts);
    // Emitting triggered(bool) hands the value over directly, whatever the action's current check
    // state.
    emit offline->triggered(false);
    QVERIFY(!m_List->showOfflineContacts());
    emit offline->triggered(true);
    QVERIFY(m_List->showOfflineContacts());

    QAction* status = m_Menus->getAction(Providers::MenuActionProvider::ShowStatus);
    // Whatever the default is, flipping it through the menu entry must reach the list.
    const bool before = m_List->showStatus();
    emit status->triggered(!before);
    QCOMPARE(m_List->showStatus(), !before);
}

// Only the Delete key asks. Backspace, a letter, zero and a negative value do nothing.
void TestContactListCommands::deleteAsksBeforeRemovingTheSelection_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("asked");
    QTest::newRow("Delete") << int(Qt::Key_Delete) << true;
    QTest::newRow("Backspace") << int(Qt::Key_Backspace) << false;
    QTest::newRow("a letter") << int(Qt::Key_A) << false;
    QTest::newRow("no key") << 0 << false;
    QTest::newRow("garbage") << -1 << false;
}

void TestContactListCommands::deleteAsksBeforeRemovingTheSelection()
{
    QFETCH(int, key);
    QFETCH(bool, asked);
    make();
    // Nothing selected: nothing asked.
    m_Commands->triggerDeleteAction(Qt::Key_Delete);
    QVERIFY(windowsNamed(QStringLiteral("confirmContactRemoval")).isEmpty());

    QAbstractItemModel* list = m_List->listModel();
    // Finds the first row whose data at role 317 is 1. The next check fails if the list has no
    // such row.
    int row = 0;
    while (row < list->rowCount() && list->index(row, 0).data(317).toInt() != 1)
        ++row;
    QVERIFY(row < list->rowCount());
    // The selection goes through the list's own selection handler, so exactly one contact is
    // selected.
    m_List->selectionHandler()->select(row, 0);
    const QList<Vyx::Contacts::ContactPtr> selected = m_List->selectionHandler()->selectedContacts();
    QCOMPARE(selected.size(), 1);
    m_Commands->triggerDeleteAction(key);
    const QList<QWidget*> questions = windowsNamed(QStringLiteral("confirmContactRemoval"));
    QCOMPARE(questions.size(), asked ? 1 : 0);
    if (asked)
        QCOMPARE(questions.first()->property("contactIds").toList(), QVariantList{selected.first()->getId()});
    // The question goes with the window.
    delete m_Window.data();
    QTRY_VERIFY(windowsNamed(QStringLiteral("confirmContactRemoval")).isEmpty());
}

void TestContactListCommands::newGroupIsOneWindowAtATime()
{
    make();
    m_Commands->displayAddGroup();
    QList<QWidget*> inputs = windowsNamed(QStringLiteral("newGroup"));
    QCOMPARE(inputs.size(), 1);
    QPointer<QWidget> input = inputs.first();
    // A second call while the input is open reuses it. There is still one window, and it is the
    // same object.
    m_Commands->displayAddGroup();
    QCOMPARE(windowsNamed(QStringLiteral("newGroup")).size(), 1);
    QCOMPARE(windowsNamed(QStringLiteral("newGroup")).first(), input.data());
    // It goes with the window.
    delete m_Window.data();
    // Once the window is deleted, the input is accepted as either destroyed or hidden.
    QTRY_VERIFY(!input || !input->isVisible());
}

// With every dependency null, each command below must return without opening any window.
void TestContactListCommands::withoutASessionNothingHappens()
{
    QWidget window;
    QML::ContactListCommands bare(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, Utils::WindowContext(),
                                  &window);
    bare.addContactTriggered();
    bare.removeContactsTriggered();
    bare.triggerDeleteAction(Qt::Key_Delete);
    bare.addContactsToGroupTriggered(1);
    bare.removeContactsFromGroupTriggered(1);
    // A name containing markup, added with no session behind it.
    bare.addNewGroup(QStringLiteral("<script>x</script>"));
    bare.showOfflineContactsTriggered(false);
    bare.showStatusTriggered(true);
    // The only visible effect checked is that no removal question came up.
    QVERIFY(windowsNamed(QStringLiteral("confirmContactRemoval")).isEmpty());
}

QTEST_MAIN(TestContactListCommands)
#include "tst_contact_list_commands.moc"
