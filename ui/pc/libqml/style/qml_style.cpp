/*
 * Keeps the live colour table (name to text, or to QColor after invertAll or randomizeAll), the
 * names hidden from QML, a copy of the built-in colours, the font family and a random generator,
 * and shows them to QML through two fixed-name property maps. A write from QML reaches
 * updateValue(), then setColor() and storeColor(), which validate the value and bring one name of
 * the map in step with syncMap(). Bulk changes rewrite m_Colors first, then run syncAllMaps() once
 * and emit colorsChanged, so QML is told only after the map holds the new values. applyTemplate()
 * fills colour and font tags in text, and exportCsv() and importCsv() write and read name,value
 * lines.
 */
#include "libqml/style/qml_style.h"

#include "libqml/style/fixed_property_map.h"

#include <Hyl/Io/RegularFile.h>

#include <Hyl/Core/Logging/Log.h>
#include <Hyl/Io/CheckedWriter.h>

#include <QDebug>
#include <QFile>
#include <QList>
#include <QMap>
#include <QQmlPropertyMap>
#include <QRegularExpression>
#include <QTime>

namespace QML {

namespace {

// The Style that instance() returns: each constructor sets it, so it is the latest one made, and a
// destructor clears it only while it still points to that object.
Style* g_Instance = nullptr;

// Row name under which exportCsv() writes the font family and importCsv() reads it back instead of
// a colour.
const QString FontFamilyKey = QStringLiteral("defaultFontFamily");
const QString DefaultFontFamily = QStringLiteral("Arial");
const QString Transparent = QStringLiteral("transparent");
// A colour tag is ColorTagStart, a colour name, then TagEnd; for example "%%colors:darkText%%"
// becomes "#333333" in applyTemplate().
const QString ColorTagStart = QStringLiteral("%%colors:");
const QString TagEnd = QStringLiteral("%%");
// Matched whole and replaced by the font family wherever it occurs, after all colour tags.
const QString FontTag = QStringLiteral("%%font:defaultFontFamily%%");
// Put in place of a colour tag whose name is not in the table, so the gap is easy to spot on
// screen.
const QString UnknownColor = QStringLiteral("#ff0000");

// One row of the built-in colours, as Latin-1 text turned into QString when read.
struct DefaultColor
{
    const char* name;
    const char* value;
};

// The built-in colours: their names become the fixed names of the colour map's type, and their
// values become the point setDefaults() returns to. The value "transparent" is left as it is by
// invertAll() and randomizeAll().
const DefaultColor DefaultColors[] = {
    {"activeBackground", "#c0e27f"},
    {"activeIndicator", "#c0e27f"},
    {"alternativeWhiteText", "#000000"},
    {"blackBackground", "#000000"},
    {"blackText", "#000000"},
    {"bottomBarActiveButtonBackground", "#333333"},
    // The footer: white text on it at 4.5 : 1 or more (#777777 gave 4.48 : 1).
    {"bottomBarBackground", "#707070"},
    {"bottomBarHoverButtonBackground", "#333333"},
    {"contactListDivider", "#f2f2f2"},
    {"darkBackground", "#333333"},
    {"darkDivider", "#aaaaaa"},
    {"darkText", "#333333"},
    {"darkTextShadow", "#f2f2f2"},
    {"declineButton", "#f9351c"},
    {"defaultButton", "#82c600"},
    {"dialpadActiveButtonBackground", "#82c600"},
    {"dialpadHoverButtonBackground", "#c0e27f"},
    {"dialpadPrimaryActiveColor", "#c00000"},
    {"dialpadPrimaryButton", "#82c600"},
    {"dialpadPrimaryHoverButton", "#82c600"},
    {"dialpadSecondaryActiveColor", "#f2f2f2"},
    {"dialpadSecondaryButton", "#f2f2f2"},
    {"dialpadSecondaryHoverButton", "#82c600"},
    {"errorBgColor", "#f7e79c"},
    {"errorText", "#c00000"},
    {"group1_color_active", "#ffffff"},
    {"group1_color_active_hover", "#ffffff"},
    {"group1_color_hover", "#ffffff"},
    {"group1_color_normal", "#333333"},
    {"group2_color_active", "#82c600"},
    {"group2_color_active_hover", "#82c600"},
    {"group2_color_hover", "#efefef"},
    {"group2_color_normal", "#efefef"},
    {"group3_color_active", "#f9351c"},
    {"group3_color_active_hover", "#f9351c"},
    {"group3_color_hover", "#f9351c"},
    {"group3_color_normal", "#f9351c"},
    {"group4_color_active", "#333333"},
    {"group4_color_active_hover", "#333333"},
    {"group4_color_hover", "#333333"},
    {"group4_color_normal", "#333333"},
    {"group5_color_active", "#333333"},
    {"group5_color_active_hover", "#333333"},
    {"group5_color_hover", "#333333"},
    {"group5_color_normal", "#777777"},
    {"group6_color_active", "#efefef"},
    {"group6_color_active_hover", "#efefef"},
    {"group6_color_hover", "#efefef"},
    {"group6_color_normal", "#efefef"},
    {"highlightText", "#333333"},
    {"historyTab", "#b4b4b4"},
    {"historyTabActive", "#82c600"},
    {"historyTabHover", "#c0e27f"},
    {"hoverBackground", "#D5D5D5"},
    {"hoverButton", "#a7d74c"},
    {"infoBadge", "#ffffff"},
    {"infoBadgeActive", "#fc1119"},
    {"infoBadgeActiveText", "#FFFFFF"},
    {"infoBadgeText", "#333333"},
    {"inputFieldBackground", "#FFFFFF"},
    {"inputFieldPlaceholder", "#868686"},
    {"inputFieldText", "#333333"},
    {"leftBarActiveButtonBackground", "#82c600"},
    {"leftBarBackground", "#e4e4e4"},
    {"leftBarHoverButtonBackground", "#b4b4b4"},
    {"lightActiveBackground", "#c0e27f"},
    {"lightBackground", "#F7F7F7"},
    {"lightChatBackground", "#d9eeb2"},
    {"lightDivider", "#f2f2f2"},
    {"lightText", "#CCCCCC"},
    {"listSecondLineActiveText", "#6B6B6B"},
    {"listSecondLineText", "#6B6B6B"},
    {"loginBackground", "#f2f2f2"},
    {"loginDarkText", "#333333"},
    {"loginDivider", "#CCCCCC"},
    {"loginHighlightText", "#82c600"},
    // 4.5 : 1 on "loginBackground" (#777777 gave 4.0 : 1).
    {"loginMediumText", "#6b6b6b"},
    {"mediumBackground", "#f8f8f8"},
    {"mediumDivider", "#dddddd"},
    // Secondary text on the light panes: dark enough for 4.5 : 1 on
    // "whiteBackground" and "lightBackground" (#868686 gave 3.3 : 1).
    {"mediumText", "#6b6b6b"},
    {"redText", "#FF0000"},
    {"replyButton", "#7ac043"},
    {"sliderColor", "#4E4E4E"},
    {"toasterBackground", "#f2f2f2"},
    {"toasterText", "#333333"},
    {"transparentBackground", "transparent"},
    {"whiteBackground", "#f2f2f2"},
    {"whiteDivider", "#FFFFFF"},
    {"whiteText", "#FFFFFF"},
};

// The names in table order, with room reserved for the row count so the list never grows piece by
// piece.
QStringList defaultColorNames()
{
    QStringList names;
    names.reserve(int(sizeof(DefaultColors) / sizeof(DefaultColors[0])));
    for (const DefaultColor& entry : DefaultColors)
        names << QString::fromLatin1(entry.name);
    return names;
}

// The holders of the two maps' types (see FixedPropertyMap).
QMetaObject colourNamesMeta;
// Type holders: each has its own meta-object, filled by the first map of its kind, so the colour
// map and the metrics map each get their own fixed names.
struct ColourNamesType
{
    static const QMetaObject& staticMetaObject;
};
const QMetaObject& ColourNamesType::staticMetaObject = colourNamesMeta;

QMetaObject metricNamesMeta;
struct MetricNamesType
{
    static const QMetaObject& staticMetaObject;
};
const QMetaObject& MetricNamesType::staticMetaObject = metricNamesMeta;

} // namespace

// The colour table as QML sees it: the default names are the properties of
// its type, made in one step; names a colour file brings are added one by
// one. A write from QML is not stored as such: it is handed to the theme
// object, which validates it, and the entry keeps whatever the table holds
// afterwards.
class StyleColorMap : public FixedPropertyMap
{
public:
    // The fixed names are the built-in colour names, and each starts without a value. The style
    // fills them later through syncAllMaps(), and, as the map's parent, it deletes the map with
    // itself.
    StyleColorMap(Style* style)
        : FixedPropertyMap(static_cast<ColourNamesType*>(nullptr), defaultColorNames(), style)
        , m_Style(style)
    {}

protected:
    // The returned value is what the property keeps. For example, a write of "#zzzzzz" to darkText
    // fails in storeColor(), so the property keeps the stored "#333333". A new name that is
    // refused reads back as an invalid QVariant.
    QVariant updateValue(const QString& key, const QVariant& input) override
    {
        m_Style->setColor(key, input);
        return m_Style->colors().value(key);
    }

private:
    // Not owned: the style is the map's parent, so it outlives the map.
    Style* m_Style;
};

// The sizes as QML sees them: filled once from the fixed table, every name
// a property of the map's type, made in one step; a write from QML leaves
// the entry as it was.
class StyleMetricsMap : public FixedPropertyMap
{
public:
    // The fixed names are the table's keys, in QMap key order. Every insert below lands on a fixed
    // property, so no type is built after construction.
    StyleMetricsMap(QObject* parent)
        : FixedPropertyMap(static_cast<MetricNamesType*>(nullptr), Style::metrics().keys(), parent)
    {
        const QVariantMap table = Style::metrics();
        for (auto it = table.constBegin(); it != table.constEnd(); ++it)
            insert(it.key(), it.value());
    }

protected:
    // A write from QML is dropped: the property takes back its value from the table.
    QVariant updateValue(const QString& key, const QVariant&) override { return Style::metrics().value(key); }
};

// Order matters here: the maps must exist before the table is stored and synced, and
// m_DefaultColors is copied before any change. The random generator is seeded from the
// milliseconds of the clock (0 to 999); setRandomSeed() gives a repeatable sequence.
Style::Style(QObject* parent)
    : QObject(parent)
    , m_FontFamily(DefaultFontFamily)
    , m_Random(quint32(QTime::currentTime().msec()))
{
    // Registers the pointer type with Qt's meta-type system at run time, so it can travel in a
    // QVariant.
    qRegisterMetaType<QQmlPropertyMap*>();
    g_Instance = this;
    m_ColorMap = new StyleColorMap(this);
    m_MetricsMap = new StyleMetricsMap(this);
    // The built-in table is valid as written: stored in one step, then shown
    // in one pass over the map, whose type has had these names since it was
    // made (no type is built again for any of them).
    for (const DefaultColor& entry : DefaultColors)
        m_Colors.insert(QString::fromLatin1(entry.name), QString::fromLatin1(entry.value));
    // The restore point for setDefaults(): only the built-in names, with nothing hidden.
    m_DefaultColors = m_Colors;
    syncAllMaps();
}

// The check keeps a newer Style reachable when an older one is destroyed.
Style::~Style()
{
    if (g_Instance == this)
        g_Instance = nullptr;
}

// Built once, on the first call. QVariantMap is implicitly shared, so returning it by value does
// not copy the entries. Keys come out sorted, and that order fixes the metrics map's names.
QVariantMap Style::metrics()
{
    static const QVariantMap table{
        {QStringLiteral("fontTiny"), 10},
        {QStringLiteral("fontSmall"), 11},
        {QStringLiteral("fontLabel"), 12},
        {QStringLiteral("fontField"), 13},
        {QStringLiteral("fontButton"), 14},
        {QStringLiteral("fontTitle"), 16},
        {QStringLiteral("fontSubtitle"), 14},
        {QStringLiteral("fontHeading"), 18},
        {QStringLiteral("checkBoxSize"), 16},
        // The shared controls of "qrc:/controls/".
        {QStringLiteral("controlPadding"), 6},
        {QStringLiteral("controlSpacing"), 6},
        {QStringLiteral("controlRadius"), 3},
        {QStringLiteral("focusFrameWidth"), 1},
        {QStringLiteral("borderWidth"), 1},
        // The frame of a control that has the keyboard focus.
        {QStringLiteral("focusBorderWidth"), 2},
        {QStringLiteral("dividerWidth"), 1},
        {QStringLiteral("disabledOpacityPercent"), 40},
        {QStringLiteral("imageButtonSize"), 24},
        {QStringLiteral("buttonHeight"), 28},
        {QStringLiteral("textButtonMinWidth"), 80},
        {QStringLiteral("textInputHeight"), 28},
        {QStringLiteral("textInputWidth"), 200},
        {QStringLiteral("textEditHeight"), 64},
        {QStringLiteral("scrollBarWidth"), 8},
        {QStringLiteral("scrollBarMinHandle"), 20},
        {QStringLiteral("badgeSize"), 16},
        {QStringLiteral("sliderWidth"), 120},
        {QStringLiteral("sliderHeight"), 16},
        {QStringLiteral("sliderTrackHeight"), 4},
        {QStringLiteral("sliderHandleSize"), 12},
        {QStringLiteral("communicationButtonWidth"), 96},
        {QStringLiteral("galleryWidth"), 480},
        {QStringLiteral("loginWindowWidth"), 285},
        {QStringLiteral("loginWindowHeight"), 425},
        {QStringLiteral("loginColumnWidth"), 237},
        {QStringLiteral("loginFieldHeight"), 32},
        {QStringLiteral("loginComboHeight"), 28},
        // The login window's parts: header (mark and name), fields, check
        // boxes, the button and the footer (links and version).
        {QStringLiteral("loginHeaderTop"), 26},
        {QStringLiteral("loginHeaderTopCompact"), 16},
        {QStringLiteral("loginLogoSize"), 56},
        {QStringLiteral("loginLogoSizeCompact"), 44},
        {QStringLiteral("loginLogoBorderWidth"), 3},
        {QStringLiteral("loginBubbleRaise"), 2},
        {QStringLiteral("loginLogoSpacing"), 10},
        {QStringLiteral("loginNameInset"), 20},
        {QStringLiteral("loginSectionSpacing"), 18},
        {QStringLiteral("loginFieldSpacing"), 8},
        {QStringLiteral("loginFieldPadding"), 10},
        {QStringLiteral("loginComboTextRight"), 30},
        {QStringLiteral("loginCheckBoxGap"), 2},
        {QStringLiteral("loginCheckBoxHeight"), 20},
        {QStringLiteral("loginCheckSpacing"), 8},
        {QStringLiteral("loginButtonHeight"), 36},
        {QStringLiteral("loginProgressSpacing"), 16},
        {QStringLiteral("loginFooterMargin"), 12},
        {QStringLiteral("loginFooterSpacing"), 6},
        {QStringLiteral("loginLinkSpacing"), 8},
        // The tick of a login check box: two strokes, from their left ends.
        {QStringLiteral("tickStroke"), 2},
        {QStringLiteral("tickShortX"), 3},
        {QStringLiteral("tickShortY"), 8},
        {QStringLiteral("tickShortLength"), 5},
        {QStringLiteral("tickLongX"), 6},
        {QStringLiteral("tickLongY"), 11},
        {QStringLiteral("tickLongLength"), 9},
        // The ring drawn around a focused label, outside it.
        {QStringLiteral("focusRingOffset"), 2},
        {QStringLiteral("focusRingRadius"), 2},
        {QStringLiteral("mainWindowWidth"), 320},
        {QStringLiteral("mainWindowHeight"), 560},
        {QStringLiteral("mainHeaderHeight"), 150},
        {QStringLiteral("avatarSize"), 64},
        {QStringLiteral("presenceBadgeSize"), 16},
        // The main window's own presence block and left pane.
        {QStringLiteral("ownPresenceHeight"), 63},
        {QStringLiteral("ownPresenceAnimationMs"), 300},
        {QStringLiteral("ownAvatarSize"), 25},
        {QStringLiteral("ownAvatarLeft"), 7},
        {QStringLiteral("ownAvatarTop"), 5},
        {QStringLiteral("ownArrowSize"), 8},
        {QStringLiteral("ownStatusHeight"), 25},
        {QStringLiteral("ownStatusTopMargin"), 3},
        {QStringLiteral("leftPaneWidth"), 56},
        {QStringLiteral("callSettingsWidth"), 360},
        {QStringLiteral("callSettingsHeight"), 260},
        {QStringLiteral("callSettingsMargin"), 20},
        // The small dialogs (About, the agreement, presence requests): the
        // margin to the window's edge, the gaps between their sections,
        // paragraphs and lines, and their buttons.
        {QStringLiteral("dialogMargin"), 16},
        {QStringLiteral("dialogSectionSpacing"), 12},
        {QStringLiteral("dialogParagraphSpacing"), 8},
        {QStringLiteral("dialogLineSpacing"), 4},
        {QStringLiteral("dialogButtonSpacing"), 12},
        {QStringLiteral("dialogButtonWidth"), 100},
        {QStringLiteral("dialogWideButtonWidth"), 140},
        // Room left beside a text for the scroll bar over it.
        {QStringLiteral("scrollBarGap"), 12},
        {QStringLiteral("wideScrollBarGap"), 16},
        {QStringLiteral("aboutWidth"), 490},
        {QStringLiteral("aboutHeight"), 300},
        {QStringLiteral("eulaWidth"), 625},
        {QStringLiteral("eulaHeight"), 450},
        // The question over a shaded window; the shading's alpha (0-255).
        {QStringLiteral("confirmationWidth"), 360},
        {QStringLiteral("confirmationHeight"), 150},
        {QStringLiteral("confirmationMargin"), 12},
        {QStringLiteral("confirmationButtonSpacing"), 8},
        {QStringLiteral("shadingAlpha"), 128},
        {QStringLiteral("presenceRequestWidth"), 450},
        {QStringLiteral("presenceRequestHeight"), 80},
        {QStringLiteral("presenceRequestRowHeight"), 50},
        {QStringLiteral("presenceRequestPadding"), 8},
        {QStringLiteral("presenceRequestEdge"), 3},
        {QStringLiteral("presenceRequestInfoHeight"), 20},
        {QStringLiteral("rowButtonSpacing"), 10},
        // The add-in list: rows with an expander, a name, buttons and details.
        {QStringLiteral("connectorListWidth"), 350},
        {QStringLiteral("connectorListHeight"), 200},
        {QStringLiteral("connectorRowPadding"), 4},
        {QStringLiteral("connectorLineSpacing"), 2},
        {QStringLiteral("connectorExpanderWidth"), 16},
        {QStringLiteral("connectorButtonWidth"), 64},
        {QStringLiteral("notificationWidth"), 300},
        {QStringLiteral("notificationHeight"), 96},
        {QStringLiteral("commsWindowWidth"), 360},
        {QStringLiteral("commsWindowHeight"), 320},
    };
    return table;
}

Style* Style::instance()
{
    return g_Instance;
}

QVariantMap Style::colors() const
{
    return m_Colors;
}

FixedPropertyMap* Style::colorsMap() const
{
    return m_ColorMap;
}

FixedPropertyMap* Style::metricsMap() const
{
    return m_MetricsMap;
}

QStringList Style::colorNames() const
{
    return m_Colors.keys();
}

// A QColor becomes "#rrggbb" (alpha dropped, as in HexRgb), and anything else goes through
// toString(), so stored strings come back as written.
QString Style::valueText(const QVariant& value)
{
    if (value.userType() == QMetaType::QColor)
        return value.value<QColor>().name(QColor::HexRgb);
    return value.toString();
}

// An unknown name gives an invalid QColor. A stored text is parsed by QColor, so "transparent"
// gives a colour with zero alpha.
QColor Style::color(const QString& name) const
{
    const auto it = m_Colors.constFind(name);
    if (it == m_Colors.constEnd())
        return QColor();
    return QColor(valueText(it.value()));
}

// Returns false on a tag with no closing TagEnd; tags before it stay replaced and the font tag is
// not applied. Trace of "a %%colors:darkText%% b": start 2, nameStart 11, end 19, tagLength 19 + 2
// - 2 = 19, and the tag becomes "#333333".
bool Style::applyTemplate(QString& text) const
{
    int from = 0;
    for (;;) {
        const int start = text.indexOf(ColorTagStart, from);
        if (start < 0)
            break;
        const int nameStart = start + ColorTagStart.size();
        const int end = text.indexOf(TagEnd, nameStart);
        if (end < 0)
            return false;
        const QString name = text.mid(nameStart, end - nameStart);
        const int tagLength = end + TagEnd.size() - start;
        QString replacement;
        const auto it = m_Colors.constFind(name);
        if (it != m_Colors.constEnd()) {
            replacement = valueText(it.value());
        } else {
            qDebug().noquote().nospace() << "!!!color " << text.mid(start, tagLength) << " not found, using default";
            replacement = UnknownColor;
        }
        text.replace(start, tagLength, replacement);
        // The search resumes after the inserted text (2 + 7 = 9 in the trace), so a replacement
        // that itself contains a tag is not expanded.
        from = start + replacement.size();
    }
    // Replaces every occurrence in one call, using valueText() so a non-string family still yields
    // text.
    text.replace(FontTag, valueText(m_FontFamily));
    return true;
}

QVariant Style::fontFamily() const
{
    return m_FontFamily;
}

// force lets importCsv() announce the family again even when it is unchanged.
void Style::setFontFamily(const QVariant& value, bool force)
{
    if (value == m_FontFamily && !force)
        return;
    m_FontFamily = value;
    emit fontFamilyChanged();
}

void Style::setRandomSeed(quint32 seed)
{
    m_Random.seed(seed);
}

// val is reduced to text first. If the stored value already equals that text, nothing happens and
// no signal is sent; otherwise the text goes to storeColor() and colorsChanged is emitted.
void Style::setColor(QString name, QVariant val)
{
    const QString text = val.toString();
    const auto current = m_Colors.constFind(name);
    if (current != m_Colors.constEnd() && current.value() == QVariant(text))
        return;
    storeColor(name, text);
    emit colorsChanged();
}

// Returns true only when the value is stored. An equal value returns false before the hidden state
// is touched, so such a row leaves a name hidden or shown as it was.
bool Style::storeColor(const QString& name, const QString& text, bool show)
{
    const auto current = m_Colors.constFind(name);
    if (current != m_Colors.constEnd() && current.value() == QVariant(text))
        return false;
    const QColor parsed(text);
    // Besides anything QColor cannot parse, any '#' text longer than 7 characters is refused. For
    // example "#80ff0000" (9 characters) is rejected although QColor reads it, so only "#rgb" and
    // "#rrggbb" forms pass.
    if (!parsed.isValid() || (text.startsWith(QLatin1Char('#')) && text.size() > 7)) {
        qDebug().noquote().nospace() << "invalid color: " << text;
        return false;
    }
    m_Colors.insert(name, text);
    // A hidden name stays in m_Colors, so colors(), color(), templates and export still see it;
    // only the QML map leaves it out.
    if (show)
        m_Hidden.remove(name);
    else
        m_Hidden.insert(name);
    syncMap(name);
    return true;
}

// Names that colour files added are absent from the copy, so syncAllMaps() clears them in the map
// (their names stay listed there, undefined). The font signal fires only if the family differed
// from the default.
void Style::setDefaults()
{
    m_Colors = m_DefaultColors;
    m_Hidden.clear();
    syncAllMaps();
    emit colorsChanged();
    setFontFamily(DefaultFontFamily);
}

// XOR with 0xffffff flips red, green and blue and keeps alpha: #333333 becomes #cccccc. Results
// are stored as QColor, which valueText() later writes as "#cccccc". The skip matches only the
// exact text "transparent".
void Style::invertAll()
{
    for (auto it = m_Colors.begin(); it != m_Colors.end(); ++it) {
        const QString text = valueText(it.value());
        if (text == Transparent)
            continue;
        const QColor inverted = QColor::fromRgba(QColor(text).rgba() ^ 0xffffffu);
        it.value() = QVariant::fromValue(inverted);
    }
    syncAllMaps();
    emit colorsChanged();
}

// Each colour other than "transparent" gets an opaque colour drawn from the low 24 bits (fromRgb
// sets alpha to 255). The loop draws again when a colour is already used, so no two names end up
// alike.
void Style::randomizeAll()
{
    QList<QColor> used;
    for (auto it = m_Colors.begin(); it != m_Colors.end(); ++it) {
        if (valueText(it.value()) == Transparent)
            continue;
        QColor drawn;
        do {
            drawn = QColor::fromRgb(m_Random.generate() & 0xffffffu);
        } while (used.contains(drawn));
        used.append(drawn);
        it.value() = QVariant::fromValue(drawn);
    }
    syncAllMaps();
    emit colorsChanged();
}

// Rows come out in key order, with the font row in its sorted place when asked for, and end in
// CRLF. Hidden colours are written too, and QColor values become "#rrggbb" through valueText().
void Style::exportCsv(QString filename, bool exportFont)
{
    QVariantMap table = m_Colors;
    if (exportFont)
        table.insert(FontFamilyKey, m_FontFamily);

    QString text;
    for (auto it = table.constBegin(); it != table.constEnd(); ++it)
        text += it.key() + QLatin1Char(',') + valueText(it.value()) + QLatin1String("\r\n");

    Hyl::Io::CheckedWriter::writeFile(filename, text.toUtf8(), nullptr, QStringLiteral("Colour file"));
}

namespace {
// The new names one colour file may add to the live map.
constexpr int MaxNewNamesShown = 256;
} // namespace

// Splits on CR or LF and skips empty runs, so "\r\n" yields no blank rows. lineNumber counts only
// non-empty lines. A row needs exactly one comma, so "a,b,c" and "abc" go to badRows. Names and
// values are not trimmed.
QList<QPair<QString, QString>> Style::parseColourCsv(const QByteArray& data, QList<QPair<int, QString>>* badRows)
{
    const QString text = QString::fromUtf8(data);
    QList<QPair<QString, QString>> rows;
    int lineNumber = 0;
    int start = 0;
    const int size = text.size();
    // The <= lets the last line, which has no line ending, be read; each pass moves start past
    // end, and the loop stops once end reaches size.
    while (start <= size) {
        int end = start;
        while (end < size && text.at(end) != QLatin1Char('\r') && text.at(end) != QLatin1Char('\n'))
            ++end;
        if (end > start) {
            ++lineNumber;
            const QStringRef line = text.midRef(start, end - start);
            const int comma = line.indexOf(QLatin1Char(','));
            if (comma < 0 || line.indexOf(QLatin1Char(','), comma + 1) >= 0) {
                if (badRows)
                    badRows->append(qMakePair(lineNumber, line.toString()));
            } else {
                rows.append(qMakePair(line.left(comma).toString(), line.mid(comma + 1).toString()));
            }
        }
        start = end + 1;
    }
    return rows;
}

// A file that cannot be opened is logged and changes nothing. Otherwise bad rows are only logged,
// and the valid ones are applied in name order.
void Style::importCsv(QString filename)
{
    QFile file;
    QString reason;
    if (!Hyl::Io::RegularFile::open(file, filename, &reason)) {
        LOG_WARNING() << "Colour file " << filename << " cannot be read: " << reason;
        return;
    }
    QList<QPair<int, QString>> bad;
    const QList<QPair<QString, QString>> rows = parseColourCsv(file.readAll(), &bad);
    for (const auto& row : bad) {
        LOG_WARNING() << "Colour file " << filename << ": ignoring entry " << row.first << " \"" << row.second
                      << "\": expected name,value";
    }

    // A later row wins; the names in order.
    QMap<QString, QString> entries;
    for (const auto& row : rows)
        entries.insert(row.first, row.second);

    // Applied at once: one announcement for the whole file, however long.
    bool colourRows = false;
    int newNames = 0;
    bool hidden = false;
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it) {
        // The font row goes through with force, so fontFamilyChanged is sent even when the family
        // is unchanged, and it does not count as a colour row.
        if (it.key() == FontFamilyKey) {
            setFontFamily(it.value(), true);
            continue;
        }
        colourRows = true;
        const bool known = m_ColorMap->contains(it.key());
        // Names the map already has are always shown. New names are shown until MaxNewNamesShown
        // of them have been stored. For example, with 300 new valid names the first 256 by name
        // are shown and the other 44 are stored hidden, which triggers the warning below.
        const bool show = known || newNames < MaxNewNamesShown;
        // Refused or unchanged rows return false, so they neither use up a shown slot nor count as
        // hidden.
        if (storeColor(it.key(), it.value(), show) && !known) {
            newNames += show ? 1 : 0;
            hidden = hidden || !show;
        }
    }
    if (hidden)
        LOG_WARNING() << "Colour file " << filename << " brings more than " << MaxNewNamesShown
                      << " new names; the others are kept but not shown";
    // One signal for the whole file, sent when any colour row was seen, even if none changed.
    if (colourRows)
        emit colorsChanged();
}

// A missing or hidden name is cleared only if the map lists it. Any other name is inserted: a
// fixed name just sets its property, and a new name is added to the map.
void Style::syncMap(const QString& name)
{
    const auto it = m_Colors.constFind(name);
    if (it == m_Colors.constEnd() || m_Hidden.contains(name)) {
        // (clear() on a name the map lacks would add it as a property.)
        if (m_ColorMap->contains(name))
            m_ColorMap->clear(name);
    } else
        m_ColorMap->insert(name, it.value());
}

// First clears shown names no longer in the table (for example colours from a file after
// setDefaults()), then inserts every colour that is not hidden. A hidden name the map already
// lists is not cleared by this pass.
void Style::syncAllMaps()
{
    const QStringList shown = m_ColorMap->keys();
    for (const QString& name : shown) {
        if (!m_Colors.contains(name))
            m_ColorMap->clear(name);
    }
    for (auto it = m_Colors.constBegin(); it != m_Colors.constEnd(); ++it) {
        if (!m_Hidden.contains(it.key()))
            m_ColorMap->insert(it.key(), it.value());
    }
}

} // namespace QML
