/*
 * Keeps a communications session's participant list ready for the window's QML: a sort proxy and a
 * selection-handling model over the session's participant model, with a selection that is remade
 * whenever the list changes. It also builds the participant and own-participant popup menus, runs
 * actions on a participant's contact, shows a hover popup for a participant, adds group chat
 * senders taken from a transcript, and filters contacts for adding to the call. The sort and row
 * models are made once in the constructor, and setParticipants() swaps their source.
 * makeActionsProvider() and makeMenuActions() create the action objects that triggerAction() and
 * the menus need; until they run, those methods return without doing anything.
 */
#include "libqml/components/communicationswindow/communications_participants.h"

#include "Models/Chat/message_model.h"
#include "Providers/Factory/factory.h"
#include "Providers/menu_action_provider.h"
#include "Providers/profile_picture_helper.h"
#include "Utils/Actions/participant_menu_actions.h"
#include "Utils/selection_handlers.h"
#include "libqml/components/communicationswindow/contact_search_model.h"
#include "libqml/components/mainwindow/contact_list_commands.h"
#include "libqml/components/mainwindow/contact_mouse_over.h"
#include "libqml/style/qml_style.h"
#include "libqml/window/qml_view.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Actions/Action.h>
#include <Vyx/Actions/Provider.h>
#include <Vyx/Configuration/Config.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Controllers/XmppChat.h>
#include <Vyx/Controllers/XmppChatController.h>
#include <Vyx/Data/CommsSessionParticipant.h>
#include <Vyx/Data/Message.h>
#include <Vyx/Models/BlfContactsSort.h>
#include <Vyx/Models/CommsSessionParticipantsSort.h>
#include <Vyx/MyRoom/MeetMeDapiActionsHandler.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Utils/Jid.h>
#include <Vyx/Webcollab/BrevHandler.h>

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QMenu>
#include <QQmlContext>
#include <QScreen>
#include <QSet>

namespace QML {

using Vyx::Controllers::CommunicationSession;

namespace {
// Bool: the account's conferences name moderators; text: what they are called.
constexpr int ConferenceModerators = 433;
constexpr int ConferenceModeratorsName = 435;
// The row kind of a participant (role 317).
constexpr int ParticipantRowKind = 3;
} // namespace

CommsParticipants::CommsParticipants(Vyx::Sessions::SessionManagerBase* sessionManager, CommunicationSession* session,
                                     Providers::Factory* factory, Providers::MenuActionProvider* applicationActions,
                                     Style* theme, QWidget* window, QObject* parent)
    : QObject(parent)
    , m_SessionManager(sessionManager)
    , m_Session(session)
    , m_Factory(factory)
    , m_ApplicationActions(applicationActions)
    , m_Theme(theme)
    , m_Window(window)
{
    // The rows sort as the contact list does, and as the account says who
    // comes first; the list itself comes later (setParticipants).
    const Vyx::Configuration::Config* configuration = sessionManager ? sessionManager->getConfig() : nullptr;
    // Rows sort by the contact list's stored primary field; moderators come first only when the
    // configuration names them, and the third argument is whether BrevHandler reports itself
    // enabled for this configuration. Without a session manager the configuration is null, so
    // moderatorsFirst gives false.
    m_Sort = new Vyx::Models::CommsSessionParticipantsSort(
        ContactListCommands::storedPrimarySortField(), moderatorsFirst(configuration),
        Vyx::Controllers::BrevHandler::isEnabled(configuration), this);
    // The row model wraps the sort proxy, so a re-sort is what the documents see; model() exposes
    // it only while a list is set.
    m_Rows = new Vyx::Models::SelectionHandler(m_Sort, ParticipantRowKind, this);
}

// Both settings are needed: the flag set and a non-empty name. A null configuration, a name that
// is set but empty, or a missing flag all give false.
bool CommsParticipants::moderatorsFirst(const Vyx::Configuration::Config* configuration)
{
    return configuration && configuration->isSet(ConferenceModerators)
           && !configuration->getString(ConferenceModeratorsName).isEmpty();
}

// Reads the stored field again, so the rows follow a change of the contact list's sort.
void CommsParticipants::followContactListSort()
{
    m_Sort->changePrimarySortField(ContactListCommands::storedPrimarySortField());
}

CommsParticipants::~CommsParticipants()
{
    // An immediate delete; deleting a null popup does nothing.
    deleteMouseOver();
}

void CommsParticipants::deleteMouseOver()
{
    delete m_MouseOver.data();
}

void CommsParticipants::setParticipants(Vyx::Data::CommsSessionParticipants* participants)
{
    // Setting the same list again changes nothing and emits no signal.
    if (m_Participants == participants)
        return;
    m_Participants = participants;
    // The rows sort the new list.
    m_Sort->setSourceModel(participants);
    // Sorted only when a list is set; with null, the proxy simply has no source.
    if (participants)
        m_Sort->sort(0, Qt::AscendingOrder);
    // A selection over the rows; the old one goes after the documents have
    // let go of it.
    if (m_Selection)
        m_Selection->deleteLater();
    m_Selection = nullptr;
    if (participants) {
        // The selection model is reparented to its handler, so when the handler is later deleted
        // the model goes with it.
        auto* selectionModel = new QItemSelectionModel(m_Rows, this);
        m_Selection = new Utils::ParticipantSelectionHandler(m_Rows, selectionModel, this);
        selectionModel->setParent(m_Selection);
    }
    // The menu actions may not exist yet; makeMenuActions() picks up m_Participants itself when it
    // runs.
    if (m_MenuActions)
        m_MenuActions->setParticipantsModel(participants);
    emit participantsChanged();
}

void CommsParticipants::makeActionsProvider()
{
    // With no factory, m_RowActions stays null and triggerAction() does nothing.
    m_RowActions = m_Factory ? m_Factory->createActionsProvider(parent(), true) : nullptr;
    if (m_RowActions) {
        using Id = Vyx::Actions::Action::Id;
        m_RowActions->setAcceptedActions({Id(8), Id(9), Id(15), Id(16), Id(17), Id(3), Id(4)}, true);
    }
}

void CommsParticipants::makeMenuActions(View* pane)
{
    // The menus' own provider: the participant's contact becomes its source
    // while a menu is made.
    Vyx::Actions::Provider* menuProvider = m_Factory ? m_Factory->createActionsProvider(parent(), true) : nullptr;
    if (menuProvider) {
        using Id = Vyx::Actions::Action::Id;
        menuProvider->setAcceptedActions({Id::Chat, Id::ViewProfile, Id::EditProfile, Id::AddContact}, true);
    }
    m_MenuActions = new Utils::Actions::ParticipantMenuActions(m_SessionManager, menuProvider, this);
    m_MenuActions->setParticipantsModel(m_Participants);
    // A guarded pointer, so the getter returns null once the application's provider is gone
    // instead of using a deleted object.
    QPointer<Providers::MenuActionProvider> application = m_ApplicationActions;
    m_MenuActions->setApplicationActions(
        [application](int id) { return application ? application->getAction(id) : nullptr; });
    if (pane)
        pane->context()->setContextProperty(QStringLiteral("participantActions"), m_MenuActions);
    // A conference the user holds in the session: its moderator controls.
    if (m_Session) {
        QPointer<Utils::Actions::ParticipantMenuActions> actions = m_MenuActions;
        QPointer<CommunicationSession> session = m_Session;
        // Gives the moderator controls only while the session's conference is started, and does
        // nothing once the actions or the session are gone.
        const auto giveControls = [actions, session]() {
            if (actions && session && session->meetMeConferenceStarted())
                actions->setMeetMeDapiActionsHandler(session->getMeetMeDapiActionsHandler());
        };
        // Run once now for a conference that is already going, then again on each change; the
        // connection's receiver is m_MenuActions, so it ends when the actions are destroyed.
        giveControls();
        CONNECT4(m_Session.data(), &CommunicationSession::meetMeConferenceChanged, m_MenuActions, giveControls);
    }
    // A pending guest of a room let in or turned away from its row.
    if (m_Session)
        CONNECT4(m_Session.data(), &CommunicationSession::guestRequestAnswered, this,
                 [this](const QString& jid, bool admitted) {
                     Vyx::Controllers::XmppChatController* chats
                         = m_SessionManager ? m_SessionManager->xmppChatController() : nullptr;
                     // Only a session whose chat is an XmppChat admits or kicks anyone; the room
                     // is the session's peer address.
                     if (!chats || !m_Session || !qobject_cast<Vyx::Controllers::XmppChat*>(m_Session->getChat()))
                         return;
                     const QString room = m_Session->getPeerAddress();
                     if (admitted)
                         chats->admitParticipant(room, jid);
                     else
                         chats->kickParticipant(room, jid);
                 });
}

// Checked in this order: a room chat gives its own affiliation; otherwise a started conference
// gives Owner; otherwise a non-room XmppChat gives its own affiliation, and no such chat gives 0.
int CommsParticipants::ownAffiliation() const
{
    auto* chat = m_Session ? qobject_cast<Vyx::Controllers::XmppChat*>(m_Session->getChat()) : nullptr;
    if (chat && chat->isRoom())
        return chat->getOwnAffiliation();
    // The conference the user holds: the owner's place.
    if (m_Session && m_Session->meetMeConferenceStarted())
        return Vyx::Data::CommsSessionParticipant::Owner;
    return chat ? chat->getOwnAffiliation() : 0;
}

void CommsParticipants::showPopupMenu(const QList<QObject*>& participants)
{
    if (!m_Session || !m_MenuActions)
        return;
    // Objects that are not participants are dropped; if none remain, no menu is made.
    QList<Vyx::Data::CommsSessionParticipant*> selected;
    for (QObject* object : participants) {
        if (auto* participant = qobject_cast<Vyx::Data::CommsSessionParticipant*>(object))
            selected.append(participant);
    }
    if (selected.isEmpty())
        return;
    m_MenuActions->setOwnAffiliation(ownAffiliation());
    QMenu* menu = m_MenuActions->createParticipantMenu(m_Session, selected);
    if (!menu)
        return;
    // A menu with no actions is deleted, not shown.
    if (menu->actions().isEmpty()) {
        LOG_DEBUG() << "CommsParticipants: nothing to offer for the participants selected";
        menu->deleteLater();
        return;
    }
    // The menu deletes itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setObjectName(QStringLiteral("participantMenu"));
    m_Menu = menu;
    menu->popup(QCursor::pos());
}

void CommsParticipants::showOwnPopupMenu(const QString& selectedText)
{
    if (!m_Session || !m_MenuActions)
        return;
    // Any own menu that is already open closes first, so only one is shown.
    if (m_OwnMenu)
        m_OwnMenu->close();
    // The menu has no parent; WA_DeleteOnClose is what frees it.
    auto* menu = new QMenu;
    menu->setObjectName(QStringLiteral("ownParticipantMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    m_MenuActions->setOwnAffiliation(ownAffiliation());
    m_MenuActions->addOwnParticipantMenuActions(menu, m_Session, selectedText);
    if (menu->actions().isEmpty()) {
        menu->deleteLater();
        return;
    }
    m_OwnMenu = menu;
    // Queued, so the signal is handled from the event loop after the menu has been destroyed, not
    // while it is being torn down.
    CONNECT5(menu, &QObject::destroyed, this, &CommsParticipants::ownMenuVisibleChanged, Qt::QueuedConnection);
    emit ownMenuVisibleChanged();
    menu->popup(QCursor::pos());
}

void CommsParticipants::triggerAction(const QVariant& participant, int actionId)
{
    auto* party = qobject_cast<Vyx::Data::CommsSessionParticipant*>(participant.value<QObject*>());
    if (!party || !m_Session || !m_RowActions || !m_SessionManager)
        return;
    const Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> contacts = m_SessionManager->contactsManager();
    Vyx::Contacts::ContactPtr contact;
    if (contacts) {
        // The contact comes from the participant's id when it is 0 or more, and otherwise, or when
        // that lookup finds nothing, from a match on its address.
        contact = party->contactId() >= 0 ? contacts->getContact(party->contactId()) : Vyx::Contacts::ContactPtr();
        if (!contact)
            contact = contacts->getMatchingContact(party->address(), true, false);
    }
    if (!contact) {
        LOG_INFO() << "CommsParticipants: participant " << party->address() << " has no contact to act on";
        return;
    }
    // The contact becomes the provider's action source before the action is fetched.
    m_RowActions->setActionSource(contact.data());
    Vyx::Actions::Action* action = m_RowActions->getActionById(actionId);
    // An unknown id or a disabled action does nothing.
    if (action && action->isEnabled())
        action->trigger();
}

void CommsParticipants::showMouseOver(const QVariant& participant)
{
    auto* party = qobject_cast<Vyx::Data::CommsSessionParticipant*>(participant.value<QObject*>());
    // Popups appear only while this window is the active one.
    if (!party || QApplication::activeWindow() != m_Window)
        return;
    // An earlier popup is hidden and deleted before the new one is made.
    hideMouseOver();
    m_MouseOver = new ContactMouseOver(m_Factory.data(), m_Theme.data(), nullptr);
    ContactMouseOver* popUp = m_MouseOver.data();
    popUp->activate();
    popUp->context()->setContextProperty(QStringLiteral("profilePictureHelper"),
                                         m_Factory ? m_Factory->profilePictureHelper() : nullptr);
    // The participant's contact: the contacts manager's, or one for its address.
    const Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> contacts
        = m_SessionManager ? m_SessionManager->contactsManager() : Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts>();
    Vyx::Contacts::ContactPtr contact;
    if (contacts) {
        contact = party->contactId() >= 0 ? contacts->getContact(party->contactId()) : Vyx::Contacts::ContactPtr();
        if (!contact)
            contact = contacts->getMatchingContact(party->address(), true, false);
    }
    popUp->setContact(contact.data());
    popUp->setAffiliation(party->getChatAffiliation());
    // The popup's affiliation follows later changes; the connection ends with the popup.
    CONNECT4(party, &Vyx::Data::CommsSessionParticipant::chatAffiliationChanged, popUp,
             &ContactMouseOver::setAffiliation);
    const QPoint cursor = QCursor::pos();
    const QScreen* screen = QGuiApplication::screenAt(cursor);
    // A cursor outside every screen falls back to the primary screen.
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    popUp->resize(popUp->sizeHint());
    popUp->move(mouseOverPosition(cursor, screen ? screen->availableGeometry() : QRect(), popUp->size()));
    popUp->show();
}

void CommsParticipants::hideMouseOver()
{
    if (m_MouseOver) {
        m_MouseOver->hide();
        m_MouseOver->deleteLater();
    }
    m_MouseOver = nullptr;
}

// Places the popup 5 pixels right of the cursor, or fully to its left when it would cross the
// available width, and lifts it above the cursor when it would cross the available height. With a
// width of 1920, a height of 1080, the cursor at (1800, 500) and a 200 by 300 popup:
// 1800+200+5=2005 > 1920 gives dx=-205, and 500+300=800 ≤ 1080 keeps dy=0, so the popup goes to
// (1595, 500).
QPoint CommsParticipants::mouseOverPosition(const QPoint& cursor, const QRect& available, const QSize& size)
{
    int dx = 5;
    int dy = 0;
    if (available.width() < cursor.x() + size.width() + 5)
        dx = -(size.width() + 5);
    if (available.height() < cursor.y() + size.height())
        dy = -size.height();
    return cursor + QPoint(dx, dy);
}

void CommsParticipants::addFromTranscript(Models::Chat::MessageModel* model)
{
    // Only group sessions take senders from a transcript.
    if (!m_Session || !m_Session->isGroup())
        return;
    // A conference's chat may become a group before its transcript's model
    // is given to the window: the model's first page calls again.
    if (!model)
        return;
    if (!m_Participants) {
        LOG_CAT_FN(4, "AppLogger", "QML::CommsParticipants::addFromTranscript")
            << "m_Participants failed. Returning from failed assertion";
        return;
    }
    // The user's own address and the room itself are never added.
    const QString own = m_SessionManager ? Vyx::Utils::Jid::fromAddress(m_SessionManager->getUsername()) : QString();
    // A room's own messages come from "<room>/<nick>": the room is no person.
    const QString room = Vyx::Utils::Jid::fromAddress(m_Session->getPeerAddress());
    const Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> contacts
        = m_SessionManager ? m_SessionManager->contactsManager() : Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts>();
    // Each address is examined once per call, however many messages it sent.
    QSet<QString> seen;
    for (const Vyx::Data::Message::Data& message : model->getMessages()) {
        // Only received messages name other senders.
        if (message.getDirection() != Vyx::Data::Message::Received)
            continue;
        const QString jid = Vyx::Utils::Jid::fromAddress(message.getSender());
        if (jid.isEmpty() || jid == own || jid == room || seen.contains(jid))
            continue;
        seen.insert(jid);
        // Participants already in the list are left untouched, so calling again adds nobody twice.
        if (m_Participants->find(jid))
            continue;
        const Vyx::Contacts::ContactPtr contact
            = contacts ? contacts->getMatchingContact(jid, true, false) : Vyx::Contacts::ContactPtr();
        // The name falls back to the address, and the id is -1 when no contact matches.
        const QString name = contact && !contact->getDisplayName().isEmpty() ? contact->getDisplayName() : jid;
        m_Participants->add(jid, name, contact ? contact->getId() : -1);
        // The newly added participant gets the Chat bit OR'd onto its existing state.
        if (Vyx::Data::CommsSessionParticipant* participant = m_Participants->find(jid))
            participant->setState(participant->getState() | Vyx::Data::CommsSessionParticipant::Chat);
    }
}

void CommsParticipants::makeContactModel()
{
    // The contacts to add to the call or transfer it to, filtered by what
    // the user types in the strip; made once.
    if (m_ContactModel || !m_SessionManager || !m_SessionManager->contactsManager())
        return;
    auto* filter = new ContactSearchModel(this);
    filter->setSourceModel(m_SessionManager->contactsManager()->getModel(Vyx::Contacts::Contacts::ContactListModel));
    filter->sort(0, Qt::AscendingOrder);
    m_ContactModel = filter;
    emit contactModelChanged();
}

void CommsParticipants::searchTextChanged(const QString& text)
{
    // Does nothing before makeContactModel() has made the filter.
    if (auto* model = qobject_cast<ContactSearchModel*>(m_ContactModel.data()))
        model->setSearchText(text);
}

void CommsParticipants::addParticipantClicked(const QString& uri, int contactId)
{
    // Needs either a non-blank address or a contact id of 0 or more. "  1234  " with id -1 is
    // emitted as "1234"; "   " with id -1 emits nothing.
    if (!m_Session || (uri.trimmed().isEmpty() && contactId < 0))
        return;
    emit addParticipant(m_Session.data(), uri.trimmed(), contactId);
}

Vyx::Data::CommsSessionParticipants* CommsParticipants::participants() const
{
    return m_Participants.data();
}

QAbstractItemModel* CommsParticipants::model() const
{
    // Null while no participant list is set, even though the row model always exists.
    return m_Participants ? m_Rows : nullptr;
}

Utils::ParticipantSelectionHandler* CommsParticipants::selection() const
{
    return m_Selection.data();
}

QMenu* CommsParticipants::ownMenu() const
{
    return m_OwnMenu.data();
}

QMenu* CommsParticipants::menu() const
{
    return m_Menu.data();
}

ContactMouseOver* CommsParticipants::mouseOver() const
{
    return m_MouseOver.data();
}

QAbstractItemModel* CommsParticipants::contactModel() const
{
    return m_ContactModel.data();
}

} // namespace QML
