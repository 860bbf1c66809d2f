/*
 * Parses "sip:", "sips:" and "tel:" addresses, with or without a display name, into a UriPtr and
 * writes them back as text. UriPtr::Parse creates an empty UriPtr and hands it to a UriParser,
 * which writes its members directly as it goes. parse checks the whole text and splits off a
 * display name, then goes to parseBracketed or parseAddrSpec, which picks parseTel or parseSip.
 * Those call parseParameters and parseHeaders for the ';' and '?' parts. Each step returns an
 * empty byte array on success or a short reason, and the first reason stops the parse, so Parse
 * logs it and deletes the partly filled object.
 */
#include "Uri.h"

#include <Hyl/Core/Logging/Log.h>

#include <cstring>

namespace Hyl {
namespace Sip {

namespace {

// Wraps a null array as an empty one, so a part that was present but empty comes out as empty
// Bytes. Null is left for members the parser never set.
Hyl::Bytes owned(const QByteArray& b)
{
    return Hyl::Bytes::fromByteArray(b.isNull() ? QByteArray("") : b);
}

bool isAlpha(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}
bool isHex(char c)
{
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool isAlnum(char c)
{
    return isAlpha(c) || isDigit(c);
}

bool isMark(char c)
{
    switch (c) {
    case '-':
    case '_':
    case '.':
    case '!':
    case '~':
    case '*':
    case '\'':
    case '(':
    case ')': return true;
    default: return false;
    }
}

bool isUnreserved(char c)
{
    return isAlnum(c) || isMark(c);
}

// Checks that every '%' starts a valid escape and every other byte is
// unreserved or one of `extra`.
bool validEscaped(const QByteArray& s, const char* extra)
{
    // A '%' needs two hex digits after it. "a%2" fails because at i=1, i+2=3 is not below the size
    // of 3. "%4g" fails on the 'g'.
    for (int i = 0; i < s.size(); ++i) {
        const char c = s.at(i);
        if (c == '%') {
            if (i + 2 >= s.size() + 0 || !isHex(s.at(i + 1)) || !isHex(s.at(i + 2)))
                return false;
            i += 2;
            continue;
        }
        if (isUnreserved(c))
            continue;
        // strchr also matches the terminating NUL of `extra`, so without this test a NUL byte
        // would pass every set.
        if (c != '\0' && std::strchr(extra, c))
            continue;
        return false;
    }
    return true;
}

bool isWhite(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Strips only space, tab, CR and LF from both ends. Bytes inside the text are left alone.
QByteArray trimmed(const QByteArray& s)
{
    int a = 0;
    int b = s.size();
    while (a < b && isWhite(s.at(a)))
        ++a;
    while (b > a && isWhite(s.at(b - 1)))
        --b;
    return s.mid(a, b - a);
}

bool validToken(const QByteArray& s)
{
    if (s.isEmpty())
        return false;
    for (char c : s) {
        // Same NUL guard as in validEscaped: strchr would otherwise accept a NUL byte.
        if (!(isAlnum(c) || (c != '\0' && std::strchr("-.!%*_+`'~", c))))
            return false;
    }
    return true;
}

bool validHost(const QByteArray& host)
{
    if (host.isEmpty())
        return false;
    // A bracketed host needs at least four bytes ("[::]" is the shortest) and holds only hex
    // digits, ':' and '.' inside the brackets. It also needs at least one ':', so "[1.2]" is
    // refused.
    if (host.startsWith('[')) {
        if (!host.endsWith(']') || host.size() < 4)
            return false;
        for (int i = 1; i < host.size() - 1; ++i) {
            const char c = host.at(i);
            if (!(isHex(c) || c == ':' || c == '.'))
                return false;
        }
        return host.contains(':');
    }
    // Host names and IPv4 addresses; '_' is not in the grammar but is met in
    // the field.
    for (char c : host) {
        if (!(isAlnum(c) || c == '-' || c == '.' || c == '_'))
            return false;
    }
    // Host names and IPv4 addresses may not begin with '.' or '-'.
    return host.at(0) != '.' && host.at(0) != '-';
}

} // namespace

// Does the parsing with access to the address's members.
class UriParser
{
public:
    // Keeps a reference to the object being filled. Members set before a later step fails stay
    // set, which is why Parse throws the whole object away on any error.
    explicit UriParser(UriPtr& uri)
        : u(uri)
    {}

    // An empty answer means success; otherwise what is wrong.
    QByteArray parse(const QByteArray& input)
    {
        // Only the ends are trimmed, so the control check below rejects a CR or LF inside the
        // text.
        const QByteArray text = trimmed(input);
        if (text.isEmpty())
            return "empty text";
        for (char c : text) {
            // The cast makes bytes 0x80 and above count as high values rather than negative ones,
            // so UTF-8 in a display name is not taken for a control byte.
            if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7f)
                return "control character";
        }

        // In a quoted name a backslash copies the next byte as is, so "\"A\\\"B\" <sip:x@h>" gives
        // the name A"B. A backslash at the very end leaves `closed` false.
        if (text.startsWith('"')) {
            QByteArray name;
            int i = 1;
            bool closed = false;
            for (; i < text.size(); ++i) {
                const char c = text.at(i);
                if (c == '\\') {
                    if (++i >= text.size())
                        break;
                    name += text.at(i);
                } else if (c == '"') {
                    closed = true;
                    break;
                } else {
                    name += c;
                }
            }
            if (!closed)
                return "unterminated quoted display name";
            // `i` is at the closing quote, so the address part starts right after it.
            const QByteArray rest = trimmed(text.mid(i + 1));
            if (!rest.startsWith('<'))
                return "quoted display name without <address>";
            u.m_DisplayName = owned(name);
            return parseBracketed(rest);
        }

        // Only the first '<' counts. The unquoted text before it, trimmed, is the display name.
        const int open = text.indexOf('<');
        if (open >= 0) {
            const QByteArray name = trimmed(text.left(open));
            if (name.contains('"') || name.contains('>'))
                return "stray quote or > in display name";
            // An empty name leaves m_DisplayName null, so "<sip:a@h>" later prints as the bare
            // address.
            if (!name.isEmpty())
                u.m_DisplayName = owned(name);
            return parseBracketed(text.mid(open));
        }
        if (text.contains('>'))
            return "> without <";
        return parseAddrSpec(text);
    }

private:
    // "<addr-spec>" followed by header parameters.
    QByteArray parseBracketed(const QByteArray& text)
    {
        // The first '>' ends the address. A '<' found before it (the search starts past the
        // opening one) means nesting.
        const int close = text.indexOf('>');
        if (close < 0)
            return "unterminated <address>";
        if (text.indexOf('<', 1) >= 0 && text.indexOf('<', 1) < close)
            return "nested <";
        const QByteArray error = parseAddrSpec(trimmed(text.mid(1, close - 1)));
        if (!error.isEmpty())
            return error;
        // After '>' there may be nothing, or ';' parameters. These are the only ones whose values
        // may be quoted.
        const QByteArray rest = trimmed(text.mid(close + 1));
        if (rest.isEmpty())
            return QByteArray();
        if (!rest.startsWith(';'))
            return "text after >";
        return parseParameters(rest.mid(1), u.m_HeaderParameters, true);
    }

    QByteArray parseAddrSpec(const QByteArray& text)
    {
        // A colon at 0 or none at all means no scheme. The scheme is lower-cased, so "SIP:" is
        // stored as "sip".
        const int colon = text.indexOf(':');
        if (colon <= 0)
            return "no scheme";
        const QByteArray scheme = text.left(colon).toLower();
        if (scheme != "sip" && scheme != "sips" && scheme != "tel")
            return "unsupported scheme";
        u.m_Scheme = owned(scheme);
        QByteArray rest = text.mid(colon + 1);
        // The text was trimmed already, so this catches blanks and brackets inside the address.
        for (char c : rest) {
            if (isWhite(c) || c == '<' || c == '>' || c == '"')
                return "blank, quote or angle bracket inside the address";
        }
        return scheme == "tel" ? parseTel(rest) : parseSip(rest);
    }

    QByteArray parseTel(const QByteArray& rest)
    {
        // The number runs up to the first ';'; the rest is parameters.
        const int semi = rest.indexOf(';');
        const QByteArray number = semi < 0 ? rest : rest.left(semi);
        if (number.isEmpty())
            return "empty telephone number";
        // A number starting with '+' counts only decimal digits. A number without '+' also counts
        // hex digits, '*' and '#'. The separators - . ( ) are allowed but not counted, so "+1-555"
        // has 4 digits and "+--" is refused.
        const bool global = number.startsWith('+');
        int digits = 0;
        for (int i = global ? 1 : 0; i < number.size(); ++i) {
            const char c = number.at(i);
            if (isDigit(c) || (!global && (isHex(c) || c == '*' || c == '#')))
                ++digits;
            else if (!(c == '-' || c == '.' || c == '(' || c == ')'))
                return "bad character in telephone number";
        }
        if (digits == 0)
            return "telephone number without digits";
        // The number is stored as written, separators included. m_Host stays null for "tel:".
        u.m_User = owned(number);
        if (semi >= 0)
            return parseParameters(rest.mid(semi + 1), u.m_Parameters, false);
        return QByteArray();
    }

    QByteArray parseSip(const QByteArray& rest)
    {
        QByteArray main = rest;
        // Everything after the first '?' is headers. They are checked before the rest, so a bad
        // header fails the whole address.
        const int question = rest.indexOf('?');
        if (question >= 0) {
            main = rest.left(question);
            const QByteArray error = parseHeaders(rest.mid(question + 1));
            if (!error.isEmpty())
                return error;
        }
        // The first '@' ends the user part. A ':' in it starts the password, which may be empty
        // ("alice:@h"); it is then stored as empty and printed back as "alice:@".
        const int at = main.indexOf('@');
        if (at >= 0) {
            const QByteArray userinfo = main.left(at);
            main = main.mid(at + 1);
            const int colon = userinfo.indexOf(':');
            const QByteArray user = colon < 0 ? userinfo : userinfo.left(colon);
            if (user.isEmpty())
                return "empty user name before @";
            if (!validEscaped(user, "&=+$,;?/"))
                return "bad character or escape in user name";
            u.m_User = owned(user);
            if (colon >= 0) {
                const QByteArray password = userinfo.mid(colon + 1);
                if (!validEscaped(password, "&=+$,"))
                    return "bad character or escape in password";
                u.m_Password = owned(password);
            }
        }
        // The first ';' after the host starts the parameters.
        const int semi = main.indexOf(';');
        const QByteArray hostport = semi < 0 ? main : main.left(semi);
        QByteArray host = hostport;
        QByteArray port;
        // In a bracketed IPv6 host the colons are not port separators; a port may only follow
        // "]:".
        if (hostport.startsWith('[')) {
            const int close = hostport.indexOf(']');
            if (close < 0)
                return "unterminated IPv6 address";
            host = hostport.left(close + 1);
            const QByteArray after = hostport.mid(close + 1);
            if (!after.isEmpty()) {
                if (!after.startsWith(':'))
                    return "text after IPv6 address";
                port = after.mid(1);
                if (port.isEmpty())
                    return "empty port";
            }
        } else {
            // Otherwise the first ':' splits host and port. In "h:50:60" the port is "50:60",
            // which the digit check refuses.
            const int colon = hostport.indexOf(':');
            if (colon >= 0) {
                host = hostport.left(colon);
                port = hostport.mid(colon + 1);
                if (port.isEmpty())
                    return "empty port";
            }
        }
        if (!validHost(host))
            return "bad host";
        u.m_Host = owned(host);
        if (!port.isEmpty()) {
            // At most five digits, then 1 to 65535. "0" and "70000" are refused. "00080" passes
            // and is stored as 80, so toString writes ":80". 0 is kept to mean no port.
            if (port.size() > 5)
                return "bad port";
            for (char c : port) {
                if (!isDigit(c))
                    return "bad port";
            }
            const int p = port.toInt();
            if (p < 1 || p > 65535)
                return "port out of range";
            u.m_Port = p;
        }
        if (semi >= 0)
            return parseParameters(main.mid(semi + 1), u.m_Parameters, false);
        return QByteArray();
    }

    QByteArray parseParameters(const QByteArray& text, Hyl::Container::List<Parameter>& out, bool allowQuoted)
    {
        // Each ';'-separated item is trimmed. An empty item, as from a trailing ';' or ";;", fails
        // the whole list. Items read before a failure stay appended.
        const QList<QByteArray> items = text.split(';');
        for (const QByteArray& raw : items) {
            const QByteArray item = trimmed(raw);
            if (item.isEmpty())
                return "empty parameter";
            // Only the first '=' splits name from value. Without '=' the value stays null (a bare
            // ";name"). "name=" stores an empty value, which toString writes back as "name=".
            const int eq = item.indexOf('=');
            const QByteArray name = trimmed(eq < 0 ? item : item.left(eq));
            if (!validToken(name))
                return "bad parameter name";
            Parameter p;
            p.name = owned(name);
            if (eq >= 0) {
                const QByteArray value = trimmed(item.mid(eq + 1));
                // A quoted value needs at least two bytes with a quote at each end. It is stored
                // with its quotes and is not checked for escapes.
                const bool quoted = allowQuoted && value.size() >= 2 && value.startsWith('"') && value.endsWith('"');
                if (!quoted && !validEscaped(value, "[]/:&+$"))
                    return "bad parameter value";
                p.value = owned(value);
            }
            out.Append(p);
        }
        return QByteArray();
    }

    QByteArray parseHeaders(const QByteArray& text)
    {
        // Each '&' item needs a non-empty name before its first '='. The value may be empty. Both
        // keep their escapes.
        const QList<QByteArray> items = text.split('&');
        for (const QByteArray& item : items) {
            const int eq = item.indexOf('=');
            if (eq <= 0)
                return "header without name=value";
            const QByteArray name = item.left(eq);
            const QByteArray value = item.mid(eq + 1);
            if (!validEscaped(name, "[]/?:+$") || !validEscaped(value, "[]/?:+$"))
                return "bad header";
            u.m_Headers.Append({owned(name), owned(value)});
        }
        return QByteArray();
    }

    UriPtr& u;
};

UriPtr::UriPtr()
    : Hyl::Core::RefCountable(true, false, "Hyl::Sip::UriPtr")
{}

UriPtr::~UriPtr() = default;

// The caller gets the new object, or null with one warning that gives the reason and the text.
UriPtr* UriPtr::Parse(const Hyl::Bytes& text)
{
    auto* uri = new UriPtr;
    UriParser parser(*uri);
    const QByteArray error = parser.parse(text.toByteArray());
    if (!error.isEmpty()) {
        LOG_WARNING() << "Not a SIP address (" << error << "): \"" << text.toByteArray() << "\"";
        delete uri;
        return nullptr;
    }
    return uri;
}

// Compares with the lower-cased stored scheme, so an address written "SIPS:" counts as secure.
bool UriPtr::isSecure() const
{
    return m_Scheme == Hyl::Bytes::fromByteArray("sips");
}

bool UriPtr::isTel() const
{
    return m_Scheme == Hyl::Bytes::fromByteArray("tel");
}

namespace {

// The first match wins when a name appears twice. A bare parameter gives empty Bytes and an absent
// one gives null, which is the difference hasParameter tests.
Hyl::Bytes findParameter(const Hyl::Container::List<Parameter>& list, const Hyl::Bytes& name)
{
    for (const Parameter& p : list) {
        if (p.name.caseInsensitiveAsciiCompare(name))
            return p.value.isNull() ? owned(QByteArray("")) : p.value;
    }
    return Hyl::Bytes();
}

void appendParameters(QByteArray& out, const Hyl::Container::List<Parameter>& list)
{
    for (const Parameter& p : list) {
        out += ';';
        out += p.name.toByteArray();
        // A null value writes ";name" alone. An empty one writes ";name=", so both forms
        // round-trip.
        if (!p.value.isNull()) {
            out += '=';
            out += p.value.toByteArray();
        }
    }
}

} // namespace

Hyl::Bytes UriPtr::getParameter(const Hyl::Bytes& name) const
{
    return findParameter(m_Parameters, name);
}

bool UriPtr::hasParameter(const Hyl::Bytes& name) const
{
    return !getParameter(name).isNull();
}

Hyl::Bytes UriPtr::getHeaderParameter(const Hyl::Bytes& name) const
{
    return findParameter(m_HeaderParameters, name);
}

Hyl::Bytes UriPtr::toString(bool withDisplayName) const
{
    QByteArray addr = m_Scheme.toByteArray() + ':';
    // "tel:" addresses print the stored number only; they have no host or port.
    if (isTel()) {
        addr += m_User.toByteArray();
    } else {
        if (!m_User.isNull()) {
            addr += m_User.toByteArray();
            if (!m_Password.isNull())
                addr += ':' + m_Password.toByteArray();
            addr += '@';
        }
        addr += m_Host.toByteArray();
        if (m_Port > 0)
            addr += ':' + QByteArray::number(m_Port);
    }
    appendParameters(addr, m_Parameters);
    // The first header is introduced by '?' and the others by '&'.
    for (int i = 0; i < m_Headers.Count(); ++i) {
        addr += i == 0 ? '?' : '&';
        addr += m_Headers.at(i).name.toByteArray() + '=' + m_Headers.at(i).value.toByteArray();
    }
    if (!withDisplayName)
        return owned(addr);
    // An empty display name (from "\"\" <...>") counts as none. Without a name or parameters after
    // '>', the bare form is returned even when asked for the name-addr form.
    const bool hasName = !m_DisplayName.isEmpty();
    if (!hasName && m_HeaderParameters.isEmpty())
        return owned(addr);
    QByteArray out;
    if (hasName) {
        out += '"';
        // Quotes and backslashes are escaped again, so the name A"B prints as "A\"B". The name is
        // always quoted, even if it was written unquoted.
        for (char c : m_DisplayName.toByteArray()) {
            if (c == '"' || c == '\\')
                out += '\\';
            out += c;
        }
        out += "\" ";
    }
    out += '<' + addr + '>';
    appendParameters(out, m_HeaderParameters);
    return owned(out);
}

Hyl::Bytes UrlDecode(const Hyl::Bytes& bytes)
{
    if (bytes.isNull())
        return Hyl::Bytes();
    const QByteArray in = bytes.toByteArray();
    QByteArray out;
    out.reserve(in.size());
    // Only called on bytes that passed isHex. For "%2F" it gives 2*16+15 = 47, the byte '/'.
    auto hexValue = [](char c) { return isDigit(c) ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : c - 'A' + 10; };
    for (int i = 0; i < in.size(); ++i) {
        const char c = in.at(i);
        // For "a%41" (size 4) at i=1, 3 is below 4 and both bytes are hex, so 'A' is written and i
        // skips to the end. "%4" at the end is copied unchanged.
        if (c == '%' && i + 2 < in.size() + 0 && isHex(in.at(i + 1)) && isHex(in.at(i + 2))) {
            out += char(hexValue(in.at(i + 1)) * 16 + hexValue(in.at(i + 2)));
            i += 2;
        } else {
            out += c;
        }
    }
    return owned(out);
}

} // namespace Sip
} // namespace Hyl
