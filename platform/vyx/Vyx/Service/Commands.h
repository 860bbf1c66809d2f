#pragma once

#include <Vyx/Service/CommandArguments.h>

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace Vyx {
namespace Service {

class Script;
class Service;

// One line of a scenario or of Script::run, split into its parts:
//   [after <n> ms|s:] [@account] <command> [arguments] [as <name>]
// Arguments are words or "quoted texts" (\" and \\ inside quotes).
struct CommandLine
{
    int line = 0;
    int delayMs = 0;
    QString account; // full account name, empty: every open session
    QString command;
    QStringList arguments;
    // tails[i], for the first MaxTails arguments: the text from argument i to
    // the last one, as written when none of them is quoted, else joined.
    static constexpr int MaxTails = 8;
    QStringList tails;
    QString name; // `as <name>`: the object id the command makes gets this name
};

// What a command's handler gets and gives.
struct CommandCall
{
    Script* script = nullptr;
    Service* service = nullptr;
    QString account;
    QStringList arguments; // names already replaced by the ids they stand for
    QStringList tails;     // see CommandLine::tails
    QString objectId;      // out: the id of the object the command made
    QString failure;       // out: why `expect` failed
};

// A condition of `wait` and `expect`.
struct Condition
{
    QString name;
    QString synopsis;
    QString help;
    int minArguments = 0;
    int maxArguments = 0;
    // Checks the arguments before anything plays; empty when fine.
    std::function<QString(const QStringList& arguments)> check;
    // Whether it holds now; `*actual` says what is the case instead.
    std::function<bool(Service* service, const QString& account, const QStringList& arguments, QString* actual)> holds;
};

// The one command table: every command of the scenario file and of the
// script API, with its arguments, help text and handler, in one place.
// Commands::check checks a line's arguments against `arguments` (see
// CommandArguments.h) before anything plays, so `run` gets arguments that fit.
struct Command
{
    enum Flag { None = 0, NeedsSession = 1, MakesObject = 2, IdArguments = 4 };

    QString name;
    QString synopsis; // the arguments, for the help
    QString help;
    int flags = None;
    // What each argument may be, in order.
    QList<Argument> arguments;
    // What a line is told when an argument is missing, extra or does not fit.
    QString problem;
    // Which arguments are object ids (checked against names defined before).
    QList<int> idArguments;
    // A rule between arguments, after each fits on its own (few commands
    // have one); empty when fine.
    std::function<QString(const QStringList& arguments)> rule;
    // Checks the arguments before anything plays: the one checker
    // (Arguments::check) with `arguments` and `problem`, then `rule`; empty
    // when fine. Set by the table for every command.
    std::function<QString(const QStringList& arguments)> check;
    // Plays the command (not for wait and expect, which the player runs).
    std::function<void(CommandCall& call)> run;
};

class Commands
{
public:
    static const QList<Command>& table();
    static const Command* find(const QString& name);
    static const QList<Condition>& conditions();
    static const Condition* findCondition(const QString& name);
    // The help text: every command and condition with its arguments.
    static QString helpText();

    // Splits a line; false with *error (without the line number) when it
    // is malformed (an unterminated quote, a bad delay).
    static bool split(const QString& text, CommandLine* line, QString* error);
    // Checks a split line against the table: the command, its arguments,
    // the account (against `service`'s data) and the names it uses
    // (`known`, the names defined by lines before); empty when fine.
    static QString check(const CommandLine& line, const Service* service, const QStringList& known);
    // The account a "@bob" or "@bob@demo.tavo" names, or empty.
    static QString resolveAccount(const Service* service, const QString& text);
    // An object id as written in a scenario ("call-3").
    static bool looksLikeObjectId(const QString& text);
};

} // namespace Service
} // namespace Vyx
