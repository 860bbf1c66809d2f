/*
 * Binds a session's chat to its communications window and shows the chat and guest notifications.
 * setupChat builds the window's MessageModel over the chat's own model, forwards the chat's typing
 * and rejected-transfer signals to it, and makes incoming messages alert the window.
 * onChatBecameGroup and clearFtModel later drop that model's file transfers. Accepting a chat
 * notification accepts the chat and emits chatAccepted. Contacts come from Initialize; before it
 * runs, the model gets empty contacts and no own display name.
 */
#include "Utils/window_manager_chat_helper.h"

#include "Notifications/notification_manager.h"
#include "Models/Chat/message_model.h"
#include "libqml/components/communicationswindow/communications_window.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Controllers/ChatInterface.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Controllers/CommunicationSession.h>

namespace Utils {

using Vyx::Controllers::CommunicationSession;

// The notification manager given here serves only showGuestNotification; showChatNotification is
// handed its own.
WindowManagerChatHelper::WindowManagerChatHelper(NotificationManager* notificationManager, QObject* parent)
    : QObject(parent)
    , m_NotificationManager(notificationManager)
{}

void WindowManagerChatHelper::Initialize(Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> contacts,
                                         Vyx::Sessions::SessionManagerBase* sessionManager, Providers::Factory* factory)
{
    m_Contacts = contacts;
    m_SessionManager = sessionManager;
    m_Factory = factory;
}

bool WindowManagerChatHelper::setupChat(QML::CommunicationsWindow* window, CommunicationSession* session)
{
    if (!window || !session || !session->getChat())
        return false;
    // A window is bound to its chat once: a second call (the chat bit gained
    // again, a window re-created for a chatting session) must not double
    // the model, its connections or the alerts.
    window->note(QStringLiteral("set up chat"));
    // A window that already has a model counts as set up, so true is returned and nothing is
    // added.
    if (window->getMessageModel())
        return true;
    Vyx::Controllers::ChatInterface* chat = session->getChat();

    // The model is parented to the window, so the window deletes it.
    auto* model = new Models::Chat::MessageModel(m_Contacts, true, window);
    model->setParticipants(session->getParticipants());
    model->setSourceModel(chat->getChatModel());
    if (m_Contacts) {
        if (Vyx::Contacts::ContactPtr own = m_Contacts->ownContact())
            model->setOwnDisplayName(own->getDisplayName());
    }
    // A one-to-one chat offers file transfers to its contact; a session
    // without a contact still gets its transcript, only no transfers.
    if (!chat->isGroupChat() && !session->getContact())
        LOG_INFO() << "Chat of " << session->objectName() << " has no contact: no file transfers";
    // The model is the receiver, so these connections end when the model goes with its window.
    connect(chat, &Vyx::Controllers::ChatInterface::typersChanged, model, &Models::Chat::MessageModel::typersChanged);
    connect(chat, &Vyx::Controllers::ChatInterface::ftRejectedByExtension, model,
            &Models::Chat::MessageModel::onFtRejectedByExtension);
    window->setMessageModel(model);

    QPointer<QML::CommunicationsWindow> guarded(window);
    // The window is the context, so the lambda is dropped with it. The model check above keeps
    // this connection to one per window.
    connect(
        chat, &Vyx::Controllers::ChatInterface::messageReceived, window,
        [guarded] {
            if (guarded)
                guarded->alert(QML::CommunicationsWindow::MessageAlert);
        },
        Qt::UniqueConnection);
    return true;
}

void WindowManagerChatHelper::onChatBecameGroup(QML::CommunicationsWindow* window)
{
    // A window without a model, where no chat was set up, is left alone.
    if (window && window->getMessageModel())
        window->getMessageModel()->clearFtModel();
}

void WindowManagerChatHelper::showChatNotification(CommunicationSession* session, NotificationManager* notifications,
                                                   QML::CommunicationsWindow* window)
{
    if (!session || !notifications)
        return;
    QML::CommunicationNotification* popup
        = notifications->showCommunicationNotification(session, QML::CommunicationNotification::ChatNotification);
    // Without a pop-up nothing is connected and the window gets no note.
    if (!popup)
        return;
    if (window)
        window->note(QStringLiteral("chat notification"));
    // The pop-up may be accepted after the session is gone; the guard then makes accepting do
    // nothing.
    QPointer<CommunicationSession> guarded(session);
    connect(popup, &QML::CommunicationNotification::chatNotificationAccepted, this, [this, guarded] {
        if (!guarded)
            return;
        guarded->acceptChat();
        // chatAccepted carries the same session, sent after acceptChat has run.
        emit chatAccepted(guarded);
    });
}

void WindowManagerChatHelper::showGuestNotification(CommunicationSession* session, Vyx::Contacts::ContactPtr contact)
{
    if (!m_NotificationManager || !session)
        return;
    // The guest contact is set only when a pop-up was shown; without the constructor's
    // notification manager nothing is shown.
    if (QML::CommunicationNotification* popup = m_NotificationManager->showCommunicationNotification(
            session, QML::CommunicationNotification::GuestNotification))
        popup->setGuestContact(contact);
}

void WindowManagerChatHelper::clearFtModel(QML::CommunicationsWindow* window)
{
    if (!window)
        return;
    window->note(QStringLiteral("file-transfer model cleared"));
    // After noting it on the window, clearing reuses onChatBecameGroup, so it has the same effect
    // as a chat becoming a group.
    onChatBecameGroup(window);
}

void WindowManagerChatHelper::failedToAddContacts(const QStringList& contacts)
{
    // Only logs the names joined by commas, for example "a, b"; nothing else reacts to the
    // failure.
    LOG_WARNING() << "Contacts could not be added to a session: " << contacts.join(QStringLiteral(", "));
}

} // namespace Utils
