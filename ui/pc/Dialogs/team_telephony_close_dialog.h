#pragma once

#include "Widgets/window.h"

class QCheckBox;

namespace Dialogs {

// Asks before the team telephony window closes. "Yes" stores the check box
// in "settings/closeTeamTelephonyWindow", emits accepted() and closes; "No"
// only closes.
class TeamTelephonyCloseDialog : public Widgets::Window
{
    Q_OBJECT

public:
    TeamTelephonyCloseDialog(bool alwaysOnTop, Utils::WindowOwner parent);

signals:
    void accepted();

private:
    void confirm();

    QCheckBox* m_AlwaysAsk = nullptr;
};

} // namespace Dialogs
