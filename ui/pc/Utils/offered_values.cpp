/*
 * Reads server configuration values through the session's offers. answerFor maps known value ids
 * to a SessionOffers query, and offers() runs that query on the session. isSet and value pass the
 * configured value through only when its area is offered. Ids with no query, and every id when
 * there is no session, count as offered.
 */
#include "Utils/offered_values.h"

#include <Vyx/Configuration/Config.h>
#include <Vyx/Sessions/SessionOffers.h>

namespace Utils {

namespace {

using Offers = Vyx::Sessions::SessionOffers;
using Answer = bool (Offers::*)() const;

// The configuration values that switch on something of one area.
enum Value {
    DefaultCallProvider = 5,
    MyRoom = 62,
    ConferenceControls = 70,
    TestCalls = 71,
    TransferTo = 74,
    CallRecording = 77,
    CallSecurity = 78,
    PullCalls = 79,
    RetrieveParkedCalls = 80,
    ClientCalls = 85,
    DeskPhoneCalls = 100,
    VoiceMail = 126,
    VoiceMailNumber = 128,
    EnterpriseDirectory = 157,
    TeamTelephony = 159,
    FileTransfer = 172,
    CallServices = 199,
    CallHistory = 212,
    Sharing = 305,
    ParticipantSharing = 306,
    ParticipantSharingControl = 311,
    PhoneCalls = 398,
    CallServicesElsewhere = 410,
    WebLinks = 421,
    ExecutiveAssistant = 437,
};

// The session's answer that decides a value (null: no particular area).
Answer answerFor(int valueId)
{
    // Example: 305 maps to isSharingAvailable, 212 to isHistoryAvailable, and an unlisted id such
    // as 1 to null.
    switch (valueId) {
    case DefaultCallProvider:
    case ConferenceControls:
    case TestCalls:
    case TransferTo:
    case CallRecording:
    case CallSecurity:
    case PullCalls:
    case RetrieveParkedCalls:
    case ClientCalls:
    case DeskPhoneCalls:
    case VoiceMailNumber:
    case PhoneCalls:
    case ExecutiveAssistant: return &Offers::isCallingAvailable;
    case VoiceMail: return &Offers::isVoiceMailAvailable;
    case CallHistory: return &Offers::isHistoryAvailable;
    case Sharing:
    case ParticipantSharing:
    case ParticipantSharingControl: return &Offers::isSharingAvailable;
    case FileTransfer: return &Offers::isFileTransferAvailable;
    case MyRoom: return &Offers::isMyRoomAvailable;
    case EnterpriseDirectory: return &Offers::isDirectoryAvailable;
    case TeamTelephony: return &Offers::isTeamTelephonyAvailable;
    case WebLinks: return &Offers::isWebLinksAvailable;
    case CallServices:
    case CallServicesElsewhere: return &Offers::isCallServicesAvailable;
    default: return nullptr;
    }
}

} // namespace

OfferedValues::OfferedValues(const Vyx::Configuration::Config* config, const Vyx::Sessions::SessionManagerBase* session)
    : m_Config(config)
    , m_Session(session)
{}

bool OfferedValues::offersCall(const QString& verb) const
{
    // A SessionOffers is built from the session for each query, so every answer reflects the
    // session's current state.
    return !m_Session || Offers(m_Session).offersCall(verb);
}

bool OfferedValues::offers(int valueId) const
{
    const Answer answer = answerFor(valueId);
    return !m_Session || !answer || (Offers(m_Session).*answer)();
}

bool OfferedValues::isSet(int valueId) const
{
    // The configuration is tested first, so the session is asked only about values that are set.
    return m_Config && m_Config->isSet(valueId) && offers(valueId);
}

QVariant OfferedValues::value(int valueId) const
{
    // The value is returned whenever its area is offered, whether or not the flag is set.
    return m_Config && offers(valueId) ? m_Config->value(valueId) : QVariant();
}

} // namespace Utils
