#include "menu_action_provider.h"

#include <Hyl/Core/Logging/Log.h>

#include <QAction>
#include <QCoreApplication>

namespace Providers {

MenuActionProvider* MenuActionProvider::create(QObject* parent)
{
    return new MenuActionProviderWin(parent);
}

MenuActionProvider::MenuActionProvider(QObject* parent)
    : QObject(parent)
{
}

MenuActionProvider::~MenuActionProvider() = default;

QAction* MenuActionProvider::getAction(int id) const
{
    return m_Actions.value(id, nullptr);
}

QList<int> MenuActionProvider::actionIds() const
{
    return m_Actions.keys();
}

QAction* MenuActionProvider::addAction(int id)
{
    QAction* action = m_Actions.value(id, nullptr);
    if (!action) {
        action = new QAction(this);
        action->setObjectName(QStringLiteral("menuAction%1").arg(id));
        action->setData(id);
        m_Actions.insert(id, action);
    }
    action->setText(actionText(id));
    return action;
}

QString MenuActionProvider::actionText(int id)
{
    switch (id) {
    case About:
        return QCoreApplication::translate("Providers::MenuActionProvider", "&About %1")
            .arg(QCoreApplication::applicationName());
    case Preferences: return QCoreApplication::translate("Providers::MenuActionProvider", "&Preferences...");
    case CallCenter: return QCoreApplication::translate("Providers::MenuActionProvider", "Call Ce&nter");
    case SortByFirstName: return QCoreApplication::translate("Providers::MenuActionProvider", "Sort by First Name");
    case SortByLastName: return QCoreApplication::translate("Providers::MenuActionProvider", "Sort by Last Name");
    case ShowOfflineContacts: return QCoreApplication::translate("Providers::MenuActionProvider", "Show Offline Contacts");
    case ShowProfilePhotos: return QCoreApplication::translate("Providers::MenuActionProvider", "Show Profile Photos");
    case ShowStatus: return QCoreApplication::translate("Providers::MenuActionProvider", "Show Status");
    case CopyGuestJoinLink: return QCoreApplication::translate("Providers::MenuActionProvider", "Copy &Guest Join Link");
    case ResetGuestJoinLink: return QCoreApplication::translate("Providers::MenuActionProvider", "&Reset Guest Join Link");
    case TestCall: return QCoreApplication::translate("Providers::MenuActionProvider", "&Test Call");
    case CallSettings: return QCoreApplication::translate("Providers::MenuActionProvider", "&Call Settings...");
    case OpenApplication: return QCoreApplication::translate("Providers::MenuActionProvider", "Open Application");
    case AddContact: return QCoreApplication::translate("Providers::MenuActionProvider", "&Add Contact...");
    case SignOut: return QCoreApplication::translate("Providers::MenuActionProvider", "&Sign Out");
    case Exit: return QCoreApplication::translate("Providers::MenuActionProvider", "Exit");
    case Help: return QCoreApplication::translate("Providers::MenuActionProvider", "&Help");
    case UpdateEmergencyAddress:
        return QCoreApplication::translate("Providers::MenuActionProvider", "Update &Emergency Address...");
    case AlwaysOnTop: return QCoreApplication::translate("Providers::MenuActionProvider", "Always on &Top");
    case UpdatePassword: return QCoreApplication::translate("Providers::MenuActionProvider", "Update &Password...");
    default:
        return QString();
    }
}

void MenuActionProvider::retranslate()
{
    for (auto it = m_Actions.cbegin(); it != m_Actions.cend(); ++it)
        it.value()->setText(actionText(it.key()));
}

void MenuActionProvider::showCallCenterAction()
{
    if (QAction* action = getAction(CallCenter))
        action->setVisible(true);
}

void MenuActionProvider::enableGuestActions(bool enabled)
{
    for (int id : {CopyGuestJoinLink, ResetGuestJoinLink}) {
        if (QAction* action = getAction(id))
            action->setEnabled(enabled);
    }
}

MenuActionProviderWin::MenuActionProviderWin(QObject* parent)
    : MenuActionProvider(parent)
{
    for (int id : {About, Preferences, CallCenter, CallSettings, OpenApplication, AddContact, SortByFirstName,
                   SortByLastName, ShowOfflineContacts, ShowProfilePhotos, ShowStatus, SignOut, Exit, Help,
                   UpdateEmergencyAddress, AlwaysOnTop, UpdatePassword, CopyGuestJoinLink, ResetGuestJoinLink,
                   TestCall})
        addAction(id);
    for (int id : {ShowOfflineContacts, ShowProfilePhotos, ShowStatus})
        getAction(id)->setCheckable(true);
    for (int id : {CallCenter, CopyGuestJoinLink, ResetGuestJoinLink, TestCall})
        getAction(id)->setVisible(false);

    getAction(Preferences)->setProperty("tab", 0);
    getAction(AlwaysOnTop)->setCheckable(true);
    getAction(About)->setMenuRole(QAction::AboutRole);
    getAction(Preferences)->setMenuRole(QAction::PreferencesRole);
    getAction(Exit)->setMenuRole(QAction::QuitRole);
}

} // namespace Providers
