#pragma once

#include <QObject>

class QKeyEvent;

namespace QML {

class QComboBoxQmlAdapter;

// The combo a combo box item shows, as the keyboard and the focus see it:
// Tab and Back-tab become keyTab() and keyBacktab() and move no focus by
// themselves (the document decides where the focus goes); gaining and
// losing the keyboard focus become focusIn() and focusOut(). The item
// (QML::QComboBoxQmlAdapter) hands it its key presses and focus changes
// and turns the four signals into its own.
class ComboBox : public QObject
{
    Q_OBJECT

public:
    // Made by its item, whose signals and slots its own become (Tab and
    // Back-tab also close the item's list).
    explicit ComboBox(QComboBoxQmlAdapter* item);

    // True when the key is Tab or Back-tab (Shift+Tab): the signal is
    // emitted and the key is used up. Any other key is left to the item.
    bool keyPress(QKeyEvent* event);
    // The item gained (true) or lost (false) the keyboard focus.
    void focusChange(bool in);
    // A document wrote the item's `focus`: true gives the item the keyboard
    // focus; either value is reported as the item's focusChanged, and false
    // leaves the focus where it is (Qt Quick's own would take it away).
    void writeFocus(bool focus);

signals:
    void focusIn();
    void focusOut();
    void keyTab();
    void keyBacktab();

private:
    QComboBoxQmlAdapter* m_Item = nullptr;
};

} // namespace QML
