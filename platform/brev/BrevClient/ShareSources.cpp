/*
 * Keeps the chosen share source valid against the display and application models and an optional
 * window scraper, and publishes whether that choice can be shared. A choice is accepted only at
 * selection time if the object belongs to one of the models or is the window scraper. After that,
 * updateCanStart() checks that it still appears in its model (or, for the window scraper, that it
 * has a choice) and emits canStartChanged only when the answer flips.
 */
#include "ShareSources.h"

namespace BrevClient {

ShareSources::ShareSources(QObject* parent)
    : QObject(parent)
    , m_Displays(new DisplayScraperModel(this))
    , m_Applications(new ApplicationScraperModel(this))
    , m_Icons(new ApplicationIcons(this))
{
    connect(m_Applications, &ApplicationScraperModel::applicationsListed, m_Icons, &ApplicationIcons::requestIcons);
    connect(m_Displays, &QAbstractItemModel::rowsRemoved, this, &ShareSources::displayRemoved);
    connect(m_Applications, &QAbstractItemModel::rowsRemoved, this, &ShareSources::updateCanStart);
    // Icons are requested once for the applications already listed at construction; later listings
    // reach requestIcons through the applicationsListed connection above.
    m_Icons->requestIcons([this] {
        QList<qint64> pids;
        for (int row = 0; row < m_Applications->rowCount(); ++row)
            pids.append(m_Applications->at(row)->getScrapingTarget());
        return pids;
    }());
}

void ShareSources::setCurrentScraper(QObject* scraper)
{
    auto* source = qobject_cast<ScrapingObject*>(scraper);
    // Membership is judged by the QObject parent, so an object must be a child of one of the two
    // models, or be the window scraper itself, to be kept.
    if (source && source->parent() != m_Displays && source->parent() != m_Applications
        && (!m_WindowScraper || source != m_WindowScraper))
        source = nullptr;
    if (source == m_Current)
        return;
    if (m_Current)
        disconnect(m_Current, &QObject::destroyed, this, nullptr);
    m_Current = source;
    // If the chosen object is deleted, the QPointer turns null and listeners learn of it through
    // currentScraperChanged.
    if (source)
        connect(source, &QObject::destroyed, this, &ShareSources::currentScraperChanged);
    emit currentScraperChanged();
    updateCanStart();
}

void ShareSources::setWindowScraper(WindowScraper* scraper)
{
    if (scraper == m_WindowScraper)
        return;
    if (m_WindowScraper)
        disconnect(m_WindowScraper, nullptr, this, nullptr);
    m_WindowScraper = scraper;
    if (scraper)
        connect(scraper, &WindowScraper::hasChoiceChanged, this, &ShareSources::updateCanStart);
    updateCanStart();
}

void ShareSources::displayRemoved()
{
    // The chosen display was unplugged: the first display left takes its
    // place (none when none is left).
    const ScrapingObject* source = m_Current.data();
    // Only a display choice is checked here; it is replaced when looking up its target in the
    // display model no longer returns this same object.
    if (source && !source->isApplication() && !source->isWindows()
        && m_Displays->find(source->getScrapingTarget()) != source) {
        setDefaultScraper();
        return;
    }
    updateCanStart();
}

bool ShareSources::canStart() const
{
    return m_CanStart;
}

void ShareSources::updateCanStart()
{
    const ScrapingObject* source = m_Current.data();
    bool listed = false;
    if (source && source->isWindows())
        listed = source == m_WindowScraper && m_WindowScraper->hasChoice();
    else if (source)
        listed = source->isApplication() ? m_Applications->find(source->getScrapingTarget()) == source
                                         : m_Displays->find(source->getScrapingTarget()) == source;
    if (listed == m_CanStart)
        return;
    m_CanStart = listed;
    emit canStartChanged();
}

QImage ShareSources::sharePreview() const
{
    if (!m_Current)
        return QImage();
    return m_Current->getImage().value_or(QImage());
}

void ShareSources::setDefaultScraper()
{
    setCurrentScraper(m_Displays->at(0));
}

void ShareSources::refresh()
{
    m_Displays->refresh();
    m_Applications->refresh();
}

} // namespace BrevClient
