#pragma once

#include <QObject>
#include <QPointer>
#include <QVariant>

namespace Vyx {
namespace Configuration {
class Config;
}
namespace Controllers {
class CommsSessionController;
}
namespace Sessions {
class MessageWaiting;
}
} // namespace Vyx
namespace Utils {
class CommunicationsWindowManager;
}

namespace QML {

class View;
class Window;

// What the main window passes between the session's services, the
// communications windows and its document: the voice-mail check and a new
// sort of the contact list go to the communications windows, a project room made in a chat asks for the
// rooms list, and the count of waiting voice mails goes to the document
// ("voiceMailMessagesCount" of its root item); a session that became
// active away from the program brings the window forward unless calls
// bring their own windows forward (server configuration value 81).
class MainWindowRelays : public QObject
{
    Q_OBJECT

public:
    // Any may be null.
    MainWindowRelays(Utils::CommunicationsWindowManager* commsManager, Vyx::Sessions::MessageWaiting* messages,
                     View* view, QObject* parent);

    // Follows `comms`' background activations (nothing when `config` has
    // value 81 or there is no controller), each bringing `window` (may be
    // null) forward; true when it does.
    bool followBackgroundActivation(Vyx::Controllers::CommsSessionController* comms,
                                    const Vyx::Configuration::Config* config, Window* window = nullptr);

public slots:
    void checkVoiceMails();
    void primarySortFieldChanged();
    void onMessages(const QVariant& messages, const QVariant& details);

signals:
    void roomsListRequested();
    void backgroundActivationRequested();

private:
    QPointer<Utils::CommunicationsWindowManager> m_CommsManager;
    View* m_View;
};

} // namespace QML
