#pragma once

#include <QColor>
#include <QFont>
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
class ListRowLook : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QColor fillColor MEMBER m_FillColor NOTIFY changed)
    Q_PROPERTY(QColor frameColor MEMBER m_FrameColor NOTIFY changed)
    Q_PROPERTY(QUrl picture MEMBER m_Picture NOTIFY changed)
    Q_PROPERTY(QColor nameColor MEMBER m_NameColor NOTIFY changed)
    Q_PROPERTY(QFont nameFont MEMBER m_NameFont NOTIFY changed)
    Q_PROPERTY(QColor placeColor MEMBER m_PlaceColor NOTIFY changed)
    Q_PROPERTY(QFont placeFont MEMBER m_PlaceFont NOTIFY changed)
    Q_PROPERTY(QColor glyphColor MEMBER m_GlyphColor NOTIFY changed)
    Q_PROPERTY(QFont glyphFont MEMBER m_GlyphFont NOTIFY changed)
    Q_PROPERTY(QColor labelColor MEMBER m_LabelColor NOTIFY changed)
    Q_PROPERTY(QFont labelFont MEMBER m_LabelFont NOTIFY changed)
    Q_PROPERTY(QColor dividerColor MEMBER m_DividerColor NOTIFY changed)
    Q_PROPERTY(QStringList partDocuments MEMBER m_PartDocuments NOTIFY changed)

public:
    explicit ListRowLook(QObject* parent = nullptr)
        : QObject(parent)
    {}

signals:
    void changed();

private:
    // The rows read the values as they are.
    friend class ListRowFace;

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
    QStringList m_PartDocuments;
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
        std::unique_ptr<QTextLayout> layout;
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

    QColor m_Background{Qt::transparent};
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
    std::unique_ptr<QTextLayout> m_GlyphLayout;
    std::unique_ptr<QTextLayout> m_LabelLayout;
    QPointF m_GlyphAt;
    QPointF m_LabelAt;

    bool m_Divider = false;
    QColor m_DividerColor{Qt::transparent};

    QStringList m_PartDocuments;
    int m_WantedParts = 0;
    QVector<QPointer<QObject>> m_Parts;
};

} // namespace QML
