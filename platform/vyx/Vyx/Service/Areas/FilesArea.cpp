#include "FilesArea.h"

#include <Vyx/Service/Areas/CallsArea.h>
#include <Vyx/Service/Connection.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Service.h>

namespace Vyx {
namespace Service {

namespace {
const QString Files = QStringLiteral("files");
}

FilesArea::FilesArea(Service* service)
    : AreaHandler(service)
{}

FilesArea::~FilesArea() = default;

void FilesArea::sendTo(const QString& account, const QString& id, const QString& kind, const QVariantMap& data)
{
    for (Connection* connection : service()->openConnections(account))
        connection->send(Backend::Event{Files, kind, id, data});
}

void FilesArea::sendToBoth(const QString& id, const QString& kind, const QVariantMap& data)
{
    const Transfer transfer = m_Transfers.value(id);
    sendTo(transfer.from, id, kind, data);
    if (transfer.to != transfer.from)
        sendTo(transfer.to, id, kind, data);
}

void FilesArea::sendChunk(const QString& id, int offset)
{
    auto it = m_Transfers.find(id);
    if (it == m_Transfers.end() || it->over)
        return;
    const QByteArray chunk = it->data.mid(offset, ChunkSize);
    sendTo(it->to, id, QStringLiteral("data"), {{QStringLiteral("offset"), offset}, {QStringLiteral("chunk"), chunk}});
    const int next = offset + chunk.size();
    sendTo(it->from, id, QStringLiteral("progress"), {{QStringLiteral("bytes"), next}});
    if (next < it->data.size()) {
        service()->scheduler()->post(0, service(), [this, id, next] { sendChunk(id, next); });
        return;
    }
    it->over = true;
    it->data.clear();
    sendTo(it->from, id, QStringLiteral("state"), {{QStringLiteral("state"), 7}});
    sendTo(it->to, id, QStringLiteral("state"), {{QStringLiteral("state"), 19}});
}

Backend::Reply FilesArea::handle(Connection* from, const Backend::Request& request)
{
    const QString account = from->accountName().toLower();
    if (request.verb == QLatin1String("offer")) {
        const QString to = request.arguments.value(QStringLiteral("to")).toString().trimmed();
        const QString name = request.arguments.value(QStringLiteral("name")).toString();
        const QByteArray data = request.arguments.value(QStringLiteral("data")).toByteArray();
        if (to.isEmpty() || name.isEmpty())
            return error(request, QStringLiteral("a file offer needs an address and a name"));
        if (data.size() > MaxFileSize)
            return error(request, QStringLiteral("the file is larger than %1 bytes").arg(MaxFileSize));
        const QString callee = CallsArea::accountOf(to);
        if (callee.isEmpty() || callee == account || service()->openConnections(callee).isEmpty())
            return error(request, QStringLiteral("%1 cannot receive files now").arg(to));
        const QString id = QStringLiteral("file-%1").arg(++m_Next);
        Transfer transfer;
        transfer.from = account;
        transfer.to = callee;
        transfer.fromAddress = CallsArea::addressOf(account);
        transfer.name = name;
        transfer.data = data;
        m_Transfers.insert(id, transfer);
        sendTo(callee, id, QStringLiteral("offer"),
               {{QStringLiteral("from"), transfer.fromAddress},
                {QStringLiteral("name"), name},
                {QStringLiteral("size"), qint64(data.size())}});
        return ok(request, {{QStringLiteral("id"), id}});
    }
    auto it = m_Transfers.find(request.target);
    if (it == m_Transfers.end() || (it->from != account && it->to != account))
        return error(request, QStringLiteral("no file transfer \"%1\"").arg(request.target));
    if (it->over)
        return error(request, QStringLiteral("the file transfer \"%1\" is over").arg(request.target));
    const QString id = request.target;
    if (request.verb == QLatin1String("accept")) {
        if (it->to != account || it->running)
            return error(request, QStringLiteral("only its receiver accepts a file transfer, once"));
        it->running = true;
        sendToBoth(id, QStringLiteral("state"), {{QStringLiteral("state"), 6}});
        service()->scheduler()->post(0, service(), [this, id] { sendChunk(id, 0); });
        return ok(request);
    }
    if (request.verb == QLatin1String("decline") || request.verb == QLatin1String("cancel")) {
        it->over = true;
        it->data.clear();
        sendToBoth(id, QStringLiteral("state"), {{QStringLiteral("state"), 8}});
        return ok(request);
    }
    return error(request, QStringLiteral("files: unknown verb \"%1\"").arg(request.verb));
}

} // namespace Service
} // namespace Vyx
