/*
 * Drives the add-in notification window: it loads its QML document once, then shows and activates
 * itself whenever the shared model holds rows and hides when the model is empty. Row inserts,
 * removals and resets all go to one slot that counts the rows again. The title is set again when
 * the language changes.
 */
#include "libqml/components/connectornotification/connector_notification.h"

#include <Hyl/Core/Logging/Log.h>
#include <Hyl/Core/Logging/TraceScope.h>

#include <QAbstractItemModel>
#include <QEvent>

namespace QML {

const char* const ConnectorNotification::Document = "qrc:/components/ConnectorList.qml";

ConnectorNotification::ConnectorNotification(QAbstractItemModel* model, Utils::WindowOwner parent)
    : Window(true, parent)
    , m_Model(model)
{
    setObjectName(QStringLiteral("ConnectorNotification"));
    if (m_Model) {
        // The model is held by QPointer, so once it is deleted onModelChanged reads it as null and
        // counts zero rows, which hides the window.
        CONNECT3(m_Model.data(), &QAbstractItemModel::rowsInserted, &ConnectorNotification::onModelChanged);
        CONNECT3(m_Model.data(), &QAbstractItemModel::rowsRemoved, &ConnectorNotification::onModelChanged);
        // A list that is reset (or a controller that goes) may leave it empty.
        CONNECT3(m_Model.data(), &QAbstractItemModel::modelReset, &ConnectorNotification::onModelChanged);
    }
    setResizable(false);
    // Only the minimize button is removed; the other title bar flags are kept.
    setWindowFlags(windowFlags() & ~Qt::WindowMinimizeButtonHint);
    setTitle();
    // The first count runs only after the document has loaded, so the window is never shown empty.
    // On failure only the log records it, and later model signals can still show the window.
    if (loadQML(QLatin1String(Document)))
        onModelChanged();
    else
        LOG_ERROR() << "loadQML(\"" << Document << "\")"
                    << " failed. Returning from failed assertion";
}

ConnectorNotification::~ConnectorNotification() = default;

void ConnectorNotification::setTitle()
{
    setWindowTitle(tr("New Add-ins"));
}

QSize ConnectorNotification::minimumWindowSize() const
{
    // Equal minimum and maximum sizes, together with setResizable(false), fix the window at
    // 360x200.
    return QSize(360, 200);
}

QSize ConnectorNotification::maximumWindowSize() const
{
    return QSize(360, 200);
}

void ConnectorNotification::onModelChanged()
{
    Hyl::Core::Logging::CTraceScope scope("QML::ConnectorNotification::onModelChanged", __FILE__, __LINE__, false,
                                          "AppLogger");
    // Example: a model with 2 rows makes the window visible and activates it; with 0 rows, or no
    // model, it is only hidden.
    const int count = m_Model ? m_Model->rowCount(QModelIndex()) : 0;
    setVisible(count > 0);
    if (count > 0)
        showAndActivate();
}

void ConnectorNotification::changeEvent(QEvent* event)
{
    // The base class handles the event first, then the title is translated again.
    Window::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        setTitle();
}

} // namespace QML
