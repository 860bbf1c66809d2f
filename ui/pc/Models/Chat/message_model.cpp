/*
 * Turns a chat session into one HTML page for the transcript view and keeps it current. modelReset
 * merges messages from the source chat model and transfers from the file-transfer model by time
 * into m_Html whenever the whole page must change; single additions go out through messageAdded,
 * held in m_Pending until the page reports it has loaded. Participant names gathered in m_Names
 * label senders and are sent again with cleaned ids after each load. Transfer state and progress
 * come from each underway adapter and leave as stateChanged and progressChanged, while page clicks
 * come back as acceptFt, cancelFt or desktop actions.
 */
#include "Models/Chat/message_model.h"

#include "Models/Chat/chat_html.h"
#include "Models/Chat/chat_system_lines.h"
#include "Utils/string_helper.h"
#include "libqml/style/qml_style.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Settings.h>

#include <QFile>
#include <QMetaObject>

namespace Models {
namespace Chat {

using Vyx::Data::FTAdapter;

MessageModel::MessageModel(Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> contacts, bool linksOn, QML::Style* theme,
                           ConfigLookup config, QObject* parent)
    : QObject(parent)
    , m_Contacts(contacts)
    , m_LinksOn(linksOn)
    , m_Theme(theme)
    , m_Transfers(std::move(config))
    , m_OwnName(tr("Me"))
{
    // A missing or negative setting gives 0.
    m_MaxLength = Vyx::Settings(Vyx::Settings::Defaults).value(QStringLiteral("chat/maxMessageLength"), 0).toInt();
    if (m_MaxLength < 0)
        m_MaxLength = 0;
    // Without a theme no sheet is generated and the page head gets an empty one.
    if (m_Theme) {
        CONNECT4(m_Theme.data(), &QML::Style::colorsChanged, this, &MessageModel::cssChanged);
        CONNECT4(m_Theme.data(), &QML::Style::fontFamilyChanged, this, &MessageModel::cssChanged);
        // The sheet is made before m_Html is built, so the first page is already styled.
        generateCss();
    }
    m_Html = Html::pageHead(m_StyleSheet) + Html::emptyBody();
    emit htmlChanged();
}

void MessageModel::generateCss()
{
    QFile file(QStringLiteral(":/windows/CommunicationsWindow/Chat/chatstyle.css.in"));
    QString css;
    if (file.open(QIODevice::ReadOnly))
        css = QString::fromUtf8(file.readAll());
    // On any failure the previous sheet stays in use.
    if (css.isEmpty() || !m_Theme || !m_Theme->applyTemplate(css)) {
        LOG_WARNING() << "FAIL: invalid template date in .css.in";
        return;
    }
    // The sheet sits inside an HTML comment in a style element.
    css.replace(QLatin1String("-->"), QLatin1String("- ->")).replace(QLatin1String("</"), QLatin1String("<\\/"));
    m_StyleSheet = css;
}

void MessageModel::cssChanged()
{
    generateCss();
    // The whole page is rebuilt so the new sheet and every block reach the view together.
    modelReset();
}

void MessageModel::setParticipants(Vyx::Data::CommsSessionParticipants* participants)
{
    LOG_TRACE() << "Models::Chat::MessageModel::setParticipants";
    // Only this model's own slots are disconnected, so other listeners on the old participants
    // keep theirs.
    if (m_Participants)
        disconnect(m_Participants.data(), nullptr, this, nullptr);
    m_Participants = participants;
    if (!participants)
        return;
    using P = Vyx::Data::CommsSessionParticipants;
    CONNECT4(participants, &P::participantNameChanged, this, &MessageModel::participantNameChanged);
    CONNECT4(participants, &P::participantAdded, this, &MessageModel::participantAdded);
    CONNECT4(participants, &P::participantGuestPending, this, &MessageModel::participantGuestPending);
    CONNECT4(participants, &P::participantRemoved, this, &MessageModel::participantRemoved);
    CONNECT4(participants, &P::guestParticipantAccepted, this, &MessageModel::guestParticipantAccepted);
    // Names already known are replayed through the same slot, so m_Names and the page learn them
    // as if they had just changed.
    for (Vyx::Data::CommsSessionParticipant* participant : participants->getParticipantsExcludeSelf()) {
        if (participant && !participant->name().isEmpty())
            participantNameChanged(participant->address(), participant->name());
    }
}

void MessageModel::setSmileys(Vyx::Models::SmileysPtr* smileys)
{
    m_Smileys = smileys;
}

void MessageModel::setSourceModel(Vyx::Models::ChatModel* model)
{
    if (m_Source)
        disconnect(m_Source.data(), nullptr, this, nullptr);
    m_Source = model;
    if (!model)
        return;
    using C = Vyx::Models::ChatModel;
    // qOverload picks the (int, Data&) slot, since messageAdded is also this model's (QString,
    // bool) signal.
    CONNECT4(model, &C::messageAdded, this, (qOverload<int, Vyx::Data::Message::Data&>(&MessageModel::messageAdded)));
    CONNECT4(model, &C::messageRemoved, this, &MessageModel::messageRemoved);
    CONNECT4(model, &C::messageUpdated, this, &MessageModel::messageUpdated);
    CONNECT4(model, &C::modelReset, this, &MessageModel::modelReset);
    CONNECT4(model, &C::showAddUsersInfo, this, &MessageModel::onShowAddUsersInfo);
}

void MessageModel::setOwnDisplayName(const QString& name)
{
    m_OwnName = name;
}

void MessageModel::setFtModel(Vyx::Models::FTModel* model)
{
    // The old links go first, so switching models never leaves clicks or new transfers wired to
    // the former one.
    clearFtModel();
    m_FtModel = model;
    if (!model)
        return;
    CONNECT4(model, &Vyx::Models::FTModel::newFTAdded, this, &MessageModel::addFiletransfer);
    CONNECT4(this, &MessageModel::acceptFt, model, &Vyx::Models::FTModel::acceptFtClicked);
    CONNECT4(this, &MessageModel::cancelFt, model, &Vyx::Models::FTModel::cancelFtClicked);
    // Rebuilt so the new model's transfers join the page.
    modelReset();
}

void MessageModel::clearFtModel()
{
    if (!m_FtModel)
        return;
    disconnect(m_FtModel.data(), &Vyx::Models::FTModel::newFTAdded, this, &MessageModel::addFiletransfer);
    disconnect(this, &MessageModel::acceptFt, m_FtModel.data(), &Vyx::Models::FTModel::acceptFtClicked);
    disconnect(this, &MessageModel::cancelFt, m_FtModel.data(), &Vyx::Models::FTModel::cancelFtClicked);
    m_FtModel.clear();
}

bool MessageModel::isLastEventFileTransfer() const
{
    if (!m_FtModel || !m_Source)
        return false;
    FTAdapter* ft = m_FtModel->getLastFt();
    // Only a valid transfer waiting on this side counts, and only if it came after the last
    // message or there are no messages.
    if (!ft || !ft->isValid() || ft->getState() != FTAdapter::WaitingForUs)
        return false;
    const QList<Vyx::Data::Message::Data>& messages = m_Source->getMessages();
    return messages.isEmpty() || messages.constLast().getTimestamp() < ft->getTime();
}

const QList<Vyx::Data::Message::Data>& MessageModel::getMessages() const
{
    // A static empty list keeps the returned reference valid when no source is set.
    static const QList<Vyx::Data::Message::Data> none;
    return m_Source ? m_Source->getMessages() : none;
}

void MessageModel::setMessagesRead()
{
    if (m_Source)
        m_Source->setMessagesRead();
}

void MessageModel::updateMessagesFrom(int age)
{
    // m_Age also picks the transfers in the next modelReset; the page counts as unloaded so
    // additions are buffered until it reports loaded again.
    m_Age = age;
    m_PageLoaded = false;
    if (m_Source)
        m_Source->getMessagesFrom(Vyx::Models::ChatModel::MessageAge(age));
}

void MessageModel::deleteHistory()
{
    if (m_FtModel)
        m_FtModel->deleteHistory();
    if (m_Source)
        m_Source->deleteHistory();
}

void MessageModel::pageLoadFinished()
{
    // Queued, so the flush runs after the current event is handled rather than inside the page's
    // own load notice.
    QMetaObject::invokeMethod(this, "pageLoadFinishedDelayed", Qt::QueuedConnection);
}

void MessageModel::pageLoadFinishedDelayed()
{
    LOG_TRACE() << "Models::Chat::MessageModel::pageLoadFinishedDelayed";
    m_PageLoaded = true;
    // Buffered blocks go out in order, appended, before the names, so the names reach blocks
    // already on the page.
    while (!m_Pending.isEmpty())
        emit messageAdded(m_Pending.takeFirst(), false);
    for (auto it = m_Names.constBegin(); it != m_Names.constEnd(); ++it) {
        LOG_DEBUG() << " Contact[" << it.key() << "]"
                    << " AfterRemove Contact[" << Html::cleanId(it.key()) << "]";
        // The page gets ids in their Html::cleanId form, the same form participantNameChanged
        // sends.
        emit contactNameChanged(Html::cleanId(it.key()), it.value());
    }
}

bool MessageModel::hasShareTags(const QString& text)
{
    // The single '<' test spares two substring scans for most text.
    return text.contains(QLatin1Char('<'))
           && (text.contains(QLatin1String("<webcollab")) || text.contains(QLatin1String("<share-session")));
}

QString MessageModel::now()
{
    return Utils::StringHelper::formatTime(QTime::currentTime());
}

QString MessageModel::nameOf(const QString& id) const
{
    const QString name = m_Names.value(id);
    return name.isEmpty() ? id : name;
}

QString MessageModel::createHtml(const Vyx::Data::Message::Data& message)
{
    // A room's writer goes by the nickname the room gives, unless the
    // session named that very occupant (its later names replace the
    // header's too); never by the room's address.
    const bool local = message.getDirection() == 0;
    // Direction 0 is our own message and 1 a received one; a sender with no session name takes the
    // message's sender name, then its sender id.
    QString name = local ? m_OwnName : m_Names.value(message.getSender());
    if (!local && name.isEmpty())
        name = message.getSenderName().isEmpty() ? message.getSender() : message.getSenderName();
    const QString html = m_Runs.messageBlock(message, name, m_LinksOn, m_Smileys);
    // Only received messages move the last-received time.
    if (message.getDirection() == 1)
        setLastReceived(message.getTimestamp());
    return html;
}

void MessageModel::setLastReceived(const QDateTime& time)
{
    const QDateTime before = m_LastReceived;
    m_LastReceived = time;
    // During a rebuild the change is held back; modelReset announces it once at the end.
    if (!m_Rebuilding)
        announceLastReceived(before);
}

void MessageModel::announceLastReceived(const QDateTime& before)
{
    emit lastMessageReceivedChanged();
    // The text shows the date and the minute: within one minute it stays.
    const auto minute = [](const QDateTime& time) {
        // Minutes counted from day zero: e.g. 10:15:05 and 10:15:50 on one day give the same
        // number, so the second leaves the text alone.
        return time.date().toJulianDay() * 24 * 60 + time.time().hour() * 60 + time.time().minute();
    };
    // An invalid time on either side always goes on to format the text.
    if (before.isValid() && m_LastReceived.isValid() && minute(before) == minute(m_LastReceived))
        return;
    const QString text = Utils::StringHelper::formatDateTime(m_LastReceived);
    if (text == m_LastReceivedText)
        return;
    m_LastReceivedText = text;
    emit lastMessageReceivedTextChanged();
}

void MessageModel::addHtml(const QString& html, bool incoming, bool prepend)
{
    if (m_PageLoaded) {
        emit messageAdded(html, prepend);
    } else if (prepend) {
        m_Pending.prepend(html);
    } else {
        m_Pending.append(html);
    }
    // Incoming is signalled even while the block is buffered.
    if (incoming)
        emit incomingMessage();
}

void MessageModel::addSystemMessage(const QString& text)
{
    const QString html = Html::systemLine(text);
    // System lines are always appended and never count as incoming.
    if (m_PageLoaded)
        emit messageAdded(html, false);
    else
        m_Pending.append(html);
}

void MessageModel::messageAdded(int index, Vyx::Data::Message::Data& message)
{
    // Messages with share tags are left off the page, the same as in modelReset.
    Q_UNUSED(index)
    if (hasShareTags(message.getContentStr()))
        return;
    addHtml(createHtml(message), message.getDirection() == 1, false);
}

void MessageModel::messageRemoved(int index, Vyx::Data::Message::Data& message)
{
    // Any removal redraws the whole page.
    Q_UNUSED(index)
    Q_UNUSED(message)
    modelReset();
}

void MessageModel::messageUpdated(int index, Vyx::Data::Message::Data& message)
{
    Q_UNUSED(index)
    // A message that could not be sent says so: the page is drawn again
    // with its time-out line. Other updates (an id, the service's time)
    // change nothing that shows.
    if (message.getStatus() & Vyx::Data::Comms::Status::TimedOut)
        modelReset();
}

void MessageModel::modelReset()
{
    LOG_TRACE() << "Models::Chat::MessageModel::modelReset";
    // The run state restarts so the blocks are built again from the first.
    m_Runs.restart();
    // The buffer is dropped because the full page built below already holds everything in it.
    m_Pending.clear();
    const QList<FTAdapter*> transfers = m_FtModel ? m_FtModel->getTransfersFrom(m_Age) : QList<FTAdapter*>();
    const QList<Vyx::Data::Message::Data> messages = getMessages();
    QStringList blocks;
    int t = 0;
    int m = 0;
    // Kept for the comparison after the rebuild, since createHtml may move the time many times.
    const QDateTime lastReceived = m_LastReceived;
    m_Rebuilding = true;
    auto addMessage = [&](const Vyx::Data::Message::Data& message) {
        if (!hasShareTags(message.getContentStr()))
            blocks.append(createHtml(message));
    };
    auto addTransfer = [&](FTAdapter* ft) {
        // Each rebuild reconnects underway transfers; connectFt drops earlier links first so none
        // is doubled.
        connectFt(ft);
        blocks.append(createFtHtml(ft));
    };
    // A merge of the two lists by time: a transfer goes first only when strictly earlier, so a
    // transfer and a message both at 10:00 give the message, then the transfer.
    while (t < transfers.size() && m < messages.size()) {
        if (transfers.at(t)->getTime() < messages.at(m).getTimestamp())
            addTransfer(transfers.at(t++));
        else
            addMessage(messages.at(m++));
    }
    // Whatever is left of either list follows in its own order.
    while (t < transfers.size())
        addTransfer(transfers.at(t++));
    while (m < messages.size())
        addMessage(messages.at(m++));
    m_Rebuilding = false;
    // One announcement for the whole rebuild, measured against the time before it.
    if (m_LastReceived != lastReceived)
        announceLastReceived(lastReceived);
    m_Html = Html::pageHead(m_StyleSheet) + Html::bodyStart() + blocks.join(QLatin1Char('\n')) + Html::bodyEnd();
    emit htmlChanged();
}

void MessageModel::onShowAddUsersInfo()
{
    // prepend true puts the hint ahead of the lines already there.
    addHtml(Html::systemLine(Html::escape(
                tr("Drag and drop contacts from the contact list to add them as participants to this chat."))),
            false, true);
}

void MessageModel::participantAdded(QStringList names, bool initialList)
{
    // An empty list adds no line.
    if (!names.isEmpty())
        addSystemMessage(ChatSystemLines::participantsAdded(names, initialList, now()));
}

void MessageModel::participantGuestPending(QString id, QString name)
{
    LOG_INFO() << "Guest id: " << id << ", name: " << name;
    addSystemMessage(ChatSystemLines::guestPending(name, now()));
}

void MessageModel::guestParticipantAccepted(QString name)
{
    LOG_INFO() << "Name: " << name;
    addSystemMessage(ChatSystemLines::guestAccepted(name, now()));
}

void MessageModel::participantRemoved(QString name, Vyx::Data::CommsSessionParticipant::ChatAffiliation affiliation,
                                      Vyx::Data::CommsSessionParticipant::ParticipantLeaveReason reason)
{
    LOG_INFO() << "Name: " << name;
    addSystemMessage(ChatSystemLines::participantRemoved(name, affiliation, reason, now()));
}

void MessageModel::participantJoinedShare(QString data)
{
    addSystemMessage(ChatSystemLines::joinedShare(getDesktopShareDisplayName(data), now()));
}

void MessageModel::participantLeftShare(QString data)
{
    addSystemMessage(ChatSystemLines::leftShare(getDesktopShareDisplayName(data), now()));
}

void MessageModel::onRoomClosed()
{
    addSystemMessage(Html::escape(tr("Your share has been closed.")));
}

void MessageModel::onCurrentSharerChanged(QString oldSharerJid, QString newSharerJid)
{
    const QStringList lines = ChatSystemLines::sharerChanged(getDesktopShareDisplayName(oldSharerJid),
                                                             getDesktopShareDisplayName(newSharerJid), now());
    for (const QString& line : lines)
        addSystemMessage(line);
}

QString MessageModel::getDesktopShareDisplayName(const QString& text) const
{
    return ChatSystemLines::desktopShareDisplayName(m_Contacts.data(), text);
}

void MessageModel::typersChanged(QStringList typers)
{
    LOG_DEBUG() << " Typers: " << typers.join(QStringLiteral(", "));
    QStringList names;
    // Typer ids are lowercased before the lookup, and one with no name shows as its id.
    for (const QString& typer : typers)
        names.append(nameOf(typer.toLower()));
    m_Typing = ChatSystemLines::typingLine(names);
    emit typingNotificationChanged();
}

void MessageModel::participantNameChanged(QString contactId, QString newName)
{
    LOG_TRACE() << "Models::Chat::MessageModel::participantNameChanged";
    if (contactId.isEmpty()) {
        LOG_INFO() << "Returning: contactId is empty for the given new name: " << newName;
        return;
    }
    LOG_DEBUG() << "Contact[" << contactId << "]==" << m_Names.value(contactId) << ";";
    // Stored before the signal, so later blocks and rebuilds use the new name.
    m_Names.insert(contactId, newName);
    LOG_DEBUG() << "Contact[" << contactId << "]==" << newName << ";";
    emit contactNameChanged(Html::cleanId(contactId), newName);
}

// File transfers.

void MessageModel::connectFt(FTAdapter* ft)
{
    // Transfers that are no longer underway get no links; their blocks never change.
    if (!FileTransferBlocks::isUnderway(ft))
        return;
    // Dropping this model's earlier links first keeps repeat calls from doubling every signal.
    disconnect(ft, nullptr, this, nullptr);
    CONNECT4(ft, &FTAdapter::stateChanged, this, &MessageModel::ftStateChanged);
    CONNECT4(ft, &FTAdapter::progressChanged, this, &MessageModel::ftProgressChanged);
    CONNECT4(ft, &FTAdapter::transferRejected, this, &MessageModel::onFileTransferRejected);
}

QString MessageModel::createFtHtml(FTAdapter* ft)
{
    const bool own = ft->getDirection() == FTAdapter::Outgoing;
    const QString lead = m_Runs.transferLead(ft, own ? m_OwnName : nameOf(ft->getPeerId()));
    const QString block = m_Transfers.block(ft);
    // A transfer with no block gets no sender lead either.
    return block.isEmpty() ? QString() : lead + block;
}

void MessageModel::addFiletransfer(FTAdapter* ft)
{
    if (!ft)
        return;
    addHtml(createFtHtml(ft), ft->getDirection() == FTAdapter::Incoming, false);
    // Connected after drawing, so a state change only ever updates a block already added.
    connectFt(ft);
}

void MessageModel::ftStateChanged(FTAdapter::State state)
{
    // The adapter is found from sender(); a direct call or any other sender does nothing.
    auto* ft = qobject_cast<FTAdapter*>(sender());
    QString inner;
    if (!ft || !m_Transfers.update(ft, state, &inner))
        return;
    emit stateChanged(ft->getId(), inner);
    // The bytes moved so far, as the progress events give them (the file's
    // whole size here would read "Sending file 2 MB of 2 MB" at 0 %).
    emit progressChanged(ft->getId(), ft->getProgress(), Utils::StringHelper::formatSize(ft->getBytesDone()));
}

void MessageModel::ftProgressChanged(QString id, int percent, qlonglong bytes)
{
    emit progressChanged(id, percent, Utils::StringHelper::formatSize(bytes));
}

void MessageModel::acceptFtClicked(QVariant id)
{
    // Reaches FTModel::acceptFtClicked through the link setFtModel made; with no transfer model
    // set, nothing listens.
    emit acceptFt(id);
}

void MessageModel::cancelFtClicked(QVariant id)
{
    emit cancelFt(id);
}

void MessageModel::openFileClicked(QVariant id)
{
    // An unknown id or no transfer model leaves the page as it is; only a missing file replaces
    // the block's inside.
    FTAdapter* ft = m_FtModel ? m_FtModel->getFt(id.toString()) : nullptr;
    if (ft && !FileTransferBlocks::openFile(ft))
        emit stateChanged(id.toString(), FileTransferBlocks::missingFileInner(ft));
}

void MessageModel::showFileInFolderClicked(QVariant id)
{
    LOG_INFO() << "id: " << id.toString() << " model: " << static_cast<const void*>(m_FtModel.data());
    FTAdapter* ft = m_FtModel ? m_FtModel->getFt(id.toString()) : nullptr;
    if (m_FtModel && !ft)
        LOG_ERROR() << "ft is NULL";
    if (ft && !FileTransferBlocks::showInFolder(ft))
        emit stateChanged(id.toString(), FileTransferBlocks::missingFileInner(ft));
    LOG_INFO() << "Exiting";
}

void MessageModel::onFileTransferRejected(FTAdapter::RejectReason reason)
{
    if (reason != FTAdapter::ForbiddenType)
        return;
    auto* ft = qobject_cast<FTAdapter*>(sender());
    const QString name = ft ? nameOf(ft->getPeerId()) : QString();
    // Without an adapter sender the line names no one; any name is escaped and isolated before it
    // goes in.
    addHtml(Html::systemLine(tr("%1 tried to send a type of file that you are not allowed to receive.")
                                 .arg(Html::isolate(Html::escape(name)))),
            false, false);
}

void MessageModel::fileNotSent(const QString& party, const QString& address, const QString& fileName,
                               const QString& reason)
{
    // notSentText returns plain text, so it is escaped here before it becomes a system line.
    addSystemMessage(Html::escape(fileNotSentText(party, address, fileName, reason)));
}

QString MessageModel::fileNotSentText(const QString& party, const QString& address, const QString& fileName,
                                      const QString& reason)
{
    return FileTransferBlocks::notSentText(party, address, fileName, reason);
}

void MessageModel::onFtRejectedByExtension()
{
    addHtml(Html::systemLine(
                Html::ftTypeNotAllowed(tr("Type of selected file(s) is not allowed to be sent."), tr("Read more..."))),
            false, false);
}

} // namespace Chat
} // namespace Models
