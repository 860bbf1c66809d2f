/*
 * Relays file transfers between accounts' sessions, keeping each one in m_Transfers under a
 * "file-N" id drawn from the ever-growing m_Next counter. An offer stores the bytes and tells the
 * receiver's sessions. Accept marks the transfer running and schedules sendChunk, which sends one
 * slice to the receiver and progress to the sender, then posts itself again until the data runs
 * out. Decline or cancel ends it early. Ended transfers stay in the map with over set and their
 * data cleared, so later requests on them get the "is over" error.
 */
#include "FilesArea.h"

#include <Vyx/Service/Areas/CallsArea.h>
#include <Vyx/Service/Connection.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Backend/Vocabulary/Files.h>
#include <Vyx/Backend/Keys.h>

namespace FilesWords = Vyx::Backend::Vocabulary::Files;

namespace Vyx {
namespace Service {

namespace {
const QString Files = FilesWords::Area;
}

FilesArea::FilesArea(Service* service)
    : AreaHandler(service)
{}

FilesArea::~FilesArea() = default;

// Sends the event to every open connection of the account; if none is open, nothing is sent.
void FilesArea::sendTo(const QString& account, const QString& id, const QString& kind, const QVariantMap& data)
{
    for (Connection* connection : service()->openConnections(account))
        connection->send(Backend::Event{Files, kind, id, data});
}

void FilesArea::sendToBoth(const QString& id, const QString& kind, const QVariantMap& data)
{
    const Transfer transfer = m_Transfers.value(id);
    sendTo(transfer.from, id, kind, data);
    // When sender and receiver are the same account, each session gets the event once, not twice.
    if (transfer.to != transfer.from)
        sendTo(transfer.to, id, kind, data);
}

// Each call sends the slice at offset and computes next as offset plus the slice's size. If
// ChunkSize were 256, a 600-byte file would go out at offsets 0, 256 and 512, and the third call
// would end the transfer.
void FilesArea::sendChunk(const QString& id, int offset)
{
    auto it = m_Transfers.find(id);
    // A decline or cancel that arrives between posted calls sets over, and the remaining chain
    // stops here.
    if (it == m_Transfers.end() || it->over)
        return;
    const QByteArray chunk = it->data.mid(offset, ChunkSize);
    sendTo(it->to, id, FilesWords::Event::Data,
           {{FilesWords::Field::Offset, offset}, {FilesWords::Field::Chunk, chunk}});
    const int next = offset + chunk.size();
    sendTo(it->from, id, FilesWords::Event::Progress, {{FilesWords::Field::Bytes, next}});
    if (next < it->data.size()) {
        // Posting each slice with delay 0, instead of looping, lets other requests such as a
        // cancel be handled between slices.
        service()->scheduler()->post(0, service(), [this, id, next] { sendChunk(id, next); });
        return;
    }
    it->over = true;
    it->data.clear();
    sendTo(it->from, id, FilesWords::Event::State, {{FilesWords::Field::State, 7}});
    sendTo(it->to, id, FilesWords::Event::State, {{FilesWords::Field::State, 19}});
}

QStringList FilesArea::forbiddenTypes(const QString& account) const
{
    const DemoData& data = service()->data();
    QVariant value = data.configuration.value(FilesWords::ForbiddenExtensionsValue);
    // The account's own configuration value overrides the service-wide one; an unknown account
    // keeps the global value.
    if (const Account* sender = data.findAccount(account))
        value = sender->configuration.value(FilesWords::ForbiddenExtensionsValue, value);
    return FilesWords::forbiddenExtensions(value.toString());
}

FilesArea* FilesArea::of(Service* service)
{
    // Null when there is no service or the handler registered for the area is not a FilesArea.
    return service ? dynamic_cast<FilesArea*>(service->handler(Files)) : nullptr;
}

QString FilesArea::offerFrom(Service* service, Connection* connection, const QString& fromAddress, const QString& name,
                             int size)
{
    FilesArea* area = of(service);
    const QString from = fromAddress.trimmed();
    // Any refusal returns an empty id. The name's length is checked untrimmed, so surrounding
    // spaces count toward MaxOfferedNameLength.
    if (!area || !connection || from.isEmpty() || name.trimmed().isEmpty() || name.size() > MaxOfferedNameLength
        || size < 0 || size > MaxFileSize)
        return QString();
    const QString id = QStringLiteral("file-%1").arg(++area->m_Next);
    Transfer transfer;
    // The sender's side is nobody's here unless its account is signed in.
    transfer.from = CallsArea::accountOf(from);
    transfer.to = connection->accountName().toLower();
    transfer.fromAddress = from;
    transfer.name = name;
    transfer.data.resize(size);
    // Filler bytes repeat the alphabet: a 30-byte offer holds a to z, then abcd.
    for (int i = 0; i < size; ++i)
        transfer.data[i] = char('a' + i % 26);
    area->m_Transfers.insert(id, transfer);
    // This offer goes only to the given connection, not to all of the account's sessions.
    connection->send(Backend::Event{
        Files,
        FilesWords::Event::Offer,
        id,
        {{Backend::Keys::From, from}, {FilesWords::Field::Name, name}, {FilesWords::Field::Size, qint64(size)}}});
    return id;
}

Backend::Reply FilesArea::handle(Connection* from, const Backend::Request& request)
{
    // The account name is lower-cased so that it compares equal to the stored from and to fields.
    const QString account = from->accountName().toLower();
    if (request.verb == FilesWords::Verb::Offer) {
        const QString to = request.arguments.value(FilesWords::Field::To).toString().trimmed();
        const QString name = request.arguments.value(FilesWords::Field::Name).toString();
        const QByteArray data = request.arguments.value(FilesWords::Field::Data).toByteArray();
        if (to.isEmpty() || name.isEmpty())
            return error(request, QStringLiteral("a file offer needs an address and a name"));
        if (data.size() > MaxFileSize)
            return error(request, QStringLiteral("the file is larger than %1 bytes").arg(MaxFileSize));
        if (FilesWords::isForbiddenName(name, forbiddenTypes(account)))
            return error(request, FilesWords::Error::ForbiddenExtension);
        const QString callee = CallsArea::accountOf(to);
        // The offer is refused when the address maps to no account, to the sender's own account,
        // or to an account with no open session.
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
        sendTo(callee, id, FilesWords::Event::Offer,
               {{Backend::Keys::From, transfer.fromAddress},
                {FilesWords::Field::Name, name},
                {FilesWords::Field::Size, qint64(data.size())}});
        return ok(request, {{Backend::Keys::Id, id}});
    }
    // Every other verb names an existing transfer, and only its sender or receiver account may act
    // on it.
    auto it = m_Transfers.find(request.target);
    if (it == m_Transfers.end() || (it->from != account && it->to != account))
        return error(request, QStringLiteral("no file transfer \"%1\"").arg(request.target));
    if (it->over)
        return error(request, QStringLiteral("the file transfer \"%1\" is over").arg(request.target));
    const QString id = request.target;
    if (request.verb == FilesWords::Verb::Accept) {
        // The running flag blocks a second accept, which would start a second chain of chunks.
        if (it->to != account || it->running)
            return error(request, QStringLiteral("only its receiver accepts a file transfer, once"));
        it->running = true;
        sendToBoth(id, FilesWords::Event::State, {{FilesWords::Field::State, 6}});
        service()->scheduler()->post(0, service(), [this, id] { sendChunk(id, 0); });
        return ok(request);
    }
    // Either side may end the transfer, even while it is running; chunks already posted then stop
    // at the over check.
    if (request.verb == FilesWords::Verb::Decline || request.verb == FilesWords::Verb::Cancel) {
        it->over = true;
        it->data.clear();
        sendToBoth(id, FilesWords::Event::State, {{FilesWords::Field::State, 8}});
        return ok(request);
    }
    return error(request, QStringLiteral("files: unknown verb \"%1\"").arg(request.verb));
}

} // namespace Service
} // namespace Vyx
