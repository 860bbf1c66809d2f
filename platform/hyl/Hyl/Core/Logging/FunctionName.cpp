// Qualified function names for log records, taken from GCC's
// __PRETTY_FUNCTION__. Examples of what the compiler gives and what a record
// shows:
//
//   "void Application::initialize()"                    Application::initialize
//   "static void* A::C::operator new(size_t)"           A::C::operator new
//   "bool A::S<T>::operator<(const A::S<T>&) const [with T = int]"
//                                                       A::S<int>::operator<
//   "A::C::lam()::<lambda(int)>"                        A::C::lam
//   "void {anonymous}::helper()"                        helper
//   "void local()::L::m()"                              local::L::m

#include "Log.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QPair>
#include <QVector>

namespace Hyl {
namespace Core {
namespace Logging {

namespace {

bool isIdentChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Whether `word` stands in `s` at `at` (no copy of the rest).
bool startsAt(const QByteArray& s, int at, const char* word)
{
    const int n = int(qstrlen(word));
    return at >= 0 && at + n <= s.size() && qstrncmp(s.constData() + at, word, uint(n)) == 0;
}

// A copy of `s` in which the symbol after every "operator" keyword is
// replaced by 'x', so that the brackets of "operator<", "operator()" and the
// like do not count as nesting.
QByteArray maskOperators(const QByteArray& s)
{
    static const char* const symbols[]
        = {"()", "[]", "->*", "->", "<<=", ">>=", "<=>", "<<", ">>", "<=", ">=", "==",  "!=", "&&",
           "||", "++", "--",  "+=", "-=",  "*=",  "/=",  "%=", "&=", "|=", "^=", "<",   ">",  "+",
           "-",  "*",  "/",   "%",  "&",   "|",   "^",   "!",  "~",  "=",  ",",  "\"\""};
    QByteArray m = s;
    int i = 0;
    while ((i = s.indexOf("operator", i)) >= 0) {
        const int end = i + 8;
        const bool wordStart = i == 0 || !isIdentChar(s.at(i - 1));
        const bool wordEnd = end >= s.size() || !isIdentChar(s.at(end));
        i = end;
        if (!wordStart || !wordEnd)
            continue;
        int j = end;
        while (j < s.size() && s.at(j) == ' ')
            ++j;
        int length = 0;
        for (const char* word : {"new", "delete"}) {
            const int n = int(qstrlen(word));
            if (startsAt(s, j, word) && (j + n == s.size() || !isIdentChar(s.at(j + n)))) {
                length = n;
                int k = n;
                while (j + k < s.size() && s.at(j + k) == ' ')
                    ++k;
                if (startsAt(s, j + k, "[]"))
                    length = k + 2;
                break;
            }
        }
        if (length == 0) {
            for (const char* symbol : symbols) {
                if (startsAt(s, j, symbol)) {
                    length = int(qstrlen(symbol));
                    break;
                }
            }
        }
        for (int k = 0; k < length; ++k)
            m[j + k] = 'x';
    }
    return m;
}

// Brackets of `m` (already masked) between `from` and `to`, tracked together.
struct Depth
{
    int angle = 0;
    int paren = 0;
    int square = 0;

    void step(char c)
    {
        switch (c) {
        case '<': ++angle; break;
        case '>':
            if (angle > 0)
                --angle;
            break;
        case '(': ++paren; break;
        case ')':
            if (paren > 0)
                --paren;
            break;
        case '[': ++square; break;
        case ']':
            if (square > 0)
                --square;
            break;
        default: break;
        }
    }
    bool top() const { return angle == 0 && paren == 0 && square == 0; }
};

// Splits the qualified name into its components, drops anonymous namespaces
// and lambdas, cuts the argument lists of enclosing functions and joins the
// rest with "::".
QByteArray cleanComponents(const QByteArray& name)
{
    const QByteArray m = maskOperators(name);
    QList<QByteArray> parts;
    Depth depth;
    int start = 0;
    for (int i = 0; i <= name.size(); ++i) {
        const bool atEnd = i == name.size();
        if (!atEnd && !(depth.top() && m.at(i) == ':' && i + 1 < m.size() && m.at(i + 1) == ':')) {
            depth.step(m.at(i));
            continue;
        }
        QByteArray part = name.mid(start, i - start).trimmed();
        const QByteArray partMask = m.mid(start, i - start).trimmed();
        // "function(args) const" as the scope of a local class or lambda.
        Depth inner;
        for (int k = 0; k < partMask.size(); ++k) {
            if (inner.top() && partMask.at(k) == '(') {
                part = part.left(k).trimmed();
                break;
            }
            inner.step(partMask.at(k));
        }
        parts.append(part);
        start = i + 2;
        ++i;
    }

    QList<QByteArray> kept;
    QByteArray lastLambda;
    for (const QByteArray& part : qAsConst(parts)) {
        if (part.isEmpty() || part == "{anonymous}" || part == "(anonymous namespace)")
            continue;
        if (part.startsWith('<')) {
            lastLambda = part.startsWith("<lambda") ? QByteArray("<lambda>") : part;
            continue;
        }
        kept.append(part);
    }
    if (kept.isEmpty())
        return lastLambda;
    QByteArray out;
    for (int i = 0; i < kept.size(); ++i) {
        if (i)
            out += "::";
        out += kept.at(i);
    }
    return out;
}

// The "[with T = int; U = QString]" part as (name, value) pairs.
QList<QPair<QByteArray, QByteArray>> templateArguments(const QByteArray& with)
{
    QList<QPair<QByteArray, QByteArray>> result;
    Depth depth;
    int start = 0;
    for (int i = 0; i <= with.size(); ++i) {
        if (i < with.size() && !(depth.top() && with.at(i) == ';')) {
            depth.step(with.at(i));
            continue;
        }
        const QByteArray item = with.mid(start, i - start).trimmed();
        const int eq = item.indexOf(" = ");
        if (eq > 0) {
            const QByteArray name = item.left(eq).trimmed();
            bool plain = !name.isEmpty();
            for (char c : name)
                plain = plain && isIdentChar(c);
            if (plain)
                result.append(qMakePair(name, item.mid(eq + 3).trimmed()));
        }
        start = i + 1;
    }
    return result;
}

// Puts the template arguments in place of the parameter names inside the
// angle brackets of the name ("S<T>::f" with T = int gives "S<int>::f").
QByteArray substitute(const QByteArray& name, const QList<QPair<QByteArray, QByteArray>>& arguments)
{
    if (arguments.isEmpty())
        return name;
    // The first of equal names counts, as in the list.
    QHash<QByteArray, QByteArray> byName;
    for (const auto& argument : arguments) {
        if (!byName.contains(argument.first))
            byName.insert(argument.first, argument.second);
    }
    const QByteArray m = maskOperators(name);
    QByteArray out;
    int angle = 0;
    int i = 0;
    while (i < name.size()) {
        const char c = m.at(i);
        if (isIdentChar(c) && !(c >= '0' && c <= '9')) {
            int j = i;
            while (j < name.size() && isIdentChar(m.at(j)))
                ++j;
            const QByteArray word = name.mid(i, j - i);
            const bool qualified = i >= 2 && name.mid(i - 2, 2) == "::";
            bool replaced = false;
            if (angle > 0 && !qualified) {
                const auto found = byName.constFind(word);
                if (found != byName.constEnd()) {
                    out += found.value();
                    replaced = true;
                }
            }
            if (!replaced)
                out += word;
            i = j;
            continue;
        }
        if (c == '<')
            ++angle;
        else if (c == '>' && angle > 0)
            --angle;
        out += name.at(i);
        ++i;
    }
    return out;
}

// The qualified name of a declaration without its "[with ...]" part.
//
// Linear in the length of `s`, without recursion: the text is masked once,
// every parenthesis is paired once, and a declarator group ("void (*
// handler())(int)", in which the function is named) narrows the window the
// next round looks at, however deep such groups nest.
QByteArray nameOf(const QByteArray& s)
{
    const QByteArray m = maskOperators(s);
    QVector<int> closing(m.size(), -1);
    {
        QVector<int> open;
        for (int i = 0; i < m.size(); ++i) {
            if (m.at(i) == '(') {
                open.append(i);
            } else if (m.at(i) == ')' && !open.isEmpty()) {
                closing[open.last()] = i;
                open.removeLast();
            }
        }
    }
    auto trimmedWindow = [&s](int* from, int* to) {
        while (*from < *to && s.at(*from) == ' ')
            ++*from;
        while (*to > *from && s.at(*to - 1) == ' ')
            --*to;
    };

    int from = 0;
    int to = s.size();
    int argumentsAt = -1;
    for (bool narrowed = true; narrowed;) {
        narrowed = false;
        argumentsAt = -1;
        // The argument list: the first top-level parenthesis group that
        // directly follows the name and is not the scope of a local entity
        // ("f()::L").
        Depth depth;
        for (int i = from; i < to; ++i) {
            const char c = m.at(i);
            if (c == '(' && depth.top()) {
                const int close = closing.at(i);
                if (close < 0 || close >= to)
                    break;
                int after = close + 1;
                while (after < to && m.at(after) == ' ')
                    ++after;
                const bool scope = after + 1 < to && m.at(after) == ':' && m.at(after + 1) == ':';
                const char before = i > from ? m.at(i - 1) : ' ';
                const bool followsName = isIdentChar(before) || before == '>' || before == '*' || before == '&';
                if (!scope && followsName) {
                    argumentsAt = i;
                    break;
                }
                if (!scope && before == ' ') {
                    int innerFrom = i + 1;
                    int innerTo = close;
                    trimmedWindow(&innerFrom, &innerTo);
                    if (innerFrom < innerTo && (s.at(innerFrom) == '*' || s.at(innerFrom) == '&')) {
                        from = innerFrom;
                        to = innerTo;
                        narrowed = true;
                        break;
                    }
                }
                i = close;
                continue;
            }
            depth.step(c);
        }
    }
    const int headEnd = argumentsAt >= 0 ? argumentsAt : to;

    // The return type and specifiers end at the last top-level blank, '*' or
    // '&' before the name; a conversion operator's type belongs to the name.
    int limit = headEnd;
    {
        Depth d;
        for (int i = from; i + 8 <= headEnd; ++i) {
            if (d.top() && startsAt(m, i, "operator") && (i == from || !isIdentChar(m.at(i - 1)))
                && (i + 8 == headEnd || !isIdentChar(m.at(i + 8)))) {
                limit = i;
                break;
            }
            d.step(m.at(i));
        }
    }
    int start = from;
    Depth d;
    for (int i = from; i < limit; ++i) {
        const char c = m.at(i);
        if (d.top() && (c == ' ' || c == '*' || c == '&'))
            start = i + 1;
        d.step(c);
    }
    return cleanComponents(s.mid(start, headEnd - start).trimmed());
}

} // namespace

QByteArray parseQualifiedFunctionName(const QByteArray& prettyFunction)
{
    QByteArray s = prettyFunction.trimmed();
    QList<QPair<QByteArray, QByteArray>> arguments;
    const int with = s.lastIndexOf(" [with ");
    if (with >= 0 && s.endsWith(']')) {
        arguments = templateArguments(s.mid(with + 7, s.size() - with - 8));
        s = s.left(with);
    }
    const QByteArray name = nameOf(s);
    if (name.isEmpty())
        return prettyFunction;
    return substitute(name, arguments);
}

const char* qualifiedFunctionName(const char* prettyFunction)
{
    if (!prettyFunction)
        return "";
    static QMutex mutex;
    static QHash<const char*, QByteArray> cache;
    QMutexLocker lock(&mutex);
    auto it = cache.find(prettyFunction);
    if (it == cache.end())
        it = cache.insert(prettyFunction, parseQualifiedFunctionName(QByteArray(prettyFunction)));
    return it->constData();
}

} // namespace Logging
} // namespace Core
} // namespace Hyl
