#include "FileTransferController.h"

#include <Hyl/Core/Logging/Log.h>

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace Vyx {
namespace Controllers {

using Data::FTAdapter;

namespace {
constexpr qint64 kMaxFileSize = 64 * 1024 * 1024;
}

FileTransferController::FileTransferController(QObject* parent)
    : Backend::AreaController(QStringLiteral("files"), parent)
{}

FileTransferController::~FileTransferController()
{
    // Unfinished files are not left behind.
    for (auto it = m_Receiving.begin(); it != m_Receiving.end(); ++it) {
        if (it->file)
            it->file->remove();
    }
}

QString FileTransferController::key(const QString& peer)
{
    QString address = peer.trimmed().toLower();
    if (address.startsWith(QLatin1String("sip:")))
        address = address.mid(4);
    return address;
}

Models::FTModel* FileTransferController::getCreateFTModel(const QString& peer)
{
    const QString k = key(peer);
    if (k.isEmpty())
        return nullptr;
    Models::FTModel*& model = m_Models[k];
    if (!model) {
        model = new Models::FTModel(peer, this);
        QPointer<FileTransferController> self(this);
        model->setAnswer([self](FTAdapter* transfer, bool accept) {
            if (self)
                self->answer(transfer, accept);
        });
    }
    return model;
}

QString FileTransferController::defaultFolder()
{
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    return downloads.isEmpty() ? QDir::homePath() : downloads;
}

QString FileTransferController::safeFileName(const QString& suggested)
{
    QString name;
    for (const QChar c : suggested) {
        if (c.unicode() >= 0x20 && c.unicode() != 0x7F && !(c.unicode() >= 0x80 && c.unicode() <= 0x9F))
            name.append(c);
    }
    // Either separator ends a folder part: only the last part is the name.
    name = name.section(QLatin1Char('/'), -1).section(QLatin1Char('\\'), -1).trimmed();
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    if (name.size() > 200)
        name = name.right(200);
    return name.isEmpty() ? QStringLiteral("received file") : name;
}

QString FileTransferController::uniquePath(const QString& folder, const QString& name)
{
    const QDir dir(folder);
    QString path = dir.filePath(name);
    const QFileInfo info(name);
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    for (int i = 1; QFileInfo::exists(path) || QFileInfo::exists(path + QStringLiteral(".part")); ++i)
        path = dir.filePath(QStringLiteral("%1 (%2)%3").arg(base).arg(i).arg(suffix));
    return path;
}

bool FileTransferController::sendFile(const QString& peer, const QString& path, QString* reason)
{
    auto fail = [&](const QString& why) {
        LOG_WARNING() << "File " << path << " not sent to " << peer << ": " << why;
        if (reason)
            *reason = why;
        return false;
    };
    if (!channel())
        return fail(QStringLiteral("not signed in"));
    QFile file(path);
    const QFileInfo info(path);
    if (!info.isFile())
        return fail(QStringLiteral("not a file"));
    if (info.size() > kMaxFileSize)
        return fail(QStringLiteral("larger than 64 MiB"));
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    const QByteArray data = file.readAll();
    const QString name = info.fileName();
    QPointer<FileTransferController> self(this);
    channel()->request(area(), QStringLiteral("offer"), QString(),
                       {{QStringLiteral("to"), peer}, {QStringLiteral("name"), name}, {QStringLiteral("data"), data}},
                       this, [self, peer, path, name, size = data.size()](const Backend::Reply& reply) {
                           if (!self)
                               return;
                           if (!reply.success) {
                               LOG_WARNING() << "File " << path << " not offered: " << reply.error;
                               emit self->transferFailed(peer, name, reply.error);
                               return;
                           }
                           const QString id = reply.data.value(QStringLiteral("id")).toString();
                           auto* transfer = new FTAdapter(id, self);
                           transfer->setFileName(name);
                           transfer->setLocalFilePath(path);
                           transfer->setFileSize(size);
                           transfer->setDirection(FTAdapter::Outgoing);
                           transfer->setPeerId(peer);
                           transfer->setSenderId(QString());
                           transfer->setTime(QDateTime::currentDateTime());
                           transfer->setState(FTAdapter::Offered);
                           QPointer<FileTransferController> guard(self);
                           transfer->setCanceller([guard](FTAdapter* ft, bool) {
                               if (guard)
                                   guard->decline(ft);
                           });
                           self->m_Transfers.insert(id, transfer);
                           self->getCreateFTModel(peer)->add(transfer);
                       });
    return true;
}

void FileTransferController::answer(FTAdapter* transfer, bool accept)
{
    if (!transfer)
        return;
    if (!accept) {
        decline(transfer);
        return;
    }
    if (transfer->getDirection() != FTAdapter::Incoming || transfer->getState() != FTAdapter::WaitingForUs)
        return;
    if (!m_Chooser) {
        this->accept(transfer, defaultFolder());
        return;
    }
    QPointer<FileTransferController> self(this);
    QPointer<FTAdapter> guarded(transfer);
    m_Chooser(transfer, [self, guarded](const QString& folder) {
        if (!self || !guarded)
            return;
        if (folder.isEmpty())
            self->decline(guarded);
        else
            self->accept(guarded, folder);
    });
}

void FileTransferController::accept(FTAdapter* transfer, const QString& folder)
{
    if (!transfer || !channel() || transfer->getState() != FTAdapter::WaitingForUs
        || m_Receiving.contains(transfer->getId()))
        return;
    const QString path = uniquePath(folder, transfer->getFileName());
    Receiving receiving;
    receiving.file = std::make_shared<QFile>(path + QStringLiteral(".part"));
    receiving.finalPath = path;
    if (!receiving.file->open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        LOG_WARNING() << "Cannot write " << receiving.file->fileName() << ": " << receiving.file->errorString();
        transfer->setState(FTAdapter::Failed);
        channel()->request(area(), QStringLiteral("cancel"), transfer->getId());
        return;
    }
    transfer->setState(FTAdapter::Accepted);
    m_Receiving.insert(transfer->getId(), std::move(receiving));
    channel()->request(area(), QStringLiteral("accept"), transfer->getId());
}

void FileTransferController::decline(FTAdapter* transfer)
{
    if (!transfer || !channel())
        return;
    switch (transfer->getState()) {
    case FTAdapter::Sent:
    case FTAdapter::Received:
    case FTAdapter::Cancelled:
    case FTAdapter::Failed: return;
    default: break;
    }
    channel()->request(
        area(), transfer->getState() == FTAdapter::WaitingForUs ? QStringLiteral("decline") : QStringLiteral("cancel"),
        transfer->getId());
}

void FileTransferController::finishReceiving(FTAdapter* transfer, bool complete)
{
    auto it = m_Receiving.find(transfer->getId());
    if (it == m_Receiving.end())
        return;
    QFile* file = it->file.get();
    bool ok = complete && file->flush() && file->size() == transfer->getFileSize();
    file->close();
    if (ok) {
        ok = file->rename(it->finalPath);
        if (!ok)
            LOG_WARNING() << "Cannot name the received file " << it->finalPath << ": " << file->errorString();
    } else {
        file->remove();
    }
    if (ok)
        transfer->setLocalFilePath(it->finalPath);
    m_Receiving.erase(it);
    transfer->setState(ok ? FTAdapter::Received : (complete ? FTAdapter::Failed : FTAdapter::Cancelled));
}

void FileTransferController::handleEvent(const Backend::Event& event)
{
    if (event.kind == QLatin1String("offer")) {
        const QString from = event.data.value(QStringLiteral("from")).toString();
        if (event.objectId.isEmpty() || from.isEmpty() || m_Transfers.contains(event.objectId))
            return;
        auto* transfer = new FTAdapter(event.objectId, this);
        transfer->setFileName(safeFileName(event.data.value(QStringLiteral("name")).toString()));
        transfer->setFileSize(qMax<qint64>(0, event.data.value(QStringLiteral("size")).toLongLong()));
        transfer->setDirection(FTAdapter::Incoming);
        transfer->setPeerId(from);
        transfer->setSenderId(from);
        transfer->setTime(QDateTime::currentDateTime());
        transfer->setState(FTAdapter::WaitingForUs);
        QPointer<FileTransferController> self(this);
        transfer->setCanceller([self](FTAdapter* ft, bool) {
            if (self)
                self->decline(ft);
        });
        m_Transfers.insert(event.objectId, transfer);
        getCreateFTModel(from)->add(transfer);
        emit incomingTransfer(transfer);
        return;
    }
    FTAdapter* transfer = m_Transfers.value(event.objectId);
    if (!transfer)
        return;
    if (event.kind == QLatin1String("data")) {
        auto it = m_Receiving.find(event.objectId);
        if (it == m_Receiving.end())
            return;
        const QByteArray chunk = event.data.value(QStringLiteral("chunk")).toByteArray();
        const qint64 offset = event.data.value(QStringLiteral("offset")).toLongLong();
        if (offset != it->file->pos() || it->file->pos() + chunk.size() > transfer->getFileSize()
            || it->file->write(chunk) != chunk.size()) {
            LOG_WARNING() << "File " << it->finalPath << " not received: " << it->file->errorString();
            channel()->request(area(), QStringLiteral("cancel"), event.objectId);
            finishReceiving(transfer, true);
            return;
        }
        transfer->setBytesDone(it->file->pos());
    } else if (event.kind == QLatin1String("progress")) {
        transfer->setBytesDone(event.data.value(QStringLiteral("bytes")).toLongLong());
    } else if (event.kind == QLatin1String("state")) {
        const int state = event.data.value(QStringLiteral("state")).toInt();
        if (state == FTAdapter::Received)
            finishReceiving(transfer, true);
        else if (state == FTAdapter::Cancelled && m_Receiving.contains(event.objectId))
            finishReceiving(transfer, false);
        else if (state == FTAdapter::Running || state == FTAdapter::Sent || state == FTAdapter::Cancelled)
            transfer->setState(FTAdapter::State(state));
    }
}

} // namespace Controllers
} // namespace Vyx
