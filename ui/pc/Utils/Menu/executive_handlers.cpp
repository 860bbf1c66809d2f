/*
 * Keeps menu entries in step with a model of executive contacts, one action per row, in two kinds.
 * ExecutiveHandlerBase follows the model's row signals and keeps m_Entries aligned index for index
 * with the rows. It creates actions through the derived createAction, renames them when a
 * contact's name changes, calls contactChanged when its id or properties change, and calls
 * modelUpdated after each batch. ExecutiveHandler makes checkable entries carrying contact ids and
 * checks the one the executive-contact notifier names. ExecutiveTransferHandler makes entries
 * carrying call addresses that transfer the session's live executive call.
 * ExecutiveTransferCommand binds one action that pushes that call back to its executive.
 */
#include "Utils/Menu/executive_handlers.h"

#include "Utils/Menu/aggregation_enabler.h"
#include "Utils/Menu/menu_action_store.h"
#include "Utils/Menu/menu_bar.h"
#include "Utils/Menu/menu_label.h"
#include "Utils/Menu/proxy_action.h"
#include "Utils/help_interface.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Contacts/Properties.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/MediaEngine/Call.h>
#include <Vyx/Utils/PropertyNotifier.h>

#include <QAbstractItemModel>
#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QMenu>
#include <QMetaObject>

#include <functional>

namespace Utils {

using Vyx::Contacts::IContact;
using Vyx::Controllers::CommunicationSession;

namespace {

// The session's call while it is an executive call in progress (null otherwise).
Vyx::MediaEngine::CallBasePtr* executiveCallOf(const CommunicationSession* session)
{
    // A null session, or a session without a call, gives null before any call state is read.
    Vyx::MediaEngine::CallBasePtr* call = session ? session->getCall().get() : nullptr;
    // An executive call that is not in progress counts as none, so anything shown only during
    // executive calls stays hidden.
    if (!call || !call->isExecutiveCall() || call->getCallState() == Vyx::MediaEngine::CallBasePtr::NotInACall)
        return nullptr;
    return call;
}

// Runs `follow` when the session's call changes and when that call's state
// does (the connection to the state moves with the call).
void followExecutiveCall(CommunicationSession* session, QObject* context, const std::function<void()>& follow)
{
    // state belongs to context, so every connection made below ends when context is destroyed; its
    // children are the per-call watchers.
    auto* state = new QObject(context);
    QPointer<CommunicationSession> guarded(session);
    auto onCall = [guarded, state, follow] {
        // Deleting the previous watcher drops its link to the old call's stateChanged before one
        // is made to the new call, so a replaced call no longer runs follow.
        qDeleteAll(state->children());
        auto* watch = new QObject(state);
        if (Vyx::MediaEngine::CallBasePtr* call = guarded ? guarded->getCall().get() : nullptr)
            CONNECT4(call, &Vyx::MediaEngine::CallBasePtr::stateChanged, watch, [follow] { follow(); });
        follow();
    };
    CONNECT4(session, &CommunicationSession::callChanged, state, onCall);
    // Run once right away so follow sees the current call without waiting for the first
    // callChanged.
    onCall();
}

IContact* contactOfRow(const QAbstractItemModel* model, int row)
{
    // The contact object is read from column 0 by ContactRole and cast; a row with no object, or a
    // non-contact object, gives null.
    return qobject_cast<IContact*>(model->index(row, 0).data(ExecutiveHandlerBase::ContactRole).value<QObject*>());
}

QString callAddressOf(const IContact* contact)
{
    return contact ? contact->getProperty(Vyx::Contacts::Properties::Sip).toString() : QString();
}

} // namespace

// ---------------------------------------------------------------------------
// ExecutiveHandlerBase

ExecutiveHandlerBase::ExecutiveHandlerBase(MenuActionStore* store, QAbstractItemModel* model, QMenu* menu,
                                           QObject* parent)
    : SectionHandler(menu, parent)
    , m_Store(store)
    , m_Model(model)
{
    if (!model) {
        LOG_ERROR() << "model"
                    << " failed. Returning from failed assertion";
        // With m_Idle set, every row slot returns at once, so the handler never gets entries.
        m_Idle = true;
        return;
    }
    if (!menu) {
        LOG_ERROR() << "menu"
                    << " failed. Returning from failed assertion";
        m_Idle = true;
        return;
    }
    CONNECT4(model, &QAbstractItemModel::rowsInserted, this, &ExecutiveHandlerBase::onRowsInserted);
    CONNECT4(model, &QAbstractItemModel::rowsRemoved, this, &ExecutiveHandlerBase::onRowsRemoved);
    CONNECT4(model, &QAbstractItemModel::modelReset, this, &ExecutiveHandlerBase::onModelReset);
    CONNECT4(model, &QAbstractItemModel::layoutChanged, this, &ExecutiveHandlerBase::onModelReset);
    // Rows moved within the model: read again in the new order.
    CONNECT4(model, &QAbstractItemModel::rowsMoved, this, &ExecutiveHandlerBase::onModelReset);
    // From the event loop: the derived class's operations are there by then.
    QMetaObject::invokeMethod(this, "onModelReset", Qt::QueuedConnection);
}

ExecutiveHandlerBase::~ExecutiveHandlerBase() = default;

QList<QAction*> ExecutiveHandlerBase::entries() const
{
    QList<QAction*> out;
    for (const Entry& entry : m_Entries)
        out.append(entry.action);
    return out;
}

// A null contact never matches, not even entries whose contact is null.
QAction* ExecutiveHandlerBase::entryOf(const IContact* contact) const
{
    for (const Entry& entry : m_Entries)
        if (contact && entry.contact == contact)
            return entry.action;
    return nullptr;
}

// Tries the display name, then the SIP address, then a translated placeholder; a contact whose
// name is only spaces shows its SIP address through menuTitle.
QString ExecutiveHandlerBase::entryText(const IContact* contact)
{
    QString name = contact ? contact->getDisplayName() : QString();
    if (name.trimmed().isEmpty())
        name = callAddressOf(contact);
    if (name.trimmed().isEmpty())
        return QCoreApplication::translate("Utils::ExecutiveHandler", "(no name)");
    return menuTitle(name);
}

void ExecutiveHandlerBase::onModelReset()
{
    if (m_Idle || !m_Model)
        return;
    LOG_DEBUG() << "entries: " << m_Entries.size();
    QMenu* menu = firstMenu();
    // Each old entry loses its contact connections to this handler and its place in the first
    // menu; the action is deleted later from the event loop rather than at once.
    for (const Entry& entry : qAsConst(m_Entries)) {
        if (entry.contact)
            disconnect(entry.contact, nullptr, this, nullptr);
        if (!entry.action)
            continue;
        if (menu)
            menu->removeAction(entry.action);
        entry.action->deleteLater();
    }
    m_Entries.clear();
    // All rows are read again as one insertion; an empty model passes end -1, so no row is read
    // but modelUpdated still runs.
    onRowsInserted(QModelIndex(), 0, m_Model->rowCount() - 1);
}

void ExecutiveHandlerBase::onRowsInserted(const QModelIndex& parent, int start, int end)
{
    if (m_Idle || !m_Model || parent.isValid())
        return;
    for (int row = start; row <= end; ++row) {
        IContact* contact = contactOfRow(m_Model, row);
        // Inserting before the action now at this row keeps menu order equal to row order; past
        // the last entry, before is null and the action is appended.
        QAction* before = row < m_Entries.size() ? m_Entries.at(row).action.data() : nullptr;
        QAction* action = createAction(contact, before);
        // A row without an action still gets an entry with a null action, so later rows keep
        // matching their entries by index.
        if (!action) {
            // The row keeps its place, so that later rows still match.
            m_Entries.insert(qMin(row, m_Entries.size()), Entry{contact, nullptr});
            continue;
        }
        action->setText(entryText(contact));
        // The text follows the contact's name (the connection goes with the action).
        QPointer<IContact> guarded(contact);
        CONNECT4(contact, &IContact::nameChanged, action, ([action, guarded] {
                     if (guarded)
                         action->setText(entryText(guarded));
                 }));
        LOG_DEBUG() << "Adding ( " << static_cast<const void*>(action) << ") text: " << action->text().left(64);
        watchContact(contact);
        // qMin clamps the index when there are fewer entries than the row number, so such rows are
        // appended at the end.
        m_Entries.insert(qMin(row, m_Entries.size()), Entry{contact, action});
    }
    modelUpdated();
}

void ExecutiveHandlerBase::onRowsRemoved(const QModelIndex& parent, int start, int end)
{
    if (m_Idle || parent.isValid())
        return;
    // The entries mirror the rows: those at start to end are the rows gone.
    QList<Entry> taken;
    // Walks from end down to start so takeAt leaves the lower indices in place; prepend puts the
    // taken entries back in row order, and rows outside the entries are skipped.
    for (int row = end; row >= start; --row) {
        if (row < 0 || row >= m_Entries.size())
            continue;
        taken.prepend(m_Entries.takeAt(row));
    }
    QMenu* menu = firstMenu();
    for (const Entry& entry : qAsConst(taken)) {
        if (entry.contact) {
            // This drops every link from the contact to the handler, including those for another
            // entry of the same contact, so watchContact reconnects when entryOf still finds one.
            disconnect(entry.contact, nullptr, this, nullptr);
            // The same contact may stand in another row as well.
            if (entryOf(entry.contact))
                watchContact(entry.contact);
        }
        if (!entry.action)
            continue;
        LOG_DEBUG() << "Removing ( " << static_cast<const void*>(entry.action.data())
                    << ") text: " << entry.action->text().left(64);
        if (menu)
            menu->removeAction(entry.action);
        // Its mirrors in further menus go with it.
        entry.action->deleteLater();
    }
    modelUpdated();
}

void ExecutiveHandlerBase::watchContact(IContact* contact)
{
    if (!contact)
        return;
    QPointer<IContact> guarded(contact);
    // The guard skips contactChanged once the contact is destroyed; the connections end with this
    // handler, or at the disconnects done on removal and reset.
    auto changed = [this, guarded] {
        if (guarded)
            contactChanged(guarded);
    };
    // The identifier comes when the contacts manager takes the contact, the
    // call address with its properties.
    CONNECT4(contact, &IContact::contactAdded, this, changed);
    CONNECT4(contact, &IContact::propertiesChanged, this, changed);
}

// Only logs; ExecutiveTransferHandler has its own showInMenu that mirrors its entries into the
// menu.
void ExecutiveHandlerBase::showInMenu(QMenu* menu)
{
    // A per-menu handler has no further menus.
    LOG_ERROR() << "addMenu on a per-menu handler: " << static_cast<const void*>(menu);
}

// ---------------------------------------------------------------------------
// ExecutiveHandler

ExecutiveHandler::ExecutiveHandler(MenuActionStore* store, QAbstractItemModel* model,
                                   Vyx::Utils::PropertyNotifier* executiveContact, QMenu* menu, QObject* parent)
    : ExecutiveHandlerBase(store, model, menu, parent)
    , m_ExecutiveContact(executiveContact)
{
    LOG_DEBUG() << "handler: " << static_cast<const void*>(this);
    // Only a handler whose parent is not a widget registers with QObjectLanguageChange; event()
    // below relabels on LanguageChange.
    if (!qobject_cast<QWidget*>(parent))
        QObjectLanguageChange::registerObject(this);
    if (!executiveContact) {
        LOG_ERROR() << "execContactNotifier"
                    << " failed. Returning from failed assertion";
        // Setting m_Idle after the base wired the model still stops every row slot and the queued
        // reset, so no entries are ever made.
        m_Idle = true;
        return;
    }
    CONNECT4(executiveContact, &Vyx::Utils::PropertyNotifier::changed, this,
             &ExecutiveHandler::onExecutiveContactChanged);
    setExecutiveLabelText();
}

QString ExecutiveHandler::labelText()
{
    return tr("Call As:");
}

QAction* ExecutiveHandler::createAction(IContact* contact, QAction* before)
{
    CHECK_RETURN_VALUE(contact, nullptr);
    QMenu* menu = firstMenu();
    CHECK_RETURN_VALUE(menu, nullptr);
    auto* action = new QAction(menu);
    action->setCheckable(true);
    // The contact id is the entry's data; contactChanged rewrites it when the contact's id changes
    // later.
    action->setData(contact->getId());
    menu->insertAction(before, action);
    return action;
}

void ExecutiveHandler::modelUpdated()
{
    QMenu* menu = firstMenu();
    CHECK_RETURN(menu);
    AggregationEnabler* aggregator = MenuActionStore::getCreateAggregator(menu);
    CHECK_RETURN(aggregator);
    // Only a choice makes the menu worth opening: the user and an executive.
    int entries = 0;
    for (const Entry& entry : qAsConst(m_Entries))
        entries += entry.action ? 1 : 0;
    aggregator->setVisible(entries > 1, this);
    MenuActionStore::setupMenuAppearance(menu,
                                         MenuActionStore::getDefaultAppearance(MenuBar::MenuId::EExecutiveAssistant));
    // A new entry may be the one chosen.
    onExecutiveContactChanged();
}

void ExecutiveHandler::onModelReset()
{
    ExecutiveHandlerBase::onModelReset();
    onExecutiveContactChanged();
}

void ExecutiveHandler::onExecutiveContactChanged()
{
    // Entries are compared by object identity with the notifier's object; with nothing chosen,
    // every entry is unchecked.
    const QObject* chosen = m_ExecutiveContact ? m_ExecutiveContact->getAsObject() : nullptr;
    for (const Entry& entry : qAsConst(m_Entries))
        if (entry.action)
            entry.action->setChecked(chosen && entry.contact == chosen);
}

void ExecutiveHandler::contactChanged(IContact* contact)
{
    for (const Entry& entry : qAsConst(m_Entries)) {
        if (entry.contact != contact || !entry.action)
            continue;
        // Rewrites only on a difference, such as a contact listed before it had an id and later
        // given one.
        if (entry.action->data().toInt() != contact->getId()) {
            LOG_DEBUG() << "Contact ID updated: " << contact->getId();
            entry.action->setData(contact->getId());
        }
    }
}

void ExecutiveHandler::setExecutiveLabelText()
{
    // The label is looked up in the store each time; with no store or no label nothing changes.
    MenuLabel* label = m_Store ? m_Store->getLabel(MenuBar::TextId::ECallAs) : nullptr;
    CHECK_RETURN(label);
    label->setText(labelText());
}

bool ExecutiveHandler::event(QEvent* event)
{
    // Relabels before the base class sees the event, and every event is still passed on.
    if (event->type() == QEvent::LanguageChange)
        setExecutiveLabelText();
    return ExecutiveHandlerBase::event(event);
}

// ---------------------------------------------------------------------------
// ExecutiveTransferHandler

ExecutiveTransferHandler::ExecutiveTransferHandler(MenuActionStore* store, QAbstractItemModel* model,
                                                   Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> contacts,
                                                   CommunicationSession* session, QMenu* menu, QObject* parent)
    : ExecutiveHandlerBase(store, model, menu, parent)
    , m_Session(session)
    , m_Contacts(contacts)
{
    LOG_DEBUG() << "handler: " << static_cast<const void*>(this);
    if (m_Contacts.isNull()) {
        LOG_ERROR() << "!m_Contacts.isNull()"
                    << " failed. Returning from failed assertion";
        m_Idle = true;
        return;
    }
    // Without a session no call is followed, and modelUpdated returns early at its session check.
    if (session)
        followExecutiveCall(session, this, [this] { modelUpdated(); });
}

IContact* ExecutiveTransferHandler::callExecutive(const CommunicationSession* session,
                                                  Vyx::Contacts::Contacts* contacts)
{
    const Vyx::MediaEngine::CallBasePtr* call = executiveCallOf(session);
    if (!call || !contacts)
        return nullptr;
    // The executive is looked up by the call's executive URI as text; a URI with no known contact
    // gives null.
    const Vyx::MediaEngine::CallBasePtr::Uri executive = call->getExecutiveUri();
    if (!executive)
        return nullptr;
    return contacts->getContactByAddress(QString::fromUtf8(executive->toString(false).toByteArray()), true, false)
        .data();
}

QAction* ExecutiveTransferHandler::createAction(IContact* contact, QAction* before)
{
    CHECK_RETURN_VALUE(contact, nullptr);
    QMenu* menu = firstMenu();
    CHECK_RETURN_VALUE(menu, nullptr);
    // A new last row gets no following entry, so it goes before the first action after the block,
    // as found by getBeforeAction.
    if (!before)
        before = getBeforeAction();
    auto* action = new QAction(menu);
    action->setData(callAddressOf(contact));
    CONNECT4(action, &QAction::triggered, this, ([this, action] { onEntryTriggered(action); }));
    menu->insertAction(before, action);
    // The own contact (identifier 0) is nobody to hand a call to.
    if (contact->getId() == 0)
        MenuActionStore::getCreateAggregator(action)->setVisible(false, this);
    // The own-contact entry hidden above is voted visible by contactChanged once its id becomes
    // non-zero; mirrors go into the further menus at the matching place.
    addActionToMenus(action, before);
    return action;
}

void ExecutiveTransferHandler::onEntryTriggered(QAction* entry)
{
    const Vyx::MediaEngine::Call call = m_Session ? m_Session->getCall() : Vyx::MediaEngine::Call();
    CHECK_RETURN(call);
    // The address the entry carries now (it follows the contact's).
    const QString address = entry->data().toString();
    // A blank address stops here without transferring.
    CHECK_RETURN(!address.trimmed().isEmpty());
    LOG_INFO() << "transfer to executive: " << address.left(64);
    call->transferToExecutive(address);
}

QAction* ExecutiveTransferHandler::getBeforeAction() const
{
    QMenu* menu = firstMenu();
    CHECK_RETURN_VALUE(menu, nullptr);
    const QList<QAction*> own = entries();
    const QAction* command = m_Store ? m_Store->getAction(MenuBar::ActionId::ETransferToExecutive) : nullptr;
    bool separatorMet = false;
    // Skips this handler's entries, the transfer command and its proxies, and the first separator:
    // in [command, separator, entry, Hold] the anchor is Hold, and with nothing left, null means
    // append.
    for (QAction* action : menu->actions()) {
        CHECK_LOOP(action, continue);
        if (own.contains(action) || (command && action == command))
            continue;
        if (auto* proxy = qobject_cast<ProxyAction*>(action))
            if (command && proxy->sourceAction() == command)
                continue;
        if (action->isSeparator() && !separatorMet) {
            separatorMet = true;
            continue;
        }
        return action;
    }
    return nullptr;
}

void ExecutiveTransferHandler::addActionToMenus(QAction* action, QAction* before)
{
    CHECK_RETURN(action);
    for (QMenu* menu : furtherMenus()) {
        QAction* place = nullptr;
        // A separator anchor maps to each further menu's second separator; with fewer than two,
        // place stays null, an error is logged and the mirror is appended.
        if (before && before->isSeparator()) {
            int separators = 0;
            for (QAction* each : menu->actions())
                if (each->isSeparator() && ++separators == 2) {
                    place = each;
                    break;
                }
        } else if (before) {
            // Any other anchor maps to the proxy of that action in the further menu.
            for (QAction* each : menu->actions()) {
                auto* proxy = qobject_cast<ProxyAction*>(each);
                if (proxy && proxy->sourceAction() == before) {
                    place = each;
                    break;
                }
            }
        }
        if (before && !place)
            LOG_ERROR() << "menuBefore"
                        << " failed";
        menu->insertAction(place, new ProxyAction(action, menu));
    }
}

void ExecutiveTransferHandler::showInMenu(QMenu* menu)
{
    // Expects exactly two actions before the mirrors are added; otherwise it only logs and still
    // adds them.
    if (menu->actions().count() != 2)
        LOG_ERROR() << "menu->actions().count() == 2"
                    << " failed";
    for (const Entry& entry : qAsConst(m_Entries))
        if (entry.action)
            menu->addAction(new ProxyAction(entry.action, menu));
}

void ExecutiveTransferHandler::modelUpdated()
{
    CHECK_RETURN(m_Session);
    // The entries and the transfer command are voted under the session as key, so they show only
    // while there is a live executive call and at least one entry has an action.
    const bool executiveCall = executiveCallOf(m_Session) != nullptr;
    bool any = false;
    for (const Entry& entry : qAsConst(m_Entries))
        any = any || entry.action;
    QList<QAction*> voted = entries();
    if (m_Store)
        voted.append(m_Store->getAction(MenuBar::ActionId::ETransferToExecutive));
    for (QAction* action : qAsConst(voted)) {
        if (!action)
            continue;
        AggregationEnabler* aggregator = MenuActionStore::getCreateAggregator(action);
        CHECK_LOOP(aggregator, continue);
        aggregator->setVisible(any && executiveCall, m_Session);
    }
    CHECK_RETURN(!m_Contacts.isNull());
    // The call's own executive is hidden by a vote keyed by that contact; every other contact
    // votes visible. Without an executive call, executive is null and all entries vote visible.
    const IContact* executive = executiveCall ? callExecutive(m_Session, m_Contacts.data()) : nullptr;
    for (const Entry& entry : qAsConst(m_Entries)) {
        if (!entry.action || !entry.contact)
            continue;
        AggregationEnabler* aggregator = MenuActionStore::getCreateAggregator(entry.action);
        CHECK_LOOP(aggregator, continue);
        aggregator->setVisible(entry.contact != executive, entry.contact);
    }
}

void ExecutiveTransferHandler::contactChanged(IContact* contact)
{
    for (const Entry& entry : qAsConst(m_Entries)) {
        if (entry.contact != contact || !entry.action)
            continue;
        const QString address = callAddressOf(contact);
        // The address is what onEntryTriggered transfers to, so it is rewritten when the contact's
        // SIP property changes.
        if (entry.action->data().toString() != address)
            entry.action->setData(address);
        // An identifier given later makes the contact somebody to hand to.
        if (contact->getId() != 0)
            MenuActionStore::getCreateAggregator(entry.action)->setVisible(true, this);
    }
}

// ---------------------------------------------------------------------------
// ExecutiveTransferCommand

bool ExecutiveTransferCommand::bind(QAction* action, CommunicationSession* session,
                                    Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> contacts)
{
    CHECK_RETURN_VALUE(action, false);
    AggregationEnabler* aggregator = MenuActionStore::getCreateAggregator(action);
    // Without a session or contacts, the action is hidden under its own key, nothing is connected,
    // and false is returned.
    if (!session || contacts.isNull()) {
        LOG_ERROR() << "m_Session && m_SessionMgr"
                    << " failed. Continuing/breaking with failed assertion";
        aggregator->setVisible(false, action);
        return false;
    }
    QPointer<CommunicationSession> guarded(session);
    // The session is the connection's context, so triggering stops with the session; the guard
    // covers a session gone by the time the lambda runs.
    CONNECT4(action, &QAction::triggered, session, ([guarded] {
                 const Vyx::MediaEngine::Call call = guarded ? guarded->getCall() : Vyx::MediaEngine::Call();
                 if (!call) {
                     LOG_ERROR() << "call"
                                 << " failed. Returning from failed assertion";
                     return;
                 }
                 // Desk-phone calls and soft calls alike: the call object hands
                 // itself back to the executive it came in for.
                 call->pushToExecutive();
             }));
    // The text is the executive's name, which follows the contact; the
    // entry shows during an executive call whose executive is known.
    auto* follower = new QObject(action);
    // follower is the key for the visibility vote and owns the call watchers; names owns only the
    // current name connection, so it can be replaced without touching the call watchers.
    auto* names = new QObject(action);
    auto follow = [action, follower, names, guarded, contacts]() {
        IContact* executive = ExecutiveTransferHandler::callExecutive(guarded, contacts.data());
        // A new context for the name connection: the previous one ends here.
        qDeleteAll(names->children());
        if (executive) {
            auto* context = new QObject(names);
            QPointer<IContact> who(executive);
            action->setText(ExecutiveHandlerBase::entryText(executive));
            CONNECT4(executive, &IContact::nameChanged, context, ([action, who] {
                         if (who)
                             action->setText(ExecutiveHandlerBase::entryText(who));
                     }));
        } else {
            // Text is cleared when no executive is known, while the vote below hides the entry.
            action->setText(QString());
        }
        MenuActionStore::getCreateAggregator(action)->setVisible(executive != nullptr, follower);
    };
    // follow runs once now, then on every call change and every state change of the current call.
    followExecutiveCall(session, follower, follow);
    return true;
}

} // namespace Utils
