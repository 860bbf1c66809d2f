#include "Utils/window_manager_chat_helper.h"

#include "Notifications/notification_manager.h"
#include "libqml/components/communicationswindow/communications_window.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Controllers/ChatInterface.h>
#include <Vyx/Controllers/CommunicationSession.h>

namespace Utils {

using Vyx::Controllers::CommunicationSession;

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

void WindowManagerChatHelper::setupChat(QML::CommunicationsWindow* window, CommunicationSession* session)
{
    if (!window || !session || !session->getChat())
        return;
    window->note(QStringLiteral("set up chat"));
    QPointer<QML::CommunicationsWindow> guarded(window);
    connect(
        session->getChat(), &Vyx::Controllers::ChatInterface::messageReceived, window,
        [guarded] {
            if (guarded)
                guarded->alert(QML::CommunicationsWindow::MessageAlert);
        },
        Qt::UniqueConnection);
}

void WindowManagerChatHelper::showChatNotification(CommunicationSession* session, NotificationManager* notifications,
                                                   QML::CommunicationsWindow* window)
{
    if (!session || !notifications)
        return;
    QML::CommunicationNotification* popup
        = notifications->showCommunicationNotification(session, QML::CommunicationNotification::ChatNotification);
    if (!popup)
        return;
    if (window)
        window->note(QStringLiteral("chat notification"));
    QPointer<CommunicationSession> guarded(session);
    connect(popup, &QML::CommunicationNotification::chatNotificationAccepted, this, [this, guarded] {
        if (!guarded)
            return;
        guarded->acceptChat();
        emit chatAccepted(guarded);
    });
}

void WindowManagerChatHelper::showGuestNotification(CommunicationSession* session, Vyx::Contacts::ContactPtr contact)
{
    if (!m_NotificationManager || !session)
        return;
    if (QML::CommunicationNotification* popup = m_NotificationManager->showCommunicationNotification(
            session, QML::CommunicationNotification::GuestNotification))
        popup->setGuestContact(contact);
}

void WindowManagerChatHelper::clearFtModel(QML::CommunicationsWindow* window)
{
    if (window)
        window->note(QStringLiteral("file-transfer model cleared"));
}

void WindowManagerChatHelper::failedToAddContacts(const QStringList& contacts)
{
    LOG_WARNING() << "Contacts could not be added to a session: " << contacts.join(QStringLiteral(", "));
}

} // namespace Utils
