#pragma once

#include <QAbstractListModel>
#include <QColor>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QQuickItem>
#include <QStringList>
#include <QVariantMap>
#include <QVector>

#include "libqml/items/combo_box.h"

class QStandardItemModel;

namespace QML {

// The rows a combo box's pop-up list shows: every row of the combo's model,
// or only the rows that match what the user typed. Each row carries the
// source row it stands for.
class ComboPopupModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Roles { TextRole = Qt::UserRole + 1, SeparatorRole, SelectableRole, SourceRowRole };

    explicit ComboPopupModel(QObject* parent = nullptr);

    void setRows(QAbstractItemModel* source, int column, const QVector<int>& rows);
    const QVector<int>& rows() const { return m_Rows; }
    int sourceRow(int popupRow) const;
    int popupRow(int sourceRow) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QPointer<QAbstractItemModel> m_Source;
    int m_Column = 0;
    QVector<int> m_Rows;
};

// A combo box item: an edit field (or a label when not editable), an arrow
// and a pop-up list, drawn by the document "qrc:/items/ComboBoxSkin.qml" that
// the item loads as its child. The item keeps the state (items, current
// index, edited text, pop-up rows) and handles the keyboard; the skin shows
// it with the colours of `look`.
//
// The plain type shows the platform palette; the styled variants derive from
// it and take their colours and font from the theme object.
class QComboBoxQmlAdapter : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(int activatedIdx READ getSelectedIndex NOTIFY activatedIdxChanged)
    Q_PROPERTY(int currentIdx READ getSelectedIndex WRITE setCurrentIdx NOTIFY currentIdxChanged)
    Q_PROPERTY(bool editable READ isEditable WRITE setEditable NOTIFY editableChanged)
    // Stands in for Qt Quick's own (see ComboBox::writeFocus): false leaves the focus where it is.
    Q_PROPERTY(bool focus READ hasComboFocus WRITE setComboFocus NOTIFY focusChanged)
    Q_PROPERTY(QString selectedText READ selectedText NOTIFY selectedTextChanged)
    Q_PROPERTY(int count READ getCount NOTIFY countChanged)
    Q_PROPERTY(bool popupVisible READ isPopupVisible WRITE setPopupVisible NOTIFY popupVisibleChanged)
    Q_PROPERTY(int highlightedIndex READ highlightedIndex WRITE setHighlightedIndex NOTIFY highlightedIndexChanged)
    Q_PROPERTY(QObject* popupModel READ popupModel CONSTANT)
    Q_PROPERTY(int maximumWidth READ maximumWidth WRITE setMaximumWidth NOTIFY maximumWidthChanged)
    Q_PROPERTY(QVariantMap look READ look NOTIFY lookChanged)
    // The pop-up list opens above the combo, keeping the field below it
    // clear (a form whose next field a person clicks right after typing).
    Q_PROPERTY(bool popupAbove MEMBER m_PopupAbove NOTIFY popupAboveChanged)

public:
    // How typed text selects the entries that the pop-up list proposes.
    enum MatchMode { MatchStartsWith, MatchContains };
    Q_ENUM(MatchMode)

    // The QML type `ComboBox`: no inner name, not editable.
    explicit QComboBoxQmlAdapter(QQuickItem* parent = nullptr);
    QComboBoxQmlAdapter(QQuickItem* parent, const QString& objectName, bool editable);
    ~QComboBoxQmlAdapter() override;

    QString text() const;
    void setText(const QString& text);
    void setCurrentIdx(int idx);
    bool isEditable() const { return m_Editable; }
    void setEditable(bool editable);
    QString selectedText() const;
    bool hasComboFocus() const { return hasActiveFocus(); }
    void setComboFocus(bool focus) { m_Combo->writeFocus(focus); }
    // The combo's keyboard and focus side, whose signals become this item's.
    ComboBox* combo() const { return m_Combo; }
    bool isPopupVisible() const { return m_PopupVisible; }
    void setPopupVisible(bool visible);
    int highlightedIndex() const { return m_HighlightedIndex; }
    void setHighlightedIndex(int popupRow);
    QObject* popupModel() const;
    int maximumWidth() const { return m_MaximumWidth; }
    QVariantMap look() const { return m_Look; }

    // The name given to the skin's root item ("userNameCombo", ...); empty for the plain type.
    QString innerObjectName() const { return m_InnerObjectName; }
    // The shared style sheet as last read, theme tags replaced.
    QString sharedCss() const { return m_SharedCss; }

    // The look a style sheet gives on top of `base`: the declarations of the
    // rules for QComboBox (or for `innerName`), its ":focus" state, its list
    // ("QComboBox QAbstractItemView") and its "::down-arrow". Colours, the
    // background, the border (width, colour, radius), the selection colours,
    // the font family and size and the padding are taken; any other
    // declaration goes to `ignored` as "selector { property: value }".
    static QVariantMap lookFromCss(const QString& css, const QString& innerName, QVariantMap base,
                                   QStringList* ignored = nullptr);
    // The model the combo shows: its own list, or one handed over with setModel().
    QAbstractItemModel* model() const;
    MatchMode matchMode() const { return m_MatchMode; }
    Qt::CaseSensitivity matchCaseSensitivity() const { return m_MatchCase; }
    // Whether the typed text proposes the item's text.
    bool matches(const QString& itemText, const QString& typed) const;

    Q_INVOKABLE int findText(const QString& text) const;
    Q_INVOKABLE int getCount() const;
    Q_INVOKABLE QString getItemText(int idx) const;
    Q_INVOKABLE void setItems(const QStringList& items);
    Q_INVOKABLE void setModel(QAbstractItemModel* model);
    Q_INVOKABLE void setMaximumWidth(int width);
    Q_INVOKABLE void copy();
    Q_INVOKABLE void cut();
    Q_INVOKABLE void paste();
    Q_INVOKABLE void selectAll();
    Q_INVOKABLE int getSelectedIndex() const;
    Q_INVOKABLE void setSelectedColor(const QColor& color);
    Q_INVOKABLE void insertSeparator(int idx);

    // The pop-up list: all entries, or (while typing) the matching ones.
    Q_INVOKABLE void showPopup();
    Q_INVOKABLE void hidePopup();
    // The user chose a row of the pop-up list (a mouse click).
    Q_INVOKABLE void choosePopupRow(int popupRow);

signals:
    void popupAboveChanged();
    void textChanged(QString text);
    void currentIdxChanged(int idx);
    void activatedIdxChanged(int idx);
    // The keyboard focus gained or lost, or `focus` written (not Qt Quick's own).
    void focusChanged(bool focus);
    void selectedTextChanged();
    void keyTab();
    void keyBacktab();

    void editableChanged();
    void countChanged();
    void popupVisibleChanged();
    void highlightedIndexChanged();
    void maximumWidthChanged();
    void lookChanged();

public slots:
    // The edit field's text changed (typing, cut, paste or a programmatic change).
    void onEditTextChanged(QString s);
    // Re-reads the look from the theme's style sheets (theme colours or font
    // changed).
    virtual void loadCss();
    // The combo gained or lost the keyboard focus: Qt Quick's focusChanged(bool).
    // Losing it also closes the pop-up list.
    void onFocusIn();
    void onFocusOut();

protected:
    // What a styled variant takes from the theme: its own style-sheet key in
    // the theme settings (read after the shared "qml/combo/css"), and the
    // font size and row height it has when the style sheet says nothing.
    struct VariantStyle
    {
        const char* cssKey;
        int fontPixelSize;
        int rowHeight;
    };

    void setMatching(MatchMode mode, Qt::CaseSensitivity cs);
    // Called by a styled variant's constructor: how the list matches the
    // typed text, where its style comes from (kept by address: pass a static
    // table), and an implicit height of one row plus frame.
    void setUpVariant(const VariantStyle& style, MatchMode mode, Qt::CaseSensitivity cs, int frame);
    // A key pressed while the pop-up list is open; true when the key is used up here.
    virtual bool filterPopupKey(QKeyEvent* event);

    void componentComplete() override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private slots:
    void editorTextChanged();
    void editorTextEdited();
    void sourceRowsInserted(const QModelIndex& parent, int first, int last);
    void sourceRowsAboutToBeRemoved(const QModelIndex& parent, int first, int last);
    void sourceRowsRemoved(const QModelIndex& parent, int first, int last);
    void sourceLayoutChanged();
    void sourceModelReset();
    void sourceDataChanged();
    void sourceDestroyed();

private:
    void createSkin();
    void attachModel(QAbstractItemModel* model);
    void detachModel();
    void setCurrentRow(int row, bool activated);
    void currentRowMoved(int previousRow);
    // Puts text into the edit field; `report` emits textChanged even when the
    // text was shown already.
    void setEditTextInternal(const QString& text, bool report = false);
    // Emits textChanged when the shown text differs from the last one reported (or always when forced).
    void notifyText(bool force);
    // The source rows the pop-up list shows: all, or those matching the typed text.
    QVector<int> popupRows() const;
    void refreshPopupRows();
    void openPopup(bool filtered);
    void moveHighlight(int step);
    void moveCurrent(int step);
    void keyboardSearch(const QString& text);
    // What a key does to the list, open or closed; `printable` is its text
    // when it types one. False: left to the document.
    bool handleKey(int key, bool alt, const QString& printable);
    bool isSelectableRow(int row) const;
    QString rowText(int row) const;
    void setLook(const QVariantMap& look);
    QVariantMap paletteLook() const;

    QString m_InnerObjectName;
    bool m_Editable = false;
    ComboBox* m_Combo = nullptr;
    QStandardItemModel* m_OwnModel = nullptr;
    QPointer<QAbstractItemModel> m_Model;
    QPersistentModelIndex m_Current;
    int m_CurrentRow = -1;
    int m_RowBeforeRemoval = -1;
    QString m_EditText;
    QString m_LastText;
    MatchMode m_MatchMode = MatchStartsWith;
    Qt::CaseSensitivity m_MatchCase = Qt::CaseInsensitive;
    ComboPopupModel* m_PopupModel = nullptr;
    bool m_PopupVisible = false;
    bool m_PopupFiltered = false;
    QString m_FilterText;
    int m_HighlightedIndex = -1;
    int m_MaximumWidth = 16777215;
    QColor m_SelectedColor;
    const VariantStyle* m_VariantStyle = nullptr; // none: the palette look
    // The shared style sheet of all variants ("qml/combo/css"), its theme
    // tags replaced.
    QString m_SharedCss;
    QVariantMap m_Look;
    bool m_PopupAbove = false;
    QPointer<QQuickItem> m_Skin;
    QPointer<QQuickItem> m_Editor;
};

// The user-name and configuration combo of the login window: editable; the
// list proposes the entries that begin with the typed text in the same case.
class QLoginComboBoxQmlAdapter : public QComboBoxQmlAdapter
{
    Q_OBJECT

public:
    explicit QLoginComboBoxQmlAdapter(QQuickItem* parent = nullptr);
};

// An editable combo whose list shows the entries containing the typed text, in any case.
class QFilterComboBoxQmlAdapter : public QComboBoxQmlAdapter
{
    Q_OBJECT

public:
    explicit QFilterComboBoxQmlAdapter(QQuickItem* parent = nullptr);
};

// An editable combo for choosing one of a contact's numbers or typing another.
class QNumberSelectorComboBoxQmlAdapter : public QComboBoxQmlAdapter
{
    Q_OBJECT

public:
    explicit QNumberSelectorComboBoxQmlAdapter(QQuickItem* parent = nullptr);
};

// The number field of the communications window's contact selection. Return
// and Enter in its open list do nothing: an entry is chosen with the mouse.
class QCommWinNumberSelectorComboBoxQmlAdapter : public QComboBoxQmlAdapter
{
    Q_OBJECT

public:
    explicit QCommWinNumberSelectorComboBoxQmlAdapter(QQuickItem* parent = nullptr);

protected:
    bool filterPopupKey(QKeyEvent* event) override;
};

} // namespace QML
