#pragma once

#include "Widgets/window.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace Widgets {

// A small window that asks for one line of text, with OK and Cancel. OK is
// enabled only while accepting is allowed and the trimmed text is not empty.
class InputWidget : public Window
{
    Q_OBJECT

public:
    InputWidget(const QString& title, const QString& prompt, const QString& text, bool alwaysOnTop,
                Utils::WindowOwner parent);

    QString text() const;
    void setAcceptAllowed(bool allowed);

protected:
    void setTexts(const QString& title, const QString& prompt);

signals:
    // OK was chosen with this (trimmed) text.
    void accepted(const QString& text);

private:
    void updateOk();
    void accept();

    QLabel* m_Prompt = nullptr;
    QLineEdit* m_Edit = nullptr;
    QPushButton* m_Ok = nullptr;
    bool m_AcceptAllowed = true;
};

// The window that asks for the name of a contact group: "Add Group" for a
// new one (a null name), else "Edit Group" with the group's name selected.
// It only tells the name (accepted); the caller adds or renames the group.
class GroupNameInput : public InputWidget
{
    Q_OBJECT

public:
    GroupNameInput(const QString& name, bool alwaysOnTop, Utils::WindowOwner parent);
    bool isAddMode() const { return m_AddMode; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    bool m_AddMode;
};

} // namespace Widgets
