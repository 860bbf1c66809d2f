/*
 * Keeps a contact id to line state hash, seeded by initialize from the model and updated by each
 * contact's blfStateChanged. After every change, checkPlayingAlert decides whether the ring player
 * should sound. It needs known states, alerts enabled by preferencesChanged, and the user's
 * incoming-call ringer silent. The ring player is created on first need. The incoming-call ringer
 * slots silence the alert and re-check once that ringer stops.
 */
#include "Utils/Sounds/blf_call_alert_handler.h"

#include "Utils/Sounds/temporary_file_player.h"

#include <Hyl/Core/Logging/Log.h>
#include <Hyl/Core/Logging/LogFormat.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Settings.h>

#include <QAbstractItemModel>

namespace Utils {

namespace {

constexpr int ContactRole = 327;

} // namespace

BlfCallAlertHandler::BlfCallAlertHandler(QAbstractItemModel* model, QObject* parent)
    : QObject(parent)
    , m_Model(model)
{}

void BlfCallAlertHandler::initialize()
{
    if (!m_Model)
        return;
    // Rows whose ContactRole data is not an IContact are skipped.
    for (int row = 0; row < m_Model->rowCount(); ++row) {
        QObject* object = m_Model->index(row, 0).data(ContactRole).value<QObject*>();
        auto* contact = qobject_cast<Vyx::Contacts::IContact*>(object);
        if (!contact)
            continue;
        // Disconnecting first keeps one connection per contact when initialize runs again;
        // otherwise each state change would call onBlfStateChanged once per run.
        disconnect(contact, &Vyx::Contacts::IContact::blfStateChanged, this, &BlfCallAlertHandler::onBlfStateChanged);
        CONNECT4(contact, &Vyx::Contacts::IContact::blfStateChanged, this, &BlfCallAlertHandler::onBlfStateChanged);
        m_BlfStates.insert(contact->getId(), contact->getBlfState());
    }
    // The ringer (its sound file and the audio output) is made with the
    // first alert to sound: most sessions never hear it.
}

void BlfCallAlertHandler::initSoundPlayer()
{
    // Creation happens once, so blfSettingsChanged is connected to the player only once.
    if (m_RingPlayer)
        return;
    LOG_DEBUG() << "Creating a new sound player object";
    m_RingPlayer = new Sounds::BlfRingPlayer(this);
    CONNECT4(this, &BlfCallAlertHandler::blfSettingsChanged, m_RingPlayer.data(),
             &Sounds::BlfRingPlayer::onPreferencesChanged);
}

void BlfCallAlertHandler::onBlfStateChanged()
{
    // sender() is set only when called through a signal; a direct call finds no contact and
    // returns.
    auto* contact = qobject_cast<Vyx::Contacts::IContact*>(sender());
    if (!contact)
        return;
    const int id = contact->getId();
    const int state = contact->getBlfState();
    LOG_TRACE() << "id: " << id << ", state: " << state;
    m_BlfStates.insert(id, state);
    checkPlayingAlert(id);
    // Emitted on every change, whether or not the ringer plays.
    emit blfAlert(anyRinging());
}

bool BlfCallAlertHandler::anyRinging() const
{
    for (int state : m_BlfStates)
        if (state == RingingState)
            return true;
    return false;
}

void BlfCallAlertHandler::logBlfContactStates() const
{
    for (auto it = m_BlfStates.constBegin(); it != m_BlfStates.constEnd(); ++it)
        LOG_DEBUG() << "id: " << it.key() << ", state: " << it.value();
}

void BlfCallAlertHandler::checkPlayingAlert(int contactId)
{
    LOG_DEBUG() << "Contact id: " << contactId << ", play alert enabled: " << LogFormat::toString(m_PlayAlertEnabled)
                << ", call ringer playing: " << LogFormat::toString(m_CallRingerPlaying);
    logBlfContactStates();
    // m_PlayAlertEnabled starts false, so nothing sounds until preferencesChanged has run once.
    bool due = !m_BlfStates.isEmpty() && m_PlayAlertEnabled && !m_CallRingerPlaying;
    if (due) {
        // -1 comes from incomingCallRingerStopped and resumes if any line rings; otherwise only
        // the changed contact counts. For example, contact 5 moving to state 3 makes due true.
        if (contactId == -1)
            due = anyRinging();
        else
            due = m_BlfStates.contains(contactId) && m_BlfStates.value(contactId) == RingingState;
    }
    if (due) {
        initSoundPlayer();
        // Playing only when idle keeps a sounding ringer from restarting.
        if (m_RingPlayer && m_RingPlayer->isIdle()) {
            LOG_TRACE() << "Calling play()";
            m_RingPlayer->play();
        }
    } else {
        LOG_TRACE() << "Calling stopPlayingAlert()";
        stopPlayingAlert();
    }
}

void BlfCallAlertHandler::stopPlayingAlert()
{
    if (!m_RingPlayer)
        return;
    LOG_TRACE() << "Stopping to play alert";
    m_RingPlayer->stop();
}

void BlfCallAlertHandler::incomingCallRingerPlaying()
{
    // The flag is set before stopping, so a line change during the call finds due false.
    m_CallRingerPlaying = true;
    stopPlayingAlert();
}

void BlfCallAlertHandler::incomingCallRingerStopped()
{
    m_CallRingerPlaying = false;
    checkPlayingAlert(-1);
}

void BlfCallAlertHandler::preferencesChanged()
{
    emit blfSettingsChanged();
    Vyx::Settings settings(Vyx::Settings::User);
    // All three keys default to true. With play true and both window settings false, the alert is
    // disabled.
    m_PlayAlertEnabled
        = settings.value(QStringLiteral("settings/playTeamTelephonyAlert"), true).toBool()
          && (settings.value(QStringLiteral("settings/showTeamTelephonyWindow"), true).toBool()
              || settings.value(QStringLiteral("settings/openTeamTelephonyWindowWhenLineRings"), true).toBool());
    LOG_DEBUG() << "Play alert enabled: " << LogFormat::toString(m_PlayAlertEnabled);
}

} // namespace Utils
