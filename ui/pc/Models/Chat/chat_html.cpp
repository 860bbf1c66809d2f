#include "Models/Chat/chat_html.h"

#include <Vyx/Models/Smileys.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QList>
#include <QLocale>
#include <QPair>
#include <QRegularExpression>

#include <algorithm>

namespace Models {
namespace Chat {
namespace Html {

namespace {

// Link detection is skipped for words longer than this: the expressions
// backtrack over a word, so a huge word costs far more than its length.
constexpr int kMaxLinkWord = 2048;

const QRegularExpression& webExpression()
{
    static const QRegularExpression expression(
        QStringLiteral(
            "\\b((?:(?:([a-z][\\w-]+:/{1,3})|www\\d{0,3}[.]|[a-z0-9.\\-]+[.][a-z]{2,4}/)(?:[^\\s()<>]+|\\(("
            "[^\\s()<>]+|(\\([^\\s()<>]+\\)))*\\))+(?:\\(([^\\s()<>]+|(\\([^\\s()<>]+\\)))*\\)|\\}\\]|[^\\s`!()"
            "\\[\\]{};:'\".,<>?%1%2%3%4%5%6])))")
            .arg(QChar(0x00AB), QChar(0x00BB), QChar(0x201C), QChar(0x201D), QChar(0x2018), QChar(0x2019)));
    return expression;
}

QString emailPattern()
{
    return QStringLiteral("\\b([a-z0-9.\\-+_]+@[a-z0-9.\\-]+[.][a-z]{1,5}[^\\s/`!()\\[\\]{};:'\".,<>?])");
}

const QRegularExpression& emailExpression()
{
    static const QRegularExpression expression(emailPattern(), QRegularExpression::CaseInsensitiveOption);
    return expression;
}

const QRegularExpression& emailWithBlankExpression()
{
    static const QRegularExpression expression(QStringLiteral("(") + emailPattern() + QStringLiteral(") "),
                                               QRegularExpression::CaseInsensitiveOption);
    return expression;
}

bool isControl(QChar c)
{
    const ushort u = c.unicode();
    if (u == '\n' || u == '\t')
        return false;
    return u < 0x20 || (u >= 0x7F && u <= 0x9F);
}

bool isSpecial(QChar c)
{
    switch (c.unicode()) {
    case '<':
    case '>':
    case '&':
    case '"':
    case '\'': return true;
    default: return isControl(c);
    }
}

QString withoutControls(const QString& text)
{
    const QChar* const begin = text.constData();
    const QChar* const end = begin + text.size();
    const QChar* first = std::find_if(begin, end, [](QChar c) { return isControl(c); });
    if (first == end)
        return text;
    QString result(text.size(), Qt::Uninitialized);
    QChar* out = std::copy(begin, first, result.data());
    out = std::remove_copy_if(first, end, out, isControl);
    result.truncate(int(out - result.constData()));
    return result;
}

// The link target of a found address, or an empty text when the address
// must stay plain text (a scheme other than http, https and mailto).
QString linkTarget(const QString& address, const QString& scheme)
{
    if (scheme.isEmpty())
        return QStringLiteral("http://") + address;
    const QString lower = scheme.toLower();
    if (lower.startsWith(QLatin1String("http://")) || lower.startsWith(QLatin1String("https://"))
        || lower.startsWith(QLatin1String("mailto:")))
        return address;
    return QString();
}

// What a piece of text holds of the marks of an address, found in one pass.
// Every web address the expression finds has ":/", "www" or both "." and
// "/" in it; every e-mail address has "@".
struct AddressMarks
{
    bool at = false;
    bool dot = false;
    bool slash = false;
    bool colonSlash = false;
    bool www = false;

    AddressMarks(const QChar* begin, const QChar* end)
    {
        ushort previous = 0;
        int ws = 0;
        for (const QChar* c = begin; c != end; ++c) {
            const ushort u = c->unicode();
            switch (u) {
            case '@': at = true; break;
            case '.': dot = true; break;
            case '/':
                slash = true;
                colonSlash = colonSlash || previous == ':';
                break;
            default: break;
            }
            ws = u == 'w' ? ws + 1 : 0;
            www = www || ws >= 3;
            previous = u;
        }
    }

    bool mayHoldAddress() const { return colonSlash || www || (dot && slash); }
    // convertWord gives a word without these back only escaped.
    bool mayHoldLink() const { return at || mayHoldAddress(); }
};

// Every occurrence of `before` in `text` becomes `after`.
void replaceAll(QString& text, const QString& before, const QString& after)
{
    int at = text.indexOf(before);
    if (at < 0)
        return;
    QString result;
    result.reserve(text.size() + after.size() - before.size());
    int from = 0;
    while (at >= 0) {
        result.append(text.constData() + from, at - from);
        result += after;
        from = at + before.size();
        at = text.indexOf(before, from);
    }
    result.append(text.constData() + from, text.size() - from);
    text = result;
}

// Every match of `expression` in `text` becomes what `replacement` makes of
// its first group.
template <typename Replacement>
void replaceMatches(QString& text, const QRegularExpression& expression, Replacement replacement)
{
    QRegularExpressionMatchIterator matches = expression.globalMatch(text);
    if (!matches.hasNext())
        return;
    QString result;
    result.reserve(text.size() + 64);
    int from = 0;
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        result.append(text.constData() + from, match.capturedStart() - from);
        replacement(result, match.capturedRef(1));
        from = match.capturedEnd();
    }
    result.append(text.constData() + from, text.size() - from);
    text = result;
}

// One word (no whitespace inside) and the whitespace after it, with links.
QString convertWord(QString text)
{
    // 1. An e-mail address gets a blank after it.
    if (text.contains(QLatin1Char('@'))) {
        replaceMatches(text, emailExpression(), [](QString& out, const QStringRef& address) {
            out += address;
            out += QLatin1Char(' ');
        });
    }
    // 2. Web addresses are taken out and replaced by ids. The expression is
    // not run over a rest that cannot hold one.
    QList<QPair<QString, QString>> links; // id, link markup
    int counter = 0;
    int from = 0;
    while (AddressMarks(text.constData() + from, text.constData() + text.size()).mayHoldAddress()) {
        const QRegularExpressionMatch match = webExpression().match(text, from);
        if (!match.hasMatch())
            break;
        const QString address = match.captured(1);
        const QString target = linkTarget(address, match.captured(2));
        if (target.isEmpty()) {
            from = match.capturedEnd(1);
            continue;
        }
        // A stand-in the escaping leaves as it is and the word does not hold.
        QString id;
        do
            id = QStringLiteral("{%1}").arg(++counter);
        while (text.contains(id));
        replaceAll(text, address, id);
        links.append(qMakePair(id, QStringLiteral("<a href=\"%1\">%2</a>").arg(escape(target), escape(address))));
        from = match.capturedStart(1);
    }
    // 3. Escaping; 4. the links back.
    text = escape(text);
    for (const QPair<QString, QString>& link : links)
        replaceAll(text, link.first, link.second);
    // 5. E-mail links (the blank of step 1 goes again).
    if (text.contains(QLatin1Char('@'))) {
        replaceMatches(text, emailWithBlankExpression(), [](QString& out, const QStringRef& address) {
            out += QLatin1String("<a href=\"mailto:");
            out += address;
            out += QLatin1String("\">");
            out += address;
            out += QLatin1String("</a>");
        });
    }
    return text;
}

} // namespace

QString pageHead(const QString& styleSheet)
{
    return QStringLiteral(
               "<html><head><style type='text/css'><!--%1--></style><script language='javascript' "
               "type='text/javascript' src='qrc:/windows/CommunicationsWindow/Chat/progressbar.js'></script><script "
               "language='javascript' type='text/javascript' "
               "src='qrc:/windows/CommunicationsWindow/Chat/chat.js'></script></head>\n")
        .arg(styleSheet);
}

QString emptyBody()
{
    return QStringLiteral("<body><div id='messagelist'></div></body>");
}

QString bodyStart()
{
    return QStringLiteral("<body><div id='messagelist'>");
}

QString bodyEnd()
{
    return QStringLiteral("</div></body>");
}

QString escape(const QString& text)
{
    // One pass; a text with nothing to escape or drop is shared, not copied.
    const QChar* const begin = text.constData();
    const QChar* const end = begin + text.size();
    const QChar* first = std::find_if(begin, end, [](QChar c) { return isSpecial(c); });
    if (first == end)
        return text;
    QString result;
    result.reserve(text.size() + text.size() / 8 + 8);
    result.append(begin, int(first - begin));
    for (const QChar* c = first; c != end; ++c) {
        switch (c->unicode()) {
        case '<': result += QLatin1String("&lt;"); break;
        case '>': result += QLatin1String("&gt;"); break;
        case '&': result += QLatin1String("&amp;"); break;
        case '"': result += QLatin1String("&quot;"); break;
        case '\'': result += QLatin1String("&#39;"); break;
        default:
            if (!isControl(*c))
                result += *c;
        }
    }
    return result;
}

QString scriptString(const QString& text)
{
    const QByteArray array = QJsonDocument(QJsonArray{withoutControls(text)}).toJson(QJsonDocument::Compact);
    // ["..."] without its brackets.
    return escape(QString::fromUtf8(array.mid(1, array.size() - 2)));
}

QString scriptStringBody(const QString& text)
{
    const QString quoted = scriptString(text);
    // Without the escaped quotes around it ("&quot;").
    return quoted.mid(6, quoted.size() - 12);
}

QString cleanId(const QString& id)
{
    QString cleaned;
    cleaned.reserve(id.size());
    for (const QChar c : id) {
        const ushort u = c.unicode();
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '-')
            cleaned += c;
    }
    return cleaned;
}

QString convertText(const QString& input, bool links, const Vyx::Models::SmileysPtr* smileys)
{
    QString text = withoutControls(input);
    if (smileys)
        text = smileys->replaceSmileysWithUid(text);
    QString html;
    if (links && !AddressMarks(text.constData(), text.constData() + text.size()).mayHoldLink())
        links = false;
    if (links) {
        html.reserve(text.size() + text.size() / 4);
        // Word by word: no link or address spans whitespace. Words that
        // cannot hold one are escaped together, in spans.
        int spanStart = 0;
        int i = 0;
        while (i < text.size()) {
            int end = i;
            while (end < text.size() && !text.at(end).isSpace())
                ++end;
            const int wordEnd = end;
            while (end < text.size() && text.at(end).isSpace())
                ++end;
            if (wordEnd - i <= kMaxLinkWord
                && AddressMarks(text.constData() + i, text.constData() + wordEnd).mayHoldLink()) {
                html += escape(text.mid(spanStart, i - spanStart));
                html += convertWord(text.mid(i, end - i));
                spanStart = end;
            }
            i = end;
        }
        html += escape(text.mid(spanStart));
    } else {
        html = escape(text);
    }
    if (html.contains(QLatin1Char('\n'))) {
        QString lines;
        lines.reserve(html.size() + 16);
        for (const QChar c : qAsConst(html)) {
            if (c == QLatin1Char('\n'))
                lines += QLatin1String("<br/>");
            else
                lines += c;
        }
        html = lines;
    }
    if (smileys)
        html = smileys->replaceUidsWithImgs(html, 16, 16);
    return html;
}

QString dateLine(const QDate& date)
{
    return QStringLiteral("<div class='date'>%1</div>")
        .arg(escape(QLocale::system().toString(date, QLocale::ShortFormat)));
}

QString runHeader(bool own, const QString& senderId, const QString& name, const QString& time)
{
    const QString id = cleanId(senderId);
    if (own)
        return QStringLiteral("<span class='local_sender'><span class='sender %1'>%2</span> %3</span>")
            .arg(id, escape(name), escape(time));
    return QStringLiteral("<div class ='remote_sender_bg'><span class='remote_sender'><span class='sender "
                          "%1'>%2</span> %3</span></div>")
        .arg(id, escape(name), escape(time));
}

QString content(bool local, const QString& html)
{
    QString block
        = local ? QStringLiteral("<div class='local_content'>") : QStringLiteral("<div class='remote_content'>");
    block.reserve(block.size() + html.size() + 6);
    block += html;
    block += QLatin1String("</div>");
    return block;
}

QString systemLine(const QString& html)
{
    return QStringLiteral("<div class='system_msg'>%1</div>").arg(html);
}

QString ftBlock(const QString& id, const QString& inner)
{
    return QStringLiteral("<div class='filetransfer' id='filetransfer-%1'>%2</div>").arg(escape(id), inner);
}

QString ftInner(const QString& fileName, const QString& progress, const QString& status)
{
    return QStringLiteral("<div class='filename'><span>%1</span><span>%2</span></div><div "
                          "class='filedetails'>%3</div>")
        .arg(escape(fileName), progress, status);
}

int progressOffset(int percent)
{
    return int(qBound(0, percent, 100) * 0.51 - 51);
}

QString ftProgress(const QString& id, int percent)
{
    return QStringLiteral("<img class='progressbar' id='progressbar-%1' "
                          "src='qrc:/windows/CommunicationsWindow/Chat/progressbar_stroke.png' "
                          "style='background-position: %2px 0px;' />")
        .arg(escape(id), QString::number(progressOffset(percent)));
}

QString ftAcceptDecline(const QString& id, const QString& accept, const QString& decline)
{
    return QStringLiteral("<div class='ft_buttons'><span class='ft_button' onclick='window.qml.acceptClicked(\"%1\"); "
                          "return false;'>%2</span> | <span class='ft_button' "
                          "onclick='window.qml.cancelClicked(\"%1\"); return false;'>%3</span></div>")
        .arg(scriptStringBody(id), escape(accept), escape(decline));
}

QString ftTextAndCancel(const QString& id, const QString& text, const QString& cancel)
{
    return QStringLiteral("%2 | <span class='ft_button' onclick='window.qml.cancelClicked(\"%1\"); return "
                          "false;'>%3</span>")
        .arg(scriptStringBody(id), text, escape(cancel));
}

QString ftOpenAndFolder(const QString& id, const QString& open, const QString& folder)
{
    return QStringLiteral("<span class='ft_button' onclick='window.qml.openFileClicked(\"%1\"); return "
                          "false;'>%2</span> | <span class='ft_button' "
                          "onclick='window.qml.showInFolderClicked(\"%1\"); return false;'>%3</span>")
        .arg(scriptStringBody(id), escape(open), escape(folder));
}

QString ftTypeNotAllowed(const QString& reason, const QString& readMore)
{
    return QStringLiteral("%1 <span class='ft_button' onclick='window.qml.showProhibitedExtensionsClicked(); return "
                          "false;'>%2</span>")
        .arg(escape(reason), escape(readMore));
}

QString ftBytesSoFar(const QString& id)
{
    return QStringLiteral("<span id='ft_loaded-%1'>0</span>").arg(escape(id));
}

} // namespace Html
} // namespace Chat
} // namespace Models
