#pragma once

// The program's windows as the end-to-end tests against an XMPP server look
// for them: the presence-request window, and a room's window once the room
// is entered.

#include "libqml/components/communicationswindow/communications_window.h"
#include "libqml/components/presencerequest/presence_request_dialog.h"

#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Controllers/XmppChat.h>

#include <QApplication>
#include <QList>
#include <QPointer>
#include <QTest>

namespace TestSupport {

// Every presence-request window, shown or not.
inline QList<QML::PresenceRequestDialog*> requestWindows()
{
    QList<QML::PresenceRequestDialog*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QML::PresenceRequestDialog*>(w))
            out << dialog;
    return out;
}

// A communications window on screen whose room is entered (its chat active),
// waited for up to `timeoutMs`; null when none came.
inline QPointer<QML::CommunicationsWindow> enteredRoomWindow(int timeoutMs)
{
    QPointer<QML::CommunicationsWindow> window;
    (void)QTest::qWaitFor(
        [&window] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* shown = qobject_cast<QML::CommunicationsWindow*>(w);
                auto* chat = shown && shown->getSession()
                                 ? qobject_cast<Vyx::Controllers::XmppChat*>(shown->getSession()->getChat())
                                 : nullptr;
                if (shown && shown->isVisible() && chat && chat->isRoom()
                    && chat->getState() == Vyx::Controllers::XmppChat::Active)
                    window = shown;
            }
            return !window.isNull();
        },
        timeoutMs);
    return window;
}

} // namespace TestSupport
