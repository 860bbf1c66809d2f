#include "Widgets/Preferences/page_scroll_area.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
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

void PageScrollArea::guardChoosers(QWidget* content)
{
    QList<QWidget*> choosers;
    for (QComboBox* box : content->findChildren<QComboBox*>())
        choosers << box;
    for (QAbstractSpinBox* box : content->findChildren<QAbstractSpinBox*>())
        choosers << box;
    // A scroll bar of an area within the page is no setting.
    for (QAbstractSlider* slider : content->findChildren<QAbstractSlider*>())
        if (!qobject_cast<QScrollBar*>(slider))
            choosers << slider;
    for (QWidget* chooser : qAsConst(choosers)) {
        // Neither the wheel nor its passing gives the focus.
        if (chooser->focusPolicy() == Qt::WheelFocus)
            chooser->setFocusPolicy(Qt::StrongFocus);
        chooser->installEventFilter(this);
    }
}

bool PageScrollArea::eventFilter(QObject* watched, QEvent* event)
{
    // The area watches its own scroll bars too: those scroll as ever.
    if (event->type() == QEvent::Wheel && !qobject_cast<QScrollBar*>(watched)) {
        auto* chooser = qobject_cast<QWidget*>(watched);
        if (chooser && !chooser->hasFocus()) {
            QApplication::sendEvent(verticalScrollBar(), event);
            return true;
        }
    }
    return QScrollArea::eventFilter(watched, event);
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
        area->guardChoosers(content);
        content->setAutoFillBackground(false);
        auto* frame = new QVBoxLayout(page);
        frame->setContentsMargins(0, 0, 0, 0);
        frame->addWidget(area);
    }
}

} // namespace Preferences
