#pragma once

#include <Vyx/MediaEngine/Sound.h>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

namespace Utils {
namespace Sounds {

// Plays one sound file (a ":/sounds/..." resource of the theme package or a
// file path) through the core library's media engine. The sound object is
// made once per file, at construction and when the file changes; play()
// only restarts it. Without a media handler or sound factory the player is
// silent and idle.
class TemporaryFilePlayer : public QObject
{
    Q_OBJECT

public:
    TemporaryFilePlayer(const QString& file, QObject* parent);
    ~TemporaryFilePlayer() override;

    // Replaces the sound (stopping the current one first); an empty name
    // changes nothing.
    void setFile(const QString& file);
    QString file() const { return m_File; }

    // 1 plays the sound once; any other value repeats it until stop().
    int loopCount() const { return m_LoopCount; }
    void setLoopCount(int count) { m_LoopCount = count; }

    // True without a sound object or while the sound object does not play.
    bool isIdle() const;

    // A ring plays on the media engine's ringing device, any other sound
    // on its output device (each empty: the system's default).
    bool rings() const { return m_Rings; }
    void setRings(bool rings) { m_Rings = rings; }

    // The media engine's sound object (null when there is none).
    Vyx::MediaEngine::ISound* sound() const { return m_Sound.data(); }

public slots:
    // Starts the sound from its beginning.
    virtual void play();
    virtual void stop();

protected:
    // Changes the wanted file name; setFile() then makes the sound. An empty
    // wanted name keeps the current sound.
    void useFile(const QString& file);

private:
    QString m_File;
    bool m_Rings = false;
    int m_LoopCount = 1;
    QPointer<Vyx::MediaEngine::ISound> m_Sound;
};

// A player switched off by a boolean user setting (default on), read at
// every play().
class SettingsBoolPlayer : public TemporaryFilePlayer
{
    Q_OBJECT

public:
    SettingsBoolPlayer(const QString& settingsKey, const QString& file, QObject* parent);

    QString settingsKey() const { return m_SettingsKey; }

public slots:
    void play() override;

private:
    QString m_SettingsKey;
};

// The incoming-call ringer: the user's ringer choice, else the theme's
// default ringer; the call-waiting sound while the user is in a call.
class IncomingCallPlayer : public SettingsBoolPlayer
{
    Q_OBJECT

public:
    explicit IncomingCallPlayer(QObject* parent);

    // The ring signal of the next ring only (the caller's own choice), in
    // place of the user's ringer; empty: the user's ringer. The
    // call-waiting sound is kept; a file that cannot be played is passed
    // over. stop() ends it.
    void setCallerRinger(const QString& file) { m_CallerRinger = file; }

public slots:
    // Silent while the user's default ringing device is another than this
    // computer (RingChoice::ringsOnThisComputer).
    void play() override;
    // A change while the ringer rings is made when it stops.
    void onPreferencesChanged(bool alternativeRing);
    void stop() override;

private:
    // `ringer` when it can be played, else the theme's default ring signal
    // (told once in the log per refused file).
    QString playableRinger(const QString& ringer);
    // Another file, without what stop() does at the end of a ring.
    void switchFile(const QString& file);

    QString m_RefusedRinger;
    QString m_PendingFile;
    bool m_HasPendingFile = false;
    QString m_CallerRinger;
    // The user's ringer while the caller's plays.
    QString m_UsersRinger;
    bool m_RingsForCaller = false;
    bool m_Switching = false;
    bool m_ToldSilent = false;
};

class IncomingMessagePlayer : public SettingsBoolPlayer
{
    Q_OBJECT

public:
    explicit IncomingMessagePlayer(QObject* parent);
};

// The ring of a watched team-telephony line: the user's choice, else the
// theme's default for it. Each play() sounds the ringer once.
class BlfRingPlayer : public TemporaryFilePlayer
{
    Q_OBJECT

public:
    explicit BlfRingPlayer(QObject* parent);

public slots:
    void onPreferencesChanged();
};

// The ring-signal list of the theme package and the settings of the sounds.
namespace Keys {
extern const char* const IncomingCallEnabled;    // "settings/sounds/incomingCallEnabled"
extern const char* const IncomingMessageEnabled; // "settings/sounds/incomingMessageEnabled"
extern const char* const ContactOnlineEnabled;   // "settings/sounds/contactOnlineEnabled"
extern const char* const DefaultRinger;          // "settings/sounds/defaultRinger"
extern const char* const DefaultTeamTelephony;   // "settings/sounds/defaultTeamTelephony"
} // namespace Keys

extern const char* const RingSignalsFile; // ":/sounds/ring_signals.xml"
extern const char* const CallWaitingFile; // ":/sounds/call_waiting.wav"
extern const char* const CallingFile;     // ":/sounds/calling.wav"
extern const char* const IncomingMessageFile;
extern const char* const ContactOnlineFile;

// The ring signal the theme marks as default ("default" for the incoming-call
// ringer, "defaultTeamTelephony" for the team-telephony ringer), stored under
// the matching setting; empty (nothing stored) when the list is missing,
// unreadable or marks none. ringSignalsFile is for tests.
QString defaultRinger(bool teamTelephony, const QString& ringSignalsFile = QString());
// The same ring signal, read without storing anything.
QString themeRinger(bool teamTelephony, const QString& ringSignalsFile = QString());

// Plays a preview of a sound file with a player parented to parent. An
// exclusive preview first deletes every other preview player.
void playPreview(const QString& file, QObject* parent, bool exclusive, bool ring = false);

// The preview list (entries may be null; it never shrinks).
const QList<TemporaryFilePlayer*>& previewPlayers();

} // namespace Sounds
} // namespace Utils
