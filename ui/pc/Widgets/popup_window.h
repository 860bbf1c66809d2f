#pragma once

#include "Widgets/window.h"

#include <QPointer>

class QHBoxLayout;
class QVBoxLayout;

namespace Widgets {

// A widget window with a fixed frame around one replaceable content widget.
class PopupWindow : public Window
{
    Q_OBJECT

public:
    PopupWindow(bool alwaysOnTop, Utils::WindowOwner parent);
    PopupWindow(const QString& title, QWidget* content, bool alwaysOnTop, Utils::WindowOwner parent);
    ~PopupWindow() override;

    void setTitle(const QString& title);

    // Replaces the content. Earlier content is hidden and deleted (unless it
    // is the new content again); a bottomSpacing of 1 or more adds a fixed
    // gap of that height below the content.
    virtual void setContent(QWidget* content, int bottomSpacing);

    // The current content widget, or null.
    QWidget* content() const { return m_Content; }
    QVBoxLayout* contentsLayout() const { return m_ContentsLayout; }

    void clearContentsMargins();

protected:
    void changeEvent(QEvent* event) override;

private:
    void setupForm();

    QVBoxLayout* m_VerticalLayout = nullptr;
    QHBoxLayout* m_ControlLayout = nullptr;
    QVBoxLayout* m_ContentsLayout = nullptr;
    QPointer<QWidget> m_Content;
};

} // namespace Widgets
