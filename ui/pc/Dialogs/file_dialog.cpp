#include "Dialogs/file_dialog.h"

#include "Utils/window_geometry.h"

#include <Hyl/Core/Logging/Log.h>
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
    if (m_Mode == SaveFile) {
        chooser->setAcceptMode(QFileDialog::AcceptSave);
        chooser->setFileMode(QFileDialog::AnyFile);
        // Only the name: a path in it must not move the save elsewhere.
        chooser->selectFile(QFileInfo(m_DefaultName).fileName());
    } else {
        chooser->setAcceptMode(QFileDialog::AcceptOpen);
        chooser->setFileMode(QFileDialog::ExistingFile);
        if (m_Mode == OpenImage)
            chooser->setNameFilter(tr("Images (*.png *.jpg *.gif)"));
    }
    CONNECT5(chooser, &QFileDialog::fileSelected, this, &FileDialog::fileSelected, Qt::QueuedConnection);
    // Not behind the program's windows that stay on top.
    Utils::WindowGeometry::stackAboveOnTopWindows(chooser);
    chooser->open();
}

} // namespace Dialogs
