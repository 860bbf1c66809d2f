// The one place where a communications window's store makes the section
// handlers of its menus (call security, transfer and conference,
// participants): a per-store handler is made for the first menu that shows
// its group and is handed every further one (the window's menu under the
// main window's "Active communications").

#include "Utils/Menu/call_security_handler.h"
#include "Utils/Menu/menu_bar_handler.h"

#include "Utils/Actions/participant_menu_actions.h"
#include "Providers/Factory/factory.h"
#include "Utils/Menu/comms_participants_handler.h"
#include "Utils/Menu/Windows/contact_actions_handler.h"
#include "Utils/Menu/Windows/transfer_conference_handler.h"
#include "Utils/Windows/communications_window_manager.h"
#include "libqml/components/communicationswindow/communications_window.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Actions/Provider.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Contacts/Properties.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Controllers/SecurityClassificationController.h>
#include <Vyx/Data/CommsSessionParticipant.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QMenu>
#include <QStringListModel>

namespace Utils {

using Vyx::Controllers::CommunicationSession;
using GroupId = MenuBar::ActionGroupId;
using ContactsPtr = Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts>;

bool MenuBarHandler::placeCommsWindowGroup(QMenu* menu, const MenuBarLayoutItem& item)
{
    const int id = item.getId();
    if (placeExecutiveGroup(menu, item))
        return true;
    if (id == GroupId::ECommsParticipants)
        return placeParticipantsGroup(menu);
    if (id != GroupId::ECallSecurityLevels && id != GroupId::ETransferToCommunications
        && id != GroupId::EConferenceWithCommunications)
        return false;
    auto* window = qobject_cast<QML::CommunicationsWindow*>(parent());
    auto* session
        = qobject_cast<CommunicationSession*>(parent() ? parent()->property("session").value<QObject*>() : nullptr);
    if (id == GroupId::ECallSecurityLevels) {
        // The menu is offered while the window's session has a call.
        if (session) {
            QPointer<CommunicationSession> guarded(session);
            auto follow = [menu, guarded] { menu->setEnabled(guarded && guarded->callObject()); };
            CONNECT4(session, &CommunicationSession::callChanged, menu, follow);
            follow();
        }
    }
    if (SectionHandler* handler = m_SectionHandlers.value(id)) {
        handler->addMenu(menu);
        return true;
    }
    if (!m_Session) {
        LOG_ERROR() << "m_SessionMgr"
                    << " failed. Continuing/breaking with failed assertion";
        return false;
    }
    SectionHandler* handler = nullptr;
    if (id == GroupId::ECallSecurityLevels) {
        Vyx::Controllers::SecurityClassificationController* classes = m_Session->securityClassificationController();
        if (!classes) {
            LOG_ERROR() << "securityClassCtrl"
                        << " failed. Continuing/breaking with failed assertion";
            return false;
        }
        auto* model = new CallClassificationsModel(classes->getCallClassificationsModel(), session, menu);
        auto* security = new CallSecurityHandler(menu, model, menu);
        model->setParent(security);
        // A choice in any of its menus applies to the window's call.
        if (window)
            CONNECT4(security, &CallSecurityHandler::classificationChosen, window,
                     &QML::CommunicationsWindow::callClassificationsMenuTriggered);
        handler = security;
    } else {
        const auto contacts = m_Session->contactsManager();
        const Vyx::Contacts::ContactPtr own = contacts.isNull() ? Vyx::Contacts::ContactPtr() : contacts->getContact(0);
        // Without the window manager (no windows) entries read as their
        // sessions' parties.
        if (!m_Session->commsSessionController() || !own) {
            LOG_ERROR() << "m_ProvidersFactory && m_SessionMgr && !m_SessionMgr->contactsManager().isNull()"
                        << " failed. Continuing/breaking with failed assertion";
            return false;
        }
        handler = new TransferConferenceHandler(menu, id == GroupId::ETransferToCommunications,
                                                own->getProperty(Vyx::Contacts::Properties::Sip).toString(),
                                                m_WindowManager, m_Session->commsSessionController(), session, menu);
    }
    m_SectionHandlers.insert(id, handler);
    return true;
}

CommsParticipantsHandler::ProfileServices MenuBarHandler::participantProfile(Providers::Factory* factory,
                                                                             Vyx::Sessions::SessionManagerBase* session)
{
    // A participant who is a contact: the Profile entries act on the
    // contact through a provider of the session's factory.
    CommsParticipantsHandler::ProfileServices profile;
    QPointer<Providers::Factory> guardedFactory(factory);
    QPointer<Vyx::Sessions::SessionManagerBase> manager(session);
    profile.bind = [guardedFactory, manager](MenuActionStore* store, Vyx::Contacts::IContact* contact,
                                             const MenuBarLayout& layout) -> QObject* {
        if (!guardedFactory || !manager || !store)
            return nullptr;
        Vyx::Actions::Provider* provider = guardedFactory->createActionsProvider(store, true);
        provider->setActionSource(contact);
        store->setSessionServices(manager, provider);
        return new ContactActionsHandler(store, layout, provider, guardedFactory, store);
    };
    profile.rebind = [](QObject* binder, bool groupsOnly) {
        auto* contactActions = qobject_cast<ContactActionsHandler*>(binder);
        if (!contactActions)
            return;
        if (groupsOnly)
            contactActions->onGroupsModified();
        else
            contactActions->onActionsChanged();
    };
    return profile;
}

bool MenuBarHandler::placeParticipantsGroup(QMenu* menu)
{
    if (SectionHandler* handler = m_SectionHandlers.value(GroupId::ECommsParticipants)) {
        handler->addMenu(menu);
        return true;
    }
    auto* window = qobject_cast<QML::CommunicationsWindow*>(parent());
    // Only a communications window has participants to list.
    if (!window)
        return false;
    // The window's own participant actions (those of its participants
    // pane), which it may make after its menu bar.
    QPointer<QML::CommunicationsWindow> guarded(window);
    QPointer<Actions::ParticipantMenuActions> given(m_ParticipantMenuActions);
    auto actions = [guarded, given]() -> Actions::ParticipantMenuActions* {
        if (given)
            return given;
        return guarded ? guarded->participantsPart()->menuActions() : nullptr;
    };
    auto* session = qobject_cast<CommunicationSession*>(window->property("session").value<QObject*>());
    auto* handler = new CommsParticipantsHandler(
        menu, window->participantsModel(), m_Session ? m_Session->contactsManager() : ContactsPtr(), session, actions,
        participantProfile(m_Factory, m_Session), m_Session ? m_Session->getConfig() : nullptr, menu);
    m_SectionHandlers.insert(GroupId::ECommsParticipants, handler);
    // The window takes a new list when its session's room or conference starts.
    auto follow = [guarded, handler] {
        if (guarded)
            handler->setParticipants(guarded->participantsModel());
    };
    CONNECT4(window, &QML::CommunicationsWindow::participantsChanged, handler, follow);
    return true;
}

} // namespace Utils
