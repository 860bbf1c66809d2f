/*
 * Puts a combo box in a QQuickItem whose drawing is a QML skin loaded from ComboBoxSkin.qml, while
 * the item keeps the state. That state is the current row (a row number and a persistent index),
 * the edit text of an editable combo, and the open list with its highlight. Rows come from an item
 * model: the combo's own QStandardItemModel, filled by setItems and insertSeparator, or one handed
 * over by setModel. The model's signals keep the current row and the open list up to date. The
 * open list is a ComboPopupModel of source row numbers, either the whole list or only the
 * selectable rows that match typed text. Colours, fonts and sizes form a QVariantMap look built
 * from the application palette and, for the variant types, from theme style sheets parsed here;
 * the skin reaches this object as the context property "combo".
 */
#include "libqml/items/qml_combo_box.h"

#include "libqml/style/qml_style.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Settings.h>

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QSet>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QStandardItemModel>

namespace QML {

namespace {

const QString kSkinUrl = QStringLiteral("qrc:/items/ComboBoxSkin.qml");
const QString kSeparator = QStringLiteral("separator");

// A separator is a row whose AccessibleDescriptionRole holds kSeparator, as insertSeparator sets
// it.
bool isSeparatorIndex(const QModelIndex& index)
{
    return index.data(Qt::AccessibleDescriptionRole).toString() == kSeparator;
}

// One rule of a style sheet: its selector and its declarations in order.
struct CssRule
{
    QString selector;
    QList<QPair<QString, QString>> declarations;
};

// The rules of a Qt style sheet: comments dropped, blanks around selectors,
// properties and values trimmed, properties in lower case. Text outside
// braces and declarations without a colon are left out.
QList<CssRule> parseCss(QString css)
{
    // Comments out, each from "/*" to the first "*/" after it (one left
    // open stays). Plain string searches: the login window's combo reads its
    // rules before the first frame, and a regular expression there would
    // bring the expression compiler in for this alone.
    for (int start = css.indexOf(QLatin1String("/*")); start >= 0; start = css.indexOf(QLatin1String("/*"), start)) {
        const int end = css.indexOf(QLatin1String("*/"), start + 2);
        if (end < 0)
            break;
        css.remove(start, end + 2 - start);
    }
    QList<CssRule> rules;
    int from = 0;
    for (;;) {
        const int open = css.indexOf(QLatin1Char('{'), from);
        if (open < 0)
            break;
        int close = css.indexOf(QLatin1Char('}'), open + 1);
        // An unclosed rule runs to the end of the text.
        if (close < 0)
            close = css.size();
        CssRule rule;
        // The selector is all text between the previous rule's "}" and this "{", squeezed by
        // simplified() to single spaces. That is what lets rulePart compare against "
        // QAbstractItemView" with one space.
        rule.selector = css.mid(from, open - from).simplified();
        // For example, "{ Color : Red; ; x }" gives the one declaration ("color", "Red"): the
        // empty part and "x" have no colon, and values keep their case.
        const QStringList parts = css.mid(open + 1, close - open - 1).split(QLatin1Char(';'));
        for (const QString& part : parts) {
            const int colon = part.indexOf(QLatin1Char(':'));
            if (colon < 0)
                continue;
            const QString property = part.left(colon).trimmed().toLower();
            const QString value = part.mid(colon + 1).trimmed();
            if (!property.isEmpty())
                rule.declarations.append(qMakePair(property, value));
        }
        rules.append(rule);
        from = close + 1;
    }
    return rules;
}

enum class RulePart { Box, Focus, List, Arrow, OtherCombo, Unknown };

// What a selector styles: the combo itself ("QComboBox", "#name" or
// "QComboBox#name"), its ":focus" state, its list ("... QAbstractItemView")
// or its "::down-arrow"; a rule for another inner name is another combo's.
RulePart rulePart(const QString& selector, const QString& innerName)
{
    // [QComboBox][#name][:focus | ::down-arrow | " QAbstractItemView"], the
    // type or the name at least; a name of letters, digits and "_".
    QStringRef rest(&selector);
    // With innerName "filterCombo": "QComboBox#filterCombo QAbstractItemView" is List,
    // "#loginCombo::down-arrow" is OtherCombo, and "QComboBox:hover" and "QLineEdit" are Unknown.
    const bool typed = rest.startsWith(QLatin1String("QComboBox"));
    if (typed)
        rest = rest.mid(9);
    QStringRef name;
    if (rest.startsWith(QLatin1Char('#'))) {
        int end = 1;
        while (end < rest.size()) {
            const QChar c = rest.at(end);
            // Name characters are ASCII letters, ASCII digits and "_"; a "#" followed by none of
            // them makes the selector Unknown.
            if (!(c == QLatin1Char('_') || (c.unicode() < 128 && c.isLetterOrNumber())))
                break;
            ++end;
        }
        if (end == 1)
            return RulePart::Unknown;
        name = rest.mid(1, end - 1);
        rest = rest.mid(end);
    }
    if (!typed && name.isEmpty())
        return RulePart::Unknown;
    RulePart part = RulePart::Box;
    if (rest == QLatin1String(":focus"))
        part = RulePart::Focus;
    else if (rest == QLatin1String("::down-arrow"))
        part = RulePart::Arrow;
    else if (rest == QLatin1String(" QAbstractItemView"))
        part = RulePart::List;
    else if (!rest.isEmpty())
        return RulePart::Unknown;
    // The name is checked last, so another combo's rule with a state not known here is Unknown
    // rather than OtherCombo, and gets reported.
    if (!name.isEmpty() && name != innerName)
        return RulePart::OtherCombo;
    return part;
}

// A length in pixels ("2px", "2"); false for anything else.
bool pixels(const QString& text, int* value)
{
    QString number = text.trimmed();
    if (number.endsWith(QLatin1String("px")))
        number.chop(2);
    bool ok = false;
    const int parsed = number.toInt(&ok);
    // Only whole numbers from 0 to 100 pass: "2px" and "2" give 2, while "-1px", "101" and "1.5px"
    // fail and leave *value untouched.
    if (!ok || parsed < 0 || parsed > 100)
        return false;
    *value = parsed;
    return true;
}

bool applyLength(const QString& value, const QString& key, QVariantMap* look)
{
    int length = 0;
    if (!pixels(value, &length))
        return false;
    look->insert(key, length);
    return true;
}

// "1px solid #ccc": the width goes to "borderWidth", the colour to colorKey.
bool applyBorder(const QString& value, const QString& colorKey, QVariantMap* look)
{
    bool used = false;
    for (const QString& token : value.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        int width = 0;
        // The width is taken only for the box's own border; for "focusBorder" a "1px" token
        // matches nothing and is passed over. For example, "1px solid #ccc" with "border" sets
        // borderWidth to 1 and border to #ccc.
        if (colorKey == QLatin1String("border") && pixels(token, &width)) {
            look->insert(QStringLiteral("borderWidth"), width);
            used = true;
        } else if (token == QLatin1String("none")) {
            // "none" zeroes the width only for "border"; for another key it is just accepted.
            if (colorKey == QLatin1String("border"))
                look->insert(QStringLiteral("borderWidth"), 0);
            used = true;
        } else if (QColor(token).isValid()) {
            look->insert(colorKey, QColor(token));
            used = true;
        } else if (token == QLatin1String("solid")) {
            used = true;
        }
    }
    // The declaration counts as used if any one token was understood, even when others were not.
    return used;
}

// "1px 6px": top and bottom, then left and right (one to four values, as CSS).
bool applyPadding(const QString& value, QVariantMap* look)
{
    QVector<int> sides;
    for (const QString& token : value.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        int length = 0;
        if (!pixels(token, &length))
            return false;
        sides.append(length);
    }
    // Top and bottom are read but not kept. "3" gives 3 and 3, "1px 6px" gives 6 and 6, and "1 2 3
    // 4" gives right 2 and left 4. A single bad token, or five values, rejects the whole
    // declaration.
    if (sides.isEmpty() || sides.size() > 4)
        return false;
    const int right = sides.size() > 1 ? sides.at(1) : sides.at(0);
    const int left = sides.size() > 3 ? sides.at(3) : right;
    look->insert(QStringLiteral("paddingRight"), right);
    look->insert(QStringLiteral("paddingLeft"), left);
    return true;
}

bool applyFontFamily(QString value, QVariantMap* look)
{
    // Only the first family of a list counts, and outer quotes go: "'My Font', serif" gives "My
    // Font".
    value = value.section(QLatin1Char(','), 0, 0).trimmed();
    if (value.size() >= 2 && (value.startsWith(QLatin1Char('"')) || value.startsWith(QLatin1Char('\''))))
        value = value.mid(1, value.size() - 2);
    if (value.isEmpty())
        return false;
    look->insert(QStringLiteral("fontFamily"), value);
    return true;
}

// "13px", or points ("10pt", a point being 4/3 of a pixel on the screen).
bool applyFontSize(QString value, QVariantMap* look)
{
    value = value.trimmed();
    double factor = 1.0;
    if (value.endsWith(QLatin1String("pt"))) {
        value.chop(2);
        factor = 4.0 / 3.0;
    } else if (value.endsWith(QLatin1String("px"))) {
        value.chop(2);
    }
    bool ok = false;
    // For example, "10pt" gives 10 × 4/3 ≈ 13.3, stored as 13. Sizes under 4 or over 200 pixels
    // after conversion are rejected.
    const double size = value.toDouble(&ok) * factor;
    if (!ok || size < 4 || size > 200)
        return false;
    look->insert(QStringLiteral("fontPixelSize"), qRound(size));
    return true;
}

// The combos' theme. QML makes them without arguments, before they are in
// any view, so nothing can hand them one: the application's theme, looked up
// here alone.
Style* comboTheme()
{
    return Style::instance();
}

// A style sheet of the theme settings with its theme tags replaced.
QString themeCss(const QString& key)
{
    QString css = Vyx::Settings(Vyx::Settings::Theme).value(key, QString()).toString();
    if (Style* style = comboTheme())
        style->applyTemplate(css);
    return css;
}

// A declaration the combos do not take is reported once per run.
void logIgnoredOnce(const QString& declaration)
{
    // The set is a function static, so a declaration repeated by several combos, or by every
    // reload of the theme, is logged only the first time in the process.
    static QSet<QString> reported;
    if (reported.contains(declaration))
        return;
    reported.insert(declaration);
    LOG_WARNING() << "Combo style sheet: not applied: " << declaration;
}

} // namespace

// ---------------------------------------------------------------------------
// ComboPopupModel

ComboPopupModel::ComboPopupModel(QObject* parent)
    : QAbstractListModel(parent)
{}

// m_Rows lists source row numbers in popup order, so popup row i shows source row m_Rows[i]. Any
// number of rows may change at once, hence the reset. With no source the list is empty.
void ComboPopupModel::setRows(QAbstractItemModel* source, int column, const QVector<int>& rows)
{
    beginResetModel();
    m_Source = source;
    m_Column = column;
    m_Rows = source ? rows : QVector<int>();
    endResetModel();
}

int ComboPopupModel::sourceRow(int popupRow) const
{
    // -1 for any popup row outside the list, including -1 for no highlight.
    return (popupRow >= 0 && popupRow < m_Rows.size()) ? m_Rows.at(popupRow) : -1;
}

int ComboPopupModel::popupRow(int sourceRow) const
{
    // -1 when the source row is not listed, such as a row the filter left out.
    return m_Rows.indexOf(sourceRow);
}

int ComboPopupModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_Rows.size();
}

QVariant ComboPopupModel::data(const QModelIndex& index, int role) const
{
    // Every read goes through to the source model at m_Column; a listed row the source no longer
    // has gives an empty value.
    if (!index.isValid() || index.row() >= m_Rows.size() || !m_Source)
        return QVariant();
    const int row = m_Rows.at(index.row());
    const QModelIndex source = m_Source->index(row, m_Column);
    if (!source.isValid())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
    case TextRole: return source.data(Qt::DisplayRole).toString();
    case SeparatorRole: return isSeparatorIndex(source);
    // Selectable means neither a separator nor a disabled item, the same test isSelectableRow
    // makes on the combo's model.
    case SelectableRole: return !isSeparatorIndex(source) && (source.flags() & Qt::ItemIsEnabled);
    case SourceRowRole: return row;
    default: return QVariant();
    }
}

QHash<int, QByteArray> ComboPopupModel::roleNames() const
{
    return {
        {TextRole, "itemText"},
        {SeparatorRole, "separator"},
        {SelectableRole, "selectable"},
        {SourceRowRole, "sourceRow"},
    };
}

// ---------------------------------------------------------------------------
// QComboBoxQmlAdapter

QComboBoxQmlAdapter::QComboBoxQmlAdapter(QQuickItem* parent)
    : QComboBoxQmlAdapter(parent, QString(), false)
{}

QComboBoxQmlAdapter::QComboBoxQmlAdapter(QQuickItem* parent, const QString& objectName, bool editable)
    : QQuickItem(parent)
    , m_InnerObjectName(objectName)
    , m_Editable(editable)
    , m_Combo(new ComboBox(this))
    , m_OwnModel(new QStandardItemModel(this))
    , m_PopupModel(new ComboPopupModel(this))
{
    // The combo is a focus scope for the items of its skin.
    setFlag(ItemIsFocusScope);
    setAcceptedMouseButtons(Qt::LeftButton);
    setImplicitSize(120, 22);
    // The own model is attached before anything reads m_Model; it stays the source until setModel
    // hands over another.
    attachModel(m_OwnModel);

    // This gives the palette look; a variant's setUpVariant loads again with its own sheets.
    QComboBoxQmlAdapter::loadCss();
    if (Style* style = comboTheme()) {
        // A change of the theme's colours or font family reloads the look, re-reading the theme
        // sheets.
        CONNECT4(style, &Style::colorsChanged, this, &QComboBoxQmlAdapter::loadCss);
        CONNECT4(style, &Style::fontFamilyChanged, this, &QComboBoxQmlAdapter::loadCss);
    }
}

QComboBoxQmlAdapter::~QComboBoxQmlAdapter()
{
    // The skin's bindings read this object: let it go while the object is whole.
    delete m_Skin.data();
    // Disconnects from a model handed over, so its later signals or its destruction no longer
    // reach this object.
    detachModel();
}

QAbstractItemModel* QComboBoxQmlAdapter::model() const
{
    return m_Model.data();
}

QObject* QComboBoxQmlAdapter::popupModel() const
{
    return m_PopupModel;
}

QString QComboBoxQmlAdapter::text() const
{
    // An editable combo reports what its field holds, which may match no row. Otherwise it reports
    // the current row's text, or nothing for no current row.
    if (m_Editable)
        return m_EditText;
    return m_CurrentRow >= 0 ? rowText(m_CurrentRow) : QString();
}

void QComboBoxQmlAdapter::setText(const QString& text)
{
    if (!m_Editable) {
        // Only an editable combo has an edit field to write into.
        LOG_DEBUG() << "Ignoring a text for the non-editable combo " << objectName();
        return;
    }
    // Writing the property always reports the text, even the one shown already.
    setEditTextInternal(text, true);
}

void QComboBoxQmlAdapter::setCurrentIdx(int idx)
{
    setCurrentRow(idx, false);
}

void QComboBoxQmlAdapter::setEditable(bool editable)
{
    if (editable == m_Editable)
        return;
    if (editable) {
        // The edit field starts with the text the combo showed.
        m_EditText = text();
    }
    m_Editable = editable;
    // Switching back to non-editable leaves m_EditText as it was. text() then reports the current
    // row again, and notifyText announces it only if it differs from the last text reported.
    if (m_Editor && m_Editor->property("text").toString() != m_EditText)
        m_Editor->setProperty("text", m_EditText);
    hidePopup();
    emit editableChanged();
    notifyText(false);
}

QString QComboBoxQmlAdapter::selectedText() const
{
    if (!m_Editable || !m_Editor)
        return QString();
    return m_Editor->property("selectedText").toString();
}

void QComboBoxQmlAdapter::setPopupVisible(bool visible)
{
    if (visible)
        showPopup();
    else
        hidePopup();
}

void QComboBoxQmlAdapter::setHighlightedIndex(int popupRow)
{
    // Anything outside the open list, such as a stale index after the rows change, becomes -1, no
    // highlight.
    if (popupRow < -1 || popupRow >= m_PopupModel->rowCount())
        popupRow = -1;
    if (popupRow == m_HighlightedIndex)
        return;
    m_HighlightedIndex = popupRow;
    emit highlightedIndexChanged();
}

bool QComboBoxQmlAdapter::matches(const QString& itemText, const QString& typed) const
{
    if (m_MatchMode == MatchContains)
        return itemText.contains(typed, m_MatchCase);
    return itemText.startsWith(typed, m_MatchCase);
}

int QComboBoxQmlAdapter::findText(const QString& text) const
{
    const int count = getCount();
    for (int row = 0; row < count; ++row) {
        // An exact but case-insensitive match over every row, separators and disabled rows
        // included; the first match wins, and -1 means none.
        if (rowText(row).compare(text, Qt::CaseInsensitive) == 0)
            return row;
    }
    return -1;
}

int QComboBoxQmlAdapter::getCount() const
{
    return m_Model ? m_Model->rowCount() : 0;
}

QString QComboBoxQmlAdapter::getItemText(int idx) const
{
    // An out-of-range index gives an empty text.
    if (idx < 0 || idx >= getCount())
        return QString();
    return rowText(idx);
}

void QComboBoxQmlAdapter::setItems(const QStringList& items)
{
    // The edit text is saved because removing and appending rows passes through sourceRowsRemoved
    // and sourceRowsInserted, which may change the current row; it is written back at the end.
    const QString remembered = m_EditText;
    if (m_Model != m_OwnModel) {
        // Back to the combo's own list; the model shown so far is left as it is.
        const int before = m_CurrentRow;
        detachModel();
        attachModel(m_OwnModel);
        m_Current = QPersistentModelIndex();
        m_CurrentRow = -1;
        emit countChanged();
        if (before != -1) {
            notifyText(false);
            emit currentIdxChanged(-1);
        }
    }
    // Traced for a non-editable combo given {"a", "b"}: removing the old rows leaves no current
    // row. The first appendRow makes a one-row model, which sourceRowsInserted sees as the first
    // items, so it shows "a". The second append keeps that.
    if (m_OwnModel->rowCount() > 0)
        m_OwnModel->removeRows(0, m_OwnModel->rowCount());
    for (const QString& item : items)
        m_OwnModel->appendRow(new QStandardItem(item));
    if (m_Editable)
        setEditTextInternal(remembered);
}

void QComboBoxQmlAdapter::setModel(QAbstractItemModel* model)
{
    if (!model) {
        LOG_WARNING() << "No model given to the combo " << objectName() << "; it keeps its items";
        return;
    }
    if (model == m_Model)
        return;

    const int before = m_CurrentRow;
    // Read before detaching, since detachModel clears m_Model.
    const bool ownShown = m_Model == m_OwnModel;
    detachModel();
    // Only the combo's own items are cleared; a model handed over belongs to someone else.
    if (ownShown && m_OwnModel->rowCount() > 0)
        m_OwnModel->removeRows(0, m_OwnModel->rowCount());
    attachModel(model);

    int row = -1;
    // A non-editable combo shows the first selectable row of the new model. An editable one starts
    // with no current row and keeps its edit text.
    if (!m_Editable) {
        for (int r = 0; r < getCount(); ++r) {
            if (isSelectableRow(r)) {
                row = r;
                break;
            }
        }
    }
    m_Current = row >= 0 ? QPersistentModelIndex(model->index(row, 0)) : QPersistentModelIndex();
    m_CurrentRow = row;
    emit countChanged();
    notifyText(false);
    // Only a different row number is reported, so going from row 0 of one model to row 0 of
    // another reports the text, if it differs, but not the index.
    if (row != before)
        emit currentIdxChanged(row);
    // An open list is rebuilt from the new model; a closed one is filled later by openPopup.
    refreshPopupRows();
}

void QComboBoxQmlAdapter::setMaximumWidth(int width)
{
    // Negative widths clamp to 0.
    width = qMax(0, width);
    if (width == m_MaximumWidth)
        return;
    m_MaximumWidth = width;
    emit maximumWidthChanged();
}

void QComboBoxQmlAdapter::copy()
{
    // The edit actions are called by name on the skin's edit field. They do nothing for a
    // non-editable combo or for a skin without a field.
    if (m_Editable && m_Editor)
        QMetaObject::invokeMethod(m_Editor, "copy");
}

void QComboBoxQmlAdapter::cut()
{
    if (m_Editable && m_Editor)
        QMetaObject::invokeMethod(m_Editor, "cut");
}

void QComboBoxQmlAdapter::paste()
{
    if (m_Editable && m_Editor)
        QMetaObject::invokeMethod(m_Editor, "paste");
}

void QComboBoxQmlAdapter::selectAll()
{
    if (m_Editable && m_Editor)
        QMetaObject::invokeMethod(m_Editor, "selectAll");
}

int QComboBoxQmlAdapter::getSelectedIndex() const
{
    return m_CurrentRow;
}

void QComboBoxQmlAdapter::setSelectedColor(const QColor& color)
{
    m_SelectedColor = color;
    // Reapplying the current look runs setLook, which puts the selected colour over the "text"
    // colour.
    QVariantMap look = m_Look;
    setLook(look);
}

void QComboBoxQmlAdapter::insertSeparator(int idx)
{
    if (m_Model != m_OwnModel) {
        LOG_WARNING() << "The combo " << objectName() << " shows a model it does not own; no separator inserted at "
                      << idx;
        return;
    }
    // The position is clamped: -5 inserts first, and with 3 rows any index past 3 appends.
    idx = qBound(0, idx, m_OwnModel->rowCount());
    auto* item = new QStandardItem;
    item->setData(kSeparator, Qt::AccessibleDescriptionRole);
    // With no flags the row is not enabled, so the keys, the search and choosePopupRow pass over
    // it.
    item->setFlags(Qt::NoItemFlags);
    m_OwnModel->insertRow(idx, item);
}

void QComboBoxQmlAdapter::showPopup()
{
    // Clearing the filter and opening unfiltered shows every row, separators included, with the
    // current one highlighted.
    m_FilterText.clear();
    openPopup(false);
}

void QComboBoxQmlAdapter::hidePopup()
{
    // The filtered flag is reset even when the list is already closed, so the next open is
    // unfiltered unless editorTextEdited asks for a filtered one.
    m_PopupFiltered = false;
    if (!m_PopupVisible)
        return;
    m_PopupVisible = false;
    emit popupVisibleChanged();
}

void QComboBoxQmlAdapter::choosePopupRow(int popupRow)
{
    const int row = m_PopupModel->sourceRow(popupRow);
    // Choosing a separator, a disabled row or a stale index changes nothing and leaves the list
    // open.
    if (row < 0 || !isSelectableRow(row))
        return;
    hidePopup();
    // The list closes before the current row changes; activated=true adds activatedIdxChanged to
    // the usual reports.
    setCurrentRow(row, true);
}

void QComboBoxQmlAdapter::onEditTextChanged(QString s)
{
    // An echo from the edit field of a text already stored is dropped, so writing the field from
    // this class does not report twice.
    if (s == m_EditText)
        return;
    m_EditText = s;
    notifyText(false);
}

void QComboBoxQmlAdapter::loadCss()
{
    // The shared sheet is read on every load, for the plain type too.
    m_SharedCss = themeCss(QStringLiteral("qml/combo/css"));
    // The plain type shows the combo's default look.
    if (!m_VariantStyle) {
        setLook(paletteLook());
        return;
    }
    QVariantMap look = paletteLook();
    // The variant's sizes go in before the sheets, so a font-size in the sheets overrides
    // fontPixelSize. rowHeight stays the variant's, since no declaration sets it.
    look.insert(QStringLiteral("fontPixelSize"), m_VariantStyle->fontPixelSize);
    look.insert(QStringLiteral("rowHeight"), m_VariantStyle->rowHeight);
    // The variant's own sheet follows the shared one, so its declarations are applied later and
    // win for the same key.
    const QString css = m_SharedCss + themeCss(QString::fromLatin1(m_VariantStyle->cssKey));
    QStringList ignored;
    look = lookFromCss(css, m_InnerObjectName, look, &ignored);
    for (const QString& declaration : qAsConst(ignored))
        logIgnoredOnce(declaration);
    setLook(look);
}

void QComboBoxQmlAdapter::onFocusIn()
{
    emit focusChanged(true);
}

void QComboBoxQmlAdapter::onFocusOut()
{
    hidePopup();
    emit focusChanged(false);
}

void QComboBoxQmlAdapter::setMatching(MatchMode mode, Qt::CaseSensitivity cs)
{
    m_MatchMode = mode;
    m_MatchCase = cs;
}

void QComboBoxQmlAdapter::setUpVariant(const VariantStyle& style, MatchMode mode, Qt::CaseSensitivity cs, int frame)
{
    setMatching(mode, cs);
    // Only the style's address is kept; each variant passes a function-local static, which lives
    // for the whole process.
    m_VariantStyle = &style;
    loadCss();
    // The implicit height is the look's row height plus the frame: 26 + 4 = 30 for the login
    // combo, and 22 + 2 = 24 for the filter combo.
    setImplicitHeight(look().value(QStringLiteral("rowHeight")).toInt() + frame);
}

QVariantMap QComboBoxQmlAdapter::lookFromCss(const QString& css, const QString& innerName, QVariantMap look,
                                             QStringList* ignored)
{
    // Each declaration the look does not take is collected as "selector { property: value }", but
    // only when the caller passed a list.
    const auto ignore = [ignored](const QString& selector, const QString& property, const QString& value) {
        if (ignored)
            *ignored << selector + QStringLiteral(" { ") + property + QStringLiteral(": ") + value
                            + QStringLiteral(" }");
    };
    const auto setColor
        = [&](const QString& key, const QString& selector, const QString& property, const QString& value) {
              const QColor color(value);
              if (color.isValid())
                  look.insert(key, color);
              else
                  ignore(selector, property, value);
          };

    // The list shows the combo's text colour and border colour unless its own rule says otherwise.
    look.remove(QStringLiteral("popupText"));
    // For example, "QComboBox { color: #333 }" with no list rule ends with popupText #333. With no
    // rule at all, both keys take the text and border colours of the look passed in.
    look.remove(QStringLiteral("separator"));
    for (const CssRule& rule : parseCss(css)) {
        const RulePart part = rulePart(rule.selector, innerName);
        // Rules for other combos are skipped silently, not reported as ignored.
        if (part == RulePart::OtherCombo)
            continue;
        for (const auto& declaration : rule.declarations) {
            const QString& property = declaration.first;
            const QString& value = declaration.second;
            bool used = true;
            // Keys are inserted in declaration order, so a later declaration for the same key
            // wins, across rules as well.
            switch (part) {
            case RulePart::Box:
                // The selection colours go to the same keys here and in a list rule, so whichever
                // comes later wins.
                if (property == QLatin1String("color"))
                    setColor(QStringLiteral("text"), rule.selector, property, value);
                else if (property == QLatin1String("background") || property == QLatin1String("background-color"))
                    setColor(QStringLiteral("background"), rule.selector, property, value);
                else if (property == QLatin1String("border"))
                    used = applyBorder(value, QStringLiteral("border"), &look);
                else if (property == QLatin1String("border-color"))
                    setColor(QStringLiteral("border"), rule.selector, property, value);
                else if (property == QLatin1String("border-width"))
                    used = applyLength(value, QStringLiteral("borderWidth"), &look);
                else if (property == QLatin1String("border-radius"))
                    used = applyLength(value, QStringLiteral("radius"), &look);
                else if (property == QLatin1String("selection-color"))
                    setColor(QStringLiteral("highlightText"), rule.selector, property, value);
                else if (property == QLatin1String("selection-background-color"))
                    setColor(QStringLiteral("highlight"), rule.selector, property, value);
                else if (property == QLatin1String("font-family"))
                    used = applyFontFamily(value, &look);
                else if (property == QLatin1String("font-size"))
                    used = applyFontSize(value, &look);
                else if (property == QLatin1String("padding"))
                    used = applyPadding(value, &look);
                else if (property == QLatin1String("padding-left"))
                    used = applyLength(value, QStringLiteral("paddingLeft"), &look);
                else if (property == QLatin1String("padding-right"))
                    used = applyLength(value, QStringLiteral("paddingRight"), &look);
                else
                    used = false;
                break;
            case RulePart::Focus:
                // A focus rule sets only the focused border colour; a border width in it is passed
                // over by applyBorder.
                if (property == QLatin1String("border-color"))
                    setColor(QStringLiteral("focusBorder"), rule.selector, property, value);
                else if (property == QLatin1String("border"))
                    used = applyBorder(value, QStringLiteral("focusBorder"), &look);
                else
                    used = false;
                break;
            case RulePart::List:
                if (property == QLatin1String("background") || property == QLatin1String("background-color"))
                    setColor(QStringLiteral("popupBackground"), rule.selector, property, value);
                else if (property == QLatin1String("color"))
                    setColor(QStringLiteral("popupText"), rule.selector, property, value);
                else if (property == QLatin1String("border-color"))
                    setColor(QStringLiteral("separator"), rule.selector, property, value);
                else if (property == QLatin1String("selection-color"))
                    setColor(QStringLiteral("highlightText"), rule.selector, property, value);
                else if (property == QLatin1String("selection-background-color"))
                    setColor(QStringLiteral("highlight"), rule.selector, property, value);
                else
                    used = false;
                break;
            case RulePart::Arrow:
                if (property == QLatin1String("color"))
                    setColor(QStringLiteral("arrow"), rule.selector, property, value);
                else
                    used = false;
                break;
            case RulePart::Unknown:
            // Every declaration of an Unknown rule is reported as ignored.
            case RulePart::OtherCombo: used = false; break;
            }
            if (!used)
                ignore(rule.selector, property, value);
        }
    }
    if (!look.contains(QStringLiteral("popupText")))
        look.insert(QStringLiteral("popupText"), look.value(QStringLiteral("text")));
    if (!look.contains(QStringLiteral("separator")))
        look.insert(QStringLiteral("separator"), look.value(QStringLiteral("border")));
    return look;
}

// No key is filtered here; a variant overrides this to consume keys while its list is open.
bool QComboBoxQmlAdapter::filterPopupKey(QKeyEvent*)
{
    return false;
}

void QComboBoxQmlAdapter::componentComplete()
{
    // The skin is made once QML has set this item's properties, so it starts from the final edit
    // text and object name.
    QQuickItem::componentComplete();
    createSkin();
}

void QComboBoxQmlAdapter::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool alt = mods & Qt::AltModifier;

    // Tab and Back-tab never move the focus by themselves: the document decides.
    if (m_Combo->keyPress(event))
        return;

    // Text typed with Ctrl or Alt held, or with an unprintable first character, is not searched
    // for.
    const QString typed = event->text();
    const bool printable
        = !typed.isEmpty() && typed.at(0).isPrint() && !(mods & (Qt::ControlModifier | Qt::AltModifier));
    // A variant's filter runs only while the list is open, and before the shared key table.
    if (m_PopupVisible && filterPopupKey(event)) {
        event->accept();
        return;
    }
    // Keys the table does not take are ignored, so they reach the parent items.
    if (handleKey(key, alt, printable ? typed : QString()))
        event->accept();
    else
        event->ignore();
}

// One table for the list open and closed: open, the keys move the
// highlight (a page is ten entries) and close or choose; closed, they move
// the current entry (a page is the whole list) and open. An editable combo
// leaves Home and End, and while closed the page keys and Space, to its
// edit field, and takes no letters.
bool QComboBoxQmlAdapter::handleKey(int key, bool alt, const QString& printable)
{
    // A step of all rows reaches the first or last selectable row from anywhere.
    const bool open = m_PopupVisible;
    const int all = open ? m_PopupModel->rowCount() : getCount();
    auto move = [this, open](int step) {
        if (open)
            moveHighlight(step);
        else
            moveCurrent(step);
        return true;
    };
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        // With Alt, Up or Down close an open list and Alt+Down opens a closed one; Alt+Up on a
        // closed list is not taken.
        if (!alt)
            return move(key == Qt::Key_Up ? -1 : 1);
        if (open)
            hidePopup();
        else if (key == Qt::Key_Down)
            showPopup();
        return open || key == Qt::Key_Down;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (!open && m_Editable)
            return false;
        // For example, an open list of 30 entries moves 10 selectable entries per page, while a
        // closed combo of 5 rows moves 5, which stops at its first or last selectable row.
        return move((key == Qt::Key_PageUp ? -1 : 1) * (open ? 10 : all));
    case Qt::Key_Home:
    case Qt::Key_End:
        if (m_Editable)
            return false;
        return move(key == Qt::Key_Home ? -all : all);
    case Qt::Key_F4: setPopupVisible(!open); return true;
    case Qt::Key_Escape:
        if (!open)
            break;
        hidePopup();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!open)
            break;
        // Enter with nothing highlighted just closes the list.
        if (m_HighlightedIndex >= 0)
            choosePopupRow(m_HighlightedIndex);
        else
            hidePopup();
        return true;
    case Qt::Key_Space:
        // With the list open, Space falls through to the letter search below like any printable
        // key.
        if (open)
            break;
        if (m_Editable)
            return false;
        showPopup();
        return true;
    default: break;
    }
    if (m_Editable || printable.isEmpty())
        return false;
    // Each key press searches with its own text only; letters typed one after another are not
    // joined.
    keyboardSearch(printable);
    return true;
}

void QComboBoxQmlAdapter::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // The focus is taken first, then the click toggles the list: a click on an open combo closes
    // it.
    forceActiveFocus(Qt::MouseFocusReason);
    if (m_PopupVisible)
        hidePopup();
    else
        showPopup();
    event->accept();
}

void QComboBoxQmlAdapter::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickItem::itemChange(change, value);
    // Active focus changes are passed on to m_Combo, and hiding the item closes its list.
    if (change == ItemActiveFocusHasChanged)
        m_Combo->focusChange(value.boolValue);
    else if (change == ItemVisibleHasChanged && !value.boolValue)
        hidePopup();
}

void QComboBoxQmlAdapter::editorTextChanged()
{
    if (m_Editor)
        onEditTextChanged(m_Editor->property("text").toString());
}

void QComboBoxQmlAdapter::editorTextEdited()
{
    // The editor's textEdited signal comes only from typing, not from setting "text", so texts
    // written by this class never open the proposals.
    editorTextChanged();
    if (!m_Editable)
        return;
    // Typing proposes the matching entries.
    m_FilterText = m_EditText;
    // Emptying the field closes the list. Otherwise the list shows only the rows matching the
    // typed text, and openPopup closes it when none match.
    if (m_FilterText.isEmpty())
        hidePopup();
    else
        openPopup(true);
}

void QComboBoxQmlAdapter::sourceRowsInserted(const QModelIndex& parent, int first, int last)
{
    // Rows under a parent, as in a tree model, are not combo rows and are ignored.
    if (parent.isValid())
        return;
    emit countChanged();
    // The count equals the number of inserted rows only when the model was empty before.
    if (!m_Editable && m_CurrentRow == -1 && getCount() == last - first + 1) {
        // The first items of a non-editable combo: show the first one.
        for (int row = 0; row < getCount(); ++row) {
            if (isSelectableRow(row)) {
                setCurrentRow(row, false);
                break;
            }
        }
    } else {
        // Otherwise the persistent index has followed its item; a row inserted above current row 2
        // moves it to 3, and currentRowMoved reports that.
        currentRowMoved(m_CurrentRow);
    }
    refreshPopupRows();
}

void QComboBoxQmlAdapter::sourceRowsAboutToBeRemoved(const QModelIndex& parent, int, int)
{
    // The row is saved here because after the removal the persistent index is invalid if its row
    // went.
    if (!parent.isValid())
        m_RowBeforeRemoval = m_CurrentRow;
}

void QComboBoxQmlAdapter::sourceRowsRemoved(const QModelIndex& parent, int, int)
{
    if (parent.isValid())
        return;
    emit countChanged();
    const int before = m_RowBeforeRemoval;
    m_RowBeforeRemoval = -1;
    if (before >= 0 && !m_Current.isValid()) {
        // The current entry went away: a non-editable combo shows its neighbour.
        const int count = getCount();
        // For example, with current row 4 of 5 and rows 3 and 4 removed, 3 rows remain and qMin(2,
        // 4) shows row 2, the new last row. An editable combo, or an emptied one, gets no current
        // row.
        if (!m_Editable && count > 0)
            setCurrentRow(qMin(count - 1, before), false);
        else
            setCurrentRow(-1, false);
    } else {
        currentRowMoved(m_CurrentRow);
    }
    refreshPopupRows();
}

void QComboBoxQmlAdapter::sourceLayoutChanged()
{
    // Moves and re-sorts keep the persistent index on its item; only its new row number needs
    // reporting.
    currentRowMoved(m_CurrentRow);
    refreshPopupRows();
}

void QComboBoxQmlAdapter::sourceModelReset()
{
    // A reset invalidates persistent indexes, so the current row is chosen afresh, the same way
    // setModel does.
    m_Current = QPersistentModelIndex();
    const int before = m_CurrentRow;
    m_CurrentRow = -1;
    int row = -1;
    if (!m_Editable) {
        for (int r = 0; r < getCount(); ++r) {
            if (isSelectableRow(r)) {
                row = r;
                break;
            }
        }
    }
    if (row >= 0)
        m_Current = QPersistentModelIndex(m_Model->index(row, 0));
    m_CurrentRow = row;
    emit countChanged();
    notifyText(false);
    if (row != before)
        emit currentIdxChanged(row);
    refreshPopupRows();
}

void QComboBoxQmlAdapter::sourceDataChanged()
{
    // A changed text of the current row reaches text() through rowText, so notifyText reports it;
    // an open list is refreshed for the filter.
    notifyText(false);
    refreshPopupRows();
}

void QComboBoxQmlAdapter::sourceDestroyed()
{
    // The model handed over went away: show the combo's own (empty) list.
    LOG_DEBUG() << "The model of the combo " << objectName() << " was destroyed";
    const int before = m_CurrentRow;
    // m_Model is cleared directly rather than through detachModel; the dying model's connections
    // end with it.
    m_Model = nullptr;
    attachModel(m_OwnModel);
    m_Current = QPersistentModelIndex();
    m_CurrentRow = -1;
    emit countChanged();
    notifyText(false);
    if (before != -1)
        emit currentIdxChanged(-1);
    refreshPopupRows();
}

void QComboBoxQmlAdapter::createSkin()
{
    QQmlEngine* engine = qmlEngine(this);
    if (!engine) {
        LOG_WARNING() << "The combo " << objectName() << " was not created by a QML engine: it has no skin";
        return;
    }
    QQmlComponent component(engine, QUrl(kSkinUrl));
    if (component.isError()) {
        LOG_ERROR() << "Cannot load the combo box skin: " << component.errorString();
        return;
    }
    QQmlContext* parentContext = qmlContext(this);
    // The skin gets a child of the combo's context, or of the root context when the combo has
    // none. The new context is owned by this item, and "combo" names this object there for the
    // skin's bindings.
    auto* context = new QQmlContext(parentContext ? parentContext : engine->rootContext(), this);
    context->setContextProperty(QStringLiteral("combo"), this);

    // beginCreate lets the ownership, parents and object name be set before completeCreate
    // completes the skin.
    QObject* object = component.beginCreate(context);
    auto* skin = qobject_cast<QQuickItem*>(object);
    if (!skin) {
        LOG_ERROR() << "The combo box skin is not an item: " << component.errorString();
        delete object;
        return;
    }
    // C++ ownership keeps the engine from collecting the skin; the destructor deletes it.
    QQmlEngine::setObjectOwnership(skin, QQmlEngine::CppOwnership);
    skin->setParent(this);
    skin->setParentItem(this);
    if (!m_InnerObjectName.isEmpty())
        skin->setObjectName(m_InnerObjectName);
    component.completeCreate();
    m_Skin = skin;

    // The edit field is found by the objectName "editor". Without it the skin stays, but the edit
    // actions, selectedText and the field's text sync do nothing.
    m_Editor = skin->findChild<QQuickItem*>(QStringLiteral("editor"));
    if (!m_Editor) {
        LOG_ERROR() << "The combo box skin has no edit field";
        return;
    }
    // The field starts with any edit text set before the skin existed.
    m_Editor->setProperty("text", m_EditText);
    // By signature: the skin's edit field is a QML item known by name only.
    CONNECT4(m_Editor.data(), SIGNAL(textChanged()), this, SLOT(editorTextChanged()));
    CONNECT4(m_Editor.data(), SIGNAL(textEdited()), this, SLOT(editorTextEdited()));
    CONNECT4(m_Editor.data(), SIGNAL(selectedTextChanged()), this, SIGNAL(selectedTextChanged()));
}

void QComboBoxQmlAdapter::attachModel(QAbstractItemModel* model)
{
    m_Model = model;
    if (!model)
        return;
    CONNECT4(model, &QAbstractItemModel::rowsInserted, this, &QComboBoxQmlAdapter::sourceRowsInserted);
    CONNECT4(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, &QComboBoxQmlAdapter::sourceRowsAboutToBeRemoved);
    CONNECT4(model, &QAbstractItemModel::rowsRemoved, this, &QComboBoxQmlAdapter::sourceRowsRemoved);
    // Row moves are handled like a layout change: both only renumber existing rows.
    CONNECT4(model, &QAbstractItemModel::rowsMoved, this, &QComboBoxQmlAdapter::sourceLayoutChanged);
    CONNECT4(model, &QAbstractItemModel::layoutChanged, this, &QComboBoxQmlAdapter::sourceLayoutChanged);
    CONNECT4(model, &QAbstractItemModel::modelReset, this, &QComboBoxQmlAdapter::sourceModelReset);
    CONNECT4(model, &QAbstractItemModel::dataChanged, this, &QComboBoxQmlAdapter::sourceDataChanged);
    // Only a model handed over is watched for destruction; the own model is a child of this
    // object.
    if (model != m_OwnModel)
        CONNECT4(model, &QObject::destroyed, this, &QComboBoxQmlAdapter::sourceDestroyed);
}

void QComboBoxQmlAdapter::detachModel()
{
    // All connections from the model to this object go, the destroyed one included.
    if (m_Model)
        disconnect(m_Model, nullptr, this, nullptr);
    m_Model = nullptr;
}

void QComboBoxQmlAdapter::setCurrentRow(int row, bool activated)
{
    // Out-of-range rows, such as 7 in a five-row model, become -1, no current row.
    if (row < -1 || row >= getCount())
        row = -1;
    const bool indexChanged = row != m_CurrentRow;
    m_Current = (row >= 0 && m_Model) ? QPersistentModelIndex(m_Model->index(row, 0)) : QPersistentModelIndex();
    m_CurrentRow = row;
    // An editable combo takes a chosen row's text into its field; going to -1 leaves the field as
    // it is. The text is forced out only when the row number changes to a real row. Choosing row
    // "a" while the field already holds "a" reports "a" once more, but choosing the current row
    // again reports nothing new.
    if (m_Editable && row >= 0) {
        m_EditText = rowText(row);
        if (m_Editor && m_Editor->property("text").toString() != m_EditText)
            m_Editor->setProperty("text", m_EditText);
    }
    // Choosing an entry always reports its text, even when the edit field held it already.
    notifyText(indexChanged && row >= 0);
    if (indexChanged)
        emit currentIdxChanged(row);
    // Emitted for user choices: from the list, the keys or the letter search. From the list it is
    // emitted even for the row already current.
    if (activated)
        emit activatedIdxChanged(row);
}

void QComboBoxQmlAdapter::currentRowMoved(int previousRow)
{
    // The row the persistent index has moved to, or -1 if its item is gone.
    const int row = m_Current.isValid() ? m_Current.row() : -1;
    if (row == previousRow)
        return;
    m_CurrentRow = row;
    notifyText(false);
    emit currentIdxChanged(row);
}

void QComboBoxQmlAdapter::setEditTextInternal(const QString& text, bool report)
{
    m_EditText = text;
    // The field is written only when it differs, which spares a round trip through the editor's
    // textChanged.
    if (m_Editor && m_Editor->property("text").toString() != text)
        m_Editor->setProperty("text", text);
    notifyText(report);
}

void QComboBoxQmlAdapter::notifyText(bool force)
{
    const QString current = text();
    // m_LastText holds the last text reported, so repeated calls with nothing new stay quiet
    // unless forced.
    if (!force && current == m_LastText)
        return;
    m_LastText = current;
    emit textChanged(current);
}

QVector<int> QComboBoxQmlAdapter::popupRows() const
{
    QVector<int> rows;
    const int count = getCount();
    for (int row = 0; row < count; ++row) {
        // Unfiltered, every row is listed, separators and disabled rows too. Filtered, only
        // selectable rows whose text matches m_FilterText under the combo's match mode and case.
        if (!m_PopupFiltered || (isSelectableRow(row) && matches(rowText(row), m_FilterText)))
            rows.append(row);
    }
    return rows;
}

void QComboBoxQmlAdapter::refreshPopupRows()
{
    if (!m_PopupVisible)
        return;
    const QVector<int> rows = popupRows();
    // A change that leaves nothing to list closes the list.
    if (rows.isEmpty()) {
        m_PopupModel->setRows(m_Model, 0, rows);
        setHighlightedIndex(-1);
        hidePopup();
        return;
    }
    // The highlighted source row is read before the popup rows are replaced and looked up again
    // afterwards. The highlight stays on the same item, or goes to -1 when that item is no longer
    // listed.
    const int highlightedRow = m_PopupModel->sourceRow(m_HighlightedIndex);
    m_PopupModel->setRows(m_Model, 0, rows);
    setHighlightedIndex(m_PopupModel->popupRow(highlightedRow));
}

void QComboBoxQmlAdapter::openPopup(bool filtered)
{
    m_PopupFiltered = filtered;
    const QVector<int> rows = popupRows();
    if (rows.isEmpty()) {
        // Nothing to show.
        hidePopup();
        return;
    }
    m_PopupModel->setRows(m_Model, 0, rows);
    // The whole list starts at the current entry; a list of proposals at none.
    setHighlightedIndex(filtered ? -1 : m_PopupModel->popupRow(m_CurrentRow));
    // popupVisibleChanged fires only when the list actually opens; reopening while open just
    // refreshes the rows and the highlight.
    if (!m_PopupVisible) {
        m_PopupVisible = true;
        emit popupVisibleChanged();
    }
}

void QComboBoxQmlAdapter::moveHighlight(int step)
{
    const int rows = m_PopupModel->rowCount();
    if (rows == 0 || step == 0)
        return;
    const int direction = step > 0 ? 1 : -1;
    int remaining = qAbs(step);
    int candidate = m_HighlightedIndex;
    int target = m_HighlightedIndex;
    // From no highlight, a step down starts before the first row and a step up after the last.
    if (candidate < 0)
        candidate = direction > 0 ? -1 : rows;
    while (remaining > 0) {
        candidate += direction;
        // There is no wrap: at an end the last selectable row reached stays. With rows a,
        // separator, b, c, a highlighted and a step of 10, the walk ends on c.
        if (candidate < 0 || candidate >= rows)
            break;
        if (m_PopupModel->data(m_PopupModel->index(candidate), ComboPopupModel::SelectableRole).toBool()) {
            target = candidate;
            --remaining;
        }
    }
    setHighlightedIndex(target);
}

void QComboBoxQmlAdapter::moveCurrent(int step)
{
    const int count = getCount();
    if (count == 0 || step == 0)
        return;
    const int direction = step > 0 ? 1 : -1;
    int remaining = qAbs(step);
    // The same walk as moveHighlight, over the model's rows. A walk that ends on the current row
    // changes nothing and activates nothing.
    int candidate = m_CurrentRow < 0 ? (direction > 0 ? -1 : count) : m_CurrentRow;
    int target = m_CurrentRow;
    while (remaining > 0) {
        candidate += direction;
        if (candidate < 0 || candidate >= count)
            break;
        if (isSelectableRow(candidate)) {
            target = candidate;
            --remaining;
        }
    }
    if (target != m_CurrentRow)
        setCurrentRow(target, true);
}

void QComboBoxQmlAdapter::keyboardSearch(const QString& text)
{
    const int count = getCount();
    if (count == 0)
        return;
    // The search starts after the highlighted row when the list is open, and after the current row
    // otherwise.
    const int start = m_PopupVisible ? m_PopupModel->sourceRow(m_HighlightedIndex) : m_CurrentRow;
    for (int i = 1; i <= count; ++i) {
        // The walk goes once round the list, and with start -1 it begins at row 0. For rows Apple,
        // Banana, avocado with row 0 current, "a" goes to avocado, and "a" again goes back to
        // Apple.
        const int row = (qMax(start, -1) + i) % count;
        if (isSelectableRow(row) && rowText(row).startsWith(text, Qt::CaseInsensitive)) {
            if (m_PopupVisible)
                setHighlightedIndex(m_PopupModel->popupRow(row));
            else
                setCurrentRow(row, true);
            return;
        }
    }
}

bool QComboBoxQmlAdapter::isSelectableRow(int row) const
{
    if (!m_Model || row < 0 || row >= m_Model->rowCount())
        return false;
    const QModelIndex index = m_Model->index(row, 0);
    // Only column 0 is consulted.
    return !isSeparatorIndex(index) && (index.flags() & Qt::ItemIsEnabled);
}

QString QComboBoxQmlAdapter::rowText(int row) const
{
    if (!m_Model)
        return QString();
    return m_Model->index(row, 0).data(Qt::DisplayRole).toString();
}

void QComboBoxQmlAdapter::setLook(const QVariantMap& look)
{
    QVariantMap updated = look;
    // An explicit selected colour beats the text colour of every look, whether from the palette or
    // from the sheets.
    if (m_SelectedColor.isValid())
        updated.insert(QStringLiteral("text"), m_SelectedColor);
    // lookChanged fires only on a real change, so reloading an unchanged theme leaves the skin's
    // bindings alone.
    if (updated == m_Look)
        return;
    m_Look = updated;
    emit lookChanged();
}

QVariantMap QComboBoxQmlAdapter::paletteLook() const
{
    // Gives every key the sheets can set, plus rowHeight, a default from the application palette
    // and font; lookFromCss only overwrites keys.
    const QPalette palette = QGuiApplication::palette();
    QVariantMap look;
    look.insert(QStringLiteral("background"), palette.color(QPalette::Base));
    look.insert(QStringLiteral("text"), palette.color(QPalette::Text));
    look.insert(QStringLiteral("border"), palette.color(QPalette::Mid));
    look.insert(QStringLiteral("focusBorder"), palette.color(QPalette::Highlight));
    look.insert(QStringLiteral("popupBackground"), palette.color(QPalette::Base));
    look.insert(QStringLiteral("highlight"), palette.color(QPalette::Highlight));
    look.insert(QStringLiteral("highlightText"), palette.color(QPalette::HighlightedText));
    look.insert(QStringLiteral("separator"), palette.color(QPalette::Mid));
    look.insert(QStringLiteral("arrow"), palette.color(QPalette::ButtonText));
    look.insert(QStringLiteral("fontFamily"), QGuiApplication::font().family());
    look.insert(QStringLiteral("fontPixelSize"), 12);
    look.insert(QStringLiteral("rowHeight"), 22);
    look.insert(QStringLiteral("popupText"), palette.color(QPalette::Text));
    look.insert(QStringLiteral("borderWidth"), 1);
    look.insert(QStringLiteral("radius"), 2);
    look.insert(QStringLiteral("paddingLeft"), 6);
    look.insert(QStringLiteral("paddingRight"), 2);
    return look;
}

// ---------------------------------------------------------------------------
// Variants

QLoginComboBoxQmlAdapter::QLoginComboBoxQmlAdapter(QQuickItem* parent)
    : QComboBoxQmlAdapter(parent, QStringLiteral("userNameCombo"), true)
{
    // Login combo: starts-with matching that respects case, a 14-pixel font, 26-pixel rows and a
    // frame of 4.
    static const VariantStyle style = {"qml/login_combo/css", 14, 26};
    setUpVariant(style, MatchStartsWith, Qt::CaseSensitive, 4);
}

QFilterComboBoxQmlAdapter::QFilterComboBoxQmlAdapter(QQuickItem* parent)
    : QComboBoxQmlAdapter(parent, QStringLiteral("filterCombo"), true)
{
    // Filter combo: typed text matches anywhere in an entry, ignoring case.
    static const VariantStyle style = {"qml/filter_combo/css", 12, 22};
    setUpVariant(style, MatchContains, Qt::CaseInsensitive, 2);
}

QNumberSelectorComboBoxQmlAdapter::QNumberSelectorComboBoxQmlAdapter(QQuickItem* parent)
    : QComboBoxQmlAdapter(parent, QStringLiteral("numberSelectorCombo"), true)
{
    // Number selector: starts-with matching ignoring case, a 12-pixel font, 22-pixel rows.
    static const VariantStyle style = {"qml/number_combo/css", 12, 22};
    setUpVariant(style, MatchStartsWith, Qt::CaseInsensitive, 2);
}

QCommWinNumberSelectorComboBoxQmlAdapter::QCommWinNumberSelectorComboBoxQmlAdapter(QQuickItem* parent)
    : QComboBoxQmlAdapter(parent, QStringLiteral("commWindowNumberSelectorCombo"), true)
{
    // Communication window number selector: starts-with matching ignoring case, a 13-pixel font,
    // 24-pixel rows.
    static const VariantStyle style = {"qml/comm_win_number_combo/css", 13, 24};
    setUpVariant(style, MatchStartsWith, Qt::CaseInsensitive, 2);
}

// Return and Enter are consumed while the list is open, so neither chooses the highlight nor
// closes the list.
bool QCommWinNumberSelectorComboBoxQmlAdapter::filterPopupKey(QKeyEvent* event)
{
    // In this combo's open list an entry is chosen with the mouse only.
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

} // namespace QML
