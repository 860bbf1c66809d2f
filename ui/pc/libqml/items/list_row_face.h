#pragma once

#include "libqml/style/qml_style.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QPointF>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QTextLayout>
#include <QUrl>

#include <memory>

namespace QML {

// The look that every row of a list shares (colours, fonts, the default
// picture), made once by the list and given to each row's `look`: one
// binding a row in place of a dozen. A row takes these values when given the
// look and whenever the look changes; a row's own later setting of one of
// them stands until then.
//
// Given the program's `theme`, a colour whose name is set (`fillColorName`
// and the like) is the theme's colour of that name, and a font whose pixel
// size is set (`nameFontSize` and the like) is the theme's font family in
// that size; both follow the theme's changes. The look reads them itself,
// so that a list sets names and sizes once instead of a binding each.
class ListRowLook : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QColor fillColor READ fillColor WRITE setFillColor NOTIFY changed)
    Q_PROPERTY(QColor frameColor READ frameColor WRITE setFrameColor NOTIFY changed)
    Q_PROPERTY(QUrl picture MEMBER m_Picture NOTIFY changed)
    Q_PROPERTY(QColor nameColor READ nameColor WRITE setNameColor NOTIFY changed)
    Q_PROPERTY(QFont nameFont READ nameFont WRITE setNameFont NOTIFY changed)
    Q_PROPERTY(QColor placeColor READ placeColor WRITE setPlaceColor NOTIFY changed)
    Q_PROPERTY(QFont placeFont READ placeFont WRITE setPlaceFont NOTIFY changed)
    Q_PROPERTY(QColor glyphColor READ glyphColor WRITE setGlyphColor NOTIFY changed)
    Q_PROPERTY(QFont glyphFont READ glyphFont WRITE setGlyphFont NOTIFY changed)
    Q_PROPERTY(QColor labelColor READ labelColor WRITE setLabelColor NOTIFY changed)
    Q_PROPERTY(QFont labelFont READ labelFont WRITE setLabelFont NOTIFY changed)
    Q_PROPERTY(QColor dividerColor READ dividerColor WRITE setDividerColor NOTIFY changed)
    // A selected or hovered row's colour; one both selected and hovered
    // shows it twice as saturated.
    Q_PROPERTY(QColor selectedColor READ selectedColor WRITE setSelectedColor NOTIFY changed)
    Q_PROPERTY(QColor selectedHoveredColor READ selectedHoveredColor NOTIFY changed)
    Q_PROPERTY(QStringList partDocuments MEMBER m_PartDocuments NOTIFY changed)
    // Texts the rows of the list show, in the order their row type knows
    // (translated by the list, which also renews them when the language
    // changes).
    Q_PROPERTY(QStringList texts MEMBER m_Texts NOTIFY changed)

    Q_PROPERTY(QObject* theme READ themeObject WRITE setThemeObject NOTIFY changed)
    Q_PROPERTY(QString fillColorName MEMBER m_FillColorName NOTIFY changed)
    Q_PROPERTY(QString frameColorName MEMBER m_FrameColorName NOTIFY changed)
    Q_PROPERTY(QString nameColorName MEMBER m_NameColorName NOTIFY changed)
    Q_PROPERTY(QString placeColorName MEMBER m_PlaceColorName NOTIFY changed)
    Q_PROPERTY(QString glyphColorName MEMBER m_GlyphColorName NOTIFY changed)
    Q_PROPERTY(QString labelColorName MEMBER m_LabelColorName NOTIFY changed)
    Q_PROPERTY(QString dividerColorName MEMBER m_DividerColorName NOTIFY changed)
    Q_PROPERTY(QString selectedColorName MEMBER m_SelectedColorName NOTIFY changed)
    Q_PROPERTY(int nameFontSize MEMBER m_NameFontSize NOTIFY changed)
    Q_PROPERTY(int placeFontSize MEMBER m_PlaceFontSize NOTIFY changed)
    Q_PROPERTY(int glyphFontSize MEMBER m_GlyphFontSize NOTIFY changed)
    Q_PROPERTY(int labelFontSize MEMBER m_LabelFontSize NOTIFY changed)

public:
    explicit ListRowLook(QObject* parent = nullptr);

    QColor fillColor() const { return resolved().fill; }
    void setFillColor(const QColor& color) { set(m_FillColor, color); }
    QColor frameColor() const { return resolved().frame; }
    void setFrameColor(const QColor& color) { set(m_FrameColor, color); }
    QColor nameColor() const { return resolved().name; }
    void setNameColor(const QColor& color) { set(m_NameColor, color); }
    QFont nameFont() const { return resolved().nameFont; }
    void setNameFont(const QFont& font) { set(m_NameFont, font); }
    QColor placeColor() const { return resolved().place; }
    void setPlaceColor(const QColor& color) { set(m_PlaceColor, color); }
    QFont placeFont() const { return resolved().placeFont; }
    void setPlaceFont(const QFont& font) { set(m_PlaceFont, font); }
    QColor glyphColor() const { return resolved().glyph; }
    void setGlyphColor(const QColor& color) { set(m_GlyphColor, color); }
    QFont glyphFont() const { return resolved().glyphFont; }
    void setGlyphFont(const QFont& font) { set(m_GlyphFont, font); }
    QColor labelColor() const { return resolved().label; }
    void setLabelColor(const QColor& color) { set(m_LabelColor, color); }
    QFont labelFont() const { return resolved().labelFont; }
    void setLabelFont(const QFont& font) { set(m_LabelFont, font); }
    QColor dividerColor() const { return resolved().divider; }
    void setDividerColor(const QColor& color) { set(m_DividerColor, color); }
    QColor selectedColor() const { return resolved().selected; }
    void setSelectedColor(const QColor& color) { set(m_SelectedColor, color); }
    QColor selectedHoveredColor() const { return resolved().selectedHovered; }
    QUrl picture() const { return m_Picture; }
    QStringList partDocuments() const { return m_PartDocuments; }
    QStringList texts() const { return m_Texts; }
    // The i-th of `texts`, or an empty text.
    QString text(int index) const { return m_Texts.value(index); }
    // One line of `text` laid out in `font`, shared by the rows: most rows
    // show the same marks and places, laid out once for all of them.
    std::shared_ptr<const QTextLayout> sharedLayout(const QString& text, const QFont& font) const;

    Style* theme() const { return m_Theme; }
    void setTheme(Style* theme);
    // As QML gives it (any other object counts as none).
    QObject* themeObject() const { return m_Theme; }
    void setThemeObject(QObject* theme) { setTheme(qobject_cast<Style*>(theme)); }

signals:
    void changed();

private:
    // The values as the rows take them: the theme's where named, else as set.
    struct Resolved
    {
        QColor fill, frame, name, place, glyph, label, divider, selected, selectedHovered;
        QFont nameFont, placeFont, glyphFont, labelFont;
    };
    const Resolved& resolved() const;
    template <typename T>
    void set(T& member, const T& value)
    {
        if (member == value)
            return;
        member = value;
        emit changed();
    }

    QColor m_FillColor{Qt::transparent};
    QColor m_FrameColor{Qt::transparent};
    QUrl m_Picture;
    QColor m_NameColor{Qt::black};
    QFont m_NameFont;
    QColor m_PlaceColor{Qt::black};
    QFont m_PlaceFont;
    QColor m_GlyphColor{Qt::black};
    QFont m_GlyphFont;
    QColor m_LabelColor{Qt::black};
    QFont m_LabelFont;
    QColor m_DividerColor{Qt::transparent};
    QColor m_SelectedColor{Qt::transparent};
    QStringList m_PartDocuments;
    QStringList m_Texts;

    QPointer<Style> m_Theme;
    QMetaObject::Connection m_ColorsConnection;
    QMetaObject::Connection m_FontConnection;
    QString m_FillColorName;
    QString m_FrameColorName;
    QString m_NameColorName;
    QString m_PlaceColorName;
    QString m_GlyphColorName;
    QString m_LabelColorName;
    QString m_DividerColorName;
    QString m_SelectedColorName;
    int m_NameFontSize = 0;
    int m_PlaceFontSize = 0;
    int m_GlyphFontSize = 0;
    int m_LabelFontSize = 0;

    // The shared layouts by font and text (a bounded number).
    mutable QHash<QString, std::shared_ptr<const QTextLayout>> m_Layouts;
    // Worked out again at the first read after a change.
    mutable Resolved m_Resolved;
    mutable bool m_Dirty = true;
};

// What a row of a long list of people shows at rest, painted as one item:
// the row's background, a picture in its frame, a name above the row's
// middle and a smaller line under it (the place), on the right a glyph in a
// square box and a short label (the marks), and a divider at the bottom.
// Each part may be left out. The row is painted over `fillColor`; with an
// opaque one the row is opaque, and drawing the list is a copy of each
// row's picture. What changes rarely or moves (hover controls, buttons, a
// picture of one's own) stays with the document as items over this one.
//
// A long list makes and draws one of these a row: one painted item costs
// far less to make and to draw than the half dozen items and texts it
// stands for, and a change repaints only its row.
//
// The name and the place are plain text on one line (controls and line
// breaks show as spaces), elided on the right to the room left of the
// marks (never inside a character's surrogate pair), and laid out in the
// direction their first strong character gives, as a text item would:
// right to left text is aligned to the right.
class ListRowFace : public QQuickPaintedItem
{
    Q_OBJECT
    // The row's own colour over `fillColor` (a selected or hovered row);
    // transparent by default.
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor NOTIFY lookChanged)
    // A selected or hovered row shows the look's colours for them (under a
    // background colour of its own, when it has one).
    Q_PROPERTY(bool selected READ selected WRITE setSelected NOTIFY markChanged)
    Q_PROPERTY(bool hovered READ hovered WRITE setHovered NOTIFY markChanged)
    // The list's shared look (see ListRowLook), if any.
    Q_PROPERTY(QML::ListRowLook* look READ look WRITE setLook NOTIFY lookChanged)

    // The picture's frame (filled with frameColor) and the picture drawn 1 px
    // inside it, scaled once to that size. An empty picture draws only the
    // frame; a transparent frame colour draws none.
    Q_PROPERTY(QRectF pictureFrame READ pictureFrame WRITE setPictureFrame NOTIFY layoutChanged)
    Q_PROPERTY(QColor frameColor READ frameColor WRITE setFrameColor NOTIFY lookChanged)
    Q_PROPERTY(QUrl picture READ picture WRITE setPicture NOTIFY lookChanged)
    // Whether the picture is painted (the frame is, either way).
    Q_PROPERTY(bool pictureShown READ pictureShown WRITE setPictureShown NOTIFY lookChanged)

    // The two lines start at textX; the name ends its baseline's descent
    // above the row's middle, the place hangs below it.
    Q_PROPERTY(qreal textX READ textX WRITE setTextX NOTIFY layoutChanged)
    Q_PROPERTY(QString nameText READ nameText WRITE setNameText NOTIFY textsChanged)
    Q_PROPERTY(QColor nameColor READ nameColor WRITE setNameColor NOTIFY lookChanged)
    Q_PROPERTY(QFont nameFont READ nameFont WRITE setNameFont NOTIFY layoutChanged)
    Q_PROPERTY(QString placeText READ placeText WRITE setPlaceText NOTIFY textsChanged)
    Q_PROPERTY(QColor placeColor READ placeColor WRITE setPlaceColor NOTIFY lookChanged)
    Q_PROPERTY(QFont placeFont READ placeFont WRITE setPlaceFont NOTIFY layoutChanged)
    // What is drawn of each line, and whether it had to be shortened.
    Q_PROPERTY(QString shownName READ shownName NOTIFY textsChanged)
    Q_PROPERTY(QString shownPlace READ shownPlace NOTIFY textsChanged)
    Q_PROPERTY(bool nameElided READ nameElided NOTIFY textsChanged)
    Q_PROPERTY(bool placeElided READ placeElided NOTIFY textsChanged)
    // The lines the name takes: 1, or 0 for none.
    Q_PROPERTY(int nameLineCount READ nameLineCount NOTIFY textsChanged)

    // The marks: a glyph in a square box, then the label; the marks end
    // marksRightMargin from the row's right end.
    Q_PROPERTY(QString glyph READ glyph WRITE setGlyph NOTIFY textsChanged)
    Q_PROPERTY(QColor glyphColor READ glyphColor WRITE setGlyphColor NOTIFY lookChanged)
    Q_PROPERTY(QFont glyphFont READ glyphFont WRITE setGlyphFont NOTIFY layoutChanged)
    Q_PROPERTY(qreal glyphOpacity READ glyphOpacity WRITE setGlyphOpacity NOTIFY lookChanged)
    // The side of the glyph's square box.
    Q_PROPERTY(qreal glyphBox READ glyphBox WRITE setGlyphBox NOTIFY layoutChanged)
    Q_PROPERTY(QString label READ label WRITE setLabel NOTIFY textsChanged)
    Q_PROPERTY(QColor labelColor READ labelColor WRITE setLabelColor NOTIFY lookChanged)
    Q_PROPERTY(QFont labelFont READ labelFont WRITE setLabelFont NOTIFY layoutChanged)
    // The room between the glyph's box and the label when both show, and
    // between the texts and the marks.
    Q_PROPERTY(qreal spacing READ spacing WRITE setSpacing NOTIFY layoutChanged)
    Q_PROPERTY(qreal marksRightMargin READ marksRightMargin WRITE setMarksRightMargin NOTIFY layoutChanged)
    // Where the marks start in the row, and the label in the marks.
    Q_PROPERTY(qreal marksX READ marksX NOTIFY layoutChanged)
    Q_PROPERTY(qreal labelX READ labelX NOTIFY layoutChanged)

    // The divider along the row's bottom pixel row.
    Q_PROPERTY(bool divider READ divider WRITE setDivider NOTIFY lookChanged)
    Q_PROPERTY(QColor dividerColor READ dividerColor WRITE setDividerColor NOTIFY lookChanged)

    // What a row rarely shows, made only while it shows: documents (relative
    // to the row's own) of which the row makes the i-th while bit i of
    // wantedParts is set, with the row as its `row` and its parent, and lets
    // it go (later) when the bit is cleared. A long list's rows then carry
    // no loader, and no handler of their own, for what most of them never
    // show.
    Q_PROPERTY(QStringList partDocuments READ partDocuments WRITE setPartDocuments NOTIFY partsChanged)
    Q_PROPERTY(int wantedParts READ wantedParts WRITE setWantedParts NOTIFY partsChanged)

public:
    explicit ListRowFace(QQuickItem* parent = nullptr);
    ~ListRowFace() override;

    QColor backgroundColor() const { return m_Background; }
    void setBackgroundColor(const QColor& color);
    bool selected() const { return m_Selected; }
    void setSelected(bool selected);
    bool hovered() const { return m_Hovered; }
    void setHovered(bool hovered);
    ListRowLook* look() const { return m_Look; }
    void setLook(ListRowLook* look);
    bool pictureShown() const { return m_PictureShown; }
    void setPictureShown(bool shown);
    QRectF pictureFrame() const { return m_PictureFrame; }
    void setPictureFrame(const QRectF& frame);
    QColor frameColor() const { return m_FrameColor; }
    void setFrameColor(const QColor& color);
    QUrl picture() const { return m_Picture; }
    void setPicture(const QUrl& picture);

    qreal textX() const { return m_TextX; }
    void setTextX(qreal x);
    QString nameText() const { return m_Name.text; }
    void setNameText(const QString& text);
    QColor nameColor() const { return m_Name.color; }
    void setNameColor(const QColor& color);
    QFont nameFont() const { return m_Name.font; }
    void setNameFont(const QFont& font);
    QString placeText() const { return m_Place.text; }
    void setPlaceText(const QString& text);
    QColor placeColor() const { return m_Place.color; }
    void setPlaceColor(const QColor& color);
    QFont placeFont() const { return m_Place.font; }
    void setPlaceFont(const QFont& font);
    QString shownName() const { return m_Name.shown; }
    QString shownPlace() const { return m_Place.shown; }
    bool nameElided() const { return m_Name.elided; }
    bool placeElided() const { return m_Place.elided; }
    int nameLineCount() const { return m_Name.shown.isEmpty() ? 0 : 1; }
    // The room the two lines have (up to the marks).
    qreal textWidth() const { return m_TextWidth; }

    QString glyph() const { return m_Glyph; }
    void setGlyph(const QString& glyph);
    QColor glyphColor() const { return m_GlyphColor; }
    void setGlyphColor(const QColor& color);
    QFont glyphFont() const { return m_GlyphFont; }
    void setGlyphFont(const QFont& font);
    qreal glyphOpacity() const { return m_GlyphOpacity; }
    void setGlyphOpacity(qreal opacity);
    qreal glyphBox() const { return m_GlyphBox; }
    void setGlyphBox(qreal side);
    QString label() const { return m_Label; }
    void setLabel(const QString& label);
    QColor labelColor() const { return m_LabelColor; }
    void setLabelColor(const QColor& color);
    QFont labelFont() const { return m_LabelFont; }
    void setLabelFont(const QFont& font);
    qreal spacing() const { return m_Spacing; }
    void setSpacing(qreal spacing);
    qreal marksRightMargin() const { return m_MarksRightMargin; }
    void setMarksRightMargin(qreal margin);
    qreal labelX() const;
    // The label's width as drawn (its advance in the label's font).
    qreal labelWidth() const { return m_LabelWidth; }
    // The marks' width: the glyph's box, the spacing and the label, as shown.
    qreal marksWidth() const { return labelX() + m_LabelWidth; }
    qreal marksX() const { return m_MarksX; }

    bool divider() const { return m_Divider; }
    void setDivider(bool shown);
    QColor dividerColor() const { return m_DividerColor; }
    void setDividerColor(const QColor& color);

    QStringList partDocuments() const { return m_PartDocuments; }
    void setPartDocuments(const QStringList& documents);
    int wantedParts() const { return m_WantedParts; }
    void setWantedParts(int parts);
    // The part made for bit `index`, if any.
    Q_INVOKABLE QObject* part(int index) const;

    void paint(QPainter* painter) override;

protected:
    void componentComplete() override;
    void geometryChanged(const QRectF& newGeometry, const QRectF& oldGeometry) override;

signals:
    void lookChanged();
    void markChanged();
    void textsChanged();
    void layoutChanged();
    void partsChanged();

private:
    // One of the two lines: what it is given, what it shows, and its layout.
    struct Line
    {
        QString text;
        QColor color{Qt::black};
        QFont font;
        QString shown;
        bool elided = false;
        // Where the layout is drawn (its line at 0, 0).
        QPointF at;
        std::shared_ptr<const QTextLayout> layout;
    };

    // The marks, the lines' room, their elided texts and layouts and the
    // implicit width follow the texts, the fonts and the width; worked out
    // once when the item is complete, then on each change.
    void relayout();
    // One line's shown text and layout in `width`, with its first line's
    // top (above: its bottom) at `edge`.
    void layOutLine(Line& line, qreal width, qreal edge, bool above);
    void loadPicture();
    void repaint();
    // Makes the wanted parts that are missing, lets go of the others.
    void syncParts();
    // Takes the look's values.
    void applyLook();
    // One line of `text` laid out in `font`: shared through the look when
    // the row has one.
    std::shared_ptr<const QTextLayout> layoutOf(const QString& text, const QFont& font) const;

protected:
    // The row's look, if it has one (row types read their texts from it).
    ListRowLook* sharedLook() const { return m_Look; }
    // Called after the row took its look's values.
    virtual void lookApplied() {}

private:
    QColor m_Background{Qt::transparent};
    bool m_Selected = false;
    bool m_Hovered = false;
    QPointer<ListRowLook> m_Look;
    QMetaObject::Connection m_LookConnection;
    bool m_PictureShown = true;
    QRectF m_PictureFrame{4, 4, 26, 26};
    QColor m_FrameColor{Qt::transparent};
    QUrl m_Picture;
    QImage m_PictureImage;
    qreal m_TextX = 0;
    qreal m_TextWidth = 0;
    // The lines' texts, fonts, start or the row's height changed: lay them out again.
    bool m_LinesDirty = true;
    Line m_Name;
    Line m_Place;

    QString m_Glyph;
    QColor m_GlyphColor{Qt::black};
    QFont m_GlyphFont;
    qreal m_GlyphOpacity = 1.0;
    qreal m_GlyphBox = 22;
    QString m_Label;
    QColor m_LabelColor{Qt::black};
    QFont m_LabelFont;
    qreal m_Spacing = 4;
    qreal m_MarksRightMargin = 0;
    qreal m_LabelWidth = 0;
    qreal m_MarksX = 0;
    // Each mark's layout and where it is drawn (its line's top left), in the row.
    std::shared_ptr<const QTextLayout> m_GlyphLayout;
    std::shared_ptr<const QTextLayout> m_LabelLayout;
    QPointF m_GlyphAt;
    QPointF m_LabelAt;

    bool m_Divider = false;
    QColor m_DividerColor{Qt::transparent};

    QStringList m_PartDocuments;
    int m_WantedParts = 0;
    QVector<QPointer<QObject>> m_Parts;
};

} // namespace QML
