/*
 * Builds the invitation to the user's own meeting room and the room's tool tips, then copies the
 * invitation to the clipboard or opens it as a new e-mail. MyRoomData::fromContact gathers the
 * room contact's keys, room() lays the user's stored numbers over them, and options() reads
 * MyRoomOptions from the session's configuration. composeInvitation combines these through
 * linkAttributes and roomLink for the program's link and dialInNumber for the audio line.
 * copyInvitation and sendInvitation first ask the session for a guest link through
 * requestGuestLink; the answer slot drops m_GuestConnection and finishes the job, and without a
 * controller or guest handler the job finishes at once with no guest link.
 */
#include "Utils/my_room_helper.h"

#include "Utils/kept_connection.h"
#include "Utils/my_room_config_ids.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Configuration/Config.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/MyRoom/Controller.h>
#include <Vyx/Services/Xmpp/XmppGuestHandler.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Settings.h>
#include <Vyx/Utils/PhoneNumberParser.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMimeData>
#include <QRegularExpression>
#include <QUrlQuery>

namespace Utils {

namespace {

constexpr int DialInFallbackKey = 52;
constexpr int DialInKey = 53;
constexpr int ConferenceIdKey = 54;
constexpr int SecurityPinKey = 55;
constexpr int ModeratorPinKey = 56;
constexpr int WebCollabKey = 57;
constexpr int ChatKey = 58;

// Only an empty or absent DialInKey falls back, and only with the option on. Example: keys {52:
// "+1 555 0100"} with 53 absent gives "+1 555 0100" with dialInFallback set, and "" without it.
QString dialInNumber(const MyRoomData& room, const MyRoomOptions& options)
{
    const QString number = room.keys.value(DialInKey);
    if (number.isEmpty() && options.dialInFallback)
        return room.keys.value(DialInFallbackKey);
    return number;
}

constexpr int MaxOwnPinDigits = 16;
constexpr int MaxOwnDialInLength = 32;

// Accepts up to 16 ASCII digits. The empty text passes, so callers test for empty first. Example:
// "4321" is accepted, while "43a1" and a 17-digit text are rejected.
bool isOwnPin(const QString& pin)
{
    if (pin.size() > MaxOwnPinDigits)
        return false;
    for (QChar c : pin) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

// Accepts up to 32 characters of digits, spaces, hyphens and parentheses, with a plus sign allowed
// only at index 0. Example: "+49 (30) 123-45" is accepted and "49+30" is rejected.
bool isOwnDialIn(const QString& number)
{
    if (number.size() > MaxOwnDialInLength)
        return false;
    for (int i = 0; i < number.size(); ++i) {
        const QChar c = number.at(i);
        const bool allowed = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char(' ')
                             || c == QLatin1Char('-') || c == QLatin1Char('(') || c == QLatin1Char(')')
                             || (i == 0 && c == QLatin1Char('+'));
        if (!allowed)
            return false;
    }
    return true;
}

// Appends "#" unless the text already ends in "#" or "*".
void closeWithHash(QString& text)
{
    if (!text.endsWith(QLatin1Char('#')) && !text.endsWith(QLatin1Char('*')))
        text += QLatin1Char('#');
}

} // namespace

MyRoomData MyRoomData::fromContact(const Vyx::Contacts::IContact* contact)
{
    MyRoomData room;
    // A null contact leaves exists false, so composeInvitation returns empty and both apply
    // methods do nothing.
    if (!contact)
        return room;
    room.exists = true;
    room.name = contact->getName();
    room.jid = contact->getJid();
    room.title = contact->getRoomTitle();
    // Walks the contiguous keys 52 to 58 inclusive and stores only non-empty texts, so an absent
    // key and an empty property both read as "" through keys.value().
    for (int key = DialInFallbackKey; key <= ChatKey; ++key) {
        const QString value = contact->getProperty(Vyx::Contacts::Properties::Key(key)).toString();
        if (!value.isEmpty())
            room.keys.insert(key, value);
    }
    return room;
}

void MyRoomData::applyOwnNumbers(const QString& dialIn, const QString& pin1, const QString& pin2)
{
    if (!exists)
        return;
    // The number is trimmed before it is checked and is stored trimmed, so whitespace around a
    // stored setting does not make it fail.
    const QString number = dialIn.trimmed();
    if (!number.isEmpty()) {
        if (isOwnDialIn(number))
            keys.insert(DialInKey, number);
        else
            LOG_WARNING() << "My Room: the stored dial-in number is not a phone number; the room's is used";
    }
    // PIN 1 is tried first, and PIN 2 is reached when PIN 1 is empty or rejected. Example: pin1
    // "12x" and pin2 "5678" logs one warning and stores "5678".
    for (const QString& pin : {pin1, pin2}) {
        if (pin.isEmpty())
            continue;
        if (!isOwnPin(pin)) {
            LOG_WARNING() << "My Room: a stored PIN is not digits only; it is left out of the invitation";
            continue;
        }
        keys.insert(SecurityPinKey, pin);
        // Only the first accepted PIN is stored.
        break;
    }
}

void MyRoomData::applyHostPin(const QString& hostPin)
{
    if (!exists || hostPin.isEmpty())
        return;
    if (!isOwnPin(hostPin)) {
        LOG_WARNING() << "My Room: the stored host PIN is not digits only; the room's moderator PIN is shown";
        return;
    }
    keys.insert(ModeratorPinKey, hostPin);
}

MyRoomOptions MyRoomOptions::fromConfig(const Vyx::Configuration::Config* config)
{
    MyRoomOptions options;
    if (!config)
        return options;
    // Compiled once, this unanchored pattern matches "im" or "xmpp" anywhere in the text, so a
    // list such as "sip,xmpp" qualifies.
    static const QRegularExpression chatKinds(QStringLiteral("im|xmpp"));
    options.call = config->isSet(MyRoomConfig::AudioCalls);
    options.chat = config->isSet(MyRoomConfig::ChatHistory)
                   && chatKinds.match(config->getString(MyRoomConfig::ChatKinds)).hasMatch();
    options.webCollab
        = config->isSet(MyRoomConfig::WebCollaboration) && !config->isSet(MyRoomConfig::WebCollaborationFromServer);
    options.dialInFallback = config->isSet(MyRoomConfig::DialInFallback);
    return options;
}

MyRoomHelper::MyRoomHelper(Vyx::Sessions::SessionManagerBase* session, QObject* parent)
    : QObject(parent)
    , m_Session(session)
{}

QString MyRoomHelper::roomLink(const QString& call, const QString& chat, const QString& webcollab, const QString& jid)
{
    // The fixed order call, chat, webcollab, jid is the order the pairs are written in.
    const QList<QPair<QString, QString>> attributes{{QStringLiteral("call"), call},
                                                    {QStringLiteral("chat"), chat},
                                                    {QStringLiteral("webcollab"), webcollab},
                                                    {QStringLiteral("jid"), jid}};
    QStringList written;
    for (const auto& attribute : attributes) {
        // Empty values are left out, so four empty values give "tavo:" with an empty payload.
        if (attribute.second.isEmpty())
            continue;
        QString value = attribute.second;
        // Each value is written between double quotes, so a quote inside the value would end it
        // early.
        if (value.contains(QLatin1Char('"'))) {
            LOG_WARNING() << "Room link: a double quote in the " << attribute.first << " value is left out";
            value.remove(QLatin1Char('"'));
        }
        written << attribute.first + QStringLiteral("=\"") + value + QLatin1Char('"');
    }
    // The link's reader takes UTF-8, so non-ASCII room data travel whole.
    return QStringLiteral("tavo:") + QString::fromLatin1(written.join(QLatin1Char(';')).toUtf8().toBase64());
}

QStringList MyRoomHelper::linkAttributes(const MyRoomData& room, const MyRoomOptions& options)
{
    // The call stays empty unless calls are offered and getCallableAddress returns something for
    // the dial-in number.
    QString call;
    if (options.call) {
        const QString number = dialInNumber(room, options);
        if (!number.isEmpty())
            call = Vyx::Utils::PhoneNumberParser::getCallableAddress(number);
        if (!call.isEmpty()) {
            const QString id = room.keys.value(ConferenceIdKey);
            const QString pin = room.keys.value(SecurityPinKey);
            // Example: callable address A, id "777" and pin "4321" give "A;777#4321#"; without the
            // id they give "A;4321#".
            if (!id.isEmpty())
                call += QLatin1Char(';') + id + QLatin1Char('#');
            if (!pin.isEmpty())
                call += (id.isEmpty() ? QStringLiteral(";") : QString()) + pin + QLatin1Char('#');
        }
    }
    // chat and jid both depend on options.chat, and webcollab depends on options.webCollab. The
    // list always has four entries, which composeInvitation reads by index 0 to 3.
    const QString chat = options.chat ? room.keys.value(ChatKey) : QString();
    const QString webcollab = options.webCollab ? room.keys.value(WebCollabKey) : QString();
    const QString jid = options.chat ? room.jid : QString();
    return {call, chat, webcollab, jid};
}

QString MyRoomHelper::escapeHtml(const QString& text)
{
    QString escaped = text.toHtmlEscaped();
    // Replacing spaces with &nbsp; keeps runs of spaces from collapsing. These replacements come
    // after toHtmlEscaped so that the inserted markup is not escaped itself.
    escaped.replace(QLatin1Char(' '), QStringLiteral("&nbsp;"));
    // This turns the "\r\n\r\n" that composeInvitation puts before the audio line into two breaks.
    escaped.replace(QStringLiteral("\r\n"), QStringLiteral("<br />"));
    return escaped;
}

QString MyRoomHelper::composeInvitation(const MyRoomData& room, const MyRoomOptions& options, bool html,
                                        const QString& guestLink)
{
    if (!room.exists)
        return QString();
    const QString lb = html ? QStringLiteral("<br/>") : QStringLiteral("\r\n");
    const QString lb2 = lb + lb;
    const QString bold = html ? QStringLiteral("<b>") : QString();
    const QString boldEnd = html ? QStringLiteral("</b>") : QString();
    // Every text from outside is shown as text in the HTML form.
    const auto text = [html](const QString& value) { return html ? value.toHtmlEscaped() : value; };
    // Only the address is escaped here, so callers pass a label that is already escaped.
    const auto link = [](const QString& address, const QString& label) {
        return QStringLiteral("<a href=\"") + address.toHtmlEscaped() + QStringLiteral("\">") + label
               + QStringLiteral("</a>");
    };
    const QString app = QCoreApplication::applicationName();
    const QStringList attributes = linkAttributes(room, options);

    QString result;
    // A blank line goes between sections, never before the first one.
    const auto beginSection = [&result, &lb2] {
        if (!result.isEmpty())
            result += lb2;
    };

    // The greeting and the program link appear only when at least one of the four attributes is
    // non-empty.
    bool anyAttribute = false;
    for (const QString& attribute : attributes)
        anyAttribute = anyAttribute || !attribute.isEmpty();
    if (anyAttribute) {
        // room.name is substituted before text() escapes the result, so in the HTML form the name
        // is escaped with the sentence around it.
        result += bold + text(tr("You have been invited to join %1's Session.").arg(room.name)) + lb + text(app)
                  + QLatin1Char(' ') + tr("Users:") + boldEnd + lb;
        const QString join = text(tr("Join %1's room in %2.").arg(room.name, app));
        // The plain form carries only the sentence, because the link exists only as an HTML
        // anchor.
        if (html)
            result += link(roomLink(attributes.at(0), attributes.at(1), attributes.at(2), attributes.at(3)), join);
        else
            result += join;
    }
    if (!guestLink.isEmpty()) {
        beginSection();
        result += bold + tr("Guest Participants: ") + boldEnd;
        result += html ? link(guestLink, guestLink.toHtmlEscaped()) : guestLink;
    }
    // This value is already empty unless options.webCollab is set.
    const QString webcollab = attributes.at(2);
    if (!webcollab.isEmpty()) {
        beginSection();
        result += bold + tr("Others") + QLatin1Char(':') + boldEnd + lb;
        result += html ? link(webcollab, tr("Collaboration Session"))
                       : tr("Collaboration Session") + QStringLiteral(": ") + webcollab;
    }
    // The audio line depends only on the dial-in number, not on options.call. Example: "+1 555
    // 0100", id "777" and pin "4321" give "Audio Only: +1 555 0100,777#,4321#".
    const QString number = dialInNumber(room, options);
    if (!number.isEmpty()) {
        QString audio = tr("Audio Only: ") + number;
        const QString id = room.keys.value(ConferenceIdKey);
        const QString pin = room.keys.value(SecurityPinKey);
        if (!id.isEmpty()) {
            audio += QLatin1Char(',') + id;
            closeWithHash(audio);
        }
        if (!pin.isEmpty()) {
            audio += QLatin1Char(',') + pin;
            closeWithHash(audio);
        }
        // This separator is a CRLF pair in both forms; escapeHtml below turns it into two <br />
        // in HTML.
        if (!result.isEmpty())
            audio = QStringLiteral("\r\n\r\n") + audio;
        result += html ? escapeHtml(audio) : audio;
    }
    return result;
}

QUrl MyRoomHelper::mailtoUrl(const QString& subject, const QString& body)
{
    // Each value percent-encoded whole: a "#" of a PIN or an "&" of a guest
    // link would otherwise end the body.
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("body"), QString::fromLatin1(QUrl::toPercentEncoding(body)));
    query.addQueryItem(QStringLiteral("subject"), QString::fromLatin1(QUrl::toPercentEncoding(subject)));
    QUrl url(QStringLiteral("mailto:"));
    url.setQuery(query);
    return url;
}

void MyRoomHelper::copyToClipboard(const QString& text, const QString& html)
{
    // setMimeData hands the QMimeData to the clipboard, which owns it from then on.
    auto* data = new QMimeData;
    data->setHtml(html);
    data->setText(text);
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
}

QString MyRoomHelper::roomToolTip(const MyRoomData& room, bool skipHeading, bool hideModeratorPin, bool notMyRoom)
{
    // Without a title the tip is at most the heading.
    if (room.title.isEmpty())
        return !skipHeading && !notMyRoom ? tr("My Room\n") : QString();
    QString tip;
    if (!notMyRoom)
        tip += tr("My Room\n");
    // Example: title "Team", id "777", moderator PIN "9", with no hiding and the own room, give
    // "My Room\nTeam\nConference ID: 777\nModerator PIN: 9".
    tip += tr("%1\n").arg(room.title);
    const QString id = room.keys.value(ConferenceIdKey);
    const QString pin = room.keys.value(SecurityPinKey);
    const QString moderatorPin = room.keys.value(ModeratorPinKey);
    if (!id.isEmpty())
        tip += tr("Conference ID: %1\n").arg(id);
    if (!pin.isEmpty())
        tip += tr("Security PIN: %1\n").arg(pin);
    if (!moderatorPin.isEmpty() && !hideModeratorPin)
        tip += tr("Moderator PIN: %1").arg(moderatorPin);
    return tip;
}

QString MyRoomHelper::roomToolTip(const Vyx::Contacts::IContact* contact, bool skipHeading, bool hideModeratorPin,
                                  bool notMyRoom)
{
    // The contact form shows the contact's own keys, without the user's stored numbers that room()
    // lays over them.
    return roomToolTip(MyRoomData::fromContact(contact), skipHeading, hideModeratorPin, notMyRoom);
}

MyRoomData MyRoomHelper::room() const
{
    if (!m_Session)
        return MyRoomData();
    const auto contacts = m_Session->contactsManager();
    if (!contacts)
        return MyRoomData();
    // The own room is the contact with id 0; a missing contact gives a room whose exists is false.
    const auto contact = contacts->getContact(0);
    MyRoomData data = MyRoomData::fromContact(contact ? contact.data() : nullptr);
    const Vyx::Settings user(Vyx::Settings::User);
    // The contact's keys are read first, so the stored values replace them rather than the
    // reverse.
    data.applyOwnNumbers(user.value(QStringLiteral("security/myRoomDialInNumber")).toString(),
                         user.value(QStringLiteral("security/myRoomPin1")).toString(),
                         user.value(QStringLiteral("security/myRoomPin2")).toString());
    data.applyHostPin(user.value(QStringLiteral("security/myRoomHostPin")).toString());
    return data;
}

QString MyRoomHelper::ownRoomToolTip(bool skipHeading, bool hideModeratorPin) const
{
    return roomToolTip(room(), skipHeading, hideModeratorPin, false);
}

MyRoomOptions MyRoomHelper::options() const
{
    return MyRoomOptions::fromConfig(m_Session ? m_Session->getConfig() : nullptr);
}

bool MyRoomHelper::requestGuestLink(void (MyRoomHelper::*answer)(const QString&, const QString&))
{
    Vyx::MyRoom::Controller* controller = m_Session ? m_Session->myroomController() : nullptr;
    Vyx::Services::Xmpp::XmppGuestHandler* guests = m_Session ? m_Session->guestHandler() : nullptr;
    if (!controller || !guests)
        return false;
    // Any earlier pending request is dropped, so only the latest request receives the answer.
    disconnect(m_GuestConnection);
    // The connection is made before copyInvitation() so that an answer emitted during that call is
    // not missed.
    m_GuestConnection = CONNECTION4(guests, &Vyx::Services::Xmpp::XmppGuestHandler::invitationGenerated, this, answer);
    controller->copyInvitation();
    return true;
}

void MyRoomHelper::copyInvitation()
{
    if (!requestGuestLink(&MyRoomHelper::guestInvitationReadyToBeCopied))
        copyInvitationWithGuestLink(QString());
}

void MyRoomHelper::sendInvitation()
{
    if (!requestGuestLink(&MyRoomHelper::guestInvitationReadyToBeSentViaEmail))
        sendInvitationViaEmail(QString());
}

void MyRoomHelper::guestInvitationReadyToBeCopied(const QString& from, const QString& invitation)
{
    Q_UNUSED(from);
    // The connection is dropped on the first answer, so a later invitationGenerated does not
    // repeat the copy.
    disconnect(m_GuestConnection);
    copyInvitationWithGuestLink(invitation);
}

void MyRoomHelper::guestInvitationReadyToBeSentViaEmail(const QString& from, const QString& invitation)
{
    Q_UNUSED(from);
    disconnect(m_GuestConnection);
    sendInvitationViaEmail(invitation);
}

void MyRoomHelper::copyInvitationWithGuestLink(const QString& guestLink)
{
    // Both forms come from one reading of the room and options, so the text and HTML agree.
    const MyRoomData data = room();
    const MyRoomOptions config = options();
    copyToClipboard(composeInvitation(data, config, false, guestLink),
                    composeInvitation(data, config, true, guestLink));
}

void MyRoomHelper::sendInvitationViaEmail(const QString& guestLink)
{
    const QString subject = tr("%1: Join My Room").arg(QCoreApplication::applicationName());
    const QString body = composeInvitation(room(), options(), false, guestLink);
    const QUrl url = mailtoUrl(subject, body);
    LOG_INFO() << "Opening email: " << url.toString();
    if (!QDesktopServices::openUrl(url))
        LOG_ERROR() << "Failed to open url " << url.toString();
}

} // namespace Utils
