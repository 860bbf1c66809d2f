#include "libqml/components/presencerequest/presence_request_dialog.h"

#include "Utils/window_geometry.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QAbstractItemModel>
#include <QCloseEvent>
#include <QEvent>

namespace QML {

const char* const PresenceRequestDialog::Document = "qrc:/windows/PresenceRequestDialog/PresenceRequestDialog.qml";

PresenceRequestDialog::PresenceRequestDialog(Vyx::Sessions::SessionManagerBase* sessionManager,
                                             Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> contacts,
                                             bool alwaysOnTop)
    : Window(alwaysOnTop, nullptr)
    , m_Contacts(contacts)
    , m_SessionManager(sessionManager)
{
    setObjectName(QStringLiteral("PresenceRequestDialog"));
    // Only hidden when closed: the session deletes it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setTitle();
    m_Model = m_Contacts ? m_Contacts->getModel(Vyx::Contacts::Contacts::PresenceRequestsModel) : nullptr;
    if (m_Model) {
        CONNECT3(m_Model.data(), &QAbstractItemModel::rowsInserted, &PresenceRequestDialog::modelDataChanged);
        CONNECT3(m_Model.data(), &QAbstractItemModel::rowsRemoved, &PresenceRequestDialog::modelDataChanged);
        CONNECT3(m_Model.data(), &QAbstractItemModel::modelReset, &PresenceRequestDialog::modelDataChanged);
        CONNECT3(m_Model.data(), &QAbstractItemModel::dataChanged, &PresenceRequestDialog::onDataChanged);
    }
    // The document is loaded with the first request: most sessions never
    // show the window. Requests that arrived before the window existed.
    if (m_Model && m_Model->rowCount() > 0)
        modelDataChanged();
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
