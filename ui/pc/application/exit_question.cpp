/*
 * Puts a confirmation in front of the program's Exit while any call is still active. A separate
 * action, m_Request, copies Exit's text, menu role and enabled state. Triggering m_Request runs
 * request, which either triggers the real Exit at once or opens one "Ending Communication"
 * question. The question's End button triggers Exit later, from the event loop. A QPointer tracks
 * the open question, so a repeated request brings it forward and the destructor closes it.
 */
#include "application/exit_question.h"

#include "Dialogs/message_window.h"
#include "Utils/application_shell.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/MediaEngine/Call.h>
#include <Vyx/MediaEngine/CallControllerBase.h>

#include <QAction>
#include <QDialogButtonBox>
#include <QPushButton>

#include <utility>

ExitQuestion::ExitQuestion(QAction* exit, CallsLookup calls, const Utils::WindowContext& windows, QObject* parent)
    : QObject(parent)
    , m_Exit(exit)
    , m_Request(new QAction(this))
    , m_Calls(std::move(calls))
    , m_Windows(windows)
{
    // With a null exit nothing is copied, and request returns at once.
    if (exit) {
        // The same entry as the program's Exit, in every language.
        const auto follow = [this, exit] {
            m_Request->setText(exit->text());
            m_Request->setMenuRole(exit->menuRole());
            m_Request->setEnabled(exit->isEnabled());
        };
        follow();
        // follow runs again on every change to Exit, so text changes or disabling reach the copy.
        CONNECT4(exit, &QAction::changed, m_Request, follow);
    }
    CONNECT4(m_Request, &QAction::triggered, this, &ExitQuestion::request);
}

ExitQuestion::~ExitQuestion()
{
    if (m_Question)
        m_Question->close();
}

Dialogs::MessageWindow* ExitQuestion::question() const
{
    return m_Question.data();
}

// A null controller counts as no calls.
bool ExitQuestion::callsGoOn(const Vyx::MediaEngine::CallControllerBase* calls)
{
    if (!calls)
        return false;
    // A call counts when it is non-null and its state is anything other than NotInACall. For
    // example, one ringing call among ended ones gives true.
    for (const Vyx::MediaEngine::Call& call : calls->getCalls())
        if (call && call->getCallState() != Vyx::MediaEngine::CallBasePtr::NotInACall)
            return true;
    return false;
}

void ExitQuestion::request()
{
    if (!m_Exit)
        return;
    // An empty lookup, or one that returns null, means no calls, so the exit goes ahead
    // immediately.
    if (!callsGoOn(m_Calls ? m_Calls() : nullptr)) {
        m_Exit->trigger();
        return;
    }
    // A second request raises the open question instead of opening another.
    if (m_Question) {
        m_Question->raise();
        m_Question->activateWindow();
        return;
    }
    LOG_INFO() << "Exit with calls going on: the user is asked first";
    m_Question = Dialogs::MessageWindow::question(
        m_Windows, tr("Ending Communication"), tr("Closing this window will end the communication."),
        m_Windows.shell() && m_Windows.shell()->isMessageOnTop(), QDialogButtonBox::Cancel, false, false);
    // If no window could be made, nothing is shown and the program does not exit.
    if (!m_Question)
        return;
    m_Question->setObjectName(QStringLiteral("exitEndingCommunicationQuestion"));
    if (QDialogButtonBox* buttons = m_Question->buttonBox()) {
        // Cancel comes from the standard buttons. End is added with AcceptRole, so it emits
        // messageAccepted.
        QPushButton* end = buttons->addButton(tr("End"), QDialogButtonBox::AcceptRole);
        end->setObjectName(QStringLiteral("endCommunicationButton"));
        // Not the default button, so Enter does not choose End and end the calls.
        end->setDefault(false);
        end->setAutoDefault(false);
    }
    // The exit runs once the box has gone, from the event loop: the box is
    // not taken down inside its own answer.
    CONNECT5(m_Question.data(), &Dialogs::MessageWindow::messageAccepted, this, ([this] {
                 LOG_INFO() << "Exit confirmed with calls going on";
                 // Exit may have been destroyed while the question was open.
                 if (m_Exit)
                     m_Exit->trigger();
             }),
             Qt::QueuedConnection);
    CONNECT4(m_Question.data(), &Dialogs::MessageWindow::messageRejected, this,
             ([] { LOG_INFO() << "Exit cancelled: the calls go on"; }));
}
