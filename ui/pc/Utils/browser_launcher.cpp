#include "Utils/browser_launcher.h"

#include "Utils/desktop_opener.h"

#include <Hyl/Core/Logging/Log.h>

#include <QCoreApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QWidget>

namespace Utils {

void BrowserLauncher::open(const QUrl& url, QWidget* parent, DesktopOpener::Kinds kinds)
{
    if (!url.isValid() || url.isEmpty()) {
        LOG_WARNING() << "No address to open in the browser";
        return;
    }
    // The one check of what may leave the program: web addresses, and a
    // local file only where the caller allows one.
    if (!DesktopOpener::refusal(url, kinds).isEmpty()) {
        DesktopOpener::open(url, kinds); // refuses it, and logs why
        return;
    }
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        // Qt looks for a browser of its own ($BROWSER, known browsers).
        if (!QDesktopServices::openUrl(url))
            tellNoBrowser(url, parent);
        return;
    }
    // The desktop's opener says by its exit code whether a program took the
    // address (3: none found, 4: the program failed). It belongs to the
    // application, so that a window closing meanwhile does not end it; the
    // box then stands on its own.
    auto* process = new QProcess(QCoreApplication::instance());
    process->setProgram(opener);
    process->setArguments({url.toString(QUrl::FullyEncoded)});
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QPointer<QWidget> window = parent;
    CONNECT4(process, (QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished)), process,
             ([process, url, window](int code, QProcess::ExitStatus status) {
                 process->deleteLater();
                 if (status == QProcess::NormalExit && code == 0)
                     return;
                 LOG_WARNING() << "The desktop's opener could not open " << url.toString() << " (exit code " << code
                               << ")";
                 tellNoBrowser(url, window);
             }));
    CONNECT4(process, &QProcess::errorOccurred, process, ([process, url, window](QProcess::ProcessError error) {
                 if (error != QProcess::FailedToStart)
                     return;
                 process->deleteLater();
                 LOG_WARNING() << "The desktop's opener did not start for " << url.toString();
                 tellNoBrowser(url, window);
             }));
    LOG_INFO() << "Opening " << url.toString() << " in the browser";
    process->start();
}

QString BrowserLauncher::failureText(const QUrl& url)
{
    return QCoreApplication::translate("Utils::BrowserLauncher",
                                       "No web browser could open this address. Copy it into a browser to "
                                       "read it:\n\n%1")
        .arg(url.toString());
}

QString BrowserLauncher::failureBoxName()
{
    return QStringLiteral("noBrowserMessage");
}

void BrowserLauncher::tellNoBrowser(const QUrl& url, QWidget* parent)
{
    auto* box
        = new QMessageBox(QMessageBox::Warning, QCoreApplication::translate("Utils::BrowserLauncher", "No Browser"),
                          failureText(url), QMessageBox::Ok, parent ? parent->window() : nullptr);
    box->setObjectName(failureBoxName());
    box->setAttribute(Qt::WA_DeleteOnClose);
    // The address is there to be copied.
    box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    box->open();
}

} // namespace Utils
