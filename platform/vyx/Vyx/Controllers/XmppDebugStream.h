#pragma once

#include <Vyx/Backend/Envelope.h>

#include <QObject>
#include <QPointer>
#include <QString>

namespace Vyx {
namespace Backend {
class Channel;
}
namespace Controllers {

// The XMPP traffic of a session's chats and presence for the debug console,
// whichever back end runs: the stanzas a back end really exchanged with its
// server where its channel tells them (RoutedChannel::tellsTraffic, a real
// XMPP server), else every request and event of the two areas on the session's
// channel, rendered as the stanza it stands for (XmppStanzas), is told by
// logMessage() as sent or received; and stanzas typed by a developer
// go in as if the client had sent them (emulateSentData: to the back end) or
// as if the server had (emulateReceivedData: to the client's controllers),
// or a script of stanzas is sent in order (emulateScriptedData). What cannot
// be read, or has no meaning for the areas, is refused as a whole with a
// warning row saying why. Rendering costs nothing while nobody listens.
class XmppDebugStream : public QObject
{
    Q_OBJECT

public:
    // The kinds of rows, numbered as the console reads them.
    enum MessageType {
        DebugMessage = 1,
        InformationMessage = 2,
        WarningMessage = 4,
        ReceivedMessage = 8,
        SentMessage = 16
    };
    Q_ENUM(MessageType)

    XmppDebugStream(Backend::Channel* channel, const QString& ownJid, QObject* parent = nullptr);
    ~XmppDebugStream() override;

    // The session id given to a chat that a received stanza opens.
    static QString sessionOf(const QString& from);

signals:
    void logMessage(int type, const QString& text);

public slots:
    void emulateSentData(const QString& xml);
    void emulateReceivedData(const QString& xml);
    void emulateScriptedData(const QString& name, const QString& content);

private:
    void onRequested(const Backend::Request& request);
    void onEvent(const Backend::Event& event);
    bool listened() const;
    void log(int type, const QString& text);

    QPointer<Backend::Channel> m_Channel;
    QString m_OwnJid;
    // Numbers the received messages that bring no id.
    quint64 m_Received = 0;
};

} // namespace Controllers
} // namespace Vyx
