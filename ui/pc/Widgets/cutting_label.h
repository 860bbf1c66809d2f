#pragma once

#include <QLabel>
#include <QString>

namespace Widgets {

// A label that shows its text on one line, cut to its width with an
// ellipsis, and the whole text as its tool tip. It never shows half a tag
// of a rich text; in its rich-text mode it cuts around inline images by
// their declared widths ("<img ... width=16>").
//
// The tool tip is shortened to the installation's
// "widgets/cuttingLabel/maxTooltipTextLength" characters (0: no limit) and
// its long lines are broken so that none is much wider than half the
// screen.
class CuttingLabel : public QLabel
{
    Q_OBJECT

public:
    // A plain label: cut by the font metrics, no size adjustment.
    CuttingLabel(const QString& text, QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    // A rich-text label that adjusts its size to each new text.
    explicit CuttingLabel(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    // Shows the text cut to the label and sets the tool tip (hides
    // QLabel::setText).
    void setText(const QString& text);
    // The text last given to setText(); text() is what the label shows.
    QString fullText() const { return m_FullText; }

    // The size hint follows the shown text (and a resize leaves 20 pixels
    // free at the right) instead of the full text.
    void setElidedSizeHint(bool on) { m_ElidedSizeHint = on; }
    // Cut with the rich-text method (around images).
    void setRichTextEliding(bool on) { m_RichTextEliding = on; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void readToolTipLimit();
    QString ellipsis() const;
    QString toolTipFor(const QString& text) const;
    // The full text cut to `width` (plain, by the font metrics, or around
    // images), then shown; a line feed ends the shown text.
    void showCut(int width);
    // The rich-text cut of the full text to the label's width; sets the
    // width the result takes (m_RichWidth).
    QString richTextCut();
    // Drops an unfinished tag at the end ("<b" without ">").
    QString withoutCutTag(const QString& text) const;

    QString m_FullText;
    QString m_DisplayedText;
    int m_ToolTipLimit = 0;
    int m_RichWidth = -1;
    bool m_ElidedSizeHint = false;
    bool m_RichTextEliding = false;
    bool m_AdjustSizeOnSetText = false;
};

} // namespace Widgets
