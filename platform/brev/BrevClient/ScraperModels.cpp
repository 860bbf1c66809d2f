/*
 * Keeps list models of share sources in step with what the screens, the desktop and the service
 * report. Each subclass's refresh() builds a list of Source entries and passes it to setSources().
 * setSources() removes rows whose target is gone, renames kept rows in place and appends new ones,
 * so an existing ScrapingObject survives a refresh. The display model hides unplugged ids and adds
 * plugged demo ids. The application model appends its added entries to the desktop's list and
 * reports the resulting pids. Every add or remove call edits those lists and then refreshes.
 */
#include "ScraperModels.h"

#include "Desktop.h"
#include "ScreenCapture.h"

#include <algorithm>

namespace BrevClient {

ScraperModel::ScraperModel(ScrapingObject::Type type, bool useStaticName, QObject* parent)
    : QAbstractListModel(parent)
    , m_Type(type)
    , m_UseStaticName(useStaticName)
{}

int ScraperModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: only the invisible root has rows.
    return parent.isValid() ? 0 : m_Rows.size();
}

QVariant ScraperModel::data(const QModelIndex& index, int role) const
{
    // checkIndex turns away invalid, out-of-range and child indexes, so the at() below stays
    // within m_Rows.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    ScrapingObject* object = m_Rows.at(index.row());
    switch (role) {
    case ScrapingObjectRole: return QVariant::fromValue<QObject*>(object);
    // DisplayRole falls through to the name, so plain views that know no custom roles still show
    // it.
    case Qt::DisplayRole:
    case NameRole: return object->name();
    case TargetRole: return object->getScrapingTarget();
    default: return QVariant();
    }
}

QHash<int, QByteArray> ScraperModel::roleNames() const
{
    return {{ScrapingObjectRole, "scrapingObject"}, {NameRole, "name"}, {TargetRole, "scrapingTarget"}};
}

ScrapingObject* ScraperModel::at(int row) const
{
    // An out-of-range row gives null, which get() hands on to QML as is.
    return row >= 0 && row < m_Rows.size() ? m_Rows.at(row) : nullptr;
}

// Rows are only ever created by setSources when find() misses, so each target occupies at most one
// row and the first match is the only one.
ScrapingObject* ScraperModel::find(qint64 target) const
{
    for (ScrapingObject* object : m_Rows) {
        if (object->getScrapingTarget() == target)
            return object;
    }
    return nullptr;
}

void ScraperModel::setSources(const QList<Source>& sources)
{
    // The size before the update, compared at the end to decide whether count changed.
    const int before = m_Rows.size();
    // Rows whose source went, from the end.
    for (int row = m_Rows.size() - 1; row >= 0; --row) {
        const qint64 target = m_Rows.at(row)->getScrapingTarget();
        const bool kept = std::any_of(sources.begin(), sources.end(),
                                      [target](const Source& source) { return source.target == target; });
        if (kept)
            continue;
        // Walking backwards means takeAt() never shifts a row not yet checked.
        beginRemoveRows(QModelIndex(), row, row);
        // The row's object leaves the model's list here; its deletion is deferred below.
        ScrapingObject* gone = m_Rows.takeAt(row);
        endRemoveRows();
        // QML may still hold it until its delegates go.
        gone->deleteLater();
    }
    for (const Source& source : sources) {
        // The cut name is also what gets compared, so an overlong name that is unchanged does not
        // emit dataChanged on every refresh.
        const QString name = source.name.left(MaxNameLength);
        // A target listed twice in sources creates one row, and the later entry renames it; for
        // example, a desktop pid also added by addApplication ends up showing the added name.
        if (ScrapingObject* kept = find(source.target)) {
            if (kept->name() != name) {
                kept->setName(name);
                const QModelIndex changed = index(m_Rows.indexOf(kept));
                // Only the name roles change; the target and the object stay the same.
                emit dataChanged(changed, changed, {NameRole, Qt::DisplayRole});
            }
            continue;
        }
        // New rows go at the end in the order of sources; kept rows keep their positions even if
        // the sources are now ordered differently.
        beginInsertRows(QModelIndex(), m_Rows.size(), m_Rows.size());
        m_Rows.append(new ScrapingObject(m_Type, source.target, name, m_UseStaticName, this));
        endInsertRows();
    }
    // Only a net size change emits countChanged: one row removed and one added in the same call
    // leaves count alone.
    if (m_Rows.size() != before)
        emit countChanged();
}

DisplayScraperModel::DisplayScraperModel(QObject* parent)
    : ScraperModel(ScrapingObject::Display, true, parent)
{
    // Refreshing at construction means the model has its rows before any view reads it.
    refresh();
}

void DisplayScraperModel::refresh()
{
    QList<Source> sources;
    for (const Display& display : ScreenCapture::displays()) {
        // Rows are named by id plus one, so display 0 shows as "1".
        if (!m_Removed.contains(display.id))
            sources.append(Source{display.id, QString::number(display.id + 1)});
    }
    // m_Added and m_Removed never share an id, because addDisplay and removeDisplay each take the
    // id out of the other list; an added id is skipped if a screen already lists it.
    for (const qint64 id : qAsConst(m_Added)) {
        if (!std::any_of(sources.cbegin(), sources.cend(), [id](const Source& s) { return s.target == id; }))
            sources.append(Source{id, QString::number(id + 1)});
    }
    setSources(sources);
}

void DisplayScraperModel::addDisplay(qint64 id)
{
    // Plugging an id back in always undoes an earlier removal, even for an id that is not added
    // below.
    m_Removed.removeAll(id);
    const QList<Display> screens = ScreenCapture::displays();
    const bool screen
        = std::any_of(screens.cbegin(), screens.cend(), [id](const Display& display) { return display.id == id; });
    // Only a demo-range id that is not a current screen joins m_Added; a real screen's id only
    // loses its removal, and any other id changes nothing.
    if (!screen && ScreenCapture::isDemoDisplay(id) && !m_Added.contains(id))
        m_Added.append(id);
    refresh();
}

void DisplayScraperModel::removeDisplay(qint64 id)
{
    m_Added.removeAll(id);
    // A removed id stays hidden on every later refresh until addDisplay is called with it.
    if (!m_Removed.contains(id))
        m_Removed.append(id);
    refresh();
}

ApplicationScraperModel::ApplicationScraperModel(QObject* parent)
    : ScraperModel(ScrapingObject::Application, false, parent)
    , m_NextDemoPid(Desktop::DemoPidBase + 100)
{
    refresh();
}

void ApplicationScraperModel::refresh()
{
    QList<Source> sources;
    for (const Application& application : Desktop::applications())
        sources.append(Source{application.pid, application.name});
    // Added entries come after the desktop's, so on a duplicate pid the added name wins in
    // setSources.
    sources.append(m_Added);
    setSources(sources);
    QList<qint64> pids;
    for (const Source& source : qAsConst(sources))
        pids.append(source.target);
    // The pids come from sources rather than rows, so a pid both on the desktop and added appears
    // twice.
    emit applicationsListed(pids);
}

qint64 ApplicationScraperModel::addDemoApplication(const QString& name)
{
    if (name.isEmpty())
        return 0;
    // Any added entry with that name counts, including one from addApplication; its pid is
    // returned without a refresh.
    for (const Source& source : qAsConst(m_Added)) {
        if (source.name == name)
            return source.target;
    }
    // Pids only ever increase and are never reused; the largest one handed out is DemoPidEnd - 1,
    // and after that every new name gets 0.
    if (m_NextDemoPid >= Desktop::DemoPidEnd - 1)
        return 0;
    const qint64 pid = ++m_NextDemoPid;
    m_Added.append(Source{pid, name});
    refresh();
    return pid;
}

void ApplicationScraperModel::addApplication(qint64 pid, const QString& name)
{
    if (pid == 0)
        return;
    // Only m_Added is searched, so a pid that is only on the desktop is appended here and
    // overrides the desktop's name through setSources.
    for (Source& source : m_Added) {
        if (source.target == pid) {
            source.name = name;
            refresh();
            return;
        }
    }
    m_Added.append(Source{pid, name});
    refresh();
}

void ApplicationScraperModel::removeApplication(qint64 pid)
{
    // An unknown pid changes nothing and triggers no refresh.
    for (int i = 0; i < m_Added.size(); ++i) {
        if (m_Added.at(i).target == pid) {
            m_Added.removeAt(i);
            refresh();
            return;
        }
    }
}

qint64 ApplicationScraperModel::removeDemoApplication(const QString& name)
{
    for (int i = 0; i < m_Added.size(); ++i) {
        // The first added entry with the name goes, and its pid is returned for the caller to act
        // on.
        if (m_Added.at(i).name == name) {
            const qint64 pid = m_Added.takeAt(i).target;
            refresh();
            return pid;
        }
    }
    return 0;
}

} // namespace BrevClient
