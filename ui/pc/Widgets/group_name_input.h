#pragma once

#include "Widgets/window.h"

class QLineEdit;
class QPushButton;

namespace Widgets {

// A small window that asks for one line of text, with OK and Cancel. OK is
// enabled only while accepting is allowed and the trimmed text is not empty.
class InputWidget : public Window
{
    Q_OBJECT

public:
    InputWidget(const QString& title, const QString& prompt, const QString& text, bool alwaysOnTop, QWidget* parent);

    QString text() const;
    void setAcceptAllowed(bool allowed);

signals:
    // OK was chosen with this (trimmed) text.
    void accepted(const QString& text);

private:
    void updateOk();
    void accept();

    QLineEdit* m_Edit = nullptr;
    QPushButton* m_Ok = nullptr;
    bool m_AcceptAllowed = true;
};

// The window that asks for the name of a contact group.
class GroupNameInput : public InputWidget
{
    Q_OBJECT

public:
    GroupNameInput(const QString& name, bool alwaysOnTop, QWidget* parent);
};

} // namespace Widgets
