#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <limits>

namespace Vyx {
namespace Service {

// What one argument of a scenario command may be. A command lists its
// arguments in order; Arguments::check reads the list, so that every command
// is checked the same way and its handler gets arguments that fit.
struct Argument
{
    enum Kind {
        Word,    // any one argument ("bob", an address, a name)
        Account, // an account: "alice" or "alice@demo.tavo", not blank, at most 1024 characters
        Id,      // an object id or a name made with "as" on an earlier line
        Choice,  // one of `choices`
        Integer, // a whole number (digits after an optional minus sign) from `minimum` to `maximum`
        Text,    // a text (quoted when it has blanks) of `minimum` to `maximum` characters, not blank when minimum > 0
    };

    Kind kind = Word;
    QStringList choices;
    qint64 minimum = 0;
    qint64 maximum = std::numeric_limits<int>::max();
    // May be left out at the end. An optional choice the argument is not
    // one of is passed over: the argument goes to the next one.
    bool isOptional = false;
    // Takes every argument left (at least one unless optional).
    bool isRest = false;
    // With isRest: the arguments left are checked as one text, joined by blanks.
    bool isJoined = false;
    // One more test the argument must pass.
    std::function<bool(const QString& text)> test;
    // What the line is told when this argument does not fit ("%1": the
    // argument, its first 40 characters); empty: the command's problem.
    QString problem;

    static Argument word();
    static Argument account();
    static Argument id();
    static Argument choice(const QStringList& choices);
    static Argument integer(qint64 minimum = std::numeric_limits<int>::min(),
                            qint64 maximum = std::numeric_limits<int>::max());
    static Argument text(int minimum = 0, int maximum = std::numeric_limits<int>::max());

    Argument optional() const;
    Argument rest() const;
    Argument joined() const;
    Argument where(std::function<bool(const QString& text)> test) const;
    Argument orSay(const QString& problem) const;

    // Whether one argument (or the joined rest) fits, without the problem.
    bool fits(const QString& text) const;
};

namespace Arguments {

// Checks the arguments of a line against a command's list: the count (a
// missing or an extra argument: `problem`, the command's usage problem) and
// each argument's kind (its own problem, else `problem`). Empty when fine.
// Linear in the number and length of the arguments.
QString check(const QList<Argument>& specification, const QStringList& arguments, const QString& problem);

// The longest part of an argument a problem quotes.
constexpr int QuotedLength = 40;

} // namespace Arguments

} // namespace Service
} // namespace Vyx
