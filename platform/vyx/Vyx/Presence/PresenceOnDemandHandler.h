#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QVariantMap>
#include <QVector>

class QAbstractItemModel;

namespace Vyx {
namespace Backend {
class Channel;
struct Event;
} // namespace Backend
namespace Contacts {
class IContact;
}
namespace Presence {

// Presence on demand: the presence of directory people outside the roster
// while their rows are in a result list. Every model handed to addModel (a
// contact store's list model; role 327 gives the row's contact) has the
// people of its rows watched at the service (area "presence", "watch
// {ids}"), and unwatched once no row of any model shows them any more (rows
// removed, the model reset or deleted: "unwatch {ids}"). While watched,
// their "changed" events update the presence of every row's contact that
// shows them. Contacts without a service id, or that do not fetch presence
// (the contacts of a large directory), are passed over. The requests of one
// pass of the event loop go together, at most MaxIds ids each.
//
// Views that show the rows tell which of their rows are on screen
// (setVisibleRows); while at least one view does, only the rows whose
// contact is on screen in a view count: a row scrolled out lets its person
// go, and she is watched again when it scrolls back. The range is read in
// the next pass (however often it moved meanwhile), and again whenever the
// view's model changes under it.
class PresenceOnDemandHandler : public QObject
{
    Q_OBJECT

public:
    static constexpr int ContactRole = 327;

    explicit PresenceOnDemandHandler(Backend::Channel* channel, QObject* parent = nullptr);
    ~PresenceOnDemandHandler() override;

    // Follows the model's rows from now on (a model already followed is
    // left as it is; null is ignored).
    void addModel(QAbstractItemModel* model);
    // Stops following the model: its people are unwatched.
    void removeModel(QAbstractItemModel* model);

    // The view `viewer` shows the rows first..last of `shown` (a followed
    // model, or a model over them whose role 327 gives the same contacts);
    // last < first: none. The viewer is forgotten when it is destroyed.
    void setVisibleRows(QObject* viewer, QAbstractItemModel* shown, int first, int last);
    // The view shows no rows any more: forgotten.
    void removeViewer(QObject* viewer);

    // The ids watched at the service now (as asked), in ascending order.
    QList<int> watchedIds() const;
    // The models followed.
    QList<QAbstractItemModel*> models() const { return m_Rows.keys(); }

signals:
    // A request went to the service (ids in ascending order).
    void watchRequested(const QList<int>& ids);
    void unwatchRequested(const QList<int>& ids);

private:
    struct Row
    {
        int id = 0;
        QPointer<Contacts::IContact> contact;
        // Whether the row counts in m_Shown now.
        bool counted = false;
    };
    struct Viewer
    {
        QPointer<QAbstractItemModel> shown;
        int first = 0;
        int last = -1;
        QList<QMetaObject::Connection> connections;
    };

    Row rowAt(QAbstractItemModel* model, int row) const;
    void insertRows(QAbstractItemModel* model, int first, int last);
    void removeRows(QAbstractItemModel* model, int first, int last);
    void rereadModel(QAbstractItemModel* model);
    void forgetRows(QAbstractItemModel* model);
    bool onScreen(const Row& row) const;
    void readViewers();
    void recount();
    // The views' ranges read again and the rows counted anew, when they
    // changed since the last reading.
    void refreshViewers();
    void take(int id);
    void release(int id);
    void scheduleFlush();
    void flush();
    void send(const QString& verb, const QList<int>& ids);
    void onEvent(const Backend::Event& event);
    // Shows a change (the "changed" event's data) on the contact.
    static void apply(Contacts::IContact* contact, const QVariantMap& change);

    QPointer<Backend::Channel> m_Channel;
    // Each followed model's rows, in its order.
    QHash<QAbstractItemModel*, QVector<Row>> m_Rows;
    // How many of those rows show a person (an id above 0).
    int m_People = 0;
    // How many rows show each person.
    QHash<int, int> m_Shown;
    QSet<int> m_Watched;
    // The last change of each watched person, for rows that come later.
    QHash<int, QVariantMap> m_LastChange;
    QSet<int> m_Changed;
    bool m_FlushPending = false;
    QHash<QObject*, Viewer> m_Viewers;
    // The contacts on screen in the views, read in the last pass.
    QSet<const QObject*> m_OnScreen;
    bool m_ViewersDirty = false;
};

} // namespace Presence
} // namespace Vyx
