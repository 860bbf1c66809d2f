/*
 * Paints a glyph in a square box and a one-line label after it, and sets the item's implicit width
 * to what is shown. Each setter normalises its value and returns on no change; colours and opacity
 * only repaint, while texts, fonts and sizes call relayout(). relayout() measures the texts,
 * stores their baseline points and the implicit width, and emits layoutChanged(), so paint() only
 * draws at those points. Measuring waits for componentComplete() and runs again whenever the
 * height changes.
 */
#include "libqml/items/status_marks.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace QML {

namespace {

// A mark is one line: line breaks and other controls are shown as spaces,
// never as layout.
QString oneLine(const QString& text)
{
    QString out = text;
    for (QChar& c : out) {
        // Tabs, newlines and the other C0 and C1 controls fall under Other_Control; the Unicode
        // line and paragraph separators are checked on their own.
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    }
    return out;
}

} // namespace

StatusMarks::StatusMarks(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setFlag(ItemHasContents, true);
}

void StatusMarks::setGlyph(const QString& glyph)
{
    const QString line = oneLine(glyph);
    if (line == m_Glyph)
        return;
    m_Glyph = line;
    relayout();
    emit glyphChanged();
}

void StatusMarks::setGlyphColor(const QColor& color)
{
    if (color == m_GlyphColor)
        return;
    m_GlyphColor = color;
    update();
    emit glyphColorChanged();
}

void StatusMarks::setGlyphFont(const QFont& font)
{
    if (font == m_GlyphFont)
        return;
    m_GlyphFont = font;
    relayout();
    emit glyphFontChanged();
}

void StatusMarks::setGlyphOpacity(qreal opacity)
{
    // Opacity is held to 0..1, so 1.5 is stored as 1.
    opacity = qBound(0.0, opacity, 1.0);
    if (qFuzzyCompare(opacity, m_GlyphOpacity))
        return;
    m_GlyphOpacity = opacity;
    update();
    emit glyphOpacityChanged();
}

void StatusMarks::setGlyphBox(qreal side)
{
    // NaN and infinities become 0, and negative sides are raised to 0.
    side = std::isfinite(side) ? qMax<qreal>(0, side) : 0;
    // qFuzzyCompare cannot match a value against 0 fuzzily; shifting both sides by 1 lets the
    // comparison work near 0.
    if (qFuzzyCompare(side + 1, m_GlyphBox + 1))
        return;
    m_GlyphBox = side;
    relayout();
    emit glyphBoxChanged();
}

void StatusMarks::setLabel(const QString& label)
{
    const QString line = oneLine(label);
    if (line == m_Label)
        return;
    m_Label = line;
    relayout();
    emit labelChanged();
}

void StatusMarks::setLabelColor(const QColor& color)
{
    if (color == m_LabelColor)
        return;
    m_LabelColor = color;
    update();
    emit labelColorChanged();
}

void StatusMarks::setLabelFont(const QFont& font)
{
    if (font == m_LabelFont)
        return;
    m_LabelFont = font;
    relayout();
    emit labelFontChanged();
}

void StatusMarks::setSpacing(qreal spacing)
{
    spacing = std::isfinite(spacing) ? qMax<qreal>(0, spacing) : 0;
    if (qFuzzyCompare(spacing + 1, m_Spacing + 1))
        return;
    m_Spacing = spacing;
    relayout();
    emit spacingChanged();
}

qreal StatusMarks::labelX() const
{
    if (m_Glyph.isEmpty())
        return 0;
    // Example: with a 22 box and spacing 4 the label starts at 26; with no label this is 22, so
    // the implicit width covers only the box; with no glyph it is 0.
    return m_Label.isEmpty() ? m_GlyphBox : m_GlyphBox + m_Spacing;
}

void StatusMarks::componentComplete()
{
    QQuickPaintedItem::componentComplete();
    relayout();
}

void StatusMarks::relayout()
{
    // A document sets the texts and fonts one by one while it makes the
    // item: measure once, when it is complete.
    if (!isComponentComplete())
        return;
    const qreal h = height();
    if (m_Glyph.isEmpty()) {
        m_GlyphAt = QPointF();
    } else {
        const QFontMetricsF metrics(m_GlyphFont);
        // Example: a glyph 10 wide in a 22 box starts at x 6; y centres the font's line height on
        // h and then moves down by the ascent to the baseline.
        m_GlyphAt = QPointF((m_GlyphBox - metrics.horizontalAdvance(m_Glyph)) / 2,
                            (h - metrics.height()) / 2 + metrics.ascent());
    }
    if (m_Label.isEmpty()) {
        m_LabelWidth = 0;
        m_LabelAt = QPointF();
    } else {
        const QFontMetricsF metrics(m_LabelFont);
        // Rounded up to a whole pixel, so the implicit width is at least the text's advance.
        m_LabelWidth = std::ceil(metrics.horizontalAdvance(m_Label));
        m_LabelAt = QPointF(labelX(), (h - metrics.height()) / 2 + metrics.ascent());
    }
    setImplicitWidth(labelX() + m_LabelWidth);
    update();
    emit layoutChanged();
}

void StatusMarks::geometryChanged(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickPaintedItem::geometryChanged(newGeometry, oldGeometry);
    // Only the height moves the baselines; a change of width needs no relayout.
    if (!qFuzzyCompare(newGeometry.height() + 1, oldGeometry.height() + 1))
        relayout();
}

void StatusMarks::paint(QPainter* painter)
{
    if (height() <= 0 || width() <= 0)
        return;
    painter->save();
    painter->setRenderHint(QPainter::TextAntialiasing, true);
    // Each text centred on the item's height; the glyph also in its box.
    if (!m_Glyph.isEmpty() && m_GlyphOpacity > 0) {
        painter->setOpacity(m_GlyphOpacity);
        painter->setFont(m_GlyphFont);
        painter->setPen(m_GlyphColor);
        painter->drawText(m_GlyphAt, m_Glyph);
        // Opacity goes back to 1 so the label is drawn opaque.
        painter->setOpacity(1.0);
    }
    if (!m_Label.isEmpty()) {
        painter->setFont(m_LabelFont);
        painter->setPen(m_LabelColor);
        painter->drawText(m_LabelAt, m_Label);
    }
    painter->restore();
}

} // namespace QML
