/*
 * Builds the texts users see for a communication session from the contacts store, the session's
 * call, chat and share parts, and an optional call services enabler. A title is chosen by the kind
 * of session: the user's room, a group, or one-to-one. Only the one-to-one result passes through
 * callServiceTitle, which swaps dialled park and pull codes for names. The status tip tries the
 * share first, then the call, then the chat, and takes the first text it finds. The enabler is
 * held by a guarded pointer, so each text falls back to plain output once it is gone.
 */
#include "Utils/communication_session_ui_helper.h"

#include "Utils/string_helper.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Actions/CallServicesEnabler.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Controllers/ChatInterface.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/MediaEngine/Call.h>
#include <Vyx/Webcollab/WebcollabControllerBase.h>

namespace Utils {

using Vyx::Controllers::CommunicationSession;
using Vyx::MediaEngine::CallBasePtr;

namespace {

// A share counts as in progress above this state of the sharing part.
constexpr int ShareInProgressAbove = 5;

} // namespace

CommunicationSessionUiHelper::CommunicationSessionUiHelper(Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> contacts,
                                                           QObject* parent)
    : QObject(parent)
    , m_Contacts(contacts)
{
    LOG_DEBUG() << "Utils::CommunicationSessionUiHelper"
                << " "
                << "Construct";
}

// Delegates to the two-argument constructor, so the contacts store and parent are set the same
// way, and only then stores the enabler.
CommunicationSessionUiHelper::CommunicationSessionUiHelper(Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> contacts,
                                                           Vyx::Actions::CallServicesEnabler* enabler, QObject* parent)
    : CommunicationSessionUiHelper(contacts, parent)
{
    setCallServicesEnabler(enabler);
}

CommunicationSessionUiHelper::~CommunicationSessionUiHelper()
{
    LOG_DEBUG() << "Utils::CommunicationSessionUiHelper"
                << " "
                << "Destruct.";
}

void CommunicationSessionUiHelper::setCallServicesEnabler(Vyx::Actions::CallServicesEnabler* enabler)
{
    // Held in a QPointer, so once the enabler is deleted it reads as null and callServiceTitle
    // returns every title unchanged.
    m_CallServicesEnabler = enabler;
}

QString CommunicationSessionUiHelper::getFormCommunicationTitle(QObject* commsSession) const
{
    // QML passes a plain QObject; an object that is not a session casts to null and yields an
    // empty title.
    return getFormCommunicationTitle(qobject_cast<CommunicationSession*>(commsSession));
}

QString CommunicationSessionUiHelper::getFormCommunicationTitle(CommunicationSession* session) const
{
    // Any of these gives an empty title: no contacts store, no session, or a session whose state
    // is 0.
    if (!m_Contacts || !session || session->getState() == 0)
        return QString();
    if (session->isMyRoomSession())
        return myRoomTitle(session);
    if (session->isGroup())
        return groupTitle(session);
    return oneToOneTitle(session);
}

QString CommunicationSessionUiHelper::oneToOneTitle(CommunicationSession* session) const
{
    QString title;
    const Vyx::MediaEngine::Call call = session->getCall();
    // Title sources, in order: for an incoming executive call, the caller URI's display name, or
    // its username when the display name is null. Next, the contact's name, prefixed "Transfer
    // Call:" when the session has an associated first call. Then the contact's display name.
    // Finally, a non-empty private chat nick replaces whatever was found earlier.
    if (call && call->isExecutiveCall() && call->isIncoming()) {
        const CallBasePtr::Uri remote = call->getFromUri();
        if (remote) {
            const Hyl::Bytes display = remote->DisplayName();
            title = QString::fromUtf8(display.isNull() ? remote->Username().toByteArray() : display.toByteArray());
        }
    }
    const Vyx::Contacts::ContactPtr contact = session->getContact();
    if (title.isEmpty() && contact) {
        title = session->getHasAssociatedFirstCall()
                    ? tr("Transfer Call: %1").arg(StringHelper::isolate(contact->getName()))
                    : contact->getName();
    }
    // A contact the call made for a number nobody has: the name its call
    // gave it, as the call's notification shows it, else its address.
    if (title.isEmpty() && contact)
        title = contact->getDisplayName();
    // A private chat through a room goes by the occupant's nick.
    if (!session->privateChatNick().isEmpty())
        title = session->privateChatNick();
    // The nick-based title also passes through here, so a nick equal to a service code is renamed
    // too.
    return callServiceTitle(title);
}

QString CommunicationSessionUiHelper::callServiceTitle(const QString& title) const
{
    // An empty title, or a missing enabler, returns the title unchanged. An empty code never
    // matches, so an unset code cannot rename anything. The park code is tested first, so if both
    // codes are equal the title reads "Retrieve Parked Call".
    if (title.isEmpty() || !m_CallServicesEnabler)
        return title;
    const QString park = m_CallServicesEnabler->getRetrieveCallParkCode();
    const QString pull = m_CallServicesEnabler->getCallPullCode();
    if (!park.isEmpty() && title == park)
        return tr("Retrieve Parked Call");
    if (!pull.isEmpty() && title == pull)
        return tr("Pull Call");
    return title;
}

QString CommunicationSessionUiHelper::myRoomTitle(CommunicationSession* session) const
{
    const Vyx::Contacts::ContactPtr contact = session->getContact();
    if (contact) {
        // A contact with a non-zero id gives "<name>'s Room"; id 0 gives "My Room (Owner)".
        if (contact->getId() != 0)
            return tr("%1's Room").arg(StringHelper::isolate(contact->getName()));
        return tr("My Room") + QLatin1Char(' ') + tr("(Owner)");
    }
    const Vyx::Controllers::ChatInterface* chat = session->getChat();
    if (!chat)
        return QString();
    // Without a contact, the owner name comes from the chat, falling back to the room JID; if both
    // are empty the title is empty.
    QString owner = chat->getOwnerName();
    if (owner.isEmpty())
        owner = chat->getRoomJid();
    return owner.isEmpty() ? QString() : tr("%1's Room").arg(StringHelper::isolate(owner));
}

QString CommunicationSessionUiHelper::groupTitle(CommunicationSession* session) const
{
    const Vyx::Controllers::ChatInterface* chat = session->getChat();
    // The room name, or "Group Communications" when the chat or its name is missing, with "
    // (Owner)" appended when the user owns the room.
    QString title = chat ? chat->getRoomName() : QString();
    if (title.isEmpty())
        title = tr("Group Communications");
    if (chat && chat->isRoomOwner())
        title += QLatin1Char(' ') + tr("(Owner)");
    return title;
}

QString CommunicationSessionUiHelper::getCommunicationStatusTip(QObject* commsSession) const
{
    QString tip;
    auto* session = qobject_cast<CommunicationSession*>(commsSession);
    if (!session)
        return tip;
    // The state is a set of bit flags. A share produces a tip only when its dynamic "state"
    // property is above 5: 6 shows a tip, 5 does not. A missing property converts to 0 and gives
    // none.
    const uint state = session->getState();
    if (state & CommunicationSession::ShareMedia) {
        const QObject* share = session->getWebCollab();
        if (share && share->property("state").toInt() > ShareInProgressAbove)
            tip = share->property("isFloorHolder").toBool() ? tr("Sharing Desktop") : tr("Viewing Share");
    }
    if (tip.isEmpty() && (state & CommunicationSession::CallMedia) && session->getCall()) {
        // Call types 2 and 5 read "Call from phone"; every other type reads "Call".
        const int kind = session->getCall()->getType();
        tip = (kind == 2 || kind == 5) ? tr("Call from phone") : tr("Call");
    }
    if (tip.isEmpty() && (state & CommunicationSession::ChatMedia) && session->getChat()) {
        // The row shows a line of the last message: its start only, so that
        // a message of megabytes costs the list no more than a short one,
        // set apart from the words around it.
        const QString last = session->getChat()->getLastMessage();
        // A last message containing share tags gives no tip. Cutting to 1000 characters before
        // simplified() bounds the work whatever the message length.
        if (Vyx::Webcollab::WebcollabControllerBase::containsShareTags(last) == 0)
            tip = StringHelper::isolate(StringHelper::start(last.left(1000).simplified()));
    }
    return tip;
}

QString CommunicationSessionUiHelper::getCallStateText(int callState) const
{
    // States map in pairs onto four texts; every unlisted value, including 4 and 6, reads
    // "Disconnected".
    switch (callState) {
    case 1:
    case 11: return tr("Calling");
    case 2:
    case 12: return tr("Incoming Call");
    case 3:
    case 5: return tr("Call Active");
    case 7:
    case 8:
    case 9:
    case 10: return tr("On Hold");
    default: return tr("Disconnected");
    }
}

QString CommunicationSessionUiHelper::getDisplayNameFromJid(QString jid) const
{
    // A whitespace-only JID counts as empty.
    if (!m_Contacts || jid.trimmed().isEmpty())
        return QString();
    const Vyx::Contacts::ContactPtr contact = m_Contacts->getContactByAddress(jid, true, false);
    if (!contact)
        return QString();
    const QString display = contact->getDisplayName();
    // Only a null display name falls back to the contact's name; an empty but non-null one is
    // returned as it is.
    return display.isNull() ? contact->getName() : display;
}

} // namespace Utils
