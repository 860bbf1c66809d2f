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
    explicit CallBase(const QString& id = QString())
        : m_Id(id)
    {
    }
    QString objectId() const { return m_Id; }

private:
    QString m_Id;
};

using Call = Hyl::Core::Refcounting::SmartPtr<CallBase>;

} // namespace MediaEngine
} // namespace Vyx

Q_DECLARE_METATYPE(Vyx::MediaEngine::Call)
