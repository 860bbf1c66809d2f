#pragma once

#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>

namespace Vyx {
namespace Configuration {
class Config;
}
namespace Sessions::Xmpp {
// What the share service answered when a share request failed.
struct BrevShareIq
{
    struct Details
    {
        int code = 0;
        QString text;
    };
};
} // namespace Sessions::Xmpp
namespace Controllers {

class CommunicationSession;

// The share handler of one communication session: who owns the session's
// share, starting it, and asking the owner for the presenter role.
class BrevHandler : public QObject
{
    Q_OBJECT

public:
    explicit BrevHandler(CommunicationSession* session);

    // Whether the share service is configured (a session configuration).
    static bool isEnabled(const Configuration::Config* config);

    // The user owns the session's share (or the session itself).
    Q_INVOKABLE bool isSessionOwner() const;
    // The user owns the share room (its owner may end anyone's share).
    Q_INVOKABLE bool isRoomOwner() const;
    // Starts (or resumes) sharing the first display.
    Q_INVOKABLE void startShare();
    // A participant asks to present: the share starts when the owner lets
    // participants share, else stoppedOnError tells why not.
    Q_INVOKABLE void requestSharePass();

signals:
    void stoppedOnError(Vyx::Sessions::Xmpp::BrevShareIq::Details details);

private:
    QPointer<CommunicationSession> m_Session;
};

} // namespace Controllers
} // namespace Vyx

Q_DECLARE_METATYPE(Vyx::Sessions::Xmpp::BrevShareIq::Details)
