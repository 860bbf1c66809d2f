#pragma once

// The program's windows as the end-to-end tests against an XMPP server look
// for them: the presence-request window, a room's window once the room is
// entered, the boxes that tell a failed sign-in, and the contact list's
// names.

#include "Dialogs/message_window.h"
#include "libqml/components/communicationswindow/communications_window.h"
#include "libqml/components/mainwindow/main_window.h"
#include "libqml/components/presencerequest/presence_request_dialog.h"

#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Controllers/XmppChat.h>
#include <Vyx/Models/ContactListModel.h>

#include <QApplication>
#include <QList>
#include <QPointer>
#include <QQmlContext>
#include <QQuickWidget>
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

// The boxes on screen that tell why a sign-in failed.
inline QList<Dialogs::MessageWindow*> sessionErrorBoxes()
{
    QList<Dialogs::MessageWindow*> out;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<Dialogs::MessageWindow*>(w);
        if (box && box->isVisible() && box->objectName() == QLatin1String("sessionErrorMessage"))
            out << box;
    }
    return out;
}

// The contact list's rows of contacts: their names, in order.
inline QStringList contactRows(QML::MainWindow* main)
{
    QStringList names;
    auto* model = qobject_cast<QAbstractItemModel*>(
        main->view()->rootContext()->contextProperty(QStringLiteral("contactModel")).value<QObject*>());
    for (int row = 0; model && row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        if (index.data(Vyx::Models::ContactListModel::ItemTypeRole).toInt() != 0)
            names << index.data().toString();
    }
    return names;
}

} // namespace TestSupport
