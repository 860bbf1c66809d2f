#pragma once

// The program's windows as the end-to-end tests against an XMPP server look
// for them: the presence-request window, a room's window once the room is
// entered, the boxes that tell a failed sign-in, and the contact list's
// names; and the base of such a test, with its server.

#include "Dialogs/message_window.h"
#include "e2e_sign_in.h"
#include "prosody_fixture.h"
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

// The base of an end-to-end test of the program against the XMPP test
// server: the server, whether it runs, and its users' addresses.
class XmppProgramTest : public ProgramTest
{
public:
    using ProgramTest::ProgramTest;

protected:
    // Starts the server with those users: empty when it runs, else why it
    // cannot (START_SERVER_OR_SKIP skips the test then).
    QString startServer(const ProsodyFixture::Users& users)
    {
        QString why;
        m_Running = m_Server.start(users, &why);
        return m_Running ? QString() : QStringLiteral("prosody cannot be started: ") + why;
    }

    // Writes the roster of `user` as `contact` alone, under `name`, each
    // seeing the other: empty when written, else why not.
    QString writeRosterOfOne(const QString& user, const QString& contact, const QString& name)
    {
        QString why;
        return m_Server.writeRoster(user, {{jid(contact), name, {}, QStringLiteral("both")}}, &why)
                   ? QString()
                   : QStringLiteral("the roster of %1: %2").arg(user, why);
    }

    QString jid(const QString& user) const { return user + QLatin1Char('@') + m_Server.domain(); }

    // The two users most tests sign in as and talk to.
    static ProsodyFixture::Users annaAndBen()
    {
        return {{QStringLiteral("anna"), QStringLiteral("anna-pw")}, {QStringLiteral("ben"), QStringLiteral("ben-pw")}};
    }

    ProsodyFixture m_Server;
    bool m_Running = false;
};

} // namespace TestSupport

// Starts the server of an XmppProgramTest with the users given, or skips the
// test function (initTestCase: the whole test) where it cannot run here.
#define START_SERVER_OR_SKIP(...)                                                                                      \
    do {                                                                                                               \
        const QString serverProblem = startServer(__VA_ARGS__);                                                        \
        if (!serverProblem.isEmpty())                                                                                  \
            QSKIP(qPrintable(serverProblem));                                                                          \
    } while (0)
