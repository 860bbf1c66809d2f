/*
 * Handles what is dragged onto or dropped on a communications window. dragEnter accepts a URI list
 * only while files may go to the party, and contact data only while the session takes invites.
 * drop takes both kinds regardless, sends files through dropFiles and adds the dropped contact ids
 * to the session. dropFiles caps the files at MaxFiles, skips non-local URLs, counts forbidden
 * extensions into one signal at the end and reports each file the session could not send.
 */
#include "libqml/components/communicationswindow/communications_drops.h"

#include "Utils/Windows/active_comms_drag_drop_handler.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Controllers/ChatInterface.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Controllers/FileTransferController.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>

namespace QML {

CommsDrops::CommsDrops(Vyx::Sessions::SessionManagerBase* sessionManager,
                       Vyx::Controllers::CommunicationSession* session, QObject* parent)
    : QObject(parent)
    , m_SessionManager(sessionManager)
    , m_Session(session)
{}

bool CommsDrops::filesMayBeDropped() const
{
    // Files need a one-to-one session, a file transfer controller, and a chat that is not a room.
    if (!m_Session || m_Session->isGroup() || !m_SessionManager || !m_SessionManager->fileTransferController())
        return false;
    const Vyx::Controllers::ChatInterface* chat = m_Session->getChat();
    return !(chat && chat->isRoom());
}

void CommsDrops::dragEnter(QDragEnterEvent* event)
{
    const QMimeData* mime = event->mimeData();
    if (!mime)
        return;
    // URI lists are tested first, so data carrying both formats is judged only as files.
    if (mime->hasFormat(QStringLiteral("text/uri-list"))) {
        if (filesMayBeDropped())
            event->acceptProposedAction();
        return;
    }
    if (mime->hasFormat(QString::fromLatin1(Utils::ActiveCommsDragDropHandler::ContactMimeType))) {
        if (m_Session && m_Session->isAllowedToInvite())
            event->acceptProposedAction();
    }
}

void CommsDrops::drop(QDropEvent* event)
{
    if (!m_Session)
        return;
    const QMimeData* mime = event->mimeData();
    const QString contactFormat = QString::fromLatin1(Utils::ActiveCommsDragDropHandler::ContactMimeType);
    if (mime && mime->hasFormat(QStringLiteral("text/uri-list"))) {
        // The drop is taken even when files may not go; then nothing is sent.
        event->acceptProposedAction();
        if (filesMayBeDropped())
            dropFiles(mime->urls());
    } else if (mime && mime->hasFormat(contactFormat)) {
        event->acceptProposedAction();
        const QString payload = QString::fromUtf8(mime->data(contactFormat));
        QList<int> ids;
        QString error;
        if (!m_Session->isAllowedToInvite()) {
            LOG_WARNING() << "Contacts dropped on a session that takes no one more; nobody added";
        } else if (!Utils::ActiveCommsDragDropHandler::parseIds(payload, &ids, &error)) {
            LOG_WARNING() << "Contacts dropped, nobody added: " << error;
        } else {
            QStringList texts;
            // Example: ids 12 and 40 reach addParticipants as "12,40".
            for (int id : ids)
                texts << QString::number(id);
            m_Session->addParticipants(texts.join(QLatin1Char(',')), QString());
        }
    }
    // Checked again: the guarded pointer turns null if the session was deleted during the calls
    // above, and then no dropped() is sent.
    if (m_Session)
        emit dropped();
}

void CommsDrops::dropFiles(const QList<QUrl>& urls)
{
    // Non-null here, because dropFiles is only reached after filesMayBeDropped confirmed the
    // controller.
    Vyx::Controllers::FileTransferController* files = m_SessionManager->fileTransferController();
    int rejected = 0;
    int handled = 0;
    for (const QUrl& url : urls) {
        // The session can go mid-loop; the loop stops then, without the extension signal.
        if (!m_Session)
            return;
        // handled counts every URL tried, invalid ones included: of 150 dropped, the first 100 are
        // tried and the warning names 100 of 150.
        if (handled == MaxFiles) {
            LOG_WARNING() << "Dropped files: only the first " << MaxFiles << " of " << urls.size() << " are sent";
            break;
        }
        ++handled;
        if (!url.isValid() || !url.isLocalFile()) {
            // The URL is cut to 256 characters for the log.
            LOG_WARNING() << "Dropped " << url.toString().left(256) << " is no local file; not sent";
            continue;
        }
        const QString path = url.toLocalFile();
        if (!files->isAcceptedFile(path)) {
            LOG_INFO() << "Rejected sending of the file " << path << " because of a forbidden extension";
            ++rejected;
            continue;
        }
        LOG_INFO() << "File URL Path: " << url.toString();
        QString reason;
        if (!m_Session->fileDropped(url, &reason))
            emit fileNotSent(m_Session->getPeerAddress(), QFileInfo(path).fileName(), reason);
    }
    // One signal for all files left out by extension, however many.
    if (rejected > 0)
        emit filesRejectedByExtension();
}

} // namespace QML
