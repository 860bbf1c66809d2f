/*
 * Reads room-link payloads and, once bound to a session manager, waits for the parts of the
 * session the room needs before asking for the room session. The static decode overloads turn the
 * Base64 payload into text and use attribute to pick out its addresses. initialize finds the chat
 * address, either from the owner contact, from a vCard request, or from the link itself. It then
 * records one readiness QVariant per needed part: invalid means not needed, false means waiting
 * and true means ready. The readiness values are set by addSubsession and the my-room controller,
 * and each change runs tryStart. tryStart either emits createMyRoomSession or restarts the 20 s
 * timer; if the timer runs out, onTimeout shows the failure box. m_Finished ends both paths, and
 * stopWaiting drops every watched connection.
 */
#include "Utils/Windows/tavo_url_handler.h"

#include "Dialogs/message_window.h"
#include "libqml/window/qml_view.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Controllers/XmppChatController.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Contacts/Properties.h>
#include <Vyx/MyRoom/Controller.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QMetaType>
#include <QTextCodec>
#include <QTimer>

namespace Utils {

namespace {

// Strict UTF-8: any invalid sequence refuses the whole text.
bool toUtf8Text(const QByteArray& bytes, QString* text)
{
    // ConvertInvalidToNull makes the codec count bad bytes in invalidChars. remainingChars counts
    // a sequence cut off at the end. For example, a lone trailing 0xC3 leaves remainingChars at 1,
    // so the text is refused.
    QTextCodec* codec = QTextCodec::codecForName("UTF-8");
    QTextCodec::ConverterState state(QTextCodec::ConvertInvalidToNull);
    const QString decoded = codec->toUnicode(bytes.constData(), bytes.size(), &state);
    if (state.invalidChars > 0 || state.remainingChars > 0)
        return false;
    *text = decoded;
    return true;
}

} // namespace

// --- the payload ------------------------------------------------------------------------

QString TavoUrlHandler::attribute(const QString& text, const QString& name)
{
    // The search is plain substring matching over the whole text, so the first occurrence wins.
    // The value runs to the next quote, so it can never contain one, and a missing closing quote
    // gives empty. Example: for `call="1" chat="r@h"` and name "chat", at is 9, from is 15 and to
    // is 18, which gives "r@h".
    const QString opening = name + QStringLiteral("=\"");
    const int at = text.indexOf(opening); // names match with their letter case
    if (at < 0)
        return QString();
    const int from = at + opening.size();
    const int to = text.indexOf(QLatin1Char('"'), from);
    if (to < 0)
        return QString();
    return text.mid(from, to - from);
}

// Both outputs are cleared first, so every refusal leaves `link` empty and `text` empty.
TavoUrlHandler::DecodeError TavoUrlHandler::decode(const QByteArray& payload, TavoLink* link, QString* text)
{
    *link = TavoLink();
    if (text)
        text->clear();
    const QByteArray trimmed = payload.trimmed();
    if (trimmed.isEmpty())
        return NotBase64;
    // With AbortOnBase64DecodingErrors, a character outside the alphabet fails the decode instead
    // of being skipped.
    const QByteArray::FromBase64Result result
        = QByteArray::fromBase64Encoding(trimmed, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!result) {
        // Links written for the web use the URL alphabet.
        const QByteArray::FromBase64Result url = QByteArray::fromBase64Encoding(
            trimmed, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
        if (!url)
            return NotBase64;
        // The URL-alphabet bytes are re-encoded as standard Base64, so the recursive call succeeds
        // on its first branch and the recursion goes only one level deep.
        return decode(url.decoded.toBase64(), link, text);
    }
    QString decoded;
    if (!toUtf8Text(result.decoded, &decoded))
        return NotUtf8;
    if (text)
        *text = decoded;
    TavoLink read;
    read.call = attribute(decoded, QStringLiteral("call"));
    read.chat = attribute(decoded, QStringLiteral("chat"));
    read.webCollab = attribute(decoded, QStringLiteral("webcollab"));
    read.jid = attribute(decoded, QStringLiteral("jid"));
    // A jid without a chat is accepted, because initialize can then look up the chat from the
    // owner.
    if (read.chat.isEmpty() && read.jid.isEmpty())
        return NoRoomAddress;
    *link = read;
    return NoDecodeError;
}

// toLatin1 would mangle any character above 0xff, so such text is refused here with the same
// cleared outputs as the byte overload.
TavoUrlHandler::DecodeError TavoUrlHandler::decode(const QString& payload, TavoLink* link, QString* text)
{
    // Base64 is Latin-1 text; anything beyond it cannot be a payload.
    for (const QChar c : payload) {
        if (c.unicode() > 0xff) {
            *link = TavoLink();
            if (text)
                text->clear();
            return NotBase64;
        }
    }
    return decode(payload.toLatin1(), link, text);
}

// Values outside the enum fall through the switch to the empty text at the end.
QString TavoUrlHandler::decodeErrorText(DecodeError error)
{
    switch (error) {
    case NoDecodeError: return QString();
    case NotBase64: return tr("The room link is damaged: it is not in the expected encoding.");
    case NotUtf8: return tr("The room link is damaged: its text cannot be read.");
    case NoRoomAddress: return tr("The room link names no room.");
    }
    return QString();
}

// Unlike decode, there is no URL-alphabet retry and no attribute parsing: the decoded text itself
// is the chat address. An empty value decodes to empty text.
QString TavoUrlHandler::vCardConferenceChat(const QString& value)
{
    for (const QChar c : value)
        if (c.unicode() > 0xff)
            return QString();
    const QByteArray::FromBase64Result result = QByteArray::fromBase64Encoding(
        value.trimmed().toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    QString text;
    if (!result || !toUtf8Text(result.decoded, &text))
        return QString();
    return text;
}

// --- the handler ------------------------------------------------------------------------

TavoUrlHandler::TavoUrlHandler(const QString& payload, const WindowContext& windows, QML::ViewTimer* timer)
    : m_Payload(payload)
    , m_Timer(timer ? timer : new QML::SingleShotViewTimer(this))
    , m_Windows(windows)
{
    // Reparenting makes the handler own an injected timer too, so that timer is deleted with the
    // handler.
    m_Timer->setParent(this);
    CONNECT4(m_Timer, &QML::ViewTimer::timeout, this, &TavoUrlHandler::onTimeout);
}

TavoUrlHandler::~TavoUrlHandler() = default;

bool TavoUrlHandler::isWaiting() const
{
    return m_Timer->isActive();
}

void TavoUrlHandler::initialize(Vyx::Sessions::SessionManagerBase* manager)
{
    if (!manager)
        return;
    // m_Manager is a QPointer and may already have been cleared, so m_Finished also blocks
    // rebinding a handler that has ended.
    if (m_Manager || m_Finished) {
        LOG_INFO() << "Room link: already bound to a session";
        return;
    }
    m_Manager = manager;
    m_Contacts = manager->contactsManager();
    m_XmppSession = manager->xmppSession();

    TavoLink link;
    QString text;
    const DecodeError error = decode(m_Payload, &link, &text);
    LOG_INFO() << "uri: " << text;
    if (error != NoDecodeError) {
        LOG_WARNING() << "Room link refused: " << decodeErrorText(error);
        // A refused link ends the handler with only a log entry: no timer starts and no box is
        // shown.
        m_Finished = true;
        return;
    }
    m_Call = link.call;
    m_WebCollab = link.webCollab;
    m_ContactJid = link.jid;
    LOG_INFO() << "m_ContactJid: " << m_ContactJid;

    // With an owner jid, the chat comes from the owner contact's ConferenceChat property; without
    // one, it comes from the link.
    if (!m_ContactJid.isEmpty()) {
        if (m_Contacts) {
            Vyx::Contacts::ContactPtr owner = m_Contacts->getContactByAddress(m_ContactJid, false, false);
            if (owner) {
                m_Chat = owner->getProperty(Vyx::Contacts::Properties::ConferenceChat).toString();
                LOG_INFO() << "m_Chat: " << m_Chat;
            }
        }
        // requestVCard runs only when the contact gave no chat. If it cannot be sent now, the
        // request is retried on each XMPP connect; UniqueConnection keeps that retry to a single
        // connection.
        if (m_Chat.isEmpty() && !requestVCard() && m_XmppSession)
            CONNECT5(m_XmppSession.data(), &Vyx::Sessions::SubSession::connected, this, &TavoUrlHandler::requestVCard,
                     Qt::UniqueConnection);
    } else {
        m_Chat = link.chat;
    }

    Vyx::Controllers::CommsSessionController* controller = manager->commsSessionController();
    // Without this controller no room can be asked for, and tryStart is never reached, so no timer
    // starts.
    if (!controller)
        return;
    CONNECT4(this, &TavoUrlHandler::createMyRoomSession, controller,
             (QOverload<const QString&, const QString&, const QString&>::of(
                 &Vyx::Controllers::CommsSessionController::createMyRoomSession)));

    // A part that is not needed, or whose sub-session is missing or disabled, keeps an invalid
    // readiness value and so never holds up the start.
    if (!m_Call.isEmpty())
        addSubsession(manager->sipSession(), &m_CallReady);
    if (!m_Chat.isEmpty() || !m_WebCollab.isEmpty())
        addSubsession(manager->xmppSession(), &m_ChatReady);
    // A personal meeting room's chat waits for the room data of the
    // session's my-room controller when they are not there yet.
    if (Vyx::MyRoom::Controller* rooms = manager->myroomController(); rooms && rooms->isMyRoomChat(m_Chat)) {
        m_Watched << QPointer<QObject>(rooms);
        m_RoomReady = rooms->isReady();
        LOG_INFO() << "is MyRoom: " << rooms->objectName() << " ready: " << m_RoomReady.toBool();
        CONNECT5(rooms, &Vyx::MyRoom::Controller::myRoomReady, this, &TavoUrlHandler::onMyRoomReady,
                 Qt::UniqueConnection);
    }
    // This first attempt also starts the 20 s wait when some part is not ready yet.
    tryStart();
}

void TavoUrlHandler::addSubsession(Vyx::Sessions::SubSession* subSession, QVariant* readiness)
{
    // Returning here leaves `readiness` invalid, which isReadyOrNotNeeded treats as not needed.
    if (!subSession || !subSession->isEnabled())
        return;
    m_Watched << QPointer<QObject>(subSession);
    *readiness = subSession->getState() == Vyx::Sessions::SubSession::Connected;
    LOG_INFO() << "Subsession included: " << subSession->getName() << " (" << subSession->getType()
               << ")  ready: " << readiness->toBool();
    CONNECT5(subSession, &Vyx::Sessions::SubSession::stateChanged, this, &TavoUrlHandler::onStateChanged,
             Qt::UniqueConnection);
}

// Invalid counts as not needed and true as ready; only a valid false blocks the start.
bool TavoUrlHandler::isReadyOrNotNeeded(const QVariant& readiness)
{
    return !readiness.isValid() || readiness.toBool();
}

void TavoUrlHandler::tryStart()
{
    // An empty chat means the vCard reply is still awaited, so nothing starts yet and no timer
    // runs.
    if (m_Finished || m_Chat.isEmpty() || !m_Manager)
        return;
    // Each call restarts the timer, so the 20 s count from the last progress. Example: XMPP
    // connects at 15 s, so the failure box comes at 35 s if SIP is still not connected.
    m_Timer->start(WaitMs);
    if (isReadyOrNotNeeded(m_CallReady) && isReadyOrNotNeeded(m_ChatReady) && isReadyOrNotNeeded(m_RoomReady)) {
        // The watched connections are dropped before emitting, so later state changes cannot
        // re-enter tryStart.
        stopWaiting();
        m_Finished = true;
        LOG_INFO() << "Room link: starting the room " << m_Chat;
        emit createMyRoomSession(m_Call, m_Chat, m_WebCollab);
    }
}

void TavoUrlHandler::stopWaiting()
{
    // Drops every connection from each watched object to this handler; watched objects that were
    // already destroyed are skipped.
    for (const QPointer<QObject>& watched : qAsConst(m_Watched)) {
        if (watched)
            disconnect(watched.data(), nullptr, this, nullptr);
    }
    m_Watched.clear();
    m_Timer->stop();
}

void TavoUrlHandler::onStateChanged(const Vyx::Sessions::SubSession* subSession, Vyx::Sessions::SubSession::State state)
{
    if (!subSession || m_Finished)
        return;
    LOG_INFO() << subSession->getName() << " (" << subSession->getType()
               << ") in state: " << Vyx::Sessions::SubSession::sessionStateToString(state);
    const bool ready = state == Vyx::Sessions::SubSession::Connected;
    // Only a registered part (one with a valid readiness value) is updated. A change on any other
    // sub-session still leads to a retry below.
    if (subSession->getType() == Vyx::Sessions::SubSession::Sip && m_CallReady.isValid())
        m_CallReady = ready;
    else if (subSession->getType() == Vyx::Sessions::SubSession::Xmpp && m_ChatReady.isValid())
        m_ChatReady = ready;
    tryStart();
}

void TavoUrlHandler::onMyRoomReady()
{
    LOG_INFO() << "Room link: my room ready (" << (sender() ? sender()->objectName() : QString()) << ")";
    m_RoomReady = true;
    tryStart();
}

bool TavoUrlHandler::requestVCard()
{
    // The vCards come from the session's chats controller (the XMPP side).
    Vyx::Controllers::XmppChatController* service = m_Manager ? m_Manager->xmppChatController() : nullptr;
    if (!m_XmppSession || !service)
        return false;
    // Queued delivery means the reply is handled after requestVCard has returned, even when the
    // controller emits it synchronously.
    CONNECT5(service, &Vyx::Controllers::XmppChatController::vCardReceived, this, &TavoUrlHandler::vCardReceived,
             Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
    // The result tells initialize whether to fall back to retrying on XMPP connect.
    return service->requestVCard(m_ContactJid, false);
}

void TavoUrlHandler::vCardReceived(const QString& jid, const QString& conferenceChat)
{
    // Replies for other contacts are ignored; jids match without regard to letter case.
    if (m_Finished || jid.compare(m_ContactJid, Qt::CaseInsensitive) != 0 || m_ContactJid.isEmpty())
        return;
    // An unreadable value gives an empty chat. tryStart then returns early, so this reply leads
    // neither to a room nor to a failure box.
    m_Chat = vCardConferenceChat(conferenceChat);
    LOG_INFO() << "m_Chat: " << m_Chat;
    // initialize skipped XMPP when both chat and webcollab were empty, so XMPP is registered here
    // only if it is not registered already.
    if (!m_Chat.isEmpty() && m_Manager && !m_ChatReady.isValid())
        addSubsession(m_Manager->xmppSession(), &m_ChatReady);
    tryStart();
    // Only the first matching reply is used. Disconnecting from the sender stops later vCards from
    // changing m_Chat.
    if (sender())
        disconnect(sender(), nullptr, this, nullptr);
}

void TavoUrlHandler::onTimeout()
{
    if (m_Finished)
        return;
    stopWaiting();
    m_Finished = true;
    // The room's owner: the link's owner, else the user part of the chat address.
    QString owner = m_ContactJid;
    if (owner.isEmpty()) {
        const int at = m_Chat.indexOf(QLatin1Char('@'));
        owner = at > 0 ? m_Chat.left(at) : QString();
    }
    QString name = owner.isEmpty() ? m_Chat : owner;
    if (m_Contacts && !owner.isEmpty()) {
        // A room's owner is a user of the signed-in account's domain.
        const QString domain = m_Manager ? m_Manager->getUsername().section(QLatin1Char('@'), 1) : QString();
        const QString address
            = owner.contains(QLatin1Char('@')) || domain.isEmpty() ? owner : owner + QLatin1Char('@') + domain;
        Vyx::Contacts::ContactPtr contact = m_Contacts->getContactByAddress(address, false, false);
        // An unknown or unnamed contact leaves the owner (or the chat address) as the shown name.
        if (contact && !contact->getName().isEmpty())
            name = contact->getName();
    }
    LOG_WARNING() << "Room link: the room of " << name << " was not ready in time";
    Dialogs::MessageWindow::information(m_Windows, tr("Failed to Join Room"),
                                        tr("Failed to join %1's room due to network connection issues. Please try "
                                           "again after the connection is restored")
                                            .arg(name),
                                        false);
    // Emitted after the failure box has been requested; m_Finished is already set, so no further
    // signal handling follows.
    emit failed(name);
}

} // namespace Utils
