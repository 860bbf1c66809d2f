/*
 * Hosts one replaceable content widget inside a resizable, registered Window. setupForm() nests
 * three layouts: an outer vertical layout with no margins holds a horizontal row, and that row
 * holds a vertical contents layout between two spacers. setContent() empties the contents layout
 * before adding the new widget and an optional fixed gap. m_Content is a QPointer, so content()
 * returns null once that widget is destroyed elsewhere.
 */
#include "Widgets/popup_window.h"

#include <QBoxLayout>
#include <QEvent>
#include <QSpacerItem>

namespace Widgets {

// The third argument registers every popup with the window manager. setResizable(true) also turns
// the maximize button on, through setCanMaximize.
PopupWindow::PopupWindow(bool alwaysOnTop, Utils::WindowOwner parent)
    : Window(parent, alwaysOnTop, true)
{
    setObjectName(QStringLiteral("popupWindow"));
    setupForm();
    setResizable(true);
}

// Delegates to the other constructor, then adds the content with no bottom gap.
PopupWindow::PopupWindow(const QString& title, QWidget* content, bool alwaysOnTop, Utils::WindowOwner parent)
    : PopupWindow(alwaysOnTop, parent)
{
    setTitle(title);
    setContent(content, 0);
}

PopupWindow::~PopupWindow() = default;

void PopupWindow::setupForm()
{
    m_VerticalLayout = new QVBoxLayout(this);
    m_VerticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    m_VerticalLayout->setSpacing(0);
    m_VerticalLayout->setContentsMargins(0, 0, 0, 0);

    m_ControlLayout = new QHBoxLayout();
    m_ControlLayout->setObjectName(QStringLiteral("popupControlLayout"));
    m_ControlLayout->setSpacing(0);
    // These zero-width spacers use the Maximum horizontal policy, so they never grow past zero and
    // the contents take the row's whole width.
    m_ControlLayout->addItem(new QSpacerItem(0, 20, QSizePolicy::Maximum, QSizePolicy::Minimum));

    m_ContentsLayout = new QVBoxLayout();
    m_ContentsLayout->setObjectName(QStringLiteral("popupContentsLayout"));
    m_ContentsLayout->setSpacing(0);
    m_ContentsLayout->setSizeConstraint(QLayout::SetNoConstraint);
    // A -1 margin leaves the top to the style's default, while the sides and bottom get 5 pixels.
    m_ContentsLayout->setContentsMargins(5, -1, 5, 5);
    m_ControlLayout->addLayout(m_ContentsLayout);

    m_ControlLayout->addItem(new QSpacerItem(0, 20, QSizePolicy::Maximum, QSizePolicy::Minimum));
    m_VerticalLayout->addLayout(m_ControlLayout, 1);

    resize(106, 64);
}

void PopupWindow::setTitle(const QString& title)
{
    Window::setWindowTitle(title);
}

void PopupWindow::setContent(QWidget* content, int bottomSpacing)
{
    // takeAt(0) repeats until the layout is empty, which also removes a spacer left by an earlier
    // bottomSpacing. Deleting the layout item does not delete its widget.
    while (QLayoutItem* item = m_ContentsLayout->takeAt(0)) {
        QWidget* replaced = item->widget();
        delete item;
        // Replaced content would otherwise stay behind as a visible orphan
        // child of the window.
        if (replaced && replaced != content) {
            replaced->hide();
            replaced->deleteLater();
        }
    }

    m_Content = content;
    if (content)
        m_ContentsLayout->addWidget(content, 0);
    // With bottomSpacing 8, a fixed 1×8 spacer goes under the content. A value of 0 or below adds
    // nothing.
    if (bottomSpacing >= 1)
        m_ContentsLayout->addItem(new QSpacerItem(1, bottomSpacing, QSizePolicy::Fixed, QSizePolicy::Fixed));
}

void PopupWindow::clearContentsMargins()
{
    m_ContentsLayout->setContentsMargins(0, 0, 0, 0);
}

void PopupWindow::changeEvent(QEvent* event)
{
    Window::changeEvent(event);
}

} // namespace Widgets
