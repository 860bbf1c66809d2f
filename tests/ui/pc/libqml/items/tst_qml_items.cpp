// The combo box, menu, pixmap and tool-tip items from C++: the rules that a
// document cannot reach (models that go away, the log, painting, timers and
// the tool tip's placement).

#include "qml_items_fixtures.h"

#include "application/ApplicationInfo.h"
#include "libqml/items/combo_box.h"
#include "libqml/items/qml_combo_box.h"
#include "libqml/items/qml_menu.h"
#include "libqml/items/qml_pixmap.h"
#include "libqml/items/qml_tool_tip.h"
#include "libqml/items/list_row_face.h"
#include "libqml/items/participant_row_face.h"
#include "Utils/selection_handlers.h"
#include "libqml/qml_types.h"
#include "libqml/style/qml_style.h"

#include <Hyl/Core/Logging/ApacheLogger.h>
#include <Vyx/Data/CommsSessionParticipant.h>
#include <Vyx/Settings.h>

#include <QAbstractItemModelTester>
#include <QAction>
#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QItemSelectionModel>
#include <QTemporaryDir>
#include <QMenu>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlContext>
#include <QQuickView>
#include <QQuickWidget>
#include <QScreen>
#include <QSignalSpy>
#include <QStringListModel>
#include <QTest>
#include <QTimer>

#include "log_capture.h"

#include <cmath>
#include <memory>

using namespace QML;
using TestSupport::LogCapture;

namespace {

// Maps a type name from the data rows to its adapter class. Any name that is not matched falls
// through to the comm-window number selector.
std::unique_ptr<QComboBoxQmlAdapter> makeComboOfType(const QString& type)
{
    if (type == "ComboBox")
        return std::make_unique<QComboBoxQmlAdapter>();
    if (type == "LoginComboBox")
        return std::make_unique<QLoginComboBoxQmlAdapter>();
    if (type == "FilterComboBox")
        return std::make_unique<QFilterComboBoxQmlAdapter>();
    if (type == "NumberSelectorComboBox")
        return std::make_unique<QNumberSelectorComboBoxQmlAdapter>();
    return std::make_unique<QCommWinNumberSelectorComboBoxQmlAdapter>();
}

// A combo box whose own item model stays consistent whatever the test does.
std::unique_ptr<QComboBoxQmlAdapter> makeCombo(const QString& type)
{
    std::unique_ptr<QComboBoxQmlAdapter> combo = makeComboOfType(type);
    // Attaches a QAbstractItemModelTester to the combo's own model, parented to that model so it
    // lives exactly as long. It fails the running test on any inconsistent model signal. A combo
    // without a model gets no tester.
    if (QAbstractItemModel* model = combo->model())
        new QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::QtTest, model);
    return combo;
}

// Reads the shown entries through getCount and getItemText, so the result reflects whichever model
// the combo uses at that moment.
QStringList rowsOf(const QComboBoxQmlAdapter& combo)
{
    QStringList rows;
    for (int i = 0; i < combo.getCount(); ++i)
        rows << combo.getItemText(i);
    return rows;
}

// A document shown in the view, its root item under the view's own; null,
// with the reason in `error`, when it does not load.
std::unique_ptr<QObject> documentInView(QQuickView& view, const QByteArray& qml, const QString& name, QString* error)
{
    // The document is given a qrc URL named after it, so error messages refer to that name.
    QQmlComponent component(view.engine());
    component.setData(qml, QUrl(QStringLiteral("qrc:/test/") + name));
    // A root that is not a QQuickItem, including a null one from a failed create, fills error. In
    // that case the pointer returned may still hold a root that is not an item.
    std::unique_ptr<QObject> root(component.create());
    if (auto* rootItem = qobject_cast<QQuickItem*>(root.get()))
        rootItem->setParentItem(view.contentItem());
    else
        *error = component.errorString();
    return root;
}

} // namespace

// Each slot builds its own items. Only the shared Style lives across tests, and it is reset before
// each one.
class TestQmlItems : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void comboVariants_data();
    void comboVariants();
    void comboMatching_data();
    void comboMatching();
    void comboThemeLook();
    void comboStyleSheet_data();
    void comboStyleSheet();
    void comboStyleSheetHostile_data();
    void comboStyleSheetHostile();
    void comboOtherDeclarationsLoggedOnce();
    void comboFocusChanged();
    void comboFocusProperty_data();
    void comboFocusProperty();
    void comboSetModelKeepsForeignRows();
    void comboModelGoesAway();
    void comboSeparatorOnForeignModel();
    void comboCurrentRowRemoved();
    void comboTextSignals();
    void comboSkinInADocument();
    void itemsRenderWithTheTheme();

    void menuWithoutActiveWindow();
    void menuObjectsGoAway();
    void menuContactRows();
    void menuEarlierModel_data();
    void menuEarlierModel();

    void pixmapCropPaintsTheMiddle();
    void pixmapStretches();

    void rowFaceMarksTexts_data();
    void rowFaceMarksTexts();
    void rowFaceMarksLayout_data();
    void rowFaceMarksLayout();
    void rowFaceMarksPaint();
    void rowFaceLines_data();
    void rowFaceLines();
    void rowFaceLinesRoom_data();
    void rowFaceLinesRoom();
    void rowFaceRightToLeft_data();
    void rowFaceRightToLeft();
    void rowFacePaint();
    void rowFacePictureUnreadable();
    void rowFaceMarksLeaveLinesAlone();
    void rowFaceTakesTheLook();
    void rowFaceMakesWantedParts();
    void rowLookReadsTheTheme();
    void rowFaceSelectedAndHovered();
    void participantRowTexts_data();
    void participantRowTexts();
    void participantRowFollowsItsParticipant();
    void participantRowHostileNames_data();
    void participantRowHostileNames();
    void participantRowTakesCommonValues();

    void toolTipDuration_data();
    void toolTipDuration();
    void toolTipPosition_data();
    void toolTipPosition();
    void toolTipShowAndHide();
    void toolTipEmptyTextCancelsPendingShow();
    void toolTipShowKeepsRunningHideTimer();
    void toolTipContent();
    void toolTipWindowMadeOnFirstShow();

private:
    // Theme shared by every test. initTestCase creates it parented to the test object, and init
    // restores its defaults before each test, so colour changes made by one test do not reach the
    // next.
    Style* m_Style = nullptr;
};

// Resources and QML types are registered once, before any test loads a document that imports the
// registered module.
void TestQmlItems::initTestCase()
{
    ApplicationInfo::initResources();
    m_Style = new Style(this);
    registerQmlTypes();
}

void TestQmlItems::init()
{
    m_Style->setDefaults();
}

// innerName is the objectName each adapter gives its inner control; the style-sheet rules below
// select combos by it. Only the plain ComboBox is not editable and has no inner name.
void TestQmlItems::comboVariants_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("innerName");
    QTest::addColumn<bool>("editable");

    QTest::newRow("ComboBox") << "ComboBox"
                              << "" << false;
    QTest::newRow("LoginComboBox") << "LoginComboBox"
                                   << "userNameCombo" << true;
    QTest::newRow("FilterComboBox") << "FilterComboBox"
                                    << "filterCombo" << true;
    QTest::newRow("NumberSelectorComboBox") << "NumberSelectorComboBox"
                                            << "numberSelectorCombo" << true;
    QTest::newRow("CommWinNumberSelectorComboBox") << "CommWinNumberSelectorComboBox"
                                                   << "commWindowNumberSelectorCombo" << true;
}

void TestQmlItems::comboVariants()
{
    QFETCH(QString, type);
    QFETCH(QString, innerName);
    QFETCH(bool, editable);

    auto combo = makeCombo(type);
    QCOMPARE(combo->innerObjectName(), innerName);
    QCOMPARE(combo->isEditable(), editable);
    QCOMPARE(combo->getCount(), 0);
    QCOMPARE(combo->getSelectedIndex(), -1);
    QCOMPARE(combo->text(), QString());
    // Every variant accepts only the left mouse button and is a focus scope.
    QVERIFY(combo->acceptedMouseButtons() == Qt::LeftButton);
    QVERIFY(combo->flags() & QQuickItem::ItemIsFocusScope);
}

// As the rows encode it: login and number selectors need a case-sensitive prefix, the filter finds
// the text anywhere in any case, and the comm-window and plain types take a prefix in any case.
void TestQmlItems::comboMatching_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("matches");

    QTest::newRow("login: same case prefix") << "LoginComboBox"
                                             << "Alice"
                                             << "Al" << true;
    QTest::newRow("login: other case") << "LoginComboBox"
                                       << "Alice"
                                       << "al" << false;
    QTest::newRow("login: inside") << "LoginComboBox"
                                   << "Alice"
                                   << "lic" << false;
    QTest::newRow("filter: inside, other case") << "FilterComboBox"
                                                << "Alice"
                                                << "LIC" << true;
    QTest::newRow("filter: absent") << "FilterComboBox"
                                    << "Alice"
                                    << "bob" << false;
    QTest::newRow("number: prefix") << "NumberSelectorComboBox"
                                    << "+1 555"
                                    << "+1" << true;
    QTest::newRow("number: inside") << "NumberSelectorComboBox"
                                    << "+1 555"
                                    << "555" << false;
    QTest::newRow("comm win: prefix any case") << "CommWinNumberSelectorComboBox"
                                               << "Mobile"
                                               << "mo" << true;
    QTest::newRow("plain: prefix any case") << "ComboBox"
                                            << "Alice"
                                            << "aL" << true;
}

void TestQmlItems::comboMatching()
{
    QFETCH(QString, type);
    QFETCH(QString, item);
    QFETCH(QString, typed);
    QFETCH(bool, matches);

    auto combo = makeCombo(type);
    QCOMPARE(combo->matches(item, typed), matches);

    // The pop-up list proposes exactly the matching entries.
    combo->setEditable(true);
    // Every type, the plain one included, is made editable here. The second entry "zzz" matches
    // none of the typed texts, so the popup can only ever show the first entry.
    combo->setItems({item, QStringLiteral("zzz")});
    QSignalSpy visibleSpy(combo.get(), &QComboBoxQmlAdapter::popupVisibleChanged);
    // onEditTextChanged records the text, and the invoked editorTextEdited slot filters the popup.
    // The popup opens, emitting popupVisibleChanged once, only when an entry matches.
    combo->onEditTextChanged(typed);
    QMetaObject::invokeMethod(combo.get(), "editorTextEdited");
    QCOMPARE(visibleSpy.count(), matches ? 1 : 0);
    auto* popup = qobject_cast<QAbstractItemModel*>(combo->popupModel());
    QVERIFY(popup);
    if (matches) {
        QVERIFY(combo->isPopupVisible());
        QCOMPARE(popup->rowCount(), 1);
        QCOMPARE(popup->index(0, 0).data().toString(), item);
    } else {
        QVERIFY(!combo->isPopupVisible());
    }
}

// look() is a map of named styling values. The login and comm-window combos take theirs from the
// Style's colours and font family; the plain type takes its values from the palette.
void TestQmlItems::comboThemeLook()
{
    QLoginComboBoxQmlAdapter login;
    QCommWinNumberSelectorComboBoxQmlAdapter commWin;
    QComboBoxQmlAdapter plain;
    QCOMPARE(login.look().value("background").value<QColor>(), m_Style->color("inputFieldBackground"));
    QCOMPARE(login.look().value("border").value<QColor>(), m_Style->color("loginDivider"));
    QCOMPARE(commWin.look().value("text").value<QColor>(), m_Style->color("darkText"));
    QCOMPARE(login.look().value("fontFamily").toString(), QStringLiteral("Arial"));
    const QVariantMap plainLook = plain.look();

    // Changing a colour that only the login combo uses emits lookChanged for it alone; the
    // comm-window combo stays silent.
    QSignalSpy loginSpy(&login, &QComboBoxQmlAdapter::lookChanged);
    QSignalSpy commWinSpy(&commWin, &QComboBoxQmlAdapter::lookChanged);
    m_Style->setColor("loginDivider", "#102030");
    QCOMPARE(loginSpy.count(), 1);
    QCOMPARE(login.look().value("border").value<QColor>(), QColor("#102030"));
    QCOMPARE(commWinSpy.count(), 0);

    // A font family change reaches both theme-driven types.
    m_Style->setFontFamily(QStringLiteral("DejaVu Sans"));
    QCOMPARE(login.look().value("fontFamily").toString(), QStringLiteral("DejaVu Sans"));
    QCOMPARE(commWin.look().value("fontFamily").toString(), QStringLiteral("DejaVu Sans"));

    // The plain type shows the palette, whatever the theme says.
    m_Style->setColor("inputFieldBackground", "#abcdef");
    QCOMPARE(plain.look(), plainLook);
}

// What a style sheet gives the look, declaration by declaration.
void TestQmlItems::comboStyleSheet_data()
{
    // Each row parses css for the combo named userNameCombo over a base whose text is #000001 and
    // border #000009, then reads one key. ignored lists the declarations reported as not applied,
    // each rewritten as selector { property: value }.
    QTest::addColumn<QString>("css");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("expected");
    QTest::addColumn<QStringList>("ignored");
    const QStringList none;
    QTest::newRow("color") << "QComboBox { color: #102030 }"
                           << "text" << QVariant(QColor("#102030")) << none;
    QTest::newRow("background") << "QComboBox{background:#010203;}"
                                << "background" << QVariant(QColor("#010203")) << none;
    QTest::newRow("background-color") << "QComboBox { background-color: transparent; }"
                                      << "background" << QVariant(QColor(Qt::transparent)) << none;
    QTest::newRow("border colour") << "QComboBox { border: 2px solid #aabbcc; }"
                                   << "border" << QVariant(QColor("#aabbcc")) << none;
    QTest::newRow("border width") << "QComboBox { border: 2px solid #aabbcc; }"
                                  << "borderWidth" << QVariant(2) << none;
    QTest::newRow("no border") << "QComboBox { border: none; }"
                               << "borderWidth" << QVariant(0) << none;
    QTest::newRow("border-color") << "QComboBox { border-color: red; }"
                                  << "border" << QVariant(QColor(Qt::red)) << none;
    QTest::newRow("radius") << "QComboBox { border-radius: 5px; }"
                            << "radius" << QVariant(5) << none;
    QTest::newRow("selection colour") << "QComboBox { selection-color: #111111; }"
                                      << "highlightText" << QVariant(QColor("#111111")) << none;
    QTest::newRow("selection background") << "QComboBox { selection-background-color: #222222; }"
                                          << "highlight" << QVariant(QColor("#222222")) << none;
    QTest::newRow("font family") << "QComboBox { font-family: 'DejaVu Sans', sans-serif; }"
                                 << "fontFamily" << QVariant(QStringLiteral("DejaVu Sans")) << none;
    QTest::newRow("font size px") << "QComboBox { font-size: 15px; }"
                                  << "fontPixelSize" << QVariant(15) << none;
    // Points become pixels at 4/3 px per point, so 12pt gives 16.
    QTest::newRow("font size pt") << "QComboBox { font-size: 12pt; }"
                                  << "fontPixelSize" << QVariant(16) << none;
    QTest::newRow("padding one") << "QComboBox { padding: 4px; }"
                                 << "paddingLeft" << QVariant(4) << none;
    // Two values run vertical then horizontal, so the right padding is the second value, 7.
    QTest::newRow("padding two") << "QComboBox { padding: 1px 7px; }"
                                 << "paddingRight" << QVariant(7) << none;
    // Four values run top, right, bottom, left, so the left padding is the last value, 9.
    QTest::newRow("padding four") << "QComboBox { padding: 0px 2px 0px 9px; }"
                                  << "paddingLeft" << QVariant(9) << none;
    QTest::newRow("padding-left") << "QComboBox { padding-left: 3px; }"
                                  << "paddingLeft" << QVariant(3) << none;
    QTest::newRow("focus") << "QComboBox:focus { border-color: #0000ff; }"
                           << "focusBorder" << QVariant(QColor("#0000ff")) << none;
    QTest::newRow("list background") << "QComboBox QAbstractItemView { background-color: #333333; }"
                                     << "popupBackground" << QVariant(QColor("#333333")) << none;
    QTest::newRow("list text") << "QComboBox QAbstractItemView { color: #444444; }"
                               << "popupText" << QVariant(QColor("#444444")) << none;
    // With no rule for the list, the list's text colour follows the combo's own.
    QTest::newRow("list text follows the combo") << "QComboBox { color: #555555; }"
                                                 << "popupText" << QVariant(QColor("#555555")) << none;
    QTest::newRow("list border") << "QComboBox QAbstractItemView { border-color: #666666; }"
                                 << "separator" << QVariant(QColor("#666666")) << none;
    QTest::newRow("arrow") << "QComboBox::down-arrow { color: #777777; }"
                           << "arrow" << QVariant(QColor("#777777")) << none;
    QTest::newRow("by inner name") << "#userNameCombo { color: #888888; }"
                                   << "text" << QVariant(QColor("#888888")) << none;
    // A rule naming another combo's inner name leaves the base text colour #000001.
    QTest::newRow("another combo's rule") << "QComboBox#filterCombo { color: #999999; }"
                                          << "text" << QVariant(QColor("#000001")) << none;
    QTest::newRow("later rule wins") << "QComboBox { color: #000002 } QComboBox { color: #000003 }"
                                     << "text" << QVariant(QColor("#000003")) << none;
    // Commented-out rules are skipped, and an empty rule changes nothing.
    QTest::newRow("comment") << "/* QComboBox { color: #abcdef } */ QComboBox { }"
                             << "text" << QVariant(QColor("#000001")) << none;
    // An unknown property is reported in the rewritten form, while the rule's known declaration
    // still applies.
    QTest::newRow("other property") << "QComboBox { min-height: 30px; color: #000004; }"
                                    << "text" << QVariant(QColor("#000004"))
                                    << QStringList{"QComboBox { min-height: 30px }"};
    QTest::newRow("other selector") << "QLineEdit { color: red; }"
                                    << "text" << QVariant(QColor("#000001")) << QStringList{"QLineEdit { color: red }"};
    QTest::newRow("bad colour") << "QComboBox { color: notacolour; }"
                                << "text" << QVariant(QColor("#000001"))
                                << QStringList{"QComboBox { color: notacolour }"};
    QTest::newRow("two comments") << "/* a */ QComboBox { color: #000005 } /* QComboBox { color: #abcdef } */"
                                  << "text" << QVariant(QColor("#000005")) << none;
    QTest::newRow("comment inside a rule") << "QComboBox { /* color: #abcdef; */ color: #000006 }"
                                           << "text" << QVariant(QColor("#000006")) << none;
    QTest::newRow("own name with the type") << "QComboBox#userNameCombo:focus { border-color: #000007 }"
                                            << "focusBorder" << QVariant(QColor("#000007")) << none;
    QTest::newRow("own name's list") << "#userNameCombo QAbstractItemView { color: #000008 }"
                                     << "popupText" << QVariant(QColor("#000008")) << none;
    // These selectors are malformed or only resemble the combo's, and each is reported whole while
    // the base stays: a bare #, a name with a dash, a state with no type, a longer type name, and
    // :focus with a property other than border-color.
    QTest::newRow("empty name") << "QComboBox# { color: red }"
                                << "text" << QVariant(QColor("#000001")) << QStringList{"QComboBox# { color: red }"};
    QTest::newRow("name with a dash") << "#user-name { color: red }"
                                      << "text" << QVariant(QColor("#000001"))
                                      << QStringList{"#user-name { color: red }"};
    QTest::newRow("suffix alone") << ":focus { color: red }"
                                  << "text" << QVariant(QColor("#000001")) << QStringList{":focus { color: red }"};
    QTest::newRow("type and more") << "QComboBoxes { color: red }"
                                   << "text" << QVariant(QColor("#000001"))
                                   << QStringList{"QComboBoxes { color: red }"};
    QTest::newRow("focus colour only") << "QComboBox:focus { color: red; }"
                                       << "text" << QVariant(QColor("#000001"))
                                       << QStringList{"QComboBox:focus { color: red }"};
}

void TestQmlItems::comboStyleSheet()
{
    QFETCH(QString, css);
    QFETCH(QString, key);
    QFETCH(QVariant, expected);
    QFETCH(QStringList, ignored);
    // The base supplies whatever the sheet does not set, so a row expecting #000001 proves that
    // nothing was applied.
    const QVariantMap base{{"text", QColor("#000001")}, {"border", QColor("#000009")}};
    QStringList reported;
    // reported collects the declarations that were not applied, and it is compared in order with
    // the row's list.
    const QVariantMap look = QComboBoxQmlAdapter::lookFromCss(css, QStringLiteral("userNameCombo"), base, &reported);
    QCOMPARE(look.value(key), expected);
    QCOMPARE(reported, ignored);
}

// Style sheets come from theme packages: broken ones change nothing they
// cannot read and never crash.
void TestQmlItems::comboStyleSheetHostile_data()
{
    // Whatever the input, the sizes must stay in range and the text colour must stay valid.
    QTest::addColumn<QString>("css");
    QTest::newRow("empty") << QString();
    QTest::newRow("no braces") << QStringLiteral("color: red;");
    QTest::newRow("unclosed rule") << QStringLiteral("QComboBox { color: ");
    QTest::newRow("closing only") << QStringLiteral("}}}}");
    QTest::newRow("no colon") << QStringLiteral("QComboBox { red }");
    QTest::newRow("negative size") << QStringLiteral("QComboBox { font-size: -3px; padding: -1px; border-radius: x; }");
    QTest::newRow("huge size") << QStringLiteral("QComboBox { font-size: 99999999999px; border-width: 1e9px; }");
    QTest::newRow("control characters") << QStringLiteral("QComboBox {\\x01 color:\\t#zz\\n; }");
    QTest::newRow("markup") << QStringLiteral("<script>alert(1)</script>{ color: <b>red</b> }");
    // Twenty thousand copies of a 25-character rule make 500,000 characters of input.
    QTest::newRow("huge") << QStringLiteral("QComboBox { color: red; }").repeated(20000);
    QTest::newRow("unclosed comment") << QStringLiteral("/* QComboBox { color: red; }");
    QTest::newRow("too many paddings") << QStringLiteral("QComboBox { padding: 1px 2px 3px 4px 5px; }");
}

void TestQmlItems::comboStyleSheetHostile()
{
    QFETCH(QString, css);
    const QVariantMap base{
        {"text", QColor("#000001")}, {"fontPixelSize", 12}, {"paddingLeft", 6}, {"radius", 2}, {"borderWidth", 1}};
    const QVariantMap look = QComboBoxQmlAdapter::lookFromCss(css, QStringLiteral("userNameCombo"), base);
    // Font sizes stay within 4 to 200 px and padding within 0 to 100 px, whatever the sheet asked,
    // including negative values and 99999999999px.
    QVERIFY(look.value("fontPixelSize").toInt() >= 4 && look.value("fontPixelSize").toInt() <= 200);
    QVERIFY(look.value("paddingLeft").toInt() >= 0 && look.value("paddingLeft").toInt() <= 100);
    QVERIFY(look.value("radius").toInt() >= 0 && look.value("borderWidth").toInt() <= 100);
    const QColor text = look.value("text").value<QColor>();
    QVERIFY(text.isValid());
}

// With the default theme, the login combo's sheets apply in full, give these values and report
// nothing.
void TestQmlItems::comboOtherDeclarationsLoggedOnce()
{
    LogCapture log;
    QLoginComboBoxQmlAdapter first;
    QLoginComboBoxQmlAdapter second;
    // The default theme's style sheets hold only what the combos take.
    QCOMPARE(log.messages().filter(QStringLiteral("Combo style sheet")).size(), 0);
    QCOMPARE(first.look().value("fontPixelSize").toInt(), 14);
    QCOMPARE(first.look().value("borderWidth").toInt(), 1);
    QCOMPARE(first.look().value("paddingLeft").toInt(), 6);
    QCOMPARE(first.look().value("focusBorder").value<QColor>(), m_Style->color("loginHighlightText"));
    QCOMPARE(first.look().value("highlight").value<QColor>(), m_Style->color("hoverBackground"));

    // A theme whose style sheet holds a declaration that the combos do not
    // take: it is reported once in a run, however many combos and theme
    // changes meet it.
    QTemporaryDir theme;
    {
        QFile file(theme.filePath(QStringLiteral("theme_settings.ini")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The %%colors:darkText%% placeholder is replaced from the theme, so the text follows
        // later changes to darkText. min-height is not taken and is reported.
        file.write("[qml]\nlogin_combo\\css=\"QComboBox { color: %%colors:darkText%%; min-height: 40px; }\"\n");
    }
    Vyx::Settings::setPath(Vyx::Settings::Theme, theme.path());
    log.clear();
    // Two combos and a colour change all meet the same declaration that is not taken, yet only one
    // report is expected.
    QLoginComboBoxQmlAdapter third;
    QLoginComboBoxQmlAdapter fourth;
    m_Style->setColor("darkText", "#0a0b0c");
    QCOMPARE(third.look().value("text").value<QColor>(), QColor("#0a0b0c"));
    // Restores the resource theme so that later tests see the defaults; the temporary folder is
    // removed when it goes out of scope.
    Vyx::Settings::setPath(Vyx::Settings::Theme, QStringLiteral(":/"));
    const QStringList reports = log.messages().filter(QStringLiteral("Combo style sheet"));
    QCOMPARE(reports, QStringList{QStringLiteral("Combo style sheet: not applied: QComboBox { min-height: 40px }")});
}

// Active focus needs an active window, so the test waits for activation before moving the focus.
void TestQmlItems::comboFocusChanged()
{
    QQuickWindow window;
    window.resize(200, 100);
    QLoginComboBoxQmlAdapter combo;
    QQuickItem other;
    combo.setParentItem(window.contentItem());
    other.setParentItem(window.contentItem());
    other.setFlag(QQuickItem::ItemIsFocusScope);
    window.show();
    window.requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    QSignalSpy focus(&combo, &QComboBoxQmlAdapter::focusChanged);
    combo.forceActiveFocus();
    QVERIFY(combo.hasActiveFocus());
    QVERIFY(focus.count() >= 1);
    // focusChanged may fire more than once while the focus settles, so only its last value is
    // checked.
    QCOMPARE(focus.last().first().toBool(), true);
    focus.clear();
    other.forceActiveFocus();
    QVERIFY(!combo.hasActiveFocus());
    QVERIFY(focus.count() >= 1);
    QCOMPARE(focus.last().first().toBool(), false);

    // The slots emit it by themselves too.
    focus.clear();
    // onFocusIn and onFocusOut emit focusChanged on every call, even with no real focus change.
    combo.onFocusIn();
    combo.onFocusOut();
    QCOMPARE(focus.count(), 2);
    QCOMPARE(focus.at(0).first().toBool(), true);
    QCOMPARE(focus.at(1).first().toBool(), false);
}

// The combo's `focus` as a document writes it: true gives the combo the
// focus, false only reports itself and leaves the focus where it is; both
// report the value written.
void TestQmlItems::comboFocusProperty_data()
{
    // The first three columns give the focus before the write, the value written and the focus
    // expected after it.
    QTest::addColumn<bool>("focusedBefore");
    QTest::addColumn<bool>("written");
    QTest::addColumn<bool>("focusedAfter");

    QTest::addColumn<bool>("byTheCombo"); // the item's ComboBox written to, not the document's property

    for (const bool byTheCombo : {false, true}) {
        const char* by = byTheCombo ? ", by the combo" : "";
        QTest::addRow("true takes the focus%s", by) << false << true << true << byTheCombo;
        QTest::addRow("true while focused%s", by) << true << true << true << byTheCombo;
        QTest::addRow("false keeps the focus%s", by) << true << false << true << byTheCombo;
        QTest::addRow("false while elsewhere%s", by) << false << false << false << byTheCombo;
    }
}

void TestQmlItems::comboFocusProperty()
{
    QFETCH(bool, focusedBefore);
    QFETCH(bool, written);
    QFETCH(bool, focusedAfter);
    QFETCH(bool, byTheCombo);

    QQuickView view;
    view.resize(300, 200);
    QString error;
    // The document binds comboFocus to combo.focus, so the binding's value can be checked after
    // each write.
    std::unique_ptr<QObject> root
        = documentInView(view,
                         "import QtQuick 2.15\nimport Kavrel 1.0\n"
                         "Item { width: 300; height: 200\n"
                         "  property bool comboFocus: combo.focus\n"
                         "  function writeFocus(value) { combo.focus = value }\n"
                         "  LoginComboBox { id: combo; objectName: 'combo'; width: 150; height: 24 }\n"
                         "  Item { objectName: 'other'; y: 50; width: 10; height: 10 } }",
                         QStringLiteral("combo_focus.qml"), &error);
    QVERIFY2(root, qPrintable(error));
    view.show();
    view.requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(&view));
    auto* combo = root->findChild<QComboBoxQmlAdapter*>(QStringLiteral("combo"));
    auto* other = root->findChild<QQuickItem*>(QStringLiteral("other"));
    QVERIFY(combo && other);
    // Gives the focus to the combo or to the other item, so the starting state matches the row.
    if (focusedBefore)
        combo->forceActiveFocus();
    else
        other->forceActiveFocus();
    QCOMPARE(combo->hasActiveFocus(), focusedBefore);
    QCOMPARE(combo->property("focus").toBool(), focusedBefore);

    QSignalSpy focus(combo, &QComboBoxQmlAdapter::focusChanged);
    // The inner combo's focusIn counts only real gains: writing true while already focused, or
    // writing false, must not emit it.
    QSignalSpy comboIn(combo->combo(), &ComboBox::focusIn);
    if (byTheCombo)
        combo->combo()->writeFocus(written);
    else
        QVERIFY(QMetaObject::invokeMethod(root.get(), "writeFocus", Q_ARG(QVariant, written)));
    // Writing false does not move the focus: it stays with the combo if the combo had it, and with
    // the other item otherwise.
    QCOMPARE(combo->hasActiveFocus(), focusedAfter);
    QCOMPARE(other->hasActiveFocus(), !focusedAfter);
    QCOMPARE(root->property("comboFocus").toBool(), focusedAfter);
    QVERIFY(!focus.isEmpty());
    QCOMPARE(focus.last().first().toBool(), written);
    // The combo reports the focus it gains, and only then.
    QCOMPARE(comboIn.count(), focusedAfter && !focusedBefore ? 1 : 0);
}

// A foreign model is used as it is, never copied into or written to; the combo's own list replaces
// it only through setItems.
void TestQmlItems::comboSetModelKeepsForeignRows()
{
    QStringListModel names({"ann", "ben", "cid"});
    QStringListModel others({"x"});
    QLoginComboBoxQmlAdapter combo;
    combo.setItems({"own"});
    combo.setText(QStringLiteral("typed"));

    QSignalSpy countSpy(&combo, &QComboBoxQmlAdapter::countChanged);
    // setModel switches to the foreign model without copying its rows or changing them.
    combo.setModel(&names);
    QCOMPARE(combo.model(), &names);
    QCOMPARE(rowsOf(combo), QStringList({"ann", "ben", "cid"}));

    // Setting the same model again does nothing: no rows are touched, and countChanged stays at
    // the one emission from the first switch.
    for (int i = 0; i < 3; ++i)
        combo.setModel(&names);
    QCOMPARE(names.stringList(), QStringList({"ann", "ben", "cid"}));
    QCOMPARE(countSpy.count(), 1);

    combo.setModel(&others);
    QCOMPARE(names.stringList(), QStringList({"ann", "ben", "cid"}));
    QCOMPARE(rowsOf(combo), QStringList({"x"}));

    // No model at all: the combo keeps what it shows and says so in the log.
    LogCapture log;
    // A null model is refused with a warning, and the previous model stays.
    combo.setModel(nullptr);
    QCOMPARE(combo.model(), &others);
    QCOMPARE(log.count(Hyl::Core::Logging::ApacheLogger::EWarning, "No model given"), 1);

    // setItems returns to the combo's own list, writes nothing to the foreign model and keeps the
    // edit text.
    combo.setItems({"a", "b"});
    QCOMPARE(others.stringList(), QStringList({"x"}));
    QCOMPARE(rowsOf(combo), QStringList({"a", "b"}));
    QCOMPARE(combo.text(), QStringLiteral("typed"));

    // Changes of the model after the switch no longer reach the combo.
    names.setStringList({"zed"});
    others.setStringList({});
    QCOMPARE(rowsOf(combo), QStringList({"a", "b"}));
}

void TestQmlItems::comboModelGoesAway()
{
    // The test owns the model and deletes it midway, so the combo must notice the model's
    // destruction.
    auto* names = new QStringListModel({"ann", "ben"});
    QComboBoxQmlAdapter combo;
    QSignalSpy currentSpy(&combo, &QComboBoxQmlAdapter::currentIdxChanged);
    QSignalSpy textSpy(&combo, &QComboBoxQmlAdapter::textChanged);
    combo.setModel(names);
    // Switching to a model that has rows selects its first row and emits currentIdxChanged once.
    QCOMPARE(combo.getSelectedIndex(), 0);
    QCOMPARE(combo.text(), QStringLiteral("ann"));
    QCOMPARE(currentSpy.count(), 1);

    // When the model is destroyed, the combo clears its rows, its index and its text, and reports
    // each change.
    delete names;
    QCOMPARE(combo.getCount(), 0);
    QCOMPARE(combo.getSelectedIndex(), -1);
    QCOMPARE(combo.text(), QString());
    QCOMPARE(currentSpy.count(), 2);
    QCOMPARE(currentSpy.last().at(0).toInt(), -1);
    QCOMPARE(textSpy.last().at(0).toString(), QString());

    // The combo's own list works again.
    combo.setItems({"one"});
    QCOMPARE(combo.text(), QStringLiteral("one"));
}

void TestQmlItems::comboSeparatorOnForeignModel()
{
    QStringListModel names({"ann", "ben"});
    QFilterComboBoxQmlAdapter combo;
    combo.setModel(&names);
    LogCapture log;
    // insertSeparator on a model the combo does not own only logs a warning and leaves the model's
    // two rows as they are.
    combo.insertSeparator(1);
    QCOMPARE(names.rowCount(), 2);
    QCOMPARE(log.count(Hyl::Core::Logging::ApacheLogger::EWarning, "does not own"), 1);

    combo.setItems({"a", "b"});
    // Positions past the end append: 99 on two rows puts an empty entry at index 2.
    combo.insertSeparator(99);
    QCOMPARE(combo.getCount(), 3);
    QCOMPARE(combo.getItemText(2), QString());
    // A negative position inserts at the front, which moves "a" from index 0 to index 1.
    combo.insertSeparator(-5);
    QCOMPARE(combo.getCount(), 4);
    QCOMPARE(combo.getItemText(1), QStringLiteral("a"));
}

void TestQmlItems::comboCurrentRowRemoved()
{
    QStringListModel rows({"a", "b", "c"});

    // A non-editable combo moves to the neighbour of the removed entry.
    QComboBoxQmlAdapter plain;
    // Removing the current row, index 2, moves a non-editable combo to row 1 with a single
    // currentIdxChanged.
    plain.setModel(&rows);
    plain.setCurrentIdx(2);
    QSignalSpy plainCurrent(&plain, &QComboBoxQmlAdapter::currentIdxChanged);
    rows.removeRow(2);
    QCOMPARE(plain.getSelectedIndex(), 1);
    QCOMPARE(plain.text(), QStringLiteral("b"));
    QCOMPARE(plainCurrent.count(), 1);

    // A row inserted before the current one moves the index along.
    rows.insertRow(0);
    // Inserting at row 0 shifts the current row from 1 to 2, and the text stays "b".
    rows.setData(rows.index(0), QStringLiteral("first"));
    QCOMPARE(plain.getSelectedIndex(), 2);
    QCOMPARE(plain.text(), QStringLiteral("b"));

    // An editable combo keeps the edit text and has no current entry any more.
    QNumberSelectorComboBoxQmlAdapter numbers;
    QStringListModel list({"1", "2"});
    numbers.setModel(&list);
    numbers.setCurrentIdx(1);
    QCOMPARE(numbers.text(), QStringLiteral("2"));
    // An editable combo drops its current index to -1 when that row goes, but it keeps the typed
    // text.
    list.removeRow(1);
    QCOMPARE(numbers.getSelectedIndex(), -1);
    QCOMPARE(numbers.text(), QStringLiteral("2"));
}

void TestQmlItems::comboTextSignals()
{
    QLoginComboBoxQmlAdapter combo;
    combo.setItems({"alpha", "beta"});
    QSignalSpy textSpy(&combo, &QComboBoxQmlAdapter::textChanged);
    QSignalSpy activatedSpy(&combo, &QComboBoxQmlAdapter::activatedIdxChanged);
    QSignalSpy currentSpy(&combo, &QComboBoxQmlAdapter::currentIdxChanged);

    // Writing the text reports it each time, the same text again too.
    combo.setText(QStringLiteral("beta"));
    QCOMPARE(textSpy.count(), 1);
    combo.setText(QStringLiteral("beta"));
    QCOMPARE(textSpy.count(), 2);

    // Choosing the entry whose text is already typed still reports the text once.
    combo.showPopup();
    QVERIFY(combo.isPopupVisible());
    // choosePopupRow hides the popup and sets both the current and the activated index.
    // textChanged fires once more, with "beta", for a total of three.
    combo.choosePopupRow(1);
    QVERIFY(!combo.isPopupVisible());
    QCOMPARE(textSpy.count(), 3);
    QCOMPARE(textSpy.last().at(0).toString(), QStringLiteral("beta"));
    QCOMPARE(currentSpy.count(), 1);
    QCOMPARE(activatedSpy.count(), 1);
    QCOMPARE(activatedSpy.last().at(0).toInt(), 1);

    // A row out of range is no choice.
    combo.showPopup();
    // Row 7 of two is ignored: nothing is activated and the popup stays open.
    combo.choosePopupRow(7);
    QCOMPARE(activatedSpy.count(), 1);
    QVERIFY(combo.isPopupVisible());

    // Editable from non-editable starts with the shown text.
    QComboBoxQmlAdapter plain;
    plain.setItems({"shown"});
    // Turning editable copies the shown entry into the edit text. Turning back shows the current
    // entry again and drops the edit.
    plain.setEditable(true);
    QCOMPARE(plain.text(), QStringLiteral("shown"));
    plain.setText(QStringLiteral("edited"));
    QCOMPARE(plain.text(), QStringLiteral("edited"));
    plain.setEditable(false);
    QCOMPARE(plain.text(), QStringLiteral("shown"));
}

// Loaded in a real view so that the adapter builds its QML skin as a child item named after its
// inner name.
void TestQmlItems::comboSkinInADocument()
{
    QQuickView view;
    view.resize(300, 200);
    QString error;
    std::unique_ptr<QObject> root = documentInView(view,
                                                   "import QtQuick 2.15\nimport Kavrel 1.0\n"
                                                   "Item { width: 300; height: 200\n"
                                                   "  FilterComboBox { objectName: 'combo'; width: 150; height: 24 } }",
                                                   QStringLiteral("combo.qml"), &error);
    QVERIFY2(root, qPrintable(error));
    auto* combo = root->findChild<QFilterComboBoxQmlAdapter*>(QStringLiteral("combo"));
    QVERIFY(combo);
    auto* skin = combo->findChild<QQuickItem*>(QStringLiteral("filterCombo"));
    QVERIFY(skin);
    QCOMPARE(skin->parentItem(), combo);
    QQuickItem* editor = skin->findChild<QQuickItem*>(QStringLiteral("editor"));
    QVERIFY(editor);

    // The edit field and the combo keep the same text both ways.
    combo->setText(QStringLiteral("from code"));
    QCOMPARE(editor->property("text").toString(), QStringLiteral("from code"));
    QSignalSpy textSpy(combo, &QComboBoxQmlAdapter::textChanged);
    // Writing the editor's text property updates the combo with one textChanged and does not open
    // the popup.
    editor->setProperty("text", QStringLiteral("from field"));
    QCOMPARE(combo->text(), QStringLiteral("from field"));
    QCOMPARE(textSpy.count(), 1);
    QVERIFY(!combo->isPopupVisible());
}

void TestQmlItems::itemsRenderWithTheTheme()
{
    // A QQuickWidget is used so that grabFramebuffer returns the rendered pixels. The pixmap
    // reaches the document as a context property.
    QQuickWidget widget;
    widget.rootContext()->setContextProperty(QStringLiteral("bands"), PixmapFixture::makeBands());
    widget.setResizeMode(QQuickWidget::SizeRootObjectToView);
    widget.resize(200, 100);
    const QByteArray document = "import QtQuick 2.15\nimport Kavrel 1.0\n"
                                "Rectangle { color: 'white'\n"
                                "  FilterComboBox { x: 10; y: 10; width: 120; height: 24 }\n"
                                "  Pixmap { x: 150; y: 10; width: size.width; height: size.height\n"
                                "           pixmap: bands; maxSize: Qt.size(16, 16); crop: true }\n"
                                "  Pixmap { x: 150; y: 40; width: size.width; height: size.height\n"
                                "           pixmap: bands; maxSize: Qt.size(16, 16) }\n"
                                "}\n";
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("Render.qml")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(document);
    file.close();
    widget.setSource(QUrl::fromLocalFile(file.fileName()));
    QCOMPARE(widget.status(), QQuickWidget::Ready);
    widget.show();

    // The combo spans x 10 to 130 and y 10 to 34, so (60, 30) falls inside it. The first Pixmap
    // covers x 150 to 166 at y 10 to 26, and the second covers y 40 to 48.
    QImage image = widget.grabFramebuffer();
    // Inside the combo's frame, left of the arrow.
    QCOMPARE(image.pixelColor(60, 30), m_Style->color("inputFieldBackground"));
    // The cropped avatar shows the blue middle of the picture, the other one all three bands.
    for (int x : {150, 158, 165}) {
        const QColor c = image.pixelColor(x, 18);
        QVERIFY2(c.blue() > 200 && c.red() < 60 && c.green() < 60, qPrintable(c.name()));
    }
    QVERIFY(image.pixelColor(151, 44).red() > 200);
    QVERIFY(image.pixelColor(158, 44).blue() > 200);
    QVERIFY(image.pixelColor(164, 44).green() > 200);

    // A theme colour change restyles the combo at once.
    m_Style->setColor(QStringLiteral("inputFieldBackground"), QStringLiteral("#00ff00"));
    // Grabbing again after setColor shows the new colour without reloading the document.
    image = widget.grabFramebuffer();
    QCOMPARE(image.pixelColor(60, 30), QColor(QStringLiteral("#00ff00")));
}

// A popup needs a focus window: with none, showPopup shows nothing.
void TestQmlItems::menuWithoutActiveWindow()
{
    QQuickView view;
    view.resize(100, 100);
    QmlMenu item(view.contentItem());
    MenuFixture fixture;
    fixture.addRow(QStringLiteral("One"));
    item.setMenu(fixture.menu());
    item.setModel(fixture.model());
    QCOMPARE(fixture.actionCount(), 1);
    item.setUseUiName(true);

    QVERIFY(!QGuiApplication::focusWindow());
    item.showPopup(QPoint(10, 10));
    QVERIFY(!fixture.menuVisible());

    // With the window active the same call pops the menu up at the window's point.
    view.show();
    view.requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(&view));
    item.showPopup(QPoint(10, 10));
    QVERIFY(fixture.menuVisible());
    // The popup point is given in the view's coordinates and is mapped to global ones.
    QCOMPARE(fixture.menuPosition(), view.mapToGlobal(QPoint(10, 10)));
    // Closes the open menu so that no popup outlives the test.
    fixture.closeMenus();
}

// QmlMenu watches both objects it is given. Deleting the model resets model() to null but keeps
// the built actions, which still trigger. Deleting the menu resets menu(), and later models and
// popups then trigger nothing.
void TestQmlItems::menuObjectsGoAway()
{
    QmlMenu item;
    auto* menu = new QMenu;
    auto* model = new QStringListModel({"a", "b"});
    QSignalSpy triggered(&item, &QmlMenu::triggered);
    item.setMenu(menu);
    item.setModel(model);
    QCOMPARE(menu->actions().size(), 2);

    delete model;
    QCOMPARE(item.model(), nullptr);
    menu->actions().at(0)->trigger();
    QCOMPARE(triggered.count(), 1);

    delete menu;
    QCOMPARE(item.menu(), nullptr);
    auto* other = new QStringListModel({"c"}, &item);
    item.setModel(other);
    // With no menu, a new model and a popup request must not emit triggered.
    item.showPopup(QPoint(0, 0));
    QCOMPARE(triggered.count(), 1);
}

// In the checks below, the second argument becomes the action's checked state, the third the
// action's text when it is not empty and setUseUiName is on, and the fourth the action's data.
void TestQmlItems::menuContactRows()
{
    MenuFixture fixture;
    fixture.addRow(QStringLiteral("plain"), true);
    fixture.addRow(QStringLiteral("contact"), false, QStringLiteral("Shown Name"), 12);
    fixture.addRow(QStringLiteral("nameless"), false, QString(), 13);
    // A row whose role 327 holds some other object is no contact.
    fixture.addRow(QStringLiteral("stranger"));
    QObject stranger;
    fixture.model()->setData(fixture.model()->index(3, 0), QVariant::fromValue<QObject*>(&stranger), 327);

    QmlMenu item;
    item.setMenu(fixture.menu());
    item.setUseUiName(true);
    item.setModel(fixture.model());
    QCOMPARE(fixture.actionCount(), 4);
    QCOMPARE(fixture.actionText(0), QStringLiteral("plain"));
    QVERIFY(fixture.actionChecked(0));
    QCOMPARE(fixture.actionData(0), QVariant());
    QCOMPARE(fixture.actionText(1), QStringLiteral("Shown Name"));
    QCOMPARE(fixture.actionData(1), QVariant(12));
    QCOMPARE(fixture.actionText(2), QStringLiteral("nameless"));
    QCOMPARE(fixture.actionData(2), QVariant(13));
    QCOMPARE(fixture.actionText(3), QStringLiteral("stranger"));
    QCOMPARE(fixture.actionData(3), QVariant());

    // The security menu's suffix needs a current entry; the plain menu has no suffix at all.
    QmlSecurityClassMenu security;
    QCOMPARE(security.currentSuffix(), QStringLiteral("(Current Call)"));
    QCOMPARE(item.currentSuffix(), QString());
}

// An earlier model stays connected: its changes rebuild the menu, always from
// the current model, so the entries a person sees stay the current model's,
// each once; its deletion leaves the menu as it is.
void TestQmlItems::menuEarlierModel_data()
{
    // Each row performs one step after the menu was given the earlier model and then the current
    // one. rebuilt tells whether the first action object was replaced; entries lists the texts
    // shown afterwards.
    QTest::addColumn<QString>("step");
    QTest::addColumn<bool>("rebuilt");
    QTest::addColumn<QStringList>("entries");

    QTest::newRow("earlier model changes") << "change earlier" << true << QStringList{"c", "d"};
    // Removing rows from the earlier model causes no rebuild, and deleting that model changes
    // nothing.
    QTest::newRow("earlier model loses rows") << "remove from earlier" << false << QStringList{"c", "d"};
    QTest::newRow("earlier model deleted") << "delete earlier" << false << QStringList{"c", "d"};
    // Setting the earlier model again makes it the current one, so its later change shows up.
    QTest::newRow("earlier model set again, then changes")
        << "set earlier again" << true << QStringList{"changed", "b"};
    QTest::newRow("current model changes") << "change current" << true << QStringList{"changed", "d"};
}

void TestQmlItems::menuEarlierModel()
{
    QFETCH(QString, step);
    QFETCH(bool, rebuilt);
    QFETCH(QStringList, entries);

    QmlMenu item;
    QMenu menu;
    auto* earlier = new QStringListModel({"a", "b"}, &item);
    auto* current = new QStringListModel({"c", "d"}, &item);
    // Both models get testers that fail the test on any inconsistent model signal.
    for (QAbstractItemModel* model :
         {static_cast<QAbstractItemModel*>(earlier), static_cast<QAbstractItemModel*>(current)})
        new QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::QtTest, model);
    QSignalSpy triggered(&item, &QmlMenu::triggered);
    item.setMenu(&menu);
    item.setModel(earlier);
    item.setModel(current);
    QCOMPARE(menu.actions().size(), 2);
    // The QPointer nulls itself when its action is deleted, which is how a rebuild is detected.
    QPointer<QAction> first = menu.actions().first();

    if (step == "change earlier") {
        earlier->setData(earlier->index(0), QStringLiteral("changed"));
    } else if (step == "remove from earlier") {
        earlier->removeRows(0, 1);
    } else if (step == "delete earlier") {
        delete earlier;
    } else if (step == "set earlier again") {
        item.setModel(earlier);
        first = menu.actions().first();
        earlier->setData(earlier->index(0), QStringLiteral("changed"));
    } else {
        current->setData(current->index(0), QStringLiteral("changed"));
    }

    QCOMPARE(first.isNull(), rebuilt);
    QStringList shown;
    for (QAction* action : menu.actions())
        shown << action->text();
    QCOMPARE(shown, entries);
    // A choice is reported once, as the current model's entry.
    menu.actions().at(1)->trigger();
    // Triggering the second action emits triggered once, carrying the action whose text is the
    // current model's second entry.
    QCOMPARE(triggered.count(), 1);
    QCOMPARE(triggered.first().first().value<QAction*>()->text(), entries.at(1));
}

// With crop on, the picture fills maxSize and its middle is painted: scaled to height 16 it is 32
// x 16, and the source rectangle starts (32 - 16) / 2 = 8 from the left.
void TestQmlItems::pixmapCropPaintsTheMiddle()
{
    QmlPixmap item;
    QSignalSpy sizeSpy(&item, &QmlPixmap::sizeChanged);
    item.setPixmap(PixmapFixture::makeBands());
    // A new pixmap emits sizeChanged once.
    QCOMPARE(sizeSpy.count(), 1);
    item.setMaxSize(QSize(16, 16));
    item.setCrop(true);
    QCOMPARE(item.pixmapSize(), QSize(16, 16));
    item.setSize(QSizeF(16, 16));

    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    item.paint(&painter);
    painter.end();
    QCOMPARE(item.cache().size(), QSize(32, 16));
    QCOMPARE(item.lastSourceRect(), QRect(8, 0, 16, 16));
    for (int x : {0, 8, 15}) {
        const QColor c = image.pixelColor(x, 8);
        QVERIFY2(c.blue() > 200 && c.red() < 60 && c.green() < 60, qPrintable(c.name()));
    }
}

void TestQmlItems::pixmapStretches()
{
    QmlPixmap item;
    item.setPixmap(PixmapFixture::makeBands());
    item.setMaxSize(QSize(16, 16));
    // Without crop, the picture fits inside maxSize, so the test's 2:1 picture becomes 16 x 8.
    QCOMPARE(item.pixmapSize(), QSize(16, 8));
    // The fractions are cut off, not rounded: 20.7 x 10.2 paints as 20 x 10.
    item.setSize(QSizeF(20.7, 10.2));

    QImage image(21, 11, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    item.paint(&painter);
    // Comparing cacheKey before and after the second paint proves that the scaled copy was reused.
    const QPixmap firstCache = item.cache();
    item.paint(&painter);
    painter.end();
    // Width and height count as whole pixels; the scaled copy is kept while the size stays.
    QCOMPARE(item.cache().size(), QSize(20, 10));
    QCOMPARE(item.lastSourceRect(), QRect(0, 0, 20, 10));
    QCOMPARE(item.cache().cacheKey(), firstCache.cacheKey());
    QVERIFY(image.pixelColor(1, 5).red() > 200);
    QVERIFY(image.pixelColor(18, 5).green() > 200);

    // A new picture drops the scaled copy.
    item.setPixmap(PixmapFixture::makeBands());
    QVERIFY(item.cache().isNull());

    // Without a picture nothing is painted.
    QmlPixmap empty;
    empty.setSize(QSizeF(10, 10));
    QImage blank(10, 10, QImage::Format_ARGB32);
    blank.fill(Qt::white);
    QPainter blankPainter(&blank);
    empty.paint(&blankPainter);
    blankPainter.end();
    QCOMPARE(blank.pixelColor(5, 5), QColor(Qt::white));
    QCOMPARE(empty.pixmapSize(), QSize(0, 0));
}

namespace {

// Columns of dark pixels (any channel under 128) in x range [from, to) of an image painted on white.
int inkColumns(const QImage& image, int from, int to)
{
    // A column is counted once, at its first dark pixel. from and to are clamped to the image.
    int columns = 0;
    for (int x = qMax(0, from); x < qMin(to, image.width()); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() < 128 || c.green() < 128 || c.blue() < 128) {
                ++columns;
                break;
            }
        }
    }
    return columns;
}

} // namespace

// What the marks show comes from inside the program, but they stay one line
// of plain text whatever they are given.
void TestQmlItems::rowFaceMarksTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");

    // The 10,000-character row checks that a long text is kept whole, not cut.
    const QString huge(10000, QLatin1Char('w'));
    QTest::newRow("plain") << QStringLiteral("In Chat") << QStringLiteral("In Chat");
    QTest::newRow("markup") << QStringLiteral("<b>In</b> &amp; <img src=x>")
                            << QStringLiteral("<b>In</b> &amp; <img src=x>");
    // Each line break (\n, \r and U+2028) becomes one space, so the text reads "In Chat" with two
    // spaces before "x".
    QTest::newRow("line breaks") << QStringLiteral("In\nChat\r\u2028x") << QStringLiteral("In Chat  x");
    // Control characters, the tab included, each become a space, which leaves three between a and
    // b.
    QTest::newRow("controls") << QStringLiteral("a\u0001\u0007\tb") << QStringLiteral("a   b");
    // Direction marks and mixed scripts are kept as they are.
    QTest::newRow("bidirectional") << QStringLiteral("\u202Eta\u05D0 \u0645")
                                   << QStringLiteral("\u202Eta\u05D0 \u0645");
    QTest::newRow("10,000 characters") << huge << huge;
    QTest::newRow("empty") << QString() << QString();
}

void TestQmlItems::rowFaceMarksTexts()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    ListRowFace face;
    face.setSize(QSizeF(400, 35));
    QFont font;
    font.setPixelSize(9);
    // The same text goes to both label and glyph; the label font is 9 px.
    face.setLabelFont(font);
    face.setLabel(text);
    face.setGlyph(text);
    QCOMPARE(face.label(), shown);
    QCOMPARE(face.glyph(), shown);
    QVERIFY(std::isfinite(face.marksWidth()));
    QVERIFY(std::isfinite(face.marksX()));
    // Empty marks take no width and sit at the right edge, x = 400, since no margin is set.
    if (shown.isEmpty()) {
        QCOMPARE(face.marksWidth(), 0.0);
        QCOMPARE(face.marksX(), 400.0);
        return;
    }
    // The label is measured as the text it is, not as its markup's result.
    const qreal advance = std::ceil(QFontMetricsF(font).horizontalAdvance(shown));
    QVERIFY2(qAbs(face.labelWidth() - advance) <= 1, qPrintable(QString::number(face.labelWidth())));
    // marksWidth is the glyph box plus the spacing plus the label width, and the marks end at the
    // row's right edge.
    QCOMPARE(face.marksWidth(), face.glyphBox() + face.spacing() + face.labelWidth());
    QCOMPARE(face.marksX(), 400 - face.marksWidth());
    // Painting any of it is safe.
    QImage image(400, 35, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    face.paint(&painter);
}

// The glyph's box comes first, then the label after the spacing; what is
// empty takes no room. The marks end their margin from the row's right end.
void TestQmlItems::rowFaceMarksLayout_data()
{
    QTest::addColumn<QString>("glyph");
    QTest::addColumn<QString>("label");
    QTest::addColumn<qreal>("labelX");
    QTest::addColumn<bool>("labelShown");

    // With glyph box 22 and spacing 4, the label starts at 22 + 4 = 26 when there is a glyph, and
    // at 0 when there is none.
    QTest::newRow("both") << QStringLiteral("\u260E") << QStringLiteral("In Chat") << 26.0 << true;
    QTest::newRow("glyph only") << QStringLiteral("\u2715") << QString() << 22.0 << false;
    QTest::newRow("label only") << QString() << QStringLiteral("In Share") << 0.0 << true;
    QTest::newRow("nothing") << QString() << QString() << 0.0 << false;
}

void TestQmlItems::rowFaceMarksLayout()
{
    QFETCH(QString, glyph);
    QFETCH(QString, label);
    QFETCH(qreal, labelX);
    QFETCH(bool, labelShown);
    ListRowFace face;
    face.setSize(QSizeF(200, 35));
    face.setMarksRightMargin(4);
    // With a 4 px margin on a 200 px row, empty marks sit at 196.
    QCOMPARE(face.marksX(), 196.0);
    QSignalSpy layoutSpy(&face, &ListRowFace::layoutChanged);
    face.setGlyphBox(22);
    face.setSpacing(4);
    face.setGlyph(glyph);
    face.setLabel(label);
    QCOMPARE(face.labelX(), labelX);
    QCOMPARE(face.labelWidth() > 0, labelShown);
    QCOMPARE(face.marksWidth(), labelX + face.labelWidth());
    QCOMPARE(face.marksX(), 196 - face.marksWidth());
    QCOMPARE(face.marksX() == 196.0, glyph.isEmpty() && label.isEmpty());
    // The spy already runs when box and spacing are set, so those two emit nothing while the marks
    // are empty. layoutChanged fires only when a glyph or label is set.
    QCOMPARE(layoutSpy.isEmpty(), glyph.isEmpty() && label.isEmpty());
}

// The glyph is drawn in its box and the label after it, each in its own
// colour; a faded-out glyph leaves its box empty, and the marks themselves
// leave the background as it was.
void TestQmlItems::rowFaceMarksPaint()
{
    ListRowFace face;
    QFont font;
    font.setPixelSize(13);
    face.setGlyphFont(font);
    font.setPixelSize(11);
    face.setLabelFont(font);
    face.setGlyph(QStringLiteral("\u2715"));
    face.setGlyphColor(Qt::blue);
    face.setLabel(QStringLiteral("In Chat"));
    face.setLabelColor(Qt::red);
    // The row is exactly as wide as the marks, so marksX is 0 and the glyph box starts at the left
    // edge.
    face.setSize(QSizeF(face.marksWidth(), 35));
    QCOMPARE(face.marksX(), 0.0);
    const int box = int(face.glyphBox());
    const int width = int(std::ceil(face.marksWidth()));

    // Painted onto a canvas 10 px wider than the marks, to check that nothing is drawn past them.
    auto paint = [&face, width]() {
        QImage image(width + 10, 35, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        face.paint(&painter);
        painter.end();
        return image;
    };
    QImage image = paint();
    QVERIFY(inkColumns(image, 0, box) > 0);
    QVERIFY(inkColumns(image, int(face.labelX()), width) > 0);
    // The column right at the boundary is left out of the check, allowing one pixel of
    // antialiasing.
    QCOMPARE(inkColumns(image, width + 1, image.width()), 0);
    // The top and bottom rows stay untouched: the marks are centred.
    QCOMPARE(image.pixelColor(box / 2, 0), QColor(Qt::white));
    QCOMPARE(image.pixelColor(box / 2, 34), QColor(Qt::white));
    bool blueGlyph = false;
    bool redLabel = false;
    for (int y = 0; y < 35; ++y) {
        // The colour checks are kept apart: blue within the glyph box, red from labelX to the
        // marks' end.
        for (int x = 0; x < box; ++x)
            blueGlyph = blueGlyph || (image.pixelColor(x, y).blue() > 200 && image.pixelColor(x, y).red() < 100);
        for (int x = int(face.labelX()); x < width; ++x)
            redLabel = redLabel || (image.pixelColor(x, y).red() > 200 && image.pixelColor(x, y).blue() < 100);
    }
    QVERIFY(blueGlyph);
    QVERIFY(redLabel);

    // Opacity 0 hides only the glyph; the label still draws.
    face.setGlyphOpacity(0);
    image = paint();
    QCOMPARE(inkColumns(image, 0, box), 0);
    QVERIFY(inkColumns(image, int(face.labelX()), width) > 0);
}

// A name (from outside: a room's occupant, a caller) shows as the plain
// characters it is, on one line, shortened to the room it has.
void TestQmlItems::rowFaceLines_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("elided");

    // Markup and entities stay as typed. Control characters and line breaks each become one space,
    // so \r\n gives two.
    QTest::newRow("plain") << QStringLiteral("Person 1 Example") << QStringLiteral("Person 1 Example") << false;
    QTest::newRow("markup") << QStringLiteral("<b>B</b><img src=x>") << QStringLiteral("<b>B</b><img src=x>") << false;
    QTest::newRow("entities") << QStringLiteral("Tom &amp; &lt;J&gt;") << QStringLiteral("Tom &amp; &lt;J&gt;")
                              << false;
    QTest::newRow("control characters") << QStringLiteral("A\u0001B\u0007C\u001bD") << QStringLiteral("A B C D")
                                        << false;
    QTest::newRow("line breaks") << QStringLiteral("A\nB\r\nC\u2029D") << QStringLiteral("A B  C D") << false;
    QTest::newRow("bidirectional") << QStringLiteral("\u202Eevil\u202C \u05D0\u05D1 abc")
                                   << QStringLiteral("\u202Eevil\u202C \u05D0\u05D1 abc") << false;
    // A name far wider than the room is elided; its shown text is checked in the test instead.
    QTest::newRow("10,000 characters") << QString(10000, QLatin1Char('w')) << QString() << true;
    QString pairs;
    // 200 emoji, each a surrogate pair, test that elision never cuts a pair in half.
    for (int i = 0; i < 200; ++i)
        pairs += QString::fromUcs4(U"\U0001F600");
    QTest::newRow("surrogate pairs") << pairs << QString() << true;
    QTest::newRow("empty") << QString() << QString() << false;
}

void TestQmlItems::rowFaceLines()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    QFETCH(bool, elided);
    ListRowFace face;
    face.setSize(QSizeF(280, 35));
    // With empty marks, marksX is 280 - 4 = 276, and the lines have 276 - 4 - 34 = 238 px of room.
    face.setTextX(34);
    face.setMarksRightMargin(4);
    QFont font;
    font.setPixelSize(12);
    face.setNameFont(font);
    face.setNameText(name);
    face.setPlaceText(name);
    QCOMPARE(face.nameText(), name);
    QCOMPARE(face.nameElided(), elided);
    QCOMPARE(face.placeElided(), elided);
    // There is one line for any non-empty name and none for the empty one.
    QCOMPARE(face.nameLineCount(), name.isEmpty() ? 0 : 1);
    if (!elided) {
        QCOMPARE(face.shownName(), shown);
    } else {
        // Shortened with an ellipsis to the room left of the marks, never
        // splitting a surrogate pair.
        QVERIFY(face.shownName().endsWith(QChar(0x2026)));
        // The elided text must fit textWidth, with one pixel of slack.
        QVERIFY(QFontMetricsF(font).horizontalAdvance(face.shownName()) <= face.textWidth() + 1);
        // With the ellipsis removed, what is left must be a prefix of the name that does not end
        // in a high surrogate, so no pair was split.
        const QString kept = face.shownName().chopped(1);
        QVERIFY(name.startsWith(kept));
        QVERIFY(kept.isEmpty() || !kept.back().isHighSurrogate());
        QVERIFY(face.shownPlace().endsWith(QChar(0x2026)));
    }
    QImage image(280, 35, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    face.paint(&painter);
    painter.end();
    // Drawn from textX on, and nowhere right of its room.
    QCOMPARE(inkColumns(image, 0, 34), 0);
    QCOMPARE(inkColumns(image, int(std::ceil(34 + face.textWidth())) + 1, 280), 0);
    // Ink is expected only when the name has visible characters once trimmed.
    QCOMPARE(inkColumns(image, 34, 280) > 0, !name.trimmed().isEmpty());
}

// The lines reach from textX up to the marks, with the spacing between; a
// label without its glyph keeps the glyph's gap as well.
void TestQmlItems::rowFaceLinesRoom_data()
{
    QTest::addColumn<QString>("glyph");
    QTest::addColumn<QString>("label");
    QTest::addColumn<qreal>("textX");
    QTest::addColumn<qreal>("gap");

    // The expected gap is 4, or 8 for a label with no glyph, and the room is marksX - gap - textX.
    QTest::newRow("glyph and label") << QStringLiteral("\u260E") << QStringLiteral("In Chat") << 34.0 << 4.0;
    QTest::newRow("glyph only") << QStringLiteral("\u2715") << QString() << 34.0 << 4.0;
    QTest::newRow("label only") << QString() << QStringLiteral("In Chat") << 34.0 << 8.0;
    // With no marks, textX 56 leaves 276 - 4 - 56 = 216 px.
    QTest::newRow("no marks") << QString() << QString() << 56.0 << 4.0;
}

void TestQmlItems::rowFaceLinesRoom()
{
    QFETCH(QString, glyph);
    QFETCH(QString, label);
    QFETCH(qreal, textX);
    QFETCH(qreal, gap);
    ListRowFace face;
    face.setSize(QSizeF(280, 35));
    face.setMarksRightMargin(4);
    face.setTextX(textX);
    face.setGlyph(glyph);
    face.setLabel(label);
    QCOMPARE(face.textWidth(), face.marksX() - gap - textX);
    // A narrower row shortens the lines; none at all leaves no room.
    face.setWidth(60);
    // At width 60 the room may turn negative, so it is clamped to 0.
    QCOMPARE(face.textWidth(), qMax<qreal>(0, face.marksX() - gap - textX));
    face.setNameText(QStringLiteral("Person"));
    // At width 10 no room is left: the shown name is empty, yet it counts as elided.
    face.setWidth(10);
    QCOMPARE(face.textWidth(), 0.0);
    QCOMPARE(face.shownName(), QString());
    QVERIFY(face.nameElided());
}

// Right to left text is laid out as such and kept to the right of its room,
// as a text item aligns it; left to right text starts at textX.
void TestQmlItems::rowFaceRightToLeft_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("rightToLeft");

    // Hebrew, and a text that starts in Arabic, read right to left; a Latin start makes the whole
    // line left to right.
    QTest::newRow("Hebrew") << QStringLiteral("\u05D0\u05D1\u05D2") << true;
    QTest::newRow("Arabic then Latin") << QStringLiteral("\u0645\u0631\u062D\u0628\u0627 abc") << true;
    QTest::newRow("Latin then Hebrew") << QStringLiteral("abc \u05D0\u05D1") << false;
}

void TestQmlItems::rowFaceRightToLeft()
{
    QFETCH(QString, name);
    QFETCH(bool, rightToLeft);
    ListRowFace face;
    face.setSize(QSizeF(280, 35));
    face.setTextX(34);
    face.setMarksRightMargin(4);
    QFont font;
    font.setPixelSize(12);
    face.setNameFont(font);
    face.setNameText(name);
    QVERIFY(!face.nameElided());
    QImage image(280, 35, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    face.paint(&painter);
    painter.end();
    // The 238 px room is split at its middle. These short names fit in half of it, so aligned text
    // inks only one side.
    const int middle = int(34 + face.textWidth() / 2);
    QCOMPARE(inkColumns(image, 34, middle) > 0, !rightToLeft);
    QCOMPARE(inkColumns(image, middle, 280) > 0, rightToLeft);
}

// The row's colours: the fill, a marked row's colour over it, the picture's
// frame with the picture inside, the divider along the bottom.
void TestQmlItems::rowFacePaint()
{
    // A solid green 80 x 80 PNG, written to a temporary folder, serves as the picture.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("picture.png"));
    QImage source(80, 80, QImage::Format_ARGB32);
    source.fill(QColor(0, 200, 0));
    QVERIFY(source.save(file));

    ListRowFace face;
    face.setSize(QSizeF(200, 35));
    face.setFillColor(Qt::white);
    // A white fill makes the row paint opaquely.
    QVERIFY(face.opaquePainting());
    face.setFrameColor(QColor(100, 100, 100));
    face.setPicture(QUrl::fromLocalFile(file));
    face.setDividerColor(QColor(0, 0, 200));
    auto paint = [&face]() {
        QImage image(200, 35, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        QPainter painter(&image);
        face.paint(&painter);
        painter.end();
        return image;
    };
    QImage image = paint();
    // (150, 2) is the fill; (4, 4) and (29, 29) are the frame's corners; (5, 5) and (28, 28) are
    // the picture inside. (150, 34), on the bottom row, is still the fill while the divider is
    // off.
    QCOMPARE(image.pixelColor(150, 2), QColor(Qt::white));
    QCOMPARE(image.pixelColor(4, 4), QColor(100, 100, 100));
    QCOMPARE(image.pixelColor(29, 29), QColor(100, 100, 100));
    QCOMPARE(image.pixelColor(5, 5), QColor(0, 200, 0));
    QCOMPARE(image.pixelColor(28, 28), QColor(0, 200, 0));
    QCOMPARE(image.pixelColor(150, 34), QColor(Qt::white));

    face.setDivider(true);
    // Red at alpha 128 over white: red stays 255 and green becomes 255 * (1 - 128 / 255), about
    // 127.
    face.setBackgroundColor(QColor(255, 0, 0, 128));
    image = paint();
    QCOMPARE(image.pixelColor(150, 34), QColor(0, 0, 200));
    // Half red over the white fill.
    const QColor marked = image.pixelColor(150, 2);
    QCOMPARE(marked.red(), 255);
    QVERIFY(qAbs(marked.green() - 127) <= 2);

    // Without a picture the frame stays; a transparent fill paints nothing under the row.
    face.setPicture(QUrl());
    face.setFillColor(Qt::transparent);
    QVERIFY(!face.opaquePainting());
    face.setBackgroundColor(Qt::transparent);
    image = paint();
    QCOMPARE(image.pixelColor(16, 16), QColor(100, 100, 100));
    // With a transparent fill and background, the black canvas shows through at (150, 2).
    QCOMPARE(image.pixelColor(150, 2), QColor(Qt::black));
}

// A picture that cannot be read is said in the log; the row shows its
// frame and the rest as before.
void TestQmlItems::rowFacePictureUnreadable()
{
    // A file with bytes that are not an image and a missing file each log one "cannot be read"
    // warning.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("broken.png"));
    QFile broken(file);
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture at all");
    broken.close();

    LogCapture log;
    ListRowFace face;
    face.setSize(QSizeF(200, 35));
    face.setFrameColor(QColor(100, 100, 100));
    face.setPicture(QUrl::fromLocalFile(file));
    QCOMPARE(log.count(Hyl::Core::Logging::ApacheLogger::EWarning, QStringLiteral("cannot be read")), 1);
    face.setPicture(QUrl::fromLocalFile(dir.filePath(QStringLiteral("missing.png"))));
    QCOMPARE(log.count(Hyl::Core::Logging::ApacheLogger::EWarning, QStringLiteral("cannot be read")), 2);
    QImage image(200, 35, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    face.paint(&painter);
    painter.end();
    // The frame still paints where the picture would be.
    QCOMPARE(image.pixelColor(16, 16), QColor(100, 100, 100));
}

// A change of the marks (a participant muted) lays out the lines again only
// when it changes their room.
void TestQmlItems::rowFaceMarksLeaveLinesAlone()
{
    // The glyph swap emits layoutChanged only. The label change from "In Chat" to "In Share" emits
    // textsChanged once, and the name still shows unshortened.
    ListRowFace face;
    face.setSize(QSizeF(280, 35));
    face.setMarksRightMargin(4);
    face.setTextX(34);
    face.setNameText(QStringLiteral("Person 3 Example"));
    face.setGlyph(QStringLiteral("\u260E"));
    face.setLabel(QStringLiteral("In Chat"));
    QSignalSpy texts(&face, &ListRowFace::textsChanged);
    QSignalSpy layout(&face, &ListRowFace::layoutChanged);
    face.setGlyph(QStringLiteral("\u2715"));
    QCOMPARE(layout.count(), 1);
    QCOMPARE(texts.count(), 0);
    face.setLabel(QStringLiteral("In Share"));
    QCOMPARE(texts.count(), 1);
    QCOMPARE(face.shownName(), QStringLiteral("Person 3 Example"));
}

// The rows of a list share one look: a row takes its values when given it
// and whenever it changes, and stops following a look it no longer has.
void TestQmlItems::rowFaceTakesTheLook()
{
    // Properties are set by name, as a document would set them; the face copies each one when it
    // is given the look.
    ListRowLook look;
    QFont font;
    font.setPixelSize(17);
    look.setProperty("fillColor", QColor(Qt::white));
    look.setProperty("frameColor", QColor(1, 2, 3));
    look.setProperty("nameColor", QColor(4, 5, 6));
    look.setProperty("nameFont", font);
    look.setProperty("placeColor", QColor(7, 8, 9));
    look.setProperty("glyphColor", QColor(10, 11, 12));
    look.setProperty("labelColor", QColor(13, 14, 15));
    look.setProperty("dividerColor", QColor(16, 17, 18));
    ListRowFace face;
    face.setSize(QSizeF(200, 35));
    face.setLook(&look);
    QCOMPARE(face.fillColor(), QColor(Qt::white));
    QVERIFY(face.opaquePainting());
    QCOMPARE(face.frameColor(), QColor(1, 2, 3));
    QCOMPARE(face.nameColor(), QColor(4, 5, 6));
    QCOMPARE(face.nameFont().pixelSize(), 17);
    QCOMPARE(face.placeColor(), QColor(7, 8, 9));
    QCOMPARE(face.glyphColor(), QColor(10, 11, 12));
    QCOMPARE(face.labelColor(), QColor(13, 14, 15));
    QCOMPARE(face.dividerColor(), QColor(16, 17, 18));

    // While the face holds the look, the look's changes reach it. After setLook(nullptr) they no
    // longer do, and the face keeps the last value.
    look.setProperty("nameColor", QColor(40, 50, 60));
    QCOMPARE(face.nameColor(), QColor(40, 50, 60));
    face.setLook(nullptr);
    look.setProperty("nameColor", QColor(70, 80, 90));
    QCOMPARE(face.nameColor(), QColor(40, 50, 60));
    {
        // A look that goes away leaves the row as it was.
        ListRowLook shortLived;
        shortLived.setProperty("placeColor", QColor(1, 1, 1));
        face.setLook(&shortLived);
    }
    // Destroying the look clears the face's pointer but leaves the values taken from it.
    QCOMPARE(face.look(), nullptr);
    QCOMPARE(face.placeColor(), QColor(1, 1, 1));
}

// A row makes the parts it wants from their documents, with itself as
// their row and parent, and lets them go when it no longer wants them; a
// part that cannot be made is said in the log and the row goes on.
void TestQmlItems::rowFaceMakesWantedParts()
{
    // Part.qml names itself after the row it is given, which proves the row was set. Broken.qml
    // cannot compile. The third entry uses Part.qml again.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    auto write = [&dir](const QString& name, const QByteArray& text) {
        QFile file(dir.filePath(name));
        return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
    };
    QVERIFY(write(QStringLiteral("Part.qml"), "import QtQuick 2.15\nItem { property Item row: null; "
                                              "objectName: row ? \"madeFor\" + row.objectName : \"\" }\n"));
    QVERIFY(write(QStringLiteral("Broken.qml"), "import QtQuick 2.15\nItem { this is not a document }\n"));
    QVERIFY(write(QStringLiteral("Row.qml"), "import QtQuick 2.15\nimport Kavrel 1.0\n"
                                             "ListRowFace { objectName: \"row\"; width: 200; height: 35\n"
                                             "partDocuments: [\"Part.qml\", \"Broken.qml\", \"Part.qml\"] }\n"));
    QQmlEngine engine;
    QQmlComponent component(&engine, QUrl::fromLocalFile(dir.filePath(QStringLiteral("Row.qml"))));
    std::unique_ptr<QObject> made(component.create());
    QVERIFY2(made, qPrintable(component.errorString()));
    auto* face = qobject_cast<ListRowFace*>(made.get());
    QVERIFY(face);
    QCOMPARE(face->part(0), nullptr);

    // wantedParts is a bit mask over partDocuments: 1 | 4 asks for parts 0 and 2.
    face->setWantedParts(1 | 4);
    QPointer<QObject> first = face->part(0);
    QVERIFY(first);
    QCOMPARE(first->objectName(), QStringLiteral("madeForrow"));
    QCOMPARE(qobject_cast<QQuickItem*>(first.data())->parentItem(), face);
    QVERIFY(face->part(2));
    QCOMPARE(face->part(1), nullptr);

    LogCapture log;
    // 1 | 2 keeps part 0 as the same object and drops part 2. It also tries part 1, whose broken
    // document logs one warning and gives null.
    face->setWantedParts(1 | 2);
    QCOMPARE(face->part(0), first.data());
    QCOMPARE(face->part(1), nullptr);
    QCOMPARE(face->part(2), nullptr);
    QCOMPARE(log.count(Hyl::Core::Logging::ApacheLogger::EWarning, QStringLiteral("cannot be made")), 1);

    // Let go later, not at once.
    face->setWantedParts(0);
    // part(0) is null at once, while the QPointer stays set until the deletion runs in the event
    // loop.
    QCOMPARE(face->part(0), nullptr);
    QVERIFY(first);
    QTRY_VERIFY(!first);
    // Bits beyond the documents are no parts at all.
    face->setWantedParts(1 << 20);
    // Bit 20 lies beyond the three documents and makes nothing.
    QCOMPARE(face->part(20), nullptr);
}

void TestQmlItems::toolTipDuration_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("displayTime");
    QTest::addColumn<int>("expected");

    // 10000 ms covers up to 100 characters, plus 40 ms for each character beyond: 101 gives 10040,
    // and 150 gives 10000 + 50 * 40 = 12000. A positive display time replaces the computed value;
    // a negative one is ignored.
    QTest::newRow("150 characters") << 150 << 0 << 12000;
    QTest::newRow("101 characters") << 101 << 0 << 10040;
    QTest::newRow("100 characters") << 100 << 0 << 10000;
    QTest::newRow("empty") << 0 << 0 << 10000;
    QTest::newRow("own time") << 150 << 3000 << 3000;
    QTest::newRow("negative time") << 150 << -5 << 12000;
}

void TestQmlItems::toolTipDuration()
{
    QFETCH(int, length);
    QFETCH(int, displayTime);
    QFETCH(int, expected);
    QCOMPARE(QmlToolTip::displayDuration(QString(length, QLatin1Char('x')), displayTime), expected);
}

void TestQmlItems::toolTipPosition_data()
{
    QTest::addColumn<QPoint>("cursor");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QSize>("view");
    QTest::addColumn<QPoint>("expected");

    // The tip goes at cursor + (2, 21). If it would pass an edge, it moves to the cursor's other
    // side, at cursor - width - 2 or cursor - height - 21: 1250 gives 1198 and 790 gives 749.
    const QRect screen(0, 0, 1280, 800);
    QTest::newRow("middle") << QPoint(100, 100) << screen << QSize(50, 20) << QPoint(102, 121);
    QTest::newRow("right edge") << QPoint(1250, 100) << screen << QSize(50, 20) << QPoint(1198, 121);
    QTest::newRow("bottom edge") << QPoint(100, 790) << screen << QSize(50, 20) << QPoint(102, 749);
    QTest::newRow("corner") << QPoint(1279, 799) << screen << QSize(50, 20) << QPoint(1227, 758);
    // The tip ends exactly at 1280 and 800, the available rectangle's far edges, and still counts
    // as fitting.
    QTest::newRow("just fits") << QPoint(1228, 759) << screen << QSize(50, 20) << QPoint(1230, 780);
    const QRect second(1280, 0, 1024, 768);
    QTest::newRow("second screen") << QPoint(1300, 10) << second << QSize(50, 20) << QPoint(1302, 31);
    // On the second screen the right edge is 1280 + 1024 = 2304. 2292 + 50 passes it, so the tip
    // goes to 2290 - 52 = 2238.
    QTest::newRow("second screen right edge") << QPoint(2290, 10) << second << QSize(50, 20) << QPoint(2238, 31);
}

void TestQmlItems::toolTipPosition()
{
    QFETCH(QPoint, cursor);
    QFETCH(QRect, available);
    QFETCH(QSize, view);
    QFETCH(QPoint, expected);
    QCOMPARE(QmlToolTip::position(cursor, available, view), expected);
}

void TestQmlItems::toolTipShowAndHide()
{
    QmlToolTip tip;
    // The view is a tool-tip window and stays hidden until the show timer fires.
    QVERIFY(tip.view()->windowFlags() & Qt::ToolTip);
    QVERIFY(!tip.view()->isVisible());

    // The text is set at once, but the tip shows only when a single-shot timer of the given delay,
    // 200 ms, runs out.
    tip.showToolTip(QStringLiteral("hello"), 200, 0);
    QCOMPARE(tip.view()->text(), QStringLiteral("hello"));
    QVERIFY(tip.showTimer()->isActive());
    QVERIFY(tip.showTimer()->isSingleShot());
    QCOMPARE(tip.showTimer()->interval(), 200);
    QVERIFY(!tip.view()->isVisible());

    QCursor::setPos(QPoint(300, 300));
    // The timeout slot is invoked directly instead of waiting. The position is then computed
    // against the available geometry of the cursor's screen.
    QVERIFY(QMetaObject::invokeMethod(&tip, "showTimerTimeout"));
    QVERIFY(tip.view()->isVisible());
    QVERIFY(tip.hideTimer()->isActive());
    // A five-character tip gets the 10000 ms minimum.
    QCOMPARE(tip.hideTimer()->interval(), 10000);
    const QPoint cursor = QCursor::pos();
    QScreen* screen = QGuiApplication::screenAt(cursor);
    QVERIFY(screen);
    QCOMPARE(tip.view()->pos(), QmlToolTip::position(cursor, screen->availableGeometry(), tip.view()->size()));

    tip.hideToolTip();
    QVERIFY(!tip.view()->isVisible());
    QVERIFY(!tip.showTimer()->isActive());
    QVERIFY(!tip.hideTimer()->isActive());
    // When hidden, the view is parked at (-10000, -10000) with both timers stopped.
    QCOMPARE(tip.view()->pos(), QPoint(-10000, -10000));

    // The one-argument form waits half a second; a display time of its own counts.
    tip.showToolTip(QString(150, QLatin1Char('y')));
    QCOMPARE(tip.showTimer()->interval(), 500);
    QVERIFY(QMetaObject::invokeMethod(&tip, "showTimerTimeout"));
    // 150 characters give 12000 ms, as in toolTipDuration.
    QCOMPARE(tip.hideTimer()->interval(), 12000);
    tip.showToolTip(QStringLiteral("short"), 10, 700);
    QCOMPARE(tip.displayTime(), 700);
    QVERIFY(QMetaObject::invokeMethod(&tip, "showTimerTimeout"));
    QCOMPARE(tip.hideTimer()->interval(), 700);

    // The hide timer ends the show by itself.
    QVERIFY(QMetaObject::invokeMethod(&tip, "hideTimerTimeout"));
    QVERIFY(!tip.view()->isVisible());
}

void TestQmlItems::toolTipEmptyTextCancelsPendingShow()
{
    QmlToolTip tip;
    // An empty text stops the pending show and clears the view's text.
    tip.showToolTip(QStringLiteral("soon"), 50);
    QVERIFY(tip.showTimer()->isActive());
    tip.showToolTip(QString());
    QVERIFY(!tip.showTimer()->isActive());
    QVERIFY(!tip.view()->isVisible());
    QCOMPARE(tip.view()->text(), QString());

    // An empty text also hides a tip on show.
    tip.showToolTip(QStringLiteral("now"), 0);
    QVERIFY(QMetaObject::invokeMethod(&tip, "showTimerTimeout"));
    QVERIFY(tip.view()->isVisible());
    tip.showToolTip(QString(), 0);
    QVERIFY(!tip.view()->isVisible());
}

void TestQmlItems::toolTipShowKeepsRunningHideTimer()
{
    QmlToolTip tip;
    tip.showToolTip(QStringLiteral("first"), 0, 5000);
    QVERIFY(QMetaObject::invokeMethod(&tip, "showTimerTimeout"));
    const QPoint shownAt = tip.view()->pos();
    QVERIFY(tip.hideTimer()->isActive());

    // Asking again restarts the delay, keeps the place and leaves the hide timer running.
    tip.showToolTip(QStringLiteral("second"), 400);
    QVERIFY(tip.hideTimer()->isActive());
    QVERIFY(tip.showTimer()->isActive());
    QCOMPARE(tip.view()->pos(), shownAt);
    QCOMPARE(tip.view()->text(), QStringLiteral("second"));

    // The hide timer firing first hides the tip and cancels the pending show.
    QVERIFY(QMetaObject::invokeMethod(&tip, "hideTimerTimeout"));
    QVERIFY(!tip.view()->isVisible());
    QVERIFY(!tip.showTimer()->isActive());
}

void TestQmlItems::toolTipContent()
{
    // The label is plain text, and the root measures the label plus 10 horizontally and 4
    // vertically. On show, the view takes the root's size.
    QmlToolTip tip;
    ToolTipView* view = tip.view();
    QCOMPARE(view->status(), QQuickWidget::Ready);
    QCOMPARE(view->resizeMode(), QQuickWidget::SizeViewToRootObject);
    tip.showToolTip(QStringLiteral("Some tip text"), 0);
    QQuickItem* root = view->rootObject();
    QVERIFY(root);
    auto* label = root->findChild<QQuickItem*>(QStringLiteral("label"));
    QVERIFY(label);
    QCOMPARE(label->property("text").toString(), QStringLiteral("Some tip text"));
    QCOMPARE(label->property("textFormat").toInt(), 0); // Text.PlainText
    QCOMPARE(root->width(), label->implicitWidth() + 10);
    QCOMPARE(root->height(), label->implicitHeight() + 4);
    QCOMPARE(label->property("color").value<QColor>(), m_Style->color("whiteText"));

    QVERIFY(QMetaObject::invokeMethod(&tip, "showTimerTimeout"));
    QCOMPARE(view->size(), QSize(int(root->width()), int(root->height())));
    const QImage image = view->grabFramebuffer();
    const QColor corner = image.pixelColor(1, 1);
    // The theme's black plate at 80 % opacity.
    QVERIFY2(corner.red() < 20 && corner.green() < 20 && corner.blue() < 20, qPrintable(corner.name()));
    // 80 % of 255 is 204, allowed within 2.
    QVERIFY2(qAbs(corner.alpha() - 204) <= 2, qPrintable(QString::number(corner.alpha())));
}

void TestQmlItems::toolTipWindowMadeOnFirstShow()
{
    // Hiding, or asking for an empty tip, makes no window.
    QmlToolTip tip;
    // No view exists until a tip with text is asked for.
    QVERIFY(!tip.hasView());
    tip.hideToolTip();
    tip.showToolTip(QString(), 0);
    QVERIFY(!tip.hasView());
    QVERIFY(!tip.showTimer()->isActive());

    // The first tip asked for makes it, with its document and text.
    tip.showToolTip(QStringLiteral("first tip"), 100);
    QVERIFY(tip.hasView());
    ToolTipView* view = tip.view();
    QCOMPARE(view->status(), QQuickWidget::Ready);
    QCOMPARE(view->text(), QStringLiteral("first tip"));
    QVERIFY(!view->isVisible());
    QVERIFY(QMetaObject::invokeMethod(&tip, "showTimerTimeout"));
    QVERIFY(view->isVisible());

    // The same window serves the next tips.
    tip.showToolTip(QStringLiteral("second tip"), 0);
    QCOMPARE(tip.view(), view);
    QCOMPARE(view->text(), QStringLiteral("second tip"));
}

// Given the theme, a look's named colours are the theme's and its sized
// fonts the theme's family; both follow the theme, and the rows follow the
// look. A colour without a name (or with a name the theme lacks) stays as set.
void TestQmlItems::rowLookReadsTheTheme()
{
    // nameColor and placeColor are set directly. placeColorName names a colour the theme lacks, so
    // placeColor keeps (4, 5, 6).
    ListRowLook look;
    look.setProperty("nameColor", QColor(1, 2, 3));
    look.setProperty("placeColor", QColor(4, 5, 6));
    look.setProperty("fillColorName", QStringLiteral("whiteBackground"));
    look.setProperty("placeColorName", QStringLiteral("noSuchColourName"));
    look.setProperty("selectedColorName", QStringLiteral("lightActiveBackground"));
    look.setProperty("nameFontSize", 12);
    // Without the theme, the names and sizes mean nothing.
    QCOMPARE(look.fillColor(), QColor(Qt::transparent));
    // Only a Style object is taken as the theme; the named colours and the font size are resolved
    // against it from then on.
    look.setProperty("theme", QVariant::fromValue<QObject*>(m_Style));
    QCOMPARE(look.theme(), m_Style);
    QCOMPARE(look.fillColor(), m_Style->color(QStringLiteral("whiteBackground")));
    QCOMPARE(look.nameColor(), QColor(1, 2, 3));
    QCOMPARE(look.placeColor(), QColor(4, 5, 6));
    QCOMPARE(look.nameFont().family(), m_Style->fontFamily().toString());
    QCOMPARE(look.nameFont().pixelSize(), 12);
    const QColor selected = m_Style->color(QStringLiteral("lightActiveBackground"));
    QCOMPARE(look.selectedColor(), selected);
    // The selected-and-hovered colour keeps hue and value and doubles saturation, capped at 255.
    QCOMPARE(look.selectedHoveredColor().hsvHue(), selected.hsvHue());
    QCOMPARE(look.selectedHoveredColor().hsvSaturation(), qMin(255, selected.hsvSaturation() * 2));
    QCOMPARE(look.selectedHoveredColor().value(), selected.value());

    ListRowFace face;
    face.setSize(QSizeF(200, 35));
    face.setLook(&look);
    QCOMPARE(face.fillColor(), m_Style->color(QStringLiteral("whiteBackground")));
    // A theme colour change flows through the look to the face.
    m_Style->setColor(QStringLiteral("whiteBackground"), QStringLiteral("#102030"));
    QCOMPARE(look.fillColor(), QColor(0x10, 0x20, 0x30));
    QCOMPARE(face.fillColor(), QColor(0x10, 0x20, 0x30));
    m_Style->setDefaults();
    QCOMPARE(face.fillColor(), m_Style->color(QStringLiteral("whiteBackground")));
    // Any other object is no theme.
    look.setProperty("theme", QVariant::fromValue<QObject*>(&face));
    // Any other object is refused as the theme: the look has none, and the face's fill goes back
    // to transparent.
    QCOMPARE(look.theme(), nullptr);
    QCOMPARE(face.fillColor(), QColor(Qt::transparent));
}

// A selected or hovered row paints the look's colour for it (twice as
// saturated when both), under a background colour of its own.
void TestQmlItems::rowFaceSelectedAndHovered()
{
    // The look sets only the fill and the selected colour. The checks below read one pixel of the
    // painted row after each change of selection, hover or background.
    ListRowLook look;
    look.setProperty("fillColor", QColor(Qt::white));
    look.setProperty("selectedColor", QColor::fromHsv(200, 60, 250));
    ListRowFace face;
    face.setSize(QSizeF(200, 35));
    face.setLook(&look);
    auto colourAt = [&face]() {
        QImage image(200, 35, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        QPainter painter(&image);
        face.paint(&painter);
        painter.end();
        return image.pixelColor(150, 10).rgba();
    };
    QSignalSpy marks(&face, &ListRowFace::markChanged);
    QCOMPARE(colourAt(), QColor(Qt::white).rgba());
    face.setSelected(true);
    QCOMPARE(colourAt(), QColor::fromHsv(200, 60, 250).rgba());
    face.setHovered(true);
    // Selected and hovered together double the saturation, from 60 to 120.
    QCOMPARE(colourAt(), QColor::fromHsv(200, 120, 250).rgba());
    face.setSelected(false);
    QCOMPARE(colourAt(), QColor::fromHsv(200, 60, 250).rgba());
    // markChanged fires once for each change of selected or hovered: three so far.
    QCOMPARE(marks.count(), 3);
    face.setBackgroundColor(QColor(255, 0, 0));
    // The row's own background colour covers the mark. Once it is transparent again and the hover
    // is cleared, the fill shows.
    QCOMPARE(colourAt(), QColor(255, 0, 0).rgba());
    face.setBackgroundColor(Qt::transparent);
    face.setHovered(false);
    QCOMPARE(colourAt(), QColor(Qt::white).rgba());
}

namespace {

// The texts a participants list gives its rows' look, in their order.
QStringList participantLookTexts()
{
    // The row picks these texts by position. "%1 Participant" is completed with "Unmute" or "Mute"
    // to make the call tip.
    return {QStringLiteral("pending chat"),
            QStringLiteral("owner"),
            QStringLiteral("moderator"),
            QStringLiteral("participant"),
            QStringLiteral("pending call"),
            QStringLiteral("In Chat"),
            QStringLiteral("In Share"),
            QStringLiteral("%1 Participant"),
            QStringLiteral("Unmute"),
            QStringLiteral("Mute"),
            QStringLiteral("Muted Participant"),
            QStringLiteral("In Call"),
            QStringLiteral("Contact Added")};
}

} // namespace

void TestQmlItems::participantRowTexts_data()
{
    using P = Vyx::Data::CommsSessionParticipant;
    QTest::addColumn<int>("affiliation");
    QTest::addColumn<int>("callRole");
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("muted");
    QTest::addColumn<bool>("talking");
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("glyph");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("mayMute");
    QTest::addColumn<QString>("tip");
    const int both = P::Chat | P::Call;
    QTest::newRow("owner in both") << int(P::Owner) << 0 << both << false << false << "owner"
                                   << "\u260E"
                                   << "In Chat" << false << "In Call";
    QTest::newRow("moderator muted") << int(P::Administrator) << 0 << both << true << false << "moderator"
                                     << "\u2715"
                                     << "In Chat" << true << "Unmute Participant";
    QTest::newRow("member talking") << int(P::Member) << 0 << both << false << true << "participant"
                                    << "\u25C9"
                                    << "In Chat" << true << "Mute Participant";
    // Muted without the right to mute: no chat label, since the participant is not in the chat,
    // and the tip reads "Muted Participant".
    QTest::newRow("muted, may not mute") << int(P::Member) << 0 << int(P::Call) << true << false << "participant"
                                         << "\u2715"
                                         << "" << false << "Muted Participant";
    QTest::newRow("guest in the share") << int(P::Guest) << 0 << int(P::Chat | P::Webcollab) << false << false
                                        << "participant"
                                        << ""
                                        << "In Share" << true << "";
    QTest::newRow("pending guest") << int(P::GuestPending) << 0 << both << false << false << "pending chat"
                                   << ""
                                   << "" << true << "";
    QTest::newRow("declined guest") << int(P::GuestDeclined) << 0 << int(P::Chat) << false << false << "pending chat"
                                    << ""
                                    << "In Chat" << false << "";
    // With no chat affiliation, the call role picks the place text.
    QTest::newRow("call only, pending") << 0 << int(P::RolePending) << int(P::Call) << false << false << "pending call"
                                        << "\u260E"
                                        << "" << false << "In Call";
    QTest::newRow("call only, moderator") << 0 << int(P::RoleModerator) << int(P::Call) << false << false << "moderator"
                                          << "\u260E"
                                          << "" << false << "In Call";
    QTest::newRow("call only, participant")
        << 0 << int(P::RoleParticipant) << int(P::Call) << false << false << "participant"
        << "\u260E"
        << "" << false << "In Call";
    QTest::newRow("nothing") << 0 << 0 << 0 << false << false << "participant"
                             << ""
                             << "" << false << "";
    // An unknown affiliation falls back to "participant".
    QTest::newRow("unknown affiliation") << 99 << 0 << int(P::Chat) << false << false << "participant"
                                         << ""
                                         << "In Chat" << false << "";
}

// A participant's row works out its place, call glyph, chat state and the
// call button's tip from its participant and the look's texts.
void TestQmlItems::participantRowTexts()
{
    QFETCH(int, affiliation);
    QFETCH(int, callRole);
    QFETCH(int, state);
    QFETCH(bool, muted);
    QFETCH(bool, talking);
    QFETCH(bool, mayMute);
    Vyx::Data::CommsSessionParticipants list;
    const int at = list.add(QStringLiteral("room@conference.demo.tavo/bob"), QStringLiteral("Bob Example"), -1);
    Vyx::Data::CommsSessionParticipant* participant = list.participant(at);
    QVERIFY(participant);
    participant->setChatAffiliation(affiliation);
    participant->setCallRole(callRole);
    participant->setState(state);
    participant->setMuted(muted);
    participant->setActiveTalker(talking);
    ListRowLook look;
    look.setProperty("texts", participantLookTexts());
    QObject common;
    // mayMute comes from the shared object, not from the look.
    common.setProperty("mayMute", mayMute);
    ParticipantRowFace row;
    row.setSize(QSizeF(280, 35));
    row.setLook(&look);
    row.setCommon(&common);
    row.setParticipant(participant);
    QCOMPARE(row.nameText(), QStringLiteral("Bob Example"));
    QTEST(row.placeText(), "place");
    QTEST(row.glyph(), "glyph");
    QTEST(row.label(), "label");
    QTEST(row.callTip(), "tip");
    QCOMPARE(row.isGuest(), affiliation == Vyx::Data::CommsSessionParticipant::Guest
                                || affiliation == Vyx::Data::CommsSessionParticipant::GuestPending);
    // The texts follow the look (a language change).
    QStringList renamed = participantLookTexts();
    // Every look text is wrapped in angle brackets, to check that the row reads the texts again
    // when the look changes.
    for (QString& text : renamed)
        text = QStringLiteral("<") + text + QStringLiteral(">");
    look.setProperty("texts", renamed);
    QCOMPARE(row.placeText().isEmpty(), false);
    QVERIFY(row.placeText().startsWith(QLatin1Char('<')));
}

// The row follows its participant's changes (a mute change is one glyph),
// shows "Contact Added" only for a contact, and a participant that goes
// leaves the row empty.
void TestQmlItems::participantRowFollowsItsParticipant()
{
    using P = Vyx::Data::CommsSessionParticipant;
    auto list = std::make_unique<Vyx::Data::CommsSessionParticipants>();
    const int at = list->add(QStringLiteral("room@conference.demo.tavo/carol"), QStringLiteral("Carol"), -1);
    P* participant = list->participant(at);
    participant->setChatAffiliation(P::Member);
    participant->setState(P::Chat | P::Call);
    ListRowLook look;
    look.setProperty("texts", participantLookTexts());
    ParticipantRowFace row;
    row.setSize(QSizeF(280, 35));
    row.setLook(&look);
    QSignalSpy stateSpy(&row, &ParticipantRowFace::stateChanged);
    row.setParticipant(participant);
    QCOMPARE(row.participantObject(), participant);
    QCOMPARE(row.glyph(), QStringLiteral("\u260E"));
    QVERIFY(row.inCall());
    participant->setMuted(true);
    QCOMPARE(row.glyph(), QStringLiteral("\u2715"));
    QVERIFY(row.muted());
    participant->setActiveTalker(true);
    QCOMPARE(row.glyph(), QStringLiteral("\u25C9"));
    participant->setChatAffiliation(P::Administrator);
    QCOMPARE(row.placeText(), QStringLiteral("moderator"));
    participant->setState(P::Call);
    QCOMPARE(row.label(), QString());
    // Taking the participant, then each of its four changes.
    QCOMPARE(stateSpy.count(), 5);
    // Without a contact there is nothing to say of an added one.
    row.setAdded(true);
    QCOMPARE(row.placeText(), QStringLiteral("moderator"));
    row.setAdded(false);
    // Any other object is no participant.
    QObject other;
    // A plain QObject is no participant, so the row clears.
    row.setParticipant(&other);
    QCOMPARE(row.participantObject(), nullptr);
    QCOMPARE(row.nameText(), QString());
    row.setParticipant(participant);
    QCOMPARE(row.nameText(), QStringLiteral("Carol"));
    // Destroying the list deletes the participant; the row notices and empties.
    list.reset();
    QCOMPARE(row.participantObject(), nullptr);
    QCOMPARE(row.nameText(), QString());
    QCOMPARE(row.glyph(), QString());
}

void TestQmlItems::participantRowHostileNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("markup") << QStringLiteral("<b>Bold</b> <img src=x> &amp;");
    QTest::newRow("control characters") << QStringLiteral("Ann\nBee\tCee\rDee\u0007");
    QTest::newRow("bidirectional") << QStringLiteral("\u202EevilName\u202C \u05E9\u05DC\u05D5\u05DD");
    QTest::newRow("10,000 characters") << QString(10000, QLatin1Char('x'));
    QTest::newRow("empty") << QString();
}

// A participant's name from outside shows as plain text on one elided line.
void TestQmlItems::participantRowHostileNames()
{
    // The shown name never grows beyond the name (one character is allowed for an empty name) and
    // holds no newline or tab.
    QFETCH(QString, name);
    Vyx::Data::CommsSessionParticipants list;
    const int at = list.add(QStringLiteral("room@conference.demo.tavo/x"), name, -1);
    ListRowLook look;
    look.setProperty("texts", participantLookTexts());
    ParticipantRowFace row;
    row.setSize(QSizeF(280, 35));
    row.setLook(&look);
    row.setParticipant(list.participant(at));
    QCOMPARE(row.nameText(), name);
    QVERIFY(!row.shownName().contains(QLatin1Char('\n')));
    QVERIFY(!row.shownName().contains(QLatin1Char('\t')));
    QCOMPARE(row.nameLineCount(), name.isEmpty() ? 0 : 1);
    QVERIFY(row.shownName().size() <= qMax(1, name.size()));
    // Over 1000 characters always elide in a 280 px row.
    if (name.size() > 1000)
        QVERIFY(row.nameElided());
    // Markup stays as typed.
    if (name.contains(QLatin1Char('<')))
        QVERIFY(row.shownName().contains(QLatin1String("<b>")));
}

// A row takes its look from the list's shared values and is selected while
// their selection handler has its index selected.
void TestQmlItems::participantRowTakesCommonValues()
{
    Vyx::Data::CommsSessionParticipants list;
    for (int i = 0; i < 3; ++i)
        list.add(QStringLiteral("room@conference.demo.tavo/p%1").arg(i), QStringLiteral("P%1").arg(i), -1);
    // The handler and its selection model are both parented to the list, so they go with it.
    auto* handler = new Utils::ParticipantSelectionHandler(&list, new QItemSelectionModel(&list, &list), &list);
    ListRowLook look;
    look.setProperty("texts", participantLookTexts());
    QObject common;
    common.setProperty("handler", QVariant::fromValue<QObject*>(handler));
    common.setProperty("look", QVariant::fromValue<QObject*>(&look));
    ParticipantRowFace row;
    row.setSize(QSizeF(280, 35));
    // The row reads the selection for this index from the handler found in common.
    row.setRowIndex(1);
    row.setCommon(&common);
    QCOMPARE(row.look(), &look);
    QVERIFY(!row.selected());
    // A plain select replaces the selection, so selecting row 2 unselects row 1; with Control, row
    // 1 becomes selected again.
    handler->select(1, 0);
    QVERIFY(row.selected());
    handler->select(2, 0);
    QVERIFY(!row.selected());
    handler->select(1, Qt::ControlModifier);
    QVERIFY(row.selected());
    row.setRowIndex(0);
    QVERIFY(!row.selected());
    // Without shared values the row keeps its look and is not selected.
    row.setCommon(nullptr);
    // Clearing common keeps the look already taken but drops the selection.
    QCOMPARE(row.look(), &look);
    QVERIFY(!row.selected());
}

QTEST_MAIN(TestQmlItems)
#include "tst_qml_items.moc"
