#include "libqml/items/combo_box.h"

#include <QKeyEvent>

namespace QML {

ComboBox::ComboBox(QObject* parent)
    : QObject(parent)
{}

bool ComboBox::keyPress(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Backtab || (key == Qt::Key_Tab && (event->modifiers() & Qt::ShiftModifier))) {
        event->accept();
        emit keyBacktab();
        return true;
    }
    if (key == Qt::Key_Tab) {
        event->accept();
        emit keyTab();
        return true;
    }
    return false;
}

void ComboBox::focusChange(bool in)
{
    if (in)
        emit focusIn();
    else
        emit focusOut();
}

} // namespace QML
