#pragma once

#include "ScrapingObjectManager.h"

#include <QList>
#include <QObject>
#include <QString>

namespace BrevClient {

// A share source: a display, an application or a choice of windows. QML
// reads type, scrapingTarget, name, applicationName and useStaticName.
class ScrapingObject : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int type READ getType CONSTANT)
    Q_PROPERTY(qint64 scrapingTarget READ getScrapingTarget NOTIFY scrapingTargetChanged)
    Q_PROPERTY(QString name READ name NOTIFY nameChanged)
    Q_PROPERTY(QString applicationName READ applicationName NOTIFY nameChanged)
    Q_PROPERTY(bool useStaticName READ useStaticName CONSTANT)

public:
    // 2 is an application; 3 the windows a WindowScraper holds; every
    // other type is a display.
    enum Type { Display = 1, Application = 2, Windows = 3 };
    Q_ENUM(Type)

    ScrapingObject(Type type, qint64 target, const QString& name, bool useStaticName, QObject* parent = nullptr);

    int getType() const { return m_Type; }
    bool isApplication() const { return m_Type == Application; }
    bool isWindows() const { return m_Type == Windows; }
    qint64 getScrapingTarget() const { return m_Target; }
    QString name() const { return m_Name; }
    QString applicationName() const { return m_Type == Application ? m_Name : QString(); }
    bool useStaticName() const { return m_UseStaticName; }
    void setName(const QString& name);

    // A picture of the source now, delivered later.
    virtual ImageFuturePointer getScrape() const;
    // A picture of the source now (nothing when it cannot be taken).
    virtual std::optional<QImage> getImage() const;

signals:
    void nameChanged();
    void scrapingTargetChanged();

protected:
    void setScrapingTarget(qint64 target);

private:
    Type m_Type;
    qint64 m_Target;
    QString m_Name;
    bool m_UseStaticName;
};

// The windows a share shows, as one source (type Windows): the windows
// committed by setWindows(), in their order; its target is the first of
// them (0 when none) and its picture that of the first one that can be
// captured. hasChoice says whether it has windows, committed or chosen and
// not committed yet, so that it can be made the share's source.
class WindowScraper : public ScrapingObject
{
    Q_OBJECT
    Q_PROPERTY(bool hasChoice READ hasChoice NOTIFY hasChoiceChanged)

public:
    explicit WindowScraper(QObject* parent = nullptr);

    QList<qint64> windows() const { return m_Windows; }
    void setWindows(const QList<qint64>& windows);
    bool hasChoice() const { return m_HasChoice; }
    void setHasChoice(bool on);

    ImageFuturePointer getScrape() const override;
    std::optional<QImage> getImage() const override;

signals:
    void windowsChanged();
    void hasChoiceChanged();

private:
    QList<qint64> m_Windows;
    bool m_HasChoice = false;
};

// One window of an application.
class WindowInformationObject : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qint64 windowId READ getWindowId CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString applicationName READ applicationName CONSTANT)

public:
    WindowInformationObject(qint64 windowId, const QString& title, const QString& applicationName,
                            QObject* parent = nullptr);

    qint64 getWindowId() const { return m_WindowId; }
    QString name() const { return m_Title; }
    QString applicationName() const { return m_ApplicationName; }

private:
    qint64 m_WindowId;
    QString m_Title;
    QString m_ApplicationName;
};

} // namespace BrevClient
