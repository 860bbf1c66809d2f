#pragma once

#include "Utils/Sounds/temporary_file_player.h"

#include <QHash>
#include <QObject>
#include <QPointer>

#include <QAbstractItemModel>

namespace Utils {

// The alert of team telephony: follows the line state of every watched
// contact, sounds the team-telephony ringer once when a line starts ringing
// (quiet while the user's own incoming-call ringer sounds) and reports
// whether any watched line rings. Made, initialised and told about
// preference changes by the team-telephony window.
class BlfCallAlertHandler : public QObject
{
    Q_OBJECT

public:
    // The line state of a ringing line.
    static constexpr int RingingState = 3;

    BlfCallAlertHandler(QAbstractItemModel* model, QObject* parent);

    // Follows the contacts listed now and makes the ring player; running it
    // again follows rows added since, without doubling a connection.
    void initialize();
    // Re-reads the alert settings; counts from the next state change.
    void preferencesChanged();

    // For the window and tests.
    bool playAlertEnabled() const { return m_PlayAlertEnabled; }
    bool callRingerPlaying() const { return m_CallRingerPlaying; }
    // The ringer, made with the first alert to sound (null before).
    Sounds::BlfRingPlayer* ringPlayer() const { return m_RingPlayer.data(); }
    QHash<int, int> blfStates() const { return m_BlfStates; }

signals:
    void blfAlert(bool alert);
    void blfSettingsChanged();

public slots:
    void onBlfStateChanged();
    void incomingCallRingerPlaying();
    void incomingCallRingerStopped();

private:
    // contactId -1: any watched contact.
    void checkPlayingAlert(int contactId);
    void stopPlayingAlert();
    void initSoundPlayer();
    void logBlfContactStates() const;
    bool anyRinging() const;

    QPointer<QAbstractItemModel> m_Model;
    QPointer<Sounds::BlfRingPlayer> m_RingPlayer;
    QHash<int, int> m_BlfStates;
    bool m_CallRingerPlaying = false;
    bool m_PlayAlertEnabled = false;
};

} // namespace Utils
