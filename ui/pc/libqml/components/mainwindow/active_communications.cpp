/*
 * Builds the main window's active-communications pieces from a session: a model of the session's
 * communications, wrapped in a filter that the list shows, plus helpers for a session's texts, for
 * drops on a row and for waiting guests. The list's selection is handed to ListSelections through
 * setModel, which can later swap in another list and tears down the old selection first. Every
 * communication session is watched, so any change to a call or session state recomputes the call
 * in progress and reports it through activeCallChanged. viewChanged folds the filter for the dial
 * pad and restores the header's state for other views.
 */
#include "libqml/components/mainwindow/active_communications.h"

#include "Models/active_comms_model.h"
#include "Utils/Windows/active_comms_drag_drop_handler.h"
#include "Utils/communication_session_ui_helper.h"
#include "Utils/guest_helper.h"
#include "Utils/selection_handlers.h"
#include "libqml/components/mainwindow/list_selections.h"
#include "libqml/components/mainwindow/main_window_config_ids.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Actions/SourceComposite.h>
#include <Vyx/Configuration/Config.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/MediaEngine/Call.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QItemSelectionModel>

namespace QML {

ActiveCommunications::ActiveCommunications(Vyx::Sessions::SessionManagerBase* s,
                                           const Vyx::Configuration::Config* config, ListSelections* selections,
                                           const Utils::WindowContext& context, const Step& step, QObject* parent)
    : QObject(parent)
    , m_Session(s)
    , m_Selections(selections)
{
    // Without a session the contacts pointer is empty; the helpers below still receive it.
    const Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> contacts
        = s ? s->contactsManager() : Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts>();
    // The call in progress, for the dial pad's tones.
    if (Vyx::Controllers::CommsSessionController* comms = s ? s->commsSessionController() : nullptr) {
        // Sessions that already exist are watched here; later ones arrive through sessionCreated.
        for (Vyx::Controllers::CommunicationSession* session : comms->getSessions())
            watchSession(session);
        CONNECT4(comms, &Vyx::Controllers::CommsSessionController::sessionCreated, this,
                 [this](Vyx::Controllers::CommunicationSession* session) {
                     watchSession(session);
                     updateActiveCall();
                 });
        CONNECT4(comms, &Vyx::Controllers::CommsSessionController::sessionModified, this,
                 &ActiveCommunications::updateActiveCall);
        // Queued, so updateActiveCall runs from the event loop after the removal signal's emitter
        // has returned, not inside it.
        CONNECT5(comms, &Vyx::Controllers::CommsSessionController::sessionRemoved, this,
                 &ActiveCommunications::updateActiveCall, Qt::QueuedConnection);
    }

    // The active communications: the session's list, what the list shows
    // and its selection; the texts of a session, the drops on a row and the
    // guests waiting at the user's rooms.
    step("active communications");
    if (Vyx::Controllers::CommsSessionController* comms = s ? s->commsSessionController() : nullptr) {
        m_Sessions = new Models::ActiveCommsModel(comms, this);
        m_Filter = new Models::ActiveCommsFilter(this);
        m_Filter->setSourceModel(m_Sessions);
        // The filter starts closed and m_Open copies its state, so isOpen and the filter agree
        // from the start.
        m_Filter->setOpen(false);
        m_Open = m_Filter->isOpen();
        // The selection is built on the filter, so selected rows are the filter's rows, not the
        // source model's.
        setModel(m_Filter);
    }
    m_UiHelper = new Utils::CommunicationSessionUiHelper(contacts, this);
    // Drops offer a transfer when the server's configuration value 74 is set.
    m_DragDrop = new Utils::ActiveCommsDragDropHandler(s ? s->commsSessionController() : nullptr, contacts,
                                                       config && config->isSet(MainWindowConfig::ActiveCommsDragDrop),
                                                       context, this);
    m_GuestHelper = new Utils::GuestHelper(s ? s->myroomController() : nullptr, this);
}

void ActiveCommunications::setModel(QAbstractItemModel* model)
{
    // A null model or the current one is ignored, so a repeated call keeps the existing selection.
    if (!model || model == m_Model)
        return;
    // Another list in place of the session's own (before the document
    // reads it): the old selection goes with it.
    if (Utils::ActiveSelectionHandler* handler = m_Selections->activeHandler()) {
        // The old selection model is taken before its handler is deleted. The handler is unset in
        // ListSelections before deletion, and the active composite is emptied so it keeps no
        // entries from the old list.
        QItemSelectionModel* old = handler->selectionModel();
        m_Selections->setActiveHandler(nullptr);
        delete handler;
        delete old;
        m_Selections->activeComposite()->clear();
    }
    m_Model = model;
    // The new selection model belongs to this object, and its selectionChanged is forwarded to
    // ListSelections::activeSelectionChanged.
    auto* selection = new QItemSelectionModel(model, this);
    m_Selections->setActiveHandler(new Utils::ActiveSelectionHandler(model, selection, this));
    CONNECT4(selection, &QItemSelectionModel::selectionChanged, m_Selections, &ListSelections::activeSelectionChanged);
}

void ActiveCommunications::viewChanged(const QString& view)
{
    // For example, "dialpadView" always closes the filter, and any other view restores m_Open, so
    // a list opened by its header reopens once the user leaves the dial pad.
    if (m_Filter)
        m_Filter->setOpen(view == QLatin1String("dialpadView") ? false : m_Open);
}

void ActiveCommunications::watchSession(QObject* object)
{
    // Only CommunicationSession objects are watched; any other object is ignored.
    auto* session = qobject_cast<Vyx::Controllers::CommunicationSession*>(object);
    if (!session)
        return;
    CONNECT4(session, &Vyx::Controllers::CommunicationSession::callStateChanged, this,
             &ActiveCommunications::updateActiveCall);
    CONNECT4(session, &Vyx::Controllers::CommunicationSession::stateChanged, this,
             &ActiveCommunications::updateActiveCall);
}

void ActiveCommunications::updateActiveCall()
{
    using Vyx::MediaEngine::CallBasePtr;
    Vyx::Controllers::CommsSessionController* comms = m_Session ? m_Session->commsSessionController() : nullptr;
    // Sessions are scanned in the controller's order, and the first call that is connected,
    // updating video, in conference or held on either side is taken; a call in any other state is
    // skipped.
    QObject* active = nullptr;
    for (Vyx::Controllers::CommunicationSession* communication :
         comms ? comms->getSessions() : QList<Vyx::Controllers::CommunicationSession*>()) {
        CallBasePtr* call = communication ? communication->getCall().get() : nullptr;
        if (!call)
            continue;
        switch (call->getCallStateValue()) {
        case CallBasePtr::InACall:
        case CallBasePtr::UpdatingVideo:
        case CallBasePtr::InConference:
        case CallBasePtr::OnHold:
        case CallBasePtr::OnHoldByPeer:
        case CallBasePtr::OnHoldBoth: active = call; break;
        default: break;
        }
        if (active)
            break;
    }
    // m_ActiveCall is a QPointer, so a call destroyed since the last check reads as null. The
    // signal fires only when the chosen call changes, for example from null to a call that has
    // just connected.
    if (active == m_ActiveCall.data())
        return;
    m_ActiveCall = active;
    emit activeCallChanged();
}

} // namespace QML
