/*
 * Implements the argument checks that scenario commands use. Builder methods return modified
 * copies of an Argument, fits() tests one text against its kind and optional extra test, and
 * Arguments::check walks a command's list against the given words in order. A rest argument
 * consumes everything left, either word by word or as one blank-joined text, so any specification
 * placed after it sees nothing left. Problems prefer the argument's own message, with %1 filled by
 * the start of the offending text, over the command's usage problem.
 */
#include "CommandArguments.h"

namespace Vyx {
namespace Service {

namespace {

// The longest account name an argument may give.
const int MaxAccountLength = 1024;
// More digits than this cannot be a number of a command (and would overflow).
const int MaxDigits = 18;

bool wholeNumber(const QString& text, qint64* value)
{
    // A leading minus is taken as a sign, so "-" alone has no digits and fails.
    const int start = text.startsWith(QLatin1Char('-')) ? 1 : 0;
    const int digits = text.size() - start;
    // At most 18 digits keep the value within qint64, so toLongLong cannot overflow; a plus sign
    // or blanks fail the digit loop below.
    if (digits < 1 || digits > MaxDigits)
        return false;
    for (int i = start; i < text.size(); ++i) {
        if (text.at(i) < QLatin1Char('0') || text.at(i) > QLatin1Char('9'))
            return false;
    }
    bool ok = false;
    *value = text.toLongLong(&ok);
    return ok;
}

Argument make(Argument::Kind kind)
{
    Argument argument;
    argument.kind = kind;
    return argument;
}

QString problemOf(const Argument& argument, const QString& text, const QString& problem)
{
    // An argument without its own problem reports the command's usage problem.
    if (argument.problem.isEmpty())
        return problem;
    // For example, an own problem "bad %1" with a 100-character text quotes only its first 40
    // characters; a problem without %1 is returned as it stands.
    return argument.problem.contains(QLatin1String("%1")) ? argument.problem.arg(text.left(Arguments::QuotedLength))
                                                          : argument.problem;
}

} // namespace

Argument Argument::word()
{
    return make(Word);
}

Argument Argument::account()
{
    return make(Account);
}

Argument Argument::id()
{
    return make(Id);
}

Argument Argument::choice(const QStringList& choices)
{
    Argument argument = make(Choice);
    argument.choices = choices;
    return argument;
}

Argument Argument::integer(qint64 minimum, qint64 maximum)
{
    Argument argument = make(Integer);
    argument.minimum = minimum;
    argument.maximum = maximum;
    return argument;
}

Argument Argument::text(int minimum, int maximum)
{
    Argument argument = make(Text);
    argument.minimum = minimum;
    argument.maximum = maximum;
    return argument;
}

Argument Argument::optional() const
{
    // Each builder copies *this, so a shared base argument can be refined in several ways without
    // being changed.
    Argument argument = *this;
    argument.isOptional = true;
    return argument;
}

Argument Argument::rest() const
{
    Argument argument = *this;
    argument.isRest = true;
    return argument;
}

Argument Argument::joined() const
{
    // Joined implies rest: the flag is only read inside the rest branch of check.
    Argument argument = rest();
    argument.isJoined = true;
    return argument;
}

Argument Argument::where(std::function<bool(const QString& text)> test) const
{
    Argument argument = *this;
    argument.test = std::move(test);
    return argument;
}

Argument Argument::orSay(const QString& problem) const
{
    Argument argument = *this;
    argument.problem = problem;
    return argument;
}

bool Argument::fits(const QString& text) const
{
    bool kindFits = true;
    switch (kind) {
    case Word:
    case Id: break;
    // Word and Id accept any text, including an empty one; Account needs a non-blank text of at
    // most 1024 characters.
    case Account: kindFits = !text.trimmed().isEmpty() && text.size() <= MaxAccountLength; break;
    case Choice: kindFits = choices.contains(text); break;
    case Integer: {
        qint64 value = 0;
        kindFits = wholeNumber(text, &value) && value >= minimum && value <= maximum;
        break;
    }
    case Text:
        // A minimum of 0 or less allows any text up to the maximum, blank included; otherwise the
        // text needs at least minimum characters and not only whitespace, so text(1, 64) rejects "
        // ".
        kindFits = text.size() <= maximum && (minimum <= 0 || (text.size() >= minimum && !text.trimmed().isEmpty()));
        break;
    }
    // The extra test runs only when the kind fits, because of the short-circuit.
    return kindFits && (!test || test(text));
}

QString Arguments::check(const QList<Argument>& specification, const QStringList& arguments, const QString& problem)
{
    int at = 0;
    for (const Argument& argument : specification) {
        if (argument.isRest) {
            // An optional rest with nothing left is skipped; a required one with nothing left is a
            // count problem.
            if (at >= arguments.size()) {
                if (argument.isOptional)
                    continue;
                return problem;
            }
            if (argument.isJoined) {
                const QString text = arguments.mid(at).join(QLatin1Char(' '));
                if (!argument.fits(text))
                    return problemOf(argument, text, problem);
            } else {
                for (int i = at; i < arguments.size(); ++i) {
                    if (!argument.fits(arguments.at(i)))
                        return problemOf(argument, arguments.at(i), problem);
                }
            }
            // Setting at to the end leaves nothing for any later specification.
            at = arguments.size();
            continue;
        }
        if (at >= arguments.size()) {
            if (argument.isOptional)
                continue;
            return problem;
        }
        if (!argument.fits(arguments.at(at))) {
            // An optional choice that does not fit leaves at unchanged, so the same word is tried
            // against the next specification: with [choice(a, b).optional(), word()] and ["x"], x
            // goes to the word.
            if (argument.isOptional && argument.kind == Argument::Choice)
                continue;
            return problemOf(argument, arguments.at(at), problem);
        }
        ++at;
    }
    // Words left over after the whole specification are a count problem.
    return at < arguments.size() ? problem : QString();
}

} // namespace Service
} // namespace Vyx
