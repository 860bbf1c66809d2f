#include <Vyx/Services/WebButtonHandler.h>

namespace Vyx {
namespace Services {

WebButtonHandler::WebButtonHandler(QObject* parent)
    : QObject(parent)
{}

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
    m_ActiveLang = activeLang;
    m_DefaultLang = defaultLang;
    m_Tooltip = tooltip;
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
