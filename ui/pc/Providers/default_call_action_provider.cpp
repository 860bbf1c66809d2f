/*
 * Keeps the user's default call type as three checkable Qt actions, indexed 0 Call, 1 DapiCall and
 * 2 VideoCall. The constructor makes all three. initialize then links the ones the account can
 * place to a core provider, deletes the rest and picks the selection from the user setting.
 * getMenu builds the menu lazily, and only when more than one choice survives. A menu click goes
 * through actionTriggered to setSelectedAction, which checks exactly one action and writes the
 * setting.
 */
#include "Providers/default_call_action_provider.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Actions/ActionsProviderFactory.h>
#include <Vyx/Actions/Provider.h>
#include <Vyx/Configuration/Config.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Sessions/SessionOffers.h>
#include <Vyx/Settings.h>

#include <QAction>
#include <QMenu>

namespace Providers {

namespace {

using Vyx::Actions::Action;

// The server configuration values that let the account place each kind of
// call: the program's own calls (and their video) and calls from a phone.
namespace CallConfiguration {
enum Value {
    ClientCalls = 85,
    PhoneCalls = 398,
};
} // namespace CallConfiguration

// One past the last choice index. It serves as the loop bound and as the "no choice" result of
// indexOf and of the reverse map lookup.
constexpr int NoIndex = 3;

} // namespace

const char DefaultCallActionProvider::SettingKey[] = "settings/defaultCallAction";

DefaultCallActionProvider::DefaultCallActionProvider(QObject* parent)
    : Vyx::Actions::Source(parent)
    , m_Candidates{Action::Call, Action::VideoCall, Action::DapiCall}
{
    for (int index = 0; index < NoIndex; ++index)
        addAction(index, new QAction(this));
}

DefaultCallActionProvider::~DefaultCallActionProvider()
{
    // Both pointers are guarded, so an object already destroyed reads as null and its delete does
    // nothing. The menu is made without a parent, so only this delete frees it.
    delete m_Menu.data();
    delete m_CoreProvider.data();
}

QList<Action::Id> DefaultCallActionProvider::getActions() const
{
    return m_Candidates;
}

QString DefaultCallActionProvider::textOf(int index)
{
    switch (index) {
    case 0: return tr("Call");
    case 1: return tr("Call from Phone");
    case 2: return tr("Video Call");
    default: return QString();
    }
}

int DefaultCallActionProvider::indexOf(Action::Id id)
{
    switch (id) {
    case Action::Call: return 0;
    case Action::DapiCall: return 1;
    case Action::VideoCall: return 2;
    default: return NoIndex;
    }
}

QAction* DefaultCallActionProvider::actionFor(Action::Id id) const
{
    // An id outside the three maps to NoIndex, which never has an entry. A choice dropped by
    // initialize also has no entry, so both give null.
    return m_Actions.value(indexOf(id), nullptr);
}

void DefaultCallActionProvider::addAction(int index, QAction* action)
{
    // An action already at that index is replaced and deleted, so the map holds at most one action
    // per index.
    if (QAction* old = m_Actions.take(index))
        delete old;
    action->setCheckable(true);
    action->setChecked(false);
    action->setObjectName(QStringLiteral("defaultCallAction%1").arg(index));
    m_Actions.insert(index, action);
    action->setText(textOf(index));
    CONNECT4(action, &QAction::triggered, this, &DefaultCallActionProvider::actionTriggered);
}

bool DefaultCallActionProvider::canPlace(const Vyx::Actions::ActionsProviderFactory* factory, Action::Id id)
{
    const Vyx::Sessions::SessionManagerBase* session = factory ? factory->sessionManager() : nullptr;
    const Vyx::Configuration::Config* configuration = session ? session->getConfig() : nullptr;
    // Without a factory, session or configuration, no kind of call counts as placeable.
    if (!configuration)
        return false;
    // A session whose server carries no calls places none.
    const Vyx::Sessions::SessionOffers offers(session);
    switch (id) {
    // Both conditions are needed. For example, with ClientCalls set but no video on offer, Call
    // can be true while VideoCall is false.
    case Action::Call: return configuration->isSet(CallConfiguration::ClientCalls) && offers.isCallingAvailable();
    case Action::VideoCall: return configuration->isSet(CallConfiguration::ClientCalls) && offers.isVideoAvailable();
    case Action::DapiCall: return configuration->isSet(CallConfiguration::PhoneCalls) && offers.isCallingAvailable();
    default: return false;
    }
}

void DefaultCallActionProvider::initialize(Vyx::Actions::ActionsProviderFactory* factory)
{
    if (!factory) {
        LOG_ERROR() << "DefaultCallActionProvider: no factory";
        return;
    }
    Vyx::Actions::Provider* core = factory->createActionsProvider(this, true);
    // A repeated initialize deletes the previous core provider. The comparison keeps a provider
    // that comes back unchanged from being deleted.
    if (core != m_CoreProvider) {
        delete m_CoreProvider.data();
        m_CoreProvider = core;
    }
    core->setAcceptedActions(m_Candidates, true);
    core->setActionSource(this);

    QList<Action::Id> acceptable;
    // This order fixes the fallback default. For example, a stored VideoCall that the account
    // cannot place, with Call also impossible and DapiCall possible, selects DapiCall.
    for (Action::Id id : {Action::Call, Action::DapiCall, Action::VideoCall}) {
        const int index = indexOf(id);
        // The core library offers the action (no enabler refuses it) and
        // the account can place it.
        const Action* offered = core->getActionById(id);
        if (offered && offered->isEnabledByEnablers() && canPlace(factory, id)) {
            if (QAction* action = m_Actions.value(index, nullptr)) {
                core->linkQAction(action, id);
                acceptable << id;
            }
        } else if (QAction* action = m_Actions.take(index)) {
            action->deleteLater();
        }
    }
    LOG_TRACE() << "Acceptable actions count: " << acceptable.size();

    // Anything but a stored possible id (text, a negative or unknown
    // number, nothing) reads as the default.
    const Vyx::Settings settings(Vyx::Settings::User);
    bool number = false;
    const int stored = settings.value(QLatin1String(SettingKey), int(Action::Call)).toInt(&number);
    // The stored value counts only when it is a number and one of the placeable ids. A stored id
    // that is now impossible falls back to the first placeable one.
    if (number && acceptable.contains(Action::Id(stored)))
        m_Selected = Action::Id(stored);
    else
        m_Selected = acceptable.isEmpty() ? Action::None : acceptable.first();
    LOG_DEBUG() << "Selecting defaul action to be: " << int(m_Selected);
    // This signal is emitted on every initialize, even when the selection did not change.
    emit defaultCallActionChanged(m_Selected);
}

QMenu* DefaultCallActionProvider::getMenu()
{
    // Once a menu is kept, the same one is returned. While there are too few choices, each call
    // builds a menu and throws it away again.
    if (m_Menu)
        return m_Menu;
    auto* menu = new QMenu;
    menu->setObjectName(QStringLiteral("defaultCallTypeMenu"));
    menu->setTitle(tr("Default Call Type"));
    int added = 0;
    for (int index = 0; index < NoIndex; ++index) {
        if (QAction* action = m_Actions.value(index, nullptr)) {
            menu->addAction(action);
            ++added;
        }
    }
    // A single choice is no choice. For example, with only Call placeable, added is 1, so the menu
    // is deleted, null is returned and m_Menu stays null.
    if (added > 1) {
        m_Menu = menu;
        // m_Menu must be set before this call; otherwise setSelectedAction only unchecks the
        // actions.
        setSelectedAction();
        return menu;
    }
    delete menu;
    return nullptr;
}

void DefaultCallActionProvider::actionTriggered()
{
    auto* action = qobject_cast<QAction*>(sender());
    if (!action) {
        LOG_ERROR() << "action"
                    << " "
                    << "failed. Returning from failed assertion";
        return;
    }
    // A sender outside the map gives NoIndex, which leaves the selection unchanged.
    const int index = m_Actions.key(action, NoIndex);
    const Action::Id before = m_Selected;
    switch (index) {
    case 0: m_Selected = Action::Call; break;
    case 1: m_Selected = Action::DapiCall; break;
    case 2: m_Selected = Action::VideoCall; break;
    default: break;
    }
    if (m_Selected != before)
        emit defaultCallActionChanged(m_Selected);
    // This runs even without a change, because clicking the checked choice toggles it off and this
    // checks it again.
    setSelectedAction();
}

void DefaultCallActionProvider::setSelectedAction()
{
    // The actions are not grouped, so exclusivity is kept by hand: clear all, then check one.
    for (QAction* action : qAsConst(m_Actions))
        action->setChecked(false);
    // Without a menu, nothing is checked and the setting is not written.
    if (!m_Menu || m_Selected == Action::None)
        return;
    if (QAction* selected = actionFor(m_Selected)) {
        selected->setChecked(true);
        // Written only when it differs from what the file holds: the menu
        // made at sign-in shows the stored choice, and a write of the file
        // waits for the disk.
        Vyx::Settings settings(Vyx::Settings::User);
        bool number = false;
        const int stored = settings.value(QLatin1String(SettingKey)).toInt(&number);
        // A missing or non-numeric stored value makes number false, so the selection is written.
        if (!number || stored != int(m_Selected))
            settings.setValue(QLatin1String(SettingKey), int(m_Selected));
    }
}

void DefaultCallActionProvider::retranslate()
{
    if (!m_Menu)
        return;
    m_Menu->setTitle(tr("Default Call Type"));
    // The keys are choice indices, so only the actions still present get their texts again.
    for (auto it = m_Actions.cbegin(); it != m_Actions.cend(); ++it)
        it.value()->setText(textOf(it.key()));
}

} // namespace Providers
