#pragma once

#include "Utils/communications_window_layout.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSize>

class QBoxLayout;
class QHBoxLayout;
class QVBoxLayout;
class QWidget;

namespace QML {

class Style;

// The one-pixel dividers between the side-by-side parts of a communications
// window. Dividers are made on demand, named "Border1", "Border2", ... over
// the window's life, and reused by later layout passes.
class BorderWidgetHandler : public QObject
{
    Q_OBJECT

public:
    // `styleTemplate` holds theme colour placeholders ("%%colors:<name>%%"),
    // filled in from the theme of the window that makes it (null: no
    // colours).
    BorderWidgetHandler(const QString& styleTemplate, Style* theme, QObject* parent);

    // Puts the next free divider (a new one when all are in use) into the
    // layout at `index`.
    void insertWidgetToLayout(int index, QBoxLayout* layout);
    // Takes every divider out of the layout and hides it.
    void resetWidgets(QBoxLayout* layout);
    bool contains(QWidget* widget) const;
    int count() const { return m_Dividers.size(); }
    int used() const { return m_Used; }

public slots:
    void onStyleChanged();

private:
    QList<QPointer<QWidget>> m_Dividers;
    QPointer<Style> m_Theme;
    QString m_Template;
    QString m_StyleSheet;
    int m_Used = 0;
};

// The panes of a communications window as its layout pass places them: the
// window's content (the notifications strip, the security bar, the content
// row with the left pane's box, the footer), the parts' widgets by
// `CommsLayout::Part`, and the dividers. apply() brings the widgets to the
// arrangement that `CommsLayout` gives for the inputs; the window keeps its
// own size and the rules that read the session.
class CommsPaneArrangement : public QObject
{
    Q_OBJECT

public:
    // The dividers are children of `host`, the window the parts are in.
    CommsPaneArrangement(QWidget* host, Style* theme, QObject* parent);

    // The widget of a part (null for the left pane box and the dividers).
    void setWidget(CommsLayout::Part part, QWidget* widget);
    QWidget* widget(CommsLayout::Part part) const;

    // The window's content from top to bottom: `strip`, the security bar,
    // the content row, the footer (the parts' widgets set before). The
    // caller's widget takes the layout.
    QVBoxLayout* makeContent(QWidget* strip);
    QHBoxLayout* contentRow() const { return m_ContentRow; }
    QVBoxLayout* leftPane() const { return m_LeftPane; }
    BorderWidgetHandler* borders() const { return m_Borders; }

    // The arrangement of the last pass and what it was made from.
    CommsLayout::Boxes boxes() const { return m_Boxes; }
    CommsLayout::Inputs inputs() const { return m_Inputs; }

    // Shows and hides the parts, sets their sizes, orders the two boxes,
    // shows the headers and puts the dividers in; returns whether the video
    // header is shown.
    bool apply(const CommsLayout::Inputs& in);

    // The minimum size of a box as its visible widgets give it (a view's
    // preferred minimum where it has one).
    QSize minimumOf(QBoxLayout* layout) const;

    // Where the detached dial pad goes in a window of `window` size: over
    // its bottom-right corner, above a footer of `footerHeight`.
    static QPoint dialpadPlace(const QSize& window, const QSize& dialpad, int footerHeight);
    // Where the dial pad opens beside the cursor (global coordinates) on a
    // screen whose available area is `available`: at the cursor, or to its
    // left by the dial pad's width where it would leave the screen on the
    // right, and above it by its height where it would leave at the bottom.
    static QPoint dialpadAtCursor(const QPoint& cursor, const QRect& available, const QSize& dialpad);

private:
    void applyLimits(CommsLayout::Part part, const CommsLayout::Limits& limits);
    void rebuildBoxes();

    QMap<CommsLayout::Part, QPointer<QWidget>> m_Widgets;
    BorderWidgetHandler* m_Borders = nullptr;
    QHBoxLayout* m_ContentRow = nullptr;
    QVBoxLayout* m_LeftPane = nullptr;
    CommsLayout::Boxes m_Boxes;
    CommsLayout::Inputs m_Inputs;
};

} // namespace QML
