#include "Models/Chat/chat_html.h"

#include <Vyx/Models/Smileys.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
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
    // The scheme as the page compares it: "HTTP://" is "http://".
    if (lower.startsWith(QLatin1String("http://")) || lower.startsWith(QLatin1String("https://"))
        || lower.startsWith(QLatin1String("mailto:")))
        return lower + address.mid(scheme.size());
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

// Text of a message that is neither link nor smiley: escaped, with line
// feeds as line breaks.
void appendPlain(QString& html, const QChar* begin, const QChar* end)
{
    for (const QChar* c = begin; c != end; ++c) {
        switch (c->unicode()) {
        case '<': html += QLatin1String("&lt;"); break;
        case '>': html += QLatin1String("&gt;"); break;
        case '&': html += QLatin1String("&amp;"); break;
        case '"': html += QLatin1String("&quot;"); break;
        case '\'': html += QLatin1String("&#39;"); break;
        case '\n': html += QLatin1String("<br/>"); break;
        default:
            if (!isControl(*c))
                html += *c;
        }
    }
}

void appendLink(QString& html, const QString& target, const QStringRef& shown)
{
    html += QLatin1String("<a href=\"");
    html += escape(target);
    html += QLatin1String("\">");
    html += escape(shown.toString());
    html += QLatin1String("</a>");
}

// The first match of `expression` in `word` that starts at `from` or later,
// kept while it still lies ahead: the same search from a later start up to
// the match's own finds the same match.
class NextMatch
{
public:
    NextMatch(const QRegularExpression& expression, bool possible)
        : m_Expression(expression)
        , m_Done(!possible)
    {}

    // Null when there is none.
    const QRegularExpressionMatch* at(const QString& word, int from)
    {
        if (m_Done)
            return nullptr;
        if (!m_Match.hasMatch() || m_Match.capturedStart(1) < from) {
            m_Match = m_Expression.match(word, from);
            m_Done = !m_Match.hasMatch();
        }
        return m_Done ? nullptr : &m_Match;
    }

private:
    const QRegularExpression& m_Expression;
    QRegularExpressionMatch m_Match;
    bool m_Done;
};

// One word (no whitespace inside) with its web and e-mail addresses as
// links. The addresses are found in the word as it came, once; the markup is
// built from what was found afterwards, so no step looks into markup.
void appendWord(QString& html, const QString& word)
{
    const QChar* const begin = word.constData();
    NextMatch web(webExpression(), AddressMarks(begin, begin + word.size()).mayHoldAddress());
    NextMatch mail(emailExpression(), word.contains(QLatin1Char('@')));
    int from = 0;
    while (from < word.size()) {
        const QRegularExpressionMatch* w = web.at(word, from);
        const QRegularExpressionMatch* m = mail.at(word, from);
        if (!w && !m)
            break;
        // The address that starts first; of two at one place, the longer.
        const bool isWeb
            = w
              && (!m || w->capturedStart(1) < m->capturedStart(1)
                  || (w->capturedStart(1) == m->capturedStart(1) && w->capturedEnd(1) >= m->capturedEnd(1)));
        const QRegularExpressionMatch& found = isWeb ? *w : *m;
        const int start = found.capturedStart(1);
        const int end = found.capturedEnd(1);
        appendPlain(html, begin + from, begin + start);
        const QStringRef address = found.capturedRef(1);
        const QString target
            = isWeb ? linkTarget(address.toString(), found.captured(2)) : QStringLiteral("mailto:") + address;
        if (target.isEmpty())
            appendPlain(html, begin + start, begin + end);
        else
            appendLink(html, target, address);
        from = end;
    }
    appendPlain(html, begin + from, begin + word.size());
}

// A stretch of message text without smiley ids, with links when `links`.
void appendRun(QString& html, const QStringRef& run, bool links)
{
    const QChar* const begin = run.constData();
    if (!links || !AddressMarks(begin, begin + run.size()).mayHoldLink()) {
        appendPlain(html, begin, begin + run.size());
        return;
    }
    // Word by word: no link or address spans whitespace. Words that cannot
    // hold one are written as text.
    int i = 0;
    while (i < run.size()) {
        int end = i;
        while (end < run.size() && !begin[end].isSpace())
            ++end;
        if (end - i <= kMaxLinkWord && AddressMarks(begin + i, begin + end).mayHoldLink())
            appendWord(html, run.mid(i, end - i).toString());
        else
            appendPlain(html, begin + i, begin + end);
        i = end;
        while (end < run.size() && begin[end].isSpace())
            ++end;
        appendPlain(html, begin + i, begin + end);
        i = end;
    }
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

QString isolate(const QString& html)
{
    return QLatin1String("<bdi>") + html + QLatin1String("</bdi>");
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
    // The text is cut once, at the smiley ids: the runs between them become
    // text and links, each id an image. Neither is built inside the other.
    QString html;
    html.reserve(text.size() + text.size() / 4);
    int runStart = 0;
    for (int i = 0; i <= text.size(); ++i) {
        const bool smiley = i < text.size() && smileys && Vyx::Models::SmileysPtr::isUid(text.at(i));
        if (i < text.size() && !smiley)
            continue;
        appendRun(html, text.midRef(runStart, i - runStart), links);
        if (smiley)
            html += smileys->replaceUidsWithImgs(QString(text.at(i)), 16, 16);
        runStart = i + 1;
    }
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
        return QStringLiteral("<span class='local_sender'><bdi class='sender %1'>%2</bdi> %3</span>")
            .arg(id, escape(name), escape(time));
    return QStringLiteral("<div class ='remote_sender_bg'><span class='remote_sender'><bdi class='sender "
                          "%1'>%2</bdi> %3</span></div>")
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
    return QStringLiteral("<div class='filename'><span><bdi>%1</bdi></span><span>%2</span></div><div "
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
