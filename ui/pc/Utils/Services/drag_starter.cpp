/*
 * Builds a QDrag from a MIME type, bytes and an optional pixmap, and hands it to an injectable
 * runner.
 */
#include "Utils/Services/drag_starter.h"

#include <Hyl/Core/Logging/Log.h>

#include <QDrag>
#include <QMimeData>
#include <QWidget>

namespace Utils {

DragStarter::DragStarter(QObject* parent, Runner runner)
    : QObject(parent)
    , m_Runner(std::move(runner))
{
    // An empty Runner is replaced, so m_Runner is always callable in startDrag.
    if (!m_Runner)
        m_Runner = [](QDrag* drag) { drag->exec(Qt::MoveAction); };
}

void DragStarter::startDrag(const QString& mimeType, const QByteArray& data, const QPixmap& pixmap, QWidget* source)
{
    if (mimeType.isEmpty() || data.isEmpty()) {
        LOG_DEBUG() << "No drag: " << (mimeType.isEmpty() ? "no type" : "no data");
        return;
    }
    auto* drag = new QDrag(source);
    auto* mimeData = new QMimeData;
    mimeData->setData(mimeType, data);
    // The same bytes also go in as UTF-8 text, for drop targets that accept only plain text.
    mimeData->setText(QString::fromUtf8(data));
    drag->setMimeData(mimeData);
    if (!pixmap.isNull())
        drag->setPixmap(pixmap);
    LOG_DEBUG() << "Drag of " << mimeType << " (" << data.size() << " bytes)";
    m_Runner(drag);
}

} // namespace Utils
