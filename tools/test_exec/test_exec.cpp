/*
 * Starts both test programs from the given folder as soon as the runner is built, and turns what
 * each process reports into one message through the Report callback. A nonzero exit code becomes a
 * failing count. A process error becomes a line that names the program by the object name set
 * before start. The destructor disconnects first, then kills each program still running and waits
 * up to three seconds for it.
 */
#include "test_exec.h"

#include <QCoreApplication>
#include <QDir>
#include <QMessageBox>

const QString TestExec::VyxTests = QStringLiteral("vyx_unit_tests");
const QString TestExec::UiTests = QStringLiteral("Telvano_tests");

TestExec::TestExec(QObject* parent, const QString& folder, Report report)
    : QObject(parent)
    , m_Folder(folder.isEmpty() ? QCoreApplication::applicationDirPath() : folder)
    , m_Report(std::move(report))
    , m_Vyx(new QProcess(this))
    , m_Ui(new QProcess(this))
{
    // With no report given, each message opens its own non-modal box that deletes itself when
    // closed, so several reports can stand side by side.
    if (!m_Report) {
        m_Report = [](const QString& title, const QString& text) {
            auto* box = new QMessageBox(QMessageBox::Information, title, text, QMessageBox::Ok);
            box->setAttribute(Qt::WA_DeleteOnClose);
            box->show();
        };
    }
    // error() reads these names back from sender() to say which program failed; they are set
    // before start() so every report from the process already carries them.
    m_Vyx->setObjectName(VyxTests);
    m_Ui->setObjectName(UiTests);
    // Connected before start(), so a finish or error arising from the start itself is not missed.
    connect(m_Vyx, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this, &TestExec::vyxFinished);
    connect(m_Ui, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this, &TestExec::uiFinished);
    connect(m_Vyx, &QProcess::errorOccurred, this, &TestExec::error);
    connect(m_Ui, &QProcess::errorOccurred, this, &TestExec::error);
    // A path, never a bare name: nothing is looked up on PATH.
    m_Vyx->start(programPath(VyxTests), QStringList(), QIODevice::ReadWrite);
    m_Ui->start(programPath(UiTests), QStringList(), QIODevice::ReadWrite);
}

TestExec::~TestExec()
{
    // Programs still running end with the runner.
    for (QProcess* process : {m_Vyx, m_Ui}) {
        // Disconnecting first keeps the kill below from reaching the slots, so a runner being
        // destroyed shows no report.
        process->disconnect(this);
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(3000);
        }
    }
}

QString TestExec::programPath(const QString& name) const
{
    return QDir(m_Folder).absoluteFilePath(name);
}

void TestExec::failing(int exitCode, const QString& what)
{
    // Exit code 0 reports nothing; any other is put into the text as the count, e.g. exit 3 gives
    // "3 Vyx test(s) failing".
    if (exitCode != 0)
        m_Report(QStringLiteral("Attention!"), what.arg(exitCode));
}

void TestExec::vyxFinished(int exitCode, QProcess::ExitStatus)
{
    failing(exitCode, QStringLiteral("%1 Vyx test(s) failing"));
}

void TestExec::uiFinished(int exitCode, QProcess::ExitStatus)
{
    failing(exitCode, QStringLiteral("%1 UI test(s) failing"));
}

void TestExec::error(QProcess::ProcessError error)
{
    QString description;
    switch (error) {
    case QProcess::FailedToStart: description = QStringLiteral("Failed to start"); break;
    case QProcess::Crashed: description = QStringLiteral("Tests crashed"); break;
    // Any other error is shown only by its enum number.
    default: description = QStringLiteral("Error %1").arg(int(error));
    }
    // Which program it was, by the process that reported.
    auto* process = qobject_cast<QProcess*>(sender());
    // sender() is null when the slot is called directly, hence the "?".
    const QString program = process ? process->objectName() : QStringLiteral("?");
    m_Report(QStringLiteral("Attention!"), QStringLiteral("Error running test %1 - %2").arg(program, description));
}
