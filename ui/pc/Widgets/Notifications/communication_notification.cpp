#include "Widgets/Notifications/communication_notification.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Controllers/CommunicationSession.h>

#include <QCloseEvent>
#include <QQmlContext>
#include <QUrl>

namespace QML {

CommunicationNotification::CommunicationNotification(Vyx::Controllers::CommunicationSession* session,
                                                     NotificationType type, QWidget* parent)
    : View(parent)
    , m_Session(session)
    , m_Type(type)
{
    setObjectName(QStringLiteral("CommunicationNotification"));
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool);
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setResizeMode(QQuickWidget::SizeRootObjectToView);
    rootContext()->setContextProperty(QStringLiteral("rootWindow"), this);
    rootContext()->setContextProperty(QStringLiteral("session"), session);
}

CommunicationNotification::~CommunicationNotification() = default;

QString CommunicationNotification::documentFor(NotificationType type)
{
    switch (type) {
    case CallNotification: return QStringLiteral("qrc:/windows/Notifications/CallAnswerNotification.qml");
    case ChatNotification:
    case FiletransferNotification: return QStringLiteral("qrc:/windows/Notifications/ChatNotification.qml");
    case GuestNotification: return QStringLiteral("qrc:/windows/Notifications/GuestNotification.qml");
    }
    return QString();
}

void CommunicationNotification::load()
{
    setSource(QUrl(documentFor(m_Type)));
    if (status() == QQuickWidget::Error)
        LOG_ERROR() << "Notification document did not load: " << errorText();
    const QSize size = initialSize().isValid() && !initialSize().isEmpty() ? initialSize() : QSize(300, 96);
    resize(size);
}

Vyx::Controllers::CommunicationSession* CommunicationNotification::getSession() const
{
    return m_Session.data();
}

QObject* CommunicationNotification::sessionObject() const
{
    return m_Session.data();
}

void CommunicationNotification::setGuestContact(const Vyx::Contacts::ContactPtr& contact)
{
    m_GuestContact = contact;
    emit guestContactChanged();
}

QObject* CommunicationNotification::guestContactObject() const
{
    return m_GuestContact.data();
}

QString CommunicationNotification::peerName() const
{
    return m_Session ? m_Session->getPeerName() : QString();
}

} // namespace QML

namespace QML {

void CommunicationNotification::closeEvent(QCloseEvent* event)
{
    m_Closed = true;
    View::closeEvent(event);
}

} // namespace QML
