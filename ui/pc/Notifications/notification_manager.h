#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

#include "Widgets/Notifications/communication_notification.h"

#include <functional>

class QTimeLine;
namespace QML {
class Style;
}
class QWidget;

// Keeps the application's notification pop-ups on screen: stacks them
// upwards from the bottom-right corner of the available area of the main
// window's screen (2 pixels apart, 5 pixels inside the area, clear of the
// tray's icon) and, when one
// disappears, slides those above it down into the gap over 350 ms; the end
// of each slide lays every pop-up out exactly. One manager lives for the
// whole run; sign-out, exit and a closed session remove every pop-up.
//
// The manager does not own the pop-ups: each deletes itself when it closes,
// and the manager hears it through the pop-up's destroyed() signal. Pop-ups
// are recognised by their address only: an object being destroyed is never
// cast or asked anything.
class NotificationManager : public QObject
{
    Q_OBJECT

public:
    // Gives the area the pop-ups are stacked in (default: the available area
    // of the main window's screen, Utils::WindowManager::availableGeometry).
    using AreaSource = std::function<QRect()>;

    static constexpr int TextTimeout = 7500;
    static constexpr int SlideDuration = 350;

    // theme: the application's, which the call and chat pop-ups are drawn in
    // (null: none).
    explicit NotificationManager(QML::Style* theme);
    ~NotificationManager() override;

    const QList<QWidget*>& notifications() const { return m_Notifications; }
    QTimeLine* timeLine() const { return m_TimeLine; }
    void setAreaSource(AreaSource source);
    // Gives the rectangle the stack keeps clear of within the area: the
    // tray's icon where the desktop reports its place (a null rectangle
    // otherwise). The stack leaves the strip of the area along the edge the
    // rectangle is nearest to (Utils::WindowGeometry::areaClearOf).
    void setKeepClearSource(AreaSource source);
    // What the source gives now (a null rectangle without one): the
    // communications windows keep clear of it too.
    QRect keepClearArea() const { return m_KeepClear ? m_KeepClear() : QRect(); }

    using NotificationType = QML::CommunicationNotification::NotificationType;

    // The pop-up of a communication session: one per session and kind
    // (null, and nothing shown, when the session has one of that kind
    // already; guest notifications are never refused). An incoming call's
    // pop-up goes to the bottom of the stack, every other kind on top. The
    // pop-up closes when the user answers it or when the session goes.
    QML::CommunicationNotification* showCommunicationNotification(Vyx::Controllers::CommunicationSession* session,
                                                                  NotificationType type);
    // The session's pop-up of that kind, the first in the stack; null when none.
    QML::CommunicationNotification* findCommunicationNotification(Vyx::Controllers::CommunicationSession* session,
                                                                  NotificationType type) const;
    // Closes the session's call pop-up, if any.
    void closeCallNotification(Vyx::Controllers::CommunicationSession* session);
    // Closes the session's guest pop-up for that contact, if any.
    void closeGuestNotification(Vyx::Controllers::CommunicationSession* session, Vyx::Contacts::ContactPtr contact);

public slots:
    // Shows a short text message that closes itself after 7.5 s.
    void addNotification(QString text);
    // Closes every pop-up.
    void removeNotifications();
    // A pop-up was destroyed.
    void closed(QObject* object);
    // One step of a slide.
    void moveNotifications(int frame);
    // Lays out and shows every pop-up.
    void repositionNotifications();

protected:
    // A pop-up whose height changes once shown (its document laid out
    // late) lays the stack out again, so that none reaches past the area.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void trackNotification(QWidget* popup);

    QList<QWidget*> m_Notifications;
    int m_ClosedIndex = 0;
    QTimeLine* m_TimeLine;
    QPointer<QML::Style> m_Theme;
    int m_LastFrame = 0;
    // The height each pop-up had at its last layout: a destroyed pop-up
    // cannot be asked for it any more.
    QHash<const QObject*, int> m_Heights;
    AreaSource m_Area;
    AreaSource m_KeepClear;
};
