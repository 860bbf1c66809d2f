#include "Widgets/cutting_label.h"

#include <Vyx/Settings.h>
#include <Vyx/SettingsKeys.h>

#include <QFontMetrics>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QStringList>
#include <QTextDocument>

#include <limits>

namespace Widgets {

namespace {

const QSize MinimumSize(40, 20);
// Room a resize leaves at the right when the size hint follows the shown text.
const int ElidedHintMargin = 20;

// Whether the break at `pos` would split a character made of two UTF-16 units.
bool splitsPair(const QString& text, int pos)
{
    return pos > 0 && pos < text.size() && text.at(pos - 1).isHighSurrogate() && text.at(pos).isLowSurrogate();
}

// Breaks lines wider than `half` pixels into pieces of equal character
// count: a line w pixels wide becomes w / half + 1 pieces, except that a
// short tail stays on the last piece when the piece before it is narrower
// than half. Empty lines and lines that fit stay as they are.
QString breakLongLines(const QString& text, const QFontMetrics& metrics, int half)
{
    if (half <= 0)
        return text;
    const QStringList lines = text.split(QLatin1Char('\n'));
    QString result;
    result.reserve(text.size() + text.size() / 16 + 1);
    for (int l = 0; l < lines.size(); ++l) {
        if (l > 0)
            result += QLatin1Char('\n');
        const QString& line = lines.at(l);
        const int length = line.size();
        const int width = line.isEmpty() ? 0 : metrics.horizontalAdvance(line);
        if (width <= half) {
            result += line;
            continue;
        }
        const int pieces = width / half + 1;
        const int chunk = length / pieces;
        // A line of a few very wide characters cannot be cut finer.
        if (chunk < 1 || chunk >= length) {
            result += line;
            continue;
        }
        int from = 0;
        for (int pos = chunk; pos < length; pos += chunk) {
            const bool shortTail
                = length - pos < chunk && metrics.horizontalAdvance(line.mid(pos - chunk, chunk)) < half;
            if (shortTail)
                continue;
            const int at = splitsPair(line, pos) ? pos + 1 : pos;
            if (at <= from || at >= length)
                continue;
            result += line.midRef(from, at - from);
            result += QLatin1Char('\n');
            from = at;
        }
        result += line.midRef(from);
    }
    return result;
}

// The declared width of an image tag; nothing without one, the largest
// int when the digits give no int (such an image never fits).
bool declaredWidth(const QString& tag, qint64* width)
{
    static const QRegularExpression pattern(QStringLiteral("width\\s*=\\s*['\"]?(\\d+)\\D"));
    const QRegularExpressionMatch match = pattern.match(tag);
    if (!match.hasMatch())
        return false;
    bool ok = false;
    const int value = match.captured(1).toInt(&ok);
    *width = ok ? value : std::numeric_limits<int>::max();
    return true;
}

} // namespace

CuttingLabel::CuttingLabel(const QString& text, QWidget* parent, Qt::WindowFlags flags)
    : QLabel(parent, flags)
{
    setMinimumSize(MinimumSize);
    readToolTipLimit();
    setText(text);
}

CuttingLabel::CuttingLabel(QWidget* parent, Qt::WindowFlags flags)
    : QLabel(parent, flags)
    , m_RichTextEliding(true)
    , m_AdjustSizeOnSetText(true)
{
    setMinimumSize(MinimumSize);
    readToolTipLimit();
}

void CuttingLabel::readToolTipLimit()
{
    m_ToolTipLimit = Vyx::Settings(Vyx::Settings::Defaults)
                         .value(QString(Vyx::SettingsKey::CuttingLabelMaxTooltipLength), 0)
                         .toInt();
}

QString CuttingLabel::ellipsis() const
{
    return tr("...");
}

void CuttingLabel::setText(const QString& text)
{
    m_FullText = text;
    m_RichWidth = -1;
    setToolTip(withoutCutTag(toolTipFor(text)));
    if (m_AdjustSizeOnSetText)
        adjustSize();
    showCut(width());
}

QString CuttingLabel::toolTipFor(const QString& text) const
{
    QString tip = text;
    if (m_ToolTipLimit > 0 && tip.size() > m_ToolTipLimit) {
        tip.truncate(m_ToolTipLimit);
        if (tip.at(tip.size() - 1).isHighSurrogate())
            tip.chop(1);
        while (tip.endsWith(QLatin1Char(' ')))
            tip.chop(1);
        if (!tip.isEmpty())
            tip += ellipsis();
    }
    // A rich tool tip wraps by itself, and a line feed inside it would only
    // risk splitting a tag.
    if (Qt::mightBeRichText(tip))
        return tip;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int half = screen ? int(screen->geometry().width() * 0.5) : 0;
    return breakLongLines(tip, fontMetrics(), half);
}

void CuttingLabel::showCut(int width)
{
    QString shown = m_RichTextEliding ? richTextCut() : fontMetrics().elidedText(m_FullText, Qt::ElideRight, width);
    const int lineFeed = shown.indexOf(QLatin1Char('\n'));
    if (lineFeed >= 0)
        shown = shown.left(lineFeed) + ellipsis();
    m_DisplayedText = withoutCutTag(shown);
    QLabel::setText(m_DisplayedText);
}

QString CuttingLabel::richTextCut()
{
    static const QRegularExpression imageTag(QStringLiteral("<img [^>]+>"));
    const QFontMetrics metrics = fontMetrics();
    const qint64 available = width();
    const qint64 ellipsisWidth = metrics.horizontalAdvance(ellipsis());
    qint64 used = 0;
    QString result;

    // Each tag is searched after the previous one, so tags never overlap
    // and the text before a tag always starts where the result ends.
    QRegularExpressionMatchIterator tags = imageTag.globalMatch(m_FullText);
    while (tags.hasNext()) {
        const QRegularExpressionMatch tag = tags.next();
        const QString before = m_FullText.mid(result.size(), tag.capturedStart() - result.size());
        const int beforeWidth = metrics.horizontalAdvance(before);
        if (used + beforeWidth > available) {
            result += metrics.elidedText(before, Qt::ElideRight, int(available - used));
            m_RichWidth = int(available);
            return result;
        }
        result += before;
        used += beforeWidth;

        qint64 tagWidth = 0;
        // An image without a width is measured as text with the next piece.
        if (!declaredWidth(tag.captured(), &tagWidth))
            continue;
        if (used + tagWidth > available - ellipsisWidth) {
            result += ellipsis();
            m_RichWidth = int(available);
            return result;
        }
        result += tag.captured();
        used += tagWidth;
    }

    const QString rest = m_FullText.mid(result.size());
    const int restWidth = metrics.horizontalAdvance(rest);
    if (used + restWidth > available) {
        result += metrics.elidedText(rest, Qt::ElideRight, int(available - used));
        m_RichWidth = int(available);
        return result;
    }
    result += rest;
    m_RichWidth = int(used + restWidth);
    return result;
}

QString CuttingLabel::withoutCutTag(const QString& text) const
{
    if (!m_RichTextEliding && textFormat() != Qt::RichText && !Qt::mightBeRichText(text))
        return text;
    const int open = text.lastIndexOf(QLatin1Char('<'));
    if (open < 0 || text.indexOf(QLatin1Char('>'), open) >= 0)
        return text;
    return text.left(open);
}

QSize CuttingLabel::sizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    if (m_RichWidth == -1)
        return metrics.size(Qt::TextSingleLine, m_ElidedSizeHint ? m_DisplayedText : m_FullText);
    if (m_ElidedSizeHint)
        return QSize(m_RichWidth, metrics.height());
    return metrics.size(Qt::TextSingleLine, m_FullText);
}

QSize CuttingLabel::minimumSizeHint() const
{
    return minimumSize();
}

void CuttingLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    m_RichWidth = -1;
    showCut(m_ElidedSizeHint ? width() - ElidedHintMargin : width());
}

} // namespace Widgets
