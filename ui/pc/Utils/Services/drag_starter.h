#pragma once

#include <QByteArray>
#include <QObject>
#include <QPixmap>
#include <QString>

#include <functional>

class QDrag;
class QWidget;

namespace Utils {

// Runs the drags that documents ask for (the drag areas' requests reach it
// through the application): a QDrag whose data holds the bytes under the
// MIME type and, read as UTF-8, as plain text, with the picture when there
// is one, run as a move. A request with an empty type or empty data starts
// nothing.
class DragStarter : public QObject
{
    Q_OBJECT

public:
    // Runs a drag that is ready; by default QDrag::exec(Qt::MoveAction),
    // after which Qt deletes the drag. Tests hand their own.
    using Runner = std::function<void(QDrag*)>;

    explicit DragStarter(QObject* parent = nullptr, Runner runner = Runner());

    // `source`: the widget the drag comes from (the main window), or null.
    void startDrag(const QString& mimeType, const QByteArray& data, const QPixmap& pixmap, QWidget* source);

private:
    Runner m_Runner;
};

} // namespace Utils
