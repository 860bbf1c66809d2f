/*
 * Decides where a link from the web button goes. openLink first passes the address to the handler,
 * if one is set. Links not aimed at the main window go to DesktopOpener. Tavo links are reported
 * by signal. Only tavo, http and https addresses are stored as the shown address, each followed by
 * urlChanged. url() prefers the handler's configuration address while the handler is direct.
 */
#include "Utils/web_button_ui_helper.h"

#include "Utils/desktop_opener.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Services/WebButtonHandler.h>

#include <QStringList>
#include <QUrl>

namespace Utils {

namespace {

const QStringList& locallyAllowedSchemes()
{
    static const QStringList schemes{QStringLiteral("tavo"), QStringLiteral("http"), QStringLiteral("https")};
    return schemes;
}

} // namespace

WebButtonUiHelper::WebButtonUiHelper(Vyx::Services::WebButtonHandler* handler, QObject* parent)
    : QObject(parent)
    , m_Handler(handler)
{}

QString WebButtonUiHelper::url() const
{
    if (m_Handler && m_Handler->getDirect())
        return m_Handler->ConfigurationUrl();
    return m_Url;
}

bool WebButtonUiHelper::isTavo(const QString& url) const
{
    return url.startsWith(QLatin1String("tavo:"));
}

bool WebButtonUiHelper::delegatesLocallyAllowed(const QString& url) const
{
    const int colon = url.indexOf(QLatin1Char(':'));
    const QString scheme = colon > 0 ? url.left(colon) : QString();
    return locallyAllowedSchemes().contains(scheme);
}

void WebButtonUiHelper::openLink(QString url, bool targetMain)
{
    if (m_Handler)
        m_Handler->resolveUrl(url);
    if (!targetMain) {
        // Refused addresses (anything but web and mail addresses) are logged there.
        DesktopOpener::open(QUrl(url, QUrl::TolerantMode), DesktopOpener::WebAddress | DesktopOpener::MailAddress);
        return;
    }
    if (isTavo(url)) {
        emit tavoLinkClicked(url);
        return;
    }
    // Inside the window only what may show there.
    if (!delegatesLocallyAllowed(url)) {
        LOG_WARNING() << "Web link not shown in the window: " << url.left(200);
        return;
    }
    // The address is stored even while the handler is direct, but url() then keeps reporting the
    // handler's address.
    m_Url = url;
    emit urlChanged();
}

QString WebButtonUiHelper::getTooltip(int error) const
{
    switch (error) {
    case 1: return tr("Configuration error");
    case 2: return tr("Unable to load content");
    default: return tr("Web Link");
    }
}

} // namespace Utils
