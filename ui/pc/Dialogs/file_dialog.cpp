#include "Dialogs/file_dialog.h"

#include "Utils/window_geometry.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Controllers/FileTransferController.h>
#include <QDir>
#include <QFileDialog>
#include <QWidget>

namespace Dialogs {

FileDialog::FileDialog(QWidget* parent, int mode, const QString& defaultName)
    : QObject(parent)
    , m_ParentWidget(parent)
    , m_Mode(mode)
    , m_DefaultName(defaultName)
{}

FileDialog::~FileDialog()
{
    if (m_Chooser)
        m_Chooser->deleteLater();
}

void FileDialog::setInitialDir(const QString& dir)
{
    m_InitialDir = dir;
}

void FileDialog::start()
{
    if (m_Chooser) {
        m_Chooser->raise();
        m_Chooser->activateWindow();
        return;
    }
    auto* chooser = new QFileDialog(m_ParentWidget);
    m_Chooser = chooser;
    chooser->setObjectName(QStringLiteral("fileChooser"));
    chooser->setAttribute(Qt::WA_DeleteOnClose);
    if (!m_InitialDir.isEmpty())
        chooser->setDirectory(m_InitialDir);
    const bool saving = m_Mode == SaveFile || m_Mode == SaveCsv;
    if (saving) {
        chooser->setAcceptMode(QFileDialog::AcceptSave);
        chooser->setFileMode(QFileDialog::AnyFile);
        // The user is asked before an existing file is replaced.
        chooser->setOption(QFileDialog::DontConfirmOverwrite, false);
        // The name often comes from elsewhere (a remote party's offer): only
        // a safe base name, so that nothing steers the save out of the
        // chosen folder or hides it.
        if (!m_DefaultName.isEmpty())
            chooser->selectFile(Vyx::Controllers::FileTransferController::safeFileName(m_DefaultName));
    } else {
        chooser->setAcceptMode(QFileDialog::AcceptOpen);
        chooser->setFileMode(QFileDialog::ExistingFile);
    }
    if (m_Mode == OpenImage)
        chooser->setNameFilter(tr("Images (*.png *.jpg *.gif)"));
    else if (m_Mode == OpenCsv || m_Mode == SaveCsv)
        chooser->setNameFilter(tr("CSV files (*.csv)"));
    CONNECT5(chooser, &QFileDialog::fileSelected, this, &FileDialog::fileSelected, Qt::QueuedConnection);
    // Not behind the program's windows that stay on top.
    Utils::WindowGeometry::stackAboveOnTopWindows(chooser);
    chooser->open();
}

} // namespace Dialogs
