// The start-up sequence in the running program: every step runs in its
// place in the order, each with its record, and each has done its work by
// the time the next step's record is written. Steps that leave their heavy
// part for later (the cipher list until the first encrypted connection,
// WebKit's plug-in attribute until the web view library loads) still take
// their place.

#include "application/application.h"
#include "application/program.h"
#include "application/startup_sequence.h"
#include "application/tls_report.h"
#include "application/url_protocols.h"
#include "libqml/items/webview/webview_types.h"

#include "e2e_sign_in.h"
#include "log_capture.h"
#include "mapped_libraries.h"

#include <Hyl/Core/Logging/ApacheLogger.h>

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QtTest>

#include <functional>
#include <iterator>

using Hyl::Core::Logging::ApacheLogger;

using TestSupport::mapped;

namespace {

const QString StepPrefix = QStringLiteral("Start-up step: ");

// Every step, in the order it must run.
const char* const Steps[] = {
    "application name",     "data folder",   "log folder",        "logging",          "crash reporting",
    "quit only on request", "cipher",        "program path",      "settings folders", "configuration container",
    "configuration files",  "system report", "credential stores", "client",           "client initialisation",
    "preferences watcher",  "theme",         "window icon",       "web plug-ins",     "QML types",
    "configuration names",  "client wiring", "add-in controller", "login window",     "tray",
    "notification manager", "screen sizes",  "language",          "client requests",  "room links",
    "login window shown",   "later starts",  "complete",
};

// The step after `step` in the order; empty for the last or an unknown one.
QString nextStep(const QString& step)
{
    const int count = int(std::size(Steps));
    for (int i = 0; i + 1 < count; ++i)
        if (step == QLatin1String(Steps[i]))
            return QString::fromLatin1(Steps[i + 1]);
    return QString();
}

} // namespace

class TestStartupSteps : public QObject
{
    Q_OBJECT

public:
    explicit TestStartupSteps(Application* app)
        : m_App(app)
    {}

private:
    // What a step leaves behind, read as each step's record is written.
    using Probe = std::function<bool()>;

    QMap<QString, Probe> probes() const
    {
        return {
            {QStringLiteral("system data written"), [this] { return m_SystemDataRecords > 0; }},
            {QStringLiteral("cipher list waiting"),
             [this] {
                 StartupSequence* startup = m_App->startupSequence();
                 return startup && startup->tlsReport() && !startup->tlsReport()->hasReported();
             }},
            {QStringLiteral("plug-ins asked for"), [] { return QML::webPluginsEnabled(); }},
            {QStringLiteral("room links registered"),
             [] { return QFileInfo::exists(UrlProtocols::desktopEntryPath(QStringLiteral("tavo"))); }},
            {QStringLiteral("login window on screen"),
             [this] { return m_App->loginWindow() && m_App->loginWindow()->isVisible(); }},
        };
    }

    Application* m_App;
    // The step records' names, in the order they were written.
    QStringList m_Steps;
    // Per step: each probe's answer when the step's record was written.
    QMap<QString, QMap<QString, bool>> m_ProbedAt;
    int m_SystemDataRecords = 0;
    bool m_Initialized = false;
    // Per library: whether it was loaded when the start-up returned.
    QMap<QString, bool> m_LoadedAtStart;

private slots:
    void initTestCase()
    {
        // The step records are at debug level.
        qputenv("TAVO_LOG_LEVEL", "1");
        ApacheLogger::setMinimumLevel(ApacheLogger::EDebug);
        QVERIFY2(!QFileInfo::exists(UrlProtocols::desktopEntryPath(QStringLiteral("tavo"))),
                 "the test needs a home of its own");
        const QMap<QString, Probe> checks = probes();
        const int sink = ApacheLogger::addSink([this, &checks](const TestSupport::LogCapture::Record& record) {
            if (record.message.startsWith(QStringLiteral("System data:")))
                ++m_SystemDataRecords;
            if (record.function != QByteArray("Application::initialize") || !record.message.startsWith(StepPrefix))
                return;
            const QString step = record.message.mid(StepPrefix.size());
            m_Steps.append(step);
            QMap<QString, bool> answers;
            for (auto it = checks.cbegin(); it != checks.cend(); ++it)
                answers.insert(it.key(), it.value()());
            m_ProbedAt.insert(step, answers);
        });
        m_Initialized = m_App->initialize();
        ApacheLogger::removeSink(sink);
        for (const char* library : {"libQt5WebKit", "libssl"})
            m_LoadedAtStart.insert(QString::fromLatin1(library), mapped(library));
        QVERIFY(m_Initialized);
    }

    void everyStepInItsPlace_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("previous");
        QString previous;
        for (const char* step : Steps) {
            QTest::newRow(step) << QString::fromLatin1(step) << previous;
            previous = QString::fromLatin1(step);
        }
    }

    void everyStepInItsPlace()
    {
        QFETCH(QString, step);
        QFETCH(QString, previous);
        QCOMPARE(m_Steps.count(step), 1);
        const int expected = previous.isEmpty() ? 0 : m_Steps.indexOf(previous) + 1;
        QVERIFY2(m_Steps.indexOf(step) == expected,
                 qPrintable(QStringLiteral("\"%1\" ran at %2, after \"%3\"; the steps: %4")
                                .arg(step)
                                .arg(m_Steps.indexOf(step))
                                .arg(m_Steps.value(m_Steps.indexOf(step) - 1), m_Steps.join(QStringLiteral(", ")))));
    }

    void noOtherSteps() { QCOMPARE(m_Steps.size(), int(std::size(Steps))); }

    // A step's work is not done when its record is written, and done by the
    // time the next step's record is.
    void workDoneInItsStep_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("probe");
        QTest::newRow("system data") << "system report"
                                     << "system data written";
        QTest::newRow("cipher list") << "system report"
                                     << "cipher list waiting";
        QTest::newRow("web plug-ins") << "web plug-ins"
                                      << "plug-ins asked for";
        QTest::newRow("room links") << "room links"
                                    << "room links registered";
        QTest::newRow("login window") << "login window shown"
                                      << "login window on screen";
    }

    void workDoneInItsStep()
    {
        QFETCH(QString, step);
        QFETCH(QString, probe);
        QVERIFY(probes().contains(probe));
        const QString next = nextStep(step);
        QVERIFY2(!next.isEmpty(), qPrintable(step));
        QVERIFY2(m_ProbedAt.contains(step), qPrintable(step));
        QVERIFY2(m_ProbedAt.contains(next), qPrintable(next));
        QVERIFY2(!m_ProbedAt.value(step).value(probe), "done before its step");
        QVERIFY2(m_ProbedAt.value(next).value(probe), "not done by the next step");
    }

    // What those steps leave for later is not loaded by the start.
    void heavyPartsWait_data()
    {
        QTest::addColumn<QString>("library");
        QTest::newRow("WebKit") << "libQt5WebKit";
        QTest::newRow("TLS back end") << "libssl";
    }

    void heavyPartsWait()
    {
        QFETCH(QString, library);
        QVERIFY(m_LoadedAtStart.contains(library));
        QVERIFY2(!m_LoadedAtStart.value(library), qPrintable(library));
    }
};

int main(int argc, char** argv)
{
    return TestSupport::runInProgram<TestStartupSteps>(argc, argv);
}

#include "tst_e2e_startup_steps.moc"
