/*
 * Keeps, per account in the world's area map, a simulated list of cameras and of audio output and
 * input devices, and tells the account's sessions about every change. mediaState creates the state
 * lazily on first use. It adds one demo camera and reads the sound server's sinks and sources once
 * through pactl, or adds a demo speaker and microphone when none are found. Each static change
 * method runs over service->accountsMeant, edits a copy of the stored list, writes it back and
 * sends one event to each account whose list changed, then calls notifyWorldChanged once. Sessions
 * get the full lists when they open, and handle accepts no verbs.
 */
#include "MediaArea.h"

#include <Vyx/Service/Connection.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Service/World.h>
#include <Vyx/Backend/Vocabulary/Media.h>

#include <Hyl/Core/Logging/Log.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

namespace MediaWords = Vyx::Backend::Vocabulary::Media;

namespace Vyx {
namespace Service {

namespace {

// Short aliases for the vocabulary's area and field names; they key both the stored per-account
// map and the event payloads.
const QString Media = MediaWords::Area;
const QString Cameras = MediaWords::Field::Cameras;
const QString Name = MediaWords::Field::Name;
const QString Display = MediaWords::Field::Display;
const QString Levels = MediaWords::Field::Levels;
const QString Outputs = MediaWords::Field::Outputs;
const QString Inputs = MediaWords::Field::Inputs;
const QString Id = MediaWords::Field::Id;
const QString Kind = MediaWords::Field::Kind;

// The video sizes the demo cameras offer.
QVariantList demoLevels()
{
    return {12, 20, 30, 31};
}

// The {id, name} map used for both sound-server and scripted audio devices; the id is what plug
// and unplug match on.
QVariantMap device(const QString& id, const QString& name)
{
    return {{Id, id}, {Name, name}};
}

// The devices of one kind ("sinks" or "sources") of the sound server, as
// `pactl list` describes them: each "Name:" followed by its "Description:".
QVariantList soundServerList(const QString& kind)
{
    // pactl runs synchronously, so the caller blocks for up to three seconds, plus one more when
    // the process must be killed.
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"), {QStringLiteral("list"), kind});
    // A timeout, a crash or a non-zero exit all count as failure: the process is killed and
    // briefly waited for, and the empty list returned makes initialAudioDevices fall back to the
    // demo pair if the other list is empty too.
    if (!pactl.waitForFinished(3000) || pactl.exitStatus() != QProcess::NormalExit || pactl.exitCode() != 0) {
        pactl.kill();
        pactl.waitForFinished(1000);
        LOG_WARNING() << "MediaArea: the sound server's " << kind << " cannot be listed";
        return {};
    }
    QVariantList devices;
    QString name;
    // The lines are trimmed because pactl indents its properties; 6 and 13 below are the lengths
    // of the "Name: " and "Description: " prefixes.
    const QStringList lines = QString::fromUtf8(pactl.readAllStandardOutput()).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const QString trimmed = line.trimmed();
        // For the lines "Name: out1" and "Description: Desk speakers", the result gains {id:
        // "out1", name: "Desk speakers"}; a later Name replaces an earlier one that was never
        // paired.
        if (trimmed.startsWith(QLatin1String("Name: "))) {
            name = trimmed.mid(6);
        } else if (trimmed.startsWith(QLatin1String("Description: ")) && !name.isEmpty()) {
            devices.append(device(name, trimmed.mid(13)));
            // Clearing the name pairs each Description only with the Name before it, so a second
            // Description in one block, or one with no Name before it, is skipped.
            name.clear();
        }
    }
    return devices;
}

// Whether a sound server answers on this machine: the socket of the user's
// PulseAudio server, or a server named in the environment.
bool soundServerRuns()
{
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Any PULSE_SERVER value counts as a running server, without a connection attempt.
    if (environment.contains(QStringLiteral("PULSE_SERVER")))
        return true;
    const QString runtime = environment.value(QStringLiteral("XDG_RUNTIME_DIR"));
    // Otherwise only the existence of the socket file is checked; if pactl then fails, both lists
    // come back empty and the demo pair is used.
    return !runtime.isEmpty() && QFileInfo::exists(QDir(runtime).filePath(QStringLiteral("pulse/native")));
}

// The output and input devices: those of the sound server when one runs,
// else the demo pair.
void initialAudioDevices(QVariantMap& state)
{
    QVariantList outputs;
    QVariantList inputs;
    if (soundServerRuns()) {
        outputs = soundServerList(QStringLiteral("sinks"));
        inputs = soundServerList(QStringLiteral("sources"));
    }
    // The demo pair replaces the lists only when both are empty; a server with sinks but no
    // sources leaves inputs empty.
    if (outputs.isEmpty() && inputs.isEmpty()) {
        outputs = {device(QStringLiteral("demo-speakers"), QStringLiteral("Speakers"))};
        inputs = {device(QStringLiteral("demo-microphone"), QStringLiteral("Microphone"))};
    }
    state[Outputs] = outputs;
    state[Inputs] = inputs;
}

// Returns a reference into the account's area map, seeding missing parts first: a missing Cameras
// key gets the one demo camera, and a missing Outputs key triggers the audio listing.
// initialAudioDevices always writes Outputs, even as an empty list, so pactl runs only once per
// account.
QVariantMap& mediaState(Service* service, const QString& account)
{
    QVariantMap& state = service->world().account(account).areas[Media];
    if (!state.contains(Cameras))
        state[Cameras] = QVariantList{QVariantMap{{Name, QStringLiteral("integrated-camera")},
                                                  {Display, QStringLiteral("Integrated Camera")},
                                                  {Levels, demoLevels()}}};
    if (!state.contains(Outputs))
        initialAudioDevices(state);
    return state;
}

// Gives the position of the first camera whose name matches exactly, or -1; plugCamera never adds
// a name that is already present, so the first match is the only one.
int indexOf(const QVariantList& cameras, const QString& name)
{
    for (int i = 0; i < cameras.size(); ++i)
        if (cameras.at(i).toMap().value(Name).toString() == name)
            return i;
    return -1;
}

} // namespace

QVariantList MediaArea::cameras(Service* service, const QString& account)
{
    // Reading also seeds the state, so an account never seen before already shows the demo camera.
    return mediaState(service, account).value(Cameras).toList();
}

void MediaArea::plugCamera(Service* service, const QString& account, const QString& name, const QString& display)
{
    // Each meant account is handled on its own: one that already has the name is skipped without
    // an event, while the others gain the camera and are told.
    for (const QString& each : service->accountsMeant(account)) {
        QVariantMap& state = mediaState(service, each);
        // The list is a copy taken out of a QVariant, so after editing it must be written back
        // into state.
        QVariantList list = state.value(Cameras).toList();
        if (indexOf(list, name) >= 0)
            continue;
        // An empty display falls back to the name; every new camera gets the demo levels, which
        // setCameraLevels can replace.
        const QVariantMap camera{{Name, name}, {Display, display.isEmpty() ? name : display}, {Levels, demoLevels()}};
        list.append(camera);
        state[Cameras] = list;
        service->sendToAccount(each, Backend::Event{Media, MediaWords::Event::CameraAdded, QString(), camera});
    }
    // Called once after the loop, even when no account changed.
    service->notifyWorldChanged();
}

void MediaArea::unplugCamera(Service* service, const QString& account, const QString& name)
{
    for (const QString& each : service->accountsMeant(account)) {
        QVariantMap& state = mediaState(service, each);
        QVariantList list = state.value(Cameras).toList();
        // An account without a camera of that name is passed over silently; the removal event
        // carries only the name.
        const int index = indexOf(list, name);
        if (index < 0)
            continue;
        list.removeAt(index);
        state[Cameras] = list;
        service->sendToAccount(each,
                               Backend::Event{Media, MediaWords::Event::CameraRemoved, QString(), {{Name, name}}});
    }
    service->notifyWorldChanged();
}

void MediaArea::setCameraLevels(Service* service, const QString& account, const QString& name,
                                const QVariantList& levels)
{
    for (const QString& each : service->accountsMeant(account)) {
        QVariantMap& state = mediaState(service, each);
        QVariantList list = state.value(Cameras).toList();
        const int index = indexOf(list, name);
        if (index < 0)
            continue;
        // Only the levels entry is replaced; name and display stay, and the new levels are stored
        // and sent as given.
        QVariantMap camera = list.at(index).toMap();
        camera[Levels] = levels;
        list[index] = camera;
        state[Cameras] = list;
        service->sendToAccount(
            each, Backend::Event{Media, MediaWords::Event::CameraLevels, QString(), {{Name, name}, {Levels, levels}}});
    }
    service->notifyWorldChanged();
}

QVariantList MediaArea::audioDevices(Service* service, const QString& account, bool input)
{
    return mediaState(service, account).value(input ? Inputs : Outputs).toList();
}

void MediaArea::plugAudioDevice(Service* service, const QString& account, bool input, const QString& id,
                                const QString& name)
{
    // Outputs and inputs live under separate keys, so the same id may appear once in each.
    const QString key = input ? Inputs : Outputs;
    for (const QString& each : service->accountsMeant(account)) {
        QVariantMap& state = mediaState(service, each);
        QVariantList list = state.value(key).toList();
        bool known = false;
        // Scans the whole list for the id; an account that already knows it is skipped without an
        // event.
        for (const QVariant& entry : list)
            known = known || entry.toMap().value(Id).toString() == id;
        if (known)
            continue;
        // An empty name falls back to the id.
        QVariantMap added = device(id, name.isEmpty() ? id : name);
        list.append(added);
        state[key] = list;
        // Kind is added after the list was written back, so stored entries stay {id, name} while
        // the event also says which list the device joined.
        added[Kind] = input ? MediaWords::Value::Input : MediaWords::Value::Output;
        service->sendToAccount(each, Backend::Event{Media, MediaWords::Event::AudioDeviceAdded, QString(), added});
    }
    service->notifyWorldChanged();
}

void MediaArea::unplugAudioDevice(Service* service, const QString& account, bool input, const QString& id)
{
    const QString key = input ? Inputs : Outputs;
    for (const QString& each : service->accountsMeant(account)) {
        QVariantMap& state = mediaState(service, each);
        QVariantList list = state.value(key).toList();
        int index = -1;
        // Stops at the first entry with a matching id, and only that one is removed.
        for (int i = 0; i < list.size() && index < 0; ++i)
            if (list.at(i).toMap().value(Id).toString() == id)
                index = i;
        if (index < 0)
            continue;
        list.removeAt(index);
        state[key] = list;
        service->sendToAccount(
            each, Backend::Event{Media,
                                 MediaWords::Event::AudioDeviceRemoved,
                                 QString(),
                                 {{Id, id}, {Kind, input ? MediaWords::Value::Input : MediaWords::Value::Output}}});
    }
    service->notifyWorldChanged();
}

void MediaArea::setMicrophoneLevel(Service* service, const QString& account, int level)
{
    // The level is neither stored nor followed by notifyWorldChanged; it is relayed as given to
    // each meant account.
    for (const QString& each : service->accountsMeant(account))
        service->sendToAccount(
            each,
            Backend::Event{Media, MediaWords::Event::MicrophoneLevel, QString(), {{MediaWords::Field::Level, level}}});
}

Backend::Reply MediaArea::handle(Connection* from, const Backend::Request& request)
{
    Q_UNUSED(from);
    // Media has no verbs, so every request is answered with an error naming its verb.
    return error(request, QStringLiteral("unknown verb %1").arg(request.verb));
}

void MediaArea::sessionOpened(Connection* connection)
{
    // Both events read through mediaState, so an account's first session creates its state,
    // including the pactl listing, before anything is sent.
    connection->send(
        Backend::Event{Media, Cameras, QString(), {{Cameras, cameras(service(), connection->accountName())}}});
    const QVariantMap& state = mediaState(service(), connection->accountName());
    connection->send(Backend::Event{Media,
                                    MediaWords::Event::AudioDevices,
                                    QString(),
                                    {{Outputs, state.value(Outputs)}, {Inputs, state.value(Inputs)}}});
}

} // namespace Service
} // namespace Vyx
