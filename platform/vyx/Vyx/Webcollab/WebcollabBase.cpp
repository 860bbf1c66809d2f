/*
 * Holds the client side of one share: its state as the service reports it, the frames viewed and
 * the requests the user makes. Outgoing requests go through the Sender given at construction.
 * Incoming events arrive through the apply methods the share controller calls; these validate
 * fields, update the members and emit the signals the interface binds to. Share sources are
 * created on first access. WebcollabNew adds a BrevSession that mirrors each applied state and
 * report as a connection state, and a window model whose scraper the sources use.
 */
#include "WebcollabBase.h"

#include <Vyx/Webcollab/WebcollabControllerBase.h>

#include <BrevClient/FrameCodec.h>
#include <BrevClient/ScrapingObject.h>
#include <BrevClient/ShareSources.h>
#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Webcollab/BrevSession.h>
#include <Vyx/Webcollab/WindowModel.h>

namespace ShareWords = Vyx::Backend::Vocabulary::Share;

namespace Vyx {
namespace Webcollab {

namespace {

// The longest name or address a share report keeps.
constexpr int MaxNameLength = 256;

// A whole number within [low, high] of a report's field; false when the
// field is none (text, a fraction, out of range).
bool wholeIn(const QVariant& value, qint64 low, qint64 high, qint64* out)
{
    // Only numeric variant types pass, so "3" as text is refused even though it converts. 3.0
    // gives 3, while 3.5, NaN (caught by number != number) and values outside [low, high] fail.
    bool ok = false;
    const double number = value.toDouble(&ok);
    const int type = value.userType();
    if (!ok
        || (type != QMetaType::Int && type != QMetaType::LongLong && type != QMetaType::UInt
            && type != QMetaType::ULongLong && type != QMetaType::Double))
        return false;
    if (number != number || number < double(low) || number > double(high) || qint64(number) != number)
        return false;
    *out = qint64(number);
    return true;
}

// A name as plain, single-line text: control characters go, the length is capped.
QString plainName(const QVariant& value)
{
    // The cap is applied before cleaning, so the result has at most 256 characters. Example:
    // "Ann\tLee\n" gives "Ann Lee", because control characters become spaces and simplified()
    // collapses and trims them.
    QString text = value.toString().left(MaxNameLength);
    for (QChar& c : text) {
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            c = QLatin1Char(' ');
    }
    return text.simplified();
}

bool sharingState(int state)
{
    // These are the states in which a share runs for this user, paused or not. Leaving them means
    // the share stopped.
    return state == WebcollabBase::Sharing || state == WebcollabBase::SharePaused
           || state == WebcollabBase::ViewingShare;
}

} // namespace

WebcollabBase::WebcollabBase(Sender sender, QObject* parent)
    : QObject(parent)
    , m_Sender(std::move(sender))
{
    // These enum types travel in the brevError signal and must be registered to pass through
    // queued connections.
    qRegisterMetaType<BrevClient::BREVLIBERROR>("BrevClient::BREVLIBERROR");
    qRegisterMetaType<BrevClient::ErrorType>("BrevClient::ErrorType");
}

WebcollabBase::~WebcollabBase() = default;

void WebcollabBase::send(const QString& verb, const QVariantMap& arguments, const Done& done)
{
    // Without a sender, a request fails at once through done. Without done, the outcome is dropped
    // silently.
    if (m_Sender)
        m_Sender(verb, arguments, done);
    else if (done)
        done(false, QStringLiteral("no link to the service"));
}

BrevClient::ShareSources* WebcollabBase::sources() const
{
    // The sources are created on first use, even from const getters, so each accessor below may
    // build them. They are parented to this share, and sourcesMade lets a subclass configure them
    // before first use.
    if (!m_Sources) {
        auto* self = const_cast<WebcollabBase*>(this);
        m_Sources = new BrevClient::ShareSources(self);
        connect(m_Sources, &BrevClient::ShareSources::currentScraperChanged, self,
                &WebcollabBase::currentScraperChanged);
        connect(m_Sources, &BrevClient::ShareSources::canStartChanged, self, &WebcollabBase::canStartChanged);
        self->sourcesMade(m_Sources);
    }
    return m_Sources;
}

QObject* WebcollabBase::displayScraperModel() const
{
    return sources()->displayScraperModel();
}

QObject* WebcollabBase::applicationScraperModel() const
{
    return sources()->applicationScraperModel();
}

QObject* WebcollabBase::applicationIcons() const
{
    return sources()->applicationIcons();
}

QObject* WebcollabBase::currentScraper() const
{
    return sources()->currentScraper();
}

void WebcollabBase::setCurrentScraper(QObject* scraper)
{
    sources()->setCurrentScraper(scraper);
}

bool WebcollabBase::canStart() const
{
    return sources()->canStart();
}

void WebcollabBase::setDefaultScraper()
{
    sources()->setDefaultScraper();
}

QImage WebcollabBase::sharePreview() const
{
    // Unlike the other accessors, this one does not create the sources; it returns a null image
    // until they exist.
    return m_Sources ? m_Sources->sharePreview() : QImage();
}

void WebcollabBase::setAero(bool on)
{
    m_Aero = on;
}

void WebcollabBase::startSharing(qint64 source)
{
    send(ShareWords::Verb::Start, {{ShareWords::Field::Source, source}}, [](bool ok, const QString& error) {
        if (!ok)
            LOG_WARNING() << "Webcollab: the share did not start: " << error;
    });
}

QVariant WebcollabBase::chosenSource() const
{
    const BrevClient::ScrapingObject* source = m_Sources ? m_Sources->currentSource() : nullptr;
    // Without a chosen source the request names source 0. Otherwise a window is checked before an
    // application, and anything else is treated as a display.
    if (!source)
        return qint64(0);
    const QString kind = source->isWindows()       ? ShareWords::Value::Window
                         : source->isApplication() ? ShareWords::Value::Application
                                                   : ShareWords::Value::Display;
    return QVariantMap{{ShareWords::Field::Kind, kind}, {ShareWords::Field::Id, source->getScrapingTarget()}};
}

void WebcollabBase::startShare()
{
    // A paused share is resumed rather than restarted. Resume is sent without waiting for the
    // reply to Select.
    if (m_State == SharePaused) {
        // The source chosen meanwhile (the selector opened during the share).
        if (m_Sources && m_Sources->currentSource())
            send(ShareWords::Verb::Select, {{ShareWords::Field::Source, chosenSource()}},
                 [](bool ok, const QString& error) {
                     if (!ok)
                         LOG_WARNING() << "Webcollab: the source did not change: " << error;
                 });
        send(ShareWords::Verb::Resume);
        return;
    }
    send(ShareWords::Verb::Start, {{ShareWords::Field::Source, chosenSource()}}, [](bool ok, const QString& error) {
        if (!ok)
            LOG_WARNING() << "Webcollab: the share did not start: " << error;
    });
}

void WebcollabBase::stopShare()
{
    // Pauses only a share that is being sent; in any other state nothing is sent.
    if (m_State == Sharing)
        send(ShareWords::Verb::Pause);
}

void WebcollabBase::stop()
{
    // Stop is sent in every state except None.
    if (m_State != None)
        send(ShareWords::Verb::Stop);
}

void WebcollabBase::kick(const QString& jid)
{
    send(ShareWords::Verb::Kick, {{ShareWords::Field::Jid, jid}});
}

void WebcollabBase::allowParticipantShare(bool on)
{
    send(ShareWords::Verb::AllowParticipantShare, {{ShareWords::Field::On, on}});
}

void WebcollabBase::mute(bool on)
{
    send(ShareWords::Verb::Mute, {{ShareWords::Field::On, on}}, [on](bool ok, const QString& error) {
        if (!ok)
            LOG_WARNING() << "Webcollab: the share's sound was not " << (on ? "muted" : "unmuted") << ": " << error;
    });
}

QString WebcollabBase::getJoinLink() const
{
    // Empty until applyState has recorded a share id.
    return m_ShareId.isEmpty() ? QString() : QStringLiteral("https://demo.tavo/share/") + m_ShareId;
}

void WebcollabBase::acceptParticipantSession()
{
    // Only an invitation waiting for its answer is answered.
    if (m_State != ConfirmingJoin)
        return;
    LOG_INFO() << "Webcollab: the share invitation was accepted";
    send(ShareWords::Verb::Accept);
}

void WebcollabBase::rejectParticipantSession()
{
    // A share that cannot be joined is dismissed ("OK").
    if (m_MismatchTags) {
        m_MismatchTags = false;
        emit mismatchChanged();
    }
    if (m_State != ConfirmingJoin)
        return;
    LOG_INFO() << "Webcollab: the share invitation was declined";
    send(ShareWords::Verb::Decline);
}

void WebcollabBase::setBackgroundColor(const QColor& color)
{
    // Emits only on a change, so repeated pushes from the controller cause no signal.
    if (color == m_Background)
        return;
    m_Background = color;
    emit backgroundColorChanged();
}

bool WebcollabBase::applyMismatchedTag(const QString& message)
{
    if (WebcollabControllerBase::containsShareTags(message) == WebcollabControllerBase::NoShareTag)
        return false;
    // Repeated tagged messages keep the flag set and signal only the first time.
    if (!m_MismatchTags) {
        m_MismatchTags = true;
        emit mismatchChanged();
    }
    return true;
}

void WebcollabBase::setPreparingShare()
{
    // Both setters signal only when the flag flips.
    if (m_Preparing)
        return;
    m_Preparing = true;
    emit preparingShareChanged();
}

void WebcollabBase::unsetPreparingShare()
{
    if (!m_Preparing)
        return;
    m_Preparing = false;
    emit preparingShareChanged();
}

void WebcollabBase::prepareShare()
{
    LOG_INFO() << "Webcollab: preparing a share";
}

void WebcollabBase::pauseForSelector()
{
    stopShare();
}

void WebcollabBase::stopFromPanel()
{
    stop();
}

void WebcollabBase::applyState(const QString& shareId, const QVariantMap& data)
{
    qint64 state = 0;
    // The state must be a whole number from FirstState to LastState. A refused report changes
    // nothing, not even the share id.
    if (!wholeIn(data.value(ShareWords::Field::State), ShareWords::Value::FirstState, ShareWords::Value::LastState,
                 &state)) {
        LOG_WARNING() << "Webcollab: share state " << data.value(ShareWords::Field::State).toString().left(32)
                      << " is none of 0 to 12; ignored";
        return;
    }
    // An empty share id keeps the one already known; a new one is capped at 256 characters.
    if (!shareId.isEmpty())
        m_ShareId = shareId.left(MaxNameLength);
    // The old values are kept first because the signals below fire only on differences.
    const int old = m_State;
    const bool wasHolder = m_FloorHolder;
    const QString oldJid = m_FloorJid;
    m_State = int(state);
    // Every call overwrites these flags and names. A key absent from data reads as false or empty.
    m_Owner = data.value(ShareWords::Field::Owner).toBool();
    m_AllowParticipants = data.value(ShareWords::Field::Allow).toBool();
    const bool wasMuted = m_Muted;
    m_Muted = data.value(ShareWords::Field::Muted).toBool();
    m_FloorHolder = data.value(ShareWords::Field::Holder).toBool();
    m_FloorJid = plainName(data.value(ShareWords::Field::Floor));
    m_FloorName = plainName(data.value(ShareWords::Field::Name));
    // The last frame is dropped whenever the user no longer views the share.
    if (m_State != ViewingShare)
        m_LastFrame = QImage();
    // The subclass hook runs before any signal, so its connection state is current when listeners
    // react.
    stateApplied(old, m_State);
    // The mere presence of Owner in data forces stateChanged, even when nothing changed.
    if (old != m_State || data.contains(ShareWords::Field::Owner) || wasMuted != m_Muted)
        emit stateChanged();
    if (wasHolder != m_FloorHolder || oldJid != m_FloorJid)
        emit isFloorHolderChanged();
    // A new sharer is announced only when its jid is not empty.
    if (oldJid != m_FloorJid && !m_FloorJid.isEmpty())
        emit currentSharerChanged(m_FloorJid, m_FloorName);
    // Example: Sharing to SharePaused stays within the sharing states and is no stop. ViewingShare
    // to Sharing is a stop through the second clause.
    const bool stopped = (sharingState(old) && !sharingState(m_State)) || (old == ViewingShare && m_State != old);
    if (stopped)
        emit shareStopped();
}

void WebcollabBase::applyFrame(const QVariantMap& data)
{
    // Frames of a share the user does not view (any more) are dropped.
    if (m_State != ViewingShare) {
        // Both counters only grow. The refused count includes frames that arrive outside
        // ViewingShare and frames that fail to decode.
        ++m_FramesRefused;
        return;
    }
    QString why;
    // A null image means decoding failed, with the reason left in why.
    const QImage frame = BrevClient::FrameCodec::decode(data, &why);
    if (frame.isNull()) {
        ++m_FramesRefused;
        LOG_WARNING() << "Webcollab: a shared frame was refused: " << why;
        return;
    }
    ++m_FramesShown;
    m_LastFrame = frame;
    emit frameChanged(frame);
}

void WebcollabBase::applyError(const QVariant& type, const QVariant& code)
{
    qint64 typeNumber = 0;
    qint64 codeNumber = 0;
    if (!wholeIn(type, BrevClient::MinErrorType, BrevClient::MaxErrorType, &typeNumber)
        || !wholeIn(code, BrevClient::MinErrorCode, BrevClient::MaxErrorCode, &codeNumber)) {
        LOG_WARNING() << "Webcollab: a share report of type " << type.toString().left(32) << " and code "
                      << code.toString().left(32) << " is out of range; ignored";
        return;
    }
    // The hook runs only for a report within range, and it runs before the signal.
    errorApplied();
    emit brevError(BrevClient::BREVLIBERROR(codeNumber), BrevClient::ErrorType(typeNumber));
}

void WebcollabBase::applyInactive(const QVariant& seconds)
{
    qint64 value = 0;
    // Seconds must be a whole number from 0 to MaxInactiveSeconds, so the unsigned cast cannot
    // wrap.
    if (!wholeIn(seconds, 0, ShareWords::Value::MaxInactiveSeconds, &value)) {
        LOG_WARNING() << "Webcollab: an inactivity warning of " << seconds.toString().left(32)
                      << " seconds is out of range; ignored";
        return;
    }
    emit roomIsClosing(unsigned(value));
}

void WebcollabBase::applyKicked()
{
    emit kicked();
}

void WebcollabBase::applyRoomClosed()
{
    emit roomClosed();
}

void WebcollabBase::applyContentGone()
{
    emit stoppedForContentDestroyed();
}

// The BrevSession and the WindowModel are children of this share and live as long as it does.
WebcollabNew::WebcollabNew(Sender sender, QObject* parent)
    : WebcollabBase(std::move(sender), parent)
    , m_BrevSession(new BrevSession(this))
    , m_WindowModel(new WindowModel(this))
{}

QObject* WebcollabNew::windowModelObject() const
{
    return m_WindowModel;
}

void WebcollabNew::sourcesMade(BrevClient::ShareSources* sources)
{
    // Window shares use the model's scraper, so the sources and the model offer the same windows.
    sources->setWindowScraper(m_WindowModel->windowScraper());
}

void WebcollabNew::prepareShare()
{
    LOG_INFO() << "Webcollab: preparing a share of the screen-sharing library";
}

void WebcollabNew::pauseForSelector()
{
    stopShare();
}

void WebcollabNew::stopFromPanel()
{
    stop();
}

void WebcollabNew::stateApplied(int oldState, int newState)
{
    // Maps each share state to a connection state. States not listed, such as None, give Idle, and
    // BrevSession ignores repeats.
    Q_UNUSED(oldState)
    switch (newState) {
    case Login:
    case Joining:
    case Reconnecting:
    case ConfirmingJoin: m_BrevSession->setState(BrevSession::Connecting); break;
    case Joined:
    case Sharing:
    case SharePaused:
    case ViewingShare: m_BrevSession->setState(BrevSession::Connected); break;
    case Error: m_BrevSession->setState(BrevSession::Failed); break;
    default: m_BrevSession->setState(BrevSession::Idle); break;
    }
}

void WebcollabNew::errorApplied()
{
    // A report sets Failed until the next applied state maps the connection state again.
    m_BrevSession->setState(BrevSession::Failed);
}

} // namespace Webcollab
} // namespace Vyx
