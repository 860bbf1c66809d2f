/*
 * Works out the name a call goes by, step by step. displayName starts from the From URI plus
 * addExecutiveInfo for executive calls, then tries a matching contact from contact(), then URI
 * display names, then the dialled peer, then "Unknown", and finally adds the on-behalf wrapping.
 * updateCallerName stores that name on the call and may copy it to the session's temporary
 * contact. Until setSession supplies contacts and a session manager, contact lookups and executive
 * details are skipped.
 */
#include "Utils/Windows/caller_names.h"

#include "Utils/Windows/caller_name_fallback.h"
#include "Utils/string_helper.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Controllers/ExecutiveHandler.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Utils/Conversions.h>

#include <QCoreApplication>

// The words keep the translation context they had in the call helper.

namespace Utils {

using Vyx::Controllers::CommunicationSession;
using Vyx::MediaEngine::Call;
using Vyx::MediaEngine::CallBasePtr;

void CallerNames::setSession(Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> contacts,
                             Vyx::Sessions::SessionManagerBase* sessionManager)
{
    m_Contacts = contacts;
    m_SessionManager = sessionManager;
}

QString CallerNames::displayName(const Call& call, bool& anonymousCaller) const
{
    QString name;
    // A null call still yields the translated "Unknown", with anonymousCaller set, since the empty
    // name is replaced.
    if (!call) {
        anonymousCaller = CallerNameFallback::replaceUnknown(name);
        return name;
    }
    const CallBasePtr::Uri from = call->getFromUri();
    if (call->isExecutiveCall() && from) {
        // A null display name falls back to the user part of the From URI.
        name = from->DisplayName().isNull() ? BTQS(from->Username()) : BTQS(from->DisplayName());
        addExecutiveInfo(name, call);
    }
    const Vyx::Contacts::ContactPtr known = contact(call);
    // A contact names the call only when the executive branch left the name empty.
    if (known && name.isEmpty())
        name = known->getDisplayName();
    if (name.isEmpty()) {
        if (call->isConferenceCall()) {
            // Conference calls are named from the conference URI alone; transferred and From
            // addresses are not consulted.
            name = m_UriParser.displayNameFromUri(m_UriParser.matchableUri(call->getConferenceUri()));
        } else {
            // A transferred URI with a display name wins over From. A display name that only
            // repeats the user part is dropped, so the fallback below names the call from the
            // whole address.
            CallBasePtr::Uri address = call->getTransferredUri();
            if (address && !address->DisplayName().isEmpty()) {
                name = m_UriParser.displayNameFromUri(address);
                if (name == BTQS(address->Username()))
                    name.clear();
            } else {
                address = from;
                if (address) {
                    const Hyl::Bytes display = address->DisplayName();
                    // A From display name reading "Transfer", in English or translated, labels a
                    // transfer rather than the caller, so it is skipped.
                    const bool transfer
                        = display.caseInsensitiveAsciiCompare(QSTB(QStringLiteral("Transfer")))
                          || display.caseInsensitiveAsciiCompare(
                              QSTB(QCoreApplication::translate("Utils::WindowManagerCallHelper", "Transfer")));
                    if (!display.isEmpty() && !transfer) {
                        name = m_UriParser.displayNameFromUri(address);
                        if (name == BTQS(address->Username()))
                            name.clear();
                    }
                }
            }
            // When no display name was usable, the name is taken from the whole of whichever URI
            // was chosen, if it has a user part.
            if (name.isEmpty() && address && !address->Username().isEmpty())
                name = m_UriParser.displayNameFromUri(UTQS(address));
        }
    }
    if (name.isEmpty())
        name = CallerNameFallback::dialled(call->getPeer());
    LOG_DEBUG() << "Utils::WindowManagerCallHelper::getDisplayName " << name;
    // anonymousCaller reflects the name before the on-behalf wrapping, so "Unknown for
    // <executive>" still counts as hidden.
    anonymousCaller = CallerNameFallback::replaceUnknown(name);
    // A call an assistant placed as one of their executives names both.
    const QString executive = call->isIncoming() ? call->getOnBehalfOf() : QString();
    if (!executive.isEmpty()) {
        const Vyx::Contacts::ContactPtr known
            = m_Contacts ? m_Contacts->getMatchingContact(executive, false, true) : Vyx::Contacts::ContactPtr();
        QString behalf = known ? known->getDisplayName() : QString();
        // A blank contact name falls back to a name taken from the executive's address.
        if (behalf.trimmed().isEmpty())
            behalf = m_UriParser.displayNameFromUri(executive);
        name = QCoreApplication::translate("Utils::WindowManagerCallHelper", "%1 for %2")
                   .arg(StringHelper::isolate(name), StringHelper::isolate(behalf));
    }
    return name;
}

void CallerNames::addExecutiveInfo(QString& name, const Call& call) const
{
    // Only incoming calls with an executive URI, while contacts and a session manager are set, are
    // changed; otherwise the name stays as it is.
    if (!call || !call->isIncoming() || !call->getExecutiveUri() || !m_Contacts || !m_SessionManager)
        return;
    Vyx::Controllers::ExecutiveHandler* handler = m_SessionManager->getExecutiveHandler();
    if (!handler)
        return;
    const Vyx::Contacts::ContactPtr executive
        = m_Contacts->getContactByAddress(UTQS(call->getExecutiveUri()), false, false);
    if (!executive)
        return;
    // Both settings are read by the executive's contact id. Name mode "Originator" puts the caller
    // before the executive, and number mode "Executive" hides the caller's number.
    const QString nameMode = handler->getNameMode(executive->getId());
    const QString numberMode = handler->getNumberMode(executive->getId());
    const QString user = call->getFromUri() ? BTQS(call->getFromUri()->Username()) : QString();
    const bool hideNumber = numberMode == QLatin1String("Executive");
    if (nameMode == QLatin1String("Originator")) {
        // With name "Caller" and user "201", the result is "Caller (201) is calling for
        // <executive>"; when the number is hidden, the middle part is empty.
        const QString middle = hideNumber ? QString() : QStringLiteral("(") + user + QStringLiteral(")");
        name = QCoreApplication::translate("Utils::WindowManagerCallHelper", "%1 %2 is calling for %3")
                   .arg(StringHelper::isolate(name), middle, StringHelper::isolate(executive->getDisplayName()));
    } else if (!hideNumber) {
        // Any other name mode only appends the number, giving "Caller (201)".
        name = StringHelper::isolate(name) + QStringLiteral(" (%1)").arg(user);
    }
}

Vyx::Contacts::ContactPtr CallerNames::contact(const Call& call) const
{
    if (!m_Contacts || !call)
        return Vyx::Contacts::ContactPtr();
    // Conference calls are matched on the conference URI only, and nothing else is tried.
    if (call->isConferenceCall())
        return m_Contacts->getMatchingContact(m_UriParser.matchableUri(call->getConferenceUri()), false, true);
    const QString transferred = UTQS(call->getTransferredUri());
    if (!transferred.isEmpty()) {
        if (Vyx::Contacts::ContactPtr found = m_Contacts->getMatchingContact(transferred, false, true)) {
            LOG_INFO() << "Utils::WindowManagerCallHelper::getContact Found contact!";
            return found;
        }
    }
    LOG_INFO() << "Utils::WindowManagerCallHelper::getContact No transferred URI lookup with normal from URI.";
    const QString from = UTQS(call->getFromUri());
    if (!from.isEmpty()) {
        if (Vyx::Contacts::ContactPtr found = m_Contacts->getMatchingContact(from, false, true)) {
            LOG_INFO() << "Utils::WindowManagerCallHelper::getContact Found contact!";
            return found;
        }
    }
    QStringList addresses = call->getAdditionalIdentities();
    // After the raw lookups, every address is tried once more in decoded, matchable form: the
    // transferred URI first, then From, then the additional identities.
    addresses.prepend(from);
    if (!transferred.isEmpty())
        addresses.prepend(transferred);
    for (const QString& address : qAsConst(addresses)) {
        // A missing transferred or From URI leaves an empty entry, which is skipped.
        if (address.isEmpty())
            continue;
        // Decoding lets a percent-escaped address match a contact stored in plain form.
        const QString decoded = BTQS(Hyl::Sip::UrlDecode(QSTB(address)));
        // The session's own temporary contact, named with the bare address,
        // never names the caller (else "Unknown" and display names are lost).
        if (Vyx::Contacts::ContactPtr found
            = m_Contacts->getMatchingContact(m_UriParser.matchableUri(decoded), false, true))
            return found;
    }
    return Vyx::Contacts::ContactPtr();
}

void CallerNames::updateCallerName(CommunicationSession* session) const
{
    // A session without a call is left unchanged.
    if (!session || !session->getCall())
        return;
    bool anonymousCaller = false;
    const QString name = displayName(session->getCall(), anonymousCaller);
    // The call is named whether or not a contact exists.
    session->getCall()->setCallerName(name);
    Vyx::Contacts::ContactPtr contact = session->getContact();
    // Only temporary contacts are renamed; saved contacts keep their names.
    if (!contact || !contact->isTemporary())
        return;
    // Renamed when the caller hides, when the contact has no name, or when its primary text is a
    // phone number and the new name is not. A primary "+4930123" with the name "Reception" takes
    // the name, while one number does not replace another.
    if (anonymousCaller || contact->getName().isEmpty()
        || (Vyx::Utils::PhoneNumberParser::isValidPhoneNumber(contact->getPrimaryText())
            && !Vyx::Utils::PhoneNumberParser::isValidPhoneNumber(name)))
        contact->setDisplayName(name);
}

} // namespace Utils
