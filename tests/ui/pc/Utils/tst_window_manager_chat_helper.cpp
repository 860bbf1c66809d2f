// The chat helper against the embedded service: each room-join refusal
// shows its prompt or box (the password prompt once per failure, however
// often the chat's window and notifications were set up), the prompt
// answered by keys and buttons, room configuration and deletion round
// trips, the owner-only error boxes, member lists, and the notification
// rules with the incoming-message sound.
#include "Dialogs/configure_room.h"
#include "Dialogs/delete_room_dialog.h"
#include "Dialogs/message_window.h"
#include "Models/Chat/message_model.h"
#include "Notifications/notification_manager.h"
#include "Providers/Factory/factory.h"
#include "Utils/Windows/chat_room_actions.h"
#include "Utils/Windows/communications_window_manager.h"
#include "Utils/Windows/window_manager_chat_helper.h"
#include "Widgets/Conference/xmpp_password_dialog.h"
#include "Widgets/Notifications/communication_notification.h"
#include "application/ApplicationInfo.h"
#include "libqml/components/communicationswindow/communications_chat_pane.h"
#include "libqml/components/communicationswindow/communications_window.h"
#include "libqml/qml_types.h"
#include "libqml/style/qml_style.h"

#include "demo_credentials.h"

#include <Vyx/Client.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Controllers/XmppChat.h>
#include <Vyx/Controllers/XmppChatController.h>
#include <Vyx/MediaEngine/MediaHandlerBase.h>
#include <Vyx/MediaEngine/Sound.h>
#include <Vyx/Models/Smileys.h>
#include <Vyx/Service/Areas/ChatsArea.h>
#include <Vyx/Service/Clock.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Service/World.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Settings.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QLineEdit>
#include <QMenu>
#include <QAbstractItemModelTester>
#include <QAbstractItemView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using Utils::CommunicationsWindowManager;
using Utils::WindowManagerChatHelper;
using Vyx::Controllers::CommunicationSession;
using Vyx::Controllers::XmppChat;
using Vyx::Controllers::XmppChatController;
using Vyx::Sessions::SessionManagerBase;
using Widgets::Conference::XmppPasswordDialog;

namespace {

// Counts every start of a CountingSound. init() resets it, and notificationRules reads it before
// and after a notification to see how many sounds that one call played.
int g_SoundsStarted = 0;

// A sound that plays nothing. start only adds one to g_SoundsStarted and reports success,
// isPlaying is always false and stop does nothing, so no audio device is needed and each start is
// counted.
class CountingSound : public Vyx::MediaEngine::ISound
{
public:
    bool start(bool) override
    {
        ++g_SoundsStarted;
        return true;
    }
    bool isPlaying() const override { return false; }
    void stop() override {}
};

// Handed to MediaHandlerBase in makeManager. Every sound it creates is a new CountingSound
// whatever file name is asked for, so every sound the engine starts goes through the counter.
class CountingFactory : public Vyx::MediaEngine::ISoundFactory
{
public:
    Vyx::MediaEngine::ISound* createSound(const QString&) override { return new CountingSound; }
};

// Returns the top-level widgets of type T that are visible at the moment of the call. Hidden ones,
// or closed ones waiting for deletion, are skipped, so a count of zero means nothing of that kind
// is on screen.
template <typename T>
QList<T*> shown()
{
    QList<T*> out;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* typed = qobject_cast<T*>(widget))
            if (typed->isVisible())
                out.append(typed);
    return out;
}

// Clicks the child button with this object name after checking that it exists and is enabled. A
// QVERIFY failure inside this void helper records the failure and returns from the helper only;
// the calling test carries on.
void click(QWidget* window, const char* name)
{
    auto* button = window->findChild<QAbstractButton*>(QLatin1String(name));
    QVERIFY2(button, name);
    QVERIFY(button->isEnabled());
    // A radio button or check box takes the click on its mark.
    if (qobject_cast<QPushButton*>(button))
        QTest::mouseClick(button, Qt::LeftButton);
    else
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(6, button->height() / 2));
}

} // namespace

// Each test function, and each data row, gets a fresh notification manager, clock and service from
// init(). It signs in demo users, builds the window manager through makeManager, and cleanup()
// destroys everything in dependency order.
class TestWindowManagerChatHelper : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before all tests. It points user settings at the temporary folder and loads
    // resources, QML types and the one style that every window and notification shares.
    void initTestCase();
    void init();
    void cleanup();
    void roomJoinErrorKinds_data();
    void roomJoinErrorKinds();
    void passwordPromptOncePerFailure();
    void passwordPromptCancelledEndsTheRoom();
    void configurationRoundTrip();
    void newRoomConfiguredOnCreation_data();
    void newRoomConfiguredOnCreation();
    void ownerOnlyErrorBoxes_data();
    void ownerOnlyErrorBoxes();
    void deletionRoundTrip_data();
    void deletionRoundTrip();
    void memberListWithoutWindowIsOnlyLogged();
    void notificationRules_data();
    void notificationRules();
    void failedToAddContactsBox();
    void callNotPlacedBox_data();
    void callNotPlacedBox();
    void memberRemovalByCheckMarks_data();
    void memberRemovalByCheckMarks();
    void roomMenuEntries_data();
    void roomMenuEntries();
    void roomMenuSlotsNeedAnAction();
    void roomMenuChoicesReachTheRoom_data();
    void roomMenuChoicesReachTheRoom();
    void emoticonModelReachesTheChats_data();
    void emoticonModelReachesTheChats();

private:
    // Makes a new client on the shared embedded service and signs the user in. Returns null when
    // signin refuses or when the session is not signed in once the scheduler has run idle.
    SessionManagerBase* signIn(const QString& user);
    // Needs a session already signed in by signIn. The optional emoticon model pointer goes
    // unchanged to the manager's Initialize.
    void makeManager(SessionManagerBase* session, Vyx::Models::SmileysPtr* smileys = nullptr);
    // Runs every queued service task, then flushes deferred deletions, so windows closed by a
    // reply are really gone before the next check. Tests call it between an action and its
    // assertions.
    void settle()
    {
        m_Service->scheduler()->runUntilIdle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The helper belongs to m_Manager, so it is only reachable between makeManager and cleanup.
    WindowManagerChatHelper* helper() const { return m_Manager->chatHelper(); }
    XmppChatController* chats(SessionManagerBase* session) const { return session->xmppChatController(); }
    static void closeAll();

    // Holds the user settings for the whole run, so the tests never read or write the user's real
    // settings.
    QTemporaryDir m_Folder;
    QML::Style* m_Style = nullptr;
    // The media engine whose sound factory counts starts. makeManager replaces it, and cleanup
    // resets it after the manager is gone.
    std::unique_ptr<Vyx::MediaEngine::MediaHandlerBase> m_Media;
    NotificationManager* m_Notifications = nullptr;
    CommunicationsWindowManager* m_Manager = nullptr;
    Providers::Factory* m_Factory = nullptr;
    // Service time moves only when the test moves it, so nothing depends on the wall clock.
    Vyx::Service::ManualClock* m_Clock = nullptr;
    Vyx::Service::Service* m_Service = nullptr;
    // Every client made by signIn. cleanup deletes them after the manager and before the service
    // they talk to.
    QList<Vyx::Client*> m_Clients;
};

void TestWindowManagerChatHelper::initTestCase()
{
    // The settings path must be set before any Settings object is built, or the first one would
    // read the default location.
    QVERIFY(m_Folder.isValid());
    Vyx::Settings::setPath(Vyx::Settings::User, m_Folder.path());
    ApplicationInfo::initResources();
    registerQmlTypes();
    m_Style = new QML::Style(this);
}

void TestWindowManagerChatHelper::init()
{
    g_SoundsStarted = 0;
    // deletionRoundTrip and ownerOnlyErrorBoxes write this setting. Removing it gives each test
    // the default confirmation behaviour.
    Vyx::Settings(Vyx::Settings::User).remove(QStringLiteral("settings/confirmations/deleteChatRoom"));
    m_Notifications = new NotificationManager(m_Style);
    // A fixed 1280 by 800 area, so where notifications go does not depend on the real desktop.
    m_Notifications->setAreaSource([] { return QRect(0, 0, 1280, 800); });
    m_Clock = new Vyx::Service::ManualClock(this);
    // Built-in demo data with immediate timing. Replies are queued on the scheduler and run by
    // runUntilIdle (see settle) rather than by timers.
    m_Service = new Vyx::Service::Service(Vyx::Service::DemoData::builtIn(), Vyx::Service::Timing::immediate(), nullptr,
                                          m_Clock);
}

// Closes every application window and message box left open by a test, then flushes deferred
// deletions so none of them reach the next test.
void TestWindowManagerChatHelper::closeAll()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<Widgets::Window*>(widget) || qobject_cast<Dialogs::MessageWindow*>(widget))
            widget->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Order matters. Windows close first, then the factory and the manager that owns the helper, then
// notifications, then the clients, and last the service and clock that the clients use.
void TestWindowManagerChatHelper::cleanup()
{
    closeAll();
    delete m_Factory;
    m_Factory = nullptr;
    delete m_Manager;
    m_Manager = nullptr;
    delete m_Notifications;
    m_Notifications = nullptr;
    qDeleteAll(m_Clients);
    m_Clients.clear();
    delete m_Service;
    m_Service = nullptr;
    delete m_Clock;
    m_Clock = nullptr;
    m_Media.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

SessionManagerBase* TestWindowManagerChatHelper::signIn(const QString& user)
{
    // Appended before signing in, so cleanup deletes the client even when sign-in fails.
    auto* client = new Vyx::Client(nullptr, nullptr, QString(), m_Service);
    m_Clients.append(client);
    if (!client->signin(TestSupport::credentialsFor(user), nullptr, QStringLiteral("demo.tavo"), nullptr))
        return nullptr;
    // Runs the whole sign-in exchange with the service before the session is read.
    m_Service->scheduler()->runUntilIdle();
    SessionManagerBase* session = client->currentSession();
    return session && session->isSignedIn() ? session : nullptr;
}

// Builds the system under test for one session. The manager and the factory share the
// notifications, the session's contacts manager and the style, and the factory also gets the
// manager.
void TestWindowManagerChatHelper::makeManager(SessionManagerBase* session, Vyx::Models::SmileysPtr* smileys)
{
    // After the sign-in, whose client brings the media engine of its own:
    // the sounds are counted here.
    m_Media.reset(new Vyx::MediaEngine::MediaHandlerBase(std::make_unique<CountingFactory>(), nullptr));
    m_Manager = new CommunicationsWindowManager(m_Notifications, session->contactsManager(), nullptr,
                                                Utils::WindowContext(nullptr, m_Style));
    m_Factory = new Providers::Factory(session, session->contactsManager(), m_Manager, nullptr,
                                       Utils::WindowContext(nullptr, m_Style));
    // Binds the manager to the session and factory. If it fails, the failure is recorded here and
    // the caller still continues.
    QVERIFY(m_Manager->Initialize(session, m_Factory, smileys));
}

// Each row gives the room's local part, the password sent with the join, the expected prompt
// reason, and the expected box title and text. An empty prompt or title means none may show. For
// example, "secret" with "guess" expects the "Incorrect password" prompt, while "lobby" expects
// nothing.
void TestWindowManagerChatHelper::roomJoinErrorKinds_data()
{
    QTest::addColumn<QString>("room");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("promptText");
    QTest::addColumn<QString>("boxTitle");
    QTest::addColumn<QString>("boxText");

    QTest::newRow("password required") << "secret"
                                       << ""
                                       << "A password is required to enter this room"
                                       << ""
                                       << "";
    QTest::newRow("incorrect password") << "secret"
                                        << "guess"
                                        << "Incorrect password"
                                        << ""
                                        << "";
    QTest::newRow("members only") << "board"
                                  << ""
                                  << ""
                                  << "Private Room"
                                  << "This private room is restricted to members only. Since you are not a member "
                                     "of this room, you are not able to join.";
    QTest::newRow("banned") << "quiet"
                            << ""
                            << ""
                            << "Error joining room"
                            << "You are banned from the room and cannot join";
    QTest::newRow("entered") << "lobby"
                             << ""
                             << ""
                             << ""
                             << "";
}

void TestWindowManagerChatHelper::roomJoinErrorKinds()
{
    QFETCH(QString, room);
    QFETCH(QString, password);
    QFETCH(QString, promptText);
    QFETCH(QString, boxTitle);
    QFETCH(QString, boxText);
    SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    QVERIFY(alice);
    makeManager(alice);
    const QString jid = room + QStringLiteral("@conference.demo.tavo");
    // A QPointer, so the checks below can tell whether a final refusal deleted the chat.
    QPointer<XmppChat> chat = chats(alice)->joinRoom(jid, password);
    QVERIFY(chat);
    // The room's window exists right after joinRoom, before settle runs the service's reply. Each
    // refusal is therefore handled with the window already open.
    QVERIFY(m_Manager->findWindow(alice->commsSessionController()->getSessions().first()));
    settle();

    const QList<XmppPasswordDialog*> prompts = shown<XmppPasswordDialog>();
    const QList<Dialogs::MessageWindow*> boxes = shown<Dialogs::MessageWindow>();
    // At most one prompt and one box per refusal, never a second copy.
    QCOMPARE(prompts.size(), promptText.isEmpty() ? 0 : 1);
    QCOMPARE(boxes.size(), boxTitle.isEmpty() ? 0 : 1);
    if (!promptText.isEmpty()) {
        QCOMPARE(prompts.first()->findChild<QLabel*>(QStringLiteral("reasonText"))->text(), promptText);
        QCOMPARE(prompts.first()->windowTitle(), jid);
    }
    if (!boxTitle.isEmpty()) {
        QCOMPARE(boxes.first()->windowTitle(), boxTitle);
        QCOMPARE(boxes.first()->text(), boxText);
        // Every refusal shown in a box uses the warning icon. The owner-only boxes, by contrast,
        // are critical.
        QCOMPARE(boxes.first()->iconType(), int(Dialogs::MessageWindow::Warning));
    }
    // Entered, or waiting for the password; refused for good, the room's
    // session and window are gone.
    if (boxTitle.isEmpty()) {
        QVERIFY(chat);
        // Waiting for a password leaves the chat Idle; entering the room makes it Active.
        QCOMPARE(chat->getState(), int(promptText.isEmpty() ? XmppChat::Active : XmppChat::Idle));
    } else {
        QVERIFY(!chat);
        QVERIFY(alice->commsSessionController()->getSessions().isEmpty());
    }
}

// The password prompt must appear once per failed attempt, even after the chat's window was set up
// twice and three notifications were shown and dismissed.
void TestWindowManagerChatHelper::passwordPromptOncePerFailure()
{
    SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    QVERIFY(alice);
    makeManager(alice);
    const QString jid = QStringLiteral("secret@conference.demo.tavo");
    // No password is sent, so the first reply is the "required" refusal. The chat stays alive
    // throughout, which is why a raw pointer is kept.
    XmppChat* chat = chats(alice)->joinRoom(jid);
    CommunicationSession* session = alice->commsSessionController()->getSessions().first();
    QML::CommunicationsWindow* window = m_Manager->findWindow(session);
    QVERIFY(window);
    // The window bound again, and notifications shown and dismissed: still
    // one prompt per failure.
    QVERIFY(helper()->setupChat(window, session));
    for (int i = 0; i < 3; ++i) {
        helper()->showChatNotification(session, m_Notifications, window);
        m_Notifications->removeNotifications();
    }
    // Settling only after all the set-ups, so the refusal arrives with every binding in place.
    settle();
    QCOMPARE(shown<XmppPasswordDialog>().size(), 1);

    // A wrong password typed and sent: one new prompt, telling so.
    XmppPasswordDialog* prompt = shown<XmppPasswordDialog>().first();
    auto* field = prompt->findChild<QLineEdit*>(QStringLiteral("passwordField"));
    QVERIFY(field);
    // OK stays disabled while the password field is empty.
    QVERIFY(!prompt->findChild<QPushButton*>(QStringLiteral("okButton"))->isEnabled());
    QTest::keyClicks(field, QStringLiteral("guess"));
    click(prompt, "okButton");
    settle();
    // The failed attempt replaces the prompt: still exactly one, now showing the new reason.
    QCOMPARE(shown<XmppPasswordDialog>().size(), 1);
    prompt = shown<XmppPasswordDialog>().first();
    QCOMPARE(prompt->findChild<QLabel*>(QStringLiteral("reasonText"))->text(), QStringLiteral("Incorrect password"));

    // The right one, ended with Return: the room is entered.
    QTest::keyClicks(prompt->findChild<QLineEdit*>(QStringLiteral("passwordField")), QStringLiteral("sesame"));
    // Return in the field sends the password just as OK does.
    QTest::keyClick(prompt->findChild<QLineEdit*>(QStringLiteral("passwordField")), Qt::Key_Return);
    settle();
    QCOMPARE(shown<XmppPasswordDialog>().size(), 0);
    QCOMPARE(chat->getState(), int(XmppChat::Active));
}

// Cancelling the prompt gives up the room: its session is removed and the chat object is deleted.
void TestWindowManagerChatHelper::passwordPromptCancelledEndsTheRoom()
{
    SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    QVERIFY(alice);
    makeManager(alice);
    QPointer<XmppChat> chat = chats(alice)->joinRoom(QStringLiteral("secret@conference.demo.tavo"));
    settle();
    QCOMPARE(shown<XmppPasswordDialog>().size(), 1);
    click(shown<XmppPasswordDialog>().first(), "cancelButton");
    settle();
    QCOMPARE(shown<XmppPasswordDialog>().size(), 0);
    QVERIFY(alice->commsSessionController()->getSessions().isEmpty());
    QVERIFY(!chat);
}

// Alice edits an existing room. The configuration window opens with the members from the service,
// a second request reuses that window, and saving writes the name to the service and closes the
// window.
void TestWindowManagerChatHelper::configurationRoundTrip()
{
    SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    QVERIFY(alice);
    makeManager(alice);
    const QString jid = QStringLiteral("lobby@conference.demo.tavo");
    chats(alice)->requestRoomConfiguration(jid);
    settle();
    QCOMPARE(shown<Dialogs::ConfigureRoom>().size(), 1);
    Dialogs::ConfigureRoom* window = helper()->configurationWindow(jid);
    QVERIFY(window);
    QVERIFY(!window->createMode());
    // The members came from the service.
    // The lobby is public: its members show once it is made private.
    auto* members = window->findChild<QAbstractItemView*>(QStringLiteral("membersList"));
    // While the room is public, the member list has no model at all.
    QVERIFY(members && !members->model());
    click(window, "privateRoomButton");
    // Switching to private attaches the member model, which already holds the one member that came
    // from the service.
    QVERIFY(members->model());
    QCOMPARE(members->model()->rowCount(), 1);
    // A member with a contact shows by the contact's name.
    QCOMPARE(members->model()->index(0, 0).data().toString(), QStringLiteral("Alice Archer"));

    // A second request raises the same window.
    chats(alice)->requestRoomConfiguration(jid);
    settle();
    QCOMPARE(shown<Dialogs::ConfigureRoom>().size(), 1);
    // Windows are looked up by the room address, so a repeated request returns the same object.
    QCOMPARE(helper()->configurationWindow(jid), window);

    auto* name = window->findChild<QLineEdit*>(QStringLiteral("nameEdit"));
    QVERIFY(name);
    QCOMPARE(name->text(), QStringLiteral("Lobby"));
    // Selecting all first makes the typing replace "Lobby" instead of adding to it.
    name->selectAll();
    // The markup-like name must reach the service exactly as typed.
    QTest::keyClicks(name, QStringLiteral("Town <Square>"));
    QSignalSpy configured(helper(), &WindowManagerChatHelper::roomConfigured);
    // projectRoomCreated is for new rooms only, so it must stay silent when an existing room is
    // edited.
    QSignalSpy created(helper(), &WindowManagerChatHelper::projectRoomCreated);
    click(window, "editButton");
    settle();
    QCOMPARE(configured.size(), 1);
    QCOMPARE(created.size(), 0);
    QCOMPARE(Vyx::Service::ChatsArea::findRoom(m_Service, jid)->data.value(QStringLiteral("name")).toString(),
             QStringLiteral("Town <Square>"));
    // After saving, the helper drops its record of the window and the window is no longer shown.
    QVERIFY(!helper()->configurationWindow(jid));
    QCOMPARE(shown<Dialogs::ConfigureRoom>().size(), 0);
}

// Whether the creation window is finished with Create or with Cancel.
void TestWindowManagerChatHelper::newRoomConfiguredOnCreation_data()
{
    QTest::addColumn<bool>("accept");
    QTest::newRow("created") << true;
    QTest::newRow("cancelled") << false;
}

// Joining "team" opens the configuration window in create mode. Create activates the room under
// the typed name and emits projectRoomCreated once; Cancel deletes the chat and removes its
// session.
void TestWindowManagerChatHelper::newRoomConfiguredOnCreation()
{
    QFETCH(bool, accept);
    SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    QVERIFY(alice);
    makeManager(alice);
    const QString jid = QStringLiteral("team@conference.demo.tavo");
    QPointer<XmppChat> chat = chats(alice)->joinRoom(jid);
    // The spy is attached before any service reply runs, so no emission can be missed.
    QSignalSpy created(helper(), &WindowManagerChatHelper::projectRoomCreated);
    settle();
    Dialogs::ConfigureRoom* window = helper()->configurationWindow(jid);
    QVERIFY(window && window->isVisible());
    QVERIFY(window->createMode());
    // A new room has no members to remove yet.
    QVERIFY(!window->findChild<QWidget*>(QStringLiteral("membersWidget"))->isVisible());
    if (accept)
        QTest::keyClicks(window->findChild<QLineEdit*>(QStringLiteral("nameEdit")), QStringLiteral("Team"));
    click(window, accept ? "createButton" : "cancelButton");
    settle();
    QCOMPARE(created.size(), accept ? 1 : 0);
    if (accept) {
        QVERIFY(chat);
        QCOMPARE(chat->getState(), int(XmppChat::Active));
        // The room's state on the service becomes "active" once the creation form is sent.
        QCOMPARE(Vyx::Service::ChatsArea::findRoom(m_Service, jid)->state, QStringLiteral("active"));
        // History is on for a new room: the size is the server's (value 65 of
        // the demo configuration: 20 messages).
        QCOMPARE(Vyx::Service::ChatsArea::findRoom(m_Service, jid)->data.value(QStringLiteral("historyFetch")).toInt(),
                 20);
        QCOMPARE(Vyx::Service::ChatsArea::findRoom(m_Service, jid)->data.value(QStringLiteral("name")).toString(),
                 QStringLiteral("Team"));
    } else {
        QVERIFY(!chat);
        QVERIFY(alice->commsSessionController()->getSessions().isEmpty());
    }
}

// Each row names the owner-only action Bob tries on the lobby, with the title and text of the box
// expected.
void TestWindowManagerChatHelper::ownerOnlyErrorBoxes_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::newRow("edit") << "edit"
                          << "Error Editing Room"
                          << "You are not the owner of this room. Only the owner can edit the room.";
    QTest::newRow("delete") << "delete"
                            << "Error Deleting Room"
                            << "You are not the owner of this room. Only the owner can delete the room.";
}

// Bob is not the lobby's owner. Both editing and deleting end in one critical box, and the room
// stays on the service.
void TestWindowManagerChatHelper::ownerOnlyErrorBoxes()
{
    QFETCH(QString, what);
    QFETCH(QString, title);
    QFETCH(QString, text);
    SessionManagerBase* bob = signIn(QStringLiteral("bob@demo.tavo"));
    QVERIFY(bob);
    makeManager(bob);
    // With confirmation off, deleting goes straight to the service, so the refusal box shows
    // instead of the confirmation dialog.
    Vyx::Settings(Vyx::Settings::User).setValue(QStringLiteral("settings/confirmations/deleteChatRoom"), false);
    const QString jid = QStringLiteral("lobby@conference.demo.tavo");
    if (what == QLatin1String("edit"))
        chats(bob)->requestRoomConfiguration(jid);
    else
        helper()->deleteRoom(jid, QStringLiteral("Lobby"));
    settle();
    const QList<Dialogs::MessageWindow*> boxes = shown<Dialogs::MessageWindow>();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first()->windowTitle(), title);
    QCOMPARE(boxes.first()->text(), text);
    QCOMPARE(boxes.first()->iconType(), int(Dialogs::MessageWindow::Critical));
    QVERIFY(Vyx::Service::ChatsArea::findRoom(m_Service, jid));
    // Critical boxes go with the helper.
    QPointer<Dialogs::MessageWindow> box = boxes.first();
    delete m_Factory;
    // The factory is deleted before the manager, in the same order cleanup uses.
    m_Factory = nullptr;
    delete m_Manager;
    m_Manager = nullptr;
    QTRY_VERIFY(!box || !box->isVisible());
}

// confirm is the setting for asking before deletion, and pressDelete is the answer given in the
// dialog. "cancelled" keeps the room; the other two rows delete it.
void TestWindowManagerChatHelper::deletionRoundTrip_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<bool>("pressDelete");
    QTest::newRow("confirmed") << true << true;
    QTest::newRow("cancelled") << true << false;
    QTest::newRow("without asking") << false << false;
}

void TestWindowManagerChatHelper::deletionRoundTrip()
{
    QFETCH(bool, confirm);
    QFETCH(bool, pressDelete);
    // Written before anyone signs in or the manager is built, so the whole row runs under this
    // choice.
    Vyx::Settings(Vyx::Settings::User).setValue(QStringLiteral("settings/confirmations/deleteChatRoom"), confirm);
    SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    SessionManagerBase* bob = signIn(QStringLiteral("bob@demo.tavo"));
    QVERIFY(alice && bob);
    makeManager(alice);
    const QString jid = QStringLiteral("lobby@conference.demo.tavo");
    // Bob joins too, so the test can check that deleting the room also closes another member's
    // chat.
    XmppChat* atBob = chats(bob)->joinRoom(jid);
    settle();
    // The spy is attached after settle, so it counts only closes caused by the deletion.
    QSignalSpy bobClosed(atBob, &Vyx::Controllers::ChatInterface::closed);

    helper()->deleteRoom(jid, QStringLiteral("Lobby"));
    settle();
    // For example, confirmed (true, true) gives true, cancelled (true, false) gives false, and
    // without asking (false, false) gives true.
    const bool deleted = !confirm || pressDelete;
    if (confirm) {
        QCOMPARE(shown<Dialogs::DeleteRoomDialog>().size(), 1);
        Dialogs::DeleteRoomDialog* question = shown<Dialogs::DeleteRoomDialog>().first();
        QVERIFY(question->findChild<QLabel*>(QStringLiteral("label"))
                    ->text()
                    .contains(QStringLiteral("Are you sure you want to delete Lobby?")));
        // yesButton deletes the room and noButton keeps it.
        click(question, pressDelete ? "yesButton" : "noButton");
        settle();
        QCOMPARE(shown<Dialogs::DeleteRoomDialog>().size(), 0);
    } else {
        QCOMPARE(shown<Dialogs::DeleteRoomDialog>().size(), 0);
    }
    QCOMPARE(Vyx::Service::ChatsArea::findRoom(m_Service, jid) == nullptr, deleted);
    QCOMPARE(bobClosed.size(), deleted ? 1 : 0);
    // Alice owns the lobby, so no error box appears whichever way the row goes.
    QCOMPARE(shown<Dialogs::MessageWindow>().size(), 0);
}

// Member lists that arrive with no configuration window open are only logged. Neither the real
// reply for the lobby nor a direct call for a made-up room opens a window or a box.
void TestWindowManagerChatHelper::memberListWithoutWindowIsOnlyLogged()
{
    SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    QVERIFY(alice);
    makeManager(alice);
    chats(alice)->requestRoomMembers(QStringLiteral("lobby@conference.demo.tavo"));
    // A direct call with an odd room address and member entry. It must not create a window for
    // that address either.
    helper()->onMemberListReceived(QStringLiteral("<b>x</b>@conference.demo.tavo"), {QStringLiteral("\x01")});
    settle();
    QVERIFY(!helper()->configurationWindow(QStringLiteral("lobby@conference.demo.tavo")));
    QCOMPARE(shown<Dialogs::ConfigureRoom>().size(), 0);
    QCOMPARE(shown<Dialogs::MessageWindow>().size(), 0);
}

// Rows give whether the chat is a group, its latest message (empty for none), and whether a chat
// notification with one sound is expected. A one-to-one chat needs a message; a group does not; a
// share invitation never notifies.
void TestWindowManagerChatHelper::notificationRules_data()
{
    QTest::addColumn<bool>("group");
    QTest::addColumn<QString>("latest");
    QTest::addColumn<bool>("notified");

    QTest::newRow("one-to-one with a message") << false << "Hello" << true;
    QTest::newRow("one-to-one without message") << false << "" << false;
    QTest::newRow("group without message") << true << "" << true;
    QTest::newRow("share invitation") << false << "<share-invitation id='7'/>" << false;
    QTest::newRow("share invitation in a group") << true << "<share-invitation id='7'/>" << false;
}

void TestWindowManagerChatHelper::notificationRules()
{
    QFETCH(bool, group);
    QFETCH(QString, latest);
    QFETCH(bool, notified);
    SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    QVERIFY(alice);
    makeManager(alice);
    // A session built by hand under Alice's controller, so the test sets the chat's kind and last
    // message without the service.
    auto* session = new CommunicationSession(QStringLiteral("session-x"), QStringLiteral("sip:peer@demo.tavo"),
                                             QStringLiteral("Peer"), true, Vyx::Contacts::ContactPtr(),
                                             alice->commsSessionController());
    Vyx::Controllers::ChatInterface* chat = session->ensureChat(QStringLiteral("chat-x"));
    chat->setGroupChat(group);
    if (!latest.isEmpty())
        chat->appendMessage(QStringLiteral("sip:peer@demo.tavo"), latest);
    // Made directly for this session rather than through the manager, so the test deletes it
    // itself at the end.
    auto* window
        = new QML::CommunicationsWindow(alice, session, m_Factory, false, Utils::WindowContext(nullptr, m_Style));
    QVERIFY(helper()->setupChat(window, session));
    // Sounds are counted from this point on, so only this notification's sound is measured.
    const int before = g_SoundsStarted;
    helper()->showChatNotification(session, m_Notifications, window);
    // The notification is looked up by session and by the chat kind.
    const bool shownNow
        = m_Notifications->findCommunicationNotification(session, QML::CommunicationNotification::ChatNotification)
          != nullptr;
    QCOMPARE(shownNow, notified);
    // A notification that shows starts exactly one sound; none shown means no sound.
    QCOMPARE(g_SoundsStarted - before, notified ? 1 : 0);
    // Preconditions not met: nothing, logged.
    helper()->showChatNotification(session, m_Notifications, nullptr);
    helper()->showChatNotification(nullptr, m_Notifications, window);
    QCOMPARE(g_SoundsStarted - before, notified ? 1 : 0);
    m_Notifications->removeNotifications();
    // The window goes before the session it was built on.
    delete window;
    delete session;
}

// Contacts without an IM address are listed one per line under a fixed message in a single box.
// Each name appears as given, markup included.
void TestWindowManagerChatHelper::failedToAddContactsBox()
{
    SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    QVERIFY(alice);
    makeManager(alice);
    helper()->failedToAddContacts({QStringLiteral("Ann <b>"), QStringLiteral("Bo")});
    // The box shows within the call itself, so no settle is needed before counting.
    const QList<Dialogs::MessageWindow*> boxes = shown<Dialogs::MessageWindow>();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first()->windowTitle(), QStringLiteral("Error adding people"));
    QCOMPARE(boxes.first()->text(),
             QStringLiteral("Unable to add the following people to the session because they have no IM "
                            "address:\nAnn <b>\nBo"));
}

// Rows give the address and reason the controller reports, with the expected text. An empty or
// all-blank address gives the no-address text and drops the reason. Otherwise the address comes
// first and the reason goes on its own line; a 1000-character address shows 256 characters, and an
// empty reason adds no line.
void TestWindowManagerChatHelper::callNotPlacedBox_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("text");
    QTest::newRow("the back end's reason")
        << "sip:ben@tavo.test"
        << "calls are refused while the registration is lost"
        << "The call to sip:ben@tavo.test could not be placed.\ncalls are refused while the registration is lost";
    QTest::newRow("no address") << ""
                                << "no address"
                                << "This contact has no address to call.";
    QTest::newRow("blanks, no reason") << "  "
                                       << ""
                                       << "This contact has no address to call.";
    QTest::newRow("markup stays text") << "<b>x</b>@tavo.test"
                                       << "<i>no</i>"
                                       << "The call to <b>x</b>@tavo.test could not be placed.\n<i>no</i>";
    QTest::newRow("a long address is cut") << QString(1000, QLatin1Char('a')) << ""
                                           << "The call to " + QString(256, QLatin1Char('a')) + " could not be placed.";
}

// A call the session could not place says so in a box, the back end's
// reason under it; what the box shows is plain text.
void TestWindowManagerChatHelper::callNotPlacedBox()
{
    QFETCH(QString, address);
    QFETCH(QString, reason);
    QFETCH(QString, text);
    SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    QVERIFY(alice);
    makeManager(alice);
    // The session's controller tells it; the manager's helper shows it.
    emit alice->commsSessionController()->callFailed(address, reason);
    const QList<Dialogs::MessageWindow*> boxes = shown<Dialogs::MessageWindow>();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first()->windowTitle(), QStringLiteral("Call Failed"));
    QCOMPARE(boxes.first()->text(), text);
}

void TestWindowManagerChatHelper::emoticonModelReachesTheChats_data()
{
    // Whether the session's set-up hands an emoticon model over.
    QTest::addColumn<bool>("handed");
    QTest::newRow("handed over") << true;
    QTest::newRow("none") << false;
}

// The model handed to makeManager is kept by the helper as the same pointer and passed on to the
// chat pane and to its message model. With no model handed over, all three are null.
void TestWindowManagerChatHelper::emoticonModelReachesTheChats()
{
    QFETCH(bool, handed);
    Vyx::Models::SmileysPtr smileys;
    // Checks that the emoticon model stays consistent for as long as the test runs.
    QAbstractItemModelTester tester(&smileys, QAbstractItemModelTester::FailureReportingMode::QtTest);
    SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    QVERIFY(alice);
    makeManager(alice, handed ? &smileys : nullptr);
    Vyx::Models::SmileysPtr* expected = handed ? &smileys : nullptr;
    // Compares pointers: the helper neither copies the model nor makes one of its own.
    QCOMPARE(helper()->smileys(), expected);
    QVERIFY(chats(alice)->joinRoom(QStringLiteral("lobby@conference.demo.tavo")));
    settle();
    CommunicationSession* session = alice->commsSessionController()->getSessions().first();
    QML::CommunicationsWindow* window = m_Manager->findWindow(session);
    QVERIFY(window);
    QVERIFY(helper()->setupChat(window, session));
    // The chat line's selector and the transcript's pictures use the
    // handed model; the helper makes none of its own.
    QCOMPARE(window->chatPane()->smileys(), static_cast<QAbstractItemModel*>(expected));
    QVERIFY(window->chatPane()->model());
    QCOMPARE(window->chatPane()->model()->smileys(), expected);
}

// Creates the QApplication that the widgets need and runs every private slot in order, each data
// row between its own init and cleanup.
QTEST_MAIN(TestWindowManagerChatHelper)
#include "tst_window_manager_chat_helper.moc"

// --- the member list of the configuration window ------------------------------------------------

void TestWindowManagerChatHelper::memberRemovalByCheckMarks_data()
{
    QTest::addColumn<QString>("id");
    QTest::newRow("plain") << QStringLiteral("bob@demo.tavo");
    QTest::newRow("markup") << QStringLiteral("<b>bold</b><img src=x>@demo.tavo");
    QTest::newRow("control characters") << QStringLiteral("a\x01\x1b[2J\r\n@demo.tavo");
    QTest::newRow("bidirectional") << QStringLiteral("\u202Eavat.omed@bob");
    QTest::newRow("10000 characters") << QString(10000, QLatin1Char('x'));
}

// A configuration window built on its own, with no service. Of three members, the middle one is
// checked by keyboard and removed; the id under test must show exactly as given and be the one
// reported.
void TestWindowManagerChatHelper::memberRemovalByCheckMarks()
{
    QFETCH(QString, id);
    const QString jid = QStringLiteral("lobby@conference.demo.tavo");
    // An empty Form-type data form and no create mode. The plain WindowContext gives the window no
    // parent.
    auto* window = new Dialogs::ConfigureRoom(jid, Vyx::Controllers::DataForm(Vyx::Controllers::DataForm::Form), false,
                                              0, {}, Utils::WindowContext());
    // Lets the end of the test check that closing the window deletes it.
    QPointer<Dialogs::ConfigureRoom> guard(window);
    // The id under test sits between two fixed addresses, so its row is known to be 1.
    window->setMembers({QStringLiteral("first@demo.tavo"), id, QStringLiteral("last@demo.tavo")});
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    auto* members = window->findChild<QAbstractItemView*>(QStringLiteral("membersList"));
    auto* remove = window->findChild<QPushButton*>(QStringLiteral("removeButton"));
    QVERIFY(members && remove);
    QCOMPARE(members->model()->rowCount(), 3);
    // The id shows as it came, as plain text.
    QCOMPARE(members->model()->index(1, 0).data().toString(), id);
    // Remove stays disabled until some row is checked.
    QVERIFY(!remove->isEnabled());

    // The person picks the middle row and checks it with the space bar.
    QTest::mouseClick(members->viewport(), Qt::LeftButton, Qt::NoModifier,
                      members->visualRect(members->model()->index(1, 0)).center());
    QTest::keyClick(members, Qt::Key_Space);
    // QTRY_VERIFY keeps processing events until the button is enabled or the wait times out.
    QTRY_VERIFY(remove->isEnabled());
    QSignalSpy removed(window, &Dialogs::ConfigureRoom::removeParticipants);
    QTest::mouseClick(remove, Qt::LeftButton);
    QCOMPARE(removed.size(), 1);
    // The signal carries the room address and then only the checked ids.
    QCOMPARE(removed.at(0).at(0).toString(), jid);
    QCOMPARE(removed.at(0).at(1).toStringList(), QStringList{id});
    // The checked row leaves the list, and the other two keep their order.
    QCOMPARE(members->model()->rowCount(), 2);
    QCOMPARE(members->model()->index(0, 0).data().toString(), QStringLiteral("first@demo.tavo"));
    QCOMPARE(members->model()->index(1, 0).data().toString(), QStringLiteral("last@demo.tavo"));
    QVERIFY(!remove->isEnabled());
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Null here shows the window deleted itself once closed.
    QVERIFY(!guard);
}

// --- the rooms' menu -----------------------------------------------------------------------------

void TestWindowManagerChatHelper::roomMenuEntries_data()
{
    // Rows give a room address and name. The entry texts stay fixed; only the actions' properties
    // and the signals carry these values, whatever they contain.
    QTest::addColumn<QString>("jid");
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << QStringLiteral("lobby@conference.demo.tavo") << QStringLiteral("Lobby");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("markup") << QStringLiteral("<b>x</b>@conference.demo.tavo")
                            << QStringLiteral("<img src=x onerror=alert(1)><i>Room</i>");
    QTest::newRow("control characters") << QStringLiteral("a\x01\x1b[31m@c\r\n") << QStringLiteral("x\ty\0z\x7f");
    QTest::newRow("bidirectional") << QStringLiteral("\u202Emoor@conference.demo.tavo")
                                   << QStringLiteral("\u202Bemoc\u2066\u05D0\u05D1\u2069");
    QTest::newRow("10000 characters") << QString(10000, QLatin1Char('j')) << QString(10000, QChar(0x05D0));
}

// A menu built with no controllers has four entries in a fixed order. Each non-separator entry has
// no shortcut, is enabled, carries the room address and name as properties, and emits its own
// signal with them when triggered.
void TestWindowManagerChatHelper::roomMenuEntries()
{
    QFETCH(QString, jid);
    QFETCH(QString, name);
    Utils::ChatRoomActions actions(nullptr, nullptr, nullptr, nullptr);
    // The menu has no parent (checked next), so the scoped pointer is its only owner.
    QScopedPointer<QMenu> menu(actions.createMenu(jid, name));
    QVERIFY(menu);
    QVERIFY(!menu->parent());
    const QList<QAction*> entries = menu->actions();
    QCOMPARE(entries.size(), 4);
    QCOMPARE(entries.at(0)->text(), QStringLiteral("Join Room"));
    QCOMPARE(entries.at(1)->text(), QStringLiteral("Edit Room"));
    QVERIFY(entries.at(2)->isSeparator());
    QCOMPARE(entries.at(3)->text(), QStringLiteral("Delete Room"));
    for (QAction* entry : entries) {
        if (entry->isSeparator())
            continue;
        QVERIFY(entry->shortcut().isEmpty());
        QVERIFY(entry->isEnabled());
        QCOMPARE(entry->property("roomJid").toString(), jid);
        QCOMPARE(entry->property("roomName").toString(), name);
    }

    QSignalSpy joins(&actions, &Utils::ChatRoomActions::createGroupChat);
    QSignalSpy edits(&actions, &Utils::ChatRoomActions::requestRoomConfig);
    QSignalSpy deletes(&actions, qOverload<const QString&, const QString&>(&Utils::ChatRoomActions::deleteRoom));
    entries.at(0)->trigger();
    entries.at(1)->trigger();
    // Index 2 is the separator, so it is skipped.
    entries.at(3)->trigger();
    QCOMPARE(joins.size(), 1);
    QCOMPARE(joins.at(0).at(0).toString(), jid);
    QCOMPARE(edits.size(), 1);
    QCOMPARE(edits.at(0).at(0).toString(), jid);
    QCOMPARE(deletes.size(), 1);
    QCOMPARE(deletes.at(0).at(0).toString(), jid);
    QCOMPARE(deletes.at(0).at(1).toString(), name);
}

// The menu's slots act only when called by an action. Direct calls, and a signal from an object
// that has a roomJid property but is not an action, emit nothing.
void TestWindowManagerChatHelper::roomMenuSlotsNeedAnAction()
{
    Utils::ChatRoomActions actions(nullptr, nullptr, nullptr, nullptr);
    QSignalSpy joins(&actions, &Utils::ChatRoomActions::createGroupChat);
    QSignalSpy edits(&actions, &Utils::ChatRoomActions::requestRoomConfig);
    QSignalSpy deletes(&actions, qOverload<const QString&, const QString&>(&Utils::ChatRoomActions::deleteRoom));
    // Called directly, and from a signal of something that is not an action.
    actions.joinRoom();
    actions.editRoom();
    actions.deleteRoom();
    QObject other;
    other.setProperty("roomJid", QStringLiteral("lobby@conference.demo.tavo"));
    // other carries the same roomJid property an action would, and editRoom still ignores it.
    connect(&other, &QObject::objectNameChanged, &actions, &Utils::ChatRoomActions::editRoom);
    other.setObjectName(QStringLiteral("x"));
    QCOMPARE(joins.size() + edits.size() + deletes.size(), 0);
}

// Rows give the entry's text and the room name. The varied names go to Delete, whose dialog shows
// the name.
void TestWindowManagerChatHelper::roomMenuChoicesReachTheRoom_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("name");
    QTest::newRow("edit") << "Edit Room"
                          << "Lobby";
    QTest::newRow("delete") << "Delete Room"
                            << "Lobby";
    QTest::newRow("delete, markup in the name") << "Delete Room"
                                                << "<b>Lobby</b>&amp;";
    QTest::newRow("delete, bidirectional name") << "Delete Room" << QStringLiteral("\u202Ebbol\u202C");
    QTest::newRow("delete, 10000 characters") << "Delete Room" << QString(10000, QLatin1Char('L'));
    QTest::newRow("join") << "Join Room"
                          << "Lobby";
}

// A menu wired to Alice's controllers and helper. Edit opens the configuration window, Delete asks
// first (init removed the setting, so the default applies), and Join creates a session.
void TestWindowManagerChatHelper::roomMenuChoicesReachTheRoom()
{
    QFETCH(QString, entry);
    QFETCH(QString, name);
    SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    QVERIFY(alice);
    makeManager(alice);
    const QString jid = QStringLiteral("lobby@conference.demo.tavo");
    Utils::ChatRoomActions actions(alice->commsSessionController(), chats(alice), helper(), nullptr);
    QScopedPointer<QMenu> menu(actions.createMenu(jid, name));
    QAction* chosen = nullptr;
    // Chosen by visible text; if two entries shared a text, the last would be picked.
    for (QAction* action : menu->actions())
        if (action->text() == entry)
            chosen = action;
    QVERIFY(chosen);
    chosen->trigger();
    settle();
    if (entry == QLatin1String("Edit Room")) {
        QCOMPARE(shown<Dialogs::ConfigureRoom>().size(), 1);
        Dialogs::ConfigureRoom* window = helper()->configurationWindow(jid);
        QVERIFY(window);
        QVERIFY(!window->createMode());
        auto* members = window->findChild<QAbstractItemView*>(QStringLiteral("membersList"));
        QVERIFY(members);
        click(window, "privateRoomButton");
        QVERIFY(members->model());
        QCOMPARE(members->model()->rowCount(), 1);
    } else if (entry == QLatin1String("Delete Room")) {
        QCOMPARE(shown<Dialogs::DeleteRoomDialog>().size(), 1);
        Dialogs::DeleteRoomDialog* question = shown<Dialogs::DeleteRoomDialog>().first();
        auto* text = question->findChild<QLabel*>(QStringLiteral("label"));
        QVERIFY(text);
        // A plain-text label, so markup in the name shows as characters.
        QCOMPARE(text->textFormat(), Qt::PlainText);
        // Only the first 200 characters of the name are looked for in the label.
        QVERIFY(text->text().contains(name.left(200)));
        // Nothing is gone before the answer.
        QVERIFY(Vyx::Service::ChatsArea::findRoom(m_Service, jid));
    } else {
        // QTRY_VERIFY keeps processing events until a session exists or the wait times out.
        QTRY_VERIFY(!alice->commsSessionController()->getSessions().isEmpty());
    }
}
