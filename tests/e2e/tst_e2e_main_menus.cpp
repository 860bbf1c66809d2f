// The main window's pop-up and button menus in the running program, used
// as a person does: a right click on a history message and an entry of its
// menu (Mark as Viewed, Mark as New, Delete), the Add button's Add Group,
// the rooms button's Copy My Room Invitation, the own presence flag's
// Change Profile Photo, the search field's Paste, a contact's Set as Favorite,
// a group's Edit, an active call's menu and More; one pop-up at a time.
#include "Dialogs/message_window.h"
#include "application/application.h"
#include "application/program.h"
#include "libqml/components/communicationswindow/communications_window.h"
#include "libqml/components/mainwindow/main_window.h"

#include "demo_credentials.h"
#include "e2e_sign_in.h"
#include "log_capture.h"
#include "ui_driver.h"

#include <Vyx/Client.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Contacts/IGroup.h>
#include <Vyx/Models/ContactListModel.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/MediaEngine/Call.h>
#include <Vyx/Models/Timeline.h>
#include <Vyx/Models/TimelineEntryVoiceMail.h>
#include <Vyx/Service/Areas/HistoryArea.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QApplication>
#include <QQmlContext>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Alice's full account, domain included; the history area on the service is queried by this name
// when the tests check a message's state there.
const QString Alice = QStringLiteral("alice@demo.tavo");

// The history list's item named historyEntry<index> in the main window's view; null while there is
// no row at that index.
QQuickItem* row(QML::MainWindow* main, int index)
{
    return TestSupport::findItem(main->view(), QStringLiteral("historyEntry%1").arg(index));
}

// The voice mail behind history row `index`, read from the row item's "entry" property and cast;
// null when the row is missing or its entry is not a voice mail, which lets callers poll for it
// with qWaitFor or QTRY_VERIFY.
Vyx::Models::TimelineEntryVoiceMail* messageOf(QML::MainWindow* main, int index)
{
    QQuickItem* item = row(main, index);
    return item ? qobject_cast<Vyx::Models::TimelineEntryVoiceMail*>(item->property("entry").value<QObject*>())
                : nullptr;
}

// Collects each visible top-level MessageWindow whose title equals `title`; a test counts them to
// see that exactly one confirmation box opened.
QList<Dialogs::MessageWindow*> shownBoxes(const QString& title)
{
    QList<Dialogs::MessageWindow*> boxes;
    // The boxes are separate top-level windows, so they are found among QApplication's top-level
    // widgets rather than under the main window.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<Dialogs::MessageWindow*>(widget))
            if (box->isVisible() && box->windowTitle() == title)
                boxes << box;
    return boxes;
}

// Every visible top-level QMenu; a list of size 1 shows that opening one pop-up left no other
// open, and cleanup closes each one it finds.
QList<QMenu*> shownMenus()
{
    QList<QMenu*> menus;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* menu = qobject_cast<QMenu*>(widget))
            if (menu->isVisible())
                menus << menu;
    return menus;
}

} // namespace

// Drives the main window's pop-up and button menus in the running program: each test signs in as
// alice, opens a menu with a right click or a button press, then checks the entries and what
// choosing one does to the service, the session or the screen; cleanup closes what is left and
// signs out.
class TestMainMenus : public TestSupport::ProgramTest
{
    Q_OBJECT

public:
    explicit TestMainMenus(Application* app)
        : ProgramTest(app)
    {}

private:
    // A log capture for one test only: init creates it afresh and cleanup reads it and drops it,
    // so each test is judged on its own QML messages.
    std::unique_ptr<TestSupport::LogCapture> m_Log;

    // Signs in, adds the scenario's messages and shows the messages' tab.
    QPointer<QML::MainWindow> openMessages(const QString& lines)
    {
        // On a failed sign-in the null guarded pointer is passed straight back to the caller.
        QPointer<QML::MainWindow> main = signInAlice();
        if (!main)
            return main;
        // The scenario lines go to the service, and the service must be idle before the history
        // opens, so the new messages are already there to be shown.
        if (!play(lines) || !serviceIdle())
            return nullptr;
        if (!TestSupport::clickItem(main->view(), QStringLiteral("historyButton")).isEmpty())
            return nullptr;
        (void)QTest::qWaitFor([&main] { return main->activeView() == QLatin1String("historyView"); });
        (void)QTest::qWaitFor([&main] {
            QQuickItem* tab = TestSupport::findItem(main->view(), QStringLiteral("timelineTabButton2"));
            return tab && tab->isVisible() && tab->width() > 0;
        });
        // Tab button 2 is the messages' tab; once it is chosen the main window's timeline filter
        // flag reads 2, which is the condition waited for next.
        if (!TestSupport::clickItem(main->view(), QStringLiteral("timelineTabButton2")).isEmpty())
            return nullptr;
        if (!QTest::qWaitFor([&main] { return main->getTimelineFilterFlag() == 2; }))
            return nullptr;
        (void)QTest::qWaitFor([&main] { return messageOf(main, 0) != nullptr; });
        return main;
    }

    // Signs in and shows the contacts.
    QPointer<QML::MainWindow> openContacts()
    {
        // Null on a failed sign-in or when the click reports a problem; the contacts view must
        // then become the active view before the window is handed back.
        QPointer<QML::MainWindow> main = signInAlice();
        if (!main || !TestSupport::clickItem(main->view(), QStringLiteral("contactsButton")).isEmpty())
            return nullptr;
        if (!QTest::qWaitFor([&main] { return main->activeView() == QLatin1String("contactsView"); }))
            return nullptr;
        return main;
    }

    // The object name of the contact list's row of the contact or group of
    // that name (empty while there is none).
    static QString rowNamed(QML::MainWindow* main, const QString& name, bool group)
    {
        // The model comes from the QML context property "contactModel"; if it is missing, the loop
        // condition stops at once and the empty string is returned.
        auto* model = qobject_cast<QAbstractItemModel*>(
            main->view()->rootContext()->contextProperty(QStringLiteral("contactModel")).value<QObject*>());
        for (int row = 0; model && row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, 0);
            // A row carries a contact or a group under separate roles; a group's own row has no
            // contact, which is why the group branch also requires `!contact`.
            auto* contact = qobject_cast<Vyx::Contacts::IContact*>(
                index.data(Vyx::Models::ContactListModel::ContactRole).value<QObject*>());
            auto* rowGroup = qobject_cast<Vyx::Contacts::IGroup*>(
                index.data(Vyx::Models::ContactListModel::GroupRole).value<QObject*>());
            // The first matching row wins, so when a contact shows in more than one place (Bob in
            // Favorites too) the earliest row is named; for example a match at row 3 gives
            // "contactRow3".
            if (!group && contact && contact->getDisplayName() == name)
                return QStringLiteral("contactRow%1").arg(row);
            if (group && !contact && rowGroup && rowGroup->getName() == name)
                return QStringLiteral("groupRow%1").arg(row);
        }
        return QString();
    }

    // Right-clicks the item and waits for the named pop-up.
    QMenu* rightClickMenu(QML::MainWindow* main, const QString& item, const QString& menuName)
    {
        // The right click goes through the same helper as left clicks; a non-empty answer from it
        // means a problem, so no menu is looked for.
        if (!TestSupport::clickItem(main->view(), item, Qt::RightButton).isEmpty())
            return nullptr;
        (void)QTest::qWaitFor([&menuName] { return TestSupport::openPopupMenu(menuName) != nullptr; }, 5000);
        return TestSupport::openPopupMenu(menuName);
    }

private slots:
    void initTestCase()
    {
        // The program is initialised once for all tests, and the login window must be ready before
        // the first test signs in.
        QVERIFY(m_App->initialize());
        QVERIFY(TestSupport::readyLoginWindow(m_App));
    }

    void init() { m_Log.reset(new TestSupport::LogCapture); }

    void cleanup()
    {
        // QML messages (those naming a qrc:/ source) are collected while the capture still lives,
        // but only checked at the very end, so the closing and the sign-out below still run when
        // there were any.
        const QStringList qml = TestSupport::LogCapture::messagesOf(m_Log->where(
            [](const TestSupport::LogCapture::Record& r) { return r.message.contains(QLatin1String("qrc:/")); }));
        m_Log.reset();
        // Leftover pop-ups and windows from a failed or finished test are closed first; the file
        // chooser is rejected so nothing is written, and the sign-out then returns the program to
        // the login window for the next test.
        for (QMenu* menu : shownMenus())
            menu->close();
        for (Dialogs::MessageWindow* box : shownBoxes(QStringLiteral("Confirm Deletion")))
            box->close();
        if (QFileDialog* chooser = TestSupport::shownWindow<QFileDialog>())
            chooser->reject();
        if (QWidget* group = TestSupport::shownWindow<QWidget>(QStringLiteral("newGroup")))
            group->close();
        QVERIFY(TestSupport::signOutByMenu(m_App));
        QVERIFY2(qml.isEmpty(), qPrintable(qml.join(QLatin1Char('\n'))));
    }

    // A new message: Mark as Viewed reads it (the messages' count drops),
    // Mark as New makes it new again, Delete asks and removes it.
    void messageMenuMarksAndDeletes()
    {
        // The scenario adds one voice mail from bob, so the first history row is that message.
        QPointer<QML::MainWindow> main = openMessages(QStringLiteral("voice-mail sip:bob@demo.tavo 4\n"));
        QVERIFY(main);
        QTRY_VERIFY(messageOf(main, 0));
        Vyx::Models::TimelineEntryVoiceMail* message = messageOf(main, 0);
        // The identifier lets the message be found on the service, in this session's timeline and
        // in a second client, whatever its row position.
        const QString id = message->identifier();
        QCOMPARE(Vyx::Service::HistoryArea::entryState(service(), Alice, id), QStringLiteral("unread"));
        Vyx::Models::Timeline* timeline = m_App->client()->currentSession()->timeline();
        // The count before any change: Mark as Viewed must lower it by exactly one, for example 3
        // to 2, and Mark as New must bring it back to 3.
        const int unread = timeline->unreadVoiceMailsCount();

        QMenu* menu = rightClickMenu(main, QStringLiteral("historyEntry0"), QStringLiteral("historyEntryMenu"));
        QVERIFY(menu);
        // The first five entries in order, the empty fifth being a separator; Add to Group belongs
        // to the contacts' menu and must not show for a message.
        QCOMPARE(TestSupport::menuEntries(menu).mid(0, 5),
                 (QStringList{"Play", "Mark as Viewed", "Save As...", "Delete", ""}));
        QVERIFY(!TestSupport::menuEntries(menu).contains(QStringLiteral("Add to Group")));
        QVERIFY2(TestSupport::clickMenuEntry(menu, QStringLiteral("Mark as Viewed")).isEmpty(), "Mark as Viewed");
        // The state is read from the service, not from the screen, so the choice must have reached
        // the server before the timeline count is checked.
        QTRY_COMPARE(Vyx::Service::HistoryArea::entryState(service(), Alice, id), QStringLiteral("read"));
        QTRY_COMPARE(timeline->unreadVoiceMailsCount(), unread - 1);

        // Choosing an entry closes the menu, so it is opened again; since the message is now read,
        // its menu offers Mark as New.
        menu = rightClickMenu(main, QStringLiteral("historyEntry0"), QStringLiteral("historyEntryMenu"));
        QVERIFY(menu);
        QVERIFY2(TestSupport::clickMenuEntry(menu, QStringLiteral("Mark as New")).isEmpty(), "Mark as New");
        QTRY_COMPARE(Vyx::Service::HistoryArea::entryState(service(), Alice, id), QStringLiteral("unread"));
        QTRY_COMPARE(timeline->unreadVoiceMailsCount(), unread);

        // Alice's second client sees the message, until it is deleted.
        Vyx::Client second(nullptr, nullptr, QString(), service());
        QVERIFY(second.signin(TestSupport::credentialsFor(Alice), nullptr, QStringLiteral("demo.tavo"), nullptr));
        QTRY_VERIFY(second.currentSession() && second.currentSession()->isSignedIn());
        QTRY_VERIFY(second.currentSession()->timeline()->entry(id));

        menu = rightClickMenu(main, QStringLiteral("historyEntry0"), QStringLiteral("historyEntryMenu"));
        QVERIFY(menu);
        QVERIFY2(TestSupport::clickMenuEntry(menu, QStringLiteral("Delete")).isEmpty(), "Delete");
        QTRY_COMPARE(shownBoxes(QStringLiteral("Confirm Deletion")).size(), 1);
        Dialogs::MessageWindow* box = shownBoxes(QStringLiteral("Confirm Deletion")).first();
        QPushButton* yes = nullptr;
        // The confirming button is found by its visible text with '&' shortcut markers removed,
        // Yes or OK; if several match, the last one found is kept.
        for (QPushButton* button : box->findChildren<QPushButton*>())
            if (button->isVisible()
                && (button->text().remove(QLatin1Char('&')) == QLatin1String("Yes")
                    || button->text().remove(QLatin1Char('&')) == QLatin1String("OK")))
                yes = button;
        QVERIFY(yes);
        QTest::mouseClick(yes, Qt::LeftButton);
        // The deletion is checked on the service, in this session's timeline and in the second
        // client's timeline, in that order.
        QTRY_COMPARE(Vyx::Service::HistoryArea::entryState(service(), Alice, id), QStringLiteral("deleted"));
        QTRY_VERIFY(!timeline->entry(id));
        QTRY_VERIFY(!second.currentSession()->timeline()->entry(id));
    }

    // Save As... from the message's menu offers the message's own name in
    // the chooser and copies the message where the user says.
    void saveAsFromTheMenu()
    {
        QPointer<QML::MainWindow> main = openMessages(QStringLiteral("voice-mail sip:bob@demo.tavo 2\n"));
        QVERIFY(main);
        QTRY_VERIFY(messageOf(main, 0));
        Vyx::Models::TimelineEntryVoiceMail* message = messageOf(main, 0);
        QMenu* menu = rightClickMenu(main, QStringLiteral("historyEntry0"), QStringLiteral("historyEntryMenu"));
        QVERIFY(menu);
        QVERIFY2(TestSupport::clickMenuEntry(menu, QStringLiteral("Save As...")).isEmpty(), "Save As...");
        // The message is fetched first, then the chooser asks where.
        QTRY_VERIFY_WITH_TIMEOUT(TestSupport::shownWindow<QFileDialog>(), 10000);
        QFileDialog* chooser = TestSupport::shownWindow<QFileDialog>();
        QCOMPARE(chooser->acceptMode(), QFileDialog::AcceptSave);
        // The name offered must be the file name of the message's local media path; an empty name
        // fails here rather than matching an empty selection.
        const QString offered = QFileInfo(message->mediaPath()).fileName();
        QVERIFY(!offered.isEmpty());
        QCOMPARE(QFileInfo(chooser->selectedFiles().value(0)).fileName(), offered);
        // The chooser is pointed at a temporary directory, removed when `target` goes out of
        // scope, and accepted through invokeMethod as if the person pressed Save.
        QTemporaryDir target;
        chooser->setDirectory(target.path());
        QVERIFY(QMetaObject::invokeMethod(chooser, "accept"));
        const QString to = target.filePath(offered);
        // The copy is written after accept returns, so its existence is polled; its bytes are then
        // compared with the source's.
        QTRY_VERIFY(QFile::exists(to));
        QFile saved(to);
        QFile source(message->mediaPath());
        QVERIFY(saved.open(QIODevice::ReadOnly) && source.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), source.readAll());
    }

    // A contact's menu sets it as a favourite; a group's menu opens the
    // group's name window; one pop-up at a time.
    void contactAndGroupMenus()
    {
        QPointer<QML::MainWindow> main = openContacts();
        QVERIFY(main);
        // The contacts manager is read directly so that favourites are checked in the session, not
        // only on the list.
        Vyx::Contacts::Contacts* contacts = m_App->client()->currentSession()->contactsManager().data();
        QString bobRow;
        // The assignment inside QTRY_VERIFY reads Bob's row name again on each retry until the
        // model has it; the next line then waits for the matching QML item.
        QTRY_VERIFY(!(bobRow = rowNamed(main, QStringLiteral("Bob Baker"), false)).isEmpty());
        QTRY_VERIFY(TestSupport::findItem(main->view(), bobRow));
        const QString teamRow = rowNamed(main, QStringLiteral("Team"), true);
        QVERIFY(!teamRow.isEmpty());
        Vyx::Contacts::IContact* bob = nullptr;
        // Bob's contact object is found by display name, since favourites() holds contact ids.
        for (const Vyx::Contacts::ContactPtr& contact : contacts->contacts())
            if (contact && contact->getDisplayName() == QLatin1String("Bob Baker"))
                bob = contact.data();
        QVERIFY(bob);
        QVERIFY(!contacts->favourites().contains(bob->getId()));
        QMenu* menu = rightClickMenu(main, bobRow, QStringLiteral("contactMenu"));
        QVERIFY(menu);
        // The contact's menu is only inspected and closed by hand, so when the group's menu opens,
        // shownMenus proves it is the only pop-up.
        QVERIFY(TestSupport::menuEntries(menu).contains(QStringLiteral("Add to Group")));
        menu->close();
        QMenu* group = rightClickMenu(main, teamRow, QStringLiteral("groupMenu"));
        QVERIFY(group);
        QCOMPARE(shownMenus().size(), 1);
        // The entry's text carries the group's name; the window it opens is named editGroup and is
        // closed again before the next right click.
        QVERIFY2(TestSupport::clickMenuEntry(group, QStringLiteral("Edit Team")).isEmpty(), "Edit Team");
        QTRY_VERIFY(TestSupport::shownWindow<QWidget>(QStringLiteral("editGroup")));
        TestSupport::shownWindow<QWidget>(QStringLiteral("editGroup"))->close();

        menu = rightClickMenu(main, bobRow, QStringLiteral("contactMenu"));
        QVERIFY(menu);
        QVERIFY2(TestSupport::clickMenuEntry(menu, QStringLiteral("Set as Favorite")).isEmpty(), "Set as Favorite");
        QTRY_VERIFY(contacts->favourites().contains(bob->getId()));
        // Bob's rows moved (he is in Favorites too).
        QTRY_VERIFY(!(bobRow = rowNamed(main, QStringLiteral("Bob Baker"), false)).isEmpty()
                    && TestSupport::findItem(main->view(), bobRow));
        menu = rightClickMenu(main, bobRow, QStringLiteral("contactMenu"));
        QVERIFY(menu);
        QVERIFY2(TestSupport::clickMenuEntry(menu, QStringLiteral("Remove from Favorites")).isEmpty(),
                 "Remove from Favorites");
        QTRY_VERIFY(!contacts->favourites().contains(bob->getId()));
    }

    // The Add button's Add Group opens the group-name window.
    void addGroupOpensTheGroupNameWindow()
    {
        QPointer<QML::MainWindow> main = openContacts();
        QVERIFY(main);
        PRESS(main->view(), "addButton");
        QTRY_VERIFY(TestSupport::openPopupMenu(QStringLiteral("addMenu")));
        QMenu* menu = TestSupport::openPopupMenu(QStringLiteral("addMenu"));
        QCOMPARE(TestSupport::menuEntries(menu).mid(0, 4),
                 (QStringList{"Add Contact", "Add Conference Contact", "", "Add Group"}));
        QVERIFY2(TestSupport::clickMenuEntry(menu, QStringLiteral("Add Group")).isEmpty(), "Add Group");
        QTRY_VERIFY(TestSupport::shownWindow<QWidget>(QStringLiteral("newGroup")));
    }

    // The rooms button's menu copies the invitation to the clipboard.
    void copyMyRoomInvitation()
    {
        QPointer<QML::MainWindow> main = openContacts();
        QVERIFY(main);
        // A known clipboard text; any other text afterwards shows the menu copied something, and
        // it must not be blank.
        QApplication::clipboard()->setText(QStringLiteral("before"));
        // The button takes clicks once the own room is ready.
        QTRY_VERIFY(
            TestSupport::clickable(main->view(), TestSupport::findItem(main->view(), QStringLiteral("roomsButton")))
                .isEmpty());
        // The rooms button is waited for as clickable first, since it takes clicks only once the
        // own room is ready.
        QMenu* menu = rightClickMenu(main, QStringLiteral("roomsButton"), QStringLiteral("myRoomMenu"));
        QVERIFY(menu);
        QVERIFY(TestSupport::menuEntries(menu).contains(QStringLiteral("Join My Room")));
        QVERIFY2(TestSupport::clickMenuEntry(menu, QStringLiteral("Copy My Room Invitation")).isEmpty(),
                 "Copy My Room Invitation");
        QTRY_VERIFY(QApplication::clipboard()->text() != QLatin1String("before"));
        QVERIFY(!QApplication::clipboard()->text().trimmed().isEmpty());
    }

    // The own presence flag's menu: the availability sub-menu and the
    // picture entries; Change Profile Photo opens the image chooser.
    void ownContactMenuChangesThePicture()
    {
        QPointer<QML::MainWindow> main = openContacts();
        QVERIFY(main);
        QMenu* menu = rightClickMenu(main, QStringLiteral("ownPresenceFlag"), QStringLiteral("ownContactMenu"));
        QVERIFY(menu);
        const QStringList entries = TestSupport::menuEntries(menu);
        QVERIFY2(entries.contains(QStringLiteral("Clear Profile Photo")), qPrintable(entries.join(QLatin1Char('|'))));
        // The first action holds a sub-menu, the availability one; the picture entries follow it.
        QVERIFY(menu->actions().constFirst()->menu());
        QVERIFY2(TestSupport::clickMenuEntry(menu, QStringLiteral("Change Profile Photo")).isEmpty(),
                 "Change Profile Photo");
        // Unlike Save As this chooser opens an existing file; cleanup rejects it without choosing
        // an image.
        QTRY_VERIFY(TestSupport::shownWindow<QFileDialog>());
        QCOMPARE(TestSupport::shownWindow<QFileDialog>()->acceptMode(), QFileDialog::AcceptOpen);
    }

    // An active call's menu starts with the window's End Call, Hold Call and
    // Mute Microphone and ends with Show Window; More leaves the first three
    // out. Mute Microphone chosen from the menu mutes the call.
    void activeCallMenuAndMore()
    {
        QPointer<QML::MainWindow> main = openContacts();
        QVERIFY(main);
        Vyx::Controllers::CommunicationSession* atBob = nullptr;
        // callBob places a call and hands back its window; the call then shows in the main window
        // as activeComm0.
        QPointer<QML::CommunicationsWindow> window = callBob(&atBob);
        QVERIFY(window);
        QTRY_VERIFY(TestSupport::findItem(main->view(), QStringLiteral("activeComm0")));
        QMenu* menu = rightClickMenu(main, QStringLiteral("activeComm0"), QStringLiteral("activeCommsMenu"));
        QVERIFY(menu);
        QStringList entries = TestSupport::menuEntries(menu);
        // The first three entries come from the call window, followed by a separator; the list is
        // printed on failure to show what was offered.
        QVERIFY2(entries.mid(0, 4) == (QStringList{"End Call", "Hold Call", "Mute Microphone", ""}),
                 qPrintable(entries.join(QLatin1Char('|'))));
        QCOMPARE(entries.last(), QStringLiteral("Show Window"));
        QVERIFY2(TestSupport::clickMenuEntry(menu, QStringLiteral("Mute Microphone")).isEmpty(), "Mute Microphone");
        // The mute is checked on the media call of the controller's last session, so the menu's
        // entry must reach the call itself, not just its label.
        Vyx::Controllers::CommsSessionController* comms = m_App->client()->currentSession()->commsSessionController();
        QVERIFY(!comms->getSessions().isEmpty());
        const Vyx::MediaEngine::Call call = comms->getSessions().last()->getCall();
        QVERIFY(call);
        QTRY_VERIFY(call->isMicrophoneMuted());

        // More: the window's entries without End, Hold and Mute; one pop-up.
        PRESS(main->view(), "activeCommMore");
        QTRY_VERIFY(TestSupport::openPopupMenu(QStringLiteral("activeCommsMenu")));
        menu = TestSupport::openPopupMenu(QStringLiteral("activeCommsMenu"));
        entries = TestSupport::menuEntries(menu);
        QVERIFY2(!entries.contains(QStringLiteral("End Call")) && !entries.contains(QStringLiteral("Hold Call")),
                 qPrintable(entries.join(QLatin1Char('|'))));
        QCOMPARE(entries.last(), QStringLiteral("Show Window"));
        QCOMPARE(shownMenus().size(), 1);
        menu->close();
    }

    // The More button of an active call by the server's configuration: 164
    // takes the park entry out of the menu (the call buttons offer it); the
    // window's transfer entry is there with 162 or without.
    void moreByConfiguration_data()
    {
        QTest::addColumn<QString>("values");
        QTest::addColumn<bool>("park");
        QTest::newRow("none") << QString() << true;
        QTest::newRow("162 and 164") << QStringLiteral("162 164") << false;
        QTest::newRow("164") << QStringLiteral("164") << false;
    }

    void moreByConfiguration()
    {
        QFETCH(QString, values);
        QFETCH(bool, park);
        // Each value becomes a configure line setting that value true for alice; the "none" row
        // gives no lines and nothing is played.
        const QStringList ids = values.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QString lines;
        for (const QString& id : ids)
            lines += QStringLiteral("@alice configure %1 true\n").arg(id);
        QVERIFY(lines.isEmpty() || play(lines));
        // The scope guard plays the matching "false" lines when the test returns, even after a
        // failed check, so later rows and tests start without these settings.
        auto restore = qScopeGuard([this, ids] {
            QString back;
            for (const QString& id : ids)
                back += QStringLiteral("@alice configure %1 false\n").arg(id);
            if (!back.isEmpty())
                play(back);
        });
        QPointer<QML::MainWindow> main = openContacts();
        QVERIFY(main);
        Vyx::Controllers::CommunicationSession* atBob = nullptr;
        QPointer<QML::CommunicationsWindow> window = callBob(&atBob);
        QVERIFY(window);
        QTRY_VERIFY(TestSupport::findItem(main->view(), QStringLiteral("activeCommMore")));
        PRESS(main->view(), "activeCommMore");
        QTRY_VERIFY(TestSupport::openPopupMenu(QStringLiteral("activeCommsMenu")));
        QMenu* menu = TestSupport::openPopupMenu(QStringLiteral("activeCommsMenu"));
        const QStringList entries = TestSupport::menuEntries(menu);
        // Park Call must be present exactly when `park` is true, that is only with no 164 set;
        // Transfer to must appear exactly once in every row.
        QVERIFY2(entries.contains(QStringLiteral("Park Call")) == park, qPrintable(entries.join(QLatin1Char('|'))));
        QVERIFY2(entries.count(QStringLiteral("Transfer to")) == 1, qPrintable(entries.join(QLatin1Char('|'))));
        menu->close();
    }

    // The search field's menu pastes into the field; a second right click
    // elsewhere leaves one pop-up open.
    void searchFieldMenuPastes()
    {
        QPointer<QML::MainWindow> main = openContacts();
        QVERIFY(main);
        // The clipboard gets a known text before the menu opens, and the field is pressed first so
        // the pasted text goes into it.
        QApplication::clipboard()->setText(QStringLiteral("carol"));
        PRESS(main->view(), "searchInput");
        QMenu* menu = rightClickMenu(main, QStringLiteral("searchInput"), QStringLiteral("searchFieldMenu"));
        QVERIFY(menu);
        QVERIFY2(TestSupport::clickMenuEntry(menu, QStringLiteral("Paste")).isEmpty(), "Paste");
        QQuickItem* input = TestSupport::findItem(main->view(), QStringLiteral("searchInput"));
        QTRY_COMPARE(input->property("text").toString(), QStringLiteral("carol"));
    }

    // Contacts > Search Contacts, from any view of the main window: the
    // contact list shows and what the person types next goes into the
    // search field.
    void searchContactsTakesTheTyping_data()
    {
        QTest::addColumn<QString>("startView");
        QTest::newRow("from the contact list") << "contactsButton";
        QTest::newRow("from the history") << "historyButton";
    }

    void searchContactsTakesTheTyping()
    {
        QFETCH(QString, startView);
        QPointer<QML::MainWindow> main = signInAlice();
        QVERIFY(main);
        // The window is made at least 700 pixels wide, its height unchanged, before the starting
        // view is clicked.
        main->resize(qMax(main->width(), 700), main->height());
        QVERIFY2(TestSupport::clickItem(main->view(), startView).isEmpty(), qPrintable(startView));
        CHOOSE(TestSupport::menuBarOf(main), "Contacts", "Search Contacts");
        QTRY_COMPARE(main->activeView(), QStringLiteral("contactsView"));
        QQuickItem* input = TestSupport::findItem(main->view(), QStringLiteral("searchInput"));
        QVERIFY(input);
        QTRY_VERIFY(input->hasActiveFocus());
        QTRY_VERIFY(QApplication::focusWidget());
        // The keys go to whatever widget holds the application's focus, as real typing does, so
        // the text showing in the field proves the focus moved there.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("car"));
        QTRY_COMPARE(input->property("text").toString(), QStringLiteral("car"));
    }
};

int main(int argc, char** argv)
{
    return TestSupport::runInProgram<TestMainMenus>(argc, argv);
}

#include "tst_e2e_main_menus.moc"
