/*
 * Hosts one session's notification pop-up as a QML view. The constructor sets the window type and
 * transparency, and exposes both the pop-up and the session to the document as context properties.
 * load() must then be called to choose and set the document for the pop-up's type. The session is
 * held through a QPointer, so getSession(), sessionObject() and peerName() give null or empty once
 * it is destroyed. closeEvent() records the close, so isClosed() can single out a pop-up whose
 * deletion is only pending.
 */
#include "Widgets/Notifications/communication_notification.h"

#include "libqml/style/qml_style.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Controllers/CommunicationSession.h>

#include <QCloseEvent>
#include <QCursor>
#include <QQmlContext>
#include <QUrl>

namespace QML {

CommunicationNotification::CommunicationNotification(Style* theme, Vyx::Controllers::CommunicationSession* session,
                                                     NotificationType type, QWidget* parent)
    : View(theme, parent)
    , m_Session(session)
    , m_Type(type)
{
    setObjectName(QStringLiteral("CommunicationNotification"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // The pop-up appears without taking activation from the window the user is working in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAutoFillBackground(false);
    setClearColor(Qt::transparent);
    // The pop-up takes the size of its document.
    setResizeMode(QQuickWidget::SizeViewToRootObject);
    // These are set before load() sets the source, so the document's bindings find rootWindow and
    // session when it is created.
    rootContext()->setContextProperty(QStringLiteral("rootWindow"), this);
    rootContext()->setContextProperty(QStringLiteral("session"), session);
}

CommunicationNotification::~CommunicationNotification() = default;

QString CommunicationNotification::documentFor(NotificationType type)
{
    switch (type) {
    case CallNotification: return QStringLiteral("qrc:/windows/Notifications/CallAnswerNotification.qml");
    // Chat and file-transfer pop-ups share one document; a value outside the enum falls through to
    // the empty string.
    case ChatNotification:
    case FiletransferNotification: return QStringLiteral("qrc:/windows/Notifications/ChatNotification.qml");
    case GuestNotification: return QStringLiteral("qrc:/windows/Notifications/GuestNotification.qml");
    }
    return QString();
}

void CommunicationNotification::load()
{
    const QString document = documentFor(m_Type);
    if (document.isEmpty()) {
        LOG_WARNING() << "No notification document for the type " << int(m_Type);
        // An empty URL leaves the view without a document.
        setSource(QUrl());
        return;
    }
    setSource(QUrl(document));
    if (status() == QQuickWidget::Error)
        LOG_ERROR() << "Notification document did not load: " << errorText();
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
    // The contact is replaced only when it points to another object, but the signal fires either
    // way so that QML re-reads contact.
    if (contact.data() != m_GuestContact.data())
        m_GuestContact = contact;
    emit guestContactChanged();
}

QPoint CommunicationNotification::mousePos() const
{
    return mapFromGlobal(QCursor::pos());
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
