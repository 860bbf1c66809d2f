/*
 * Sends files to a peer and receives files a peer offers. A send reads the whole file and puts it
 * into one offer request, and the outgoing transfer object is made only once the reply brings an
 * id. A receive starts in handleEvent with an offer event, which registers a transfer in
 * m_Transfers and in the peer's model. answer() then picks a folder, and accept() opens a locked
 * partial file and asks the service to accept. Data events append at the expected offset, and a
 * state event ends the receive through finishReceiving, which checks the size, moves the file to a
 * free final name with place() and sets the end state. m_Receiving holds the open receives by
 * transfer id, and removeStalePartials deletes unlocked partial files that no open receive owns.
 */
#include "FileTransferController.h"

#include <Hyl/Core/Logging/Log.h>

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTextBoundaryFinder>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <Vyx/Backend/Vocabulary/Files.h>
#include <Vyx/Backend/Keys.h>
#include <Vyx/Backend/AddressKey.h>

namespace FilesWords = Vyx::Backend::Vocabulary::Files;

namespace Vyx {
namespace Controllers {

using Data::FTAdapter;

namespace {
// sendFile refuses files above this size (64 MiB) before reading them into memory.
constexpr qint64 kMaxFileSize = 64 * 1024 * 1024;
// The longest file name the usual file systems take, in bytes.
constexpr int kMaxNameBytes = 255;
// A longer "extension" is part of the name, cut like the rest.
constexpr int kMaxExtensionBytes = 32;
// Added to the name of a file while it is received, and used by removeStalePartials to find
// leftovers.
const QLatin1String kPartialSuffix(".tavo-part");

// Counts the UTF-8 bytes of UTF-16 text: one below 0x80, two below 0x800, four for a valid
// surrogate pair (both units consumed), and three otherwise, a lone surrogate included. For
// example "é" gives 2 and an emoji pair gives 4.
int utf8Size(const QStringRef& text)
{
    int bytes = 0;
    for (int i = 0; i < text.size(); ++i) {
        const ushort u = text.at(i).unicode();
        if (u < 0x80)
            bytes += 1;
        else if (u < 0x800)
            bytes += 2;
        else if (QChar::isHighSurrogate(u) && i + 1 < text.size() && QChar::isLowSurrogate(text.at(i + 1).unicode()))
            bytes += 4, ++i;
        else
            bytes += 3;
    }
    return bytes;
}

int utf8Size(const QString& text)
{
    return utf8Size(QStringRef(&text));
}

// Name and extension ("" or ".ext", short and not the whole name).
QPair<QString, QString> splitExtension(const QString& name)
{
    // A dot at 0 (".profile") or no dot gives no extension. "report.pdf" splits as ("report",
    // ".pdf"), and text after the last dot longer than 32 bytes stays in the name.
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0 || utf8Size(name.midRef(dot)) > kMaxExtensionBytes)
        return qMakePair(name, QString());
    return qMakePair(name.left(dot), name.mid(dot));
}

// `base` cut at the end of a character (a whole grapheme: no surrogate pair
// or combining sequence is split) so that it and `tail` take at most
// `maxBytes` of UTF-8, followed by `tail`.
QString fitted(const QString& base, const QString& tail, int maxBytes)
{
    // If `tail` alone exceeds `maxBytes`, the budget is negative, the first grapheme already
    // overflows, and only `tail` is returned.
    const int budget = maxBytes - utf8Size(tail);
    if (utf8Size(base) <= budget)
        return base + tail;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, base);
    int kept = 0;
    int counted = 0;
    int bytes = 0;
    // Walks grapheme boundaries, adding each grapheme's bytes, and stops at the first that
    // overflows. `kept` is the last boundary that still fit. Example: budget 5 and base "abcdéf"
    // give 4 bytes for "abcd", then 6 with "é", so "abcd" is kept. toNextBoundary gives -1 at the
    // end, which ends the loop.
    for (int next = graphemes.toNextBoundary(); next > 0; next = graphemes.toNextBoundary()) {
        // Never between the halves of one character, whatever the finder
        // makes of the characters around them.
        if (next < base.size() && base.at(next).isLowSurrogate() && base.at(next - 1).isHighSurrogate())
            continue;
        bytes += utf8Size(base.midRef(counted, next - counted));
        counted = next;
        if (bytes > budget)
            break;
        kept = next;
    }
    // Trimmed so that a cut does not leave blanks in front of `tail`.
    return base.left(kept).trimmed() + tail;
}

// Not hidden: without the dots (and blanks) a name starts with, and without
// blanks at its end.
QString withoutLeadingDots(const QString& name)
{
    // Example: ".. .notes txt " becomes "notes txt".
    int start = 0;
    while (start < name.size() && (name.at(start) == QLatin1Char('.') || name.at(start).isSpace()))
        ++start;
    return name.mid(start).trimmed();
}

// Whether anything, a dangling link too, has this path.
bool occupied(const QString& path)
{
    struct stat info;
    // lstat does not follow links, so a dangling link counts as taken. Any error other than
    // ENOENT, such as a denied search, also counts as taken, and callers then step on to another
    // name.
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 || errno != ENOENT;
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}
} // namespace

FileTransferController::FileTransferController(QObject* parent)
    : Backend::AreaController(FilesWords::Area, parent)
{
    // The session opens with this controller: what a killed run left in the
    // downloads folder goes, from the event loop, once the opening is done.
    QMetaObject::invokeMethod(
        this, [this] { removeStalePartials(defaultFolder()); }, Qt::QueuedConnection);
}

// The partial files of all receives still open are deleted.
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
    return Backend::addressKey(peer);
}

Models::FTModel* FileTransferController::getCreateFTModel(const QString& peer)
{
    const QString k = key(peer);
    if (k.isEmpty())
        return nullptr;
    // A reference into the map, so a new model is stored under the key in place. The answer
    // callback holds a QPointer and does nothing once the controller is gone.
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
    // writableLocation can be empty; the home folder is used then.
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    return downloads.isEmpty() ? QDir::homePath() : downloads;
}

// Examples: "../../etc/passwd" becomes "passwd", and "..\\x.txt" becomes "x.txt". A name longer
// than 255 bytes is cut before its extension. If nothing is left, the result is "received file".
QString FileTransferController::safeFileName(const QString& suggested)
{
    // Control, format (bidirectional controls, joiners, ...) and line
    // characters go, and halves of a character.
    QString name;
    name.reserve(suggested.size());
    for (int i = 0; i < suggested.size(); ++i) {
        const QChar c = suggested.at(i);
        // A pair whose code point is a format character is dropped whole; other pairs are kept.
        // Lone surrogates reach the switch as Other_Surrogate and are dropped.
        if (c.isHighSurrogate() && i + 1 < suggested.size() && suggested.at(i + 1).isLowSurrogate()) {
            const uint code = QChar::surrogateToUcs4(c, suggested.at(i + 1));
            if (QChar::category(code) != QChar::Other_Format)
                name.append(c).append(suggested.at(i + 1));
            ++i;
            continue;
        }
        switch (c.category()) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Other_Surrogate:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph: break;
        default: name.append(c);
        }
    }
    // Either separator ends a folder part: only the last part is the name.
    name = withoutLeadingDots(name.section(QLatin1Char('/'), -1).section(QLatin1Char('\\'), -1));
    // Stripped again after fitting, because a base cut to nothing leaves only the extension:
    // ".pdf" would become "pdf".
    const QPair<QString, QString> parts = splitExtension(name);
    name = withoutLeadingDots(fitted(parts.first, parts.second, kMaxNameBytes));
    return name.isEmpty() ? QStringLiteral("received file") : name;
}

QString FileTransferController::numberedName(const QString& name, int number)
{
    const QPair<QString, QString> parts = splitExtension(name);
    // Number 0 leaves the name as it is, apart from fitting. Number 2 of "a.txt" gives "a
    // (2).txt", with the base cut so that the whole stays within 255 bytes.
    const QString tail = number > 0 ? QStringLiteral(" (%1)%2").arg(number).arg(parts.second) : parts.second;
    return fitted(parts.first, tail, kMaxNameBytes);
}

QString FileTransferController::partialName(const QString& name)
{
    // The name is cut so that the ASCII suffix, one byte per character, still fits within 255
    // bytes.
    return fitted(name, QString(), kMaxNameBytes - kPartialSuffix.size()) + kPartialSuffix;
}

// Returns how many files were deleted; an empty folder name deletes nothing.
int FileTransferController::removeStalePartials(const QString& folder)
{
    if (folder.isEmpty())
        return 0;
    const QDir dir(folder);
    int removed = 0;
    const QStringList names
        = dir.entryList({QLatin1String("*") + kPartialSuffix}, QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QString& name : names) {
        const QString path = dir.absoluteFilePath(name);
        bool ours = false;
        // Partial files of this controller's own open receives are skipped, compared by absolute
        // path.
        for (const Receiving& receiving : qAsConst(m_Receiving))
            ours = ours || QFileInfo(receiving.file->fileName()).absoluteFilePath() == path;
        if (ours)
            continue;
        const QByteArray encoded = QFile::encodeName(path);
        // O_NOFOLLOW makes a link at the name fail to open, so it is skipped. O_NONBLOCK keeps a
        // FIFO from blocking the open, and fstat then requires a regular file. The lock, if taken,
        // ends at close.
        const int fd = ::open(encoded.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat info;
        // A receive that runs holds its partial file locked; a free one
        // was left by a run that ended without finishing it.
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            if (::unlink(encoded.constData()) == 0) {
                ++removed;
                LOG_INFO() << "Removed the partial file " << path << " of an unfinished receive";
            } else {
                LOG_WARNING() << "Cannot remove the partial file " << path << ": " << systemError(errno);
            }
        }
        ::close(fd);
    }
    return removed;
}

bool FileTransferController::isAcceptedFile(const QString& path) const
{
    // Without a forbidden-types source every file is accepted. Otherwise the file name is checked
    // against the extensions it gives.
    if (!m_ForbiddenTypes)
        return true;
    return !FilesWords::isForbiddenName(QFileInfo(path).fileName(),
                                        FilesWords::forbiddenExtensions(m_ForbiddenTypes()));
}

// Returns true once the offer is sent; the outcome comes later through the reply. A refusal emits
// transferFailed, and a success adds the outgoing transfer to the peer's model.
bool FileTransferController::sendFile(const QString& peer, const QString& path, QString* reason)
{
    // Logs, fills `reason` when given, and yields false, so each check ends in one return.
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
    if (!isAcceptedFile(path))
        return fail(FilesWords::Error::ForbiddenExtension);
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    // The whole file goes into the offer request itself; the size limit above bounds this read.
    const QByteArray data = file.readAll();
    const QString name = info.fileName();
    QPointer<FileTransferController> self(this);
    channel()->request(
        area(), FilesWords::Verb::Offer, QString(),
        {{FilesWords::Field::To, peer}, {FilesWords::Field::Name, name}, {FilesWords::Field::Data, data}}, this,
        [self, peer, path, name, size = data.size()](const Backend::Reply& reply) {
            if (!self)
                return;
            if (!reply.success) {
                LOG_WARNING() << "File " << path << " not offered: " << reply.error;
                emit self->transferFailed(peer, name, reply.error);
                return;
            }
            const QString id = reply.data.value(Backend::Keys::Id).toString();
            // The transfer exists only once the service has named its id, and the controller is
            // its parent. The size comes from the bytes read, not from the earlier stat.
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
            // Cancelling goes through decline, which sends Cancel for any state other than
            // WaitingForUs.
            transfer->setCanceller([guard](FTAdapter* ft, bool) {
                if (guard)
                    guard->decline(ft);
            });
            self->m_Transfers.insert(id, transfer);
            self->getCreateFTModel(peer)->add(transfer);
        });
    return true;
}

// A refusal goes to decline. An accept counts only for an incoming transfer that waits for us.
// Without a chooser the default folder is used; with one, an empty folder declines. Both pointers
// are guarded because the chooser may answer later.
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
    // An id that already receives is ignored, so a second accept never opens another file.
    if (!transfer || !channel() || transfer->getState() != FTAdapter::WaitingForUs
        || m_Receiving.contains(transfer->getId()))
        return;
    // Leftovers are cleared first, because a stale partial at a candidate name would push the new
    // file to a higher number.
    removeStalePartials(folder);
    const QDir dir(folder);
    Receiving receiving;
    receiving.folder = folder;
    receiving.name = transfer->getFileName();
    QString error;
    // The partial file is made new (never through a link), under the first
    // free name; one taken in the meantime steps on to the next.
    for (int number = 0; number < 10000 && !receiving.file; ++number) {
        // The final name must be free, and the partial file goes beside it under the same name
        // plus the suffix.
        const QString finalPath = dir.filePath(numberedName(receiving.name, number));
        if (occupied(finalPath))
            continue;
        auto file = std::make_shared<QFile>(dir.filePath(partialName(QFileInfo(finalPath).fileName())));
        // NewOnly fails when anything exists at the name. If that name turns out taken, the loop
        // tries the next number; another failure, such as denied access or a full disk, stops with
        // its error. The exclusive lock marks the file as live to removeStalePartials.
        if (file->open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            ::flock(file->handle(), LOCK_EX | LOCK_NB);
            receiving.file = file;
            receiving.number = number;
        } else if (!occupied(file->fileName())) {
            error = file->errorString();
            LOG_WARNING() << "Cannot write " << file->fileName() << ": " << error;
            break;
        }
    }
    // After 10000 taken numbers or a write error, the transfer fails with that text and the
    // service is told to cancel.
    if (!receiving.file) {
        transfer->setSaveError(error.isEmpty() ? QStringLiteral("no free file name") : error);
        transfer->setState(FTAdapter::Failed);
        channel()->request(area(), FilesWords::Verb::Cancel, transfer->getId());
        return;
    }
    // The entry is registered before the Accept request, so data events for this id find their
    // file.
    transfer->setState(FTAdapter::Accepted);
    m_Receiving.insert(transfer->getId(), std::move(receiving));
    channel()->request(area(), FilesWords::Verb::Accept, transfer->getId());
}

void FileTransferController::decline(FTAdapter* transfer)
{
    if (!transfer || !channel())
        return;
    // A transfer that already ended gets no request.
    switch (transfer->getState()) {
    case FTAdapter::Sent:
    case FTAdapter::Received:
    case FTAdapter::Cancelled:
    case FTAdapter::Failed: return;
    default: break;
    }
    // An incoming transfer still waiting is declined; any other is cancelled.
    channel()->request(
        area(), transfer->getState() == FTAdapter::WaitingForUs ? FilesWords::Verb::Decline : FilesWords::Verb::Cancel,
        transfer->getId());
}

// Starts at the number accept() found free, since that name may have been taken since. Example: if
// "a.txt" is now taken, "a (1).txt" is tried. renameat2 with RENAME_NOREPLACE moves the file only
// if the name is free, in one step.
QString FileTransferController::place(const Receiving& receiving, QString* error)
{
    const QDir dir(receiving.folder);
    const QByteArray from = QFile::encodeName(receiving.file->fileName());
    for (int number = receiving.number; number < receiving.number + 10000; ++number) {
        const QString path = dir.filePath(numberedName(receiving.name, number));
        const QByteArray to = QFile::encodeName(path);
        // Moved only where nothing is, not even a dangling link.
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
            return path;
        if (errno == EEXIST)
            continue;
        // These errors mean the kernel or file system lacks the no-replace move, so a link is
        // tried instead. Any other error ends the attempt with the system's text.
        if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
            *error = systemError(errno);
            return QString();
        }
        // A file system that cannot move without replacing: a new link
        // fails on anything at the name just the same.
        if (::link(from.constData(), to.constData()) == 0) {
            ::unlink(from.constData());
            return path;
        }
        if (errno != EEXIST) {
            *error = systemError(errno);
            return QString();
        }
    }
    *error = QStringLiteral("no free file name");
    return QString();
}

// Sent, Received, Cancelled and Failed end a transfer; every other state does not.
bool FileTransferController::isOver(const FTAdapter* transfer)
{
    switch (transfer->getState()) {
    case FTAdapter::Sent:
    case FTAdapter::Received:
    case FTAdapter::Cancelled:
    case FTAdapter::Failed: return true;
    default: return false;
    }
}

// `complete` means the data was reported whole, or a local error ended the receive. `broken` means
// the service reported a failure. The end state is Received if the file was placed, Failed if
// complete or broken, and Cancelled otherwise.
void FileTransferController::finishReceiving(FTAdapter* transfer, bool complete, const QString& failure, bool broken)
{
    auto it = m_Receiving.find(transfer->getId());
    if (it == m_Receiving.end())
        return;
    QFile* file = it->file.get();
    QString error = failure;
    bool ok = complete && error.isEmpty();
    if (ok && !file->flush()) {
        error = file->errorString();
        ok = false;
    }
    // Example: an offer of 1000 bytes with 900 written gives "900 of 1000 bytes arrived"; the
    // partial file is deleted and the transfer fails with that save error.
    if (ok && file->size() != transfer->getFileSize()) {
        error = QStringLiteral("%1 of %2 bytes arrived").arg(file->size()).arg(transfer->getFileSize());
        ok = false;
    }
    QString path;
    if (ok) {
        path = place(*it, &error);
        ok = !path.isEmpty();
        if (!ok)
            LOG_WARNING() << "Cannot name the received file " << transfer->getFileName() << ": " << error;
    }
    if (!ok)
        file->remove();
    file->close();
    if (ok)
        transfer->setLocalFilePath(path);
    else if (complete)
        transfer->setSaveError(error);
    // The entry goes before the state changes, so the receive is over by the time the new state is
    // set.
    m_Receiving.erase(it);
    transfer->setState(ok ? FTAdapter::Received : (complete || broken ? FTAdapter::Failed : FTAdapter::Cancelled));
}

void FileTransferController::handleEvent(const Backend::Event& event)
{
    // Offers without an id or a sender, and repeats of a known id, are ignored. The name is made
    // safe, and a negative size becomes 0.
    if (event.kind == FilesWords::Event::Offer) {
        const QString from = event.data.value(Backend::Keys::From).toString();
        if (event.objectId.isEmpty() || from.isEmpty() || m_Transfers.contains(event.objectId))
            return;
        auto* transfer = new FTAdapter(event.objectId, this);
        transfer->setFileName(safeFileName(event.data.value(FilesWords::Field::Name).toString()));
        transfer->setFileSize(qMax<qint64>(0, event.data.value(FilesWords::Field::Size).toLongLong()));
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
    // Every other event needs a transfer this controller knows.
    FTAdapter* transfer = m_Transfers.value(event.objectId);
    if (!transfer)
        return;
    // A chunk must start at the file's write position and must not pass the offered size. Example:
    // size 100, position 60 and a 50-byte chunk reach 110, so the receive is cancelled and fails.
    if (event.kind == FilesWords::Event::Data) {
        auto it = m_Receiving.find(event.objectId);
        if (it == m_Receiving.end())
            return;
        const QByteArray chunk = event.data.value(FilesWords::Field::Chunk).toByteArray();
        const qint64 offset = event.data.value(FilesWords::Field::Offset).toLongLong();
        QString error;
        if (offset != it->file->pos() || it->file->pos() + chunk.size() > transfer->getFileSize())
            error = QStringLiteral("the sender's data does not fit the offer");
        else if (it->file->write(chunk) != chunk.size())
            error = it->file->errorString();
        if (!error.isEmpty()) {
            LOG_WARNING() << "File " << transfer->getFileName() << " not received: " << error;
            channel()->request(area(), FilesWords::Verb::Cancel, event.objectId);
            finishReceiving(transfer, true, error);
            return;
        }
        // The bytes done are the file's write position after the chunk.
        transfer->setBytesDone(it->file->pos());
    } else if (event.kind == FilesWords::Event::Progress) {
        // The count comes straight from the event.
        transfer->setBytesDone(event.data.value(FilesWords::Field::Bytes).toLongLong());
    } else if (event.kind == FilesWords::Event::State) {
        // An end this side came to stays: the service's cancel that follows
        // a failed save does not turn it into a cancel.
        if (isOver(transfer))
            return;
        // Received ends a receive by placing the file. Cancelled or Failed during a receive
        // deletes the partial file through finishReceiving. Otherwise Running, Sent, Cancelled and
        // Failed are taken as they come, and other values are ignored.
        const int state = event.data.value(FilesWords::Field::State).toInt();
        if (state == FTAdapter::Received)
            finishReceiving(transfer, true);
        else if ((state == FTAdapter::Cancelled || state == FTAdapter::Failed) && m_Receiving.contains(event.objectId))
            finishReceiving(transfer, false, QString(), state == FTAdapter::Failed);
        else if (state == FTAdapter::Running || state == FTAdapter::Sent || state == FTAdapter::Cancelled
                 || state == FTAdapter::Failed)
            transfer->setState(FTAdapter::State(state));
    }
}

} // namespace Controllers
} // namespace Vyx
