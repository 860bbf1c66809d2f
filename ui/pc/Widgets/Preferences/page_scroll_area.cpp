#include "Widgets/Preferences/page_scroll_area.h"

#include <QBoxLayout>
#include <QEvent>
#include <QScrollBar>
#include <QTabWidget>

namespace Preferences {

PageScrollArea::PageScrollArea(QWidget* parent)
    : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The page's own background shows through.
    viewport()->setAutoFillBackground(false);
}

QSize PageScrollArea::minimumSizeHint() const
{
    const QSize base = QScrollArea::minimumSizeHint();
    if (!widget())
        return base;
    const int width = widget()->minimumSizeHint().width() + verticalScrollBar()->sizeHint().width() + 2 * frameWidth();
    return QSize(qMax(base.width(), width), base.height());
}

QSize PageScrollArea::sizeHint() const
{
    const QSize base = QScrollArea::sizeHint();
    return QSize(qMax(base.width(), minimumSizeHint().width()), base.height());
}

bool PageScrollArea::event(QEvent* event)
{
    // The controls asked for another size (a new language, a group shown):
    // the window follows.
    if (event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QScrollArea::event(event);
}

void PageScrollArea::scrollEachPage(QTabWidget* tabs)
{
    for (int i = 0; i < tabs->count(); ++i) {
        QWidget* page = tabs->widget(i);
        QLayout* controls = page->layout();
        if (!controls)
            continue;
        auto* area = new PageScrollArea(page);
        area->setObjectName(page->objectName() + QStringLiteral("ScrollArea"));
        auto* content = new QWidget(area);
        content->setObjectName(page->objectName() + QStringLiteral("Content"));
        // Takes the page's controls along.
        content->setLayout(controls);
        area->setWidget(content);
        content->setAutoFillBackground(false);
        auto* frame = new QVBoxLayout(page);
        frame->setContentsMargins(0, 0, 0, 0);
        frame->addWidget(area);
    }
}

} // namespace Preferences
