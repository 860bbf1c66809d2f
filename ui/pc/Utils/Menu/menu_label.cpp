/*
 * Keeps a disabled menu text line and, when asked, hides it while its text is empty.
 */
#include "Utils/Menu/menu_label.h"

namespace Utils {

MenuLabel::MenuLabel(QObject* parent)
    : QAction(parent)
{
    setEnabled(false);
}

void MenuLabel::setHideWhenEmpty(bool hide)
{
    m_HideWhenEmpty = hide;
    // Switching the flag on applies at once to the current text; switching it off leaves the
    // visibility as it is.
    if (hide)
        setVisible(!text().isEmpty());
}

void MenuLabel::setText(const QString& text)
{
    // Visibility is settled before the text changes.
    if (m_HideWhenEmpty)
        setVisible(!text.isEmpty());
    QAction::setText(text);
}

} // namespace Utils
