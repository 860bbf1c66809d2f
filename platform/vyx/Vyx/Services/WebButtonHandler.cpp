/*
 * Turns the web-links area's events into the web button's properties, all announced through the
 * one changed signal. A configuration either names a direct address or lists groups of links,
 * which feed a WebButtonGroups model created on first need; error and ready events change only the
 * error code and readiness. The active language is the client's choice when one is set, otherwise
 * the service's.
 */
#include <Vyx/Services/WebButtonHandler.h>

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Backend/Vocabulary/WebLinks.h>
#include <Vyx/Models/WebButtonGroups.h>

namespace WebLinksWords = Vyx::Backend::Vocabulary::WebLinks;

namespace Vyx {
namespace Services {

WebButtonHandler::WebButtonHandler(QObject* parent)
    : Backend::AreaController(WebLinksWords::Area, parent)
{}

void WebButtonHandler::handleEvent(const Backend::Event& event)
{
    const int code = event.data.value(WebLinksWords::Field::Code).toInt();
    if (event.kind == WebLinksWords::Event::Config) {
        const QString url = event.data.value(WebLinksWords::Field::Url).toString();
        const QString tooltip = event.data.value(WebLinksWords::Field::Tooltip).toString();
        // A non-empty address selects the direct link and drops any groups; otherwise the groups
        // replace the previous ones.
        if (!url.isEmpty()) {
            m_Groups.clear();
            setDirectLink(url, event.data.value(WebLinksWords::Field::Target).toString() == WebLinksWords::Value::Main,
                          tooltip);
        } else {
            m_Groups = event.data.value(WebLinksWords::Field::Groups).toList();
            // The model is reused for later configurations while m_Model still points at it.
            if (!m_Model)
                m_Model = new Models::WebButtonGroups(this);
            if (auto* groups = qobject_cast<Models::WebButtonGroups*>(m_Model.data()))
                groups->setGroups(m_Groups);
            setLinks(m_Model.data(), event.data.value(WebLinksWords::Field::ActiveLang).toString(),
                     event.data.value(WebLinksWords::Field::DefaultLang).toString(), tooltip);
        }
        // A configuration also resets the error: any code other than 1 or 2 becomes 0.
        setError(code == 1 || code == 2 ? code : 0);
        setReady(event.data.value(WebLinksWords::Field::Ready).toBool());
    } else if (event.kind == WebLinksWords::Event::Error) {
        // Error events with other codes leave the current error as it was.
        if (code != 1 && code != 2) {
            LOG_WARNING() << "WebButtonHandler: refused error code " << code;
            return;
        }
        setError(code);
    } else if (event.kind == WebLinksWords::Event::Ready) {
        // Ready clears any earlier error.
        setError(0);
        setReady(true);
    } else {
        LOG_WARNING() << "WebButtonHandler: unknown event " << event.kind;
    }
}

void WebButtonHandler::resolveUrl(QString& url) const
{
    if (url.size() > MaxUrlLength) {
        url.clear();
        return;
    }
    int start = 0;
    int end = url.size();
    while (start < end && url.at(start).unicode() <= 0x20)
        ++start;
    while (end > start && url.at(end - 1).unicode() <= 0x20)
        --end;
    url = url.mid(start, end - start);
}

void WebButtonHandler::setDirectLink(const QString& url, bool targetMain, const QString& tooltip)
{
    m_Direct = true;
    m_Url = url;
    m_TargetMain = targetMain;
    m_Tooltip = tooltip;
    m_Model.clear();
    emit changed();
}

void WebButtonHandler::setLinks(QObject* model, const QString& activeLang, const QString& defaultLang,
                                const QString& tooltip)
{
    m_Direct = false;
    m_Url.clear();
    m_TargetMain = false;
    m_Model = model;
    m_ServiceLang = activeLang;
    // A language the client has set overrides the service's: client "de" and service "en" give
    // "de".
    m_ActiveLang = m_ClientLang.isEmpty() ? activeLang : m_ClientLang;
    m_DefaultLang = defaultLang;
    m_Tooltip = tooltip;
    emit changed();
}

void WebButtonHandler::setActiveLanguage(const QString& language)
{
    // The client's choice is stored even when the active language stays the same; an empty choice
    // restores the service's language, so "de" goes back to "en".
    m_ClientLang = language.left(16);
    const QString active = m_ClientLang.isEmpty() ? m_ServiceLang : m_ClientLang;
    if (active == m_ActiveLang)
        return;
    m_ActiveLang = active;
    emit changed();
}

void WebButtonHandler::setError(int error)
{
    if (error == m_Error)
        return;
    m_Error = error;
    emit changed();
}

void WebButtonHandler::setReady(bool ready)
{
    if (ready == m_Ready)
        return;
    m_Ready = ready;
    emit changed();
}

} // namespace Services
} // namespace Vyx
