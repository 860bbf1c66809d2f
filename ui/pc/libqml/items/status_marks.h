#pragma once

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QQuickPaintedItem>
#include <QString>

namespace QML {

// The right-hand marks of a list row painted as one item: a glyph in a
// square box (a participant's call state) and, after it, a short line of
// text (the chat state), both centred on the row's height. Either may be
// empty; the item is as wide as what it shows (`implicitWidth`). A long row
// list shows these on every row: one painted item costs far less to make
// and to draw than two text items, and a change repaints only its row.
// The texts are drawn as plain text, never as markup.
class StatusMarks : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(QString glyph READ glyph WRITE setGlyph NOTIFY glyphChanged)
    Q_PROPERTY(QColor glyphColor READ glyphColor WRITE setGlyphColor NOTIFY glyphColorChanged)
    Q_PROPERTY(QFont glyphFont READ glyphFont WRITE setGlyphFont NOTIFY glyphFontChanged)
    Q_PROPERTY(qreal glyphOpacity READ glyphOpacity WRITE setGlyphOpacity NOTIFY glyphOpacityChanged)
    // The side of the glyph's square box.
    Q_PROPERTY(qreal glyphBox READ glyphBox WRITE setGlyphBox NOTIFY glyphBoxChanged)
    Q_PROPERTY(QString label READ label WRITE setLabel NOTIFY labelChanged)
    Q_PROPERTY(QColor labelColor READ labelColor WRITE setLabelColor NOTIFY labelColorChanged)
    Q_PROPERTY(QFont labelFont READ labelFont WRITE setLabelFont NOTIFY labelFontChanged)
    // The room between the glyph's box and the label when both show.
    Q_PROPERTY(qreal spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)
    // Where the label starts (the glyph's box starts at 0), for documents.
    Q_PROPERTY(qreal labelX READ labelX NOTIFY layoutChanged)

public:
    explicit StatusMarks(QQuickItem* parent = nullptr);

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
    qreal labelX() const;
    // The label's width as drawn (its advance in the label's font).
    qreal labelWidth() const { return m_LabelWidth; }

    void paint(QPainter* painter) override;

protected:
    void componentComplete() override;
    void geometryChanged(const QRectF& newGeometry, const QRectF& oldGeometry) override;

signals:
    void glyphChanged();
    void glyphColorChanged();
    void glyphFontChanged();
    void glyphOpacityChanged();
    void glyphBoxChanged();
    void labelChanged();
    void labelColorChanged();
    void labelFontChanged();
    void spacingChanged();
    void layoutChanged();

private:
    // The texts' layouts, widths and the implicit size follow the texts and
    // fonts; measured once when the item is complete, then on each change.
    void relayout();

    QString m_Glyph;
    QColor m_GlyphColor{Qt::black};
    QFont m_GlyphFont;
    qreal m_GlyphOpacity = 1.0;
    qreal m_GlyphBox = 22;
    QString m_Label;
    QColor m_LabelColor{Qt::black};
    QFont m_LabelFont;
    qreal m_Spacing = 4;
    qreal m_LabelWidth = 0;
    // Where each text is drawn: its baseline's start.
    QPointF m_GlyphAt;
    QPointF m_LabelAt;
};

} // namespace QML
