/*
 * Turns a later start's command line into one message for the running instance, and reads messages
 * in both the framed JSON form and the older blank-joined form, taking out the activation request
 * and the room links. It also checks the limits before a hand-off: at most MaxLinks room links,
 * and a UTF-8 message no larger than SingleApplication::MaxMessageBytes. handOff runs refusal and
 * then sends; refuse reports to stderr and the log and returns exit code 1.
 */
#include "application/instance_message.h"

#include "application/single_application.h"

#include <Hyl/Core/Logging/Log.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <cstdio>

namespace {

const QString FramePrefix = QStringLiteral("\u0001args\u0001");
const QString Activate = QStringLiteral("activate!");

bool isBlank(QChar c)
{
    return c.isSpace();
}

} // namespace

QString InstanceMessage::forArguments(const QStringList& arguments)
{
    // A command line holding only the program path, or nothing, becomes the plain activation word.
    if (arguments.size() <= 1)
        return Activate;
    // mid(1) drops the program path. For example, {"app", "--tavo:R1"} becomes the prefix followed
    // by ["--tavo:R1"].
    const QJsonArray list = QJsonArray::fromStringList(arguments.mid(1));
    return FramePrefix + QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
}

bool InstanceMessage::decodeFramed(const QString& message, QStringList* arguments)
{
    if (!message.startsWith(FramePrefix))
        return false;
    QJsonParseError error;
    // The JSON starts right after the prefix; a message without the prefix has already returned
    // false.
    const QJsonDocument document = QJsonDocument::fromJson(message.mid(FramePrefix.size()).toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return false;
    QStringList result;
    for (const QJsonValue& value : document.array()) {
        // Any element that is not a string rejects the whole message. The caller's list is written
        // only on success.
        if (!value.isString())
            return false;
        result << value.toString();
    }
    if (arguments)
        *arguments = result;
    return true;
}

QString InstanceMessage::linkOfArgument(const QString& argument)
{
    const QString lower = argument.toLower();
    // The test runs on a lowercase copy, so any case matches. The link itself is cut from the
    // original argument, so it keeps its case.
    if (lower.startsWith(QLatin1String("--callto:")))
        return QString(); // recognised; calls from a later start are not offered
    if (!lower.startsWith(QLatin1String("--tavo:")))
        return QString();
    // Seven is the length of "--tavo:". For example, "--TAVO:  Room1 " gives "Room1".
    QString link = argument.mid(7).trimmed();
    // Callers treat a null result as "no link", so a null result is turned into an empty string
    // that still counts.
    if (link.isNull())
        link = QLatin1String(""); // an empty link is still a link
    return link;
}

InstanceMessage::Request InstanceMessage::parse(const QString& message)
{
    Request request;
    // An empty message asks for nothing: no activation and no links.
    if (message.isEmpty())
        return request;
    QStringList arguments;
    if (decodeFramed(message, &arguments)) {
        request.framed = true;
        request.arguments = arguments;
        // A framed message with no arguments activates. Otherwise activation needs an argument
        // equal to the activation word, trimmed and in any case.
        request.activate = arguments.isEmpty();
        for (const QString& argument : arguments) {
            if (argument.trimmed().compare(Activate, Qt::CaseInsensitive) == 0)
                request.activate = true;
            const QString link = linkOfArgument(argument);
            if (!link.isNull())
                request.links << link;
        }
        return request;
    }

    // The joined form of an older program: options start at the beginning
    // or after a blank.
    request.activate = message.toLower().startsWith(Activate);
    QList<int> starts;
    // The search steps by two past each match. In "activate! --tavo:a --tavo:xn--b" the starts are
    // 10 and 19; the "--" inside "xn--b" follows 'n', not a blank, so it starts nothing.
    for (int i = message.indexOf(QLatin1String("--")); i >= 0; i = message.indexOf(QLatin1String("--"), i + 2)) {
        if (i == 0 || isBlank(message.at(i - 1)))
            starts << i;
    }
    for (int k = 0; k < starts.size(); ++k) {
        // Each option runs up to the next start or to the end of the message. Here mid(10, 9) is
        // "--tavo:a ", which trims to "a".
        const int end = k + 1 < starts.size() ? starts.at(k + 1) : message.size();
        const QString link = linkOfArgument(message.mid(starts.at(k), end - starts.at(k)));
        if (!link.isNull())
            request.links << link;
    }
    return request;
}

QString InstanceMessage::tooLongText()
{
    return QCoreApplication::translate("InstanceMessage", "The link is too long to hand to the running program");
}

QString InstanceMessage::tooManyLinksText()
{
    return QCoreApplication::translate("InstanceMessage", "Too many room links at once: at most %1 are taken")
        .arg(MaxLinks);
}

QString InstanceMessage::linksTooLongText()
{
    return QCoreApplication::translate("InstanceMessage", "The room links are too long to be taken");
}

// Counts case-insensitive "--tavo:" prefixes without building any link. Leading blanks are not
// trimmed here.
int InstanceMessage::linkCount(const QStringList& arguments)
{
    int count = 0;
    for (const QString& argument : arguments)
        if (argument.startsWith(QLatin1String("--tavo:"), Qt::CaseInsensitive))
            ++count;
    return count;
}

QString InstanceMessage::refusal(const QStringList& arguments, bool handOff, QString* detail)
{
    // Counted first: a command line of many thousand links is refused
    // before anything is built from it.
    const int links = linkCount(arguments.mid(1));
    // For example, 33 links are refused while 32 pass. The path is excluded because mid(1) dropped
    // it.
    if (links > MaxLinks) {
        if (detail)
            *detail = QStringLiteral(" (%1 given)").arg(links);
        return tooManyLinksText();
    }
    // The size is counted in UTF-16 units, including the program path.
    qint64 size = 0;
    for (const QString& argument : arguments)
        size += argument.size();
    // UTF-8 takes at most three bytes a UTF-16 unit; the exact size only
    // when it could matter.
    if (size * 3 > SingleApplication::MaxMessageBytes)
        size = forArguments(arguments).toUtf8().size();
    // The same size figure gives a different text for a hand-off than for a first start.
    if (size > SingleApplication::MaxMessageBytes) {
        if (detail)
            *detail = QStringLiteral(" (%1 bytes, the limit is %2)").arg(size).arg(SingleApplication::MaxMessageBytes);
        return handOff ? tooLongText() : linksTooLongText();
    }
    return QString();
}

// The running instance's own check works on the parsed links of the message it received.
QString InstanceMessage::refusalOfMessage(const QString& message)
{
    const Request request = parse(message);
    if (request.links.size() > MaxLinks)
        return QStringLiteral("%1 room links, at most %2 are taken").arg(request.links.size()).arg(MaxLinks);
    return QString();
}

int InstanceMessage::refuse(const QString& text, const QString& detail)
{
    LOG_ERROR() << text << detail;
    // The text is also written to stderr in the local 8-bit encoding and flushed, so it appears
    // before the process exits.
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
    return 1;
}

// Returns 0 whether or not the message was delivered, because the result of sendMessage is
// ignored. Returns 1 only when refusal refuses the command line.
int InstanceMessage::handOff(SingleApplication& application, const QStringList& arguments, int timeoutMs)
{
    QString detail;
    const QString refused = refusal(arguments, true, &detail);
    if (!refused.isNull())
        return refuse(refused, detail);
    // Delivered or not within the time-out, this start is done.
    application.sendMessage(forArguments(arguments), timeoutMs);
    return 0;
}
