// The main window's contact commands in the running program, as alice uses
// them with the mouse and the keyboard, while her second client on the same
// service sees each change: a new group from the Contacts menu, removing
// contacts after the question (and signing out while it is open), sorting
// by first and last name, hiding offline contacts, changing and clearing
// the own picture through the file chooser.

#include "application/application.h"
#include "libqml/style/qml_style.h"
#include "Dialogs/message_window.h"
#include "Widgets/group_name_input.h"
#include "libqml/components/contactcard/contact_card.h"
#include "Providers/Factory/factory.h"
#include "Providers/menu_action_provider.h"
#include "libqml/components/mainwindow/main_window.h"

#include "demo_credentials.h"
#include "e2e_sign_in.h"
#include "ui_driver.h"

#include "Utils/selection_handler_base.h"

#include <Vyx/Actions/Provider.h>
#include <Vyx/Client.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Contacts/ContactsImpl.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Controllers/Search/SearchController.h>
#include <Vyx/Models/ContactListModel.h>
#include <Vyx/Presence/PresenceData.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Settings.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Collects the visible top-level message windows whose title matches exactly. Tests count them to
// assert that exactly one question is up, and an empty list means the box has been answered. A box
// that is still a top-level widget but hidden is skipped, so a closed question no longer counts.
QList<Dialogs::MessageWindow*> shownBoxes(const QString& title)
{
    QList<Dialogs::MessageWindow*> boxes;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<Dialogs::MessageWindow*>(widget))
            if (box->isVisible() && box->windowTitle() == title)
                boxes << box;
    return boxes;
}

// Returns the first visible contact card whose QML view has a root object, and nullptr while no
// card has loaded, so `QTRY_VERIFY(card = tallShownCard())` keeps polling until one is up. Tests
// also call it to assert that no card opened.
QML::ContactCard* tallShownCard()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* card = qobject_cast<QML::ContactCard*>(widget))
            if (card->isVisible() && card->view() && card->view()->rootObject()) {
                // Made tall enough for every field, as a person drags its edge.
                if (card->height() < 800)
                    card->resize(card->width(), 800);
                return card;
            }
    return nullptr;
}

// Whether the footer's shown buttons stand side by side (laid out).
bool footerPlaced(QML::ContactCard* card)
{
    // Tests wait on this before pressing a footer button. While the buttons still overlap, a click
    // at a button's centre could land on its neighbour.
    QList<QRectF> shown;
    // The six names cover the footer buttons of the add, view and edit modes. A name with no item,
    // or an item that is hidden, is left out, so only the shown buttons are compared.
    for (const char* name : {"cardImport", "cardAdd", "cardSave", "cardCancel", "cardEdit", "cardDelete"}) {
        QQuickItem* item = TestSupport::findItem(card->view(), QString::fromLatin1(name));
        if (item && item->isVisible())
            shown << QRectF(item->mapToScene(QPointF(0, 0)), item->size());
    }
    // Compares each pair once in scene coordinates; with all six shown that is 15 comparisons. Any
    // overlap means the layout has not placed them yet.
    for (int i = 0; i < shown.size(); ++i)
        for (int j = i + 1; j < shown.size(); ++j)
            if (shown.at(i).intersects(shown.at(j)))
                return false;
    // With no button shown there is nothing laid out, which counts as not placed.
    return !shown.isEmpty();
}

// The item holding active focus in the card's Quick window. Tests compare it with a `cardInputN`
// item to follow Tab and Backtab. A null card or a card without a view gives nullptr.
QQuickItem* focusedItem(QML::ContactCard* card)
{
    return card && card->view() ? card->view()->quickWindow()->activeFocusItem() : nullptr;
}

} // namespace

// A click on a contact's row; what went wrong, when it did, is the failure.
#define CLICK_ROW(...)                                                                                                 \
    do {                                                                                                               \
        const QString clickProblem = clickRow(__VA_ARGS__);                                                            \
        QVERIFY2(clickProblem.isEmpty(), qPrintable(clickProblem));                                                    \
    } while (false)

// Alice signs in once for the whole case, and the test functions share her list and the service.
// Contacts and groups that one test adds or removes stay for the next, which is why some tests
// check whether a contact is already there. Qt runs the slots in declaration order, and the last
// slot signs her out.
class TestContactCommandsE2e : public TestSupport::ProgramTest
{
    Q_OBJECT

public:
    explicit TestContactCommandsE2e(Application* app)
        : ProgramTest(app)
    {}

private:
    // A QPointer, so it turns null when signing out destroys the main window. cleanupTestCase
    // relies on that to skip a second sign-out, and automaticDirectoryMode points it at the window
    // of the new sign-in.
    QPointer<QML::MainWindow> m_Main;
    // A second client signed in as alice on the same service. Checks made through it show what the
    // service holds after each change, not what the program's own list shows. It is released in
    // cleanupTestCase before the main window signs out.
    std::unique_ptr<Vyx::Client> m_Elsewhere;
    // Holds the picture files the own-picture test writes. initTestCase checks that the folder
    // could be created.
    QTemporaryDir m_Folder;

    // Dereferences m_Main, so it is only usable while a main window exists.
    QQuickWidget* view() const { return m_Main->view(); }
    // Reads a context property of the main view's root QML context as a QObject. The names this
    // file uses are contactModel, selectionHandler and actionsProvider. A name that is not set
    // gives an invalid QVariant, and with it nullptr.
    QObject* context(const char* name) const
    {
        return view()->rootContext()->contextProperty(QString::fromLatin1(name)).value<QObject*>();
    }
    // The model the contact list delegates are drawn from. In the directory view the same property
    // holds the search results, which the directory tests read through it.
    QAbstractItemModel* model() const { return qobject_cast<QAbstractItemModel*>(context("contactModel")); }
    Utils::SelectionHandlerBase* selection() const
    {
        return qobject_cast<Utils::SelectionHandlerBase*>(context("selectionHandler"));
    }
    // Contacts as the second client's current session holds them, and nullptr before that client
    // has a session. Most call sites dereference it directly; initTestCase has already waited for
    // that client's roster.
    Vyx::Contacts::Contacts* elsewhere() const
    {
        Vyx::Sessions::SessionManagerBase* session = m_Elsewhere ? m_Elsewhere->currentSession() : nullptr;
        return session ? session->contactsManager().data() : nullptr;
    }
    // The same manager on the program's own client, used to read ids and the read-only state as
    // the program sees them.
    Vyx::Contacts::Contacts* mine() const
    {
        Vyx::Sessions::SessionManagerBase* session = m_App->client() ? m_App->client()->currentSession() : nullptr;
        return session ? session->contactsManager().data() : nullptr;
    }
    // The names of the list's rows in order ("group:" before a group's).
    QStringList rows() const
    {
        // Each model row becomes one label in model order. Rows whose item type is 0 are group
        // headers and get a "group:" prefix, so a group named Partners ("group:Partners") and a
        // contact of the same name stay apart.
        QStringList names;
        QAbstractItemModel* m = model();
        for (int row = 0; m && row < m->rowCount(); ++row) {
            const QModelIndex index = m->index(row, 0);
            names << (index.data(Vyx::Models::ContactListModel::ItemTypeRole).toInt() == 0 ? QStringLiteral("group:")
                                                                                           : QString())
                         + index.data().toString();
        }
        return names;
    }
    // Returns -1 when no row carries the label. With duplicate labels the topmost row wins.
    int rowOf(const QString& name) const { return rows().indexOf(name); }
    // Whether the list draws the contact's row (the view follows the model
    // from the event loop).
    bool rowShown(const QString& name) const
    {
        // The delegate's objectName carries the model row (`contactRow3` for row 3). The name
        // check makes sure the delegate at that index already shows this contact, not the row that
        // sat there before a model change.
        const int row = rowOf(name);
        QQuickItem* item = row < 0 ? nullptr : TestSupport::findItem(view(), QStringLiteral("contactRow%1").arg(row));
        // The name text is searched among the row's visual children.
        QQuickItem* text = item ? TestSupport::findVisualChild(item, QStringLiteral("contactName")) : nullptr;
        // The row shows a name as plain text: markup reaches it escaped.
        return text
               && (text->property("text").toString() == name
                   || text->property("text").toString() == name.toHtmlEscaped());
    }
    // Returns an empty string when the click was made, otherwise a description of what went wrong.
    QString clickRow(const QString& name, Qt::MouseButton button = Qt::LeftButton) const
    {
        // Scrolled into view first, as a person scrolls to a row below the fold.
        if (QQuickItem* list = TestSupport::findItem(view(), QStringLiteral("contactList")))
            (void)QTest::qWaitFor([this, list, name] {
                const int row = rowOf(name);
                if (row >= 0)
                    QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, row), Q_ARG(int, 1 /* Center */));
                return rowShown(name);
            });
        // A change from the server (the group a contact just joined, echoed
        // back) may lay the list out anew under the pointer: the row is then
        // another item, found again by its name.
        QString problem;
        // At most five attempts. Only the "the item went away" failure tries again; success or any
        // other problem ends the loop. After five vanished items, the last problem is returned.
        for (int tries = 0; tries < 5; ++tries) {
            if (!QTest::qWaitFor([this, name] { return rowShown(name); }))
                return name + QStringLiteral(" is not in the list");
            // The index is looked up again on each try, because a re-layout can move the name to
            // another row.
            problem = TestSupport::clickItem(view(), QStringLiteral("contactRow%1").arg(rowOf(name)), button);
            if (!problem.endsWith(QLatin1String("the item went away")))
                break;
        }
        return problem;
    }
    // Right (or left) button on a group's header row.
    QString clickGroupHeader(const QString& name, Qt::MouseButton button) const
    {
        // Matches the label that rows() gives a group header.
        const QString key = QStringLiteral("group:") + name;
        QQuickItem* list = TestSupport::findItem(view(), QStringLiteral("contactList"));
        // Stays at the last area found, possibly nullptr, when the wait times out.
        QQuickItem* area = nullptr;
        (void)QTest::qWaitFor([this, list, key, &area] {
            const int row = rowOf(key);
            if (row < 0)
                return false;
            if (list)
                QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, row), Q_ARG(int, 1 /* Center */));
            QQuickItem* item = TestSupport::findItem(view(), QStringLiteral("groupRow%1").arg(row));
            area = item ? TestSupport::findVisualChild(item, QStringLiteral("groupHeaderArea")) : nullptr;
            // Done only once the header's mouse area can be clicked, not merely once it exists.
            return area && TestSupport::clickable(view(), area).isEmpty();
        });
        // The outcome is taken from this second check rather than from the wait's return value, so
        // the failure text says why the area cannot be clicked.
        const QString problem = TestSupport::clickable(view(), area);
        if (!problem.isEmpty())
            return key + QStringLiteral(": ") + problem;
        // Clicks at the centre of the area in scene coordinates. The pointer is moved there first,
        // as a real pointer would be, so hover handlers have seen it before the click.
        const QPoint centre = area->mapToScene(QPointF(area->width() / 2, area->height() / 2)).toPoint();
        QTest::mouseMove(view(), centre);
        QTest::mouseClick(view(), button, Qt::NoModifier, centre);
        return QString();
    }
    // Right button on a row, then `entry` of its menu (`submenu` first,
    // when given), with the mouse.
    QString chooseFromRowMenu(const QString& row, const QString& submenu, const QString& entry,
                              const QString& menuName = QStringLiteral("contactMenu")) const
    {
        // With menuName "groupMenu" the name is a group and its header gets the right click; any
        // other menu name treats it as a contact row.
        const QString clicked = menuName == QLatin1String("groupMenu") ? clickGroupHeader(row, Qt::RightButton)
                                                                       : clickRow(row, Qt::RightButton);
        if (!clicked.isEmpty())
            return clicked;
        // Waits for a popup with the given objectName, so a failure can say that no menu opened
        // rather than that an entry was missing.
        if (!QTest::qWaitFor([menuName] { return TestSupport::openPopupMenu(menuName) != nullptr; }))
            return QStringLiteral("no menu opened on ") + row;
        QMenu* menu = TestSupport::openPopupMenu(menuName);
        // With an empty submenu, `entry` is picked from the menu itself; otherwise it is picked
        // inside the sub-menu titled `submenu`.
        if (submenu.isEmpty())
            return TestSupport::clickMenuEntry(menu, entry);
        return TestSupport::clickSubMenuEntry(menu, submenu, entry);
    }
    // With `member` at its default of -1 any group of that name counts. Otherwise the contact id
    // must be among the group's members, so `("Partners", 5)` turns true only once the service
    // holds Erin in it.
    bool elsewhereHasGroup(const QString& name, int member = -1) const
    {
        for (const Vyx::Contacts::GroupPtr& group : elsewhere()->groups())
            if (group->getName() == name && (member < 0 || group->members().contains(member)))
                return true;
        return false;
    }
    // The search bar's clear image, when there is text to clear.
    void clearSearch() const
    {
        // The clear button is only pressed when it is visible, that is when there is text to
        // clear. The input is then expected to be empty either way. A failed check here marks the
        // test failed but returns only from this helper.
        QQuickItem* clear = TestSupport::findItem(view(), QStringLiteral("searchClear"));
        if (clear && clear->isVisible())
            PRESS(view(), "searchClearArea");
        QQuickItem* input = TestSupport::findItem(view(), QStringLiteral("searchInput"));
        QVERIFY(input);
        QTRY_COMPARE(input->property("text").toString(), QString());
    }
    QStringList selectedNames() const
    {
        QStringList names;
        // Objects in the selection that are not contacts are skipped, so a selected group header
        // adds nothing.
        for (QObject* object : selection()->selection())
            if (auto* contact = qobject_cast<Vyx::Contacts::IContact*>(object))
                names << contact->getDisplayName();
        return names;
    }
    // Right button on the own picture: its menu, open.
    QMenu* ownPictureMenu()
    {
        if (!TestSupport::clickItem(view(), QStringLiteral("ownAvatar"), Qt::RightButton).isEmpty())
            return nullptr;
        if (!QTest::qWaitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }))
            return nullptr;
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    }
    // Writes the bytes into the temporary folder under `name` and returns the full path. A failed
    // open or a short write gives an empty string, which the caller checks. An existing file of
    // the same name is truncated and rewritten.
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_Folder.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return QString();
        return path;
    }

    // After the removal question: removed from the list and from the other
    // client, or, answered No, still on both.
    void checkRemoval(const QString& name, const QString& address, bool removed) const
    {
        // For a removal, both the list row and the service's copy must go.
        if (removed) {
            QTRY_VERIFY(rowOf(name) < 0);
            QTRY_VERIFY(!elsewhere()->getContactByJid(address));
        } else {
            // For a kept contact, the service is first left to finish, so a removal sent by
            // mistake would already have arrived. Only then are both checked, at once rather than
            // polled.
            QVERIFY(serviceIdle());
            QVERIFY(rowOf(name) >= 0);
            QVERIFY(elsewhere()->getContactByJid(address));
        }
    }

private slots:
    // The steps run in order. The folder must exist before any test writes to it. The program
    // initializes, shows its login window and signs alice in. The list's context objects must be
    // present. Bob Baker's row shows that the roster has reached the list. The second client signs
    // in last.
    void initTestCase()
    {
        QVERIFY(m_Folder.isValid());
        QVERIFY(m_App->initialize());
        QVERIFY(TestSupport::readyLoginWindow(m_App));
        m_Main = signInAlice();
        QVERIFY(m_Main);
        QVERIFY(model() && selection());
        QTRY_VERIFY(rowOf(QStringLiteral("Bob Baker")) >= 0);
        // Her second client, on the same service.
        m_Elsewhere.reset(new Vyx::Client(nullptr, nullptr, QString(), service()));
        // Signing in does not wait for the roster; the next line waits until the second client has
        // received it.
        QVERIFY(m_Elsewhere->signin(TestSupport::credentialsFor(QStringLiteral("alice@demo.tavo")), nullptr,
                                    QStringLiteral("demo.tavo"), nullptr));
        QTRY_VERIFY(elsewhere() && elsewhere()->rosterReceived());
    }

    void init()
    {
        // Runs before every test function and brings the main window back to a known state:
        // active, on the contacts view, with an empty search and no selection. A test may have
        // left the directory view or a search open.
        QVERIFY(m_Main);
        QVERIFY(TestSupport::activate(m_Main));
        // The button is pressed only when another view is shown, so the contacts view is not
        // toggled away.
        if (m_Main->activeView() != QLatin1String("contactsView"))
            PRESS(view(), "contactsButton");
        QTRY_COMPARE(m_Main->activeView(), QStringLiteral("contactsView"));
        clearSearch();
        selection()->clearSelection();
    }

    void cleanupTestCase()
    {
        // The second client goes first. The main window is signed out only if it still exists; the
        // last test signs out itself and leaves m_Main null.
        m_Elsewhere.reset();
        if (m_Main) {
            CHOOSE(TestSupport::menuBarOf(m_Main), "File", "Sign Out");
            QTRY_VERIFY(m_App->mainWindow().isNull());
        }
    }

    // Contacts > New Group asks for a name; OK waits for one; the group
    // shows in the list and on the other client.
    void newGroupFromTheContactsMenu()
    {
        // Checks on the stack that the contact model keeps to the item-model rules for the length
        // of this test, while groups are added.
        QAbstractItemModelTester tester(model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        CHOOSE(TestSupport::menuBarOf(m_Main), "Contacts", "New Group");
        Widgets::GroupNameInput* input = nullptr;
        // The assignment runs on every poll, so `input` holds the window once it shows.
        QTRY_VERIFY(input = TestSupport::shownWindow<Widgets::GroupNameInput>());
        QLineEdit* edit = input->findChild<QLineEdit*>();
        QPushButton* ok = TestSupport::buttonOf(input, QStringLiteral("OK"));
        QVERIFY(edit && ok);
        QVERIFY(!ok->isEnabled()); // no name yet
        QTest::keyClicks(edit, QStringLiteral("   "));
        QVERIFY(!ok->isEnabled()); // blanks are no name
        // The blanks are removed first, so the name typed next is the whole content of the field.
        edit->clear();
        // The markup is kept as literal characters, so the list row is expected under
        // "group:Project <b>Blue</b>", markup and all.
        QTest::keyClicks(edit, QStringLiteral("Project <b>Blue</b>"));
        QVERIFY(ok->isEnabled());
        QTest::mouseClick(ok, Qt::LeftButton);
        QTRY_VERIFY(!TestSupport::shownWindow<Widgets::GroupNameInput>());
        QTRY_VERIFY(rowOf(QStringLiteral("group:Project <b>Blue</b>")) >= 0);
        // Runs through the second client's groups on each poll, since the group reaches that
        // client only when the service passes it on.
        const auto seen = [this] {
            for (const Vyx::Contacts::GroupPtr& group : elsewhere()->groups())
                if (group->getName() == QLatin1String("Project <b>Blue</b>"))
                    return true;
            return false;
        };
        QTRY_VERIFY(seen());
    }

    // The removal question names one contact (cut after 30 characters)
    // or speaks of the selection; Yes removes, No keeps.
    void removeAsksFirst_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("yes");
        // Has 31 characters. The first row uses 30 of them, which the question shows whole. The
        // second uses all 31, which the question cuts to the first 30 plus "...", 33 characters in
        // all.
        const QString thirty = QStringLiteral("Abcdefghij Klmnopqrst Uvwxyzabc");
        // Makes sure the data row really sits one character over the cut, so the two rows test
        // both sides of it.
        QCOMPARE(thirty.size(), 31);
        QTest::newRow("30 characters, shown whole, No")
            << thirty.left(30) << QStringLiteral("thirty@example.org") << thirty.left(30) << false;
        QTest::newRow("31 characters, cut, Yes")
            << thirty << QStringLiteral("thirtyone@example.org") << (thirty.left(30) + QStringLiteral("...")) << true;
        // The markup row expects its question to repeat the name character for character, so the
        // tags are neither drawn nor stripped.
        QTest::newRow("markup, shown as text, Yes")
            << QStringLiteral("<i>Ivy</i> &amp;") << QStringLiteral("ivy@example.org")
            << QStringLiteral("<i>Ivy</i> &amp;") << true;
    }

    void removeAsksFirst()
    {
        QFETCH(QString, name);
        QFETCH(QString, address);
        QFETCH(QString, shown);
        QFETCH(bool, yes);
        // The scripted line has the name in quotes so that names with blanks or markup arrive
        // whole. The row and the second client are waited for, so that the removal has something
        // to act on at both ends.
        QVERIFY(play(QStringLiteral("@alice contact-added \"%1\" %2\n").arg(name, address)));
        QTRY_VERIFY(rowOf(name) >= 0);
        QTRY_VERIFY(elsewhere()->getContactByJid(address));
        // The click selects the contact, and Ctrl+Delete acts on the selection; the next line
        // waits until the selection holds only this contact.
        const QString clicked = clickRow(name);
        QVERIFY2(clicked.isEmpty(), qPrintable(clicked));
        QTRY_COMPARE(selectedNames(), QStringList{name});
        // Ctrl+Delete, the shortcut of Contacts > Profile > Delete Contacts.
        QTest::keyClick(view(), Qt::Key_Delete, Qt::ControlModifier);
        // Exactly one question, so a second question opened by the same key press would fail the
        // test.
        QTRY_COMPARE(shownBoxes(QStringLiteral("Confirm Deletion")).size(), 1);
        Dialogs::MessageWindow* question = shownBoxes(QStringLiteral("Confirm Deletion")).first();
        QCOMPARE(question->text(),
                 QStringLiteral("Are you sure you want to remove %1 from your contact list?").arg(shown));
        // The button the data row answers with is taken before the focus check, but it is clicked
        // only after that check.
        QPushButton* answer = question->buttonBox()->button(yes ? QDialogButtonBox::Yes : QDialogButtonBox::No);
        QVERIFY(answer);
        // No has the focus: Return or Space keep the contact.
        QCOMPARE(question->focusWidget(), question->buttonBox()->button(QDialogButtonBox::No));
        QTest::mouseClick(answer, Qt::LeftButton);
        QTRY_VERIFY(shownBoxes(QStringLiteral("Confirm Deletion")).isEmpty());
        checkRemoval(name, address, yes);
    }

    // Sorting by first or last name orders each group's contacts.
    void sortByFirstAndLastName()
    {
        // The two names are picked so that the two sort orders put them on opposite sides of Help
        // Desk. By first name the order is Amy, Help, Zed; by last name it is Adams, Desk, Zorn.
        QVERIFY(play(QStringLiteral("@alice contact-added \"Zed Adams\" zed@example.org\n"
                                    "@alice contact-added \"Amy Zorn\" amy@example.org\n")));
        QTRY_VERIFY(rowOf(QStringLiteral("Zed Adams")) >= 0 && rowOf(QStringLiteral("Amy Zorn")) >= 0);
        CHOOSE(TestSupport::menuBarOf(m_Main), "Contacts", "Sort by First Name");
        QTRY_VERIFY(rowOf(QStringLiteral("Amy Zorn")) < rowOf(QStringLiteral("Help Desk")));
        QVERIFY(rowOf(QStringLiteral("Help Desk")) < rowOf(QStringLiteral("Zed Adams")));
        // The choice is stored in the user's settings under contactlist/sort. The test ends on
        // last name.
        QCOMPARE(Vyx::Settings(Vyx::Settings::User).value(QStringLiteral("contactlist/sort")).toString(),
                 QStringLiteral("first name"));
        CHOOSE(TestSupport::menuBarOf(m_Main), "Contacts", "Sort by Last Name");
        QTRY_VERIFY(rowOf(QStringLiteral("Zed Adams")) < rowOf(QStringLiteral("Help Desk")));
        QVERIFY(rowOf(QStringLiteral("Help Desk")) < rowOf(QStringLiteral("Amy Zorn")));
        QCOMPARE(Vyx::Settings(Vyx::Settings::User).value(QStringLiteral("contactlist/sort")).toString(),
                 QStringLiteral("last name"));
    }

    // Hiding offline contacts leaves Erin and Grace (offline) out and clears
    // the selection; showing them brings them back.
    void hideOfflineContacts()
    {
        // The Show Offline Contacts entry toggles, so the first choice hides the offline contacts
        // and the second brings them back.
        QAbstractItemModelTester tester(model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        CLICK_ROW(QStringLiteral("Bob Baker"));
        QTRY_COMPARE(selectedNames(), QStringList{QStringLiteral("Bob Baker")});
        CHOOSE(TestSupport::menuBarOf(m_Main), "Contacts", "Show Offline Contacts");
        QTRY_VERIFY(rowOf(QStringLiteral("Erin Ellis")) < 0);
        QVERIFY(rowOf(QStringLiteral("Bob Baker")) >= 0);
        // Every row of item type 1 still in the model must report OnlineRole true, and the failure
        // message names the row. Other item types, such as group headers, are not checked.
        for (int row = 0; row < model()->rowCount(); ++row) {
            const QModelIndex index = model()->index(row, 0);
            if (index.data(Vyx::Models::ContactListModel::ItemTypeRole).toInt() == 1)
                QVERIFY2(index.data(Vyx::Models::ContactListModel::OnlineRole).toBool(),
                         qPrintable(index.data().toString()));
        }
        // Bob, selected above, is still listed, but hiding the offline contacts has cleared the
        // selection.
        QVERIFY(selectedNames().isEmpty());
        QVERIFY(!m_Main->showOfflineContacts());
        CHOOSE(TestSupport::menuBarOf(m_Main), "Contacts", "Show Offline Contacts");
        QTRY_VERIFY(rowOf(QStringLiteral("Erin Ellis")) >= 0);
        QVERIFY(m_Main->showOfflineContacts());
    }

    // Change Profile Photo opens the chooser; the chosen picture becomes the
    // own picture on both clients; a file that is no picture is refused on
    // screen; Clear Profile Photo removes it on both.
    void changeAndClearOwnPicture()
    {
        // A 40 by 40 PNG is made in memory to serve as a real picture.
        QImage picture(40, 40, QImage::Format_RGB32);
        picture.fill(Qt::darkMagenta);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(picture.save(&buffer, "PNG"));
        const QString good = writeFile(QStringLiteral("me.png"), png);
        // The second file carries a .png name but holds no PNG data, so the program must look at
        // the content rather than the name.
        const QString bad = writeFile(QStringLiteral("me-too.png"), QByteArray("<svg onload=alert(1)>"));
        QVERIFY(!good.isEmpty() && !bad.isEmpty());
        // The own presence as the second client sees it. Its avatar is the picture as the service
        // passed it on.
        Vyx::Presence::PresenceData* there = elsewhere()->ownContact()->getPresence();

        // The file that is no picture goes first. The avatar must still be empty after it, before
        // the good file sets one.
        for (const QString& path : {bad, good}) {
            QMenu* menu = ownPictureMenu();
            QVERIFY(menu);
            const QString chosen = TestSupport::clickMenuEntry(menu, QStringLiteral("Change Profile Photo"));
            QVERIFY2(chosen.isEmpty(), qPrintable(chosen));
            QFileDialog* chooser = nullptr;
            QTRY_VERIFY(chooser = TestSupport::shownWindow<QFileDialog>());
            // Typed into the widget that has focus in the file chooser, then confirmed with
            // Return, as a person would type a path.
            QTest::keyClicks(chooser->focusWidget(), path);
            QTest::keyClick(chooser->focusWidget(), Qt::Key_Return);
            QTRY_VERIFY(!TestSupport::shownWindow<QFileDialog>());
            // The refusal shows a "Profile Photo" box mentioning "no PNG". Once it is answered,
            // the service must have received no picture.
            if (path == bad) {
                QTRY_COMPARE(shownBoxes(QStringLiteral("Profile Photo")).size(), 1);
                QVERIFY(shownBoxes(QStringLiteral("Profile Photo")).first()->text().contains(QStringLiteral("no PNG")));
                QTest::mouseClick(
                    shownBoxes(QStringLiteral("Profile Photo")).first()->buttonBox()->button(QDialogButtonBox::Ok),
                    Qt::LeftButton);
                QTRY_VERIFY(shownBoxes(QStringLiteral("Profile Photo")).isEmpty());
                QVERIFY(serviceIdle());
                QCOMPARE(there->avatar(), QString());
            }
        }
        // The picture reaches the other client as a data URL of base64 PNG data.
        QTRY_VERIFY(there->avatar().startsWith(QStringLiteral("data:image/png;base64,")));
        QQuickItem* frame = TestSupport::findItem(view(), QStringLiteral("ownAvatar"));
        QVERIFY(frame);
        // The image is taken to be the first child of the ownAvatar frame. Its source must be the
        // same data URL.
        QQuickItem* image = frame->childItems().value(0);
        QVERIFY(image);
        QTRY_COMPARE(image->property("status").toInt(), 1); // Image.Ready: the picture is drawn
        QCOMPARE(image->property("source").toUrl().toString(), there->avatar());

        QMenu* menu = ownPictureMenu();
        QVERIFY(menu);
        const QString cleared = TestSupport::clickMenuEntry(menu, QStringLiteral("Clear Profile Photo"));
        QVERIFY2(cleared.isEmpty(), qPrintable(cleared));
        // Clearing empties the avatar on the other client and hides the image in the own window.
        QTRY_COMPARE(there->avatar(), QString());
        QTRY_VERIFY(!image->isVisible());
    }

    // Contacts > New Contact opens an empty card; Tab and Backtab move
    // between the fields; Add puts the contact on the list of both clients.
    void newContactCardWithTab()
    {
        CHOOSE(TestSupport::menuBarOf(m_Main), "Contacts", "New Contact");
        QML::ContactCard* card = nullptr;
        QTRY_VERIFY(card = tallShownCard());
        QPointer<QML::ContactCard> guard = card;
        QCOMPARE(card->windowTitle2(), QStringLiteral("Add Contact"));
        QVERIFY(card->addMode());
        QQuickItem* add = TestSupport::findItem(card->view(), QStringLiteral("cardAdd"));
        // Add stays disabled until something is typed.
        QVERIFY(add && !add->isEnabled()); // nothing typed yet
        TYPE_INTO(card->view(), "cardInput0", QStringLiteral("Nora North"));
        QTRY_VERIFY(add->isEnabled());
        QTest::keyClick(card->view(), Qt::Key_Tab);
        QTRY_COMPARE(focusedItem(card), TestSupport::findItem(card->view(), QStringLiteral("cardInput1")));
        QTest::keyClicks(card->view(), QStringLiteral("Nora"));
        QTest::keyClick(card->view(), Qt::Key_Tab);
        QTRY_COMPARE(focusedItem(card), TestSupport::findItem(card->view(), QStringLiteral("cardInput2")));
        QTest::keyClick(card->view(), Qt::Key_Backtab);
        QTRY_COMPARE(focusedItem(card), TestSupport::findItem(card->view(), QStringLiteral("cardInput1")));
        // A pasted line of 120 characters with a line break: a blank, cut at 100.
        const QString pasted = QStringLiteral("Main Street 1\n") + QString(106, QLatin1Char('x'));
        QCOMPARE(pasted.size(), 120);
        QGuiApplication::clipboard()->setText(pasted);
        // Typing nothing puts the focus into the street field, so the paste lands there.
        TYPE_INTO(card->view(), "cardInput7", QString());
        QTest::keyClick(card->view(), Qt::Key_V, Qt::ControlModifier);
        QQuickItem* street = TestSupport::findItem(card->view(), QStringLiteral("cardInput7"));
        QTRY_COMPARE(street->property("text").toString().size(), 100);
        QVERIFY(!street->property("text").toString().contains(QLatin1Char('\n')));
        QVERIFY(street->property("text").toString().startsWith(QStringLiteral("Main Street 1 x")));
        TYPE_INTO(card->view(), "cardInput12", QStringLiteral("nora@example.org"));
        // The footer must be laid out before Add is pressed, or the press could land on a
        // neighbouring button.
        QTRY_VERIFY(footerPlaced(card));
        PRESS(card->view(), "cardAdd");
        // The card closes itself after Add; the guard turns null when it is destroyed.
        QTRY_VERIFY(guard.isNull());
        QTRY_VERIFY(elsewhere()->getContactByJid(QStringLiteral("nora@example.org")));
        const Vyx::Contacts::ContactPtr nora = elsewhere()->getContactByJid(QStringLiteral("nora@example.org"));
        // The display name and the first name typed into the second field both reach the service.
        QCOMPARE(nora->getName(), QStringLiteral("Nora North"));
        QCOMPARE(nora->getProperty(Vyx::Contacts::Properties::FirstName).toString(), QStringLiteral("Nora"));
        QTRY_VERIFY(rowOf(QStringLiteral("Nora North")) >= 0);
    }

    // An IM address that a listed contact has: "Error Adding Contact", and
    // the address is cleared once the message is answered.
    void existingImAddressIsRefused()
    {
        CHOOSE(TestSupport::menuBarOf(m_Main), "Contacts", "New Contact");
        QML::ContactCard* card = nullptr;
        QTRY_VERIFY(card = tallShownCard());
        QPointer<QML::ContactCard> guard = card;
        QTRY_VERIFY(footerPlaced(card));
        TYPE_INTO(card->view(), "cardInput0", QStringLiteral("Bob Again"));
        // Bob's address is already on the list, so Add must be refused.
        TYPE_INTO(card->view(), "cardInput12", QStringLiteral("bob@demo.tavo"));
        QTRY_COMPARE(TestSupport::findItem(card->view(), QStringLiteral("cardInput0"))->property("text").toString(),
                     QStringLiteral("Bob Again"));
        QTRY_COMPARE(TestSupport::findItem(card->view(), QStringLiteral("cardInput12"))->property("text").toString(),
                     QStringLiteral("bob@demo.tavo"));
        QTRY_VERIFY(footerPlaced(card));
        PRESS(card->view(), "cardAdd");
        QTRY_VERIFY(!shownBoxes(QStringLiteral("Error Adding Contact")).isEmpty());
        Dialogs::MessageWindow* box = shownBoxes(QStringLiteral("Error Adding Contact")).first();
        QVERIFY(box->text().contains(QStringLiteral("(Bob Baker)")));
        QTest::mouseClick(box->buttonBox()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        QTRY_VERIFY(shownBoxes(QStringLiteral("Error Adding Contact")).isEmpty());
        // Once the error is answered the card stays open, with the address emptied. Both clients
        // still hold the same number of contacts, so nothing was added.
        QTRY_COMPARE(card->getContact()->getJid(), QString());
        QVERIFY(!guard.isNull());
        QCOMPARE(elsewhere()->contacts().size(), mine()->contacts().size());
        // The card is made active again before its footer is pressed, since the error box had the
        // focus.
        QTRY_VERIFY(TestSupport::activate(card));
        QTRY_VERIFY(footerPlaced(card));
        PRESS(card->view(), "cardCancel");
        QTRY_VERIFY(guard.isNull());
    }

    // A person of the directory typed by IM address: the card offers the
    // directory's data ("Match Found", Overwrite), and adds them.
    void importDirectoryDataWithOverwrite()
    {
        CHOOSE(TestSupport::menuBarOf(m_Main), "Contacts", "New Contact");
        QML::ContactCard* card = nullptr;
        QTRY_VERIFY(card = tallShownCard());
        QPointer<QML::ContactCard> guard = card;
        // The directory tests need the card to offer syncing with the directory; without it no
        // match would be looked up.
        QVERIFY(card->syncingPossible());
        TYPE_INTO(card->view(), "cardInput0", QStringLiteral("A. A."));
        TYPE_INTO(card->view(), "cardInput12", QStringLiteral("aaron.abbott@demo.tavo"));
        // Leaving the field asks the directory.
        QTest::keyClick(card->view(), Qt::Key_Tab);
        QTRY_COMPARE(shownBoxes(QStringLiteral("Match Found")).size(), 1);
        Dialogs::MessageWindow* box = shownBoxes(QStringLiteral("Match Found")).first();
        QVERIFY(box->text().contains(QStringLiteral("Aaron Abbott")));
        QPushButton* overwrite = TestSupport::buttonOf(box, QStringLiteral("Overwrite"));
        QVERIFY(overwrite);
        // Overwrite puts the directory's name, "Aaron Abbott", in place of the typed "A. A.".
        QTest::mouseClick(overwrite, Qt::LeftButton);
        QTRY_COMPARE(TestSupport::findItem(card->view(), QStringLiteral("cardInput0"))->property("text").toString(),
                     QStringLiteral("Aaron Abbott"));
        QTRY_VERIFY(footerPlaced(card));
        PRESS(card->view(), "cardAdd");
        QTRY_VERIFY(guard.isNull());
        QTRY_VERIFY(elsewhere()->getContactByJid(QStringLiteral("aaron.abbott@demo.tavo")));
        QCOMPARE(elsewhere()->getContactByJid(QStringLiteral("aaron.abbott@demo.tavo"))->getName(),
                 QStringLiteral("Aaron Abbott"));
    }

    // The typed name is one directory person, the IM address another, and
    // Add is pressed straight away: the directory finds both, so the card
    // adds what was typed at once, without a question.
    void severalMatchesDuringAnAddAddAtOnce()
    {
        CHOOSE(TestSupport::menuBarOf(m_Main), "Contacts", "New Contact");
        QML::ContactCard* card = nullptr;
        QTRY_VERIFY(card = tallShownCard());
        QPointer<QML::ContactCard> guard = card;
        QVERIFY(card->syncingPossible());
        // The typed name is one directory person and the address another. Add is pressed without
        // first leaving the address field.
        TYPE_INTO(card->view(), "cardInput0", QStringLiteral("Aaron Abbott"));
        TYPE_INTO(card->view(), "cardInput12", QStringLiteral("carlos.castillo@demo.tavo"));
        QTRY_VERIFY(footerPlaced(card));
        PRESS(card->view(), "cardAdd");
        QTRY_VERIFY(guard.isNull());
        QTRY_VERIFY(elsewhere()->getContactByJid(QStringLiteral("carlos.castillo@demo.tavo")));
        // The typed name, not either person's from the directory.
        QCOMPARE(elsewhere()->getContactByJid(QStringLiteral("carlos.castillo@demo.tavo"))->getName(),
                 QStringLiteral("Aaron Abbott"));
        QVERIFY(shownBoxes(QStringLiteral("Multiple Matches Found")).isEmpty());
        QVERIFY(shownBoxes(QStringLiteral("Match Found")).isEmpty());
    }

    // An IM address two people of the directory share: leaving the field
    // asks the directory, which finds both, and the card says so ("Multiple
    // Matches Found", OK); nothing is taken from the directory, and Add then
    // adds what was typed.
    void severalMatchesOnLeavingTheImAddressField()
    {
        CHOOSE(TestSupport::menuBarOf(m_Main), "Contacts", "New Contact");
        QML::ContactCard* card = nullptr;
        QTRY_VERIFY(card = tallShownCard());
        QPointer<QML::ContactCard> guard = card;
        QVERIFY(card->syncingPossible());
        TYPE_INTO(card->view(), "cardInput0", QStringLiteral("Q. Office"));
        TYPE_INTO(card->view(), "cardInput12", QStringLiteral("quist.office@demo.tavo"));
        // The whole address must be in the field, and no box up, before Tab is pressed. The box
        // that follows is then the one that leaving the field brings.
        QTRY_COMPARE(TestSupport::findItem(card->view(), QStringLiteral("cardInput12"))->property("text").toString(),
                     QStringLiteral("quist.office@demo.tavo"));
        QVERIFY(shownBoxes(QStringLiteral("Multiple Matches Found")).isEmpty());
        QTest::keyClick(card->view(), Qt::Key_Tab);
        QTRY_COMPARE(shownBoxes(QStringLiteral("Multiple Matches Found")).size(), 1);
        Dialogs::MessageWindow* box = shownBoxes(QStringLiteral("Multiple Matches Found")).first();
        QCOMPARE(box->text(), QStringLiteral("Multiple matching contacts were found in the directory. To make sure "
                                             "you import the correct information, please search the directory by "
                                             "name and add a contact from the search results."));
        QVERIFY(shownBoxes(QStringLiteral("Match Found")).isEmpty());
        QTest::mouseClick(box->buttonBox()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        QTRY_VERIFY(shownBoxes(QStringLiteral("Multiple Matches Found")).isEmpty());
        // Still adding, nothing imported, the match may run again.
        QVERIFY(!guard.isNull());
        QVERIFY(card->addMode());
        QVERIFY(card->syncingPossible());
        QCOMPARE(TestSupport::findItem(card->view(), QStringLiteral("cardInput0"))->property("text").toString(),
                 QStringLiteral("Q. Office"));
        // The card is made active again after the box, before its footer is pressed.
        QVERIFY(TestSupport::activate(card));
        QTRY_VERIFY(footerPlaced(card));
        PRESS(card->view(), "cardAdd");
        QTRY_VERIFY(guard.isNull());
        QTRY_VERIFY(elsewhere()->getContactByJid(QStringLiteral("quist.office@demo.tavo")));
        QCOMPARE(elsewhere()->getContactByJid(QStringLiteral("quist.office@demo.tavo"))->getName(),
                 QStringLiteral("Q. Office"));
        QVERIFY(shownBoxes(QStringLiteral("Multiple Matches Found")).isEmpty());
    }

    // In the automatic directory mode (value 23) Add writes the directory's
    // data in without a question and keeps the card open on the contact that
    // joined the list.
    void automaticDirectoryMode_data()
    {
        QTest::addColumn<QString>("mode");
        // The two data rows differ only in the mode value they write.
        QTest::newRow("automatic") << "automatic";
        QTest::newRow("automatic-ldap") << "automatic-ldap";
    }

    void automaticDirectoryMode()
    {
        QFETCH(QString, mode);
        // Each mode adds a different directory person, so the second row does not meet a contact
        // the first row already listed.
        const QString address
            = mode == QLatin1String("automatic") ? "fatima.ferreira@demo.tavo" : "dana.dimitrov@demo.tavo";
        const QString directoryName = mode == QLatin1String("automatic") ? "Fatima Ferreira" : "Dana Dimitrov";
        Vyx::Service::Account* alice = service()->dataAccount(QStringLiteral("alice@demo.tavo"));
        QVERIFY(alice);
        // The earlier value is kept so that it can be put back at the end. An invalid QVariant
        // means the key was absent, and the key is then removed again.
        const QVariant before = alice->configuration.value(23);
        // The value takes effect only at a new sign-in, so alice signs out and in again straight
        // after.
        alice->configuration.insert(23, mode);
        // The mode is read from the configuration of a new sign-in.
        CHOOSE(TestSupport::menuBarOf(m_Main), "File", "Sign Out");
        QTRY_VERIFY(m_App->mainWindow().isNull());
        QVERIFY(TestSupport::readyLoginWindow(m_App));
        m_Main = signInAlice();
        QVERIFY(m_Main);
        // Called by hand, because Qt runs init only before the test function and the new main
        // window must still be brought to the contacts view.
        init();
        // The directory's matching comes once its search is ready.
        Vyx::Controllers::Search::SearchController* search
            = m_App->client()->currentSession() ? m_App->client()->currentSession()->searchController() : nullptr;
        QVERIFY(search);
        // The new session's search has to be ready first; the wait allows up to 20 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(search->isSearchAvailable(7), 20000);

        CHOOSE(TestSupport::menuBarOf(m_Main), "Contacts", "New Contact");
        QML::ContactCard* card = nullptr;
        QTRY_VERIFY(card = tallShownCard());
        QPointer<QML::ContactCard> guard = card;
        TYPE_INTO(card->view(), "cardInput0", QStringLiteral("Someone"));
        TYPE_INTO(card->view(), "cardInput12", address);
        QVERIFY(card->syncingPossible());
        // Add at once: the one match is written in without a question, and the
        // contact is added with the directory's data.
        QTRY_VERIFY(footerPlaced(card));
        PRESS(card->view(), "cardAdd");
        QTRY_VERIFY(elsewhere()->getContactByJid(address));
        // The contact is listed under the directory's name, not under "Someone" as typed, and no
        // "Match Found" box was asked.
        QCOMPARE(elsewhere()->getContactByJid(address)->getName(), directoryName);
        QVERIFY(shownBoxes(QStringLiteral("Match Found")).isEmpty());
        // The card stays, now showing the listed contact.
        QTRY_VERIFY(guard && !guard->addMode() && guard->getContact() && guard->getContact()->getId() > 0);
        QVERIFY(guard->isVisible());
        QCOMPARE(guard->getContact()->getId(), mine()->getContactByJid(address)->getId());
        QVERIFY(guard->close());
        QTRY_VERIFY(guard.isNull());

        // The mode is put back as it was, and alice signs in once more so that later tests run
        // with the earlier configuration. Bob's row shows that the new roster has arrived.
        if (before.isValid())
            alice->configuration.insert(23, before);
        else
            alice->configuration.remove(23);
        CHOOSE(TestSupport::menuBarOf(m_Main), "File", "Sign Out");
        QTRY_VERIFY(m_App->mainWindow().isNull());
        QVERIFY(TestSupport::readyLoginWindow(m_App));
        m_Main = signInAlice();
        QVERIFY(m_Main);
        QTRY_VERIFY(rowOf(QStringLiteral("Bob Baker")) >= 0);
    }

    // A listed contact's card: Edit, Tab to the next field, Save; Edit and
    // Cancel keeps it; Delete asks and removes it on both clients.
    void editSaveCancelAndDelete()
    {
        // Frank Fischer is contact 6 on the list. This test renames and then deletes him, so later
        // tests cannot find him.
        CLICK_ROW(QStringLiteral("Frank Fischer"));
        QTRY_COMPARE(selectedNames(), QStringList{QStringLiteral("Frank Fischer")});
        // The row's own menu (right button) offers the card.
        const QString rightClicked = TestSupport::clickItem(
            view(), QStringLiteral("contactRow%1").arg(rowOf(QStringLiteral("Frank Fischer"))), Qt::RightButton);
        QVERIFY2(rightClicked.isEmpty(), qPrintable(rightClicked));
        QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
        QMenu* rowMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        const QString opened = TestSupport::clickMenuEntry(rowMenu, QStringLiteral("View Profile"));
        QVERIFY2(opened.isEmpty(), qPrintable(opened));
        QML::ContactCard* card = nullptr;
        QTRY_VERIFY(card = tallShownCard());
        QPointer<QML::ContactCard> guard = card;
        QCOMPARE(card->getContact()->getId(), 6);
        QCOMPARE(card->windowTitle2(), QStringLiteral("Frank Fischer"));
        // A listed contact's card opens for viewing, with Save hidden until Edit is pressed.
        QVERIFY(!TestSupport::findItem(card->view(), QStringLiteral("cardSave"))->isVisible());
        QTRY_VERIFY(footerPlaced(card));
        PRESS(card->view(), "cardEdit");
        QTRY_VERIFY(card->editMode());
        TYPE_INTO(card->view(), "cardInput0", QStringLiteral("Frank F."));
        QTest::keyClick(card->view(), Qt::Key_Tab);
        QTRY_COMPARE(focusedItem(card), TestSupport::findItem(card->view(), QStringLiteral("cardInput1")));
        QTest::keyClicks(card->view(), QStringLiteral("Franz"));
        // The footer shows Save and Cancel side by side before a person clicks.
        QTRY_VERIFY(footerPlaced(card));
        // Save sends both changes. The second client must see the new name and the new first name,
        // and the card's title follows the name.
        PRESS(card->view(), "cardSave");
        QTRY_VERIFY(!card->editMode());
        QTRY_COMPARE(elsewhere()->getContact(6)->getName(), QStringLiteral("Frank F."));
        QCOMPARE(elsewhere()->getContact(6)->getProperty(Vyx::Contacts::Properties::FirstName).toString(),
                 QStringLiteral("Franz"));
        QTRY_COMPARE(card->windowTitle2(), QStringLiteral("Frank F."));

        QTRY_VERIFY(footerPlaced(card));
        PRESS(card->view(), "cardEdit");
        // Cancel throws away "Not Saved". The field returns to "Frank F.", and once the service is
        // idle its copy still has that name.
        TYPE_INTO(card->view(), "cardInput0", QStringLiteral("Not Saved"));
        QTRY_VERIFY(footerPlaced(card));
        PRESS(card->view(), "cardCancel");
        QTRY_VERIFY(!card->editMode());
        QCOMPARE(TestSupport::findItem(card->view(), QStringLiteral("cardInput0"))->property("text").toString(),
                 QStringLiteral("Frank F."));
        QVERIFY(serviceIdle());
        QCOMPARE(elsewhere()->getContact(6)->getName(), QStringLiteral("Frank F."));

        QTRY_VERIFY(footerPlaced(card));
        PRESS(card->view(), "cardDelete");
        QTRY_COMPARE(shownBoxes(QStringLiteral("Confirm Deletion")).size(), 1);
        Dialogs::MessageWindow* question = shownBoxes(QStringLiteral("Confirm Deletion")).first();
        // The question names the contact by the name just saved.
        QCOMPARE(question->text(), QStringLiteral("Are you sure you want to remove Frank F. from your contact list?"));
        QTest::mouseClick(question->buttonBox()->button(QDialogButtonBox::Yes), Qt::LeftButton);
        QTRY_VERIFY(guard.isNull());
        QTRY_VERIFY(!elsewhere()->getContact(6));
        QTRY_VERIFY(rowOf(QStringLiteral("Frank F.")) < 0);
    }

    // The card of a directory result shows a copy of its own: closing it
    // leaves the result to its store (no second delete); the copy goes.
    void cardDeletesOnlyItsOwnContact()
    {
        // A store of its own, apart from the session, holds a directory result, created with id -1
        // and marked as a search result.
        Vyx::Contacts::ContactsImpl store(nullptr);
        Vyx::Contacts::IContact* result = store.createContact(-1);
        result->setIsSearchResult(true);
        result->setProperty(Vyx::Contacts::Properties::Name, QStringLiteral("Ivan Iqbal"));
        result->setProperty(Vyx::Contacts::Properties::Jid, QStringLiteral("ivan.iqbal@demo.tavo"));
        QVERIFY(store.addContact(result, false, true));
        QPointer<Vyx::Contacts::IContact> resultAlive = result;
        const Vyx::Contacts::ContactPtr bob = mine()->getContact(2);
        Vyx::Sessions::SessionManagerBase* session = m_App->client()->currentSession();
        // Two cards are built and deleted directly, never shown: one for the directory result and
        // one for Bob, contact 2 of the own list.
        for (Vyx::Contacts::IContact* given : {result, bob.data()}) {
            auto* card
                = new QML::ContactCard(false, session->contactsManager(), given, session->getConfig(), nullptr, nullptr,
                                       nullptr, false, Utils::WindowContext(nullptr, m_App->windowContext().theme()));
            QPointer<Vyx::Contacts::IContact> shown = card->getContact();
            QVERIFY(shown);
            // Only the card given a search result owns its contact. That card holds a copy, so its
            // contact is a different object from the one given. For Bob the card shows the listed
            // contact itself.
            QCOMPARE(card->ownsContact(), given == result);
            QCOMPARE(shown.data() == given, given != result);
            if (given == result)
                QCOMPARE(card->fieldValue(0), QStringLiteral("Ivan Iqbal"));
            delete card;
            // Deleting the card deletes its copy and nothing else; the contact the card showed for
            // Bob stays.
            QCOMPARE(shown.isNull(), given == result);
        }
        // After both cards are gone, the result is still alive in its store and Bob is still on
        // the own list.
        QVERIFY(resultAlive);
        QVERIFY(mine()->getContact(2));
        store.reset(); // the store deletes its result once, without a crash
        QVERIFY(resultAlive.isNull());
    }

    // With "settings/confirmations/removeContact" off, removing asks
    // nothing: from the list (Ctrl+Delete) or from the card (Delete).
    void removeWithoutQuestion_data()
    {
        QTest::addColumn<bool>("fromCard");
        // The two rows add different contacts, so the first row's removal does not affect the
        // second.
        QTest::newRow("list") << false;
        QTest::newRow("card") << true;
    }

    void removeWithoutQuestion()
    {
        QFETCH(bool, fromCard);
        const QString name = fromCard ? QStringLiteral("Quiet Card") : QStringLiteral("Quiet List");
        const QString address
            = fromCard ? QStringLiteral("quiet.card@example.org") : QStringLiteral("quiet.list@example.org");
        // The confirmation is switched off before the contact is added. The end of the test
        // switches it back on for the tests after it.
        Vyx::Settings(Vyx::Settings::User).setValue(QStringLiteral("settings/confirmations/removeContact"), false);
        QVERIFY(play(QStringLiteral("@alice contact-added \"%1\" %2\n").arg(name, address)));
        QTRY_VERIFY(rowOf(name) >= 0);
        CLICK_ROW(name);
        QTRY_COMPARE(selectedNames(), QStringList{name});
        // From the card, Delete removes the contact and closes the card without a question. From
        // the list, Ctrl+Delete acts on the selected row.
        if (fromCard) {
            CLICK_ROW(name, Qt::RightButton);
            QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
            const QString opened = TestSupport::clickMenuEntry(qobject_cast<QMenu*>(QApplication::activePopupWidget()),
                                                               QStringLiteral("View Profile"));
            QVERIFY2(opened.isEmpty(), qPrintable(opened));
            QML::ContactCard* card = nullptr;
            QTRY_VERIFY(card = tallShownCard());
            QPointer<QML::ContactCard> guard = card;
            QTRY_VERIFY(footerPlaced(card));
            PRESS(card->view(), "cardDelete");
            QTRY_VERIFY(guard.isNull());
        } else {
            QTest::keyClick(view(), Qt::Key_Delete, Qt::ControlModifier);
        }
        QTRY_VERIFY(!elsewhere()->getContactByJid(address));
        // The removal has reached the service and no question was ever shown.
        QVERIFY(shownBoxes(QStringLiteral("Confirm Deletion")).isEmpty());
        Vyx::Settings(Vyx::Settings::User).setValue(QStringLiteral("settings/confirmations/removeContact"), true);
    }

    // The application's Add Contact command opens an empty card, also while
    // a directory person is selected (the main window's Add menu and
    // Contacts > New Contact are the ones that take the selection).
    void applicationsAddContactIgnoresTheSelection()
    {
        QAbstractItemModel* directory = m_Main->directoryModel();
        QVERIFY(directory);
        // Waits up to 20 seconds for the directory model to hold 10000 rows before the directory
        // view is searched.
        QTRY_COMPARE_WITH_TIMEOUT(directory->rowCount(), 10000, 20000);
        PRESS(view(), "directoryButton");
        QTRY_COMPARE(m_Main->activeView(), QStringLiteral("directoryView"));
        PRESS(view(), "searchField");
        QTest::keyClicks(view(), QStringLiteral("rosa"));
        // In the directory view the contact model holds the search results. More than one row
        // means a group row and at least one person; fewer than 10001 shows that the typed text
        // has narrowed the list.
        QTRY_VERIFY(model()->rowCount() > 1 && model()->rowCount() < 10001);
        QTRY_VERIFY(TestSupport::findItem(view(), QStringLiteral("contactRow1")));
        // Row 1 is the first person under the group header at row 0; the selection must then be
        // that one directory result.
        QVERIFY(TestSupport::clickItem(view(), QStringLiteral("contactRow1")).isEmpty());
        QTRY_COMPARE(selection()->selection().size(), 1);
        auto* person = qobject_cast<Vyx::Contacts::IContact*>(selection()->selection().first());
        QVERIFY(person && person->isSearchResult());
        QAction* addContact = m_App->menuActionProvider()->getAction(Providers::MenuActionProvider::AddContact);
        QVERIFY(addContact);
        // The application's action is triggered directly. It must open an empty "Add Contact" card
        // even though a directory person is selected.
        addContact->trigger();
        QML::ContactCard* card = nullptr;
        QTRY_VERIFY(card = tallShownCard());
        QPointer<QML::ContactCard> guard = card;
        QVERIFY(card->addMode());
        QCOMPARE(card->windowTitle2(), QStringLiteral("Add Contact"));
        QCOMPARE(TestSupport::findItem(card->view(), QStringLiteral("cardInput0"))->property("text").toString(),
                 QString());
        card->close();
        QTRY_VERIFY(guard.isNull() || !guard->isVisible());
        // The search is cleared and the contacts view shown again, so the next test starts from
        // the contact list.
        clearSearch();
        PRESS(view(), "contactsButton");
        QTRY_COMPARE(m_Main->activeView(), QStringLiteral("contactsView"));
    }

    // A directory person found in the Directory view by typing a name, then
    // Add > Add Contact: a person not yet listed gets a card whose Add puts
    // them on the list and in the service; a person listed already gets
    // "Contact Already Exists" and no card.
    void addDirectoryResultFromTheSearch_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("listedBefore");
        QTest::newRow("not listed") << "rosa" << false;
        // Typed in capitals, which the search must match without regard to case.
        QTest::newRow("listed, capitals") << "JONAS K" << true;
    }

    void addDirectoryResultFromTheSearch()
    {
        QFETCH(QString, typed);
        QFETCH(bool, listedBefore);
        QAbstractItemModel* directory = m_Main->directoryModel();
        QVERIFY(directory);
        QTRY_COMPARE_WITH_TIMEOUT(directory->rowCount(), 10000, 20000);
        PRESS(view(), "directoryButton");
        QTRY_COMPARE(m_Main->activeView(), QStringLiteral("directoryView"));
        QAbstractItemModelTester tester(model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        PRESS(view(), "searchField");
        QTest::keyClicks(view(), typed);
        // The first person the narrowed list shows (under its group row).
        QTRY_VERIFY(model()->rowCount() > 1 && model()->rowCount() < 10001);
        // The first person shown must contain the typed text, compared without regard to case.
        QTRY_VERIFY(model()->index(1, 0).data().toString().contains(typed, Qt::CaseInsensitive));
        QTRY_VERIFY(TestSupport::findItem(view(), QStringLiteral("contactRow1")));
        QVERIFY(TestSupport::clickItem(view(), QStringLiteral("contactRow1")).isEmpty());
        QTRY_COMPARE(selection()->selection().size(), 1);
        auto* person = qobject_cast<Vyx::Contacts::IContact*>(selection()->selection().first());
        QVERIFY(person && person->isSearchResult());
        const QString name = person->getDisplayName();
        const QString address = person->getJid();
        QVERIFY(!address.isEmpty());
        // The scripted check that the service does not hold the address before the test.
        QVERIFY(play(QStringLiteral("expect contact %1 absent\n").arg(address)));
        if (listedBefore) {
            // Listed under another name, by her other device.
            QVERIFY(play(QStringLiteral("@alice contact-added \"Listed Already\" %1\n").arg(address)));
            QTRY_VERIFY(mine()->getContactByJid(address));
            // The second client has heard of it too before it is counted.
            QTRY_VERIFY(elsewhere()->getContactByJid(address));
        }
        // The count is taken only once the service is idle, so an addition still on its way cannot
        // shift it.
        QVERIFY(serviceIdle());
        const int before = elsewhere()->contacts().size();
        PRESS(view(), "addButton");
        QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
        const QString chosen = TestSupport::clickMenuEntry(qobject_cast<QMenu*>(QApplication::activePopupWidget()),
                                                           QStringLiteral("Add Contact"));
        QVERIFY2(chosen.isEmpty(), qPrintable(chosen));
        // A listed person gets only the "Contact Already Exists" box, naming the name they are
        // listed under, and no card. Afterwards the other client's count is unchanged.
        if (listedBefore) {
            QTRY_COMPARE(shownBoxes(QStringLiteral("Contact Already Exists")).size(), 1);
            Dialogs::MessageWindow* box = shownBoxes(QStringLiteral("Contact Already Exists")).first();
            QCOMPARE(box->text(),
                     QStringLiteral("This person is already in your contact list under display name Listed Already"));
            QVERIFY(!tallShownCard());
            QTest::mouseClick(box->buttonBox()->button(QDialogButtonBox::Ok), Qt::LeftButton);
            QTRY_VERIFY(shownBoxes(QStringLiteral("Contact Already Exists")).isEmpty());
            QVERIFY(serviceIdle());
            QCOMPARE(elsewhere()->contacts().size(), before);
        } else {
            // A new person gets an add card filled with the directory's name. Add puts them on the
            // service and raises the other client's count by one.
            QML::ContactCard* card = nullptr;
            QTRY_VERIFY(card = tallShownCard());
            QPointer<QML::ContactCard> guard = card;
            QVERIFY(card->addMode());
            QCOMPARE(TestSupport::findItem(card->view(), QStringLiteral("cardInput0"))->property("text").toString(),
                     name);
            QTRY_VERIFY(footerPlaced(card));
            PRESS(card->view(), "cardAdd");
            QTRY_VERIFY(guard.isNull());
            QTRY_VERIFY(elsewhere()->getContactByJid(address));
            QVERIFY(play(QStringLiteral("expect contact %1 present\n").arg(address)));
            QCOMPARE(elsewhere()->getContactByJid(address)->getName(), name);
            QCOMPARE(elsewhere()->contacts().size(), before + 1);
            QVERIFY(shownBoxes(QStringLiteral("Contact Already Exists")).isEmpty());
        }
        // At the end the list shows the person under the name they are listed by: the earlier name
        // for the listed row, the directory's name otherwise.
        const QString listedName = listedBefore ? QStringLiteral("Listed Already") : name;
        clearSearch();
        PRESS(view(), "contactsButton");
        QTRY_COMPARE(m_Main->activeView(), QStringLiteral("contactsView"));
        QTRY_VERIFY(rowOf(listedName) >= 0);
    }

    // The card's header: picture and presence icon (presence is in use for
    // alice), the name as plain text, and the favourite star, which a click
    // turns on and off on both clients, unless the roster is read-only.
    void cardHeaderPictureStatusAndStar_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("plain") << "Stella Star"
                               << "stella.star@example.org" << false;
        QTest::newRow("markup") << "<b>Bold</b> & <i>co</i>"
                                << "markup.star@example.org" << false;
        // A 300-character name tests that the header text is cut by its width.
        QTest::newRow("long") << QString(300, QLatin1Char('W')) << "long.star@example.org" << false;
        QTest::newRow("read-only roster") << "Fixed Star"
                                          << "fixed.star@example.org" << true;
    }

    void cardHeaderPictureStatusAndStar()
    {
        QFETCH(QString, name);
        QFETCH(QString, address);
        QFETCH(bool, readOnly);
        QVERIFY(play(QStringLiteral("@alice contact-added \"%1\" %2\n").arg(name, address)));
        QTRY_VERIFY(mine()->getContactByJid(address));
        // The id the program gives the new contact; the card and both clients' favourites are
        // checked against it.
        const int id = mine()->getContactByJid(address)->getId();
        QTRY_VERIFY(rowOf(name) >= 0);
        CLICK_ROW(name);
        QTRY_COMPARE(selectedNames(), QStringList{name});
        CLICK_ROW(name, Qt::RightButton);
        QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
        const QString opened = TestSupport::clickMenuEntry(qobject_cast<QMenu*>(QApplication::activePopupWidget()),
                                                           QStringLiteral("View Profile"));
        QVERIFY2(opened.isEmpty(), qPrintable(opened));
        QML::ContactCard* card = nullptr;
        QTRY_VERIFY(card = tallShownCard());
        QPointer<QML::ContactCard> guard = card;
        QCOMPARE(card->getContact()->getId(), id);
        // The roster turns read-only only after the card is open, so the card is already showing
        // when the change arrives.
        if (readOnly) {
            QVERIFY(play(QStringLiteral("contacts-read-only on\n")));
            QTRY_VERIFY(mine()->isReadOnly());
        }

        QQuickItem* picture = TestSupport::findItem(card->view(), QStringLiteral("contactCardAvatar"));
        QQuickItem* icon = TestSupport::findItem(card->view(), QStringLiteral("contactCardPresenceIcon"));
        QQuickItem* shownName = TestSupport::findItem(card->view(), QStringLiteral("contactCardName"));
        QQuickItem* star = TestSupport::findItem(card->view(), QStringLiteral("contactCardFavourite"));
        QVERIFY(picture && icon && shownName && star);
        // The picture must be drawn at more than 2 and at most 94 pixels wide, and at most 94
        // high.
        QTRY_VERIFY(picture->isVisible() && picture->width() > 2 && picture->width() <= 94);
        QVERIFY(picture->height() <= 94);
        QVERIFY(icon->isVisible());
        QVERIFY(!icon->property("source").toUrl().isEmpty());
        QCOMPARE(shownName->property("text").toString(), name);
        // Plain text format, so the markup row shows its tags literally rather than drawing bold
        // and italic.
        QCOMPARE(shownName->property("textFormat").toInt(), int(Qt::PlainText));
        // A long name is cut by the row's width, not spilled over the star.
        QVERIFY(shownName->width() < card->width());
        QTRY_VERIFY(star->isVisible());
        QVERIFY(!elsewhere()->favourites().contains(id));
        QVERIFY(star->property("source").toString().endsWith(QLatin1String("fav_star_contact_card_off.png")));
        QCOMPARE(star->property("toolTip").toString(), QStringLiteral("Set as Favorite"));

        QVERIFY(TestSupport::clickItem(card->view(), QStringLiteral("contactCardFavourite")).isEmpty());
        // On a read-only roster the click changes nothing on either client, and the star stays
        // off. The roster is then opened again for the later rows and tests.
        if (readOnly) {
            QVERIFY(serviceIdle());
            QVERIFY(!elsewhere()->favourites().contains(id));
            QVERIFY(!mine()->favourites().contains(id));
            QVERIFY(star->property("source").toString().endsWith(QLatin1String("fav_star_contact_card_off.png")));
            QVERIFY(play(QStringLiteral("contacts-read-only off\n")));
            QTRY_VERIFY(!mine()->isReadOnly());
        } else {
            // Otherwise a click makes the contact a favourite on the service and turns the star
            // and its tool tip to the "on" state; a second click takes both back.
            QTRY_VERIFY(elsewhere()->favourites().contains(id));
            QTRY_VERIFY(star->property("source").toString().endsWith(QLatin1String("fav_star_contact_card_on.png")));
            QCOMPARE(star->property("toolTip").toString(), QStringLiteral("Remove from Favorites"));
            QVERIFY(TestSupport::clickItem(card->view(), QStringLiteral("contactCardFavourite")).isEmpty());
            QTRY_VERIFY(!elsewhere()->favourites().contains(id));
            QTRY_VERIFY(star->property("source").toString().endsWith(QLatin1String("fav_star_contact_card_off.png")));
        }
        QVERIFY(card->close());
        QTRY_VERIFY(guard.isNull());
    }

    // The card's header tells where an online contact is, as plain text,
    // followed by the time it was told; nothing for an offline contact.
    void cardHeaderLocationLine_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<int>("presence");
        QTest::addColumn<bool>("shown");
        // The rows expected to show a line use presence 10 and the offline row uses 2, as their
        // tags say. A row with an empty location shows no line even when online.
        QTest::newRow("online") << "Room 4.12" << 10 << true;
        QTest::newRow("markup, online") << "<b>Room</b> & <i>co</i>" << 10 << true;
        QTest::newRow("long, online") << QString(2000, QLatin1Char('L')) << 10 << true;
        QTest::newRow("offline") << "Room 4.12" << 2 << false;
        QTest::newRow("no location, online") << "" << 10 << false;
    }

    void cardHeaderLocationLine()
    {
        QFETCH(QString, location);
        QFETCH(int, presence);
        QFETCH(bool, shown);
        // Two scripted lines set bob's presence and then his location, the location in quotes.
        QVERIFY(play(QStringLiteral("presence bob %1\nlocation bob \"%2\"\n").arg(presence).arg(location)));
        const Vyx::Contacts::ContactPtr bob = mine()->getContactByJid(QStringLiteral("bob@demo.tavo"));
        QVERIFY(bob);
        // The service may cut a long location; the card shows what came.
        QTRY_VERIFY(bob->getPresence()->location().isEmpty() == location.isEmpty()
                    && location.startsWith(bob->getPresence()->location()));
        const QString told = bob->getPresence()->location();
        CLICK_ROW(QStringLiteral("Bob Baker"));
        QTRY_COMPARE(selectedNames(), QStringList{QStringLiteral("Bob Baker")});
        CLICK_ROW(QStringLiteral("Bob Baker"), Qt::RightButton);
        QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
        const QString opened = TestSupport::clickMenuEntry(qobject_cast<QMenu*>(QApplication::activePopupWidget()),
                                                           QStringLiteral("View Profile"));
        QVERIFY2(opened.isEmpty(), qPrintable(opened));
        QML::ContactCard* card = nullptr;
        QTRY_VERIFY(card = tallShownCard());
        QPointer<QML::ContactCard> guard = card;
        QQuickItem* line = TestSupport::findItem(card->view(), QStringLiteral("contactCardLocation"));
        QVERIFY(line);
        QTRY_COMPARE(line->isVisible(), shown);
        if (shown) {
            // No time zone was told with the place: the place alone, no time,
            // set apart (U+2068 ... U+2069).
            QCOMPARE(line->property("text").toString(), QChar(0x2068) + told + QChar(0x2069));
            QCOMPARE(line->property("textFormat").toInt(), int(Qt::PlainText));
            QVERIFY(line->width() < card->width());
        }
        QVERIFY(card->close());
        QTRY_VERIFY(guard.isNull());
        // Bob goes back to presence 10 with no location, so the next data row and later tests
        // start from the same state.
        QVERIFY(play(QStringLiteral("presence bob 10\nlocation bob\n")));
    }

    // A new group typed in the group-name window; a contact's menu (right
    // button) puts the contact into it; the second client sees it there.
    // The group's menu renames it, and deletes it after its question.
    void groupFromTheContactMenuRenamedAndDeleted()
    {
        CHOOSE(TestSupport::menuBarOf(m_Main), "Contacts", "New Group");
        Widgets::GroupNameInput* input = nullptr;
        QTRY_VERIFY(input = TestSupport::shownWindow<Widgets::GroupNameInput>());
        QCOMPARE(input->windowTitle(), QStringLiteral("Add Group"));
        // The blanks around the name are typed on purpose; the list shows the group as
        // "group:Partners", without them.
        QTest::keyClicks(input->findChild<QLineEdit*>(), QStringLiteral("  Partners  "));
        QTest::keyClick(input->findChild<QLineEdit*>(), Qt::Key_Return);
        QTRY_VERIFY(rowOf(QStringLiteral("group:Partners")) >= 0);

        // Erin (5) into it from her menu.
        QString problem = chooseFromRowMenu(QStringLiteral("Erin Ellis"), QStringLiteral("Add to Group"),
                                            QStringLiteral("Partners"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // Erin is contact 5. The service must hold her in Partners before her menu is looked at
        // again.
        QTRY_VERIFY(elsewhereHasGroup(QStringLiteral("Partners"), 5));
        // Now her menu offers to take her out of it, and no more to add her.
        CLICK_ROW(QStringLiteral("Erin Ellis"), Qt::RightButton);
        QTRY_VERIFY(TestSupport::openPopupMenu(QStringLiteral("contactMenu")));
        QMenu* menu = TestSupport::openPopupMenu(QStringLiteral("contactMenu"));
        QMenu* remove = nullptr;
        QMenu* add = nullptr;
        // The two group sub-menus are found by their entries' text, and `menu()` gives each one's
        // sub-menu.
        for (QAction* action : menu->actions()) {
            if (action->text() == QLatin1String("Remove from Group"))
                remove = action->menu();
            if (action->text() == QLatin1String("Add to Group"))
                add = action->menu();
        }
        QVERIFY(remove && add);
        QVERIFY(TestSupport::menuEntries(remove).contains(QStringLiteral("Partners")));
        QVERIFY(!TestSupport::menuEntries(add).contains(QStringLiteral("Partners")));
        // Her menu is closed, so the right click on the group header below opens its own menu.
        menu->close();

        // The group's menu: Edit Partners, the window with the name selected.
        problem = chooseFromRowMenu(QStringLiteral("Partners"), QString(), QStringLiteral("Edit Partners"),
                                    QStringLiteral("groupMenu"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QTRY_VERIFY(input = TestSupport::shownWindow<Widgets::GroupNameInput>());
        QCOMPARE(input->windowTitle(), QStringLiteral("Edit Group"));
        // The group window for editing opens with the current name selected, so the typed
        // "Suppliers" replaces it.
        QCOMPARE(input->findChild<QLineEdit*>()->selectedText(), QStringLiteral("Partners"));
        QTest::keyClicks(input->findChild<QLineEdit*>(), QStringLiteral("Suppliers"));
        QTest::mouseClick(TestSupport::buttonOf(input, QStringLiteral("OK")), Qt::LeftButton);
        QTRY_VERIFY(rowOf(QStringLiteral("group:Suppliers")) >= 0);
        QTRY_VERIFY(elsewhereHasGroup(QStringLiteral("Suppliers"), 5));
        QVERIFY(rowOf(QStringLiteral("group:Partners")) < 0);

        // Remove Suppliers: Cancel keeps it, Remove Group removes it on both.
        for (const QString& answer : {QStringLiteral("Cancel"), QStringLiteral("Remove Group")}) {
            problem = chooseFromRowMenu(QStringLiteral("Suppliers"), QString(), QStringLiteral("Remove Suppliers"),
                                        QStringLiteral("groupMenu"));
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
            QTRY_COMPARE(shownBoxes(QStringLiteral("Confirm Deletion")).size(), 1);
            Dialogs::MessageWindow* question = shownBoxes(QStringLiteral("Confirm Deletion")).first();
            QCOMPARE(question->text(),
                     QStringLiteral("Are you sure you want to remove Suppliers group from your list?"));
            QTest::mouseClick(TestSupport::buttonOf(question, answer), Qt::LeftButton);
            QTRY_VERIFY(shownBoxes(QStringLiteral("Confirm Deletion")).isEmpty());
            QVERIFY(serviceIdle());
        }
        // After Remove Group the group has gone from the list and from the second client.
        QTRY_VERIFY(rowOf(QStringLiteral("group:Suppliers")) < 0);
        QTRY_VERIFY(!elsewhereHasGroup(QStringLiteral("Suppliers")));
    }

    // A contact's own commands are in its menu, not among the buttons under
    // the list (which have room for the communications only).
    void contactCommandsAreNoButtons()
    {
        // The actions provider model feeds the buttons under the list. Its model tester runs for
        // the length of this test.
        auto* provider = qobject_cast<Vyx::Actions::Provider*>(context("actionsProvider"));
        QVERIFY(provider);
        QAbstractItemModelTester tester(provider, QAbstractItemModelTester::FailureReportingMode::QtTest);
        CLICK_ROW(QStringLiteral("Bob Baker"));
        QTRY_COMPARE(selectedNames(), QStringList{QStringLiteral("Bob Baker")});
        QVERIFY(serviceIdle());
        for (int row = 0; row < provider->rowCount(); ++row) {
            const int id = provider->index(row).data(Vyx::Actions::Provider::IdRole).toInt();
            // With Bob selected and the service idle, no provider row may carry an id from 12
            // through 20.
            QVERIFY2(id < 12 || id > 20, qPrintable(QString::number(id)));
        }
    }

    // Delete Contact from a contact's menu asks; No keeps the contact on
    // both clients, Yes removes it from both.
    void deleteContactFromItsMenu_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("No keeps") << false;
        QTest::newRow("Yes removes") << true;
    }

    void deleteContactFromItsMenu()
    {
        QFETCH(bool, yes);
        const QString name = QStringLiteral("Dora Dunn");
        const QString address = QStringLiteral("dora@example.org");
        // Dora is added only when missing. The "No keeps" row leaves her listed, and the "Yes
        // removes" row then uses the same contact.
        if (rowOf(name) < 0) {
            QVERIFY(play(QStringLiteral("@alice contact-added \"%1\" %2\n").arg(name, address)));
            QTRY_VERIFY(rowOf(name) >= 0);
        }
        QTRY_VERIFY(elsewhere()->getContactByJid(address));
        const QString problem = chooseFromRowMenu(name, QString(), QStringLiteral("Delete Contact"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QTRY_COMPARE(shownBoxes(QStringLiteral("Confirm Deletion")).size(), 1);
        Dialogs::MessageWindow* question = shownBoxes(QStringLiteral("Confirm Deletion")).first();
        QCOMPARE(question->text(),
                 QStringLiteral("Are you sure you want to remove %1 from your contact list?").arg(name));
        // The answer the data row picks decides what checkRemoval expects at both ends.
        QTest::mouseClick(question->buttonBox()->button(yes ? QDialogButtonBox::Yes : QDialogButtonBox::No),
                          Qt::LeftButton);
        QTRY_VERIFY(shownBoxes(QStringLiteral("Confirm Deletion")).isEmpty());
        checkRemoval(name, address, yes);
    }

    // The card's own menu bar: Contact > Edit Profile and Cancel Edit act
    // on the card as its buttons do, File > Close closes it.
    void cardMenuBarEditCancelAndClose()
    {
        CLICK_ROW(QStringLiteral("Bob Baker"));
        QTRY_COMPARE(selectedNames(), QStringList{QStringLiteral("Bob Baker")});
        const QString rightClicked = TestSupport::clickItem(
            view(), QStringLiteral("contactRow%1").arg(rowOf(QStringLiteral("Bob Baker"))), Qt::RightButton);
        QVERIFY2(rightClicked.isEmpty(), qPrintable(rightClicked));
        QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
        const QString opened = TestSupport::clickMenuEntry(qobject_cast<QMenu*>(QApplication::activePopupWidget()),
                                                           QStringLiteral("View Profile"));
        QVERIFY2(opened.isEmpty(), qPrintable(opened));
        QML::ContactCard* card = nullptr;
        QTRY_VERIFY(card = tallShownCard());
        QPointer<QML::ContactCard> guard = card;
        QMenuBar* bar = TestSupport::menuBarOf(card);
        QVERIFY(bar);
        QTRY_VERIFY(bar->isVisible());
        // The name shown before editing, which Cancel Edit must bring back.
        const QString before
            = TestSupport::findItem(card->view(), QStringLiteral("cardInput0"))->property("text").toString();
        QVERIFY(!before.isEmpty());

        CHOOSE(bar, "Contact", "Edit Profile");
        QTRY_VERIFY(card->editMode());
        QTRY_VERIFY(TestSupport::findItem(card->view(), QStringLiteral("cardSave"))->isVisible());
        TYPE_INTO(card->view(), "cardInput0", QStringLiteral("Not Kept"));
        CHOOSE(bar, "Contact", "Cancel Edit");
        QTRY_VERIFY(!card->editMode());
        QCOMPARE(TestSupport::findItem(card->view(), QStringLiteral("cardInput0"))->property("text").toString(),
                 before);
        QVERIFY(serviceIdle());
        // Once the service is idle, its copy still has the name from before, so Cancel Edit sent
        // nothing.
        QCOMPARE(elsewhere()->getContact(card->getContact()->getId())->getName(), before);

        // File > Close closes the card and deletes it, which turns the guard null.
        CHOOSE(bar, "File", "Close");
        QTRY_VERIFY(guard.isNull());
    }

    // Signing out while the removal question is open: the window goes, the
    // question with it, nothing is removed and nothing crashes.
    void signOutWhileTheRemovalQuestionIsOpen()
    {
        // Carol Chen is the contact with id 3 that the service must still hold at the end.
        CLICK_ROW(QStringLiteral("Carol Chen"));
        QTRY_COMPARE(selectedNames(), QStringList{QStringLiteral("Carol Chen")});
        const QString deleted
            = TestSupport::chooseSubmenuEntry(TestSupport::menuBarOf(m_Main), QStringLiteral("Contacts"),
                                              QStringLiteral("Profile"), QStringLiteral("Delete Contacts"));
        QVERIFY2(deleted.isEmpty(), qPrintable(deleted));
        QTRY_COMPARE(shownBoxes(QStringLiteral("Confirm Deletion")).size(), 1);
        QPointer<Dialogs::MessageWindow> question = shownBoxes(QStringLiteral("Confirm Deletion")).first();
        // The question is left unanswered while alice signs out through the menu bar.
        CHOOSE(TestSupport::menuBarOf(m_Main), "File", "Sign Out");
        QTRY_VERIFY(m_App->mainWindow().isNull());
        // The guard allows the question to be deleted or only hidden.
        QTRY_VERIFY(question.isNull() || !question->isVisible());
        QVERIFY(serviceIdle());
        QVERIFY(elsewhere()->getContact(3));
        // This is the last test in the order Qt runs them, and it leaves the program at its login
        // window. cleanupTestCase then finds m_Main null and does not sign out again.
        QVERIFY(TestSupport::readyLoginWindow(m_App));
    }
};

int main(int argc, char** argv)
{
    // Passes the test class to `TestSupport::runInProgram` along with the command line, and
    // returns its result as the exit code.
    return TestSupport::runInProgram<TestContactCommandsE2e>(argc, argv);
}

#include "tst_e2e_contact_commands.moc"
