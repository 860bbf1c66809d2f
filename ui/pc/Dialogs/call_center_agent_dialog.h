#pragma once

#include "Widgets/window.h"

#include <QPointer>

namespace Vyx {
namespace Sessions {
class SessionManagerBase;
}
} // namespace Vyx

namespace Dialogs {

// The call-centre agent window. The agent's queues and state are not
// offered by the service yet, so initWidget() fills it with a note of what
// it will show, and a Close button.
class CallCenterAgentDialog : public Widgets::Window
{
    Q_OBJECT

public:
    CallCenterAgentDialog(Vyx::Sessions::SessionManagerBase* session, bool alwaysOnTop, QWidget* parent);

    void initWidget();

private:
    QPointer<Vyx::Sessions::SessionManagerBase> m_Session;
    bool m_Initialised = false;
};

} // namespace Dialogs
