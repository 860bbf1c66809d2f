#pragma once

// A menu action store with one menu description and the menu bar (or pop-up
// entries) built from it.

#include "Utils/Menu/menu_action_store.h"

#include <QMenuBar>
#include <QPointer>

namespace Utils {

class MenuBarHandler : public MenuActionStore
{
    Q_OBJECT

public:
    // The login window's form; also usable with both pointers null.
    MenuBarHandler(const MenuBarLayout& layout, Providers::MenuActionProvider* menuActionProvider,
                   TextFieldActionsHandler* textFieldActionsHandler, QObject* parent);
    ~MenuBarHandler() override;

    // Builds the menu bar once and returns it (null for an empty description).
    QMenuBar* createMenuBar();
    // Puts the whole description into one existing pop-up menu, once.
    void createActions(QMenu* menu);

    const MenuBarLayout& layout() const { return m_Layout; }
    QMenuBar* menuBar() const { return m_MenuBar; }

    void setActionDetails(QAction* action, const MenuBarLayoutItem& item) override;

signals:
    void windowChanged(const QWidget* window);

public slots:
    void setWindow(QWidget* window);
    void setWindow();

private:
    QPointer<QMenuBar> m_MenuBar;
    MenuBarLayout m_Layout;
};

} // namespace Utils
