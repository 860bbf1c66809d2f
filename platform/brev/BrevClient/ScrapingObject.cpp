/*
 * Holds a share source's identity and turns picture requests into ScrapingObjectManager calls
 * chosen by type: applications by pid, any other type by display number. WindowScraper overrides
 * both picture calls to try its windows in order. The setters emit their change signal only when
 * the value actually differs.
 */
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
    // An equal name returns early, so setSources can call this without emitting nameChanged
    // needlessly.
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

void ScrapingObject::setScrapingTarget(qint64 target)
{
    if (target == m_Target)
        return;
    m_Target = target;
    emit scrapingTargetChanged();
}

WindowScraper::WindowScraper(QObject* parent)
    : ScrapingObject(Windows, 0, QStringLiteral("Windows"), true, parent)
{}

void WindowScraper::setWindows(const QList<qint64>& windows)
{
    if (windows == m_Windows)
        return;
    m_Windows = windows;
    // The target follows the first window; value(0, 0) gives 0 for an empty list.
    // setScrapingTarget emits only on a real change, before windowsChanged.
    setScrapingTarget(m_Windows.value(0, 0));
    emit windowsChanged();
}

void WindowScraper::setHasChoice(bool on)
{
    if (on == m_HasChoice)
        return;
    m_HasChoice = on;
    emit hasChoiceChanged();
}

std::optional<QImage> WindowScraper::getImage() const
{
    // Tries each window in order: with windows [a, b] and a minimised, the picture is b's.
    for (const qint64 window : m_Windows) {
        if (std::optional<QImage> image = ScrapingObjectManager::getWindowImage(window))
            return image;
    }
    return std::nullopt;
}

ImageFuturePointer WindowScraper::getScrape() const
{
    // The picture is taken at once on the calling thread, where X windows can be grabbed; the
    // worker only checks, converts and delivers it.
    ImageFuturePointer future = ImageFuture::create();
    ScrapingObjectManager::completeOnWorker(future, getImage());
    return future;
}

WindowInformationObject::WindowInformationObject(qint64 windowId, const QString& title, const QString& applicationName,
                                                 QObject* parent)
    : QObject(parent)
    , m_WindowId(windowId)
    , m_Title(title)
    , m_ApplicationName(applicationName)
{}

} // namespace BrevClient
