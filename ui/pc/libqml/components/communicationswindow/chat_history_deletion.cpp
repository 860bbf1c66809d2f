/*
 * Asks before a chat history is deleted and reports a yes through confirmed(); the deletion itself
 * is left to whoever listens. request() skips the question when the user's setting is off and
 * brings an open question forward instead of opening a second one. The question stays open without
 * blocking, so each answer is checked against the window and session still being there.
 */
#include "libqml/components/communicationswindow/chat_history_deletion.h"

#include "Dialogs/message_window.h"
#include "libqml/components/communicationswindow/communications_window.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Settings.h>

namespace Utils {
namespace Actions {

namespace {
const QString ConfirmHistoryKey = QStringLiteral("settings/confirmations/historyRecord");
}

ChatHistoryDeletion::ChatHistoryDeletion(QML::CommunicationsWindow* window,
                                         Vyx::Controllers::CommunicationSession* session, QObject* parent)
    : QObject(parent)
    , m_Window(window)
    , m_Session(session)
{}

ChatHistoryDeletion::~ChatHistoryDeletion()
{
    // The question outlives no one: an answer after this goes nowhere.
    if (m_Question)
        m_Question->deleteLater();
}

Dialogs::MessageWindow* ChatHistoryDeletion::question() const
{
    return m_Question.data();
}

void ChatHistoryDeletion::request()
{
    // Without a session there is nothing to confirm, so neither the question nor confirmed()
    // follows.
    if (!m_Session)
        return;
    // The setting counts as on when it was never stored; when it is off, confirmed() follows at
    // once, without checking the window.
    if (!Vyx::Settings(Vyx::Settings::User).value(ConfirmHistoryKey, true).toBool()) {
        emit confirmed();
        return;
    }
    if (m_Question) {
        m_Question->activateWindow();
        return;
    }
    // Asked without blocking: the window may go (its session ends) while the
    // question is open, and the answer then reaches nobody.
    m_Question = Dialogs::MessageWindow::question(
        m_Window ? m_Window->windowContext() : Utils::WindowContext(), tr("Confirm Removal"),
        tr("Are you sure you want to delete the chat history?"), m_Window && m_Window->isAlwaysOnTop());
    if (!m_Question)
        return;
    // The connection's context is this object, so an answer that comes after it is destroyed runs
    // nothing.
    CONNECT4(m_Question.data(), &Dialogs::MessageWindow::messageAccepted, this, [this](bool) {
        m_Question = nullptr;
        if (m_Window && m_Session)
            emit confirmed();
    });
    // A no only forgets the question, so the next request() asks again.
    CONNECT4(m_Question.data(), &Dialogs::MessageWindow::messageRejected, this, [this](bool) { m_Question = nullptr; });
}

} // namespace Actions
} // namespace Utils
