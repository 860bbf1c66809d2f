/*
 * Sets up file choosers for ring signals and judges the chosen file. A refused file gets a logged
 * reason and a warning that does not block.
 */
#include "Dialogs/sound_file_choice.h"

#include "Utils/Sounds/ring_signals.h"

#include <Hyl/Core/Logging/Log.h>

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace Dialogs {

void SoundFileChoice::prepare(QFileDialog* chooser)
{
    if (!chooser)
        return;
    chooser->setWindowTitle(tr("Open Sound File"));
    chooser->setNameFilter(tr("Sound files (*.wav)"));
}

bool SoundFileChoice::accept(const QString& path, QWidget* window)
{
    QString reason;
    // The file test comes first, so the playability check never sees a directory or a missing
    // path.
    if (QFileInfo(path).isFile() && Utils::Sounds::isPlayableRingFile(path, &reason))
        return true;
    // An empty reason, from either test, gets the not-a-file text.
    if (reason.isEmpty())
        reason = tr("It is not a file.");
    LOG_WARNING() << "The sound file " << path << " is refused: " << reason;
    auto* box
        = new QMessageBox(QMessageBox::Warning, tr("Open Sound File"),
                          tr("%1 cannot be used as a ring signal. %2").arg(path, reason), QMessageBox::Ok, window);
    box->setObjectName(QStringLiteral("refusedSoundFile"));
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once, and the box deletes itself when closed.
    box->open();
    return false;
}

} // namespace Dialogs
