#include "Utils/Menu/menu_bar_handler.h"

#include "Utils/Menu/aggregation_enabler.h"
#include "Utils/Menu/Shortcuts/keyboard_shortcuts.h"
#include "Utils/Menu/text_field_actions_handler.h"

#include <Hyl/Core/Logging/Log.h>

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

namespace Utils {

namespace {

// Entries whose key more than one claims at a time: Exit, Sign Out and
// Help answer their keys in the menu bar only while the bar holds the focus
// (after a menu closed with Escape, for instance), and the window answers
// the same keys itself (HelpInterface); Preferences answers its key in the
// whole program, from every window's menu bar (the main window's and each
// communications window's). The key is not lost to that: the entry that is
// handed it runs, once.
class SharedKeyEntry : public QObject
{
public:
    explicit SharedKeyEntry(QAction* action)
        : QObject(action)
        , m_Action(action)
    {
        action->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_Action || event->type() != QEvent::Shortcut
            || !static_cast<QShortcutEvent*>(event)->isAmbiguous())
            return false;
        if (m_Action->isEnabled())
            m_Action->trigger();
        return true;
    }

private:
    QAction* m_Action;
};

// The menu entry's key, answered in `context`, where others may claim it too.
void answerSharedKey(QAction* action, Qt::ShortcutContext context)
{
    action->setShortcutContext(context);
    if (!action->findChild<SharedKeyEntry*>(QString(), Qt::FindDirectChildrenOnly))
        new SharedKeyEntry(action);
}

} // namespace

using MenuBar::ActionId;
using MenuBar::ItemType;
using MenuBar::MenuId;

MenuBarHandler::MenuBarHandler(const MenuBarLayout& layout, Providers::MenuActionProvider* menuActionProvider,
                               TextFieldActionsHandler* textFieldActionsHandler, QObject* parent)
    : MenuActionStore(parent)
    , m_Layout(layout)
{
    m_MenuActionProvider = menuActionProvider;
    if (textFieldActionsHandler)
        setTextFieldActionsHandler(textFieldActionsHandler);
}

bool MenuBarHandler::placeWindowGroup(QMenu* menu, const MenuBarLayoutItem& item)
{
    return m_WindowGroupPlacer && m_WindowGroupPlacer(menu, item);
}

MenuBarHandler::~MenuBarHandler()
{
    LOG_INFO() << "handler: " << static_cast<const void*>(this);
    delete m_MenuBar.data();
}

QMenuBar* MenuBarHandler::createMenuBar()
{
    CHECK_STATEMENT(!m_MenuBar);
    // The expression's text is the record's text: kept as written.
    // clang-format off
    CHECK_STATEMENT(qobject_cast< QWidget * >( parent() ));
    // clang-format on
    if (m_Layout.getSubItems().isEmpty())
        return m_MenuBar;

    m_MenuBar = new QMenuBar(qobject_cast<QWidget*>(parent()));
    // On a desktop with a global menu bar the bar stays in its window (as
    // Qt::AA_DontUseNativeMenuBar would for the whole program): menu roles
    // do nothing on Linux, About, Preferences and Exit stay where the
    // description puts them.
    m_MenuBar->setNativeMenuBar(false);
    for (const MenuBarLayoutItem& item : m_Layout.getSubItems()) {
        LOG_DEBUG() << " Item id: " << idToString(item.getId()) << " count: " << item.getSubItems().count();
        if (item.getSubItems().isEmpty())
            continue;
        QMenu* menu = createMenu(item, m_MenuBar);
        populateMenu(menu, item, MenuBar::Appearance::EUntouched);
        // A top-level menu shows while one of its entries does, also when
        // entries appear after the bar was built (the session's services
        // arrive late). It never greys out: the bar votes it enabled, so it
        // opens to show which of its entries are disabled.
        if (AggregationEnabler* aggregator = getCreateAggregator(menu))
            aggregator->setEnabled(true, m_MenuBar);
        setupMenuAppearance(menu, MenuBar::Appearance::EVisible);
        m_MenuBar->addMenu(menu);
    }
    return m_MenuBar;
}

void MenuBarHandler::createActions(QMenu* menu)
{
    CHECK_RETURN(!m_MenuBar);
    // Once only (entries whose objects went count no more).
    CHECK_RETURN(!hasRecordedActions());
    if (!menu) {
        menu = new QMenu(qobject_cast<QWidget*>(parent()));
        if (!menu->parent())
            LOG_ERROR() << "parentMenu->parent()"
                        << " failed";
    }
    for (const MenuBarLayoutItem& item : m_Layout.getSubItems())
        populateMenu(menu, item);
}

void MenuBarHandler::setActionDetails(QAction* act, const MenuBarLayoutItem& item)
{
    CHECK_RETURN(act);
    if (!item.getKeySequence().isEmpty())
        act->setShortcut(item.getKeySequence());

    switch (item.getType()) {
    case ItemType::EVyxAction:
    case ItemType::ECommsWindowAction:
    case ItemType::EMenu: break;
    case ItemType::EProviderAction:
        switch (item.getId()) {
        case 0:
        case 17:
        case 19: act->setMenuRole(QAction::ApplicationSpecificRole); break;
        case 1:
            act->setMenuRole(QAction::PreferencesRole);
            act->setShortcut(KeyboardShortcuts::getShortcut(KeyboardShortcuts::sPreferences));
            answerSharedKey(act, Qt::ApplicationShortcut);
            break;
        case 9:
        case 10:
        case 11:
        case 12:
        case 13: act->setCheckable(true); break;
        case 16:
            act->setShortcut(QKeySequence::HelpContents);
            answerSharedKey(act, Qt::WidgetShortcut);
            break;
        default: break;
        }
        break;
    case ItemType::EMenuBarAction:
        switch (item.getId()) {
        case ActionId::EQuit:
            act->setMenuRole(QAction::QuitRole);
            answerSharedKey(act, Qt::WidgetShortcut);
            break;
        case ActionId::ESignOut:
            answerSharedKey(act, Qt::WidgetShortcut);
            act->setMenuRole(QAction::ApplicationSpecificRole);
            break;
        case ActionId::ESignIn:
        case ActionId::ECancelSignIn: act->setMenuRole(QAction::ApplicationSpecificRole); break;
        default: break;
        }
        break;
    default:
        LOG_ERROR() << "invalid type: " << MenuBar::enumToString(item.getType());
        CHECK_STATEMENT(false);
        break;
    }
}

void MenuBarHandler::setWindow(QWidget* window)
{
    if (window == m_AnnouncedWindow.data())
        return;
    m_AnnouncedWindow = window;
    emit windowChanged(window);
}

void MenuBarHandler::setWindow()
{
    // A menu or tool tip opening over a window, or the moment between two
    // windows, is no window of its own: the one in use stays.
    QWidget* window = QApplication::activeWindow();
    if (!window || window->windowType() == Qt::Popup || window->windowType() == Qt::ToolTip)
        return;
    setWindow(window);
}

bool MenuBarHandler::createContactSectionHandler(const MenuBarLayout& section)
{
    return m_ContactSectionFactory && m_ContactSectionFactory(this, section);
}

QAction* MenuBarHandler::commsWindowAction(int id) const
{
    return m_CommsWindowActionLookup ? m_CommsWindowActionLookup(id) : nullptr;
}

} // namespace Utils
