/*
 * Turns a combo item's key presses and focus changes into signals. The constructor wires those
 * signals to the item's slots. The item calls keyPress, focusChange and writeFocus, and only
 * keyPress decides whether an event is used up.
 */
#include "libqml/items/combo_box.h"

#include "libqml/items/qml_combo_box.h"

#include <Hyl/Core/Logging/Log.h>

#include <QKeyEvent>

namespace QML {

ComboBox::ComboBox(QComboBoxQmlAdapter* item)
    : QObject(item)
    , m_Item(item)
{
    CONNECT4(this, &ComboBox::focusIn, item, &QComboBoxQmlAdapter::onFocusIn);
    CONNECT4(this, &ComboBox::focusOut, item, &QComboBoxQmlAdapter::onFocusOut);
    // Tab and Back-tab close the list before the document moves the focus.
    CONNECT4(this, &ComboBox::keyTab, item, &QComboBoxQmlAdapter::hidePopup);
    // Connected after hidePopup, and Qt calls slots in the order they were connected.
    CONNECT4(this, &ComboBox::keyTab, item, &QComboBoxQmlAdapter::keyTab);
    CONNECT4(this, &ComboBox::keyBacktab, item, &QComboBoxQmlAdapter::hidePopup);
    CONNECT4(this, &ComboBox::keyBacktab, item, &QComboBoxQmlAdapter::keyBacktab);
}

bool ComboBox::keyPress(QKeyEvent* event)
{
    const int key = event->key();
    // Shift+Tab arrives either as Backtab or as Tab with Shift held. It is tested before plain Tab
    // so that it never counts as Tab.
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

void ComboBox::writeFocus(bool focus)
{
    if (focus)
        m_Item->forceActiveFocus(Qt::OtherFocusReason);
    // Emitted even when focus is false and nothing changed, so the document still sees the value
    // it wrote.
    emit m_Item->focusChanged(focus);
}

void ComboBox::focusChange(bool in)
{
    if (in)
        emit focusIn();
    else
        emit focusOut();
}

} // namespace QML
