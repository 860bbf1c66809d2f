#pragma once

#include <BrevClient/ScrapingObjectManager.h>

#include <QColor>
#include <QPointer>
#include <QQuickPaintedItem>

namespace QML {

class ViewTimer;

// Paints a picture that the screen-sharing library delivers later (a
// future), fitted into the item with its aspect ratio kept and centred on
// backgroundColor. The picture comes from a source (a window, an
// application, a display or a share source object); with reloadInterval n
// above 0 the source is fetched again n ms after each delivered picture.
// imageLoaded is true once the item has heard that the current future was
// delivered.
class FutureImage : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor)
    Q_PROPERTY(bool imageLoaded READ imageLoaded NOTIFY imageLoadedChanged)
    Q_PROPERTY(int reloadInterval READ reloadInterval WRITE setReloadInterval NOTIFY reloadIntervalChanged)

public:
    // What the picture is of: kind 0 none, 1 window, 2 application, 3
    // display, 4 share source object (target: its address).
    struct ImageSource
    {
        enum Type { Unavailable = 0, Window = 1, Application = 2, Display = 3, Scraper = 4 };
        int type = Unavailable;
        qint64 target = -1;
        QPointer<QObject> scraper;
    };

    explicit FutureImage(QQuickItem* parent = nullptr);
    ~FutureImage() override;

    QColor backgroundColor() const { return m_Background; }
    bool imageLoaded() const;
    int reloadInterval() const { return m_ReloadInterval; }
    ImageSource source() const { return m_Source; }
    // The future shown now (null before the first load).
    BrevClient::ImageFuturePointer future() const { return m_Future; }

    // Replaces the reload timer (tests drive their own; the item owns it).
    void setReloadTimer(ViewTimer* timer);
    ViewTimer* reloadTimer() const { return m_Timer; }

    void paint(QPainter* painter) override;

public slots:
    void setBackgroundColor(const QColor& color);
    void setImage(const BrevClient::ImageFuturePointer& future);
    void setReloadInterval(int interval);
    void reload();
    void loadFromSource(const QML::FutureImage::ImageSource& source);
    void loadWindowImage(qlonglong windowId);
    void loadApplicationImage(qlonglong pid);
    void loadDisplayImage(qlonglong displayId);
    void loadFromScraper(QObject* scraper);
    void doUpdate();

signals:
    void loadingFailed();
    void loadingSuccess();
    void imageLoadedChanged();
    void reloadIntervalChanged();

private:
    void futureSucceeded(BrevClient::FutureBase* from);
    void futureFailed(BrevClient::FutureBase* from);
    void startReloadTimer();

    BrevClient::ImageFuturePointer m_Future;
    bool m_Loaded = false;
    ImageSource m_Source;
    QColor m_Background = Qt::transparent;
    int m_ReloadInterval = 0;
    ViewTimer* m_Timer = nullptr;
};

} // namespace QML
