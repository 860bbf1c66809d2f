#pragma once

#include <BrevClient/Desktop.h>

#include <QAbstractListModel>
#include <QList>

#include <functional>

namespace BrevClient {
class WindowInformationObject;
class WindowScraper;
} // namespace BrevClient

namespace Vyx {
namespace Webcollab {

// The windows a share may show, one row per window (roles "windowId",
// "windowObject": the WindowInformationObject, owned by the model; "name":
// its title; "applicationName"; "selected"), listed by refresh() from the
// desktop's applications and the applications added while running.
//
// Choosing windows is a draft: setSelected() and unSelectWindows() change
// the rows' "selected" flags only; setWindowsForScraping() commits them as
// what the window scraper (a ScrapingObject that, as the share's source,
// shows the committed windows) shares; rollBackWindowSelection() brings the
// draft back to the last commit.
//
// Besides, the model keeps the suppression list: the program's windows
// that the capture leaves out of a shared picture, by native window id, in
// the order they were added. It is no part of the rows.
class WindowModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(QObject* windowScraper READ windowScraperObject CONSTANT)
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
    Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY selectionChanged)
    // The first window chosen (0 when none): the selector's preview.
    Q_PROPERTY(qint64 previewWindowId READ previewWindowId NOTIFY selectionChanged)

public:
    enum Roles { WindowIdRole = Qt::UserRole + 1, WindowObjectRole, NameRole, ApplicationNameRole, SelectedRole };

    // Where the windows come from (the desktop's applications by default).
    using WindowSource = std::function<QList<BrevClient::Application>()>;

    explicit WindowModel(QObject* parent = nullptr);
    WindowModel(WindowSource source, QObject* parent);
    ~WindowModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    BrevClient::WindowInformationObject* at(int row) const;
    BrevClient::WindowInformationObject* find(qint64 windowId) const;
    BrevClient::WindowScraper* windowScraper() const { return m_Scraper; }
    QObject* windowScraperObject() const;

    // Reads the windows again: rows of windows that went are removed (and
    // leave the draft), new ones appended, kept ones keep their object. Ids
    // of 0 or below and repeated ids are left out; titles and names are cut
    // to single lines of at most 256 characters.
    Q_INVOKABLE void refresh();
    // An application opened or closed while running (by its pid): its
    // window is listed while it is open.
    void addApplicationWindow(qint64 pid, const QString& name);
    void removeApplicationWindow(qint64 pid);

    // The draft: a listed window chosen or let go (false: not listed, or
    // nothing changed).
    Q_INVOKABLE bool setSelected(qint64 windowId, bool selected);
    Q_INVOKABLE bool isSelected(qint64 windowId) const { return m_Selected.contains(windowId); }
    // The windows chosen, in the order they were chosen.
    QList<qint64> selectedWindows() const { return m_Selected; }
    bool hasSelection() const { return !m_Selected.isEmpty(); }
    qint64 previewWindowId() const { return m_Selected.value(0, 0); }
    // What the window scraper shares (the last commit).
    QList<qint64> windowsForScraping() const;

    Q_INVOKABLE void unSelectWindows();
    Q_INVOKABLE void setWindowsForScraping();
    Q_INVOKABLE void rollBackWindowSelection();

    // Puts the window on the suppression list (true) or takes it off
    // (false); the id -1 (no window) and ids already on or off the list
    // change nothing.
    void updateSuppressionList(qint64 windowId, bool suppress);
    QList<qint64> suppressionList() const { return m_Suppressed; }
    bool isSuppressed(qint64 windowId) const { return m_Suppressed.contains(windowId); }

signals:
    void suppressionListChanged();
    void countChanged();
    void selectionChanged();
    // Each setWindowsForScraping(), with what the window scraper now shares.
    void windowsCommitted(QList<qint64> windows);

private:
    struct Window
    {
        qint64 id = 0;
        QString title;
        QString applicationName;
    };
    QList<Window> listedWindows() const;
    // Makes the draft `selected`, telling the rows whose flag changed.
    void setDraft(const QList<qint64>& selected);

    WindowSource m_Source;
    QList<BrevClient::WindowInformationObject*> m_Rows;
    QList<BrevClient::Application> m_Added;
    QList<qint64> m_Selected;
    BrevClient::WindowScraper* m_Scraper;
    QList<qint64> m_Suppressed;
};

} // namespace Webcollab
} // namespace Vyx
