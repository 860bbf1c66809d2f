/*
 * Stacks notification pop-ups in a corner of an area and animates the stack when one goes away.
 * Pop-ups enter m_Notifications through addNotification or showCommunicationNotification, and
 * trackNotification then watches their destruction and resizes and lays the stack out. When one is
 * destroyed, closed records its index and starts the time line. Each frame moves the pop-ups after
 * it by the frame's delta, and the finish lays the whole stack out again. m_Heights keeps each
 * pop-up's last laid-out height so a destroyed one's gap can be sized.
 */
#include "Notifications/notification_manager.h"

#include "libqml/style/qml_style.h"

#include <Vyx/Controllers/CommunicationSession.h>

#include "Utils/Services/window_manager.h"
#include "Widgets/Notifications/notification.h"

#include <Hyl/Core/Logging/Log.h>

#include <QApplication>
#include <QDesktopWidget>
#include <QResizeEvent>
#include <QTimeLine>
#include <QWidget>

NotificationManager::NotificationManager(QML::Style* theme)
    : QObject(nullptr)
    , m_TimeLine(new QTimeLine(SlideDuration, this))
    , m_Theme(theme)
    , m_Area([] { return Utils::WindowManager::availableGeometry(); })
{
    // Ease-in, the time line's first curve shape.
    m_TimeLine->setEasingCurve(QEasingCurve::InCurve);
    // Frames drive the slide step by step; the finished signal lays the stack out from scratch.
    CONNECT3(m_TimeLine, &QTimeLine::frameChanged, &NotificationManager::moveNotifications);
    CONNECT3(m_TimeLine, &QTimeLine::finished, &NotificationManager::repositionNotifications);
    // The desktop's own signals (Qt marks them deprecated).
    QDesktopWidget* desktop = QApplication::desktop();
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    CONNECT4(desktop, &QDesktopWidget::resized, this, &NotificationManager::repositionNotifications);
    // A change of screen size or screen count moves the area, so the stack is laid out again.
    CONNECT4(desktop, &QDesktopWidget::screenCountChanged, this, &NotificationManager::repositionNotifications);
    QT_WARNING_POP
}

NotificationManager::~NotificationManager()
{
    // Pop-ups outlive the manager; they must not call back into it.
    for (QWidget* popup : qAsConst(m_Notifications))
        popup->disconnect(this);
}

void NotificationManager::setAreaSource(AreaSource source)
{
    CHECK_RETURN(source);
    m_Area = std::move(source);
}

void NotificationManager::setKeepClearSource(AreaSource source)
{
    m_KeepClear = std::move(source);
    repositionNotifications();
}

void NotificationManager::addNotification(QString text)
{
    auto* popup = new Widgets::Notifications::Notification(TextTimeout);
    popup->setText(text);
    m_Notifications.append(popup);
    trackNotification(popup);
}

QML::CommunicationNotification*
NotificationManager::showCommunicationNotification(Vyx::Controllers::CommunicationSession* session,
                                                   NotificationType type)
{
    using QML::CommunicationNotification;
    if (type != CommunicationNotification::GuestNotification && findCommunicationNotification(session, type))
        return nullptr;
    auto* popup = new CommunicationNotification(m_Theme, session, type, nullptr);
    popup->load();
    CONNECT4(popup, &CommunicationNotification::chatNotificationAccepted, popup, &QWidget::close);
    CONNECT4(popup, &CommunicationNotification::callNotificationAccepted, popup, &QWidget::close);
    CONNECT4(popup, &CommunicationNotification::webcollabNotificationAccepted, popup, &QWidget::close);
    CONNECT4(popup, &CommunicationNotification::chatNotificationIgnored, popup, &QWidget::close);
    CONNECT4(popup, &CommunicationNotification::callNotificationIgnored, popup, &QWidget::close);
    CONNECT4(popup, &CommunicationNotification::webcollabNotificationIgnored, popup, &QWidget::close);
    if (session)
        CONNECT4(session, &QObject::destroyed, popup, &QWidget::close);
    // Index 0 is laid out lowest, so prepending puts a call's pop-up at the bottom of the stack.
    if (type == CommunicationNotification::CallNotification)
        m_Notifications.prepend(popup);
    else
        m_Notifications.append(popup);
    trackNotification(popup);
    return popup;
}

QML::CommunicationNotification*
NotificationManager::findCommunicationNotification(Vyx::Controllers::CommunicationSession* session,
                                                   NotificationType type) const
{
    for (QWidget* popup : m_Notifications) {
        auto* notification = qobject_cast<QML::CommunicationNotification*>(popup);
        // Pop-ups stay in the list until their destroyed signal arrives, so closed ones are
        // skipped here.
        if (notification && !notification->isClosed() && notification->getSession() == session
            && notification->getType() == type)
            return notification;
    }
    return nullptr;
}

void NotificationManager::closeCallNotification(Vyx::Controllers::CommunicationSession* session)
{
    if (QML::CommunicationNotification* popup
        = findCommunicationNotification(session, QML::CommunicationNotification::CallNotification))
        popup->close();
}

void NotificationManager::closeGuestNotification(Vyx::Controllers::CommunicationSession* session,
                                                 Vyx::Contacts::ContactPtr contact)
{
    for (QWidget* popup : m_Notifications) {
        auto* notification = qobject_cast<QML::CommunicationNotification*>(popup);
        if (notification && !notification->isClosed() && notification->getSession() == session
            && notification->getType() == QML::CommunicationNotification::GuestNotification
            && notification->getGuestContact().data() == contact.data()) {
            notification->close();
            return;
        }
    }
}

void NotificationManager::trackNotification(QWidget* popup)
{
    CHECK_RETURN(popup);
    CONNECT3(popup, &QObject::destroyed, &NotificationManager::closed);
    popup->installEventFilter(this);
    repositionNotifications();
}

bool NotificationManager::eventFilter(QObject* watched, QEvent* event)
{
    // Resizes are ignored while a slide runs, since the slide's end lays everything out anyway.
    if (event->type() == QEvent::Resize && m_TimeLine->state() == QTimeLine::NotRunning) {
        auto* popup = qobject_cast<QWidget*>(watched);
        const auto resize = static_cast<QResizeEvent*>(event);
        if (popup && m_Notifications.contains(popup) && resize->size().height() != m_Heights.value(popup, -1))
            repositionNotifications();
    }
    return QObject::eventFilter(watched, event);
}

void NotificationManager::removeNotifications()
{
    // Closing may destroy pop-ups and remove them from m_Notifications through closed, so the loop
    // runs over a copy.
    const QList<QWidget*> copy = m_Notifications;
    for (QWidget* popup : copy)
        popup->close();
}

void NotificationManager::repositionNotifications()
{
    const QRect area = Utils::WindowGeometry::areaClearOf(m_Area(), m_KeepClear ? m_KeepClear() : QRect());
    // Example: with area bottom 1000 and pop-up heights 100 and 80, the first pop-up's top is 995
    // − 102 = 893 and the second's is 893 − 82 = 811. Each sits 5 pixels in from the area's right
    // edge.
    int running = area.bottom() - 5;
    for (QWidget* popup : qAsConst(m_Notifications)) {
        const QRect geometry = popup->geometry();
        running -= geometry.height() + 2;
        popup->move(area.right() - 5 - geometry.width(), running);
        m_Heights.insert(popup, geometry.height());
        popup->show();
    }
}

void NotificationManager::closed(QObject* object)
{
    // The object is being destroyed: compare addresses only.
    m_ClosedIndex = -1;
    for (int i = 0; i < m_Notifications.size(); ++i) {
        if (static_cast<QObject*>(m_Notifications.at(i)) == object) {
            m_ClosedIndex = i;
            break;
        }
    }
    // The height comes from m_Heights because the pop-up can no longer be asked; a pop-up that was
    // never laid out gives 0.
    const int height = m_Heights.take(object);
    // Each slide counts the distance moved from 0, matching the new frame range.
    m_LastFrame = 0;
    // An object not in the list leaves m_ClosedIndex at −1, which makes moveNotifications do
    // nothing.
    if (m_ClosedIndex < 0)
        return;
    m_Notifications.removeAt(m_ClosedIndex);
    m_TimeLine->setFrameRange(0, height);
    // A slide that runs goes on; its end lays out every pop-up.
    if (m_TimeLine->state() == QTimeLine::NotRunning)
        m_TimeLine->start();
}

void NotificationManager::moveNotifications(int frame)
{
    // Pop-ups from the closed index on were stacked above the gap. Shifting each by the frame's
    // growth since the last frame moves them down by the gap's height in total. Example: frames 0,
    // 40 and 100 for a 100-pixel gap move them 40 and then 60.
    if (m_ClosedIndex < 0)
        return;
    for (int i = m_ClosedIndex; i < m_Notifications.size(); ++i) {
        QWidget* popup = m_Notifications.at(i);
        const QRect geometry = popup->geometry();
        popup->setGeometry(geometry.x(), geometry.y() + frame - m_LastFrame, geometry.width(), geometry.height());
    }
    m_LastFrame = frame;
}
