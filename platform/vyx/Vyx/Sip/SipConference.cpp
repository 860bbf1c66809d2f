/*
 * Mixes connected calls of one SipCore into a single audio conference and follows the calls a far
 * side mixes into a conference of its own. join checks both calls, starts the library's conference
 * on the first join, adds the other call as a leg and retires the joined call's record one turn of
 * the event loop later. The core hands each call state to takeCallState, which first runs
 * noteFarConference and then drops a leg whose call ended or failed, giving the host's id the
 * first remaining leg when the host's own call went. hangUp marks the conference as ending, so the
 * legs' end states only empty the list, and close clears the shared state.
 */
#include "SipConference.h"

#include "SipCore.h"
#include "SipText.h"
#include "SipTransfers.h"

#include <Vyx/Backend/Vocabulary/Calls.h>

#include <Hyl/Core/Logging/Log.h>

#include <QTimer>

#include <linphone++/linphone.hh>

namespace Vyx {
namespace Sip {

namespace CallsWords = Backend::Vocabulary::Calls;

namespace {

// callInSession strips this prefix from a session id to get the peer it compares.
const QString SipSessionPrefix = QStringLiteral("sip-session:");

// hangUp uses this to skip legs whose call is already over instead of terminating them again.
bool isLegOver(const std::shared_ptr<linphone::Call>& call)
{
    const auto state = call->getState();
    return state == linphone::Call::State::End || state == linphone::Call::State::Error
           || state == linphone::Call::State::Released;
}

} // namespace

SipConference::SipConference(SipCore* core)
    : QObject(core)
    , m_Core(core)
{
    // Keeps the far-conference set to the calls still going.
    connect(core, &SipCore::ended, this, [this](const QString& call) { m_FarConferences.remove(call); });
}

SipConference::~SipConference()
{
    // close only drops the reference to the library's conference; it does not terminate it.
    close();
}

QString SipConference::callInSession(const QString& session, const QString& besides) const
{
    // An id without the prefix, or longer than 1024 characters, finds no call.
    if (!session.startsWith(SipSessionPrefix) || session.size() > 1024)
        return QString();
    const QString peer = session.mid(SipSessionPrefix.size());
    QString found;
    // A connected match returns at once; otherwise the last ringing match the scan meets is kept,
    // so ringing A then connected B gives B.
    for (auto it = m_Core->m_Calls.cbegin(); it != m_Core->m_Calls.cend(); ++it) {
        if (it.key() == besides || it->ended || !it->call || it->peer.compare(peer, Qt::CaseInsensitive) != 0)
            continue;
        // A connected call before one that rings.
        if (it->connected)
            return it.key();
        found = it.key();
    }
    return found;
}

bool SipConference::hosts(const QString& call) const
{
    // The empty check keeps an empty id from passing as the host when no conference is going on.
    return !m_Host.isEmpty() && m_Host == call;
}

QStringList SipConference::parties() const
{
    QStringList out;
    for (const Leg& leg : m_Legs)
        out << QStringLiteral("sip:") + leg.party;
    return out;
}

int SipConference::legOf(const std::shared_ptr<linphone::Call>& call) const
{
    for (int i = 0; i < m_Legs.size(); ++i)
        if (m_Legs.at(i).call->cPtr() == call->cPtr())
            return i;
    return -1;
}

bool SipConference::start(const QString& host, QString* why)
{
    SipCore::CallRecord* record = m_Core->recordOf(host, why);
    if (!record)
        return false;
    // With no params no conference is made, and the failure below is reported.
    const auto params = m_Core->m_Core->createConferenceParams();
    if (params) {
        // Audio only, mixed here, with this side's own sound in it.
        params->enableAudio(true);
        params->enableVideo(false);
        params->enableChat(false);
        params->enableLocalParticipant(true);
    }
    m_Conference = params ? m_Core->m_Core->createConferenceWithParams(params) : nullptr;
    if (!m_Conference) {
        *why = QStringLiteral("the SIP library made no conference");
        return false;
    }
    // The host's call is the first participant; on failure the new conference is terminated and
    // dropped so m_Conference stays empty.
    if (!add(record->call)) {
        m_Conference->terminate();
        m_Conference.reset();
        *why = QStringLiteral("the call %1 could not be made a conference now").arg(host.left(64));
        return false;
    }
    m_Host = host;
    // The legs start with the host's own call, so parties() includes the host's peer and join
    // takes it out before telling.
    m_Legs = {Leg{record->call, record->peer}};
    const auto address = m_Conference->getConferenceAddress();
    m_Address = address ? QString::fromStdString(address->asStringUriOnly()).left(1024) : QString();
    if (m_Address.isEmpty())
        m_Address = QStringLiteral("sip:conference-%1@%2")
                        .arg(host, m_Core->account().address.section(QLatin1Char('@'), 1).left(256));
    LOG_INFO() << "SIP: call " << host << " is a conference at " << m_Address;
    return true;
}

bool SipConference::add(const std::shared_ptr<linphone::Call>& call)
{
    // What the library's status says differs between its versions: the
    // participant found in the conference says it.
    m_Conference->addParticipant(call);
    const auto remote = call->getRemoteAddress();
    // Success is judged by finding the call's remote address among the participants.
    return remote && m_Conference->findParticipant(remote);
}

void SipConference::close()
{
    m_Conference.reset();
    m_Host.clear();
    m_Address.clear();
    m_Legs.clear();
    m_Ending = false;
}

QString SipConference::join(const QString& call, const QString& other, QString* why)
{
    QString ignored;
    // A null `why` is pointed at a local string so the steps below can always write the reason.
    if (!why)
        why = &ignored;
    SipCore::CallRecord* host = m_Core->recordOf(call, why);
    if (!host)
        return QString();
    // No joined record when `other` is empty, is `call` itself, or is unknown.
    SipCore::CallRecord* joined = other.isEmpty() || other == call ? nullptr : m_Core->recordOf(other, nullptr);
    const SipTransfers* transfers = m_Core->transfers();
    // The checks run in order and the first one that fails gives the reason.
    QString refused;
    if (!joined)
        refused = QStringLiteral("no other call to join into call %1").arg(call.left(64));
    else if (!host->connected || !joined->connected)
        refused = QStringLiteral("the call %1 is not connected").arg((host->connected ? other : call).left(64));
    else if (!m_Host.isEmpty() && m_Host != call)
        refused = QStringLiteral("the call %1 is no conference: join calls into %2").arg(call.left(64), m_Host);
    else if (m_Legs.size() >= MaxParties)
        refused = QStringLiteral("the conference has %1 parties already").arg(MaxParties);
    else if (transfers->isTransferring(call) || transfers->isTransferring(other) || !host->transferTo.isEmpty()
             || !joined->transferTo.isEmpty())
        refused = QStringLiteral("the call %1 is being transferred")
                      .arg((transfers->isTransferring(call) || !host->transferTo.isEmpty() ? call : other).left(64));
    if (!refused.isEmpty()) {
        *why = refused;
        return QString();
    }
    // Only the first join starts the conference, which adds the host as its first leg.
    if (m_Host.isEmpty() && !start(call, why))
        return QString();
    if (!add(joined->call)) {
        // A conference holding only the host is torn down; one that already has parties stays as
        // it was.
        if (m_Legs.size() <= 1) {
            m_Conference->terminate();
            close();
        }
        *why = QStringLiteral("the call %1 could not be joined now").arg(other.left(64));
        return QString();
    }
    // Brings this side's own sound into the mix.
    m_Conference->enter();
    m_Legs.append(Leg{joined->call, joined->peer});
    // The joined call goes on inside the conference: its id ends, its
    // party is the host's from now on.
    joined->ended = true;
    joined->endedBy = CallsWords::Value::Joined;
    joined->call.reset();
    const QString party = QStringLiteral("sip:") + joined->peer;
    LOG_INFO() << "SIP: call " << other << " (" << party.left(256) << ") joined the conference of call " << call;
    // Deferred so the caller's reply comes first; hosts(call) is checked again since the
    // conference may have closed in the meantime, while the joined id is ended and removed either
    // way.
    QTimer::singleShot(0, this, [this, call, other, party] {
        if (hosts(call)) {
            QStringList identities = parties();
            if (SipCore::CallRecord* record = m_Core->recordOf(call, nullptr))
                identities.removeOne(QStringLiteral("sip:") + record->peer);
            emit changed(call, m_Address, identities);
            emit partyJoined(call, party);
        }
        emit m_Core->ended(other, CallsWords::Value::Joined);
        m_Core->m_Calls.remove(other);
    });
    return m_Address;
}

bool SipConference::hangUp(const QString& call, QString* why)
{
    // Any call other than the host gets false.
    SipCore::CallRecord* record = hosts(call) ? m_Core->recordOf(call, why) : nullptr;
    if (!record)
        return false;
    record->endedBy = CallsWords::Value::HungUp;
    // Set before terminating, so the End states that follow in takeCallState only remove legs.
    m_Ending = true;
    // Copied so the loop does not rest on m_Legs and m_Conference, which takeCallState may clear.
    const QVector<Leg> legs = m_Legs;
    const auto conference = m_Conference;
    LOG_INFO() << "SIP: the conference of call " << call << " ends (" << legs.size() << " parties)";
    conference->terminate();
    for (const Leg& leg : legs)
        if (!isLegOver(leg.call))
            leg.call->terminate();
    return true;
}

void SipConference::noteFarConference(const std::shared_ptr<linphone::Call>& call, int state)
{
    // The far side mixes the call into a conference of its own when its
    // contact says it is a focus (RFC 4579); the call is told as that
    // conference's once it runs, and as a plain call once it no longer is.
    const auto callState = linphone::Call::State(state);
    // Only a running call or one paused by the far side is checked for a focus contact.
    if (callState != linphone::Call::State::StreamsRunning && callState != linphone::Call::State::PausedByRemote)
        return;
    const QString id = m_Core->idOf(call);
    // Unknown calls and legs of this side's own conference are left out.
    if (id.isEmpty() || (!m_Host.isEmpty() && legOf(call) >= 0))
        return;
    const QString contact = QString::fromStdString(call->getRemoteContact());
    // A contact over 4096 characters is never taken as a focus.
    const bool focus = contact.size() <= 4096 && contact.contains(QLatin1String(";isfocus"), Qt::CaseInsensitive);
    // Nothing to tell when the call's far-conference state has not changed.
    if (focus == m_FarConferences.contains(id))
        return;
    QString address;
    if (focus) {
        const auto parsed = linphone::Factory::get()->createAddress(contact.toStdString());
        address = SipText::plainName(parsed ? QString::fromStdString(parsed->asStringUriOnly()) : QString());
        // Without a usable address from the contact, the call's peer stands for the conference.
        if (address.isEmpty())
            address = QStringLiteral("sip:") + m_Core->peerOf(id);
        m_FarConferences.insert(id);
        LOG_INFO() << "SIP: call " << id << " is in the far side's conference " << address;
    } else {
        m_FarConferences.remove(id);
        LOG_INFO() << "SIP: call " << id << " is no longer in the far side's conference";
    }
    // Told after the core has taken the state.
    QTimer::singleShot(0, this, [this, id, address] {
        // The call may have gone before this turn; then nothing is told.
        if (m_Core->recordOf(id, nullptr))
            emit changed(id, address, {});
    });
}

bool SipConference::takeCallState(const std::shared_ptr<linphone::Call>& call, int state)
{
    noteFarConference(call, state);
    // Legs only count while this side hosts a conference.
    const int leg = m_Host.isEmpty() ? -1 : legOf(call);
    const auto callState = linphone::Call::State(state);
    // Only End and Error remove a leg; every other state passes on to the core.
    if (leg < 0 || (callState != linphone::Call::State::End && callState != linphone::Call::State::Error))
        return false;
    const Leg gone = m_Legs.takeAt(leg);
    SipCore::CallRecord* host = m_Core->recordOf(m_Host, nullptr);
    // While ending, or with the host's record gone, legs are only removed and the last one closes
    // the conference.
    if (m_Ending || !host) {
        if (m_Legs.isEmpty())
            close();
        return false;
    }
    const QString hostId = m_Host;
    const bool hostCall = host->call && host->call->cPtr() == call->cPtr();
    LOG_INFO() << "SIP: " << gone.party.left(256) << " left the conference of call " << hostId;
    // When the host's own call ended, the host id goes on with the first remaining leg, and true
    // keeps the core from ending that id.
    if (hostCall) {
        if (m_Legs.isEmpty()) {
            close();
            return false;
        }
        // The host's own party left: the call goes on with those who stay.
        host->call = m_Legs.first().call;
    }
    emit partyLeft(hostId, QStringLiteral("sip:") + gone.party);
    // With one leg left, the host id goes on as a plain call with that party.
    if (m_Legs.size() <= 1) {
        // One party stays: a plain call with them.
        close();
        emit changed(hostId, QString(), {});
    }
    // True only when the ended call was the host's own.
    return hostCall;
}

} // namespace Sip
} // namespace Vyx
