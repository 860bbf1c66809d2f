#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>

class QAction;
class QMenu;

// The application's icon in the system tray and its context menu: the four
// application actions, and while signed in the availability and default-call
// menus above them. A double click opens the application.
class Tray : public QObject
{
    Q_OBJECT

public:
    Tray(QAction* signOut, QAction* exit, QAction* about, QAction* openApplication, QObject* parent);
    ~Tray() override;

    void addMenu(QMenu* menu);
    void removeMenu(QMenu* menu);
    void clearMenus();
    void rebuildMenu();
    void updateToolTip();
    void updateIcon();

    QSystemTrayIcon* icon() const { return m_Icon; }
    QMenu* contextMenu() const { return m_Menu; }

public slots:
    void activated(QSystemTrayIcon::ActivationReason ar);

private:
    QSystemTrayIcon* m_Icon;
    QMenu* m_Menu;
    QPointer<QAction> m_SignOut;
    QPointer<QAction> m_Exit;
    QPointer<QAction> m_About;
    QPointer<QAction> m_OpenApplication;
    QList<QPointer<QMenu>> m_Menus;
};
