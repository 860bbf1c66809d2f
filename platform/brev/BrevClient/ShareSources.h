#pragma once

#include "ApplicationIcons.h"
#include "ScraperModels.h"

#include <QObject>
#include <QPointer>

namespace BrevClient {

// What a share may show and what it shows now: the display and
// application models, the applications' icons, the chosen source
// (currentScraper) and its preview. canStart says whether the chosen
// source can be shared (it is still listed); setDefaultScraper() chooses
// the first display, as happens when the chosen display is unplugged.
// Besides the two models' sources, the window scraper given by
// setWindowScraper() may be chosen; it can be shared while it has a choice
// of windows.
class ShareSources : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject* displayScraperModel READ displayScraperModel CONSTANT)
    Q_PROPERTY(QObject* applicationScraperModel READ applicationScraperModel CONSTANT)
    Q_PROPERTY(QObject* applicationIcons READ applicationIcons CONSTANT)
    Q_PROPERTY(QObject* currentScraper READ currentScraper WRITE setCurrentScraper NOTIFY currentScraperChanged)
    Q_PROPERTY(bool canStart READ canStart NOTIFY canStartChanged)

public:
    explicit ShareSources(QObject* parent = nullptr);

    DisplayScraperModel* displays() const { return m_Displays; }
    ApplicationScraperModel* applications() const { return m_Applications; }
    ApplicationIcons* icons() const { return m_Icons; }
    QObject* displayScraperModel() const { return m_Displays; }
    QObject* applicationScraperModel() const { return m_Applications; }
    QObject* applicationIcons() const { return m_Icons; }

    QObject* currentScraper() const { return m_Current.data(); }
    ScrapingObject* currentSource() const { return m_Current.data(); }
    // Anything but a ScrapingObject of one of the two models or the window
    // scraper clears the choice.
    void setCurrentScraper(QObject* scraper);
    // The windows' source (not owned; null: none).
    void setWindowScraper(WindowScraper* scraper);
    WindowScraper* windowScraper() const { return m_WindowScraper.data(); }
    bool canStart() const;

    // The picture of the chosen source now (null when there is none).
    QImage sharePreview() const;

public slots:
    void setDefaultScraper();
    // Lists displays and applications again and asks for the icons.
    void refresh();

signals:
    void currentScraperChanged();
    void canStartChanged();

private:
    void updateCanStart();
    void displayRemoved();

    DisplayScraperModel* m_Displays;
    ApplicationScraperModel* m_Applications;
    ApplicationIcons* m_Icons;
    QPointer<ScrapingObject> m_Current;
    QPointer<WindowScraper> m_WindowScraper;
    bool m_CanStart = false;
};

} // namespace BrevClient
