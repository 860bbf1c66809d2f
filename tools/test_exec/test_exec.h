#pragma once

#include <QObject>
#include <QProcess>
#include <QString>

#include <functional>

// The developer's test runner: at construction it starts the two unit-test
// programs found beside the program (never looked up on PATH), the core
// library's ("vyx_unit_tests") and the user interface's ("Telvano_tests"),
// and reports a failing count or a failure to run in a message box that
// names the program. Nothing in the program makes one; a developer build
// (TAVO_TEST_RUNNER) links it for a build that does.
class TestExec : public QObject
{
    Q_OBJECT

public:
    static const QString VyxTests;
    static const QString UiTests;

    // Shows one report (title, text); the default opens an information box
    // without parent that does not block.
    using Report = std::function<void(const QString& title, const QString& text)>;

    // `folder`: where the test programs are (the program's own folder when
    // empty).
    explicit TestExec(QObject* parent = nullptr, const QString& folder = QString(), Report report = Report());
    ~TestExec() override;

    // The full path a test program is started from.
    QString programPath(const QString& name) const;

private slots:
    void vyxFinished(int exitCode, QProcess::ExitStatus exitStatus);
    void uiFinished(int exitCode, QProcess::ExitStatus exitStatus);
    void error(QProcess::ProcessError error);

private:
    void failing(int exitCode, const QString& what);

    QString m_Folder;
    Report m_Report;
    QProcess* m_Vyx;
    QProcess* m_Ui;
};
