#pragma once

#include "ScrapingObject.h"

#include <QAbstractListModel>
#include <QList>
#include <QPointer>

namespace BrevClient {

// The share sources of one kind, one row per source (role "scrapingObject":
// the ScrapingObject, owned by the model; "name"; "scrapingTarget").
// refresh() reads the sources again: rows of sources that went are
// removed, new ones appended, kept ones keep their object (so a selection
// held elsewhere stays valid) and take a new name.
class ScraperModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Roles { ScrapingObjectRole = Qt::UserRole + 1, NameRole, TargetRole };

    struct Source
    {
        qint64 target = 0;
        QString name;
    };

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    ScrapingObject* at(int row) const;
    ScrapingObject* find(qint64 target) const;
    Q_INVOKABLE QObject* get(int row) const { return at(row); }

public slots:
    virtual void refresh() = 0;

signals:
    void countChanged();

protected:
    ScraperModel(ScrapingObject::Type type, bool useStaticName, QObject* parent);
    void setSources(const QList<Source>& sources);

private:
    ScrapingObject::Type m_Type;
    bool m_UseStaticName;
    QList<ScrapingObject*> m_Rows;
};

// The displays (from the screens; named by number, "Display %1"), with the
// demo displays plugged in while running (addDisplay) and without those
// unplugged (removeDisplay).
class DisplayScraperModel : public ScraperModel
{
    Q_OBJECT

public:
    explicit DisplayScraperModel(QObject* parent = nullptr);
    void refresh() override;

    // A display comes or goes (the service tells which); an id outside the
    // screens and the demo displays is not added.
    void addDisplay(qint64 id);
    void removeDisplay(qint64 id);

private:
    QList<qint64> m_Added;
    QList<qint64> m_Removed;
};

// The applications with windows (Desktop::applications()), and the demo
// applications added while running (addDemoApplication).
class ApplicationScraperModel : public ScraperModel
{
    Q_OBJECT

public:
    explicit ApplicationScraperModel(QObject* parent = nullptr);
    void refresh() override;

    // A demo application appears or goes by name (returns its pid; 0 when
    // the name is empty or, on removal, unknown).
    qint64 addDemoApplication(const QString& name);
    qint64 removeDemoApplication(const QString& name);
    // An application the service reports open on the desktop, by its pid
    // (a pid listed already only takes the name); and gone again.
    void addApplication(qint64 pid, const QString& name);
    void removeApplication(qint64 pid);

signals:
    // After each refresh: the pids listed now.
    void applicationsListed(QList<qint64> pids);

private:
    QList<Source> m_Added;
    qint64 m_NextDemoPid;
};

} // namespace BrevClient
