#pragma once

#include "libqml/style/fixed_property_map.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QPair>
#include <QRandomGenerator>
#include <QSet>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

class QQmlPropertyMap;

namespace QML {

class StyleColorMap;
class StyleMetricsMap;

// The program's one theme object: the named colours, the font family and the
// substitution of their placeholders in style-sheet texts.
//
// QML reaches it as the context property "tavoStyle" (each view is given it
// by its creator, see QML::View and QML::Window::theme()) and reads a colour as
// `tavoStyle.colors.<name>` (or `tavoStyle.colors[name]`) and the font as
// `tavoStyle.fontFamily`. The `colors` object is a live property map: each
// colour is a property of its own, so bindings follow every change. Writing
// to one of its entries from QML goes through `setColor`. The sizes,
// `tavoStyle.metrics.<name>`, are a property map too (one object, filled
// once, that documents cannot write to), so that a read is a plain look-up.
//
// `main` creates the object before the application's initialisation; the
// constructor makes it the instance that `instance()` returns. Every window
// is handed the theme by its creator (Utils::WindowContext); only the items
// QML makes with no arguments (QML::QComboBoxQmlAdapter, QML::QmlToolTip) look it up.
class Style : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QQmlPropertyMap* colors READ colorsMap NOTIFY colorsChanged)
    Q_PROPERTY(QStringList colorNames READ colorNames CONSTANT)
    Q_PROPERTY(QVariant fontFamily READ fontFamily WRITE setFontFamily NOTIFY fontFamilyChanged)
    Q_PROPERTY(QQmlPropertyMap* metrics READ metricsMap CONSTANT)

public:
    explicit Style(QObject* parent = nullptr);
    ~Style() override;

    // The live theme object, or null before it is made and after it is gone.
    // Only for the items QML makes with no arguments; everything else is
    // handed its theme by its creator.
    static Style* instance();

    // The colour table: colour texts, or QColor values after invertAll() or
    // randomizeAll().
    QVariantMap colors() const;
    // The same table as a property map for QML; owned by the theme object.
    // (Its look-ups cover every name only when called as FixedPropertyMap's.)
    FixedPropertyMap* colorsMap() const;
    // The table's names in name order.
    QStringList colorNames() const;

    // The colour of that name; an invalid QColor for an unknown name or a
    // text that names no colour.
    QColor color(const QString& name) const;

    // Replaces "%%colors:<name>%%" by the colour's text ("#ff0000" for an
    // unknown name) and every "%%font:defaultFontFamily%%" by the font family.
    // A colour tag without its closing "%%" stops the work and gives false;
    // replacements made before stay and the font placeholder is left alone.
    bool applyTemplate(QString& text) const;

    // The sizes documents use, in pixels, by name (`tavoStyle.metrics.<name>`):
    // font sizes ("fontTiny" to "fontTitle") and the sizes of the windows and
    // their parts, and those of the shared controls ("qrc:/controls/": paddings,
    // control heights and widths, the disabled opacity in percent).
    static QVariantMap metrics();
    // The same sizes as a read-only property map for QML; owned by the theme
    // object.
    FixedPropertyMap* metricsMap() const;

    QVariant fontFamily() const;
    // Stores and announces the family when it differs from the current one,
    // or always when `force` is set.
    void setFontFamily(const QVariant& value, bool force = false);

    // Reseeds the generator randomizeAll() draws from (tests use a fixed seed
    // to get a repeatable result).
    void setRandomSeed(quint32 seed);

    // The value of a table entry as text; colour values become "#rrggbb".
    static QString valueText(const QVariant& value);

signals:
    void colorsChanged();
    void fontFamilyChanged();

public slots:
    // Reads "name,value" lines. A line with a different number of fields is
    // ignored (and reported in the log); the name "defaultFontFamily" sets the
    // font family, every other name goes through setColor().
    // The rows of a colour file: "name,value" per line (CR, LF or CRLF);
    // blank lines skipped; a row without exactly two fields goes to
    // `badRows` (line number, text) and is left out. One pass over the text.
    static QList<QPair<QString, QString>> parseColourCsv(const QByteArray& data,
                                                         QList<QPair<int, QString>>* badRows = nullptr);
    void importCsv(QString filename);
    // Writes one "name,value\r\n" line per colour in name order (UTF-8), with
    // the font family as "defaultFontFamily" when `exportFont` is true.
    void exportCsv(QString filename, bool exportFont);

public:
    // Stores `val` as the colour `name` when it is a valid colour text (three
    // or six hexadecimal digits after "#", or a colour name); announces the
    // table in any case unless the value was already the stored one.
    Q_INVOKABLE void setColor(QString name, QVariant val);
    Q_INVOKABLE void setDefaults();
    Q_INVOKABLE void invertAll();
    Q_INVOKABLE void randomizeAll();

private:
    // Stores a valid colour and shows it in the map, without announcing it;
    // false when it is invalid or unchanged.
    bool storeColor(const QString& name, const QString& text, bool show = true);
    void syncMap(const QString& name);
    void syncAllMaps();

    QVariantMap m_Colors;
    QVariantMap m_DefaultColors;
    QVariant m_FontFamily;
    QRandomGenerator m_Random;
    StyleColorMap* m_ColorMap = nullptr;
    StyleMetricsMap* m_MetricsMap = nullptr;
    // Names a colour file brought beyond the ones the live map takes from a
    // file (each new property rebuilds the map's type): kept in the table
    // and exported, not shown to documents.
    QSet<QString> m_Hidden;
};

} // namespace QML
