/*
 * Feeds the debug console with the XMPP traffic of a session's chat and presence areas, and lets a
 * developer inject stanzas in either direction. At construction it picks one source: either the
 * raw stanzas of a routed channel that reports them, or the channel's requests and events rendered
 * as stanzas by XmppStanzas. Injected XML is parsed and checked as a whole batch. Sent stanzas
 * become channel requests, and received ones become events handed to the area controllers. Every
 * row goes out through logMessage, and nothing is rendered while that signal has no receiver.
 */
#include <Vyx/Controllers/XmppDebugStream.h>

#include <Vyx/Backend/Channel.h>
#include <Vyx/Backend/Keys.h>
#include <Vyx/Backend/RoutedChannel.h>
#include <Vyx/Backend/Vocabulary/Chats.h>
#include <Vyx/Backend/Vocabulary/Presence.h>
#include <Vyx/Controllers/XmppStanzas.h>

#include <Hyl/Core/Logging/Log.h>

#include <QDateTime>
#include <QMetaMethod>

namespace Vyx::Controllers {

namespace {
namespace ChatsWords = Backend::Vocabulary::Chats;
namespace PresenceWords = Backend::Vocabulary::Presence;
using XmppStanzas::Stanza;
} // namespace

XmppDebugStream::XmppDebugStream(Backend::Channel* channel, const QString& ownJid, QObject* parent)
    : QObject(parent)
    , m_Channel(channel)
    , m_OwnJid(ownJid)
{
    // Without a channel no traffic is shown, but the emulate slots still parse their input and log
    // warning rows.
    if (!channel)
        return;
    // A back end that tells its real stanzas shows those; otherwise the
    // areas' words stand for them.
    auto* routed = qobject_cast<Backend::RoutedChannel*>(channel);
    if (routed && routed->tellsTraffic()) {
        CONNECT4(routed, &Backend::RoutedChannel::traffic, this, ([this](bool sent, const QString& text) {
                     if (listened())
                         emit logMessage(sent ? SentMessage : ReceivedMessage, text);
                 }));
        // Returning here leaves the request and event handlers unconnected, so each stanza shows
        // once, not both raw and rendered.
        return;
    }
    CONNECT4(channel, &Backend::Channel::requested, this, &XmppDebugStream::onRequested);
    CONNECT4(channel, &Backend::Channel::eventReceived, this, &XmppDebugStream::onEvent);
}

XmppDebugStream::~XmppDebugStream() = default;

QString XmppDebugStream::sessionOf(const QString& from)
{
    // Only the part before the first '/' is kept, and it is lowercased, so every resource of one
    // address maps to one session: "A/b" gives "xmpp-debug:a".
    return QStringLiteral("xmpp-debug:") + from.section(QLatin1Char('/'), 0, 0).toLower();
}

bool XmppDebugStream::listened() const
{
    // The signal's meta method is looked up once; isSignalConnected is then a cheap test that lets
    // rendering be skipped when no console listens.
    static const QMetaMethod signal = QMetaMethod::fromSignal(&XmppDebugStream::logMessage);
    return isSignalConnected(signal);
}

void XmppDebugStream::log(int type, const QString& text)
{
    if (listened())
        emit logMessage(type, text);
}

void XmppDebugStream::onRequested(const Backend::Request& request)
{
    if (!listened())
        return;
    // A request whose rendering is empty gives no row.
    const QString stanza = XmppStanzas::renderRequest(request, m_OwnJid);
    if (!stanza.isEmpty())
        emit logMessage(SentMessage, stanza);
}

void XmppDebugStream::onEvent(const Backend::Event& event)
{
    if (!listened())
        return;
    const QString stanza = XmppStanzas::renderEvent(event, m_OwnJid);
    if (!stanza.isEmpty())
        emit logMessage(ReceivedMessage, stanza);
}

void XmppDebugStream::emulateSentData(const QString& xml)
{
    const XmppStanzas::Parsed parsed = XmppStanzas::parse(xml);
    if (!parsed.error.isEmpty()) {
        LOG_WARNING() << "XMPP debug stream: refused to send: " << parsed.error;
        log(WarningMessage, QStringLiteral("Not sent: ") + parsed.error);
        return;
    }
    if (!m_Channel) {
        log(WarningMessage, QStringLiteral("Not sent: the session has no connection"));
        return;
    }
    // Every stanza is checked before the first goes.
    for (const Stanza& stanza : parsed.stanzas) {
        QString why;
        // A message needs a "to" address and either a body or a chat state. A presence needs a
        // type and show that stateOf maps to a non-negative state. One failing stanza stops the
        // whole batch, so nothing is sent.
        if (stanza.kind == Stanza::Message && stanza.to.isEmpty())
            why = QStringLiteral("a message needs a \"to\" address");
        else if (stanza.kind == Stanza::Message && stanza.body.isEmpty() && stanza.chatState.isEmpty())
            why = QStringLiteral("a message needs a body or a chat state");
        else if (stanza.kind == Stanza::Presence && XmppStanzas::stateOf(stanza) < 0)
            why = QStringLiteral("a presence of type \"%1\" or show \"%2\" is not supported")
                      .arg(stanza.type.left(32), stanza.show.left(32));
        if (!why.isEmpty()) {
            log(WarningMessage, QStringLiteral("Not sent: ") + why);
            return;
        }
    }
    for (const Stanza& stanza : parsed.stanzas) {
        if (stanza.kind == Stanza::Presence) {
            // A presence becomes a manual state publish. A status request follows only when the
            // status is not null, so an empty but non-null status is still sent.
            m_Channel->request(
                PresenceWords::Area, PresenceWords::Verb::Publish, QString(),
                {{PresenceWords::Field::State, XmppStanzas::stateOf(stanza)}, {PresenceWords::Field::Manual, true}});
            if (!stanza.status.isNull())
                m_Channel->request(PresenceWords::Area, PresenceWords::Verb::SetStatusText, QString(),
                                   {{Backend::Keys::Text, stanza.status}});
        } else if (stanza.type == QLatin1String("groupchat")) {
            // A groupchat goes to the room named by "to"; one with only a chat state sends
            // nothing.
            if (!stanza.body.isEmpty())
                m_Channel->request(ChatsWords::Area, ChatsWords::Verb::RoomSend, stanza.to,
                                   {{Backend::Keys::Text, stanza.body}});
        } else if (!stanza.body.isEmpty()) {
            m_Channel->request(ChatsWords::Area, ChatsWords::Verb::Send, QString(),
                               {{ChatsWords::Field::To, stanza.to}, {Backend::Keys::Text, stanza.body}});
        } else {
            // Reached only with an empty body and a chat state: "composing" means typing, and any
            // other state means not typing.
            m_Channel->request(ChatsWords::Area, ChatsWords::Verb::Typing, QString(),
                               {{ChatsWords::Field::To, stanza.to},
                                {ChatsWords::Field::Typing, stanza.chatState == QLatin1String("composing")}});
        }
    }
}

void XmppDebugStream::emulateReceivedData(const QString& xml)
{
    const XmppStanzas::Parsed parsed = XmppStanzas::parse(xml);
    if (!parsed.error.isEmpty()) {
        LOG_WARNING() << "XMPP debug stream: refused to receive: " << parsed.error;
        log(WarningMessage, QStringLiteral("Not received: ") + parsed.error);
        return;
    }
    // Every event is built before any is delivered, so a bad stanza later in the text stops the
    // whole batch before a controller sees one.
    QList<Backend::Event> events;
    for (const Stanza& stanza : parsed.stanzas) {
        if (stanza.from.isEmpty()) {
            log(WarningMessage, QStringLiteral("Not received: a stanza needs a \"from\" address"));
            return;
        }
        Backend::Event event;
        if (stanza.kind == Stanza::Presence) {
            const int state = XmppStanzas::stateOf(stanza);
            if (state < 0) {
                log(WarningMessage, QStringLiteral("Not received: a presence of this type or show is not supported"));
                return;
            }
            // A contact's presence: "from" is the contact's id.
            event = {PresenceWords::Area,
                     PresenceWords::Event::Changed,
                     stanza.from,
                     {{PresenceWords::Field::State, state}, {PresenceWords::Field::Status, stanza.status}}};
        } else if (!stanza.body.isEmpty()) {
            // A stanza without an id gets "debug-N" from the counter m_Received, which counts only
            // such id-less messages.
            const QString session = sessionOf(stanza.from);
            event
                = {ChatsWords::Area,
                   ChatsWords::Event::Message,
                   session,
                   {{Backend::Keys::Session, session},
                    {Backend::Keys::Peer, stanza.from},
                    {Backend::Keys::From, stanza.from},
                    {Backend::Keys::Text, stanza.body},
                    {Backend::Keys::Id, stanza.id.isEmpty() ? QStringLiteral("debug-%1").arg(++m_Received) : stanza.id},
                    {Backend::Keys::Time, QDateTime::currentMSecsSinceEpoch()}}};
        } else if (!stanza.chatState.isEmpty()) {
            // A stanza with only a chat state becomes a typing event for the sender's session.
            event = {ChatsWords::Area,
                     ChatsWords::Event::Typing,
                     QString(),
                     {{Backend::Keys::Session, sessionOf(stanza.from)},
                      {Backend::Keys::From, stanza.from},
                      {ChatsWords::Field::Typing, stanza.chatState == QLatin1String("composing")}}};
        } else {
            log(WarningMessage, QStringLiteral("Not received: a message needs a body or a chat state"));
            return;
        }
        events.append(event);
    }
    for (const Backend::Event& event : qAsConst(events)) {
        // Each event is logged as received before its area's controller gets it. An area without a
        // controller only gets a warning row, and the remaining events still go.
        log(ReceivedMessage, XmppStanzas::renderEvent(event, m_OwnJid));
        // m_Channel is a QPointer, so a channel deleted since construction reads as null here and
        // each event gets a warning row.
        Backend::AreaController* controller = m_Channel ? m_Channel->controller(event.area) : nullptr;
        if (controller)
            controller->handleEvent(event);
        else
            log(WarningMessage, QStringLiteral("Not received: the session has no %1 area").arg(event.area));
    }
}

void XmppDebugStream::emulateScriptedData(const QString& name, const QString& content)
{
    // The name is cut to 256 characters for the log rows only.
    const QString shown = name.left(256);
    const XmppStanzas::Parsed parsed = XmppStanzas::parse(content);
    if (!parsed.error.isEmpty()) {
        LOG_WARNING() << "XMPP debug stream: script " << shown << " refused: " << parsed.error;
        log(WarningMessage, QStringLiteral("Script %1 not run: %2").arg(shown, parsed.error));
        return;
    }
    log(InformationMessage, QStringLiteral("Running script %1: %2 stanza(s)").arg(shown).arg(parsed.stanzas.size()));
    // The content is parsed here only to count its stanzas. emulateSentData parses it again and
    // does the real checks, so a script always runs as sent data.
    emulateSentData(content);
}

} // namespace Vyx::Controllers
