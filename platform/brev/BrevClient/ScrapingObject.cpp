#include "ScrapingObject.h"

namespace BrevClient {

ScrapingObject::ScrapingObject(Type type, qint64 target, const QString& name, bool useStaticName, QObject* parent)
    : QObject(parent)
    , m_Type(type)
    , m_Target(target)
    , m_Name(name)
    , m_UseStaticName(useStaticName)
{}

void ScrapingObject::setName(const QString& name)
{
    if (name == m_Name)
        return;
    m_Name = name;
    emit nameChanged();
}

ImageFuturePointer ScrapingObject::getScrape() const
{
    return isApplication() ? ScrapingObjectManager::asyncGetApplicationImage(m_Target)
                           : ScrapingObjectManager::asyncGetDisplayImage(m_Target);
}

std::optional<QImage> ScrapingObject::getImage() const
{
    return isApplication() ? ScrapingObjectManager::getApplicationImage(m_Target)
                           : ScrapingObjectManager::getDisplayImage(m_Target);
}

WindowInformationObject::WindowInformationObject(qint64 windowId, const QString& title, const QString& applicationName,
                                                 QObject* parent)
    : QObject(parent)
    , m_WindowId(windowId)
    , m_Title(title)
    , m_ApplicationName(applicationName)
{}

} // namespace BrevClient
