/*
 * Keeps a share controller's background colour in step with the theme. follow stores the
 * controller, subscribes once to the theme's colour changes and applies the colour at once. apply
 * sends the theme's "darkBackground" colour, or an invalid QColor once the theme object is gone.
 */
#include "Utils/Windows/share_background.h"

#include "libqml/style/qml_style.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Webcollab/ShareController.h>

namespace Utils {

ShareBackground::ShareBackground(QML::Style* theme, QObject* parent)
    : QObject(parent)
    , m_Theme(theme)
{}

void ShareBackground::follow(Vyx::Webcollab::ShareController* shares)
{
    m_Shares = shares;
    if (!shares)
        return;
    // UniqueConnection lets follow run again for a new controller without adding a second
    // subscription to the theme.
    if (m_Theme)
        CONNECT5(m_Theme.data(), &QML::Style::colorsChanged, this, &ShareBackground::apply, Qt::UniqueConnection);
    apply();
}

void ShareBackground::apply()
{
    if (!m_Shares) {
        LOG_CAT_FN(4, "AppLogger", "Utils::CommunicationsWindowManager::onStyleChanged")
            << "m_Session && m_Session->webcollabController()"
            << " "
            << "failed. Returning from failed assertion";
        return;
    }
    m_Shares->setBackgroundColor(m_Theme ? m_Theme->color(QStringLiteral("darkBackground")) : QColor());
}

} // namespace Utils
