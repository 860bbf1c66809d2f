// Where a store places the executive sections: Calls > Executive Assistant
// (every window's; the entries and the choice are the main window's, which
// also feeds its executive selector) and a communications window's Transfer
// To executives.

#include "Utils/Menu/executive_handlers.h"
#include "Utils/Menu/menu_bar_handler.h"

#include "Utils/Windows/communications_window_manager.h"
#include "Utils/Windows/window_manager_call_helper.h"
#include "libqml/components/mainwindow/main_window.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Utils/PropertyNotifier.h>

#include <QMenu>

namespace Utils {

using GroupId = MenuBar::ActionGroupId;

bool MenuBarHandler::placeExecutiveGroup(QMenu* menu, const MenuBarLayoutItem& item)
{
    const int id = item.getId();
    if (id == GroupId::ECallAsExecutiveAssistant) {
        if (getContactsManager().isNull()) {
            LOG_ERROR() << "!getContactsManager().isNull()"
                        << " failed. Continuing/breaking with failed assertion";
            return false;
        }
        auto* main = qobject_cast<QML::MainWindow*>(parent());
        if (!main && m_WindowManager && m_WindowManager->callHelper())
            main = qobject_cast<QML::MainWindow*>(m_WindowManager->callHelper()->mainWindow());
        if (!main) {
            // A window shown without the main window (no session's windows):
            // nobody to place calls for.
            LOG_DEBUG() << "no main window: " << itemToString(item);
            return false;
        }
        // The user first, then the executives: the same list as the main
        // window's selector, so that a choice can go back to the user. The
        // main window makes it after its menu bar: then it is taken on the
        // next turn of the event loop.
        QPointer<QML::MainWindow> guarded(main);
        QPointer<MenuBarHandler> store(this);
        auto make = [guarded, store, menu] {
            QAbstractItemModel* model = guarded ? guarded->executivesModel() : nullptr;
            if (!model || !store) {
                LOG_DEBUG() << "no executives";
                return;
            }
            auto* notifier
                = new Vyx::Utils::PropertyNotifier(guarded, "executiveCallContact", QMetaType::QObjectStar, menu);
            new ExecutiveHandler(store, model, notifier, menu, menu);
            // Whichever window shows the menu, the choice is the main window's.
            CONNECT4(menu, &QMenu::triggered, guarded.data(), &QML::MainWindow::callAsExecutiveMenuTriggered);
        };
        if (main->executivesModel())
            make();
        else
            QMetaObject::invokeMethod(menu, make, Qt::QueuedConnection);
        return true;
    }
    if (id != GroupId::ETransferToExecutive)
        return false;
    if (SectionHandler* handler = m_SectionHandlers.value(id)) {
        handler->addMenu(menu);
        return true;
    }
    const Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> contacts = getContactsManager();
    if (contacts.isNull()) {
        LOG_ERROR() << "!contactsMgr.isNull()"
                    << " failed. Continuing/breaking with failed assertion";
        return false;
    }
    auto* session = qobject_cast<Vyx::Controllers::CommunicationSession*>(
        parent() ? parent()->property("session").value<QObject*>() : nullptr);
    auto* handler = new ExecutiveTransferHandler(this, contacts->getModel(Vyx::Contacts::Contacts::ExecutivesModel),
                                                 contacts, session, menu, menu);
    m_SectionHandlers.insert(id, handler);
    return true;
}

} // namespace Utils
