/*
 * Lists the windows a share may show as model rows, keeps a draft of chosen windows apart from
 * what the window scraper shares, and keeps a suppression list beside the rows. refresh() merges
 * the source's applications with those added while running and matches rows by id, replacing any
 * row whose title or application name changed with a new object. setDraft() is the only place
 * m_Selected changes: it signals toggled rows and updates the scraper's hasChoice.
 * setWindowsForScraping() copies the draft into the scraper, and rollBackWindowSelection() reads
 * it back from there.
 */
#include "WindowModel.h"

#include <BrevClient/ScrapingObject.h>

#include <algorithm>

namespace Vyx {
namespace Webcollab {

namespace {

// Titles and names come from other programs: at most this long.
constexpr int MaxNameLength = 256;

QString singleLine(const QString& text)
{
    // Cutting comes before simplified(), which only shortens, so the result never exceeds 256
    // characters.
    QString line = text.left(MaxNameLength);
    for (QChar& c : line) {
        // Control and format characters become spaces, and simplified() then merges and trims
        // them, so "A\tB\n" becomes "A B".
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            c = QLatin1Char(' ');
    }
    return line.simplified();
}

} // namespace

WindowModel::WindowModel(QObject* parent)
    : WindowModel(&BrevClient::Desktop::applications, parent)
{}

// The scraper is the model's child, so it is deleted with the model.
WindowModel::WindowModel(WindowSource source, QObject* parent)
    : QAbstractListModel(parent)
    , m_Source(std::move(source))
    , m_Scraper(new BrevClient::WindowScraper(this))
{}

WindowModel::~WindowModel() = default;

int WindowModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_Rows.size();
}

QVariant WindowModel::data(const QModelIndex& index, int role) const
{
    // The list is flat: an invalid index or any child index gets an empty QVariant.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    const BrevClient::WindowInformationObject* window = m_Rows.at(index.row());
    switch (role) {
    case WindowIdRole: return window->getWindowId();
    case WindowObjectRole:
        // The object stays owned by the model (it is made with this as parent); the cast is needed
        // only to wrap it as a QObject*.
        return QVariant::fromValue<QObject*>(const_cast<BrevClient::WindowInformationObject*>(window));
    case Qt::DisplayRole:
    case NameRole: return window->name();
    case ApplicationNameRole: return window->applicationName();
    // Reflects the draft, not what the scraper last committed.
    case SelectedRole: return m_Selected.contains(window->getWindowId());
    default: return QVariant();
    }
}

QHash<int, QByteArray> WindowModel::roleNames() const
{
    return {{WindowIdRole, "windowId"},
            {WindowObjectRole, "windowObject"},
            {NameRole, "name"},
            {ApplicationNameRole, "applicationName"},
            {SelectedRole, "selected"}};
}

BrevClient::WindowInformationObject* WindowModel::at(int row) const
{
    return row >= 0 && row < m_Rows.size() ? m_Rows.at(row) : nullptr;
}

BrevClient::WindowInformationObject* WindowModel::find(qint64 windowId) const
{
    for (BrevClient::WindowInformationObject* window : m_Rows) {
        if (window->getWindowId() == windowId)
            return window;
    }
    return nullptr;
}

QObject* WindowModel::windowScraperObject() const
{
    return m_Scraper;
}

QList<WindowModel::Window> WindowModel::listedWindows() const
{
    // Added applications come after the source's, so when both list one id the source's title
    // wins.
    QList<BrevClient::Application> applications = m_Source ? m_Source() : QList<BrevClient::Application>();
    applications.append(m_Added);
    QList<Window> windows;
    for (const BrevClient::Application& application : qAsConst(applications)) {
        for (const BrevClient::ApplicationWindow& window : application.windows) {
            const qint64 id = window.windowId;
            // Only the first occurrence of an id is kept; if two applications both list window 7,
            // the second is skipped.
            if (id <= 0 || std::any_of(windows.cbegin(), windows.cend(), [id](const Window& w) { return w.id == id; }))
                continue;
            windows.append(Window{id, singleLine(window.title), singleLine(application.name)});
        }
    }
    return windows;
}

void WindowModel::refresh()
{
    const QList<Window> windows = listedWindows();
    const int before = m_Rows.size();
    // Walking backward keeps removeAt from shifting rows not yet visited.
    for (int row = m_Rows.size() - 1; row >= 0; --row) {
        BrevClient::WindowInformationObject* object = m_Rows.at(row);
        const qint64 id = object->getWindowId();
        const auto listed
            = std::find_if(windows.cbegin(), windows.cend(), [id](const Window& w) { return w.id == id; });
        // Unchanged rows keep their object, so QML delegates bound to it survive the refresh.
        if (listed != windows.cend() && listed->title == object->name()
            && listed->applicationName == object->applicationName())
            continue;
        // Gone, or named anew (a new object then takes its place below).
        beginRemoveRows(QModelIndex(), row, row);
        m_Rows.removeAt(row);
        endRemoveRows();
        // QML may still hold it until its delegates go.
        object->deleteLater();
    }
    for (const Window& window : windows) {
        // Rows kept above are skipped; renamed windows were removed, so their new object lands at
        // the end and their position changes.
        if (find(window.id))
            continue;
        beginInsertRows(QModelIndex(), m_Rows.size(), m_Rows.size());
        m_Rows.append(new BrevClient::WindowInformationObject(window.id, window.title, window.applicationName, this));
        endInsertRows();
    }
    // A rename removes one row and adds one, leaving the size equal and emitting no countChanged.
    if (m_Rows.size() != before)
        emit countChanged();
    // Only the draft is pruned; the scraper's committed list is left as it is until rollback or
    // commit.
    QList<qint64> kept = m_Selected;
    kept.erase(std::remove_if(kept.begin(), kept.end(), [this](qint64 id) { return !find(id); }), kept.end());
    setDraft(kept);
}

void WindowModel::addApplicationWindow(qint64 pid, const QString& name)
{
    const qint64 window = BrevClient::Desktop::addedWindowOf(pid);
    // When no window is found for the pid, the application is not listed.
    if (!window)
        return;
    for (BrevClient::Application& application : m_Added) {
        // Adding the same pid again renames it and replaces its one window instead of adding a
        // second entry.
        if (application.pid == pid) {
            application.name = name;
            application.windows = {BrevClient::ApplicationWindow{window, name, false}};
            refresh();
            return;
        }
    }
    m_Added.append(BrevClient::Application{pid, name, {BrevClient::ApplicationWindow{window, name, false}}});
    refresh();
}

void WindowModel::removeApplicationWindow(qint64 pid)
{
    for (int i = 0; i < m_Added.size(); ++i) {
        if (m_Added.at(i).pid == pid) {
            m_Added.removeAt(i);
            refresh();
            return;
        }
    }
}

bool WindowModel::setSelected(qint64 windowId, bool selected)
{
    // An unlisted window or a request matching the current flag returns false and emits nothing.
    if (!find(windowId) || selected == m_Selected.contains(windowId))
        return false;
    QList<qint64> draft = m_Selected;
    if (selected)
        draft.append(windowId);
    else
        draft.removeAll(windowId);
    setDraft(draft);
    return true;
}

QList<qint64> WindowModel::windowsForScraping() const
{
    return m_Scraper->windows();
}

void WindowModel::unSelectWindows()
{
    setDraft({});
}

void WindowModel::setWindowsForScraping()
{
    m_Scraper->setWindows(m_Selected);
    m_Scraper->setHasChoice(!m_Selected.isEmpty());
    emit windowsCommitted(m_Selected);
}

void WindowModel::rollBackWindowSelection()
{
    // Windows committed that have gone since stay out.
    QList<qint64> committed = m_Scraper->windows();
    // Windows that left the list since the commit are dropped before they become the draft.
    committed.erase(std::remove_if(committed.begin(), committed.end(), [this](qint64 id) { return !find(id); }),
                    committed.end());
    setDraft(committed);
}

void WindowModel::setDraft(const QList<qint64>& selected)
{
    // An identical list, with the same ids in the same order, emits nothing.
    if (selected == m_Selected)
        return;
    const QList<qint64> before = m_Selected;
    m_Selected = selected;
    for (int row = 0; row < m_Rows.size(); ++row) {
        const qint64 id = m_Rows.at(row)->getWindowId();
        if (before.contains(id) != m_Selected.contains(id))
            emit dataChanged(index(row), index(row), {SelectedRole});
    }
    // A cleared draft still counts as a choice while the last commit is non-empty.
    m_Scraper->setHasChoice(!m_Selected.isEmpty() || !m_Scraper->windows().isEmpty());
    emit selectionChanged();
}

void WindowModel::updateSuppressionList(qint64 windowId, bool suppress)
{
    if (windowId == -1)
        return;
    const int at = m_Suppressed.indexOf(windowId);
    // Signals go out only when the list really changes.
    if (suppress && at < 0) {
        m_Suppressed.append(windowId);
        emit suppressionListChanged();
    } else if (!suppress && at >= 0) {
        m_Suppressed.removeAt(at);
        emit suppressionListChanged();
    }
}

} // namespace Webcollab
} // namespace Vyx
