#include "Tray/tray.h"

#include "Utils/app_icon.h"

#include <Hyl/Core/Logging/Log.h>

#include <QAction>
#include <QCoreApplication>
#include <QIcon>
#include <QMenu>
#include <QPixmap>

Tray::Tray(QAction* signOut, QAction* exit, QAction* about, QAction* openApplication, QObject* parent)
    : QObject(parent)
    , m_Icon(new QSystemTrayIcon(this))
    , m_Menu(new QMenu(QStringLiteral("Testing")))
    , m_SignOut(signOut)
    , m_Exit(exit)
    , m_About(about)
    , m_OpenApplication(openApplication)
{
    rebuildMenu();
    updateToolTip();
    m_Menu->setWindowOpacity(0.9);
    m_Icon->setContextMenu(m_Menu);
    CONNECT3(m_Icon, &QSystemTrayIcon::activated, &Tray::activated);
    updateIcon();
    // Without a tray host (no status notifier or system tray on this
    // desktop) nothing shows; the menu's actions stay reachable from the
    // windows' menus and shortcuts.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        LOG_INFO() << "No system tray on this desktop: the tray icon and its menu are not shown";
    m_Icon->setVisible(true);
}

Tray::~Tray()
{
    delete m_Menu;
}

void Tray::addMenu(QMenu* menu)
{
    m_Menus.append(QPointer<QMenu>(menu));
    rebuildMenu();
}

void Tray::removeMenu(QMenu* menu)
{
    const int before = m_Menus.size();
    m_Menus.erase(
        std::remove_if(m_Menus.begin(), m_Menus.end(), [menu](const QPointer<QMenu>& m) { return m.data() == menu; }),
        m_Menus.end());
    if (m_Menus.size() != before)
        rebuildMenu();
}

void Tray::clearMenus()
{
    m_Menus.clear();
    rebuildMenu();
}

void Tray::rebuildMenu()
{
    m_Menu->clear();
    for (const QPointer<QMenu>& menu : qAsConst(m_Menus)) {
        if (!menu)
            continue;
        // An entry of its own per addition, so that a menu added twice shows twice
        // (QMenu::addMenu would move the one menu action instead).
        QAction* entry = m_Menu->addAction(menu->icon(), menu->title());
        entry->setMenu(menu);
        m_Menu->addSeparator();
    }
    if (m_OpenApplication) {
        m_Menu->addAction(m_OpenApplication);
        m_Menu->addSeparator();
    }
    if (m_About) {
        m_Menu->addAction(m_About);
        m_Menu->addSeparator();
    }
    if (m_SignOut)
        m_Menu->addAction(m_SignOut);
    if (m_Exit)
        m_Menu->addAction(m_Exit);
}

void Tray::updateToolTip()
{
    m_Icon->setToolTip(QCoreApplication::applicationName());
}

void Tray::updateIcon()
{
    const QIcon icon = Utils::applicationIcon();
    if (!icon.isNull())
        m_Icon->setIcon(icon);
}

void Tray::activated(QSystemTrayIcon::ActivationReason ar)
{
    if (ar == QSystemTrayIcon::DoubleClick && m_OpenApplication)
        m_OpenApplication->activate(QAction::Trigger);
}
