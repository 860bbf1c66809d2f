/*
 * Tests QML::Style, the theme object that holds a named colour table, a font family and a fixed
 * table of sizes, through its C++ calls and through QML documents that see it as the context
 * property "tavoStyle". Each slot builds its own Style, and instanceLifetime shows that
 * Style::instance() follows the one alive and falls back to null. The helpers write and read files
 * in temporary folders, flatten the colour table to text for comparison, and load inline QML with
 * the theme in place. Expected Qt debug messages are registered with QTest::ignoreMessage before
 * the call that prints them, so a missing or extra message fails the row.
 */
#include "libqml/style/qml_style.h"

#include <Hyl/Core/Logging/ApacheLogger.h>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlPropertyMap>
#include <QScopedPointer>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "log_capture.h"

using Hyl::Core::Logging::ApacheLogger;
using Hyl::Core::Logging::Record;
using QML::Style;
using TestSupport::LogCapture;

namespace {

// Returns the file's full path, or an empty string when it cannot be opened, which callers check
// with isEmpty(). The QFile closes when it leaves scope, so the content is flushed before any
// reader opens the path.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& content)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(content);
    return path;
}

// Gives an empty array when the file cannot be opened, so a missing export fails the content
// comparisons instead of stopping the test.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// Each value passes through Style::valueText, so strings and the QColor values that invertAll
// stores compare as the same text. QMap keeps its keys sorted, so two tables compare equal
// whatever order the names were inserted in.
QMap<QString, QString> textTable(const Style& style)
{
    QMap<QString, QString> table;
    const QVariantMap colors = style.colors();
    for (auto it = colors.constBegin(); it != colors.constEnd(); ++it)
        table.insert(it.key(), Style::valueText(it.value()));
    return table;
}

// A document run with the theme as "tavoStyle", as a view runs it; null,
// with the reason in `error`, when it does not load.
QObject* themedDocument(QQmlEngine& engine, Style& style, const QByteArray& qml, const QString& name, QString* error)
{
    // The context property must be set before create(), because the document's bindings to
    // tavoStyle are evaluated while it is created. The context holds only a pointer, so `style`
    // must outlive the returned document; in the callers the scoped item is declared after the
    // style and is therefore destroyed first.
    engine.rootContext()->setContextProperty(QStringLiteral("tavoStyle"), &style);
    QQmlComponent component(&engine);
    // The qrc URL only names the component for error messages; the QML text itself comes from
    // `qml`.
    component.setData(qml, QUrl(QStringLiteral("qrc:/") + name));
    // The caller owns the created object, and each caller wraps it in a QScopedPointer.
    QObject* document = component.create();
    if (!document)
        *error = component.errorString();
    return document;
}

} // namespace

// Each private slot is a test case; a slot ending in _data fills the rows that the slot of the
// same name reads with QFETCH.
class TestQmlStyle : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void defaultNamesAreTheMapsTypeFromItsMaking();
    void instanceLifetime();
    void setColor_data();
    void setColor();
    void colorLookup();
    void applyTemplate_data();
    void applyTemplate();
    void exportCsv();
    void exportCsvWritesColourValuesAsHex();
    void importCsv_data();
    void importCsv();
    void importMissingFile();
    void importOfManyNewNames_data();
    void importOfManyNewNames();
    void exportToUnwritableFile();
    void csvRoundTrip();
    void fontFamily();
    void invertAll();
    void randomizeAll();
    void setDefaults();
    void qmlBindingsFollowChanges();
    void qmlColourReadsAreLookUps_data();
    void qmlColourReadsAreLookUps();
    void documentMetrics_data();
    void documentMetrics();
    void qmlReadsMetrics_data();
    void qmlReadsMetrics();
};

void TestQmlStyle::defaults()
{
    Style style;
    const QVariantMap colors = style.colors();
    // 89 is the number of default colour names, and later tests use it as the baseline size of the
    // table.
    QCOMPARE(colors.size(), 89);
    QCOMPARE(style.colorNames().size(), 89);
    QCOMPARE(style.colorNames().first(), QStringLiteral("activeBackground"));
    QCOMPARE(style.colorNames().last(), QStringLiteral("whiteText"));
    // colorNames() must already be in ascending order: a copy sorted with std::sort has to equal
    // it.
    QStringList sorted = style.colorNames();
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(style.colorNames(), sorted);

    QCOMPARE(colors.value("darkText"), QVariant(QStringLiteral("#333333")));
    QCOMPARE(colors.value("hoverBackground"), QVariant(QStringLiteral("#D5D5D5")));
    QCOMPARE(colors.value("transparentBackground"), QVariant(QStringLiteral("transparent")));
    QCOMPARE(colors.value("group5_color_normal"), QVariant(QStringLiteral("#777777")));
    QCOMPARE(colors.value("replyButton"), QVariant(QStringLiteral("#7ac043")));
    // Six groups times four states gives 24 group colour names, all of which must be among the
    // defaults.
    for (int group = 1; group <= 6; ++group) {
        for (const char* state : {"normal", "hover", "active", "active_hover"})
            QVERIFY2(colors.contains(QStringLiteral("group%1_color_%2").arg(group).arg(QLatin1String(state))),
                     qPrintable(QStringLiteral("group %1 %2").arg(group).arg(QLatin1String(state))));
    }
    // Defaults are held as strings, not QColor; only invertAll and randomizeAll turn values into
    // QColor.
    for (auto it = colors.constBegin(); it != colors.constEnd(); ++it)
        QVERIFY2(it.value().userType() == QMetaType::QString, qPrintable(it.key()));
    // QML sees each of them, with the same value.
    QCOMPARE(style.colorsMap()->keys().size(), 89);
    for (auto it = colors.constBegin(); it != colors.constEnd(); ++it)
        QCOMPARE(style.colorsMap()->value(it.key()), it.value());

    QCOMPARE(style.fontFamily(), QVariant(QStringLiteral("Arial")));
    // The map QML reads holds the same table.
    QCOMPARE(style.colorsMap()->keys().size(), 89);
    QCOMPARE(style.colorsMap()->value("darkText"), QVariant(QStringLiteral("#333333")));
}

// The default colours and the sizes are properties of the maps' types from
// their making: the maps' own types, which grow by one type build per name
// added, hold none of them.
void TestQmlStyle::defaultNamesAreTheMapsTypeFromItsMaking()
{
    Style style;
    const QList<QPair<QObject*, QStringList>> maps{{style.colorsMap(), style.colorNames()},
                                                   {style.metricsMap(), Style::metrics().keys()}};
    for (const auto& map : maps) {
        const QMetaObject* own = map.first->metaObject();
        // When propertyCount equals propertyOffset, the map's own meta-object adds no properties,
        // so every default name belongs to a base type built when the map was made.
        QCOMPARE(own->propertyCount(), own->propertyOffset());
        for (const QString& name : map.second) {
            // Each name has to resolve below the offset, that is, in one of those base types.
            const int index = own->indexOfProperty(name.toUtf8().constData());
            QVERIFY2(index >= 0 && index < own->propertyOffset(), qPrintable(name));
        }
    }
    // propertyOffset counts every property above the map's own type; subtracting QObject's
    // properties leaves exactly the 89 colour names.
    QCOMPARE(style.colorsMap()->metaObject()->propertyOffset() - QObject::staticMetaObject.propertyCount(), 89);

    // A name a colour file brings is the map's own.
    style.setColor(QStringLiteral("brandNew"), QStringLiteral("red"));
    const QMetaObject* own = style.colorsMap()->metaObject();
    // A name added at run time resolves at or above the offset, in the map's own type.
    QVERIFY(own->indexOfProperty("brandNew") >= own->propertyOffset());
    QCOMPARE(style.colorsMap()->value(QStringLiteral("brandNew")), QVariant(QStringLiteral("red")));
}

void TestQmlStyle::instanceLifetime()
{
    // Holds only if no other test leaves a Style alive, since instance() is null exactly when no
    // Style exists.
    QCOMPARE(Style::instance(), static_cast<Style*>(nullptr));
    {
        Style style;
        QCOMPARE(Style::instance(), &style);
    }
    QCOMPARE(Style::instance(), static_cast<Style*>(nullptr));
}

void TestQmlStyle::setColor_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("present");   // name in the table afterwards
    QTest::addColumn<QString>("stored"); // value afterwards (when present)
    QTest::addColumn<int>("emitted");    // colorsChanged() count
    QTest::addColumn<QString>("debug");  // expected Qt debug message, or empty

    // Setting a name to the value it already has emits nothing; every other call in this table
    // emits colorsChanged once, including calls that reject the value.
    QTest::newRow("same value") << "darkText" << QVariant("#333333") << true << "#333333" << 0 << "";
    QTest::newRow("three digits") << "darkText" << QVariant("#123") << true << "#123" << 1 << "";
    QTest::newRow("six digits") << "darkText" << QVariant("#a1b2c3") << true << "#a1b2c3" << 1 << "";
    QTest::newRow("colour name") << "darkText" << QVariant("navy") << true << "navy" << 1 << "";
    // An eight-digit hex value is rejected with a debug message and the old value stays, yet the
    // signal still fires.
    QTest::newRow("eight digits") << "darkText" << QVariant("#11223344") << true << "#333333" << 1
                                  << "invalid color: #11223344";
    QTest::newRow("no colour") << "darkText" << QVariant("nocolour") << true << "#333333" << 1
                               << "invalid color: nocolour";
    QTest::newRow("empty") << "darkText" << QVariant("") << true << "#333333" << 1 << "invalid color: ";
    // A QColor is accepted and stored in text form, "#ff0000" for red.
    QTest::newRow("colour value") << "darkText" << QVariant(QColor(Qt::red)) << true << "#ff0000" << 1 << "";
    QTest::newRow("new name") << "brandNew" << QVariant("red") << true << "red" << 1 << "";
    // An invalid value for an unknown name adds nothing, so the name is absent from both the table
    // and the QML map.
    QTest::newRow("new name, no colour") << "brandNew" << QVariant("nonsense") << false << "" << 1
                                         << "invalid color: nonsense";
}

void TestQmlStyle::setColor()
{
    QFETCH(QString, name);
    QFETCH(QVariant, value);
    QFETCH(bool, present);
    QFETCH(QString, stored);
    QFETCH(int, emitted);
    QFETCH(QString, debug);

    Style style;
    QSignalSpy changed(&style, &Style::colorsChanged);
    // The message is registered only for rows that expect one; an unregistered debug message is
    // not checked.
    if (!debug.isEmpty())
        QTest::ignoreMessage(QtDebugMsg, qPrintable(debug));
    style.setColor(name, value);

    QCOMPARE(changed.count(), emitted);
    QCOMPARE(style.colors().contains(name), present);
    // The table and the map QML reads must agree on whether the name exists and on its value.
    QCOMPARE(style.colorsMap()->contains(name), present);
    if (present) {
        QCOMPARE(style.colors().value(name).toString(), stored);
        QCOMPARE(style.colorsMap()->value(name).toString(), stored);
    }
    // Only a valid new name grows the table, from 89 to 90.
    QCOMPARE(style.colors().size(), present && name == "brandNew" ? 90 : 89);
}

void TestQmlStyle::colorLookup()
{
    Style style;
    QCOMPARE(style.color("darkText"), QColor(0x33, 0x33, 0x33));
    QCOMPARE(style.color("hoverBackground"), QColor(0xd5, 0xd5, 0xd5));
    // "transparent" parses to a colour with alpha 0.
    QCOMPARE(style.color("transparentBackground").alpha(), 0);
    // An unknown name gives an invalid QColor instead of a fallback colour.
    QVERIFY(!style.color("noSuchColour").isValid());
    style.invertAll();
    // Inverting subtracts each channel from 0xff: 0x33 becomes 0xcc.
    QCOMPARE(style.color("darkText"), QColor(0xcc, 0xcc, 0xcc));
}

void TestQmlStyle::applyTemplate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("debug");

    // Placeholders have the form %%colors:NAME%% and %%font:defaultFontFamily%%; applyTemplate
    // replaces them in place in its argument and returns false when an opening marker has no
    // closing one.
    QTest::newRow("colour and font")
        << "QLabel { color: %%colors:darkText%%; font-family: %%font:defaultFontFamily%%; }"
        << "QLabel { color: #333333; font-family: Arial; }" << true << "";
    QTest::newRow("several tags") << "a:%%colors:whiteText%%;b:%%colors:transparentBackground%%;c:%%colors:whiteText%%"
                                  << "a:#FFFFFF;b:transparent;c:#FFFFFF" << true << "";
    QTest::newRow("font twice") << "%%font:defaultFontFamily%%,%%font:defaultFontFamily%%"
                                << "Arial,Arial" << true << "";
    // An unknown colour name is replaced with "#ff0000" and reported in a debug message, and the
    // call still succeeds.
    QTest::newRow("unknown colour") << "color: %%colors:noSuchColour%%;"
                                    << "color: #ff0000;" << true
                                    << "!!!color %%colors:noSuchColour%% not found, using default";
    QTest::newRow("unterminated") << "color: %%colors:darkText;"
                                  << "color: %%colors:darkText;" << false << "";
    // The first placeholder is already replaced when the unclosed second one is met, and the text
    // is left as it stood at that point.
    QTest::newRow("unterminated after a replacement") << "%%colors:darkText%% %%colors:whiteText; border: none"
                                                      << "#333333 %%colors:whiteText; border: none" << false << "";
    // The font placeholder is left alone as well, which shows font placeholders are replaced only
    // after every colour placeholder has been closed.
    QTest::newRow("unterminated: font placeholder left alone")
        << "%%font:defaultFontFamily%% %%colors:darkText"
        << "%%font:defaultFontFamily%% %%colors:darkText" << false << "";
    // The scan takes everything up to the next "%%" as the name: "darkText; " is not a colour, so
    // "%%colors:darkText; %%" becomes "#ff0000" and "font:defaultFontFamily%%" remains as plain
    // text.
    QTest::newRow("closing marker found further on")
        << "%%colors:darkText; %%font:defaultFontFamily%%"
        << "#ff0000font:defaultFontFamily%%" << true << "!!!color %%colors:darkText; %% not found, using default";
    // Markers must match in case; placeholders with other cases are not recognised and return true
    // unchanged.
    QTest::newRow("case-sensitive markers") << "%%COLORS:darkText%% %%Font:defaultFontFamily%%"
                                            << "%%COLORS:darkText%% %%Font:defaultFontFamily%%" << true << "";
    QTest::newRow("no placeholders") << "QWidget { margin: 0; }"
                                     << "QWidget { margin: 0; }" << true << "";
    QTest::newRow("empty") << ""
                           << "" << true << "";
}

void TestQmlStyle::applyTemplate()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QFETCH(bool, result);
    QFETCH(QString, debug);

    Style style;
    if (!debug.isEmpty())
        QTest::ignoreMessage(QtDebugMsg, qPrintable(debug));
    QCOMPARE(style.applyTemplate(text), result);
    QCOMPARE(text, expected);
}

void TestQmlStyle::exportCsv()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Style style;

    const QString withFont = dir.filePath("with_font.csv");
    style.exportCsv(withFont, true);
    const QByteArray content = readFile(withFont);
    QVERIFY(content.endsWith("\r\n"));
    // Dropping the final '\n' before splitting avoids an empty last element, leaving 90 rows (89
    // colours plus the font row), each of which must keep its '\r'.
    const QList<QByteArray> lines = content.left(content.size() - 1).split('\n');
    QCOMPARE(lines.size(), 90);
    for (const QByteArray& line : lines)
        QVERIFY2(line.endsWith('\r'), line.constData());
    // Rows follow the sorted name order, so the first row is activeBackground.
    QCOMPARE(lines.first(), QByteArray("activeBackground,#c0e27f\r"));
    QVERIFY(lines.contains("defaultFontFamily,Arial\r"));
    QVERIFY(lines.contains("transparentBackground,transparent\r"));
    QVERIFY(lines.contains("hoverBackground,#D5D5D5\r"));

    const QString withoutFont = dir.filePath("without_font.csv");
    style.exportCsv(withoutFont, false);
    const QByteArray plain = readFile(withoutFont);
    // Without the font row there are exactly 89 CRLF-terminated rows.
    QCOMPARE(plain.count("\r\n"), 89);
    QVERIFY(!plain.contains("defaultFontFamily"));

    // An existing file is replaced, not appended to.
    style.exportCsv(withFont, false);
    // Exporting to the same path again truncates the file, so its content equals the font-less
    // export byte for byte.
    QCOMPARE(readFile(withFont), plain);
}

void TestQmlStyle::exportCsvWritesColourValuesAsHex()
{
    QTemporaryDir dir;
    Style style;
    style.invertAll();
    const QString path = dir.filePath("inverted.csv");
    style.exportCsv(path, false);
    const QByteArray content = readFile(path);
    // After inversion the values are QColor, and they are written as lowercase #rrggbb: 0x33
    // becomes 0xcc and 0xD5 becomes 0x2a.
    QVERIFY(content.contains("darkText,#cccccc\r\n"));
    QVERIFY(content.contains("hoverBackground,#2a2a2a\r\n"));
    // "transparent" is left as text by invertAll, so it is written as it was.
    QVERIFY(content.contains("transparentBackground,transparent\r\n"));
}

void TestQmlStyle::importCsv_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QStringList>("expected"); // name=value pairs that must hold afterwards
    QTest::addColumn<QStringList>("absent");   // names that must not be in the table
    QTest::addColumn<QString>("font");
    QTest::addColumn<int>("fontSignals");
    QTest::addColumn<int>("badRows"); // rows reported as ignored
    QTest::addColumn<QStringList>("debug");

    // A valid row needs exactly two comma-separated fields; rows with any other count are logged
    // as "ignoring entry" and change nothing.
    QTest::newRow("one colour") << QByteArray("darkText,#000000\r\n") << QStringList{"darkText=#000000"}
                                << QStringList() << "Arial" << 0 << 0 << QStringList();
    QTest::newRow("three fields") << QByteArray("darkText,#000000,x\r\n") << QStringList{"darkText=#333333"}
                                  << QStringList() << "Arial" << 0 << 1 << QStringList();
    QTest::newRow("one field") << QByteArray("darkText\n") << QStringList{"darkText=#333333"} << QStringList()
                               << "Arial" << 0 << 1 << QStringList();
    // A defaultFontFamily row always announces the font, even when it is the same as the current
    // family.
    QTest::newRow("same font still announced") << QByteArray("defaultFontFamily,Arial\n") << QStringList()
                                               << QStringList() << "Arial" << 1 << 0 << QStringList();
    QTest::newRow("font") << QByteArray("defaultFontFamily,DejaVu Sans\n") << QStringList() << QStringList()
                          << "DejaVu Sans" << 1 << 0 << QStringList();
    // \r\n, a lone \r and \n all end rows, and blank rows are skipped without a warning. Here "bad
    // row" and ";;;" each have one field, giving the two ignored rows.
    QTest::newRow("mixed line ends, blank and bad rows")
        << QByteArray("darkText,#000000\r\n\r\nwhiteText,#010203\rbad row\n;;;\nredText,#f00\n")
        << QStringList{"darkText=#000000", "whiteText=#010203", "redText=#f00"} << QStringList() << "Arial" << 0 << 2
        << QStringList();
    // Rows are applied in order, so the last value for a name wins.
    QTest::newRow("later row wins") << QByteArray("darkText,#111111\ndarkText,#222222\n")
                                    << QStringList{"darkText=#222222"} << QStringList() << "Arial" << 0 << 0
                                    << QStringList();
    // An invalid value is rejected for its own row only; the following rows still apply.
    QTest::newRow("invalid colour") << QByteArray("darkText,#12345678\nwhiteText,#000\n")
                                    << QStringList{"darkText=#333333", "whiteText=#000"} << QStringList() << "Arial"
                                    << 0 << 0 << QStringList{"invalid color: #12345678"};
    QTest::newRow("new colour") << QByteArray("brandNew,#abcdef\n") << QStringList{"brandNew=#abcdef"} << QStringList()
                                << "Arial" << 0 << 0 << QStringList();
    QTest::newRow("new name, no colour") << QByteArray("brandNew,nonsense\n") << QStringList()
                                         << QStringList{"brandNew"} << "Arial" << 0 << 0
                                         << QStringList{"invalid color: nonsense"};
    // Fields are not trimmed, so the leading space makes the value invalid, and the message shows
    // both spaces.
    QTest::newRow("values not trimmed") << QByteArray("darkText, #000000\n") << QStringList{"darkText=#333333"}
                                        << QStringList() << "Arial" << 0 << 0 << QStringList{"invalid color:  #000000"};
    QTest::newRow("utf-8 font") << QByteArray("defaultFontFamily,Sans \xc3\xa9t\xc3\xa9\n") << QStringList()
                                << QStringList() << QString::fromUtf8("Sans \xc3\xa9t\xc3\xa9") << 1 << 0
                                << QStringList();
    // The row has two fields, so it is parsed and then rejected as a colour; the "re:" prefix
    // matches only the message's start, because the rest depends on how the bytes are decoded.
    QTest::newRow("binary junk") << QByteArray("\x01\x02,\xff\xfe\n") << QStringList{"darkText=#333333"}
                                 << QStringList() << "Arial" << 0 << 0 << QStringList{"re:^invalid color: "};
    // An empty file changes nothing and emits no font signal.
    QTest::newRow("empty file") << QByteArray() << QStringList{"darkText=#333333"} << QStringList() << "Arial" << 0 << 0
                                << QStringList();
}

void TestQmlStyle::importCsv()
{
    QFETCH(QByteArray, csv);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, absent);
    QFETCH(QString, font);
    QFETCH(int, fontSignals);
    QFETCH(int, badRows);
    QFETCH(QStringList, debug);

    QTemporaryDir dir;
    const QString path = writeFile(dir, "colours.csv", csv);
    QVERIFY(!path.isEmpty());

    Style style;
    // Snapshot taken before the import, to check afterwards that the rows touched no other names.
    const QMap<QString, QString> before = textTable(style);
    QSignalSpy fontChanged(&style, &Style::fontFamilyChanged);
    LogCapture log;
    for (const QString& message : debug) {
        // A "re:" prefix marks a regular expression instead of an exact message.
        if (message.startsWith("re:"))
            QTest::ignoreMessage(QtDebugMsg, QRegularExpression(message.mid(3)));
        else
            QTest::ignoreMessage(QtDebugMsg, qPrintable(message));
    }
    style.importCsv(path);

    QMap<QString, QString> after = textTable(style);
    for (const QString& pair : expected) {
        const QString name = pair.section('=', 0, 0);
        const QString value = pair.section('=', 1);
        QCOMPARE(after.value(name), value);
        // Checked names are removed, so the loop below compares only names the file should have
        // left alone.
        after.remove(name);
    }
    for (const QString& name : absent)
        QVERIFY(!after.contains(name));
    // Nothing else changed.
    for (auto it = after.constBegin(); it != after.constEnd(); ++it)
        QCOMPARE(it.value(), before.value(it.key()));

    QCOMPARE(style.fontFamily().toString(), font);
    QCOMPARE(fontChanged.count(), fontSignals);
    // Ignored rows are counted through the "ignoring entry" warnings recorded by the log capture.
    QCOMPARE(log.count(ApacheLogger::EWarning, "ignoring entry"), badRows);
}

// A file of thousands of names (once 35 s of a blocked program: every row
// was announced, and every new name rebuilt the live map's type): applied at
// once, announced once; the live map takes a bounded number of new names.
void TestQmlStyle::importOfManyNewNames_data()
{
    QTest::addColumn<int>("names");
    QTest::addColumn<int>("shown");
    // The live QML map takes new names up to a bound of 256; beyond it the table still keeps every
    // name.
    QTest::newRow("a few") << 10 << 10;
    QTest::newRow("up to the bound") << 256 << 256;
    QTest::newRow("8000") << 8000 << 256;
}

void TestQmlStyle::importOfManyNewNames()
{
    QFETCH(int, names);
    QFETCH(int, shown);
    // The first row changes an existing name, so the single expected colorsChanged covers existing
    // and new names together.
    QByteArray csv = "darkText,#010101\n";
    for (int i = 0; i < names; ++i)
        csv += "extra" + QByteArray::number(100000 + i) + ",#00ff00\r\n";
    QTemporaryDir dir;
    const QString path = writeFile(dir, "many.csv", csv);
    Style style;
    const int before = style.colorsMap()->count();
    QSignalSpy colorsChanged(&style, &Style::colorsChanged);
    LogCapture log;
    style.importCsv(path);
    // The whole file is announced with one colorsChanged, however many rows it holds.
    QCOMPARE(colorsChanged.count(), 1);
    QCOMPARE(style.colors().size(), 89 + names);
    // The QML map grows by at most the bound: with 8000 new names, by 256.
    QCOMPARE(style.colorsMap()->count(), before + shown);
    QCOMPARE(style.colorsMap()->value("darkText"), QVariant(QStringLiteral("#010101")));
    QCOMPARE(style.colorsMap()->value("extra100000"), QVariant(QStringLiteral("#00ff00")));
    // A single "new names" warning is logged only when the bound cuts names off.
    QCOMPARE(log.count(ApacheLogger::EWarning, "new names"), names > shown ? 1 : 0);
    // Everything read is kept: exported in full, and a name set by itself shows.
    const QString last = "extra" + QString::number(100000 + names - 1);
    QCOMPARE(Style::valueText(style.colors().value(last)), QStringLiteral("#00ff00"));
    // The last name may lie beyond the bound, yet setting it by itself through setColor brings it
    // into the live map.
    style.setColor(last, "#0000ff");
    QCOMPARE(style.colorsMap()->value(last), QVariant(QStringLiteral("#0000ff")));
}

void TestQmlStyle::importMissingFile()
{
    QTemporaryDir dir;
    Style style;
    const QMap<QString, QString> before = textTable(style);
    QSignalSpy changed(&style, &Style::colorsChanged);
    LogCapture log;
    // A path that does not exist leaves the table as it was, emits nothing and logs one warning
    // that names the file.
    style.importCsv(dir.filePath("missing.csv"));
    QCOMPARE(textTable(style), before);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(log.count(ApacheLogger::EWarning, "missing.csv"), 1);
}

void TestQmlStyle::exportToUnwritableFile()
{
    QTemporaryDir dir;
    Style style;
    LogCapture log;
    // A folder cannot be opened as a file.
    style.exportCsv(dir.path(), true);
    // At least one warning, because more than one may mention the failure; the folder itself must
    // be left in place.
    QCOMPARE(log.countAtLeast(ApacheLogger::EWarning, "cannot be written"), 1);
    QVERIFY(QFileInfo(dir.path()).isDir());
}

void TestQmlStyle::csvRoundTrip()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("theme.csv");

    Style style;
    style.setColor("darkText", "#0a0b0c");
    // A name that is not a default has to survive the round trip as well.
    style.setColor("brandNew", "teal");
    style.setColor("hoverBackground", "#abc");
    style.setFontFamily(QStringLiteral("Liberation Sans"));
    style.exportCsv(path, true);
    // Snapshot of the table as it was exported, to compare after the defaults are restored and the
    // file is read back.
    const QMap<QString, QString> saved = textTable(style);

    // setDefaults drops brandNew and restores darkText, so the import alone has to bring both
    // back.
    style.setDefaults();
    QCOMPARE(style.colors().value("darkText").toString(), QStringLiteral("#333333"));
    style.importCsv(path);
    QCOMPARE(textTable(style), saved);
    QCOMPARE(style.fontFamily().toString(), QStringLiteral("Liberation Sans"));

    // Colours held as colour values come back as the same colours.
    style.setDefaults();
    style.invertAll();
    const QColor inverted = style.color("darkText");
    style.exportCsv(path, false);
    style.setDefaults();
    style.importCsv(path);
    // The inverted QColor is written as hex and read back as the string "#cccccc", which still
    // resolves to the same colour.
    QCOMPARE(style.color("darkText"), inverted);
    QCOMPARE(style.colors().value("darkText"), QVariant(QStringLiteral("#cccccc")));
}

void TestQmlStyle::fontFamily()
{
    Style style;
    QSignalSpy changed(&style, &Style::fontFamilyChanged);
    style.setFontFamily(QStringLiteral("Arial"));
    // Setting the family it already has emits nothing unless the second argument forces the
    // signal.
    QCOMPARE(changed.count(), 0);
    style.setFontFamily(QStringLiteral("Arial"), true);
    QCOMPARE(changed.count(), 1);
    // Writing through the meta-object property, as QML would, returns true and emits as well.
    QVERIFY(style.setProperty("fontFamily", QStringLiteral("Courier")));
    QCOMPARE(changed.count(), 2);
    QCOMPARE(style.fontFamily(), QVariant(QStringLiteral("Courier")));

    // The font placeholder uses the current family, so later templates follow a font change.
    QString text = QStringLiteral("font-family: %%font:defaultFontFamily%%;");
    QVERIFY(style.applyTemplate(text));
    QCOMPARE(text, QStringLiteral("font-family: Courier;"));
}

void TestQmlStyle::invertAll()
{
    Style style;
    const QVariantMap original = style.colors();
    QSignalSpy changed(&style, &Style::colorsChanged);

    style.invertAll();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(style.colors().value("darkText").userType(), int(QMetaType::QColor));
    // Each channel becomes 0xff minus its value: 0x33 gives 0xcc and black gives white.
    QCOMPARE(style.colors().value("darkText").value<QColor>(), QColor("#cccccc"));
    QCOMPARE(style.colors().value("blackText").value<QColor>(), QColor("#ffffff"));
    QCOMPARE(style.colors().value("transparentBackground"), QVariant(QStringLiteral("transparent")));
    QCOMPARE(style.colorsMap()->value("darkText").value<QColor>(), QColor("#cccccc"));

    // Inverting twice gives back the original colours, now held as opaque QColor values instead of
    // strings.
    style.invertAll();
    QCOMPARE(changed.count(), 2);
    for (auto it = original.constBegin(); it != original.constEnd(); ++it) {
        if (it.key() == "transparentBackground") {
            QCOMPARE(style.colors().value(it.key()), it.value());
            continue;
        }
        const QVariant now = style.colors().value(it.key());
        QCOMPARE(now.userType(), int(QMetaType::QColor));
        QCOMPARE(now.value<QColor>(), QColor(it.value().toString()));
        QCOMPARE(now.value<QColor>().alpha(), 255);
    }
}

void TestQmlStyle::randomizeAll()
{
    Style style;
    QSignalSpy changed(&style, &Style::colorsChanged);
    // The seed makes randomizeAll repeatable, as the second draw below checks.
    style.setRandomSeed(1234);
    style.randomizeAll();
    QCOMPARE(changed.count(), 1);

    const QVariantMap first = style.colors();
    QSet<QRgb> seen;
    for (auto it = first.constBegin(); it != first.constEnd(); ++it) {
        if (it.key() == "transparentBackground") {
            QCOMPARE(it.value(), QVariant(QStringLiteral("transparent")));
            continue;
        }
        QCOMPARE(it.value().userType(), int(QMetaType::QColor));
        const QColor c = it.value().value<QColor>();
        QCOMPARE(c.alpha(), 255);
        // Every drawn colour must be opaque and different from every other one.
        QVERIFY2(!seen.contains(c.rgba()), qPrintable(it.key()));
        seen.insert(c.rgba());
    }
    // 88 distinct colours: all 89 names except transparentBackground, which stays as text.
    QCOMPARE(seen.size(), 88);

    // The same seed draws the same colours.
    style.setDefaults();
    style.setRandomSeed(1234);
    style.randomizeAll();
    QCOMPARE(style.colors(), first);
    // Another seed draws others.
    style.setRandomSeed(99);
    style.randomizeAll();
    QVERIFY(style.colors() != first);
}

void TestQmlStyle::setDefaults()
{
    Style style;
    const QVariantMap defaults = style.colors();
    style.setColor("darkText", "#010101");
    style.setColor("brandNew", "red");
    style.invertAll();
    style.setFontFamily(QStringLiteral("Courier"));

    QSignalSpy colorsChanged(&style, &Style::colorsChanged);
    QSignalSpy fontChanged(&style, &Style::fontFamilyChanged);
    style.setDefaults();
    // Restoring the defaults also removes names that were added, bringing the size back to 89.
    QCOMPARE(style.colors(), defaults);
    QCOMPARE(style.colors().size(), 89);
    QCOMPARE(style.fontFamily(), QVariant(QStringLiteral("Arial")));
    // One colorsChanged and one fontFamilyChanged however many changes are undone.
    QCOMPARE(colorsChanged.count(), 1);
    QCOMPARE(fontChanged.count(), 1);
    // The added name must also be gone from the map QML reads.
    QVERIFY(!style.colorsMap()->value("brandNew").isValid());
    QCOMPARE(style.colorsMap()->value("darkText"), QVariant(QStringLiteral("#333333")));

    // Already at the defaults: the font is not announced again.
    style.setDefaults();
    // The colour signal is not checked here; only the font is shown to stay quiet when nothing
    // changes.
    QCOMPARE(fontChanged.count(), 1);
}

void TestQmlStyle::qmlBindingsFollowChanges()
{
    Style style;
    QQmlEngine engine;
    QString error;
    // The document reads a colour by member and by key, the font family, and the number of names,
    // and offers a write function that assigns through the map as a script would.
    QScopedPointer<QObject> item(themedDocument(engine, style,
                                                "import QtQuick 2.15\n"
                                                "Item {\n"
                                                "  property color text: tavoStyle.colors.darkText\n"
                                                "  property color byKey: tavoStyle.colors['whiteText']\n"
                                                "  property string font: tavoStyle.fontFamily\n"
                                                "  property int names: tavoStyle.colorNames.length\n"
                                                "  function write(name, value) { tavoStyle.colors[name] = value }\n"
                                                "}\n",
                                                QStringLiteral("StyleTest.qml"), &error));
    QVERIFY2(item, qPrintable(error));

    QCOMPARE(item->property("text").value<QColor>(), QColor("#333333"));
    QCOMPARE(item->property("byKey").value<QColor>(), QColor("#ffffff"));
    QCOMPARE(item->property("font").toString(), QStringLiteral("Arial"));
    QCOMPARE(item->property("names").toInt(), 89);

    style.setColor("darkText", "#123456");
    // Bindings re-evaluate at once because the map emits its change before setColor returns.
    QCOMPARE(item->property("text").value<QColor>(), QColor("#123456"));
    style.invertAll();
    // #123456 inverted channel by channel (0xff-0x12, 0xff-0x34, 0xff-0x56) gives #edcba9.
    QCOMPARE(item->property("text").value<QColor>(), QColor("#edcba9"));
    QCOMPARE(item->property("byKey").value<QColor>(), QColor("#000000"));
    style.setDefaults();
    QCOMPARE(item->property("text").value<QColor>(), QColor("#333333"));
    style.setFontFamily(QStringLiteral("Courier"));
    QCOMPARE(item->property("font").toString(), QStringLiteral("Courier"));

    // Writes from QML are validated like any other.
    QVERIFY(QMetaObject::invokeMethod(item.data(), "write", Q_ARG(QVariant, "darkText"), Q_ARG(QVariant, "#abcdef")));
    QCOMPARE(style.colors().value("darkText"), QVariant(QStringLiteral("#abcdef")));
    QCOMPARE(item->property("text").value<QColor>(), QColor("#abcdef"));
    QTest::ignoreMessage(QtDebugMsg, "invalid color: #11223344");
    // A rejected write from QML prints the same debug message as setColor and leaves both the
    // table and the bound value as they were.
    QVERIFY(QMetaObject::invokeMethod(item.data(), "write", Q_ARG(QVariant, "darkText"), Q_ARG(QVariant, "#11223344")));
    QCOMPARE(style.colors().value("darkText"), QVariant(QStringLiteral("#abcdef")));
    QCOMPARE(style.colorsMap()->value("darkText"), QVariant(QStringLiteral("#abcdef")));
    QCOMPARE(item->property("text").value<QColor>(), QColor("#abcdef"));
}

// Why `colors` is a property map and not a plain map of the table: every
// read gives back the one object, where a plain map would give a new script
// object of the whole table at each read (a window's document reads colours
// some hundreds of times while it loads); a name the table lacks reads as
// undefined.
void TestQmlStyle::qmlColourReadsAreLookUps_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected"); // empty: undefined

    QTest::newRow("darkText") << "darkText"
                              << "#333333";
    QTest::newRow("transparentBackground") << "transparentBackground"
                                           << "transparent";
    QTest::newRow("group6_color_active_hover") << "group6_color_active_hover"
                                               << "#efefef";
    QTest::newRow("unknown name") << "noSuchColour" << QString();
    // Names that are not colours, including members that every object or property map has, must
    // read as something other than a string and so return undefined.
    QTest::newRow("empty name") << QString() << QString();
    QTest::newRow("markup") << "<b>darkText</b>" << QString();
    QTest::newRow("object member") << "toString" << QString();
    QTest::newRow("signal name") << "valueChanged" << QString();
}

void TestQmlStyle::qmlColourReadsAreLookUps()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);

    Style style;
    QQmlEngine engine;
    QString error;
    QScopedPointer<QObject> item(themedDocument(engine, style,
                                                "import QtQuick 2.15\n"
                                                "Item {\n"
                                                "  property bool sameObject: tavoStyle.colors === tavoStyle.colors\n"
                                                "  property var first: null\n"
                                                "  Component.onCompleted: first = tavoStyle.colors\n"
                                                "  function sameAsFirst() { return first === tavoStyle.colors }\n"
                                                "  function read(name) {\n"
                                                "    var v = tavoStyle.colors[name]\n"
                                                "    return typeof v === 'string' ? v : undefined\n"
                                                "  }\n"
                                                "}\n",
                                                QStringLiteral("ColourReads.qml"), &error));
    QVERIFY2(item, qPrintable(error));
    // Evaluated during creation: two reads in one expression must give the identical object.
    QVERIFY(item->property("sameObject").toBool());
    // Still the same object after the table changed.
    style.setColor(QStringLiteral("darkText"), QStringLiteral("#010203"));
    // Changing the table and then resetting it must not replace the object QML holds.
    style.setDefaults();
    QVariant same;
    QVERIFY(QMetaObject::invokeMethod(item.data(), "sameAsFirst", Q_RETURN_ARG(QVariant, same)));
    QVERIFY(same.toBool());

    QVariant read;
    QVERIFY(QMetaObject::invokeMethod(item.data(), "read", Q_RETURN_ARG(QVariant, read), Q_ARG(QVariant, name)));
    // An undefined script value returns as an invalid QVariant, so validity tells a missing name
    // from a colour.
    QCOMPARE(read.isValid(), !expected.isEmpty());
    if (!expected.isEmpty())
        QCOMPARE(read.toString(), expected);
}

// Every size a program document takes from the theme object
// ("tavoStyle.metrics.<name>") exists there as a positive number of pixels.
void TestQmlStyle::documentMetrics_data()
{
    QTest::addColumn<QString>("name");
    QSet<QString> names;
    // Scans every .qml file under the folder TAVO_QML_DOCUMENTS names, subfolders included, for
    // sizes read from the theme.
    QDirIterator it(QStringLiteral(TAVO_QML_DOCUMENTS), {QStringLiteral("*.qml")}, QDir::Files,
                    QDirIterator::Subdirectories);
    const QRegularExpression use(QStringLiteral("tavoStyle\\.metrics\\.(\\w+)"));
    while (it.hasNext()) {
        QFile file(it.next());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QRegularExpressionMatchIterator matches = use.globalMatch(QString::fromUtf8(file.readAll()));
        while (matches.hasNext())
            names.insert(matches.next().captured(1));
    }
    // Fails when the scan finds nothing, which would otherwise leave the test without rows and let
    // it pass vacuously.
    QVERIFY(!names.isEmpty());
    for (const QString& name : qAsConst(names))
        QTest::newRow(qPrintable(name)) << name;
}

void TestQmlStyle::documentMetrics()
{
    QFETCH(QString, name);
    // metrics() is static, so the sizes exist without any Style instance.
    const QVariant value = Style::metrics().value(name);
    QVERIFY2(value.isValid(), qPrintable(name));
    // Zero, negative and non-numeric values all fail, since toInt() gives 0 for anything it cannot
    // convert.
    QVERIFY(value.toInt() > 0);
}

// Documents read a size as `tavoStyle.metrics.<name>` or by key; the sizes
// are one object that every read gives back as it is (not a fresh copy of
// the whole table), and a document cannot change them.
void TestQmlStyle::qmlReadsMetrics_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("fontTiny") << QStringLiteral("fontTiny") << QVariant(10);
    QTest::newRow("buttonHeight") << QStringLiteral("buttonHeight") << QVariant(28);
    QTest::newRow("scrollBarWidth") << QStringLiteral("scrollBarWidth") << QVariant(8);
    QTest::newRow("commsWindowHeight") << QStringLiteral("commsWindowHeight") << QVariant(320);
    // Names that are not sizes, including members every object has, must not read as numbers.
    QTest::newRow("unknown name") << QStringLiteral("noSuchSize") << QVariant();
    QTest::newRow("empty name") << QString() << QVariant();
    QTest::newRow("markup") << QStringLiteral("<b>fontTiny</b>") << QVariant();
    QTest::newRow("object member") << QStringLiteral("toString") << QVariant();
    QTest::newRow("signal name") << QStringLiteral("valueChanged") << QVariant();
}

void TestQmlStyle::qmlReadsMetrics()
{
    QFETCH(QString, name);
    QFETCH(QVariant, expected);

    Style style;
    QQmlEngine engine;
    QString error;
    QScopedPointer<QObject> item(themedDocument(engine, style,
                                                "import QtQuick 2.15\n"
                                                "Item {\n"
                                                "  property int byName: tavoStyle.metrics.buttonHeight\n"
                                                "  property bool sameObject: tavoStyle.metrics === tavoStyle.metrics\n"
                                                "  function read(name) {\n"
                                                "    var v = tavoStyle.metrics[name]\n"
                                                "    return typeof v === 'number' ? v : undefined\n"
                                                "  }\n"
                                                "  function write(name, value) { tavoStyle.metrics[name] = value }\n"
                                                "}\n",
                                                QStringLiteral("MetricsTest.qml"), &error));
    QVERIFY2(item, qPrintable(error));

    // Reading by member name is checked in every row, alongside the keyed read that the row names.
    QCOMPARE(item->property("byName").toInt(), 28);
    QVERIFY(item->property("sameObject").toBool());

    QVariant read;
    QVERIFY(QMetaObject::invokeMethod(item.data(), "read", Q_RETURN_ARG(QVariant, read), Q_ARG(QVariant, name)));
    // An undefined result returns as an invalid QVariant, matching the invalid expected value for
    // names that are not sizes.
    QCOMPARE(read.isValid(), expected.isValid());
    if (expected.isValid())
        QCOMPARE(read.toInt(), expected.toInt());

    // A write from a document changes nothing, neither in the table nor in
    // what documents read.
    if (expected.isValid()) {
        // The write itself must not make invokeMethod fail; what matters is that the value read
        // afterwards is still the original.
        QVERIFY(QMetaObject::invokeMethod(item.data(), "write", Q_ARG(QVariant, name), Q_ARG(QVariant, 999)));
        QVERIFY(QMetaObject::invokeMethod(item.data(), "read", Q_RETURN_ARG(QVariant, read), Q_ARG(QVariant, name)));
        QCOMPARE(read.toInt(), expected.toInt());
        QCOMPARE(Style::metrics().value(name).toInt(), expected.toInt());
    }
    // The bound size must still read 28 after any write attempt.
    QCOMPARE(item->property("byName").toInt(), 28);
}

QTEST_MAIN(TestQmlStyle)
#include "tst_qml_style.moc"
