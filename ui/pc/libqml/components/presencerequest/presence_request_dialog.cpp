#include "libqml/components/presencerequest/presence_request_dialog.h"

#include "Utils/window_geometry.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Controllers/Search/SearchController.h>
#include <Vyx/Models/PresenceRequests.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QAbstractItemModel>
#include <QCloseEvent>
#include <QEvent>

namespace QML {

const char* const PresenceRequestDialog::Document = "qrc:/windows/PresenceRequestDialog/PresenceRequestDialog.qml";

PresenceRequestDialog::PresenceRequestDialog(Vyx::Sessions::SessionManagerBase* sessionManager,
                                             Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> contacts,
                                             bool alwaysOnTop, Utils::WindowOwner parent)
    : Window(alwaysOnTop, parent)
    , m_Contacts(contacts)
    , m_SessionManager(sessionManager)
{
    setObjectName(QStringLiteral("PresenceRequestDialog"));
    // Only hidden when closed: the session deletes it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setTitle();
    m_Model = m_Contacts ? m_Contacts->getModel(Vyx::Contacts::Contacts::PresenceRequestsModel) : nullptr;
    if (m_Model) {
        CONNECT3(m_Model.data(), &QAbstractItemModel::rowsInserted, &PresenceRequestDialog::searchContacts);
        CONNECT3(m_Model.data(), &QAbstractItemModel::rowsInserted, &PresenceRequestDialog::modelDataChanged);
        CONNECT3(m_Model.data(), &QAbstractItemModel::rowsRemoved, &PresenceRequestDialog::modelDataChanged);
        CONNECT3(m_Model.data(), &QAbstractItemModel::modelReset, &PresenceRequestDialog::modelDataChanged);
        CONNECT3(m_Model.data(), &QAbstractItemModel::dataChanged, &PresenceRequestDialog::onDataChanged);
    }
    // The document is loaded with the first request: most sessions never
    // show the window. Requests that arrived before the window existed.
    if (m_Model && m_Model->rowCount() > 0) {
        searchContacts(QModelIndex(), 0, m_Model->rowCount() - 1);
        modelDataChanged();
    }
}

PresenceRequestDialog::~PresenceRequestDialog() = default;

void PresenceRequestDialog::setTitle()
{
    setWindowTitle(tr("Presence Request"));
}

void PresenceRequestDialog::setItemHeight(int height)
{
    if (height == m_ItemHeight)
        return;
    m_ItemHeight = height;
    emit itemHeightChanged();
}

void PresenceRequestDialog::setHeightExtraSpacing(int spacing)
{
    if (spacing == m_HeightExtraSpacing)
        return;
    m_HeightExtraSpacing = spacing;
    emit heightExtraSpacingChanged();
}

QSize PresenceRequestDialog::minimumWindowSize() const
{
    return QSize(450, 80);
}

void PresenceRequestDialog::applySize()
{
    const int rows = m_Model ? m_Model->rowCount() : 0;
    resize(width(), rows * m_ItemHeight + m_HeightExtraSpacing);
}

void PresenceRequestDialog::modelDataChanged()
{
    if (!m_Model)
        return;
    if (m_Model->rowCount() == 0) {
        hide();
        return;
    }
    if (!m_DocumentLoaded) {
        m_DocumentLoaded = true;
        if (!loadQML(QLatin1String(Document)))
            LOG_ERROR() << "loadQML(\"" << Document << "\") failed. Returning from failed assertion";
    }
    applySize();
    if (!isVisible()) {
        // It comes over the main window, whose user it asks, and above the
        // program's windows that stay on top.
        Utils::WindowGeometry::stackAboveOnTopWindows(this);
        Utils::WindowGeometry::centerOnOwner(this, Utils::WindowGeometry::mainWindow());
    }
    showAndActivate();
}

void PresenceRequestDialog::onDataChanged()
{
    if (m_Model && m_Model->rowCount() > 0)
        applySize();
}

void PresenceRequestDialog::searchContacts(const QModelIndex& parent, int first, int last)
{
    if (!m_Model)
        return;
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = m_Model->index(row, 0, parent);
        if (!index.isValid())
            break;
        auto* contact = qobject_cast<Vyx::Contacts::IContact*>(
            index.data(Vyx::Models::PresenceRequests::ContactRole).value<QObject*>());
        if (!contact)
            continue;
        m_PendingContacts.append(contact);
        if (!m_Syncing)
            startContactSync();
    }
}

void PresenceRequestDialog::startContactSync()
{
    LOG_INFO() << "# contacts to be synced: " << m_PendingContacts.size();
    Vyx::Controllers::Search::SearchController* search
        = m_SessionManager ? m_SessionManager->searchController() : nullptr;
    while (!m_PendingContacts.isEmpty() && !m_Syncing) {
        const QPointer<Vyx::Contacts::IContact> contact = m_PendingContacts.takeFirst();
        if (!contact || !search)
            continue;
        // Every directory field; only those the contact lacks are kept.
        Vyx::Controllers::Search::ContactSyncResult* result = search->syncContact(contact.data());
        if (!result)
            continue;
        CONNECT4(result, &Vyx::Controllers::Search::ContactSyncResult::syncDone, this,
                 &PresenceRequestDialog::onContactSyncDone);
        CONNECT4(result, &Vyx::Controllers::Search::ContactSyncResult::syncError, this,
                 &PresenceRequestDialog::onContactSyncError);
        m_Syncing = true;
    }
}

void PresenceRequestDialog::onContactSyncDone()
{
    auto* result = qobject_cast<Vyx::Controllers::Search::ContactSyncResult*>(sender());
    if (Vyx::Contacts::IContact* contact = result ? result->getContact() : nullptr) {
        QMap<Vyx::Contacts::Properties::Key, QVariant> missing = result->getProperties();
        const QMap<Vyx::Contacts::Properties::Key, QVariant> own = contact->getProperties();
        for (auto it = own.cbegin(); it != own.cend(); ++it)
            if (!it.value().toString().isEmpty())
                missing.remove(it.key());
        QMap<Vyx::Contacts::Properties::Key, QVariant> changed;
        if (!missing.isEmpty())
            contact->setProperties(missing, changed, true);
    }
    if (result)
        result->deleteLater();
    m_Syncing = false;
    startContactSync();
}

void PresenceRequestDialog::onContactSyncError(int code, const QString& error)
{
    LOG_ERROR() << code << ": " << error;
    if (QObject* result = sender())
        result->deleteLater();
    m_Syncing = false;
    startContactSync();
}

void PresenceRequestDialog::add(QObject* c)
{
    auto* contact = qobject_cast<Vyx::Contacts::IContact*>(c);
    if (!contact)
        return;
    contact->setTemporary(false);
    contact->subscribe();
}

void PresenceRequestDialog::decline(QObject* c)
{
    if (auto* contact = qobject_cast<Vyx::Contacts::IContact*>(c))
        contact->unsubscribe();
}

void PresenceRequestDialog::closeEvent(QCloseEvent* event)
{
    hide();
    event->ignore();
}

void PresenceRequestDialog::changeEvent(QEvent* event)
{
    Window::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        setTitle();
}

} // namespace QML
