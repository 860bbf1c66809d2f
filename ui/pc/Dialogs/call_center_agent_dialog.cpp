#include "Dialogs/call_center_agent_dialog.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace Dialogs {

CallCenterAgentDialog::CallCenterAgentDialog(Vyx::Sessions::SessionManagerBase* session, bool alwaysOnTop,
                                             QWidget* parent)
    : Widgets::Window(parent, alwaysOnTop, true)
    , m_Session(session)
{
    setObjectName(QStringLiteral("callCenterAgentDialog"));
    setWindowTitle(tr("Call Center"));
    setAttribute(Qt::WA_DeleteOnClose);
}

void CallCenterAgentDialog::initWidget()
{
    if (m_Initialised)
        return;
    m_Initialised = true;
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(tr("Here you will sign in to your call center queues, choose your agent state "
                               "and see the calls waiting for you."),
                            this);
    text->setObjectName(QStringLiteral("description"));
    text->setWordWrap(true);
    layout->addWidget(text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setObjectName(QStringLiteral("closeButton"));
    layout->addWidget(buttons);
    CONNECT4(buttons, &QDialogButtonBox::rejected, this, &QWidget::close);
}

} // namespace Dialogs
