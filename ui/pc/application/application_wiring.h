#pragma once

#include "application/startup_sequence.h"

class Application;

namespace Providers {
class MenuActionProvider;
}

// The connections of the application's slots: to the application-wide menu
// actions, and, as the start-up sequence's host, to what the start-up makes
// (the client, its questions to the user, the session flow, the messages of
// later starts).
class ApplicationWiring : public StartupHost
{
public:
    explicit ApplicationWiring(Application& application);

    // About, Help, Add Contact, Sign Out, Exit, Preferences, Update
    // Emergency Address and Update Password to the application's slots. Made
    // before anything else connects to these actions, so that at Sign Out
    // and Exit the application's calls run ahead of every other receiver.
    void connectMenuActions(Providers::MenuActionProvider& menus);

    // StartupHost.
    QObject& runOwner() override;
    void connectClient(Vyx::Client& client) override;
    void connectClientRequests(Vyx::Client& client) override;
    void connectSessionFlow(SessionFlow& flow) override;
    void screenResized(int screen) override;
    void agreementAnswered(bool accepted) override;
    void listenToLaterStarts() override;
    Utils::WindowContext windowContext() const override;

private:
    Application& m_App;
};
