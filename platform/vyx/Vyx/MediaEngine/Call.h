#pragma once

#include <Hyl/Core/RefCountable.h>
#include <Hyl/Core/Refcounting/SmartPtr.h>

#include <QMetaType>
#include <QString>

namespace Vyx {
namespace MediaEngine {

// A call of the session, by the id the service gives it ("call-3"). The
// call controller, which comes with the calls area, fills it out.
class CallBase : public Hyl::Core::RefCountable
{
public:
    // The states of a call; a connected call is Active.
    enum CallState { Idle = 0, Ringing = 1, Connecting = 2, Active = 3, OnHold = 4, Ended = 5 };

    explicit CallBase(const QString& id = QString())
        : m_Id(id)
    {
    }
    QString objectId() const { return m_Id; }

    int getCallState() const { return m_State; }
    void setCallState(int state) { m_State = state; }

private:
    QString m_Id;
    int m_State = Idle;
};

using Call = Hyl::Core::Refcounting::SmartPtr<CallBase>;

} // namespace MediaEngine
} // namespace Vyx

Q_DECLARE_METATYPE(Vyx::MediaEngine::Call)
