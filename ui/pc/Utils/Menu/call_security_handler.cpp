#include "Utils/Menu/call_security_handler.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/MediaEngine/Call.h>

#include <QAbstractItemModel>
#include <QAction>
#include <QMenu>

namespace Utils {

namespace {
// The dynamic property that binds an entry to its row.
const char* const RowProperty = "classificationRow";
} // namespace

CallClassificationsModel::CallClassificationsModel(QAbstractItemModel* classifications,
                                                   Vyx::Controllers::CommunicationSession* session, QObject* parent)
    : QIdentityProxyModel(parent)
    , m_Session(session)
{
    setSourceModel(classifications);
    if (session)
        CONNECT4(session, &Vyx::Controllers::CommunicationSession::callChanged, this,
                 &CallClassificationsModel::onCallChanged);
    onCallChanged();
}

QVariant CallClassificationsModel::data(const QModelIndex& index, int role) const
{
    if (role != CurrentRole)
        return QIdentityProxyModel::data(index, role);
    const Vyx::MediaEngine::CallBasePtr* call = m_Session ? m_Session->getCall().get() : nullptr;
    if (!call || !index.isValid())
        return false;
    const QString current = call->getInCallSecurityClassification();
    return !current.isEmpty() && index.data(Qt::DisplayRole).toString() == current;
}

QHash<int, QByteArray> CallClassificationsModel::roleNames() const
{
    QHash<int, QByteArray> names = QIdentityProxyModel::roleNames();
    names.insert(CurrentRole, "current");
    return names;
}

void CallClassificationsModel::onCallChanged()
{
    disconnect(m_CallConnection);
    Vyx::MediaEngine::CallBasePtr* call = m_Session ? m_Session->getCall().get() : nullptr;
    if (call)
        m_CallConnection = connect(call, &Vyx::MediaEngine::CallBasePtr::inCallSecurityClassificationChanged, this,
                                   &CallClassificationsModel::onClassificationChanged);
    onClassificationChanged();
}

void CallClassificationsModel::onClassificationChanged()
{
    const int rows = rowCount();
    if (rows > 0)
        emit dataChanged(index(0, 0), index(rows - 1, 0), {CurrentRole});
}

QString CallSecurityHandler::unnamedText()
{
    return tr("(unnamed)");
}

CallSecurityHandler::CallSecurityHandler(QMenu* menu, QAbstractItemModel* model, QObject* parent)
    : SectionHandler(menu, parent)
    , m_Model(model)
{
    if (model) {
        CONNECT4(model, &QAbstractItemModel::dataChanged, this, &CallSecurityHandler::onDataChanged);
        CONNECT4(model, &QAbstractItemModel::modelReset, this, &CallSecurityHandler::onModelChanged);
        // Rows in or out shift the rows the entries stand for.
        CONNECT4(model, &QAbstractItemModel::rowsInserted, this, &CallSecurityHandler::onModelChanged);
        CONNECT4(model, &QAbstractItemModel::rowsRemoved, this, &CallSecurityHandler::onModelChanged);
        CONNECT4(model, &QAbstractItemModel::rowsMoved, this, &CallSecurityHandler::onModelChanged);
    }
    onModelChanged();
}

int CallSecurityHandler::rowOf(const QAction* entry)
{
    const QVariant row = entry ? entry->property(RowProperty) : QVariant();
    return row.isValid() ? row.toInt() : -1;
}

void CallSecurityHandler::onModelChanged()
{
    CHECK_RETURN(m_Model);
    QMenu* menu = firstMenu();
    CHECK_RETURN(menu);
    for (QAction* entry : qAsConst(m_Entries)) {
        menu->removeAction(entry);
        for (QMenu* further : furtherMenus())
            further->removeAction(entry);
        entry->deleteLater();
    }
    m_Entries.clear();
    const int rows = m_Model->rowCount();
    for (int row = 0; row < rows; ++row) {
        const QModelIndex index = m_Model->index(row, 0);
        const QString name = index.data(Qt::DisplayRole).toString();
        const bool current = index.data(CallClassificationsModel::CurrentRole).toBool();
        LOG_DEBUG() << name.left(64) << " / is checked: " << current;
        const bool unnamed = name.trimmed().isEmpty();
        auto* entry = new QAction(unnamed ? unnamedText() : menuTitle(name), menu);
        // The choice applies the row's own name, whatever the entry shows.
        entry->setData(name);
        entry->setProperty(RowProperty, row);
        entry->setCheckable(true);
        entry->setChecked(current);
        entry->setEnabled(!unnamed);
        // The entry is the same object in every menu that shows it, so a
        // choice in any of them (the window's own, the copy under "Active
        // communications") is reported once.
        CONNECT4(entry, &QAction::triggered, this, ([this, entry] { onEntryTriggered(entry); }));
        menu->addAction(entry);
        m_Entries.append(entry);
    }
    for (QMenu* further : furtherMenus())
        addActionsToMenu(further);
}

void CallSecurityHandler::onDataChanged()
{
    CHECK_RETURN(m_Model);
    // Each entry follows its own row, so equal names keep their own flags.
    for (QAction* entry : qAsConst(m_Entries)) {
        const int row = rowOf(entry);
        entry->setChecked(row >= 0 && row < m_Model->rowCount()
                          && m_Model->index(row, 0).data(CallClassificationsModel::CurrentRole).toBool());
    }
}

void CallSecurityHandler::showInMenu(QMenu* menu)
{
    addActionsToMenu(menu);
}

void CallSecurityHandler::onEntryTriggered(QAction* entry)
{
    if (m_Entries.contains(entry) && entry->isEnabled())
        emit classificationChosen(entry);
}

void CallSecurityHandler::addActionsToMenu(QMenu* menu)
{
    CHECK_RETURN(firstMenu());
    CHECK_RETURN(menu);
    menu->clear();
    for (QAction* entry : qAsConst(m_Entries))
        menu->addAction(entry);
}

} // namespace Utils
