#include "menu_action_provider.h"

#include <Hyl/Core/Logging/Log.h>

#include <QAction>
#include <QCoreApplication>

namespace Providers {

namespace {
const char* const TextContext = "Providers::MenuActionProvider";
}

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
        return QCoreApplication::translate(TextContext, "&About %1").arg(QCoreApplication::applicationName());
    case Preferences:
        return QCoreApplication::translate(TextContext, "&Preferences...");
    case CallSettings:
        return QCoreApplication::translate(TextContext, "&Call Settings...");
    case OpenApplication:
        return QCoreApplication::translate(TextContext, "Open Application");
    case AddContact:
        return QCoreApplication::translate(TextContext, "&Add Contact...");
    case SignOut:
        return QCoreApplication::translate(TextContext, "&Sign Out");
    case Exit:
        return QCoreApplication::translate(TextContext, "Exit");
    case Help:
        return QCoreApplication::translate(TextContext, "&Help");
    case UpdateEmergencyAddress:
        return QCoreApplication::translate(TextContext, "Update &Emergency Address...");
    case AlwaysOnTop:
        return QCoreApplication::translate(TextContext, "Always on &Top");
    case UpdatePassword:
        return QCoreApplication::translate(TextContext, "Update &Password...");
    default:
        return QString();
    }
}

void MenuActionProvider::retranslate()
{
    for (auto it = m_Actions.cbegin(); it != m_Actions.cend(); ++it)
        it.value()->setText(actionText(it.key()));
}

MenuActionProviderWin::MenuActionProviderWin(QObject* parent)
    : MenuActionProvider(parent)
{
    for (int id : {About, Preferences, CallSettings, OpenApplication, AddContact, SignOut, Exit, Help,
                   UpdateEmergencyAddress, AlwaysOnTop, UpdatePassword})
        addAction(id);

    getAction(Preferences)->setProperty("tab", 0);
    getAction(AlwaysOnTop)->setCheckable(true);
    getAction(About)->setMenuRole(QAction::AboutRole);
    getAction(Preferences)->setMenuRole(QAction::PreferencesRole);
    getAction(Exit)->setMenuRole(QAction::QuitRole);
}

} // namespace Providers
