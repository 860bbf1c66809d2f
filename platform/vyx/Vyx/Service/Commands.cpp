/*
 * Builds the scenario command table once and gives the parsing and checking every scenario line
 * passes through. `split` turns raw text into a CommandLine, and `check` tests that line against
 * the table, the service's account data and the names defined by earlier lines. `table` and
 * `conditions` are function-local statics, built on first use and shared from then on. `find` and
 * `findCondition` return pointers into those statics. The CommandParts helpers build table entries
 * and parse accounts, contacts, devices and presence numbers for the area files.
 */
#include "Commands.h"

#include <Vyx/Backend/Vocabulary/Presence.h>
#include <Vyx/Service/CommandParts.h>
#include <Vyx/Service/Connection.h>
#include <Vyx/Service/Service.h>

#include <QRegularExpression>

#include <algorithm>

namespace PresenceWords = Vyx::Backend::Vocabulary::Presence;

namespace Vyx {
namespace Service {

namespace CommandParts {

Command command(const QString& name, const QString& synopsis, const QString& help, int flags,
                const QList<Argument>& arguments, const QString& problem)
{
    // The default problem text is used only when both `problem` and `arguments` are empty; a
    // command with arguments but no problem keeps an empty one. Id positions are collected by
    // index, so arguments of kinds [Text, Id, Id] give idArguments [1, 2].
    Command c;
    c.name = name;
    c.synopsis = synopsis;
    c.help = help;
    c.flags = flags;
    c.arguments = arguments;
    c.problem = problem.isEmpty() && arguments.isEmpty() ? QStringLiteral("%1 takes no arguments").arg(name) : problem;
    for (int i = 0; i < arguments.size(); ++i) {
        if (arguments.at(i).kind == Argument::Id)
            c.idArguments.append(i);
    }
    return c;
}

// A given account is returned as written, without resolving it. Otherwise open connections are
// scanned in order and duplicates dropped, so the first-seen order is kept. The result is empty
// when no session is open.
QStringList accountsFor(const Service* service, const QString& account)
{
    QStringList accounts;
    if (!account.isEmpty())
        return {account};
    for (Connection* connection : service->openConnections())
        if (!accounts.contains(connection->accountName()))
            accounts << connection->accountName();
    return accounts;
}

QString serviceAccount(const Service* service, const QString& name)
{
    // A name containing '@' is returned lowered without any lookup. A bare name is matched
    // case-insensitively against the part of each account before '@'. For example, " Alice "
    // becomes "alice" and yields that account's full user, lowered. An unmatched bare name comes
    // back lowered as it is.
    const QString lowered = name.trimmed().toLower();
    if (lowered.contains(QLatin1Char('@')))
        return lowered;
    for (const Account& account : service->data().accounts)
        if (account.user.section(QLatin1Char('@'), 0, 0).compare(lowered, Qt::CaseInsensitive) == 0)
            return account.user.toLower();
    return lowered;
}

int presenceNumber(const QString& text)
{
    // Text that is not an integer leaves ok false, and so does a number that isValidState rejects;
    // both give 0, which callers read as no presence.
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok && PresenceWords::isValidState(value) ? value : 0;
}

const Contact* contactNamed(const DemoData& data, const QString& text)
{
    // The address lookup comes first. After that, only contacts with an account are tried,
    // comparing the account's part before '@' exactly against the lowered text. The pointer refers
    // into data.contacts.
    if (const Contact* contact = data.findContactByAddress(text))
        return contact;
    for (const Contact& contact : data.contacts) {
        if (!contact.account.isEmpty() && contact.account.section(QLatin1Char('@'), 0, 0) == text.toLower())
            return &contact;
    }
    return nullptr;
}

QString textFrom(const CommandCall& call, int from)
{
    // Tails exist only for the first MaxTails arguments. Past them, the arguments are joined with
    // single spaces, so the original spacing and quoting are lost.
    if (from < call.tails.size())
        return call.tails.at(from);
    return call.arguments.mid(from).join(QLatin1Char(' '));
}

std::optional<Device> deviceFrom(const QString& text)
{
    // Trace of "desk:5:In a meeting": the resource is "desk", the presence is 5, and the status is
    // "In a meeting"; further colons stay in the status. Plain "desk" keeps the default presence
    // and an empty status, while "desk:" gives presence 0 and so nothing. Only the name is
    // trimmed.
    Device device;
    device.resource = text.section(QLatin1Char(':'), 0, 0).trimmed();
    if (device.resource.isEmpty() || device.resource.size() > MaxDeviceNameLength)
        return std::nullopt;
    const QString presence = text.section(QLatin1Char(':'), 1, 1);
    if (text.contains(QLatin1Char(':'))) {
        device.presence = presenceNumber(presence);
        if (device.presence == 0)
            return std::nullopt;
    }
    device.statusText = text.section(QLatin1Char(':'), 2);
    return device;
}

const QStringList& onOff()
{
    static const QStringList words{QStringLiteral("on"), QStringLiteral("off")};
    return words;
}

} // namespace CommandParts

using namespace CommandParts;

const QList<Command>& Commands::table()
{
    // The add calls run in help order, so reordering them reorders helpText.
    static const QList<Command> commands = [] {
        QList<Command> table;
        addSessionCommands(table);
        addCallCommands(table);
        addPresenceCommands(table);
        addHistoryCommands(table);
        addAccountCommands(table);
        addDeviceCommands(table);
        addServiceCommands(table);
        addShareCommands(table);
        addContactCommands(table);
        for (Command& command : table) {
            // The lambda captures copies of the fields rather than the entry itself. The rule runs
            // only after Arguments::check reports nothing and only when a rule is set.
            command.check = [arguments = command.arguments, problem = command.problem,
                             rule = command.rule](const QStringList& given) {
                const QString wrong = Arguments::check(arguments, given, problem);
                return wrong.isEmpty() && rule ? rule(given) : wrong;
            };
        }
        return table;
    }();
    return commands;
}

const Command* Commands::find(const QString& name)
{
    // The lookup is a linear, case-sensitive match; split lowers the command, so only lowercase
    // table names can be found from a line.
    for (const Command& command : table()) {
        if (command.name == name)
            return &command;
    }
    return nullptr;
}

const QList<Condition>& Commands::conditions()
{
    static const QList<Condition> list = makeConditions();
    return list;
}

const Condition* Commands::findCondition(const QString& name)
{
    for (const Condition& condition : conditions()) {
        if (condition.name == name)
            return &condition;
    }
    return nullptr;
}

QString Commands::helpText()
{
    QString text = QStringLiteral("Scenario lines: [after <n> ms|s:] [@account] <command> [arguments] [as <name>]\n"
                                  "Quote texts with blanks: \"like this\". Names made with \"as\" stand for the\n"
                                  "object's id in later lines.\n\nCommands:\n");
    for (const Command& command : table())
        text += QStringLiteral("  %1 %2\n      %3\n").arg(command.name, command.synopsis, command.help);
    text += QStringLiteral("\nConditions of wait and expect:\n");
    for (const Condition& condition : conditions())
        text += QStringLiteral("  %1 %2\n      %3\n").arg(condition.name, condition.synopsis, condition.help);
    return text;
}

bool Commands::split(const QString& input, CommandLine* out, QString* error)
{
    // At most nine digits are accepted, and "s" multiplies by 1000. For example, "after 2 s: call
    // bob" gives delayMs 2000 and the rest "call bob". The delay is capped at 24 hours, so a value
    // of 999999999 s becomes 86400000. delayMs is left untouched when there is no prefix.
    static const QRegularExpression afterPattern(QStringLiteral("^after\\s+(\\d{1,9})\\s*(ms|s)\\s*:\\s*(.*)$"),
                                                 QRegularExpression::CaseInsensitiveOption);
    QString line = input.trimmed();
    const QRegularExpressionMatch after = afterPattern.match(line);
    if (after.hasMatch()) {
        const qint64 amount = after.captured(1).toLongLong();
        const qint64 ms
            = after.captured(2).compare(QLatin1String("s"), Qt::CaseInsensitive) == 0 ? amount * 1000 : amount;
        out->delayMs = int(std::min<qint64>(ms, 24LL * 3600 * 1000));
        line = after.captured(3).trimmed();
    } else if (line.startsWith(QLatin1String("after"), Qt::CaseInsensitive)
               && (line.size() == 5 || line.at(5).isSpace())) {
        *error = QStringLiteral("\"after\" needs a delay like \"after 2000 ms:\"");
        return false;
    }
    QStringList words;
    QList<int> starts;
    QList<int> ends;
    QList<bool> quotedWords;
    QString current;
    bool inWord = false;
    bool quoted = false;
    bool wordQuoted = false;
    auto endWord = [&](int at) {
        words.append(current);
        ends.append(at);
        quotedWords.append(wordQuoted);
        current.clear();
        inWord = false;
        wordQuoted = false;
    };
    // `starts` and `ends` record each word's span in `line` so that tails can later copy the raw
    // text.
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c.category() == QChar::Other_Control && c != QLatin1Char('\t')) {
            *error = QStringLiteral("control character in the line");
            return false;
        }
        // Inside quotes, a backslash escapes only `"` and `\`; any other backslash is kept. A
        // closing quote does not end the word, so `ab"c d"e` is the single word "abc de", marked
        // quoted.
        if (quoted) {
            if (c == QLatin1Char('\\') && i + 1 < line.size()
                && (line.at(i + 1) == QLatin1Char('"') || line.at(i + 1) == QLatin1Char('\\'))) {
                current += line.at(++i);
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                current += c;
            }
            continue;
        }
        if (c.isSpace()) {
            if (inWord)
                endWord(i);
            continue;
        }
        if (!inWord) {
            inWord = true;
            starts.append(i);
        }
        if (c == QLatin1Char('"')) {
            quoted = true;
            wordQuoted = true;
        } else {
            current += c;
        }
    }
    if (quoted) {
        *error = QStringLiteral("a quoted text is not closed");
        return false;
    }
    if (inWord)
        endWord(line.size());
    int first = 0;
    // The account prefix must be unquoted and longer than "@". It is kept with its '@', and check
    // resolves it later.
    if (!words.isEmpty() && words.first().startsWith(QLatin1Char('@')) && words.first().size() > 1
        && !quotedWords.first()) {
        out->account = words.first();
        first = 1;
    }
    // This branch is also reached for an empty line or one holding only an account.
    if (first >= words.size()) {
        *error = QStringLiteral("no command after the delay");
        return false;
    }
    out->command = words.at(first).toLower();
    int last = words.size(); // one past the last argument
    // The suffix needs the command word, an unquoted lowercase "as" and a name. So "call as x"
    // names the object and leaves the command with no arguments.
    if (last - first >= 3 && words.at(last - 2) == QLatin1String("as") && !quotedWords.at(last - 2)) {
        out->name = words.at(last - 1);
        last -= 2;
    }
    out->arguments = words.mid(first + 1, last - first - 1);
    out->tails.clear(); // the first MaxTails only: each can be as long as the line
    // A tail starting at or before the last quoted argument would contain that quoted word, so it
    // is joined from the unquoted texts. A tail after it is copied from the raw line, keeping
    // spacing. Example: `say "a b" c` gives tails[0] = "a b c", while `say bob  hi` gives "bob
    // hi".
    const int lastQuoted = quotedWords.mid(0, last).lastIndexOf(true);
    for (int i = first + 1; i < std::min(last, first + 1 + CommandLine::MaxTails); ++i) {
        if (i <= lastQuoted)
            out->tails.append(words.mid(i, last - i).join(QLatin1Char(' ')));
        else
            out->tails.append(line.mid(starts.at(i), ends.at(last - 1) - starts.at(i)));
    }
    return true;
}

QString Commands::resolveAccount(const Service* service, const QString& text)
{
    if (!service)
        return QString();
    // One leading '@' is stripped and the rest lowered. The full name is tried first, then the
    // bare user part, compared exactly against the account side. The stored user is returned as
    // spelled.
    QString name = text.startsWith(QLatin1Char('@')) ? text.mid(1) : text;
    name = name.toLower();
    if (const Account* account = service->data().findAccount(name))
        return account->user;
    for (const Account& account : service->data().accounts) {
        if (account.user.section(QLatin1Char('@'), 0, 0) == name)
            return account.user;
    }
    return QString();
}

bool Commands::looksLikeObjectId(const QString& text)
{
    // The pattern allows only lowercase prefixes followed by digits, such as "call-3".
    static const QRegularExpression pattern(QStringLiteral("^(call|chat|session|room|transfer|voicemail|share)-\\d+$"));
    return pattern.match(text).hasMatch();
}

QString Commands::check(const CommandLine& line, const Service* service, const QStringList& known)
{
    // The checks run in order: command, account, name, arguments, ids. A name may not be a known
    // name or look like an id, so a name can never shadow a real id.
    const Command* command = find(line.command);
    if (!command)
        return QStringLiteral("unknown command \"%1\"").arg(line.command);
    if (!line.account.isEmpty() && resolveAccount(service, line.account).isEmpty())
        return QStringLiteral("unknown account \"%1\"").arg(line.account);
    if (!line.name.isEmpty()) {
        if (!(command->flags & Command::MakesObject))
            return QStringLiteral("%1 makes no object to name").arg(line.command);
        if (known.contains(line.name) || looksLikeObjectId(line.name))
            return QStringLiteral("the name \"%1\" is taken").arg(line.name);
    }
    const QString problem = command->check(line.arguments);
    if (!problem.isEmpty())
        return problem;
    // Id positions past the given arguments are skipped, which treats them as optional. Reaching
    // the wait/expect test implies at least one argument, so `first()` has an element.
    for (int index : command->idArguments) {
        if (index >= line.arguments.size())
            continue;
        // wait/expect: only the call and share conditions take an id.
        if ((command->name == QLatin1String("wait") || command->name == QLatin1String("expect"))
            && line.arguments.first() != QLatin1String("call") && line.arguments.first() != QLatin1String("share"))
            continue;
        const QString& id = line.arguments.at(index);
        if (!known.contains(id) && !looksLikeObjectId(id))
            return QStringLiteral("unknown id \"%1\" (name it with \"as %1\" on an earlier line)").arg(id);
    }
    return QString();
}

} // namespace Service
} // namespace Vyx
