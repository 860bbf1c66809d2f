#pragma once

#include "ScrapingObjectManager.h"

#include <QObject>
#include <QString>

namespace BrevClient {

// A share source: a display or an application. QML reads type,
// scrapingTarget, name, applicationName and useStaticName.
class ScrapingObject : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int type READ getType CONSTANT)
    Q_PROPERTY(qint64 scrapingTarget READ getScrapingTarget CONSTANT)
    Q_PROPERTY(QString name READ name NOTIFY nameChanged)
    Q_PROPERTY(QString applicationName READ applicationName NOTIFY nameChanged)
    Q_PROPERTY(bool useStaticName READ useStaticName CONSTANT)

public:
    // 2 is an application; every other type is a display.
    enum Type { Display = 1, Application = 2 };
    Q_ENUM(Type)

    ScrapingObject(Type type, qint64 target, const QString& name, bool useStaticName, QObject* parent = nullptr);

    int getType() const { return m_Type; }
    bool isApplication() const { return m_Type == Application; }
    qint64 getScrapingTarget() const { return m_Target; }
    QString name() const { return m_Name; }
    QString applicationName() const { return m_Type == Application ? m_Name : QString(); }
    bool useStaticName() const { return m_UseStaticName; }
    void setName(const QString& name);

    // A picture of the source now, delivered later.
    ImageFuturePointer getScrape() const;
    // A picture of the source now (nothing when it cannot be taken).
    std::optional<QImage> getImage() const;

signals:
    void nameChanged();

private:
    Type m_Type;
    qint64 m_Target;
    QString m_Name;
    bool m_UseStaticName;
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
