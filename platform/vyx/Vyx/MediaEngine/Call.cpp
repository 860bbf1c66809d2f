/*
 * Holds the client side of one call and turns user actions into requests sent through the
 * Requester callback. Action methods check m_State first and send nothing when the call is not in
 * a fitting state; the back end's answers come back through setters such as setCallState(),
 * setMicrophoneMuted() and setEnded(), which change a field only when the value differs and then
 * emit the matching signals. setCallState() also drives the video renderer, the call timer and the
 * opened and closed signals. The clock hook m_Now, when set, replaces the system time for the
 * timer.
 */
#include "Call.h"

#include "VideoRenderer.h"

#include <QDateTime>

#include <Vyx/Utils/Conversions.h>

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Backend/Vocabulary/Calls.h>

#include <QFile>
#include <QFileInfo>

#include <memory>

namespace CallsWords = Vyx::Backend::Vocabulary::Calls;

namespace Vyx {
namespace MediaEngine {

CallBasePtr::CallBasePtr(const QString& id, const QString& peer, bool incoming, bool video, Requester requester,
                         QObject* parent)
    : QObject(parent)
    , m_Id(id)
    , m_Peer(peer)
    , m_Incoming(incoming)
    , m_Video(video)
    , m_State(incoming ? Incoming : Calling)
    , m_Requester(std::move(requester))
{
    // Its timeout drives tick(); setCallState() starts it at the first answer and stops it when
    // the call ends.
    m_Ticker.setInterval(1000);
    connect(&m_Ticker, &QTimer::timeout, this, &CallBasePtr::tick);
}

void CallBasePtr::setType(int kind)
{
    if (kind == m_Kind)
        return;
    m_Kind = kind;
    emit typeChanged();
}

void CallBasePtr::setVideoOn(bool on)
{
    if (on == m_Video)
        return;
    m_Video = on;
    emit typeChanged();
    emit stateChanged();
    // Turning the video off reports NotInACall to video listeners, so they drop the call's video
    // while the call goes on.
    emit videoStateChanged(this, on ? m_State : NotInACall);
}

void CallBasePtr::setInCallSecurityClassification(const QString& name)
{
    if (name == m_Classification)
        return;
    m_Classification = name;
    emit inCallSecurityClassificationChanged();
}

void CallBasePtr::setSecurityClassificationSubscribed(bool subscribed)
{
    if (subscribed == m_ClassificationSubscribed)
        return;
    m_ClassificationSubscribed = subscribed;
    emit inCallSecurityClassificationChanged();
}

QString CallBasePtr::getTimer() const
{
    if (m_AnsweredAt < 0)
        return QString();
    const qint64 now = m_Now ? m_Now() : QDateTime::currentMSecsSinceEpoch();
    // A clock earlier than the answer time gives 0 rather than a negative duration.
    const qint64 seconds = qMax<qint64>(0, (now - m_AnsweredAt) / 1000);
    // Minutes get two digits only once an hour has passed. Example: 65 seconds give "1:05", 3725
    // seconds give "1:02:05".
    const QString ms = QStringLiteral("%1:%2")
                           .arg((seconds / 60) % 60, seconds >= 3600 ? 2 : 1, 10, QLatin1Char('0'))
                           .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return seconds >= 3600 ? QStringLiteral("%1:%2").arg(seconds / 3600).arg(ms) : ms;
}

qint64 CallBasePtr::secondsInCall() const
{
    if (m_AnsweredAt < 0)
        return -1;
    const qint64 now = m_Now ? m_Now() : QDateTime::currentMSecsSinceEpoch();
    return qMax<qint64>(0, (now - m_AnsweredAt) / 1000);
}

namespace {

CallBasePtr::Uri parsed(const QString& text)
{
    // Blank text gives a null Uri instead of parsing an empty string.
    if (text.trimmed().isEmpty())
        return CallBasePtr::Uri();
    return CallBasePtr::Uri(Hyl::Sip::UriPtr::Parse(QSTB(text.trimmed())));
}

} // namespace

void CallBasePtr::setAddresses(const QString& from, const QString& transferred, const QString& executive,
                               const QString& conference, const QStringList& identities)
{
    m_FromUri = parsed(from);
    m_TransferredUri = parsed(transferred);
    m_ExecutiveUri = parsed(executive);
    // The conference address is kept as trimmed text, not parsed like the other three.
    m_ConferenceUri = conference.trimmed();
    m_Identities = identities;
}

void CallBasePtr::setCallerName(const QString& name)
{
    if (name == m_CallerName)
        return;
    m_CallerName = name;
    emit callerNameChanged();
}

void CallBasePtr::setVideoWindowIds(quintptr previewId, quintptr remoteId)
{
    const bool changed = previewId != m_PreviewWindowId || remoteId != m_VideoWindowId;
    m_PreviewWindowId = previewId;
    m_VideoWindowId = remoteId;
    // When the back end draws the video, the window ids go to it, only on change and only while
    // the call lasts, together with the current camera name; no local renderer is made.
    if (m_DrawnByBackEnd) {
        if (changed && m_State != NotInACall && m_Requester)
            m_Requester(CallsWords::Verb::VideoWindows, m_Id,
                        {{CallsWords::Field::Window, qulonglong(remoteId)},
                         {CallsWords::Field::Preview, qulonglong(previewId)},
                         {CallsWords::Field::Camera, m_Camera ? QString::fromUtf8(m_Camera()) : QString()}},
                        Done());
        return;
    }
    // No renderer is created just to show nothing.
    if (!m_Renderer && !previewId && !remoteId)
        return;
    if (!m_Renderer)
        m_Renderer = new VideoRenderer(this);
    // An ended call keeps its renderer but with both windows cleared.
    if (m_State == NotInACall)
        m_Renderer->setWindows(0, 0);
    else
        m_Renderer->setWindows(previewId, remoteId);
}

QVariantMap CallBasePtr::answerArguments() const
{
    return m_AnswerWithoutVideo ? QVariantMap{{CallsWords::Field::Video, false}} : QVariantMap();
}

void CallBasePtr::accept()
{
    // Only an incoming call still ringing here can be answered.
    if (!m_Incoming || (m_State != Incoming && m_State != WaitingForUs) || !m_Requester)
        return;
    // The answer gate can refuse, and then nothing is sent.
    if (m_AnswerGate && !m_AnswerGate(this))
        return;
    m_Requester(CallsWords::Verb::Answer, m_Id, answerArguments(), Done());
}

void CallBasePtr::cbCallConfirmed()
{
    if (!m_Incoming || (m_State != Incoming && m_State != WaitingForUs) || !m_Requester)
        return;
    // When a confirmed-answer hook is set it takes over instead of answering at once.
    if (m_ConfirmedAnswer)
        m_ConfirmedAnswer(this);
    else
        answerNow();
}

void CallBasePtr::answerNow()
{
    // Repeats the state checks of accept() but skips the answer gate.
    if (m_Incoming && (m_State == Incoming || m_State == WaitingForUs) && m_Requester)
        m_Requester(CallsWords::Verb::Answer, m_Id, answerArguments(), Done());
}

void CallBasePtr::holdThen(const Done& done)
{
    // A call already held counts as success at once, so the callback runs without a request.
    if (m_State == OnHold || m_State == OnHoldBoth) {
        if (done)
            done(true, QString());
        return;
    }
    // Only an active call, a conference or a call updating its video can be held; otherwise the
    // callback gets the reason.
    if ((m_State != InACall && m_State != UpdatingVideo && m_State != InConference) || !m_Requester) {
        if (done)
            done(false, QStringLiteral("call \"%1\" is not in progress").arg(m_Id));
        return;
    }
    m_Requester(CallsWords::Verb::Hold, m_Id, {}, done);
}

void CallBasePtr::acceptAudioOnly()
{
    // The answer (now, or once the user confirmed it) leaves the video out.
    m_AnswerWithoutVideo = true;
    accept();
}

void CallBasePtr::close()
{
    if (m_State == NotInACall || !m_Requester)
        return;
    // A call ringing here is declined; every other state, an outgoing call still ringing included,
    // is hung up.
    const bool ringingHere = m_Incoming && (m_State == Incoming || m_State == WaitingForUs);
    m_Requester(ringingHere ? CallsWords::Verb::Decline : CallsWords::Verb::HangUp, m_Id, {}, Done());
}

void CallBasePtr::hold()
{
    // Unlike holdThen(), only an active two-party call is held here, and resume() leaves only
    // OnHold, not OnHoldBoth.
    if (m_State == InACall && m_Requester)
        m_Requester(CallsWords::Verb::Hold, m_Id, {}, Done());
}

void CallBasePtr::resume()
{
    if (m_State == OnHold && m_Requester)
        m_Requester(CallsWords::Verb::Resume, m_Id, {}, Done());
}

namespace {

bool toneInCall(CallBasePtr::CallState state)
{
    return state == CallBasePtr::InACall || state == CallBasePtr::InConference;
}

QString userPart(const QString& address)
{
    QString user = address.trimmed();
    const int colon = user.indexOf(QLatin1Char(':'));
    // Only the tel, sips and CallsWords::Value::Sip schemes give a user part; any other scheme
    // gives an empty string, and text without a colon is used whole. Example: "tel:+49
    // 30-1234;phone-context=x" gives "+49 30-1234".
    if (colon >= 0 && user.leftRef(colon).compare(QLatin1String("tel"), Qt::CaseInsensitive) != 0
        && user.leftRef(colon).compare(CallsWords::Value::Sip, Qt::CaseInsensitive) != 0
        && user.leftRef(colon).compare(QLatin1String("sips"), Qt::CaseInsensitive) != 0)
        return QString();
    if (colon >= 0)
        user = user.mid(colon + 1);
    return user.section(QLatin1Char('@'), 0, 0).section(QLatin1Char(';'), 0, 0);
}

} // namespace

QString CallBasePtr::getPhoneNumber() const
{
    const QString user = userPart(m_Peer);
    if (user.isEmpty())
        return QString();
    // Allows only ASCII digits, spaces, dashes and a leading plus, with at least one digit.
    // Example: "+49 30-1234" is returned, while "alice" or a lone "+" give an empty string.
    int digits = 0;
    for (int i = 0; i < user.size(); ++i) {
        const QChar c = user.at(i);
        if (c.isDigit() && c.unicode() < 128)
            ++digits;
        else if (!(c == QLatin1Char('+') && i == 0) && c != QLatin1Char(' ') && c != QLatin1Char('-'))
            return QString();
    }
    return digits > 0 ? user : QString();
}

QString CallBasePtr::getExecutiveName() const
{
    return m_ExecutiveUri.isNull() ? QString() : BTQS(m_ExecutiveUri->Username());
}

void CallBasePtr::sendDTMF(const QVariant& value)
{
    bool ok = false;
    const int tone = value.toInt(&ok);
    // Tones 0 to 9 are digits, 10 is '*' and 11 is '#'; anything else, or a value that is not a
    // number, is logged and dropped.
    if (!ok || tone < 0 || tone > 11) {
        LOG_WARNING() << "Call " << m_Id << ": no tone " << value.toString();
        return;
    }
    const QChar c = tone == 10 ? QLatin1Char('*') : tone == 11 ? QLatin1Char('#') : QLatin1Char('0' + tone);
    appendDTMFSequence(QString(c));
}

void CallBasePtr::appendDTMFSequence(const QString& sequence)
{
    if (!toneInCall(m_State) || !m_Requester)
        return;
    QString tones;
    // Keeps ASCII digits and the characters *#+, only, dropping the rest without a word; a
    // sequence with nothing left sends nothing. Example: "12a#" sends "12#".
    for (const QChar c : sequence)
        if ((c.isDigit() && c.unicode() < 128) || QStringLiteral("*#+,").contains(c))
            tones += c;
    if (tones.isEmpty())
        return;
    m_SentTones += tones;
    m_Requester(CallsWords::Field::Dtmf, m_Id, {{CallsWords::Field::Tones, tones}}, Done());
}

namespace {

bool inProgress(CallBasePtr::CallState state)
{
    // Held states count as in progress, so muting, transfer, park and file playback also work on a
    // held call.
    return state == CallBasePtr::InACall || state == CallBasePtr::InConference || state == CallBasePtr::OnHold
           || state == CallBasePtr::OnHoldByPeer || state == CallBasePtr::OnHoldBoth;
}

} // namespace

void CallBasePtr::muteMicrophone()
{
    // Sends nothing when the microphone is already muted; the flag itself changes only through
    // setMicrophoneMuted().
    if (inProgress(m_State) && !m_MicrophoneMuted && m_Requester)
        m_Requester(CallsWords::Verb::Mute, m_Id, {}, Done());
}

void CallBasePtr::unmuteMicrophone()
{
    if (inProgress(m_State) && m_MicrophoneMuted && m_Requester)
        m_Requester(CallsWords::Verb::Unmute, m_Id, {}, Done());
}

void CallBasePtr::setVideo(bool on)
{
    if (!inProgress(m_State) || on == m_Video || !m_Requester)
        return;
    m_Requester(CallsWords::Verb::SetVideo, m_Id, {{CallsWords::Field::On, on}}, Done());
}

void CallBasePtr::classify(const QString& name)
{
    if (!m_Requester || m_State == NotInACall)
        return;
    m_Requester(CallsWords::Verb::Classify, m_Id, {{CallsWords::Field::Class, name}},
                [](bool ok, const QString& error) {
                    if (!ok)
                        LOG_WARNING() << "Call: security class refused: " << error;
                });
}

void CallBasePtr::record(int mode, bool stop)
{
    // Only an active two-party call is recorded, with modes 3 to 5; a stop sends the same mode
    // with the Stop field added.
    if (m_State != InACall || mode < 3 || mode > 5 || !m_Requester)
        return;
    QVariantMap arguments{{CallsWords::Field::Mode, mode}};
    if (stop)
        arguments.insert(CallsWords::Field::Stop, true);
    m_Requester(CallsWords::Verb::Record, m_Id, arguments, Done());
}

void CallBasePtr::park(const QString& extension, const Done& done)
{
    if (!inProgress(m_State) || !m_Requester) {
        if (done)
            done(false, QStringLiteral("call \"%1\" is not in progress").arg(m_Id));
        return;
    }
    QVariantMap arguments;
    // Without an extension the request carries no target.
    if (!extension.isEmpty())
        arguments.insert(CallsWords::Field::To, extension);
    m_Requester(CallsWords::Verb::Park, m_Id, arguments, done);
}

void CallBasePtr::playFile(const QString& path, const Done& done)
{
    // Each failure is logged and, when done is given, reported to it with the reason.
    const auto fail = [&](const QString& why) {
        LOG_WARNING() << "Call " << m_Id << ": file " << path << " not played: " << why;
        if (done)
            done(false, why);
    };
    if (!inProgress(m_State) || !m_Requester)
        return fail(QStringLiteral("call \"%1\" is not in progress").arg(m_Id));
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return fail(QStringLiteral("no file to play"));
    // Shared so the reply callback below keeps the file open until the answer arrives.
    auto file = std::make_shared<QFile>(path);
    if (!file->open(QIODevice::ReadOnly))
        return fail(file->errorString());
    // The service reads the file through the open handle, so a file removed
    // meanwhile is still read whole; the handle closes with the answer.
    const QString handle = QStringLiteral("/proc/self/fd/%1").arg(file->handle());
    // Where that descriptor path does not exist, the file's own path is sent.
    const QString readable = QFileInfo::exists(handle) ? handle : path;
    m_Requester(CallsWords::Verb::PlayFile, m_Id, {{CallsWords::Field::File, readable}},
                [file, done, id = m_Id, path](bool ok, const QString& error) {
                    file->close();
                    if (!ok)
                        LOG_WARNING() << "Call " << id << ": file " << path << " not played: " << error;
                    if (done)
                        done(ok, error);
                });
}

void CallBasePtr::transfer(const QString& to)
{
    // A blank target sends nothing; the target goes out trimmed.
    if (inProgress(m_State) && !to.trimmed().isEmpty() && m_Requester)
        m_Requester(CallsWords::Verb::Transfer, m_Id, {{CallsWords::Field::To, to.trimmed()}}, Done());
}

void CallBasePtr::pushToExecutive()
{
    // Only a call that isExecutiveCall() accepts is pushed.
    if (inProgress(m_State) && isExecutiveCall() && m_Requester)
        m_Requester(CallsWords::Verb::ExecutivePush, m_Id, {}, Done());
}

void CallBasePtr::transferToExecutive(const QString& executive)
{
    if (inProgress(m_State) && !executive.trimmed().isEmpty() && m_Requester)
        m_Requester(CallsWords::Verb::ExecutiveTransfer, m_Id, {{CallsWords::Field::To, executive.trimmed()}}, Done());
}

void CallBasePtr::join(const QString& originator, const QString& destination)
{
    if (inProgress(m_State) && m_Requester)
        m_Requester(CallsWords::Verb::Join, m_Id,
                    {{CallsWords::Field::Originator, originator}, {CallsWords::Field::Destination, destination}},
                    Done());
}

void CallBasePtr::setMicrophoneMuted(bool muted)
{
    // Each of these setters emits only on a real change, so repeated reports from the back end
    // cause no signals.
    if (muted == m_MicrophoneMuted)
        return;
    m_MicrophoneMuted = muted;
    emit microphoneMutedChanged();
}

void CallBasePtr::setPeerMuted(bool muted)
{
    if (muted == m_PeerMuted)
        return;
    m_PeerMuted = muted;
    emit peerMutedChanged();
}

void CallBasePtr::setCallRecordingState(int state)
{
    if (state == m_RecordingState)
        return;
    m_RecordingState = state;
    emit callRecordingStateChanged();
}

void CallBasePtr::setCallState(CallState state)
{
    if (state == m_State)
        return;
    const CallState old = m_State;
    m_State = state;
    // An ended call shows no video, nor does a held one while it is held.
    if (m_Renderer) {
        // Leaving a held state restores the stored windows; other changes leave the renderer as it
        // is.
        if (state == NotInACall || state == OnHold || state == OnHoldByPeer || state == OnHoldBoth)
            m_Renderer->setWindows(0, 0);
        else if (old == OnHold || old == OnHoldByPeer || old == OnHoldBoth)
            m_Renderer->setWindows(m_PreviewWindowId, m_VideoWindowId);
    }
    // The timer runs from the first answer to the end.
    if ((state == InACall || state == InConference) && m_AnsweredAt < 0) {
        // Set only once, so resuming after a hold does not restart the timer.
        m_AnsweredAt = m_Now ? m_Now() : QDateTime::currentMSecsSinceEpoch();
        m_Ticker.start();
        emit timerChanged();
    } else if (state == NotInACall) {
        m_Ticker.stop();
    }
    emit stateChanged();
    emit callStateChanged(this, state);
    if (m_Video)
        emit videoStateChanged(this, state);
    // opened() fires only when a call being set up becomes active; coming back from a hold, or
    // going straight into a conference, does not emit it.
    const bool wasSettingUp = old == Calling || old == Incoming || old == WaitingForThem || old == WaitingForUs;
    if (wasSettingUp && state == InACall)
        emit opened();
    else if (state == NotInACall)
        emit closed();
}

void CallBasePtr::setEnded(const QString& reason)
{
    // The reason is stored before the state changes, so listeners of closed() can read it.
    m_EndReason = reason;
    setCallState(NotInACall);
}

CallBasePtr::CallState callStateFromService(const QString& state, bool incoming)
{
    // Ringing maps by direction: an incoming call to Incoming, an outgoing one to Calling.
    if (state == CallsWords::Value::Ringing)
        return incoming ? CallBasePtr::Incoming : CallBasePtr::Calling;
    if (state == CallsWords::Value::Active)
        return CallBasePtr::InACall;
    if (state == CallsWords::Value::Held)
        return CallBasePtr::OnHold;
    if (state == CallsWords::Value::HeldByPeer)
        return CallBasePtr::OnHoldByPeer;
    // Any state string not listed here, an empty one included, maps to NotInACall.
    return CallBasePtr::NotInACall;
}

} // namespace MediaEngine
} // namespace Vyx
