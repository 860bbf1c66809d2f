#pragma once

// Votes an entry enabled only while a window is shown: an entry that acts on
// a shown window (Hide Window) does nothing while that window is hidden, so
// it is not offered then. The vote goes into the entry's one enabler (its
// mirrors in other menus follow); the enabler is a child of the entry and
// goes with it, and votes disabled once the window is destroyed.

#include <QObject>
#include <QPointer>

class QAction;
class QWidget;

namespace Utils {

class WindowShownEnabler : public QObject
{
    Q_OBJECT

public:
    // Null `action` or `window`: nothing is done (the object is still made,
    // a child of the action when there is one).
    WindowShownEnabler(QAction* action, QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void vote();

    QPointer<QAction> m_Action;
    QPointer<QWidget> m_Window;
};

} // namespace Utils
