/*
 * Plays notification and ring sounds through the media engine's sound factory. TemporaryFilePlayer
 * owns one sound object per file and restarts it on each play(). SettingsBoolPlayer lets a boolean
 * user setting silence play(). IncomingCallPlayer picks the user's ringer or the theme default,
 * swaps in a caller's own ringer for a single ring, and holds back preference changes while
 * ringing; its stop() restores or applies both. The free functions read the theme's default
 * ringers and keep a process-wide list of preview players, whose slots are reused once idle and
 * set to null when a player is destroyed.
 */
#include "Utils/Sounds/temporary_file_player.h"

#include "Utils/Sounds/ring_choice.h"
#include "Utils/Sounds/ring_signals.h"

#include <Hyl/Io/RegularFile.h>

#include <Hyl/Core/Logging/Log.h>
#include <Hyl/Xml/Xml.h>
#include <Vyx/MediaEngine/IMediaHandlerAudio.h>
#include <Vyx/MediaEngine/MediaHandlerBase.h>
#include <Vyx/MediaEngine/Sound.h>
#include <Vyx/Settings.h>
#include <Vyx/Utils/Conversions.h>

#include <QFile>

namespace Utils {
namespace Sounds {

namespace Keys {
const char* const IncomingCallEnabled = "settings/sounds/incomingCallEnabled";
const char* const IncomingMessageEnabled = "settings/sounds/incomingMessageEnabled";
const char* const ContactOnlineEnabled = "settings/sounds/contactOnlineEnabled";
const char* const DefaultRinger = "settings/sounds/defaultRinger";
const char* const DefaultTeamTelephony = "settings/sounds/defaultTeamTelephony";
} // namespace Keys

const char* const RingSignalsFile = ":/sounds/ring_signals.xml";
const char* const CallWaitingFile = ":/sounds/call_waiting.wav";
const char* const CallingFile = ":/sounds/calling.wav";
const char* const IncomingMessageFile = ":/sounds/incoming_message.wav";
const char* const ContactOnlineFile = ":/sounds/contact_online.wav";

namespace {

// The function-local static is built on first use. Entries are set to null rather than removed, so
// indexes stay stable and the list never shrinks.
QList<TemporaryFilePlayer*>& previewList()
{
    static QList<TemporaryFilePlayer*> list;
    return list;
}

QString userSetting(const char* key)
{
    // The default is empty, so an unset key gives an empty string, which callers treat as "no
    // choice made".
    return Vyx::Settings(Vyx::Settings::User).value(QLatin1String(key), QString()).toString();
}

} // namespace

// ---------------------------------------------------------------------------

TemporaryFilePlayer::TemporaryFilePlayer(const QString& file, QObject* parent)
    : QObject(parent)
{
    setFile(file);
}

TemporaryFilePlayer::~TemporaryFilePlayer()
{
    // Calls the base stop() directly, so a subclass's stop() logic, which may switch files, does
    // not run during destruction.
    TemporaryFilePlayer::stop();
    // The player deletes the factory-made sound itself; the QPointer only tracks it.
    delete m_Sound.data();
    QList<TemporaryFilePlayer*>& list = previewList();
    const int index = list.indexOf(this);
    // The preview list is left holding a null here instead of losing an entry, so the positions of
    // the other preview players do not move.
    if (index >= 0)
        list[index] = nullptr;
}

void TemporaryFilePlayer::setFile(const QString& file)
{
    // An empty name leaves both the sound and m_File untouched.
    if (file.isEmpty())
        return;
    // The old sound is stopped and deleted before the new one is made, so one player never holds
    // two sounds.
    stop();
    delete m_Sound.data();
    m_Sound.clear();
    m_File = file;
    // Without a media handler or factory, m_Sound stays null. That makes play() do nothing and
    // isIdle() return true.
    Vyx::MediaEngine::MediaHandlerBase* handler = Vyx::MediaEngine::MediaHandlerBase::m_This;
    if (handler && handler->soundFactory())
        m_Sound = handler->soundFactory()->createSound(file);
}

void TemporaryFilePlayer::useFile(const QString& file)
{
    // An unchanged name recreates nothing, so re-applying the same preference does not cut off a
    // sound that is playing.
    if (file == m_File)
        return;
    // The name is recorded before setFile() runs. With an empty name, setFile() then returns early
    // and the old sound stays.
    m_File = file;
    setFile(file);
}

bool TemporaryFilePlayer::isIdle() const
{
    return !m_Sound || !m_Sound->isPlaying();
}

void TemporaryFilePlayer::play()
{
    if (!m_Sound)
        return;
    // The sound is stopped first, so play() always restarts from the beginning rather than leaving
    // a sound that is already playing.
    m_Sound->stop();
    Vyx::MediaEngine::MediaHandlerBase* handler = Vyx::MediaEngine::MediaHandlerBase::m_This;
    // The device is picked at each play from m_Rings, so setRings() takes effect on the next play
    // without making a new sound.
    if (handler && handler->soundAudio())
        m_Sound->setDevice(handler->soundAudio()->deviceFor(m_Rings));
    // Any loop count other than 1 starts a looping sound. For example, 0 and 3 both repeat until
    // stop().
    if (!m_Sound->start(m_LoopCount != 1))
        LOG_WARNING() << "Error playing audio; probably no audio output device available";
}

void TemporaryFilePlayer::stop()
{
    if (m_Sound)
        m_Sound->stop();
}

// ---------------------------------------------------------------------------

SettingsBoolPlayer::SettingsBoolPlayer(const QString& settingsKey, const QString& file, QObject* parent)
    : TemporaryFilePlayer(file, parent)
    , m_SettingsKey(settingsKey)
{}

void SettingsBoolPlayer::play()
{
    // The setting is read at every play and defaults to true, so a missing key plays the sound and
    // a changed key applies on the next sound.
    if (Vyx::Settings(Vyx::Settings::User).value(m_SettingsKey, true).toBool())
        TemporaryFilePlayer::play();
}

// ---------------------------------------------------------------------------

IncomingCallPlayer::IncomingCallPlayer(QObject* parent)
    : SettingsBoolPlayer(QLatin1String(Keys::IncomingCallEnabled), QString(), parent)
{
    // Ringing is turned on before the file is set, so the first play already uses the ringing
    // device.
    setRings(true);
    QString ringer = userSetting(Keys::DefaultRinger);
    // With no stored choice, defaultRinger() reads the theme list and also stores the theme's
    // default as the user's setting.
    if (ringer.isEmpty())
        ringer = defaultRinger(false);
    setFile(playableRinger(ringer));
}

QString IncomingCallPlayer::playableRinger(const QString& ringer)
{
    QString reason;
    // An empty name passes through unchanged; setFile() will then keep whatever sound already
    // exists.
    if (ringer.isEmpty() || isPlayableRingFile(ringer, &reason)) {
        m_RefusedRinger.clear();
        return ringer;
    }
    // The stored choice stays stored (the file may come back); calls ring
    // with the theme's ring signal meanwhile.
    if (m_RefusedRinger != ringer) {
        m_RefusedRinger = ringer;
        LOG_WARNING() << "The ring signal " << ringer << " cannot be played (" << reason
                      << "); calls ring with the default ring signal";
    }
    return themeRinger(false);
}

void IncomingCallPlayer::onPreferencesChanged(bool alternativeRing)
{
    // The alternative ring selects the call-waiting resource. Otherwise the stored ringer is used,
    // replaced by the theme's default when it cannot be played.
    const QString file
        = alternativeRing ? QString::fromLatin1(CallWaitingFile) : playableRinger(userSetting(Keys::DefaultRinger));
    // The first call's own arrival makes calls active: its ring goes on,
    // and the change comes when the ringing stops.
    if (!isIdle()) {
        m_PendingFile = file;
        m_HasPendingFile = true;
        return;
    }
    useFile(file);
}

void IncomingCallPlayer::switchFile(const QString& file)
{
    // The flag stops the nested stop() inside setFile() from restoring the user's ringer or
    // applying a pending file in the middle of a switch.
    m_Switching = true;
    useFile(file);
    m_Switching = false;
}

void IncomingCallPlayer::play()
{
    // Returns before the caller's ringer is taken, so that choice stays set. m_ToldSilent limits
    // the log line to once per silent stretch.
    if (!RingChoice::ringsOnThisComputer()) {
        if (!m_ToldSilent)
            LOG_INFO() << "Incoming calls ring on the user's default ringing device, not here";
        m_ToldSilent = true;
        return;
    }
    m_ToldSilent = false;
    // The caller's ringer is taken and cleared here, so it applies to this ring only.
    const QString caller = m_CallerRinger;
    m_CallerRinger.clear();
    QString reason;
    // While the call-waiting sound is in use, a caller's ringer is ignored and the waiting tone is
    // kept.
    if (!caller.isEmpty() && file() != QLatin1String(CallWaitingFile)) {
        if (isPlayableRingFile(caller, &reason)) {
            // The user's ringer is saved only on the first switch. For example, two caller ringers
            // in a row still restore the user's own file, not the first caller's.
            if (!m_RingsForCaller)
                m_UsersRinger = file();
            switchFile(caller);
            m_RingsForCaller = true;
        } else {
            LOG_WARNING() << "The caller's ring signal " << caller << " cannot be played (" << reason
                          << "); the call rings with the user's ringer";
        }
    }
    SettingsBoolPlayer::play();
}

void IncomingCallPlayer::stop()
{
    // The sound stops first. Everything below is cleanup for the end of a ring, which is skipped
    // while a file switch is in progress.
    SettingsBoolPlayer::stop();
    // A change of file stops the sound first: nothing more then.
    if (m_Switching)
        return;
    m_CallerRinger.clear();
    if (m_RingsForCaller) {
        m_RingsForCaller = false;
        // The user's ringer is restored through switchFile(), so the stop() nested inside it does
        // not re-enter this block.
        switchFile(m_UsersRinger);
    }
    // The pending change is applied after the restore, so a preference changed during the ring
    // wins over the restored ringer.
    if (m_HasPendingFile) {
        m_HasPendingFile = false;
        useFile(m_PendingFile);
    }
}

IncomingMessagePlayer::IncomingMessagePlayer(QObject* parent)
    : SettingsBoolPlayer(QLatin1String(Keys::IncomingMessageEnabled), QLatin1String(IncomingMessageFile), parent)
{}

BlfRingPlayer::BlfRingPlayer(QObject* parent)
    : TemporaryFilePlayer(QString(), parent)
{
    // Plays on the ringing device. The loop count stays 1, so each play() sounds the ringer once.
    setRings(true);
    QString ringer = userSetting(Keys::DefaultTeamTelephony);
    if (ringer.isEmpty())
        ringer = defaultRinger(true);
    // Unlike the incoming-call ringer, this file is not checked with isPlayableRingFile().
    setFile(ringer);
}

void BlfRingPlayer::onPreferencesChanged()
{
    // An empty setting records an empty name but keeps the current sound, because setFile()
    // ignores empty names.
    useFile(userSetting(Keys::DefaultTeamTelephony));
}

// ---------------------------------------------------------------------------

QString themeRinger(bool teamTelephony, const QString& ringSignalsFile)
{
    QList<RingSignal> rings;
    // A failed read leaves the list empty and the result empty. Otherwise the first ring carrying
    // the requested mark wins.
    RingSignals::read(ringSignalsFile.isEmpty() ? QString::fromLatin1(RingSignalsFile) : ringSignalsFile, rings);
    for (const RingSignal& ring : rings)
        if (teamTelephony ? ring.isDefaultTeamTelephony : ring.isDefault)
            return ring.file;
    return QString();
}

QString defaultRinger(bool teamTelephony, const QString& ringSignalsFile)
{
    const QString path = ringSignalsFile.isEmpty() ? QString::fromLatin1(RingSignalsFile) : ringSignalsFile;
    QFile file;
    QString reason;
    if (!Hyl::Io::RegularFile::open(file, path, &reason)) {
        LOG_WARNING() << "The ring-signal list " << path << " cannot be read: " << reason;
        return QString();
    }
    // This path parses the list itself, with no ringer limit. It stops at the first ringer whose
    // mark is exactly "true".
    const QByteArray text = file.readAll();
    Hyl::Bytes document;
    document.Use(text.constData(), text.size());
    const Hyl::Xml::Element root = Hyl::Xml::Parser::parse(document, Hyl::Xml::Parser::Auto);
    if (root.isNull())
        return QString();

    Hyl::Bytes marker;
    marker.Use(teamTelephony ? "defaultTeamTelephony" : "default");
    Hyl::Bytes empty;
    empty.Use("");
    const auto& children = root.Children();
    for (int i = 0; i < children.size(); ++i) {
        const Hyl::Xml::Element& child = children.at(i);
        if (BTQS(child.Name()) != QLatin1String("ringer"))
            continue;
        if (BTQS(child.getAttribute(marker, empty).Value()) != QLatin1String("true"))
            continue;
        Hyl::Bytes fileAttribute;
        fileAttribute.Use("file");
        const QString ringer = BTQS(child.getAttribute(fileAttribute, empty).Value());
        // The file attribute is stored even when it is empty, and so is the first match. A later
        // construction then reads the setting instead of the list.
        Vyx::Settings(Vyx::Settings::User)
            .setValue(QLatin1String(teamTelephony ? Keys::DefaultTeamTelephony : Keys::DefaultRinger), ringer);
        return ringer;
    }
    return QString();
}

// ---------------------------------------------------------------------------

const QList<TemporaryFilePlayer*>& previewPlayers()
{
    return previewList();
}

void playPreview(const QString& file, QObject* parent, bool exclusive, bool ring)
{
    // Three cases pick the slot. Exclusive deletes every preview player and reuses slot 0. An
    // empty list appends a first slot. Otherwise the first null or idle slot is reused, and the
    // list is appended to only when all slots are busy.
    QList<TemporaryFilePlayer*>& list = previewList();
    const bool wasEmpty = list.isEmpty();
    int slot = -1;
    if (exclusive) {
        for (int i = 0; i < list.size(); ++i) {
            TemporaryFilePlayer* player = list.at(i);
            // Each entry is set to null before its player is deleted, so the destructor's own
            // search finds nothing to clear. For example, three players leave slot 0 for the new
            // one and slots 1 and 2 null.
            list[i] = nullptr;
            delete player;
        }
        if (wasEmpty)
            list.append(nullptr);
        slot = 0;
    } else if (wasEmpty) {
        list.append(nullptr);
        slot = 0;
    } else {
        for (int i = 0; i < list.size(); ++i) {
            TemporaryFilePlayer* player = list.at(i);
            // For example, with [playing, idle, playing] the idle player in slot 1 is deleted and
            // its slot reused.
            if (!player || player->isIdle()) {
                list[i] = nullptr;
                delete player;
                slot = i;
                break;
            }
        }
        if (slot < 0) {
            list.append(nullptr);
            slot = list.size() - 1;
        }
    }
    // The player is also a child of parent. If parent deletes it first, its destructor sets this
    // slot to null.
    auto* player = new TemporaryFilePlayer(file, parent);
    // The ring flag is set before play(), because play() picks the device from it.
    player->setRings(ring);
    list[slot] = player;
    player->play();
}

} // namespace Sounds
} // namespace Utils
