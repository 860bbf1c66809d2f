/*
 * Decides and carries out what happens when contacts or active communications are dragged onto an
 * active communication session. Payloads are comma-separated decimal ids. parseIds() validates
 * them, and checkDropAllowed() judges a drop both while dragging and again when it lands.
 * handleDropOnActiveComm() adds several ids as participants at once. A single id leads to a
 * transfer-or-conference question, whose buttons call transferButtonClicked() or
 * conferenceButtonClicked(). For group targets, the button instead uses a DelayedAddParticipant,
 * which adds the participants on click and is deleted after the question is destroyed.
 * droppedContacts() turns a payload into contact objects.
 */
#include "Utils/Windows/active_comms_drag_drop_handler.h"

#include "Dialogs/message_window.h"
#include "Utils/communication_session_ui_helper.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Contacts/Properties.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/MediaEngine/Call.h>

#include <QPushButton>
#include <QSet>

using Vyx::Controllers::CommunicationSession;
using Vyx::MediaEngine::CallBasePtr;

namespace Utils {

namespace {

bool hasCall(const CommunicationSession* session)
{
    // A null session, a session without a call object, or a session whose call is not active all
    // count as having no call.
    return session && session->getCall() && session->callActive();
}

// Call types 2 and 5 are one class, all others the other: only calls of
// one class may be joined.
bool sameCallClass(int a, int b)
{
    // Only whether the classes match matters. Two VideoConference calls fit, and so do a Dapi call
    // and a VideoConference call; a VideoConference call and a call of any other type do not.
    auto classOf = [](int type) { return type == CallBasePtr::VideoConference || type == CallBasePtr::Dapi; };
    return classOf(a) == classOf(b);
}

// A call counts as settled in a call (3) or held by the user (7); any other
// state of an existing call is still being set up.
bool beingSetUp(const CommunicationSession* session)
{
    if (!hasCall(session))
        return false;
    const CallBasePtr::CallState state = session->getCall()->getCallState();
    // A session with no active call is never counted as being set up, so it never blocks a drop on
    // these grounds.
    return state != CallBasePtr::InACall && state != CallBasePtr::OnHold;
}

} // namespace

// --- DelayedAddParticipant ------------------------------------------------------

DelayedAddParticipant::DelayedAddParticipant(QObject* parent)
    : QObject(parent)
{}

void DelayedAddParticipant::setSession(CommunicationSession* session)
{
    // session() casts the stored object back, and yields null when it is no longer a
    // CommunicationSession.
    m_Session = session;
}

CommunicationSession* DelayedAddParticipant::session() const
{
    return qobject_cast<CommunicationSession*>(m_Session.data());
}

void DelayedAddParticipant::addParticipants()
{
    // The participants are added only if the session still exists. participantsAdded is emitted
    // either way, so listeners are never left waiting.
    if (CommunicationSession* target = session())
        target->addParticipants(m_Ids, QString());
    else
        LOG_WARNING() << "DelayedAddParticipant: the session ended before its participants were added";
    emit participantsAdded();
}

void DelayedAddParticipant::abort()
{
    // After the session is cleared, a late addParticipants() only logs. The aborted signal leads
    // to deleteLater through the connection made in createTransferOrConferenceDialog().
    m_Session = nullptr;
    m_Ids.clear();
    emit aborted();
}

// --- ActiveCommsDragDropHandler -------------------------------------------------

const char* const ActiveCommsDragDropHandler::ContactMimeType = "application/tavo.contact";
const char* const ActiveCommsDragDropHandler::ActiveCommContactMimeType = "application/tavo.activecomm.contact";

ActiveCommsDragDropHandler::ActiveCommsDragDropHandler(
    Vyx::Controllers::CommsSessionController* controller,
    const Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts>& contacts, bool offerTransfer,
    const WindowContext& windows, QObject* parent)
    : QObject(parent)
    , m_Controller(controller)
    , m_Contacts(contacts)
    , m_UiHelper(new CommunicationSessionUiHelper(contacts, this))
    , m_OfferTransfer(offerTransfer)
    , m_Windows(windows)
{
    // Registers the pointer type with Qt's meta-type system, so it can be carried in QVariant and
    // queued signals such as questionShown.
    qRegisterMetaType<Dialogs::MessageWindow*>();
}

ActiveCommsDragDropHandler::~ActiveCommsDragDropHandler()
{
    delete m_UiHelper;
}

QString ActiveCommsDragDropHandler::mergeSelections(QString first, QString second) const
{
    // Empty sides are dropped, so no stray comma appears. For example, "3" and "" give "3", while
    // "3" and "7,9" give "3,7,9".
    if (second.isEmpty())
        return first;
    if (first.isEmpty())
        return second;
    return first + QLatin1Char(',') + second;
}

ActiveCommsDragDropHandler::DropKind ActiveCommsDragDropHandler::dropKind(const QString& ids, bool containsContacts)
{
    if (ids.isEmpty())
        return NoDrop;
    // The kind depends only on whether a comma is present. For example, "4" with contacts is
    // OneContact, and "4,9" from active communications is SeveralActiveComms.
    const bool several = ids.contains(QLatin1Char(','));
    if (containsContacts)
        return several ? SeveralContacts : OneContact;
    return several ? SeveralActiveComms : OneActiveComm;
}

CommunicationSession* ActiveCommsDragDropHandler::sessionOf(int id) const
{
    return m_Controller ? m_Controller->getSession(id) : nullptr;
}

CommunicationSession* ActiveCommsDragDropHandler::sessionOf(const QString& id) const
{
    bool ok = false;
    // Text that is not a number yields null, rather than a lookup of session 0.
    const int number = id.toInt(&ok);
    return ok ? sessionOf(number) : nullptr;
}

bool ActiveCommsDragDropHandler::contactFits(CommunicationSession* target, int id) const
{
    // An id that names no contact is treated as fitting.
    const Vyx::Contacts::ContactPtr contact = m_Contacts ? m_Contacts->getContact(id) : Vyx::Contacts::ContactPtr();
    if (!contact)
        return true; // ids that name no contact are skipped
    // getState() is a bit set of the session's media. A call needs the contact to have a SIP
    // address, phone or mobile number; a chat needs a JID. A session with both media needs both.
    const uint media = target->getState();
    if (media & CommunicationSession::CallMedia) {
        const bool callable = !contact->getProperty(Vyx::Contacts::Properties::Sip).toString().isEmpty()
                              || !contact->getProperty(Vyx::Contacts::Properties::Phone).toString().isEmpty()
                              || !contact->getProperty(Vyx::Contacts::Properties::Mobile).toString().isEmpty();
        if (!callable)
            return false;
    }
    if ((media & CommunicationSession::ChatMedia) && contact->getJid().isEmpty())
        return false;
    return true;
}

bool ActiveCommsDragDropHandler::checkDropAllowed(QObject* targetObject, const QString& ids,
                                                  bool containsContacts) const
{
    auto* target = qobject_cast<CommunicationSession*>(targetObject);
    if (!target || ids.isEmpty())
        return false;
    QList<int> parsed;
    QString error;
    // Any payload that is not a well-formed list of ids is refused before its kind is judged.
    if (!parseIds(ids, &parsed, &error)) {
        LOG_WARNING() << "Drop on an active communication refused: " << error;
        return false;
    }
    // The kind is taken from the raw text, so "5,5" counts as several even though parsing reduced
    // it to one id.
    const DropKind kind = dropKind(ids, containsContacts);
    // A communication or contact dropped onto itself.
    const Vyx::Contacts::ContactPtr targetContact = target->getContact();
    // For a single drop, the one id is compared with the target's contact id.
    if ((kind == OneContact || kind == OneActiveComm) && targetContact && targetContact->getId() == parsed.first())
        return false;
    if (kind == OneContact || kind == SeveralActiveComms || kind == SeveralContacts) {
        // The own contact takes part in everything already.
        if (parsed.contains(0))
            return false;
        // Adding contacts or several items needs invite permission, and every known contact must
        // suit the target's media.
        if (!target->isAllowedToInvite())
            return false;
        for (int id : qAsConst(parsed))
            if (!contactFits(target, id))
                return false;
        return true;
    }
    if (kind != OneActiveComm)
        return false;
    // For a single active communication, the id is looked up as a session id.
    CommunicationSession* dropped = sessionOf(parsed.first());
    if (!dropped || dropped == target)
        return false;
    // The target and the dropped session fit when both have chats, or both have active calls of
    // the same class. This is worked out first but returned only if none of the refusals below
    // apply.
    const bool compatible = (target->chatActive() && dropped->chatActive())
                            || (hasCall(target) && hasCall(dropped)
                                && sameCallClass(target->getCall()->getType(), dropped->getCall()->getType()));
    // A My Room target must have a call and must be the user's own. A dropped My Room is never
    // accepted. A dropped call still being set up always blocks, and a target still being set up
    // blocks unless inviting is allowed.
    if (target->isMyRoomSession() && !hasCall(target))
        return false;
    if (dropped->isMyRoomSession())
        return false;
    if (target->isMyRoomSession() && !target->isOwnMyRoomSession())
        return false;
    if (!target->isAllowedToInvite() && beingSetUp(target))
        return false;
    if (beingSetUp(dropped))
        return false;
    return compatible;
}

void ActiveCommsDragDropHandler::handleDropOnActiveComm(QObject* targetObject, const QString& ids,
                                                        bool containsContacts)
{
    auto* target = qobject_cast<CommunicationSession*>(targetObject);
    if (!target)
        return;
    // What the drag enter refused is refused at the drop as well: the
    // payload comes from outside and sessions may end during the drag.
    if (!checkDropAllowed(target, ids, containsContacts)) {
        // Payload problems were already logged by checkDropAllowed(). This line notes the refusal
        // itself.
        LOG_WARNING() << "Drop on an active communication refused";
        return;
    }
    const DropKind kind = dropKind(ids, containsContacts);
    if (kind == SeveralActiveComms || kind == SeveralContacts) {
        const QStringList parts = ids.split(QLatin1Char(','));
        // When active communications are merged, their chats are closed before their ids are added
        // to the target. Contacts have no chats to close.
        if (!containsContacts) {
            for (const QString& part : parts) {
                CommunicationSession* session = sessionOf(part);
                if (session && session != target && session->chatActive())
                    session->closeChat();
            }
        }
        // The raw text is passed on, including any duplicate ids that parsing removed.
        target->addParticipants(ids, QString());
        return;
    }
    singleDrop(target, ids);
}

void ActiveCommsDragDropHandler::singleDrop(CommunicationSession* target, const QString& id)
{
    const Vyx::Contacts::ContactPtr targetContact = target->getContact();
    // The ids are the target's contact id, then the dropped id. For example, target contact 12 and
    // dropped 30 give "12,30"; without a target contact the result is ",30".
    const QString participantIds
        = (targetContact ? QString::number(targetContact->getId()) : QString()) + QLatin1Char(',') + id;
    bool conferenceAllowed = target->isAllowedToInvite();
    bool transferAllowed = m_OfferTransfer && target->getCall();
    const Vyx::Contacts::ContactPtr droppedContact
        = m_Contacts ? m_Contacts->getContact(id.toInt()) : Vyx::Contacts::ContactPtr();
    if (!droppedContact)
        return;
    CommunicationSession* dropped = sessionOf(id);
    // A transfer needs an active call on the dropped side, just as it needs a call object on the
    // target.
    if (!hasCall(dropped))
        transferAllowed = false;
    QString droppedName;
    // A dropped My Room never allows a conference, and its form title serves as its name.
    if (dropped && dropped->isMyRoomSession()) {
        conferenceAllowed = false;
        droppedName = m_UiHelper->getFormCommunicationTitle(dropped);
    } else {
        droppedName = droppedContact->getDisplayName();
    }
    QString targetName;
    // Group and My Room targets allow a conference only for groups. When the user owns the target
    // session, transfer stays possible only for a My Room target.
    if (target->isMyRoomSession() || target->isGroup()) {
        conferenceAllowed = !target->isMyRoomSession();
        if (transferAllowed && target->isSessionOwner())
            transferAllowed = target->isMyRoomSession();
        targetName = m_UiHelper->getFormCommunicationTitle(target);
    } else {
        targetName = targetContact ? targetContact->getDisplayName() : QString();
    }
    // If neither action is allowed, no question is shown.
    if (conferenceAllowed || transferAllowed)
        createTransferOrConferenceDialog(target, dropped, droppedName, targetName, participantIds, conferenceAllowed,
                                         transferAllowed);
}

void ActiveCommsDragDropHandler::createTransferOrConferenceDialog(CommunicationSession* target,
                                                                  CommunicationSession* dropped,
                                                                  const QString& droppedName, const QString& targetName,
                                                                  const QString& participantIds, bool conferenceAllowed,
                                                                  bool transferAllowed)
{
    // Chat-room mode applies when neither session has an active call. It changes the question's
    // wording and the conference button's label.
    const bool chatRoomMode = !target->callActive() && !(dropped && dropped->callActive());
    QString title;
    QString text;
    if (conferenceAllowed && transferAllowed) {
        title = tr("Transfer or Conference");
        text = tr("Do you want to transfer %1 to %2 or start a conference?").arg(droppedName, targetName);
    } else if (conferenceAllowed && target->isGroup()) {
        title = chatRoomMode ? tr("Chat room") : tr("Conference");
        text = tr("Add %1 to %2?").arg(droppedName, chatRoomMode ? tr("chat room") : tr("conference call"));
    } else if (conferenceAllowed) {
        title = chatRoomMode ? tr("Chat room") : tr("Conference");
        text = tr("Do you want to %1?").arg(chatRoomMode ? tr("create a chat room") : tr("start a conference call"));
    } else {
        title = tr("Transfer");
        text = tr("Do you want to transfer %1 to %2?").arg(droppedName, targetName);
    }
    Dialogs::MessageWindow* box
        = Dialogs::MessageWindow::question(m_Windows, title, text, false, QDialogButtonBox::Cancel, false, false);
    if (!box)
        return;
    // The question goes away when either call ends.
    if (target->getCall())
        CONNECT4(target->getCall().get(), &CallBasePtr::closed, box, &QWidget::close);
    if (dropped && dropped->getCall())
        CONNECT4(dropped->getCall().get(), &CallBasePtr::closed, box, &QWidget::close);
    if (transferAllowed) {
        QPushButton* button = box->addButton(tr("Transfer"), QDialogButtonBox::AcceptRole, false);
        button->setObjectName(QStringLiteral("transferButton"));
        // The lambda captures the ids by value, so the button keeps working after this function
        // returns.
        CONNECT4(button, &QPushButton::clicked, this,
                 ([this, participantIds] { transferButtonClicked(participantIds); }));
    }
    if (conferenceAllowed) {
        QPushButton* button
            = box->addButton(chatRoomMode ? tr("Chat") : tr("Conference"), QDialogButtonBox::NoRole, false);
        button->setObjectName(QStringLiteral("conferenceButton"));
        // For a group target, adding waits for the click. Destroying the question aborts the
        // helper, which then deletes itself.
        if (target->isGroup()) {
            auto* delayed = new DelayedAddParticipant(this);
            delayed->setSession(target);
            delayed->setParticipants(participantIds);
            CONNECT4(button, &QPushButton::clicked, delayed, &DelayedAddParticipant::addParticipants);
            CONNECT4(box, &QObject::destroyed, delayed, &DelayedAddParticipant::abort);
            CONNECT4(delayed, &DelayedAddParticipant::aborted, delayed, &QObject::deleteLater);
        } else {
            CONNECT4(button, &QPushButton::clicked, this,
                     ([this, participantIds] { conferenceButtonClicked(participantIds); }));
        }
    }
    // Cancel gets the focus, rather than either of the action buttons.
    box->setFocusButton(QDialogButtonBox::Cancel);
    box->show();
    box->raise();
    box->activateWindow();
    // Listeners receive the question only after it has been shown.
    emit questionShown(box);
}

void ActiveCommsDragDropHandler::transferButtonClicked(const QString& ids)
{
    const QStringList parts = ids.split(QLatin1Char(','));
    // With fewer than two ids there is nothing to transfer. A leading empty id such as ",30" gives
    // no session and stops below.
    if (parts.size() < 2)
        return;
    CommunicationSession* first = sessionOf(parts.at(0));
    CommunicationSession* second = sessionOf(parts.at(1));
    if (!first || !second)
        return;
    // The two sessions are linked to each other, with the flag set true only on the second. The
    // second session then performs the transfer.
    first->setCallTransferAssociatedSession(second, false);
    second->setCallTransferAssociatedSession(first, true);
    second->transferCall(QString());
}

void ActiveCommsDragDropHandler::conferenceButtonClicked(const QString& ids)
{
    const QStringList parts = ids.split(QLatin1Char(','));
    if (parts.size() < 2)
        return;
    // The whole id list, including the first id itself, is passed to the first id's session.
    if (CommunicationSession* first = sessionOf(parts.at(0)))
        first->addParticipants(ids, QString());
}

// Refuses empty text, overlong text, too many parts, any empty part (so "3,,4" and a trailing
// comma fail), any character other than a digit, and values beyond int. Duplicates are dropped,
// keeping first-seen order; for example, "7,3,7" gives [7, 3].
bool ActiveCommsDragDropHandler::parseIds(const QString& text, QList<int>* ids, QString* error)
{
    auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    ids->clear();
    if (text.isEmpty())
        return fail(QStringLiteral("the payload is empty"));
    // At most MaxIds ids of at most 10 digits each, with their commas.
    if (text.size() > MaxIds * 11)
        return fail(QStringLiteral("the payload is too long (%1 characters)").arg(text.size()));
    // The length was checked before splitting, so an oversized payload is refused without being
    // split.
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() > MaxIds)
        return fail(QStringLiteral("the payload names too many contacts (%1)").arg(parts.size()));
    QSet<int> seen;
    for (const QString& part : parts) {
        if (part.isEmpty())
            return fail(QStringLiteral("the payload has an empty id"));
        for (const QChar c : part) {
            // Only ASCII digits pass, so signs, spaces and other separators fail here, before
            // toInt() is tried.
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return fail(QStringLiteral("the payload is not contact ids"));
        }
        bool ok = false;
        const int id = part.toInt(&ok);
        // Ten digits can exceed int. For example, "9999999999" fails here.
        if (!ok)
            return fail(QStringLiteral("the payload has an id out of range"));
        // Only the first occurrence of each id is kept.
        if (!seen.contains(id)) {
            seen.insert(id);
            ids->append(id);
        }
    }
    return true;
}

QList<QObject*> ActiveCommsDragDropHandler::droppedContacts(const QString& text) const
{
    QList<int> ids;
    QString error;
    if (!parseIds(text, &ids, &error)) {
        LOG_WARNING() << "Drop refused: " << error;
        // Any failure returns an empty list, never a partial one.
        return {};
    }
    if (!m_Contacts) {
        LOG_WARNING() << "Drop refused: no session";
        return {};
    }
    QList<QObject*> contacts;
    for (int id : qAsConst(ids)) {
        const Vyx::Contacts::ContactPtr contact = m_Contacts->getContact(id);
        if (!contact) {
            LOG_WARNING() << "Drop refused: no contact " << id;
            // A single unknown id refuses the whole drop.
            return {};
        }
        // The list holds raw pointers taken from the shared contact pointers.
        contacts.append(contact.data());
    }
    return contacts;
}

} // namespace Utils
