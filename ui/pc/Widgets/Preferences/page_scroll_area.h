#pragma once

#include <QScrollArea>

class QTabWidget;

namespace Preferences {

// The scrolling part of one page of the preferences: the page's controls
// scroll under the tab bar, which stays in place. The area is never
// narrower than its controls plus its vertical scroll bar, so a page does
// not scroll sideways and a longer text widens the window instead.
// The wheel scrolls the page over its choosers: a list, a spin box or a
// slider takes the wheel only once the user has given it the focus, so a
// scroll never changes a setting in passing.
class PageScrollArea : public QScrollArea
{
    Q_OBJECT

public:
    explicit PageScrollArea(QWidget* parent);

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

    // Moves the controls of every page of the tabs into an area of their own.
    static void scrollEachPage(QTabWidget* tabs);

    // Lets the wheel over the choosers of content scroll the page instead.
    void guardChoosers(QWidget* content);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace Preferences
