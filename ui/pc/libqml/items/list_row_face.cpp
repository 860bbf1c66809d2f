/*
 * Paints one row of a long list as a single item, and holds the values its rows share. ListRowLook
 * keeps colours, fonts and a picture URL. It resolves named colours and font sizes against a Style
 * theme lazily, at the first read after a change, and keeps a bounded cache of one-line text
 * layouts that rows reuse. ListRowFace takes those values through setLook and applyLook; each
 * setter either repaints, or marks the lines dirty and calls relayout, which measures the marks,
 * works out the room left for the name and place lines and elides them. Nothing is measured,
 * loaded or made before componentComplete, and paint only draws what relayout stored.
 */
#include "libqml/items/list_row_face.h"

#include "Utils/kept_connection.h"
#include <Hyl/Core/Logging/Log.h>

#include <QFontMetricsF>
#include <QImageReader>
#include <QPainter>
#include <QPixmapCache>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlFile>
#include <QTextLine>
#include <QTextOption>

#include <cmath>

namespace QML {

namespace {

// A line of the row is one line: line breaks and other controls show as spaces.
QString oneLine(const QString& text)
{
    QString out = text;
    // Each control or separator becomes one space, so the text keeps its length; tabs, carriage
    // returns and newlines are all Other_Control.
    for (QChar& c : out) {
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    }
    return out;
}

qreal finiteOr(qreal value, qreal fallback)
{
    // NaN and infinities become the fallback, so later arithmetic on widths and positions, and
    // qFuzzyCompare, only sees finite numbers.
    return std::isfinite(value) ? value : fallback;
}

// A laid-out single line of `text` in `font`, in the direction of its first
// strong character; its left end at x = 0 whatever the direction (the
// caller aligns it).
std::shared_ptr<const QTextLayout> layOut(const QString& text, const QFont& font)
{
    auto layout = std::make_shared<QTextLayout>(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    // AlignAbsolute keeps AlignLeft meaning the left edge even for right-to-left text, so the line
    // always starts at x = 0 and layOutLine shifts it itself.
    option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    layout->setTextOption(option);
    // Keeps the full layout after endLayout, so repeated draws of a shared layout reuse it instead
    // of laying it out again.
    layout->setCacheEnabled(true);
    layout->beginLayout();
    QTextLine line = layout->createLine();
    if (line.isValid())
        line.setPosition(QPointF(0, 0));
    layout->endLayout();
    return layout;
}

} // namespace

ListRowLook::ListRowLook(QObject* parent)
    : QObject(parent)
{
    // First of all the look's listeners: the values are worked out again
    // before any row reads them.
    CONNECT4(this, &ListRowLook::changed, this, [this]() { m_Dirty = true; });
}

void ListRowLook::setTheme(Style* theme)
{
    // The same theme needs no reconnection and sends no changed signal.
    if (theme == m_Theme)
        return;
    // Both connections to the old theme go first, so its changes no longer mark this look dirty.
    disconnect(m_ColorsConnection);
    disconnect(m_FontConnection);
    m_Theme = theme;
    if (theme) {
        m_ColorsConnection = CONNECTION4(theme, &Style::colorsChanged, this, &ListRowLook::changed);
        m_FontConnection = CONNECTION4(theme, &Style::fontFamilyChanged, this, &ListRowLook::changed);
    }
    // Emitted even for a null theme: named colours and sized fonts then fall back to the values as
    // set, and rows must take them.
    emit changed();
}

std::shared_ptr<const QTextLayout> ListRowLook::sharedLayout(const QString& text, const QFont& font) const
{
    // Long texts are names, seldom shown twice: they are not kept.
    constexpr int kLongest = 64;
    constexpr int kMostKept = 256;
    // A text over 64 characters is laid out afresh on each call and never enters the cache.
    if (text.size() > kLongest)
        return layOut(text, font);
    const QString key = font.key() + QLatin1Char('\n') + text;
    // operator[] inserts an empty entry for a new key, so the size checked below already counts
    // it.
    std::shared_ptr<const QTextLayout>& kept = m_Layouts[key];
    if (!kept) {
        // Example: with 256 layouts kept, a new key makes 257 entries, so the whole cache is
        // dropped and only the new layout stays. `kept` refers into the cleared hash, hence the
        // insert. Rows still holding dropped layouts keep them alive through their shared_ptr.
        if (m_Layouts.size() > kMostKept) {
            m_Layouts.clear();
            return m_Layouts.insert(key, layOut(text, font)).value();
        }
        kept = layOut(text, font);
    }
    // The same font and text return the same shared object, so many rows draw one layout.
    return kept;
}

const ListRowLook::Resolved& ListRowLook::resolved() const
{
    // Only the changed handler sets m_Dirty, so reads between changes return the stored struct
    // without asking the theme.
    if (!m_Dirty)
        return m_Resolved;
    m_Dirty = false;
    const Style* theme = m_Theme.data();
    const auto color = [theme](const QString& name, const QColor& set) {
        // No theme or no name gives the colour as set; a name the theme answers with an invalid
        // colour falls back the same way.
        if (!theme || name.isEmpty())
            return set;
        const QColor named = theme->color(name);
        return named.isValid() ? named : set;
    };
    const QString family = theme ? theme->fontFamily().toString() : QString();
    const auto font = [theme, &family](int pixelSize, const QFont& set) {
        // A pixel size of 0 or less, or no theme, keeps the font as set. Otherwise the font is a
        // fresh QFont with only the theme's family and that size, so the set font's weight,
        // italics and the like are not carried over.
        if (!theme || pixelSize <= 0)
            return set;
        QFont sized;
        sized.setFamily(family);
        sized.setPixelSize(pixelSize);
        return sized;
    };
    Resolved& r = m_Resolved;
    r.fill = color(m_FillColorName, m_FillColor);
    r.frame = color(m_FrameColorName, m_FrameColor);
    r.name = color(m_NameColorName, m_NameColor);
    r.place = color(m_PlaceColorName, m_PlaceColor);
    r.glyph = color(m_GlyphColorName, m_GlyphColor);
    r.label = color(m_LabelColorName, m_LabelColor);
    r.divider = color(m_DividerColorName, m_DividerColor);
    r.selected = color(m_SelectedColorName, m_SelectedColor);
    // Reset first, so an invalid selected colour leaves selectedHovered invalid, and paint then
    // fills nothing for a row both selected and hovered.
    r.selectedHovered = QColor();
    if (r.selected.isValid()) {
        int hue = 0;
        int saturation = 0;
        int value = 0;
        int alpha = 0;
        r.selected.getHsv(&hue, &saturation, &value, &alpha);
        // Saturation doubled and capped: 100 becomes 200, and 180 becomes 255; hue, value and
        // alpha stay.
        r.selectedHovered = QColor::fromHsv(hue, qMin(255, saturation * 2), value, alpha);
    }
    r.nameFont = font(m_NameFontSize, m_NameFont);
    r.placeFont = font(m_PlaceFontSize, m_PlaceFont);
    r.glyphFont = font(m_GlyphFontSize, m_GlyphFont);
    r.labelFont = font(m_LabelFontSize, m_LabelFont);
    return r;
}

ListRowFace::ListRowFace(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setFlag(ItemHasContents, true);
    // An opaque fill makes the row opaque: the list then draws it as a
    // plain copy, and nothing under it at all.
    CONNECT4(this, &QQuickPaintedItem::fillColorChanged, this,
             [this]() { setOpaquePainting(fillColor().isValid() && fillColor().alpha() == 255); });
}

ListRowFace::~ListRowFace() = default;

void ListRowFace::repaint()
{
    // Used by setters whose property notifies lookChanged: a repaint only, with no new layout.
    update();
    emit lookChanged();
}

void ListRowFace::setBackgroundColor(const QColor& color)
{
    if (color == m_Background)
        return;
    m_Background = color;
    repaint();
}

void ListRowFace::setSelected(bool selected)
{
    if (selected == m_Selected)
        return;
    m_Selected = selected;
    // Selection changes only the fill chosen in paint, so no relayout is needed; setHovered works
    // the same way.
    update();
    emit markChanged();
}

void ListRowFace::setHovered(bool hovered)
{
    if (hovered == m_Hovered)
        return;
    m_Hovered = hovered;
    update();
    emit markChanged();
}

void ListRowFace::setLook(ListRowLook* look)
{
    if (look == m_Look)
        return;
    // Given a null look, the row keeps the values it last took.
    disconnect(m_LookConnection);
    m_Look = look;
    if (look) {
        m_LookConnection = CONNECTION4(look, &ListRowLook::changed, this, &ListRowFace::applyLook);
        // Applied at once, so a row given a look shows its values without waiting for the next
        // changed signal.
        applyLook();
    }
    emit lookChanged();
}

void ListRowFace::applyLook()
{
    if (!m_Look)
        return;
    const ListRowLook* look = m_Look.data();
    // Each setter returns early on an equal value, so only the values that differ repaint or lay
    // out again.
    setFillColor(look->fillColor());
    setFrameColor(look->frameColor());
    setPicture(look->picture());
    setNameColor(look->nameColor());
    setNameFont(look->nameFont());
    setPlaceColor(look->placeColor());
    setPlaceFont(look->placeFont());
    setGlyphColor(look->glyphColor());
    setGlyphFont(look->glyphFont());
    setLabelColor(look->labelColor());
    setLabelFont(look->labelFont());
    setDividerColor(look->dividerColor());
    setPartDocuments(look->partDocuments());
    // The marks' colours are read when painted.
    if (m_Selected || m_Hovered)
        update();
    // Runs after every value is taken, so an override sees the new look's values in place.
    lookApplied();
}

void ListRowFace::setPictureShown(bool shown)
{
    if (shown == m_PictureShown)
        return;
    m_PictureShown = shown;
    repaint();
}

void ListRowFace::setPictureFrame(const QRectF& frame)
{
    // A rect with a non-positive width or height, or any non-finite coordinate, is stored as an
    // empty QRectF, which draws no frame and loads no picture.
    const QRectF checked = frame.isValid() && std::isfinite(frame.x()) && std::isfinite(frame.y())
                                   && std::isfinite(frame.width()) && std::isfinite(frame.height())
                               ? frame
                               : QRectF();
    if (checked == m_PictureFrame)
        return;
    m_PictureFrame = checked;
    // The picture's scaled size follows the frame, so it is read again.
    loadPicture();
    update();
    emit layoutChanged();
}

void ListRowFace::setFrameColor(const QColor& color)
{
    if (color == m_FrameColor)
        return;
    m_FrameColor = color;
    repaint();
}

void ListRowFace::setPicture(const QUrl& picture)
{
    if (picture == m_Picture)
        return;
    m_Picture = picture;
    loadPicture();
    repaint();
}

void ListRowFace::loadPicture()
{
    // Before completion the frame and URL may still change; componentComplete loads the picture
    // once.
    if (!isComponentComplete())
        return;
    // Cleared first, so an empty URL, a too small frame or a failed read leaves no stale picture.
    m_PictureImage = QImage();
    // 1 px in from each side: the default 26 by 26 frame gives a 24 by 24 picture, and a frame 2
    // px wide or less gives an empty size and no picture.
    const QSize size = m_PictureFrame.adjusted(1, 1, -1, -1).size().toSize();
    if (m_Picture.isEmpty() || size.isEmpty())
        return;
    // Every row of a list shows the same few pictures: each is read and
    // scaled once, then shared.
    const QString file = QQmlFile::urlToLocalFileOrQrc(m_Picture);
    // The key holds both the file and the scaled size, so frames of different sizes keep separate
    // entries.
    const QString key = QStringLiteral("ListRowFace:%1:%2x%3").arg(file).arg(size.width()).arg(size.height());
    QPixmap cached;
    if (!QPixmapCache::find(key, &cached)) {
        QImageReader reader(file);
        // The reader scales while reading, so only the small image is cached.
        reader.setScaledSize(size);
        const QImage image = reader.read();
        if (image.isNull()) {
            LOG_WARNING() << "QML::ListRowFace: the picture" << m_Picture.toString()
                          << "cannot be read:" << reader.errorString();
            // Nothing is cached on failure, so a later call reads the file again.
            return;
        }
        cached = QPixmap::fromImage(image);
        QPixmapCache::insert(key, cached);
    }
    m_PictureImage = cached.toImage();
}

void ListRowFace::setTextX(qreal x)
{
    x = finiteOr(x, 0);
    // qFuzzyCompare cannot compare against zero, so both sides are shifted by 1; the same is done
    // for the other lengths below.
    if (qFuzzyCompare(x + 1, m_TextX + 1))
        return;
    m_TextX = x;
    // A line's x depends on textX directly, and its room may not change when it is clamped at 0,
    // so the lines are forced to lay out again.
    m_LinesDirty = true;
    relayout();
}

void ListRowFace::setNameText(const QString& text)
{
    if (text == m_Name.text)
        return;
    m_Name.text = text;
    m_LinesDirty = true;
    relayout();
}

void ListRowFace::setNameColor(const QColor& color)
{
    if (color == m_Name.color)
        return;
    m_Name.color = color;
    repaint();
}

void ListRowFace::setNameFont(const QFont& font)
{
    if (font == m_Name.font)
        return;
    m_Name.font = font;
    m_LinesDirty = true;
    relayout();
}

void ListRowFace::setPlaceText(const QString& text)
{
    if (text == m_Place.text)
        return;
    m_Place.text = text;
    m_LinesDirty = true;
    relayout();
}

void ListRowFace::setPlaceColor(const QColor& color)
{
    if (color == m_Place.color)
        return;
    m_Place.color = color;
    repaint();
}

void ListRowFace::setPlaceFont(const QFont& font)
{
    if (font == m_Place.font)
        return;
    m_Place.font = font;
    m_LinesDirty = true;
    relayout();
}

void ListRowFace::setGlyph(const QString& glyph)
{
    // Stored as one line already, so the getter returns the text as drawn; setLabel does the same.
    const QString line = oneLine(glyph);
    if (line == m_Glyph)
        return;
    m_Glyph = line;
    // m_LinesDirty is left alone: a change to the marks lays the lines out again only when it
    // changes their room.
    relayout();
}

void ListRowFace::setGlyphColor(const QColor& color)
{
    if (color == m_GlyphColor)
        return;
    m_GlyphColor = color;
    repaint();
}

void ListRowFace::setGlyphFont(const QFont& font)
{
    if (font == m_GlyphFont)
        return;
    m_GlyphFont = font;
    relayout();
}

void ListRowFace::setGlyphOpacity(qreal opacity)
{
    // NaN or infinite opacity counts as 1, then the value is clamped to 0..1.
    opacity = qBound(0.0, finiteOr(opacity, 1.0), 1.0);
    if (qFuzzyCompare(opacity, m_GlyphOpacity))
        return;
    m_GlyphOpacity = opacity;
    repaint();
}

void ListRowFace::setGlyphBox(qreal side)
{
    // Negative or non-finite sides become 0.
    side = qMax<qreal>(0, finiteOr(side, 0));
    if (qFuzzyCompare(side + 1, m_GlyphBox + 1))
        return;
    m_GlyphBox = side;
    relayout();
}

void ListRowFace::setLabel(const QString& label)
{
    const QString line = oneLine(label);
    if (line == m_Label)
        return;
    m_Label = line;
    relayout();
}

void ListRowFace::setLabelColor(const QColor& color)
{
    if (color == m_LabelColor)
        return;
    m_LabelColor = color;
    repaint();
}

void ListRowFace::setLabelFont(const QFont& font)
{
    if (font == m_LabelFont)
        return;
    m_LabelFont = font;
    relayout();
}

void ListRowFace::setSpacing(qreal spacing)
{
    spacing = qMax<qreal>(0, finiteOr(spacing, 0));
    if (qFuzzyCompare(spacing + 1, m_Spacing + 1))
        return;
    m_Spacing = spacing;
    relayout();
}

void ListRowFace::setMarksRightMargin(qreal margin)
{
    // The margin may be negative, which puts the marks' right end past the row's right edge.
    margin = finiteOr(margin, 0);
    if (qFuzzyCompare(margin + 1, m_MarksRightMargin + 1))
        return;
    m_MarksRightMargin = margin;
    relayout();
}

void ListRowFace::setDivider(bool shown)
{
    if (shown == m_Divider)
        return;
    m_Divider = shown;
    repaint();
}

void ListRowFace::setDividerColor(const QColor& color)
{
    if (color == m_DividerColor)
        return;
    m_DividerColor = color;
    repaint();
}

qreal ListRowFace::labelX() const
{
    // Example with glyphBox 22 and spacing 4: a glyph and a label give 26, a glyph alone 22, and
    // no glyph 0 even with a label.
    if (m_Glyph.isEmpty())
        return 0;
    return m_Label.isEmpty() ? m_GlyphBox : m_GlyphBox + m_Spacing;
}

void ListRowFace::componentComplete()
{
    // The base class completes first, so isComponentComplete() is true for the calls below, which
    // each return early before it.
    QQuickPaintedItem::componentComplete();
    loadPicture();
    // Texts and fonts set while the item was made only marked the lines dirty; this is their first
    // layout.
    m_LinesDirty = true;
    relayout();
    syncParts();
}

void ListRowFace::setPartDocuments(const QStringList& documents)
{
    if (documents == m_PartDocuments)
        return;
    // The parts made from the former documents go.
    for (QPointer<QObject>& made : m_Parts) {
        if (made)
            made->deleteLater();
    }
    m_Parts.clear();
    m_PartDocuments = documents;
    syncParts();
    emit partsChanged();
}

void ListRowFace::setWantedParts(int parts)
{
    if (parts == m_WantedParts)
        return;
    m_WantedParts = parts;
    syncParts();
    emit partsChanged();
}

QObject* ListRowFace::part(int index) const
{
    // Indices out of range, and parts unwanted or already deleted, give nullptr through QPointer.
    return index >= 0 && index < m_Parts.size() ? m_Parts.at(index).data() : nullptr;
}

void ListRowFace::syncParts()
{
    if (!isComponentComplete())
        return;
    // One slot per document; new slots start null.
    m_Parts.resize(m_PartDocuments.size());
    for (int i = 0; i < m_PartDocuments.size(); ++i) {
        // Only bits 0 to 30 are read, so a document at index 31 or later is never made.
        const bool wanted = i < 31 && (m_WantedParts & (1 << i)) != 0;
        QPointer<QObject>& made = m_Parts[i];
        if (!wanted && made) {
            // Never deleted at once: a handler of the part may be running.
            made->deleteLater();
            made.clear();
        }
        if (!wanted || made)
            continue;
        // The row's own context: the part's URL resolves relative to the row's document, and the
        // part is made in that context.
        QQmlContext* context = qmlContext(this);
        QQmlEngine* engine = context ? context->engine() : nullptr;
        if (!engine) {
            LOG_WARNING() << "QML::ListRowFace: no document engine to make" << m_PartDocuments.at(i);
            continue;
        }
        // A component not ready at once fails isReady and is logged like an error; it is tried
        // again the next time syncParts runs, since its slot stays empty.
        QQmlComponent component(engine, context->resolvedUrl(QUrl(m_PartDocuments.at(i))),
                                QQmlComponent::PreferSynchronous);
        QObject* object = component.isReady() ? component.beginCreate(context) : nullptr;
        if (!object) {
            LOG_WARNING() << "QML::ListRowFace: the part" << m_PartDocuments.at(i)
                          << "cannot be made:" << component.errorString();
            continue;
        }
        // Between beginCreate and completeCreate, so the parent, `row` and the parent item are in
        // place before the part's creation is completed.
        object->setParent(this);
        object->setProperty("row", QVariant::fromValue<QQuickItem*>(this));
        if (auto* item = qobject_cast<QQuickItem*>(object))
            item->setParentItem(this);
        component.completeCreate();
        made = object;
    }
}

std::shared_ptr<const QTextLayout> ListRowFace::layoutOf(const QString& text, const QFont& font) const
{
    // Without a look, each call lays the text out afresh.
    return m_Look ? m_Look->sharedLayout(text, font) : layOut(text, font);
}

void ListRowFace::layOutLine(Line& line, qreal width, qreal edge, bool above)
{
    // Reset first, so an empty text leaves no layout, no shown text and elided false.
    line.layout.reset();
    line.shown.clear();
    line.elided = false;
    const QString text = oneLine(line.text);
    if (text.isEmpty())
        return;
    // With no room at all, nothing is drawn and the line counts as elided.
    if (width <= 0) {
        line.elided = true;
        return;
    }
    // Laid out whole first: most lines fit, and then that is all there is.
    std::shared_ptr<const QTextLayout> layout = layoutOf(text, line.font);
    QTextLine first = layout->lineAt(0);
    line.shown = text;
    if (first.naturalTextWidth() > width) {
        // Shortened at a character's boundary (never inside a surrogate
        // pair), in the text's logical order.
        line.shown = QFontMetricsF(line.font).elidedText(text, Qt::ElideRight, width);
        line.elided = true;
        if (line.shown.isEmpty())
            return;
        layout = layoutOf(line.shown, line.font);
        first = layout->lineAt(0);
    }
    // Right to left text keeps to the right, as a text item aligns it.
    const qreal x = m_TextX + (line.shown.isRightToLeft() ? width - first.naturalTextWidth() : 0);
    line.at = QPointF(x, above ? edge - first.height() : edge);
    line.layout = std::move(layout);
}

void ListRowFace::relayout()
{
    // A document sets the texts and fonts one by one while it makes the
    // item: measure once, when it is complete.
    if (!isComponentComplete())
        return;
    const qreal w = width();
    const qreal h = height();
    // The marks' texts are laid out once for each text and font, as the
    // lines are: a mute change then draws the laid out glyphs again.
    const auto layOutMark = [this](std::shared_ptr<const QTextLayout>& layout, const QString& text, const QFont& font) {
        if (text.isEmpty())
            layout.reset();
        else if (!layout || layout->text() != text || layout->font() != font)
            layout = layoutOf(text, font);
    };
    // The marks come first, since their width fixes marksX and so the room the lines get.
    layOutMark(m_GlyphLayout, m_Glyph, m_GlyphFont);
    layOutMark(m_LabelLayout, m_Label, m_LabelFont);
    // Rounded up to whole pixels: a label 13.2 wide counts as 14.
    m_LabelWidth = m_LabelLayout ? std::ceil(m_LabelLayout->lineAt(0).naturalTextWidth()) : 0;
    // Example: a row 300 wide, margin 8, glyphBox 22, spacing 4 and a label 14 wide give labelX
    // 26, marksWidth 40 and marksX 252.
    m_MarksX = w - m_MarksRightMargin - marksWidth();
    // Each mark centred on the row's height (the top of its layout placed
    // so that its baseline is where the font's centred line has it); the
    // glyph also in its box.
    if (m_GlyphLayout) {
        const QFontMetricsF metrics(m_GlyphFont);
        const QTextLine line = m_GlyphLayout->lineAt(0);
        // Horizontally the glyph is centred in its box: a glyph 10 wide in a box of 22 starts 6
        // past marksX.
        m_GlyphAt = QPointF(m_MarksX + (m_GlyphBox - line.naturalTextWidth()) / 2,
                            (h - metrics.height()) / 2 + metrics.ascent() - line.ascent());
    }
    if (m_LabelLayout) {
        const QFontMetricsF metrics(m_LabelFont);
        m_LabelAt = QPointF(m_MarksX + labelX(),
                            (h - metrics.height()) / 2 + metrics.ascent() - m_LabelLayout->lineAt(0).ascent());
    }
    // The lines reach up to the marks (a label without a glyph keeps the
    // glyph's gap as well). A change of the marks alone lays them out again
    // only when it changes their room.
    const qreal gap = m_Glyph.isEmpty() && !m_Label.isEmpty() ? 2 * m_Spacing : m_Spacing;
    // Clamped at 0, so marks reaching over textX leave no room, and both lines are elided to
    // nothing.
    const qreal textWidth = qMax<qreal>(0, m_MarksX - gap - m_TextX);
    if (m_LinesDirty || !qFuzzyCompare(textWidth + 1, m_TextWidth + 1)) {
        m_TextWidth = textWidth;
        m_LinesDirty = false;
        layOutLine(m_Name, textWidth, h / 2, true);
        layOutLine(m_Place, textWidth, h / 2, false);
        // Sent only when the lines were laid out again.
        emit textsChanged();
    }
    // The marks may have moved, so the item is always repainted.
    update();
    emit layoutChanged();
}

void ListRowFace::geometryChanged(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickPaintedItem::geometryChanged(newGeometry, oldGeometry);
    // A move without a resize changes nothing drawn, since every position is in the item's own
    // coordinates.
    if (newGeometry.size() == oldGeometry.size())
        return;
    // The lines hang on h / 2, which only the height changes; a width change reaches them through
    // textWidth in relayout.
    if (!qFuzzyCompare(newGeometry.height() + 1, oldGeometry.height() + 1))
        m_LinesDirty = true;
    relayout();
}

void ListRowFace::paint(QPainter* painter)
{
    const QRectF all(0, 0, width(), height());
    if (all.isEmpty())
        return;
    painter->save();
    painter->setRenderHint(QPainter::TextAntialiasing, true);
    // The list's colour, then the row's own over it.
    if (fillColor().isValid() && fillColor().alpha() > 0) {
        // Source replaces the pixels, alpha included, instead of blending; SourceOver comes back
        // so everything after draws over the fill.
        painter->setCompositionMode(QPainter::CompositionMode_Source);
        painter->fillRect(all, fillColor());
        painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    // The row's own background takes precedence over the look's selection colours, which are then
    // not drawn at all.
    if (m_Background.alpha() > 0) {
        painter->fillRect(all, m_Background);
    } else if ((m_Selected || m_Hovered) && m_Look) {
        // Selected and hovered together use selectedHoveredColor; either one alone uses
        // selectedColor.
        const QColor mark = m_Selected && m_Hovered ? m_Look->selectedHoveredColor() : m_Look->selectedColor();
        if (mark.isValid() && mark.alpha() > 0)
            painter->fillRect(all, mark);
    }
    if (m_FrameColor.alpha() > 0 && !m_PictureFrame.isEmpty())
        painter->fillRect(m_PictureFrame, m_FrameColor);
    if (m_PictureShown && !m_PictureImage.isNull())
        painter->drawImage(m_PictureFrame.topLeft() + QPointF(1, 1), m_PictureImage);
    if (m_Name.layout) {
        painter->setPen(m_Name.color);
        m_Name.layout->draw(painter, m_Name.at);
    }
    if (m_Place.layout) {
        painter->setPen(m_Place.color);
        m_Place.layout->draw(painter, m_Place.at);
    }
    if (m_GlyphLayout && m_GlyphOpacity > 0) {
        // Opacity is set only around the glyph and put back to 1, so the label and divider draw
        // fully opaque.
        painter->setOpacity(m_GlyphOpacity);
        painter->setPen(m_GlyphColor);
        m_GlyphLayout->draw(painter, m_GlyphAt);
        painter->setOpacity(1.0);
    }
    if (m_LabelLayout) {
        painter->setPen(m_LabelColor);
        m_LabelLayout->draw(painter, m_LabelAt);
    }
    if (m_Divider && m_DividerColor.alpha() > 0)
        painter->fillRect(QRectF(0, all.height() - 1, all.width(), 1), m_DividerColor);
    painter->restore();
}

} // namespace QML
