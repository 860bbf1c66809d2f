#include "Models/Chat/message_model.h"

#include "Models/Chat/chat_html.h"
#include "Utils/string_helper.h"
#include "libqml/style/qml_style.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Models/FTModel.h>
#include <Vyx/Models/Smileys.h>
#include <Vyx/Settings.h>

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QUrl>

namespace Models {
namespace Chat {

using Vyx::Data::FTAdapter;

namespace {

constexpr int kMaxShownLength = 4000;

bool isPendingState(int state)
{
    return state == FTAdapter::Pending || state == FTAdapter::Offered || state == FTAdapter::WaitingForUs;
}

} // namespace

MessageModel::MessageModel(Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> contacts, bool linksOn, QML::Style* theme,
                           ConfigLookup config, QObject* parent)
    : QObject(parent)
    , m_Contacts(contacts)
    , m_LinksOn(linksOn)
    , m_Theme(theme)
    , m_Config(std::move(config))
    , m_OwnName(tr("Me"))
{
    m_MaxLength = Vyx::Settings(Vyx::Settings::Defaults).value(QStringLiteral("chat/maxMessageLength"), 0).toInt();
    if (m_MaxLength < 0)
        m_MaxLength = 0;
    if (m_Theme) {
        CONNECT4(m_Theme.data(), &QML::Style::colorsChanged, this, &MessageModel::cssChanged);
        CONNECT4(m_Theme.data(), &QML::Style::fontFamilyChanged, this, &MessageModel::cssChanged);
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
    modelReset();
}

void MessageModel::setParticipants(Vyx::Data::CommsSessionParticipants* participants)
{
    LOG_TRACE() << "Models::Chat::MessageModel::setParticipants";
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
    clearFtModel();
    m_FtModel = model;
    if (!model)
        return;
    CONNECT4(model, &Vyx::Models::FTModel::newFTAdded, this, &MessageModel::addFiletransfer);
    CONNECT4(this, &MessageModel::acceptFt, model, &Vyx::Models::FTModel::acceptFtClicked);
    CONNECT4(this, &MessageModel::cancelFt, model, &Vyx::Models::FTModel::cancelFtClicked);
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
    if (!ft || !ft->isValid() || ft->getState() != FTAdapter::WaitingForUs)
        return false;
    const QList<Vyx::Data::Message::Data>& messages = m_Source->getMessages();
    return messages.isEmpty() || messages.constLast().getTimestamp() < ft->getTime();
}

const QList<Vyx::Data::Message::Data>& MessageModel::getMessages() const
{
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
    QMetaObject::invokeMethod(this, "pageLoadFinishedDelayed", Qt::QueuedConnection);
}

void MessageModel::pageLoadFinishedDelayed()
{
    LOG_TRACE() << "Models::Chat::MessageModel::pageLoadFinishedDelayed";
    m_PageLoaded = true;
    while (!m_Pending.isEmpty())
        emit messageAdded(m_Pending.takeFirst(), false);
    for (auto it = m_Names.constBegin(); it != m_Names.constEnd(); ++it) {
        LOG_DEBUG() << " Contact[" << it.key() << "]"
                    << " AfterRemove Contact[" << Html::cleanId(it.key()) << "]";
        emit contactNameChanged(Html::cleanId(it.key()), it.value());
    }
}

bool MessageModel::hasShareTags(const QString& text)
{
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
    const QDateTime time = message.getTimestamp();
    const bool local = message.getDirection() == 0;
    QString html;
    if (!m_LastTime.isValid() || m_LastTime.daysTo(time) != 0)
        html += Html::dateLine(time.date());
    if (message.getIsFirstMessage()) {
        // A room's writer goes by the nickname the room gives, unless the
        // session named that very occupant (its later names replace the
        // header's too); never by the room's address.
        QString name = local ? m_OwnName : m_Names.value(message.getSender());
        if (!local && name.isEmpty())
            name = message.getSenderName().isEmpty() ? message.getSender() : message.getSenderName();
        html += Html::runHeader(local, message.getSender(), name, Utils::StringHelper::formatTime(time.time()));
    }
    // The page lays a huge text out in time that grows faster than its
    // length (a message of 1 MB froze the window for minutes, a word of
    // 20,000 characters opening a window for seconds): it shows the start of
    // such a message; the chat keeps all of it. The count at the cut is of
    // every character the reader does not see: those cut here and those
    // cut for length before the message came.
    const QString text = message.getContentStr();
    QString shown = Html::isolate(Html::convertText(text.left(kMaxShownLength), m_LinksOn, m_Smileys));
    const qint64 notShown = qint64(qMax(0, text.size() - kMaxShownLength)) + message.getCutLength();
    if (notShown > 0)
        shown += QStringLiteral("<br/>") + Html::escape(tr("(%1 more characters not shown)").arg(notShown));
    html += Html::content(local, shown);
    if (message.getStatus() & Vyx::Data::Comms::Status::TimedOut)
        html += QLatin1Char('\n') + Html::escape(tr("Request timed out, message wasn't sent."));
    m_LastSender = message.getSender();
    m_LastTime = time;
    if (message.getDirection() == 1)
        setLastReceived(time);
    return html;
}

void MessageModel::setLastReceived(const QDateTime& time)
{
    const QDateTime before = m_LastReceived;
    m_LastReceived = time;
    if (!m_Rebuilding)
        announceLastReceived(before);
}

void MessageModel::announceLastReceived(const QDateTime& before)
{
    emit lastMessageReceivedChanged();
    // The text shows the date and the minute: within one minute it stays.
    const auto minute = [](const QDateTime& time) {
        return time.date().toJulianDay() * 24 * 60 + time.time().hour() * 60 + time.time().minute();
    };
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
    if (incoming)
        emit incomingMessage();
}

void MessageModel::addSystemMessage(const QString& text)
{
    const QString html = Html::systemLine(text);
    if (m_PageLoaded)
        emit messageAdded(html, false);
    else
        m_Pending.append(html);
}

void MessageModel::messageAdded(int index, Vyx::Data::Message::Data& message)
{
    Q_UNUSED(index)
    if (hasShareTags(message.getContentStr()))
        return;
    addHtml(createHtml(message), message.getDirection() == 1, false);
}

void MessageModel::messageRemoved(int index, Vyx::Data::Message::Data& message)
{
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
    m_LastSender.clear();
    m_LastTime = QDateTime();
    m_Pending.clear();
    const QList<FTAdapter*> transfers = m_FtModel ? m_FtModel->getTransfersFrom(m_Age) : QList<FTAdapter*>();
    const QList<Vyx::Data::Message::Data> messages = getMessages();
    QStringList blocks;
    int t = 0;
    int m = 0;
    const QDateTime lastReceived = m_LastReceived;
    m_Rebuilding = true;
    auto addMessage = [&](const Vyx::Data::Message::Data& message) {
        if (!hasShareTags(message.getContentStr()))
            blocks.append(createHtml(message));
    };
    auto addTransfer = [&](FTAdapter* ft) {
        connectFt(ft);
        blocks.append(createFtHtml(ft));
    };
    while (t < transfers.size() && m < messages.size()) {
        if (transfers.at(t)->getTime() < messages.at(m).getTimestamp())
            addTransfer(transfers.at(t++));
        else
            addMessage(messages.at(m++));
    }
    while (t < transfers.size())
        addTransfer(transfers.at(t++));
    while (m < messages.size())
        addMessage(messages.at(m++));
    m_Rebuilding = false;
    if (m_LastReceived != lastReceived)
        announceLastReceived(lastReceived);
    m_Html = Html::pageHead(m_StyleSheet) + Html::bodyStart() + blocks.join(QLatin1Char('\n')) + Html::bodyEnd();
    emit htmlChanged();
}

void MessageModel::onShowAddUsersInfo()
{
    addHtml(Html::systemLine(Html::escape(
                tr("Drag and drop contacts from the contact list to add them as participants to this chat."))),
            false, true);
}

// System lines: every name from outside is escaped before it goes in, and
// set apart from the line's own text.
namespace {
QString isolatedName(const QString& name)
{
    return Html::isolate(Html::escape(name));
}

QString isolatedNames(const QStringList& names)
{
    QStringList isolated;
    isolated.reserve(names.size());
    for (const QString& name : names)
        isolated.append(isolatedName(name));
    return isolated.join(QStringLiteral(", "));
}
} // namespace

void MessageModel::participantAdded(QStringList names, bool initialList)
{
    if (names.isEmpty())
        return;
    if (initialList)
        addSystemMessage(tr("In chat: %1").arg(isolatedNames(names)));
    else
        addSystemMessage(tr("%1 joined chat %2").arg(isolatedName(names.first()), now()));
}

void MessageModel::participantGuestPending(QString id, QString name)
{
    LOG_INFO() << "Guest id: " << id << ", name: " << name;
    addSystemMessage(tr("%1 has requested to join your room %2").arg(isolatedName(name), now()));
}

void MessageModel::guestParticipantAccepted(QString name)
{
    LOG_INFO() << "Name: " << name;
    addSystemMessage(tr("%1 has joined your room %2").arg(isolatedName(name), now()));
}

void MessageModel::participantRemoved(QString name, Vyx::Data::CommsSessionParticipant::ChatAffiliation affiliation,
                                      Vyx::Data::CommsSessionParticipant::ParticipantLeaveReason reason)
{
    LOG_INFO() << "Name: " << name;
    const QString escaped = isolatedName(name);
    if (affiliation == 2)
        addSystemMessage(tr("%1's request to join your room has been declined %2").arg(escaped, now()));
    else if (affiliation == 4 && reason == 0)
        addSystemMessage(tr("%1 has left the room %2").arg(escaped, now()));
    else if (affiliation == 4)
        addSystemMessage(tr("%1 has been dismissed %2").arg(escaped, now()));
    else
        addSystemMessage(tr("%1 has left chat %2").arg(escaped, now()));
}

void MessageModel::participantJoinedShare(QString data)
{
    addSystemMessage(tr("%1 joined Desktop Share %2").arg(isolatedName(getDesktopShareDisplayName(data)), now()));
}

void MessageModel::participantLeftShare(QString data)
{
    addSystemMessage(tr("%1 left Desktop Share %2").arg(isolatedName(getDesktopShareDisplayName(data)), now()));
}

void MessageModel::onRoomClosed()
{
    addSystemMessage(Html::escape(tr("Your share has been closed.")));
}

void MessageModel::onCurrentSharerChanged(QString oldSharerJid, QString newSharerJid)
{
    const QString oldName = getDesktopShareDisplayName(oldSharerJid);
    const QString newName = getDesktopShareDisplayName(newSharerJid);
    if (!oldName.isEmpty())
        addSystemMessage(tr("%1's share stopped %2").arg(isolatedName(oldName), now()));
    if (!newName.isEmpty())
        addSystemMessage(tr("%1's share started %2").arg(isolatedName(newName), now()));
}

QString MessageModel::getDesktopShareDisplayName(const QString& text) const
{
    if (text.contains(QLatin1Char('@'))) {
        LOG_TRACE() << "Evaluating jid: " << text;
        if (m_Contacts) {
            const QString bare = text.section(QLatin1Char('/'), 0, 0);
            Vyx::Contacts::ContactPtr contact
                = const_cast<Vyx::Contacts::Contacts*>(m_Contacts.data())->getContactByAddress(bare, true, false);
            if (contact && !contact->getDisplayName().isEmpty())
                return contact->getDisplayName();
        }
    } else if (!text.isEmpty()) {
        LOG_TRACE() << "Evaluating names: " << text;
        const QStringList parts = text.split(QLatin1Char(' '));
        if (parts.size() == 2 && parts.at(0).compare(parts.at(1), Qt::CaseInsensitive) == 0)
            return parts.at(0);
    }
    return text;
}

void MessageModel::typersChanged(QStringList typers)
{
    LOG_DEBUG() << " Typers: " << typers.join(QStringLiteral(", "));
    QStringList names;
    for (const QString& typer : typers) {
        const QString id = typer.toLower();
        const QString name = m_Names.value(id);
        names.append(Utils::StringHelper::isolate(name.isEmpty() ? id : name));
    }
    if (names.isEmpty())
        m_Typing.clear();
    else if (names.size() == 1)
        m_Typing = tr("%1 is typing...").arg(names.first());
    else
        m_Typing = tr("%1 are typing...").arg(names.join(QStringLiteral(", ")));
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
    m_Names.insert(contactId, newName);
    LOG_DEBUG() << "Contact[" << contactId << "]==" << newName << ";";
    emit contactNameChanged(Html::cleanId(contactId), newName);
}

// File transfers.

void MessageModel::connectFt(FTAdapter* ft)
{
    if (!ft)
        return;
    switch (ft->getState()) {
    case FTAdapter::Offered:
    case FTAdapter::Accepted:
    case FTAdapter::Connecting:
    case FTAdapter::Running:
    case FTAdapter::WaitingForUs:
    case FTAdapter::Negotiating: break;
    default: return;
    }
    disconnect(ft, nullptr, this, nullptr);
    CONNECT4(ft, &FTAdapter::stateChanged, this, &MessageModel::ftStateChanged);
    CONNECT4(ft, &FTAdapter::progressChanged, this, &MessageModel::ftProgressChanged);
    CONNECT4(ft, &FTAdapter::transferRejected, this, &MessageModel::onFileTransferRejected);
}

QString MessageModel::createFtHtml(FTAdapter* ft)
{
    const QString id = ft->getId();
    const QString cleaned = Html::cleanId(ft->getSenderId());
    QString header;
    if (cleaned != m_LastSender) {
        m_LastSender = cleaned;
        const bool own = ft->getDirection() == FTAdapter::Outgoing;
        header = Html::runHeader(own, ft->getSenderId(), own ? m_OwnName : nameOf(ft->getPeerId()),
                                 Utils::StringHelper::formatTime(ft->getTime().time()));
    }
    QString date;
    if (!m_LastTime.isValid() || m_LastTime.daysTo(ft->getTime()) != 0)
        date = Html::dateLine(ft->getTime().date());
    if (!ft->getTime().isNull())
        m_LastTime = ft->getTime();

    const QString size = Utils::StringHelper::formatSize(ft->getFileSize());
    const QString progress = Html::ftProgress(id, ft->getProgress());
    const bool incoming = ft->getDirection() == FTAdapter::Incoming;
    const Vyx::Configuration::Config* config = m_Config ? m_Config() : nullptr;
    QString bar;
    QString status;
    const int state = ft->getState();
    if (isPendingState(state)) {
        if (!ft->isValid()) {
            status = Html::escape(tr("Transfer failed"));
        } else if (incoming) {
            bar = Html::ftAcceptDecline(id, tr("Accept"), tr("Decline"));
            status = Html::escape(tr("File Size %1").arg(size));
        } else {
            bar = progress;
            status = Html::ftTextAndCancel(id, Html::escape(tr("Waiting...")), tr("Cancel Transfer"));
            if (FTAdapter::isFileSizeTooLarge(config, ft->getFileSize(), true))
                ft->cancel(false);
        }
    } else if (state == FTAdapter::Running) {
        bar = progress;
        const QString text = (incoming ? tr("Receiving file %1 of %2") : tr("Sending file %1 of %2"))
                                 .arg(Html::ftBytesSoFar(id), Html::escape(size));
        status = Html::ftTextAndCancel(id, text, tr("Cancel Transfer"));
    } else if (state == FTAdapter::Cancelled) {
        if (ft->isValid() && incoming && FTAdapter::isFileSizeTooLarge(config, ft->getFileSize(), false))
            status = Html::escape(
                tr("File Size %1. The incoming file is too large. The transfer has been cancelled.").arg(size));
        else if (!incoming && FTAdapter::isFileSizeTooLarge(config, ft->getFileSize(), true))
            status = Html::escape(
                tr("File Size %1. The outgoing file is too large. The transfer has been cancelled.").arg(size));
        else if (ft->isRejectedForType())
            status = Html::ftTypeNotAllowed(tr("Transfer cancelled, file type not allowed."), tr("Read more..."));
        else
            status = Html::escape(tr("Transfer cancelled"));
    } else if (state == FTAdapter::Received) {
        if (QFile::exists(ft->getLocalFilePath()))
            status = Html::ftOpenAndFolder(id, tr("File received, click to open"), tr("Show in Folder"));
        else
            status = Html::escape(tr("The file does not exist"));
    } else {
        bool known = false;
        status = ftStatusUpdate(ft, &known);
        if (!known || state == FTAdapter::Running)
            return QString();
    }
    return date + header + Html::ftBlock(id, Html::ftInner(ft->getFileName(), bar, status));
}

// The status line of the in-place updates, for the states whose text does
// not depend on how the block was first drawn.
QString MessageModel::ftStatusUpdate(FTAdapter* ft, bool* known) const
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
    default: *known = false; return QString();
    }
}

QString MessageModel::missingFileInner(FTAdapter* ft) const
{
    return Html::ftInner(ft->getFileName(), QString(), Html::escape(tr("The file does not exist")));
}

void MessageModel::addFiletransfer(FTAdapter* ft)
{
    if (!ft)
        return;
    addHtml(createFtHtml(ft), ft->getDirection() == FTAdapter::Incoming, false);
    connectFt(ft);
}

void MessageModel::ftStateChanged(FTAdapter::State state)
{
    auto* ft = qobject_cast<FTAdapter*>(sender());
    if (!ft)
        return;
    const QString id = ft->getId();
    const bool incoming = ft->getDirection() == FTAdapter::Incoming;
    const Vyx::Configuration::Config* config = m_Config ? m_Config() : nullptr;
    QString progress;
    QString status;
    switch (state) {
    case FTAdapter::Running:
        progress = Html::ftProgress(id, 0);
        status = Html::ftTextAndCancel(
            id,
            (incoming ? tr("Receiving file %1 of %2") : tr("Sending file %1 of %2"))
                .arg(Html::ftBytesSoFar(id), Html::escape(Utils::StringHelper::formatSize(ft->getFileSize()))),
            tr("Cancel Transfer"));
        break;
    case FTAdapter::Cancelled: {
        const QString size = Utils::StringHelper::formatSize(ft->getFileSize());
        if (ft->isValid() && incoming && FTAdapter::isFileSizeTooLarge(config, ft->getFileSize(), false)) {
            status = Html::escape(
                tr("File Size %1. The incoming file is too large. The transfer has been cancelled.").arg(size));
        } else if (ft->isValid() && !incoming && FTAdapter::isFileSizeTooLarge(config, ft->getFileSize(), true)) {
            status = Html::escape(
                tr("File Size %1. The outgoing file is too large. The transfer has been cancelled.").arg(size));
        } else if (ft->isRejectedForType()) {
            LOG_INFO() << "File transfer of " << ft->getFileName()
                       << " was rejected because of its forbidden file extension.";
            if (!incoming)
                status = Html::escape(tr("Transfer cancelled, file type not allowed."));
        } else {
            status = Html::escape(tr("Transfer cancelled"));
        }
        break;
    }
    case FTAdapter::Received:
        status = Html::ftOpenAndFolder(id, tr("File received, click to open"), tr("Show in Folder"));
        break;
    default: {
        bool known = false;
        status = ftStatusUpdate(ft, &known);
        if (!known)
            return;
    }
    }
    emit stateChanged(id, Html::ftInner(ft->getFileName(), progress, status));
    // The bytes moved so far, as the progress events give them (the file's
    // whole size here would read "Sending file 2 MB of 2 MB" at 0 %).
    emit progressChanged(id, ft->getProgress(), Utils::StringHelper::formatSize(ft->getBytesDone()));
}

void MessageModel::ftProgressChanged(QString id, int percent, qlonglong bytes)
{
    emit progressChanged(id, percent, Utils::StringHelper::formatSize(bytes));
}

void MessageModel::acceptFtClicked(QVariant id)
{
    emit acceptFt(id);
}

void MessageModel::cancelFtClicked(QVariant id)
{
    emit cancelFt(id);
}

void MessageModel::openFileClicked(QVariant id)
{
    if (!m_FtModel)
        return;
    FTAdapter* ft = m_FtModel->getFt(id.toString());
    if (!ft)
        return;
    const QString path = ft->getLocalFilePath();
    LOG_INFO() << "File: " << path;
    if (!path.isEmpty() && QFile::exists(path)) {
        const bool opened = QDesktopServices::openUrl(QUrl::fromLocalFile(path));
        LOG_INFO() << "Opening file " << (opened ? "succeeded." : "failed.");
    } else {
        emit stateChanged(id.toString(), missingFileInner(ft));
    }
}

void MessageModel::showFileInFolderClicked(QVariant id)
{
    LOG_INFO() << "id: " << id.toString() << " model: " << static_cast<const void*>(m_FtModel.data());
    if (m_FtModel) {
        FTAdapter* ft = m_FtModel->getFt(id.toString());
        if (!ft) {
            LOG_ERROR() << "ft is NULL";
        } else {
            LOG_INFO() << "ft: " << static_cast<const void*>(ft);
            const QString path = ft->getLocalFilePath();
            LOG_INFO() << "filePath: " << path;
            if (!path.isEmpty() && QFile::exists(path)) {
                // The folder's own URL (a "file:///" in front of a local
                // path would name a file that does not exist).
                const QString folder = QFileInfo(path).absolutePath();
                LOG_INFO() << "filePath truncated: " << folder;
                QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
            } else {
                const QString html = missingFileInner(ft);
                LOG_INFO() << "html: " << html;
                emit stateChanged(id.toString(), html);
            }
        }
    }
    LOG_INFO() << "Exiting";
}

void MessageModel::onFileTransferRejected(FTAdapter::RejectReason reason)
{
    if (reason != FTAdapter::ForbiddenType)
        return;
    auto* ft = qobject_cast<FTAdapter*>(sender());
    const QString name = ft ? nameOf(ft->getPeerId()) : QString();
    addHtml(Html::systemLine(
                tr("%1 tried to send a type of file that you are not allowed to receive.").arg(isolatedName(name))),
            false, false);
}

void MessageModel::fileNotSent(const QString& party, const QString& address, const QString& fileName,
                               const QString& reason)
{
    addSystemMessage(Html::escape(fileNotSentText(party, address, fileName, reason)));
}

QString MessageModel::fileNotSentText(const QString& party, const QString& address, const QString& fileName,
                                      const QString& reason)
{
    const QString who = party.trimmed().isEmpty() ? address : party;
    // The service refuses a file for a party who is not signed in by the
    // party's address: the person reads the name and what to do.
    if (!address.isEmpty() && reason.trimmed() == address + QStringLiteral(" cannot receive files now"))
        return tr("The file \"%1\" could not be sent because %2 cannot receive files now. Send it again once %2 is "
                  "signed in.")
            .arg(fileName, who);
    QString why = reason.trimmed();
    if (!address.isEmpty())
        why.replace(address, who);
    if (why.isEmpty())
        return tr("The file \"%1\" could not be sent to %2. Try again later.").arg(fileName, who);
    return tr("The file \"%1\" could not be sent to %2: %3.").arg(fileName, who, why);
}

void MessageModel::onFtRejectedByExtension()
{
    addHtml(Html::systemLine(
                Html::ftTypeNotAllowed(tr("Type of selected file(s) is not allowed to be sent."), tr("Read more..."))),
            false, false);
}

} // namespace Chat
} // namespace Models
