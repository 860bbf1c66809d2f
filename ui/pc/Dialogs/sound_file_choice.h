#pragma once

#include <QCoreApplication>
#include <QString>

class QFileDialog;
class QWidget;

namespace Dialogs {

// What a file chooser for a ring signal of the user's shows, and whether
// the chosen file can ring: the same wherever such a file is chosen.
class SoundFileChoice
{
    Q_DECLARE_TR_FUNCTIONS(Dialogs::SoundFileChoice)

public:
    // The chooser's title and name filter.
    static void prepare(QFileDialog* chooser);
    // True when `path` is a file that can be played as a ring signal;
    // otherwise the refusal is logged and told in a warning message (object
    // name "refusedSoundFile", plain text, not blocking) over `window`.
    static bool accept(const QString& path, QWidget* window);
};

} // namespace Dialogs
