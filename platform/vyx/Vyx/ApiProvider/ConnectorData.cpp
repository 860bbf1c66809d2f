/*
 * Holds an add-in's fixed identity plus two mutable fields, state and connection, whose setters
 * emit only on a real change.
 */
#include "ConnectorData.h"

#include <Hyl/Core/Logging/Log.h>

namespace Vyx {
namespace ApiProvider {

ConnectorData::ConnectorData(const QString& name, const QString& vendor, const QString& description,
                             const QString& version, QObject* parent)
    : QObject(parent)
    , m_Name(name)
    , m_Vendor(vendor)
    , m_Description(description)
    , m_Version(version)
{}

ConnectorData::~ConnectorData() = default;

void ConnectorData::setState(int state)
{
    // Out-of-range values are logged and leave the state untouched, so the state stays within 0 to
    // 2.
    if (state < Pending || state > Rejected) {
        LOG_WARNING() << "Add-in " << m_Name << ": state " << state << " is none of 0, 1 and 2; ignored";
        return;
    }
    // Setting the current state again neither logs nor emits stateChanged.
    if (state == m_State)
        return;
    m_State = state;
    LOG_INFO() << "Add-in " << m_Name << " (" << m_Vendor << ") "
               << (state == Accepted   ? "enabled"
                   : state == Rejected ? "disabled"
                                       : "awaits a decision");
    emit stateChanged();
}

void ConnectorData::setConnected(bool connected)
{
    // Only a change emits connectedChanged; connected starts true.
    if (connected == m_Connected)
        return;
    m_Connected = connected;
    emit connectedChanged();
}

} // namespace ApiProvider
} // namespace Vyx
