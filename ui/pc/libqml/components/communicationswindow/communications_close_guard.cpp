/*
 * Decides whether a communications window may close, and ends its session when it does. A call in
 * progress, or a busy share held by a group's or own room's owner, holds the close back and opens
 * the question instead. The question's End sets the confirmation flag and closes the window again,
 * so the next mayClose passes; Cancel only forgets the question. closeSession runs mayClose first,
 * then detaches presence and receivers, ends the session and resets the flag, so a later close
 * asks again.
 */
#include "libqml/components/communicationswindow/communications_close_guard.h"

#include "Dialogs/message_window.h"
#include "Providers/Factory/factory.h"
#include "Utils/communications_session_state.h"
#include "libqml/window/qml_window.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QDialogButtonBox>
#include <QPushButton>

namespace QML {

using Vyx::Controllers::CommunicationSession;

CommsCloseGuard::CommsCloseGuard(CommunicationSession* session, Providers::Factory* factory, Window* window)
    : QObject(window)
    , m_Session(session)
    , m_Factory(factory)
    , m_Window(window)
{}

Dialogs::MessageWindow* CommsCloseGuard::question() const
{
    return m_Question.data();
}

bool CommsCloseGuard::mayClose()
{
    LOG_CAT_FN(2, "AppLogger", "QML::CommsCloseGuard::mayClose") << "handleClose";
    // Without a session nothing holds the close.
    CommunicationSession* session = m_Session;
    if (!session)
        return true;
    QObject* share = session->getWebCollab();
    const int shareState = share ? share->property("state").toInt() : 0;
    // The share counts as busy in any state but 0 and 12, and in state 5 only when this side does
    // not hold the floor.
    const bool shareBusy = share && shareState != 0 && shareState != 12
                           && !(shareState == 5 && share->property("isFloorHolder").toBool());
    // Only an owner's busy share holds the close, and being owner also picks the question's longer
    // text.
    const bool owner = session->isSessionOwner() && (session->isGroup() || session->isMyRoomSession());
    // m_Confirmed lets through the one close that confirmed() starts; closed() clears it again.
    if ((session->callActive() || (owner && shareBusy)) && !m_Confirmed) {
        LOG_CAT_FN(2, "AppLogger", "QML::CommsCloseGuard::mayClose")
            << "We have an ongoing call, are you sure you wish to close?";
        openQuestion(owner);
        return false;
    }
    return true;
}

void CommsCloseGuard::openQuestion(bool owner)
{
    // At most one question at a time: a second close only brings the open one forward.
    if (m_Question) {
        m_Question->activateWindow();
        return;
    }
    LOG_CAT_FN(2, "AppLogger", "QML::CommsCloseGuard::openQuestion") << "Querying confirmation!";
    const QString text
        = owner ? tr("Closing this window will end the communication (stop any sharing and end any call). In some "
                     "configurations closing this window will end the communication for all participants.")
                : tr("Closing this window will end the communication.");
    m_Question = Dialogs::MessageWindow::question(
        m_Window ? m_Window->windowContext() : Utils::WindowContext(), tr("Ending Communication"), text,
        m_Factory && m_Factory->isAlwaysOnTop(), QDialogButtonBox::Cancel, false, false);
    // Without a box nothing waits for an answer; the close stays refused and the next one tries
    // again.
    if (!m_Question)
        return;
    m_Question->setObjectName(QStringLiteral("endingCommunicationQuestion"));
    if (QDialogButtonBox* buttons = m_Question->buttonBox()) {
        QPushButton* end = buttons->addButton(tr("End"), QDialogButtonBox::AcceptRole);
        end->setObjectName(QStringLiteral("endCommunicationButton"));
        // End is neither default nor auto-default, so no key press picks it by itself.
        end->setDefault(false);
        end->setAutoDefault(false);
    }
    CONNECT4(m_Question.data(), &Dialogs::MessageWindow::messageAccepted, this, &CommsCloseGuard::confirmed);
    CONNECT4(m_Question.data(), &Dialogs::MessageWindow::messageRejected, this, &CommsCloseGuard::rejected);
}

void CommsCloseGuard::confirmed()
{
    LOG_CAT_FN(2, "AppLogger", "QML::CommsCloseGuard::confirmed") << "Confirmed!";
    disconnectQuestion();
    // Set before close(), because the window's close comes back through mayClose, which must now
    // pass.
    m_Confirmed = true;
    if (m_Window)
        m_Window->close();
}

void CommsCloseGuard::rejected()
{
    LOG_CAT_FN(2, "AppLogger", "QML::CommsCloseGuard::rejected") << "Rejected!";
    disconnectQuestion();
}

void CommsCloseGuard::disconnectQuestion()
{
    LOG_CAT_FN(2, "AppLogger", "QML::CommsCloseGuard::disconnectQuestion") << "Disconnecting dialog signaling!";
    if (m_Question)
        disconnect(m_Question.data(), nullptr, this, nullptr);
    // Cleared so the next close that needs it opens a fresh question.
    m_Question = nullptr;
}

void CommsCloseGuard::dropQuestion()
{
    if (m_Question) {
        // Disconnected before close(), so whatever the box emits while closing reaches neither
        // confirmed() nor rejected().
        disconnect(m_Question.data(), nullptr, this, nullptr);
        m_Question->close();
    }
}

bool CommsCloseGuard::closeSession(CommsSessionState* state, const QList<QObject*>& receivers)
{
    CommunicationSession* session = m_Session;
    // Refused with a session gives false; no session at all gives true, as there is nothing to
    // end.
    if (!mayClose() || !session)
        return !session;
    // The close goes ahead: the party's presence no longer reaches the title.
    if (session->getChat() && !session->isGroup() && state)
        state->setSessionContactToPresenceController(false);
    // Detached before the session closes, so none of them hears the signals it sends while ending.
    for (QObject* receiver : receivers)
        disconnect(session, nullptr, receiver, nullptr);
    // Closing the window ends its session (the controller deletes the
    // session from the event loop).
    session->close();
    closed();
    return true;
}

} // namespace QML
