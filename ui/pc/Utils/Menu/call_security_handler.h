#pragma once

// The communications window's Security Classification menu: one checkable
// entry per classification the account offers, the current one of the
// window's call checked. A per-store section handler: further menus of the
// same window (its copy under the main window's "Active communications")
// show the same entries.

#include "Utils/Menu/section_handler.h"

#include <QAbstractListModel>
#include <QMetaObject>
#include <QPointer>

class QAbstractItemModel;
class QAction;

namespace Vyx::Controllers {
class CommunicationSession;
}

namespace Utils {

// The account's call classifications (the rows of a flat list model) with,
// in role CurrentRole, whether a row is the current classification of one
// session's call (as the service told it). Follows the session's call and
// the call's classification, and its list's changes row for row (a layout
// change of the list reads as a reset). Every communications window's bar
// makes one, so it hears only the list's signals it passes on, bound
// directly rather than through a general proxy's name lookups.
class CallClassificationsModel : public QAbstractListModel
{
    Q_OBJECT

public:
    static constexpr int CurrentRole = 364;

    CallClassificationsModel(QAbstractItemModel* classifications, Vyx::Controllers::CommunicationSession* session,
                             QObject* parent);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    void followSource();
    void onCallChanged();
    void onClassificationChanged();

    QPointer<QAbstractItemModel> m_Source;
    QPointer<Vyx::Controllers::CommunicationSession> m_Session;
    QMetaObject::Connection m_CallConnection;
};

class CallSecurityHandler : public SectionHandler
{
    Q_OBJECT

public:
    // The text of an entry whose classification has no name.
    static QString unnamedText();

    // `model` (not owned) gives one classification per row: the display
    // role its name, role 364 whether it is the current one.
    CallSecurityHandler(QMenu* menu, QAbstractItemModel* model, QObject* parent);

    // The entries, in row order (entry i stands for row i).
    QList<QAction*> entries() const { return m_Entries; }
    // The row an entry stands for (-1 for none of this handler's).
    static int rowOf(const QAction* entry);

signals:
    // An entry was chosen in one of the menus (the first or a further
    // one); its data is the name to apply.
    void classificationChosen(QAction* entry);

public slots:
    void onDataChanged();
    void onModelChanged();

protected:
    void showInMenu(QMenu* menu) override;

private:
    void addActionsToMenu(QMenu* menu);
    void onEntryTriggered(QAction* entry);

    QPointer<QAbstractItemModel> m_Model;
    QList<QAction*> m_Entries;
};

} // namespace Utils
