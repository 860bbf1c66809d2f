/*
 * Builds the HTML a chat transcript shows for a file transfer and acts on the received file. block
 * draws the whole frame when a transfer first appears or the page is rebuilt, while update yields
 * only the inside after a state change; both share finalStatus, runningStatus and tooLargeStatus
 * for their status lines. Size limits are read through the config lookup each time they are
 * checked, so a changed configuration counts from the next draw. openFile and showInFolder hand
 * the local path to the desktop and report only whether the file is there.
 */
#include "Models/Chat/file_transfer_blocks.h"

#include "Models/Chat/chat_html.h"
#include "Utils/string_helper.h"

#include <Hyl/Core/Logging/Log.h>

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace Models {
namespace Chat {

using Vyx::Data::FTAdapter;

namespace {

// Pending, Offered and WaitingForUs are drawn alike by block: an incoming transfer gets Accept and
// Decline, an outgoing one a bar with a Cancel link.
bool isPendingState(int state)
{
    return state == FTAdapter::Pending || state == FTAdapter::Offered || state == FTAdapter::WaitingForUs;
}

} // namespace

FileTransferBlocks::FileTransferBlocks(ConfigLookup config)
    : m_Config(std::move(config))
{}

// Pending is not listed, so a transfer still in Pending is not underway and the message model
// makes no connections to it.
bool FileTransferBlocks::isUnderway(const FTAdapter* ft)
{
    if (!ft)
        return false;
    switch (ft->getState()) {
    case FTAdapter::Offered:
    case FTAdapter::Accepted:
    case FTAdapter::Connecting:
    case FTAdapter::Running:
    case FTAdapter::WaitingForUs:
    case FTAdapter::Negotiating: return true;
    default: return false;
    }
}

const Vyx::Configuration::Config* FileTransferBlocks::config() const
{
    // An empty lookup gives null, which the size checks receive as it is.
    return m_Config ? m_Config() : nullptr;
}

QString FileTransferBlocks::block(FTAdapter* ft) const
{
    const QString id = ft->getId();
    const QString size = Utils::StringHelper::formatSize(ft->getFileSize());
    const bool incoming = ft->getDirection() == FTAdapter::Incoming;
    QString bar;
    QString status;
    const int state = ft->getState();
    // A waiting transfer the adapter calls invalid shows only the failure text, with no bar or
    // buttons.
    if (isPendingState(state)) {
        if (!ft->isValid()) {
            status = Html::escape(tr("Transfer failed"));
        } else if (incoming) {
            bar = Html::ftAcceptDecline(id, tr("Accept"), tr("Decline"));
            status = Html::escape(tr("File Size %1").arg(size));
        } else {
            bar = Html::ftProgress(id, ft->getProgress());
            status = Html::ftTextAndCancel(id, Html::escape(tr("Waiting...")), tr("Cancel Transfer"));
            // The last argument true asks about the outgoing limit; the cancel happens while
            // drawing, so the block just built still shows the waiting text and its Cancel link.
            if (FTAdapter::isFileSizeTooLarge(config(), ft->getFileSize(), true))
                ft->cancel(false);
        }
    } else if (state == FTAdapter::Running) {
        bar = Html::ftProgress(id, ft->getProgress());
        status = runningStatus(ft);
    } else if (state == FTAdapter::Cancelled) {
        // false checks an outgoing transfer against its limit even when it is invalid, unlike
        // update; the size text wins over the file-type and plain cancel texts.
        status = tooLargeStatus(ft, false);
        if (status.isEmpty() && ft->isRejectedForType())
            status = Html::ftTypeNotAllowed(tr("Transfer cancelled, file type not allowed."), tr("Read more..."));
        else if (status.isEmpty())
            status = Html::escape(tr("Transfer cancelled"));
    } else if (state == FTAdapter::Received) {
        // Unlike update, a received file is looked for on disk, so a page rebuilt after the file
        // moved says it is gone.
        if (QFile::exists(ft->getLocalFilePath()))
            status = Html::ftOpenAndFolder(id, tr("File received, click to open"), tr("Show in Folder"));
        else
            status = Html::escape(tr("The file does not exist"));
    } else {
        bool known = false;
        status = finalStatus(ft, &known);
        // States with no text here (e.g. Accepted or Connecting) give no block at all, and the
        // message model then drops the sender lead too.
        if (!known)
            return QString();
    }
    return Html::ftBlock(id, Html::ftInner(ft->getFileName(), bar, status));
}

bool FileTransferBlocks::update(FTAdapter* ft, FTAdapter::State state, QString* inner) const
{
    const QString id = ft->getId();
    QString progress;
    QString status;
    switch (state) {
    case FTAdapter::Running:
        // The bar restarts at 0; the model's progress signal moves it from there.
        progress = Html::ftProgress(id, 0);
        status = runningStatus(ft);
        break;
    case FTAdapter::Cancelled:
        // true: an invalid outgoing transfer over its limit is not reported as too large here.
        status = tooLargeStatus(ft, true);
        if (!status.isEmpty())
            break;
        if (ft->isRejectedForType()) {
            LOG_INFO() << "File transfer of " << ft->getFileName()
                       << " was rejected because of its forbidden file extension.";
            // An incoming transfer refused for its type keeps an empty status line; only the log
            // records it here.
            if (ft->getDirection() != FTAdapter::Incoming)
                status = Html::escape(tr("Transfer cancelled, file type not allowed."));
        } else {
            status = Html::escape(tr("Transfer cancelled"));
        }
        break;
    case FTAdapter::Received:
        // Not checked on disk here, unlike block.
        status = Html::ftOpenAndFolder(id, tr("File received, click to open"), tr("Show in Folder"));
        break;
    default: {
        bool known = false;
        status = finalStatus(ft, &known);
        // False tells the caller to emit nothing for this move.
        if (!known)
            return false;
    }
    }
    *inner = Html::ftInner(ft->getFileName(), progress, status);
    return true;
}

QString FileTransferBlocks::runningStatus(FTAdapter* ft)
{
    const QString id = ft->getId();
    // E.g. "Receiving file <slot> of 2 MB": the first part is the Html::ftBytesSoFar slot for this
    // id, not a number, and the formatted size is escaped.
    const QString text
        = (ft->getDirection() == FTAdapter::Incoming ? tr("Receiving file %1 of %2") : tr("Sending file %1 of %2"))
              .arg(Html::ftBytesSoFar(id), Html::escape(Utils::StringHelper::formatSize(ft->getFileSize())));
    return Html::ftTextAndCancel(id, text, tr("Cancel Transfer"));
}

QString FileTransferBlocks::tooLargeStatus(FTAdapter* ft, bool outgoingOnlyIfValid) const
{
    const Vyx::Configuration::Config* limits = config();
    const QString size = Utils::StringHelper::formatSize(ft->getFileSize());
    if (ft->getDirection() == FTAdapter::Incoming) {
        if (ft->isValid() && FTAdapter::isFileSizeTooLarge(limits, ft->getFileSize(), false))
            return Html::escape(
                tr("File Size %1. The incoming file is too large. The transfer has been cancelled.").arg(size));
    } else if ((ft->isValid() || !outgoingOnlyIfValid)
               && FTAdapter::isFileSizeTooLarge(limits, ft->getFileSize(), true)) {
        return Html::escape(
            tr("File Size %1. The outgoing file is too large. The transfer has been cancelled.").arg(size));
    }
    return QString();
}

// known is set before the switch and cleared only in the default case, so callers can tell an
// unknown state from a known one.
QString FileTransferBlocks::finalStatus(FTAdapter* ft, bool* known)
{
    *known = true;
    switch (ft->getState()) {
    case FTAdapter::Sent: return Html::escape(tr("File sent"));
    case FTAdapter::Failed:
        // A received file that could not be written: the system's reason.
        if (!ft->getSaveError().isEmpty())
            return Html::escape(tr("The file could not be saved: %1").arg(ft->getSaveError()));
        return Html::escape(tr("Transfer failed"));
    case FTAdapter::TimedOut: return Html::escape(tr("Transfer timed out"));
    case FTAdapter::EncryptionMismatch: return Html::escape(tr("Transfer failed. Incompatible encryption level."));
    // Every state not named above, including Running, Cancelled and Received, counts as unknown
    // here.
    default: *known = false; return QString();
    }
}

QString FileTransferBlocks::missingFileInner(FTAdapter* ft)
{
    return Html::ftInner(ft->getFileName(), QString(), Html::escape(tr("The file does not exist")));
}

bool FileTransferBlocks::openFile(FTAdapter* ft)
{
    const QString path = ft->getLocalFilePath();
    LOG_INFO() << "File: " << path;
    // An empty path is turned away before QFile::exists is asked.
    if (path.isEmpty() || !QFile::exists(path))
        return false;
    const bool opened = QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    LOG_INFO() << "Opening file " << (opened ? "succeeded." : "failed.");
    // True whenever the file exists, whatever openUrl reported; the caller redraws the block only
    // on false.
    return true;
}

bool FileTransferBlocks::showInFolder(FTAdapter* ft)
{
    LOG_INFO() << "ft: " << static_cast<const void*>(ft);
    const QString path = ft->getLocalFilePath();
    LOG_INFO() << "filePath: " << path;
    if (path.isEmpty() || !QFile::exists(path))
        return false;
    // The folder's own URL (a "file:///" in front of a local path would name
    // a file that does not exist).
    const QString folder = QFileInfo(path).absolutePath();
    LOG_INFO() << "filePath truncated: " << folder;
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
    return true;
}

QString FileTransferBlocks::notSentText(const QString& party, const QString& address, const QString& fileName,
                                        const QString& reason)
{
    // A party name made only of spaces falls back to the address.
    const QString who = party.trimmed().isEmpty() ? address : party;
    // The service refuses a file for a party who is not signed in by the
    // party's address: the person reads the name and what to do.
    if (!address.isEmpty() && reason.trimmed() == address + QStringLiteral(" cannot receive files now"))
        return tr("The file \"%1\" could not be sent because %2 cannot receive files now. Send it again once %2 is "
                  "signed in.")
            .arg(fileName, who);
    // Otherwise the address inside the reason is swapped for the name: party "Ann", address
    // "ann@x", reason " ann@x is busy " gives "The file ... could not be sent to Ann: Ann is
    // busy."
    QString why = reason.trimmed();
    if (!address.isEmpty())
        why.replace(address, who);
    // An empty or blank reason gives the try-again text instead.
    if (why.isEmpty())
        return tr("The file \"%1\" could not be sent to %2. Try again later.").arg(fileName, who);
    return tr("The file \"%1\" could not be sent to %2: %3.").arg(fileName, who, why);
}

} // namespace Chat
} // namespace Models
