#pragma once

#include <QObject>
#include <QPointer>

class QXmppClient;
class QXmppLogger;

namespace Vyx {
namespace Xmpp {

// The stanzas a session's client really sent and received, from the client's
// own logger, for the debug console: each one as `stanza(sent, text)`, with
// every secret hidden (redact). Set on the client before it signs in, so the
// sign-in is told as well.
class XmppTraffic : public QObject
{
    Q_OBJECT

public:
    XmppTraffic(QXmppClient* client, QObject* parent = nullptr);

    // The text with the contents of what may carry a password or what
    // stands for one hidden: the SASL exchange (auth, response, challenge,
    // success), and any password element (the old sign-in, in-band
    // registration and password changes). An element cut off in the text
    // hides all that follows its start.
    static QString redact(const QString& text);
    static const QString Hidden;

signals:
    void stanza(bool sent, const QString& text);

private:
    QXmppLogger* m_Logger = nullptr;
};

} // namespace Xmpp
} // namespace Vyx
