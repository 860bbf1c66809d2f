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

namespace Hyl {
namespace Core {
namespace Logging {

namespace {

bool isIdentChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// A copy of `s` in which the symbol after every "operator" keyword is
// replaced by 'x', so that the brackets of "operator<", "operator()" and the
// like do not count as nesting.
QByteArray maskOperators(const QByteArray& s)
{
    static const char* const symbols[] = {
        "()", "[]", "->*", "->", "<<=", ">>=", "<=>", "<<", ">>", "<=", ">=", "==", "!=", "&&", "||",
        "++", "--", "+=", "-=", "*=", "/=", "%=", "&=", "|=", "^=", "<", ">", "+", "-", "*", "/", "%",
        "&", "|", "^", "!", "~", "=", ",", "\"\""};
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
        const QByteArray rest = s.mid(j);
        int length = 0;
        for (const char* word : {"new", "delete"}) {
            const int n = int(qstrlen(word));
            if (rest.startsWith(word) && (rest.size() == n || !isIdentChar(rest.at(n)))) {
                length = n;
                int k = n;
                while (k < rest.size() && rest.at(k) == ' ')
                    ++k;
                if (rest.mid(k, 2) == "[]")
                    length = k + 2;
                break;
            }
        }
        if (length == 0) {
            for (const char* symbol : symbols) {
                if (rest.startsWith(symbol)) {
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
        case '>': if (angle > 0) --angle; break;
        case '(': ++paren; break;
        case ')': if (paren > 0) --paren; break;
        case '[': ++square; break;
        case ']': if (square > 0) --square; break;
        default: break;
        }
    }
    bool top() const { return angle == 0 && paren == 0 && square == 0; }
};

// The index of the ')' that closes the '(' at `open` in the masked text.
int closingParen(const QByteArray& m, int open)
{
    int depth = 0;
    for (int i = open; i < m.size(); ++i) {
        if (m.at(i) == '(')
            ++depth;
        else if (m.at(i) == ')' && --depth == 0)
            return i;
    }
    return -1;
}

QByteArray nameOf(const QByteArray& s);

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
                for (const auto& argument : arguments) {
                    if (argument.first == word) {
                        out += argument.second;
                        replaced = true;
                        break;
                    }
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
QByteArray nameOf(const QByteArray& s)
{
    const QByteArray m = maskOperators(s);

    // The argument list: the first top-level parenthesis group that directly
    // follows the name and is not the scope of a local entity ("f()::L").
    int argumentsAt = -1;
    Depth depth;
    for (int i = 0; i < m.size(); ++i) {
        const char c = m.at(i);
        if (c == '(' && depth.top()) {
            const int close = closingParen(m, i);
            if (close < 0)
                break;
            int after = close + 1;
            while (after < m.size() && m.at(after) == ' ')
                ++after;
            const bool scope = m.mid(after, 2) == "::";
            const char before = i > 0 ? m.at(i - 1) : ' ';
            const bool followsName = isIdentChar(before) || before == '>' || before == '*' || before == '&';
            if (!scope && followsName) {
                argumentsAt = i;
                break;
            }
            if (!scope && (before == ' ' || i == 0)) {
                // A declarator group, as in "void (* handler())(int)": the
                // function is named inside it.
                const QByteArray inner = s.mid(i + 1, close - i - 1).trimmed();
                if (inner.startsWith('*') || inner.startsWith('&'))
                    return nameOf(inner);
            }
            i = close;
            continue;
        }
        depth.step(c);
    }
    const QByteArray head = argumentsAt >= 0 ? s.left(argumentsAt) : s;
    const QByteArray headMask = m.left(head.size());

    // The return type and specifiers end at the last top-level blank, '*' or
    // '&' before the name; a conversion operator's type belongs to the name.
    int limit = head.size();
    {
        Depth d;
        for (int i = 0; i + 8 <= headMask.size(); ++i) {
            if (d.top() && headMask.mid(i, 8) == "operator" && (i == 0 || !isIdentChar(headMask.at(i - 1)))
                && (i + 8 == headMask.size() || !isIdentChar(headMask.at(i + 8)))) {
                limit = i;
                break;
            }
            d.step(headMask.at(i));
        }
    }
    int start = 0;
    Depth d;
    for (int i = 0; i < limit; ++i) {
        const char c = headMask.at(i);
        if (d.top() && (c == ' ' || c == '*' || c == '&'))
            start = i + 1;
        d.step(c);
    }
    return cleanComponents(head.mid(start).trimmed());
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
