/*
 * Two fixed-kind sources. The menu source's id list is replaced by the caller through setActions,
 * and only real changes are announced; the default-call source always offers the same three ids.
 */
#include "ProviderSources.h"

#include <Hyl/Core/Logging/Log.h>

namespace Vyx {
namespace Actions {

MenuProviderSource::MenuProviderSource(QObject* parent)
    : Source(parent)
{}

QList<Action::Id> MenuProviderSource::getActions() const
{
    return m_Ids;
}

void MenuProviderSource::setActions(const QList<int>& ids)
{
    QList<Action::Id> accepted;
    for (int id : ids) {
        if (!Action::isValid(id)) {
            LOG_WARNING() << "Menu provider source: ignoring unknown action id " << id;
            continue;
        }
        const auto action = static_cast<Action::Id>(id);
        if (!accepted.contains(action))
            accepted.append(action);
    }
    // An equal result emits nothing, so setting the same list again does not make providers over
    // this source rebuild.
    if (accepted == m_Ids)
        return;
    m_Ids = accepted;
    emit actionsChanged();
}

DefaultCallProviderSource::DefaultCallProviderSource(QObject* parent)
    : Source(parent)
{}

QList<Action::Id> DefaultCallProviderSource::getActions() const
{
    return {Action::Call, Action::VideoCall, Action::DapiCall};
}

} // namespace Actions
} // namespace Vyx
