#pragma once

#include <QObject>

namespace Vyx {
namespace Webcollab {

// The connection of a share to the screen-sharing service: Idle before and
// after a share, Connecting while it is set up, Failed after a report,
// Connected (3) while frames flow.
class BrevSession : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int state READ getState NOTIFY stateChanged)

public:
    enum State { Idle = 0, Connecting = 1, Failed = 2, Connected = 3 };
    Q_ENUM(State)

    using QObject::QObject;
    int getState() const { return m_State; }
    void setState(int state);

signals:
    void stateChanged();

private:
    int m_State = Idle;
};

} // namespace Webcollab
} // namespace Vyx
