#include "Utils/presence_helper.h"

#include "Utils/app_icon.h"
#include "Utils/help_interface.h"
#include "Utils/Menu/keyboard_shortcuts.h"

#include <Hyl/Core/Logging/Log.h>
#include <Hyl/Core/Logging/TraceScope.h>
#include <Vyx/Presence/PresenceData.h>

#include <QEvent>
#include <QIcon>
#include <QMenu>

namespace Utils {

namespace {

struct AvailabilityEntry
{
    int state;
    const char* icon;
    KeyboardShortcuts::Shortcut shortcut;
};

// Built once, in menu order: the states the user chooses.
const QList<AvailabilityEntry>& availabilityEntries()
{
    static const QList<AvailabilityEntry> entries = {
        {10, ":/presence/presence_present_small.png", KeyboardShortcuts::sPresenceAvailable},
        {5, ":/presence/presence_away_small.png", KeyboardShortcuts::sPresenceAway},
        {17, ":/presence/presence_busy_small.png", KeyboardShortcuts::sPresenceBusy},
        {2, ":/presence/presence_inactive_small.png", KeyboardShortcuts::sPresenceOffline},
    };
    return entries;
}

} // namespace

PresenceAction::PresenceAction(QObject* parent)
    : QAction(parent)
{}

PresenceHelper::PresenceHelper(Vyx::Presence::PresenceData* presence, QObject* parent)
    : QObject(parent)
    , m_Presence(presence)
{
    LOG_INFO() << "Construct";
    createAvailabilityMenu();
    QObjectLanguageChange::registerObject(this);
    if (m_Presence)
        CONNECT3(m_Presence.data(), &Vyx::Presence::PresenceData::presenceChanged, &PresenceHelper::updateChecked);
    updateChecked();
}

PresenceHelper::~PresenceHelper()
{
    LOG_INFO() << "Destruct.";
    // The first menu owns the shared actions: the later menus go first.
    for (int i = m_Menus.size() - 1; i >= 0; --i)
        delete m_Menus.at(i);
    m_Menus.clear();
}

QList<int> PresenceHelper::availabilityStates()
{
    QList<int> states;
    for (const AvailabilityEntry& entry : availabilityEntries())
        states.append(entry.state);
    return states;
}

QMenu* PresenceHelper::menu() const
{
    return m_Menus.isEmpty() ? nullptr : m_Menus.first();
}

Vyx::Presence::PresenceData* PresenceHelper::presence() const
{
    return m_Presence.data();
}

QList<QMenu*> PresenceHelper::menus() const
{
    return m_Menus;
}

QMenu* PresenceHelper::createAvailabilityMenu()
{
    auto* menu = new QMenu();
    if (m_Menus.isEmpty()) {
        for (const AvailabilityEntry& entry : availabilityEntries()) {
            auto* action = new PresenceAction(menu);
            action->setData(entry.state);
            action->setIcon(pngIcon(QString::fromLatin1(entry.icon)));
            action->setShortcut(KeyboardShortcuts::getShortcut(entry.shortcut));
            action->setCheckable(true);
            menu->addAction(action);
        }
        CONNECT3(menu, &QMenu::triggered, &PresenceHelper::actionTriggered);
    } else {
        // The very actions of the first menu: a choice here is reported by
        // the first menu too, so it needs no connection of its own.
        QMenu* first = m_Menus.first();
        menu->addActions(first->actions());
        menu->setEnabled(first->isEnabled());
    }
    m_Menus.append(menu);
    retranslate();
    return menu;
}

void PresenceHelper::createConfigureAction()
{
    CHECK_RETURN(!m_Menus.isEmpty());
    if (!m_ConfigureAction) {
        QMenu* first = m_Menus.first();
        m_ConfigureAction = new QAction(first);
        // One shared separator, so that later menus copy it with the rest.
        auto* separator = new QAction(first);
        separator->setSeparator(true);
        for (QMenu* menu : qAsConst(m_Menus)) {
            menu->addAction(separator);
            menu->addAction(m_ConfigureAction);
        }
    }
    m_ConfigureAction->setText(tr("Configure"));
}

void PresenceHelper::setMenusEnabled(bool enabled)
{
    for (QMenu* menu : qAsConst(m_Menus))
        menu->setEnabled(enabled);
}

QString PresenceHelper::availabilityText(int state, bool indicateIfManual, bool isManual)
{
    const bool manual = indicateIfManual && isManual;
    switch (state) {
    case 1: return tr("Pending");
    case 2:
    case 3: return manual ? tr("Manual Offline") : tr("Offline");
    case 4:
    case 5:
    case 6: return manual ? tr("Manual Away") : tr("Away");
    case 7:
    case 10: return manual ? tr("Manual Available") : tr("Available");
    case 8: return tr("Deskphone");
    case 9: return tr("Mobile");
    case 11:
    case 16:
    case 17:
    case 18:
    case 19: return manual ? tr("Manual Busy") : tr("Busy");
    case 12:
    case 13: return tr("Meeting");
    case 14:
    case 15: return tr("Call");
    default: return QString();
    }
}

QString PresenceHelper::availabilityText(int state, bool indicateIfManual)
{
    return availabilityText(state, indicateIfManual, false);
}

QString PresenceHelper::availabilityText(int state)
{
    return availabilityText(state, false, false);
}

void PresenceHelper::actionTriggered(QAction* action)
{
    Hyl::Core::Logging::CTraceScope scope("Utils::PresenceHelper::actionTriggered", __FILE__, __LINE__, false,
                                          "AppLogger");
    CHECK_RETURN(action);
    if (action == m_ConfigureAction) {
        emit configureActionTriggered();
        return;
    }
    // The click toggled the entry; the check follows the shown state, which
    // changes once the service confirms the choice.
    updateChecked();
    bool ok = false;
    const int state = action->data().toInt(&ok);
    CHECK_RETURN(ok);
    CHECK_RETURN(m_Presence);
    m_Presence->publishInternalPresence(state, true);
}

int PresenceHelper::availabilityStateOf(int state)
{
    switch (state) {
    case 2:
    case 3: return 2;
    case 4:
    case 5:
    case 6: return 5;
    case 7:
    case 10: return 10;
    case 11:
    case 16:
    case 17:
    case 18:
    case 19: return 17;
    default: return 0;
    }
}

void PresenceHelper::updateChecked()
{
    QMenu* first = menu();
    CHECK_RETURN(first);
    const int shown = m_Presence ? availabilityStateOf(m_Presence->internalPresence()) : 0;
    for (QAction* action : first->actions()) {
        if (action->isCheckable())
            action->setChecked(shown != 0 && action->data().toInt() == shown);
    }
}

void PresenceHelper::sessionReconnectionStateChanged(Vyx::Sessions::SessionManagerBase* session, bool reconnecting)
{
    // The location half of the helper republishes after a reconnection; the
    // menus follow the factory's gate, not this signal.
    LOG_DEBUG() << "Reconnecting: " << reconnecting << " session: " << static_cast<const void*>(session);
}

bool PresenceHelper::event(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    return QObject::event(event);
}

void PresenceHelper::retranslate()
{
    for (QMenu* menu : qAsConst(m_Menus))
        menu->setTitle(tr("&Availability"));
    if (QMenu* first = menu()) {
        for (QAction* action : first->actions()) {
            if (action->isSeparator() || action == m_ConfigureAction)
                continue;
            action->setText(availabilityText(action->data().toInt()));
        }
    }
    if (m_ConfigureAction)
        m_ConfigureAction->setText(tr("Configure"));
}

} // namespace Utils
