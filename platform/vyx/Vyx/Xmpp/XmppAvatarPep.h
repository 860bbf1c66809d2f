#pragma once

#include <QByteArray>
#include <QHash>
#include <QSize>
#include <QString>

#include <QXmppClientExtension.h>

namespace Vyx {
namespace Xmpp {

// The avatars people publish on their own accounts (user avatar: a
// metadata node naming the picture by the SHA-1 of its bytes, and a data
// node holding them). Added to the client before it signs in, so that its
// capabilities ask the server for the contacts' metadata (the server then
// sends each contact's current one, and every change). Reads the metadata
// notices and the answers to requestData(); publishes and clears the
// user's own. Tells, never decides: what is shown is XmppPhotos' choice.
class XmppAvatarPep : public QXmppClientExtension
{
    Q_OBJECT

public:
    static const QString DataNode;
    static const QString MetadataNode;
    // Longest base64 text of a picture's data read (1 MiB of bytes, with
    // room for line breaks); a longer one is refused undecoded.
    static constexpr int MaxDataText = 1024 * 1024 / 3 * 4 + 4 + 64 * 1024;

    XmppAvatarPep() = default;

    QStringList discoveryFeatures() const override;
    bool handleStanza(const QDomElement& stanza) override;

    // Asks `bareJid`'s data node for the picture `hash`; dataReceived tells.
    void requestData(const QString& bareJid, const QString& hash);
    // Publishes the user's picture (data first, then the metadata that
    // points at it); an empty `bytes` publishes the metadata "no picture".
    void publish(const QByteArray& bytes, const QString& mimeType, const QSize& size);

signals:
    // A contact's metadata: the picture `hash` of `bytes` bytes and that
    // MIME type; an empty hash when the contact shows no picture.
    void metadataReceived(const QString& bareJid, const QString& hash, const QString& mimeType, qint64 bytes);
    // The answer to requestData: the bytes, or why there are none.
    void dataReceived(const QString& bareJid, const QString& hash, const QByteArray& bytes, const QString& error);

protected:
    void setClient(QXmppClient* client) override;

private:
    bool handleEvent(const QDomElement& message);
    void handleData(const QString& bareJid, const QString& hash, const QDomElement& iq);

    struct Asked
    {
        QString jid;
        QString hash;
    };
    QHash<QString, Asked> m_Asked; // by the IQ's id
};

} // namespace Xmpp
} // namespace Vyx
