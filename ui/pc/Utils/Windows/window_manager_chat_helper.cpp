/*
 * Binds a session's chat to its window's message model, shows chat and guest notifications with
 * the incoming-message sound, and handles group-chat rooms: password prompts, join errors,
 * configuration windows, member lists and deletion, plus the message boxes for these and for calls
 * not placed. Initialize must run first, because it stores the contacts, session manager, factory
 * and smileys the other methods read, installs the file-transfer folder chooser, and wires the
 * helper's signals to the chats controller once per controller. Room configuration windows are
 * kept per room address in m_RoomWindows, so a second request for the same room raises the open
 * window, and a window's destruction removes its entry.
 */
#include "Utils/Windows/window_manager_chat_helper.h"

#include "Dialogs/configure_room.h"
#include "Dialogs/delete_room_dialog.h"
#include "Dialogs/message_window.h"
#include "Models/Chat/message_model.h"
#include "Notifications/notification_manager.h"
#include "Utils/Sounds/temporary_file_player.h"
#include "Widgets/Conference/xmpp_password_dialog.h"
#include "libqml/components/communicationswindow/communications_window.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Configuration/Config.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Controllers/ChatInterface.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Controllers/FileTransferController.h>
#include <Vyx/Controllers/XmppChat.h>
#include <Vyx/Controllers/XmppChatController.h>
#include <Vyx/Models/ChatModel.h>
#include <Vyx/Models/Smileys.h>
#include <Vyx/Services/Xmpp/XmppJidValidator.h>
#include <Vyx/Settings.h>

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <memory>

namespace Utils {

using Vyx::Controllers::ChatInterface;
using Vyx::Controllers::CommunicationSession;
using Vyx::Controllers::XmppChat;
using Vyx::Controllers::XmppChatController;

namespace {
// Server configuration: how many past messages a joining member of a room
// with history sees, and "no links in chat messages".
constexpr int RoomHistorySizeId = 65;
constexpr int NoChatLinksId = 139;
// The user setting that decides whether deleting a room asks first; deleteRoom reads it with true
// as the default, so a missing value means the question is asked.
const QString ConfirmDeleteKey = QStringLiteral("settings/confirmations/deleteChatRoom");

// The kinds showBox takes; any value other than Information or Warning is shown as a critical box.
enum BoxKind { Information, Warning, Critical };
} // namespace

// The message sound player is a Qt child of the helper and is destroyed with it; the notification
// manager is only stored.
WindowManagerChatHelper::WindowManagerChatHelper(NotificationManager* notificationManager, const WindowContext& windows,
                                                 QObject* parent)
    : QObject(parent)
    , m_NotificationManager(notificationManager)
    , m_Windows(windows)
    , m_MessagePlayer(new Sounds::IncomingMessagePlayer(this))
{
    // Registers DataForm with Qt's meta-type system so it can be carried by queued signals and
    // QVariant, as roomConfigured's configuration is.
    qRegisterMetaType<Vyx::Controllers::DataForm>();
}

Vyx::Models::SmileysPtr* WindowManagerChatHelper::smileys() const
{
    return m_Smileys.data();
}

XmppChatController* WindowManagerChatHelper::chatController() const
{
    // Null while there is no session manager, so every caller checks the result before using it.
    return m_SessionManager ? m_SessionManager->xmppChatController() : nullptr;
}

bool WindowManagerChatHelper::Initialize(Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> contacts,
                                         Vyx::Sessions::SessionManagerBase* sessionManager, Providers::Factory* factory,
                                         Vyx::Models::SmileysPtr* smileys)
{
    // Every argument is stored even when null, and a repeated call replaces all four.
    m_Smileys = smileys;
    m_Contacts = contacts;
    m_SessionManager = sessionManager;
    m_Factory = factory;
    // An accepted file goes into the folder the user picks for it; the
    // next one's chooser starts where the last one went.
    if (Vyx::Controllers::FileTransferController* files
        = sessionManager ? sessionManager->fileTransferController() : nullptr) {
        // Shared by every later call of the chooser, so the folder picked last carries over to the
        // next transfer; it starts empty.
        auto lastFolder = std::make_shared<QString>();
        files->setFolderChooser([lastFolder](Vyx::Data::FTAdapter* transfer, std::function<void(QString)> done) {
            const QString downloads = Vyx::Controllers::FileTransferController::defaultFolder();
            // The start folder is the last chosen one if it is still a directory, else the default
            // downloads folder if that exists, else home; for example, if the last folder has
            // since been deleted, the chooser opens in downloads.
            const QString start = !lastFolder->isEmpty() && QFileInfo(*lastFolder).isDir() ? *lastFolder
                                  : QFileInfo(downloads).isDir()                           ? downloads
                                                                                           : QDir::homePath();
            // No parent, so it is a top-level window; WA_DeleteOnClose frees it once it closes,
            // and the connections below, with the dialog as context, go with it.
            auto* dialog = new QFileDialog(nullptr, tr("Save \"%1\" in").arg(transfer->getFileName()), start);
            dialog->setObjectName(QStringLiteral("saveFolderChooser"));
            dialog->setFileMode(QFileDialog::Directory);
            dialog->setOption(QFileDialog::ShowDirsOnly);
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            // The lambda in parentheses: its capture list's comma would split the macro's arguments.
            CONNECT4(dialog, &QFileDialog::fileSelected, dialog, ([done, lastFolder](const QString& folder) {
                         *lastFolder = QFileInfo(folder).absoluteFilePath();
                         done(folder);
                     }));
            // Cancelling still answers the transfer, with an empty folder name.
            CONNECT4(dialog, &QFileDialog::rejected, dialog, [done] { done(QString()); });
            // open() returns at once without blocking; the answer reaches the transfer only
            // through done.
            dialog->open();
        });
    }
    XmppChatController* controller = chatController();
    // Without a chats controller nothing of the rooms is connected; with
    // one, everything once.
    if (!controller || m_ConnectedController == controller)
        return true;
    // Remembering the controller keeps a repeated Initialize from connecting the same signals
    // twice; a different controller is connected anew.
    m_ConnectedController = controller;
    // The password prompts' answers reach the controller through the helper's own signals, which
    // handleAuthFailError connects each prompt to.
    CONNECT4(this, &WindowManagerChatHelper::passwordEnterCanceled, controller,
             &XmppChatController::passwordEnterCanceled);
    CONNECT4(this, &WindowManagerChatHelper::passwordEntered, controller, &XmppChatController::passwordEntered);
    CONNECT4(controller, &XmppChatController::xmppRoomConfigReceived, this,
             &WindowManagerChatHelper::xmppRoomConfigReceived);
    CONNECT4(this, &WindowManagerChatHelper::roomConfigured, controller, &XmppChatController::roomConfigured);
    CONNECT4(controller, &XmppChatController::roomDestructionFailed, this,
             &WindowManagerChatHelper::roomDestructionFailed);
    CONNECT4(controller, &XmppChatController::roomConfigurationForbidden, this,
             &WindowManagerChatHelper::roomConfigurationForbidden);
    CONNECT4(controller, &XmppChatController::memberListReceived, this, &WindowManagerChatHelper::onMemberListReceived);
    return true;
}

bool WindowManagerChatHelper::setupChat(QML::CommunicationsWindow* window, CommunicationSession* session)
{
    // False means nothing was bound: a missing window, session or chat.
    if (!window || !session || !session->getChat())
        return false;
    // A window is bound to its chat once: a second call (the chat bit gained
    // again, a window re-created for a chatting session) must not double
    // the model, its connections or the alerts.
    window->note(QStringLiteral("set up chat"));
    if (window->chatPane()->model())
        return true;
    ChatInterface* chat = session->getChat();

    const Vyx::Configuration::Config* configuration = m_SessionManager ? m_SessionManager->getConfig() : nullptr;
    // Links are made unless a configuration exists and sets the no-links option; with no
    // configuration they stay on.
    const bool makeLinks = !(configuration && configuration->isSet(NoChatLinksId));
    // The transfers read the session's configuration when they are drawn.
    QPointer<Vyx::Sessions::SessionManagerBase> manager = m_SessionManager;
    // The model is a child of the window and dies with it; the configuration look-up captures its
    // own guarded copy of the manager, so once the manager is gone it returns null.
    auto* model = new Models::Chat::MessageModel(
        m_Contacts, makeLinks, window->theme(),
        [manager]() -> const Vyx::Configuration::Config* { return manager ? manager->getConfig() : nullptr; }, window);
    model->setParticipants(session->getParticipants());
    model->setSmileys(m_Smileys);
    model->setSourceModel(chat->getChatModel());
    if (m_Contacts) {
        // The own name is set only when contacts are known and an own contact exists.
        if (Vyx::Contacts::ContactPtr own = m_Contacts->ownContact())
            model->setOwnDisplayName(own->getDisplayName());
    }
    CONNECT4(chat, &ChatInterface::typersChanged, model, &Models::Chat::MessageModel::typersChanged);
    CONNECT4(chat, &ChatInterface::ftRejectedByExtension, model, &Models::Chat::MessageModel::onFtRejectedByExtension);
    // A one-to-one chat offers file transfers to its contact; a session
    // without a contact still gets its transcript, only no transfers.
    Vyx::Controllers::FileTransferController* files
        = m_SessionManager ? m_SessionManager->fileTransferController() : nullptr;
    // Group chats never get a transfer model; a one-to-one chat gets one only with both a contact
    // and a file-transfer controller, keyed by the peer's address.
    if (!chat->isGroupChat() && !session->getContact())
        LOG_INFO() << "Chat of " << session->objectName() << " has no contact: no file transfers";
    else if (!chat->isGroupChat() && files)
        model->setFtModel(files->getCreateFTModel(session->getPeerAddress()));
    // Once set, this model is the marker the once-per-window check above reads.
    window->chatPane()->setModel(model);
    window->chatPane()->setSmileys(m_Smileys);

    // Unique connections: the same pair may be bound again, and a duplicate
    // is there already (no failed-connection record).
    CONNECT5(chat, &ChatInterface::authorizationFailed, this, &WindowManagerChatHelper::handleAuthFailError,
             Qt::UniqueConnection);
    // A failed send is reported to the window that shows this chat.
    CONNECT5(chat, &ChatInterface::messageSendingFailed, window, &QML::CommunicationsWindow::messageSendingFailed,
             Qt::UniqueConnection);
    CONNECT5(window, &QML::CommunicationsWindow::playIncomingMessageSound, m_MessagePlayer,
             &Sounds::IncomingMessagePlayer::play, Qt::UniqueConnection);

    // A received message reaches the window through the model's
    // incomingMessage (counted, read or alerted there).
    return true;
}

void WindowManagerChatHelper::onChatBecameGroup(QML::CommunicationsWindow* window)
{
    // Dropping the transfer model removes file transfers from a chat that became a group; a window
    // without a chat model is left as it is.
    if (window && window->chatPane()->model())
        window->chatPane()->model()->clearFtModel();
}

bool WindowManagerChatHelper::containsShareTags(const QString& text)
{
    // A screen-sharing invitation travels as a chat message in these tags.
    return text.contains(QLatin1String("<share-invitation"), Qt::CaseInsensitive);
}

void WindowManagerChatHelper::showChatNotification(CommunicationSession* session, NotificationManager* notifications,
                                                   QML::CommunicationsWindow* window)
{
    ChatInterface* chat = session ? session->getChat() : nullptr;
    // Each of the four is required; the notification manager comes from the caller here, not from
    // the stored one.
    if (!session || !chat || !notifications || !window) {
        LOG_CAT_FN(4, "AppLogger", "Utils::WindowManagerChatHelper::showChatNotification")
            << "Utils::WindowManagerChatHelper::showChatNotification"
            << " "
            << "function preconditions not met!";
        return;
    }
    const QString latest = chat->getLastMessage();
    // Share invitations get no chat notification.
    if (containsShareTags(latest))
        return;
    Models::Chat::MessageModel* model = window->chatPane()->model();
    // Without a chat model there is never a pending transfer.
    const bool pendingTransfer = model && model->isLastEventFileTransfer();
    // A one-to-one chat whose last message is empty shows nothing unless a transfer is pending or
    // it has a web collaboration; group chats are notified even for empty text.
    if (!chat->isGroupChat() && latest.isEmpty() && !pendingTransfer && !session->getWebCollab())
        return;
    // The file-transfer kind is chosen when the model's last event is a transfer, otherwise the
    // chat kind.
    QML::CommunicationNotification* popup = notifications->showCommunicationNotification(
        session, pendingTransfer ? QML::CommunicationNotification::FiletransferNotification
                                 : QML::CommunicationNotification::ChatNotification);
    // When the manager returns no popup there is no sound and nothing is connected.
    if (!popup)
        return;
    window->note(QStringLiteral("chat notification"));
    LOG_INFO() << "Chat notification for " << session->getId();
    m_MessagePlayer->play();
    // Accepting goes through chatNotificationAccepted, which finds the session from the popup;
    // ignoring closes the chat directly.
    CONNECT4(popup, &QML::CommunicationNotification::chatNotificationAccepted, this,
             &WindowManagerChatHelper::chatNotificationAccepted);
    CONNECT4(popup, &QML::CommunicationNotification::chatNotificationIgnored, session,
             &CommunicationSession::closeChat);
    // The popup closes itself once the window becomes visible or the chat closes.
    CONNECT4(window, &QML::CommunicationsWindow::windowVisible, popup, &QWidget::close);
    CONNECT4(chat, &ChatInterface::closed, popup, &QWidget::close);
    // Once per chat, however many notifications it shows: one failure, one prompt.
    CONNECT5(chat, &ChatInterface::authorizationFailed, this, &WindowManagerChatHelper::handleAuthFailError,
             Qt::UniqueConnection);
}

void WindowManagerChatHelper::showGuestNotification(CommunicationSession* session, Vyx::Contacts::ContactPtr contact,
                                                    QML::CommunicationsWindow* window)
{
    // Uses the stored notification manager, so nothing shows before one was given to the
    // constructor.
    if (!m_NotificationManager || !session)
        return;
    QML::CommunicationNotification* popup = m_NotificationManager->showCommunicationNotification(
        session, QML::CommunicationNotification::GuestNotification);
    if (!popup)
        return;
    popup->setGuestContact(contact);
    m_MessagePlayer->play();
    if (ChatInterface* chat = session->getChat())
        CONNECT4(chat, &ChatInterface::closed, popup, &QWidget::close);
    if (window)
        CONNECT4(window, &QML::CommunicationsWindow::windowVisible, popup, &QWidget::close);
}

void WindowManagerChatHelper::clearFtModel(QML::CommunicationsWindow* window)
{
    if (!window)
        return;
    // Records the step on the window, then drops the transfer model as for a chat that became a
    // group.
    window->note(QStringLiteral("file-transfer model cleared"));
    onChatBecameGroup(window);
}

void WindowManagerChatHelper::chatNotificationAccepted()
{
    // Only a popup's signal gives a sender of this type; a direct call finds no session and does
    // nothing.
    auto* popup = qobject_cast<QML::CommunicationNotification*>(sender());
    CommunicationSession* session = popup ? popup->getSession() : nullptr;
    if (!session)
        return;
    session->acceptChat();
    emit chatAccepted(session);
}

// --- rooms ---------------------------------------------------------------------------------------

void WindowManagerChatHelper::handleAuthFailError(const QString& roomJid,
                                                  Vyx::Controllers::ChatError::ChatRoomJoinError error)
{
    using namespace Vyx::Controllers::ChatError;
    switch (error) {
    case PasswordRequired:
    case WrongPassword: {
        // Both password cases share one dialog, which is told which error occurred; its answers
        // are forwarded through the helper's signals to the controller.
        auto* prompt = new Widgets::Conference::XmppPasswordDialog(roomJid, error, m_Windows);
        CONNECT4(prompt, &Widgets::Conference::XmppPasswordDialog::passwordEnterCanceled, this,
                 &WindowManagerChatHelper::passwordEnterCanceled);
        CONNECT4(prompt, &Widgets::Conference::XmppPasswordDialog::passwordEntered, this,
                 &WindowManagerChatHelper::passwordEntered);
        prompt->showAndActivate();
        break;
    }
    case MembersOnly:
        showBox(Warning, tr("Private Room"),
                tr("This private room is restricted to members only. Since you are not a member of this room, you are "
                   "not able to join."));
        break;
    case Banned: showBox(Warning, tr("Error joining room"), tr("You are banned from the room and cannot join")); break;
    // Any other join error shows no box.
    default: break;
    }
}

void WindowManagerChatHelper::xmppRoomConfigReceived(const QString& roomJid,
                                                     const Vyx::Controllers::DataForm& configuration, XmppChat* chat)
{
    Vyx::Services::Xmpp::XmppJidValidator validator;
    // A room of this type that reaches here has no configuration, so the user is told and the
    // chat, if any, is closed.
    if (validator.getRoomType(roomJid) == Vyx::Services::Xmpp::XmppJidValidator::MyRoomChat) {
        showBox(Information, tr("Unable to Join"),
                tr("It seems the room you have selected has not been configured. We are sorry for the "
                   "inconvenience."));
        if (chat)
            chat->close();
        return;
    }
    // An open configuration window for the same room is raised instead of opening a second one.
    if (Dialogs::ConfigureRoom* open = configurationWindow(roomJid)) {
        open->showAndActivate();
        return;
    }
    // Ad-hoc group chats get no configuration window.
    if (validator.getRoomType(roomJid) == Vyx::Services::Xmpp::XmppJidValidator::AdHocGroupChat)
        return;
    // Create mode only when a chat is given and still creating; then cancelling closes that chat,
    // while editing an existing room asks for its members and wires member removal.
    const bool createMode = chat && chat->getState() == XmppChat::Creating;
    const Vyx::Configuration::Config* configuration_ = m_SessionManager ? m_SessionManager->getConfig() : nullptr;
    // Zero when there is no configuration; zero is also the default passed for an unset option.
    const int historySize = configuration_ ? configuration_->getInt(RoomHistorySizeId, 0) : 0;
    auto* window = new Dialogs::ConfigureRoom(roomJid, configuration, createMode, historySize, m_Contacts, m_Windows);
    if (m_SessionManager && m_SessionManager->xmppSession())
        CONNECT4(m_SessionManager->xmppSession(), &Vyx::Sessions::SubSession::stateChanged, window,
                 &Dialogs::ConfigureRoom::onXmppSessionStateChanged);
    CONNECT4(window, &Dialogs::ConfigureRoom::roomConfigAccepted, this, &WindowManagerChatHelper::roomConfigAccepted);
    CONNECT4(window, &QObject::destroyed, this, &WindowManagerChatHelper::roomConfigDestroyed);
    if (createMode) {
        CONNECT4(window, &Dialogs::ConfigureRoom::roomConfigCanceled, chat, &XmppChat::close);
    } else if (XmppChatController* controller = chatController()) {
        controller->requestRoomMembers(roomJid);
        CONNECT4(window, &Dialogs::ConfigureRoom::removeParticipants, controller,
                 &XmppChatController::removeParticipantsFromChat);
    }
    // The entry lets configurationWindow find the window and onMemberListReceived fill it;
    // roomConfigDestroyed removes it.
    m_RoomWindows.insert(roomJid, window);
    window->showAndActivate();
}

Dialogs::ConfigureRoom* WindowManagerChatHelper::configurationWindow(const QString& roomJid) const
{
    // An unknown room yields a null pointer, as does an entry whose window is already deleted.
    return m_RoomWindows.value(roomJid).data();
}

void WindowManagerChatHelper::roomConfigAccepted(const QString& roomJid,
                                                 const Vyx::Controllers::DataForm& configuration, bool createMode)
{
    // roomConfigured reaches the controller through the connection made in Initialize; a newly
    // created room also announces projectRoomCreated.
    emit roomConfigured(roomJid, configuration);
    if (createMode)
        emit projectRoomCreated();
}

void WindowManagerChatHelper::roomConfigDestroyed(QObject* window)
{
    for (auto it = m_RoomWindows.begin(); it != m_RoomWindows.end(); ++it) {
        // Matches the destroyed window by address, or any entry already null, and removes only the
        // first match per call.
        if (it.value() == window || it.value().isNull()) {
            m_RoomWindows.erase(it);
            return;
        }
    }
}

void WindowManagerChatHelper::onMemberListReceived(const QString& roomJid, const QStringList& members)
{
    // The member list answers requestRoomMembers; if the room's window has closed meanwhile, the
    // list is only logged.
    if (Dialogs::ConfigureRoom* window = configurationWindow(roomJid))
        window->setMembers(members);
    else
        LOG_CAT_FN(3, "AppLogger", "Utils::WindowManagerChatHelper::onMemberListReceived")
            << "Received member list for room without config window: " << roomJid;
}

void WindowManagerChatHelper::deleteRoom(const QString& roomJid, const QString& roomName)
{
    XmppChatController* controller = chatController();
    if (!controller)
        return;
    // The dialog's accepted signal carries the room address straight to destroyRoom; with the
    // setting off, the room is destroyed at once.
    if (Vyx::Settings(Vyx::Settings::User).value(ConfirmDeleteKey, true).toBool()) {
        auto* confirmation = new Dialogs::DeleteRoomDialog(roomJid, roomName, m_Windows);
        CONNECT4(confirmation, QOverload<const QString&>::of(&Dialogs::DeleteRoomDialog::accepted), controller,
                 &XmppChatController::destroyRoom);
        confirmation->showAndActivate();
    } else {
        controller->destroyRoom(roomJid);
    }
}

// --- message boxes -------------------------------------------------------------------------------

bool WindowManagerChatHelper::alwaysOnTop() const
{
    // False without a factory, so boxes are then not kept on top.
    return m_Factory && m_Factory->isAlwaysOnTop();
}

void WindowManagerChatHelper::showBox(int kind, const QString& title, const QString& text)
{
    // The box is not kept: information and warning boxes live on their own.
    Dialogs::MessageWindow* box = nullptr;
    switch (kind) {
    case Information: box = Dialogs::MessageWindow::information(m_Windows, title, text, alwaysOnTop()); break;
    case Warning: box = Dialogs::MessageWindow::warning(m_Windows, title, text, alwaysOnTop()); break;
    default:
        box = Dialogs::MessageWindow::critical(m_Windows, title, text, alwaysOnTop());
        // The critical ones go with the helper.
        if (box)
            CONNECT4(this, &QObject::destroyed, box, &QWidget::close);
        break;
    }
}

void WindowManagerChatHelper::roomConfigurationForbidden()
{
    showBox(Critical, tr("Error Editing Room"),
            tr("You are not the owner of this room. Only the owner can edit the room."));
}

void WindowManagerChatHelper::roomDestructionFailed()
{
    showBox(Critical, tr("Error Deleting Room"),
            tr("You are not the owner of this room. Only the owner can delete the room."));
}

void WindowManagerChatHelper::callNotPlaced(const QString& address, const QString& reason)
{
    // The log keeps at most 256 characters of the address and 512 of the reason.
    LOG_WARNING() << "A call to " << address.left(256) << " not placed: " << reason.left(512);
    // Plain text in the box: an address typed or received may hold markup.
    const QString to = address.trimmed().isEmpty() ? tr("this contact") : address.trimmed().left(256);
    QString text = tr("The call to %1 could not be placed.").arg(to);
    // The reason "no address" is never shown: with an empty address the text becomes the
    // no-address sentence, and with an address, say "alice", only "The call to alice could not be
    // placed." remains.
    if (!reason.trimmed().isEmpty() && reason != QLatin1String("no address"))
        text += QLatin1Char('\n') + reason.trimmed().left(512);
    else if (address.trimmed().isEmpty())
        text = tr("This contact has no address to call.");
    showBox(Critical, tr("Call Failed"), text);
}

void WindowManagerChatHelper::failedToAddContacts(const QStringList& contactNames)
{
    // The names are listed one per line after the sentence.
    showBox(Critical, tr("Error adding people"),
            tr("Unable to add the following people to the session because they have no IM address:\n%1")
                .arg(contactNames.join(QStringLiteral("\n"))));
}

} // namespace Utils
