#pragma once

#include <Vyx/Service/AreaHandler.h>

#include <QByteArray>
#include <QHash>
#include <QPointer>
#include <QString>
#include <Vyx/Backend/Vocabulary/Files.h>

namespace Vyx {
namespace Service {

// The area "files": a file offered to a party signed in on this service,
// accepted or declined there, and its bytes carried in chunks to the
// receiving client.
//
// Verbs: "offer" (to, name, data) answers with the transfer's id and sends
// the party "offer" (from, name, size); "accept", "decline" and "cancel"
// name the transfer. Events to both sides: "state" (state: 6 running,
// 7 sent / 19 received, 8 cancelled), "data" (offset, chunk) to the
// receiver only, one chunk per pass of the event loop. An offer of a file
// type that the sender's configuration value 178 lists is refused with
// {error: forbidden-extension}.
class FilesArea : public AreaHandler
{
public:
    explicit FilesArea(Service* service);
    ~FilesArea() override;

    QString area() const override { return Backend::Vocabulary::Files::Area; }
    Backend::Reply handle(Connection* from, const Backend::Request& request) override;

    static constexpr int MaxFileSize = 64 * 1024 * 1024;
    static constexpr int ChunkSize = 64 * 1024;

private:
    struct Transfer
    {
        QString from; // accounts
        QString to;
        QString fromAddress;
        QString name;
        QByteArray data;
        bool running = false;
        bool over = false;
    };

    // The file types the account may not send (configuration value 178).
    QStringList forbiddenTypes(const QString& account) const;
    void sendToBoth(const QString& id, const QString& kind, const QVariantMap& data);
    void sendTo(const QString& account, const QString& id, const QString& kind, const QVariantMap& data);
    void sendChunk(const QString& id, int offset);

    QHash<QString, Transfer> m_Transfers;
    int m_Next = 0;
};

} // namespace Service
} // namespace Vyx
