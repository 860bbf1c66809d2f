#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <QFileDialog>

class QWidget;

namespace Dialogs {

// An asynchronous file chooser: start() shows it and returns at once; the
// chosen path arrives by fileSelected(), queued; a cancelled chooser reports
// nothing. Mode 0 opens any file, 1 an image ("*.png *.jpg *.gif"), 2 a CSV
// file, 3 saves any file and 4 a CSV file (both under a safe base name of
// defaultName in the start folder, asking before replacing a file); other
// modes open any file. It is a child of `parent` and goes with it; the
// chooser window closes with it (no thread: the chooser runs in the GUI
// thread's event loop, opened with QFileDialog::open()).
class FileDialog : public QObject
{
    Q_OBJECT

public:
    enum Mode { OpenFile = 0, OpenImage = 1, OpenCsv = 2, SaveFile = 3, SaveCsv = 4 };

    FileDialog(QWidget* parent, int mode, const QString& defaultName);
    ~FileDialog() override;

    void setInitialDir(const QString& dir);
    void start();

    // The chooser window while it is shown (tests and callers that place it).
    QFileDialog* chooser() const { return m_Chooser; }

signals:
    void fileSelected(const QString& path);

private:
    QWidget* m_ParentWidget = nullptr;
    int m_Mode = OpenFile;
    QString m_DefaultName;
    QString m_InitialDir;
    QPointer<QFileDialog> m_Chooser;
};

} // namespace Dialogs
