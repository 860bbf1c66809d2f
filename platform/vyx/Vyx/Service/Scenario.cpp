/*
 * Reads a scenario text into Steps and plays them one at a time through the service's scheduler.
 * parse() checks every line before anything is kept, and start() then replays from the first step.
 * Each step is posted after its delay, played, and followed by next(), which posts the step after
 * it. A wait step that does not hold yet parks the run (m_Waiting) until one of the service's
 * signals makes checkWait() find it true. m_Names maps "as" names to the object ids their steps
 * made, so later arguments can use them.
 */
#include "Scenario.h"

#include <Hyl/Core/Logging/Log.h>
#include <Hyl/Io/RegularFile.h>
#include <Vyx/Service/Commands.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Script.h>
#include <Vyx/Service/Service.h>

#include <QFile>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>

namespace Vyx {
namespace Service {

Scenario::Scenario(Service* service, QObject* parent)
    : QObject(parent)
    , m_Service(service)
    , m_Script(new Script(service, this))
{
    // These signals are the only thing that moves a parked wait on, so every change of connections
    // or of the world re-checks it.
    if (service) {
        connect(service, &Service::connectionStarted, this, &Scenario::checkWait);
        connect(service, &Service::connectionOpened, this, &Scenario::checkWait);
        connect(service, &Service::connectionFinished, this, &Scenario::checkWait);
        connect(service, &Service::connectionStateChanged, this, &Scenario::checkWait);
        connect(service, &Service::worldChanged, this, &Scenario::checkWait);
    }
}

Scenario::~Scenario() = default;

bool Scenario::load(const QString& path, QString* error)
{
    // A FIFO or a device in its place would block the start or never end.
    QFile file;
    QString reason;
    if (!Hyl::Io::RegularFile::open(file, path, &reason)) {
        if (error)
            *error = QStringLiteral("%1 cannot be read: %2").arg(path, reason);
        return false;
    }
    // The size is checked before readAll(), so an oversized file is refused without being read
    // into memory.
    if (file.size() > 4 * 1024 * 1024) {
        if (error)
            *error = QStringLiteral("%1 is larger than 4 MB").arg(path);
        return false;
    }
    return parse(QString::fromUtf8(file.readAll()), error);
}

bool Scenario::parse(const QString& text, QString* error)
{
    // Steps collect locally and replace m_Steps only once every line has passed, so a refused text
    // leaves the earlier steps in place.
    QList<Step> steps;
    // Names made by earlier lines with "as"; check() sees only these, so a step can refer only to
    // names made above it.
    QStringList known;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const QString raw = lines.at(i).trimmed();
        if (raw.isEmpty() || raw.startsWith(QLatin1Char('#')))
            continue;
        CommandLine line;
        // One-based and counting blank and comment lines, so an error names the line as it appears
        // in the file.
        line.line = i + 1;
        QString problem;
        // check() runs only when split() succeeded; otherwise split's own problem is reported.
        if (Commands::split(raw, &line, &problem))
            problem = Commands::check(line, m_Service.data(), known);
        if (!problem.isEmpty()) {
            if (error)
                *error = QStringLiteral("line %1: %2").arg(line.line).arg(problem);
            return false;
        }
        Step step;
        step.line = line.line;
        step.delayMs = line.delayMs;
        step.command = line.command;
        step.arguments = line.arguments;
        // The account is resolved once, while parsing; an empty one stays empty and reaches every
        // session.
        step.account = line.account.isEmpty() ? QString() : Commands::resolveAccount(m_Service.data(), line.account);
        step.name = line.name;
        step.tails = line.tails;
        // rest is the text after the first case-insensitive match of the command, e.g. "after 3 s:
        // hang-up c1" gives "c1".
        const int at = raw.indexOf(line.command, 0, Qt::CaseInsensitive);
        step.rest = at < 0 ? QString() : raw.mid(at + line.command.size()).trimmed();
        if (!line.name.isEmpty())
            known.append(line.name);
        steps.append(step);
    }
    m_Steps = steps;
    return true;
}

// Cancelling this object's queued events keeps a step posted by an earlier run from playing in the
// new one.
void Scenario::start()
{
    CHECK_RETURN(m_Service);
    m_Running = true;
    m_Index = 0;
    m_Waiting = false;
    m_Names.clear();
    m_Service->scheduler()->cancel(this);
    next();
}

void Scenario::next()
{
    if (!m_Service || !m_Running)
        return;
    if (m_Index >= m_Steps.size()) {
        m_Running = false;
        LOG_INFO() << "Scenario finished";
        emit finished();
        return;
    }
    const Step step = m_Steps.at(m_Index);
    // The step is copied into the lambda. With this object as context, the scheduler drops the
    // step if the Scenario is destroyed first. The delay counts from now, that is, from the end of
    // the step before.
    m_Service->scheduler()->post(step.delayMs, this, [this, step] { play(step); });
}

QStringList Scenario::resolved(const QStringList& arguments) const
{
    QStringList result;
    // Arguments that are recorded names become their object ids; all others pass unchanged. After
    // "as c1" recorded "call-1", "hang-up c1" passes "call-1".
    for (const QString& argument : arguments)
        result.append(m_Names.value(argument, argument));
    return result;
}

void Scenario::play(const Step& step)
{
    // The log keeps the start of a long line (a message of megabytes).
    const QString arguments = step.arguments.join(QLatin1Char(' '));
    LOG_INFO() << "Scenario line " << step.line << ": " << step.command << " " << arguments.left(200)
               << (arguments.size() > 200 ? QStringLiteral("... (%1 characters)").arg(arguments.size()) : QString());
    const Command* command = Commands::find(step.command);
    CHECK_RETURN(command);
    // A wait that already holds counts as played at once. Otherwise m_Index stays on it and
    // checkWait() completes it later.
    if (step.command == QLatin1String("wait")) {
        if (!waitDone(step)) {
            m_Waiting = true;
            return; // checkWait() goes on
        }
    } else if (step.command == QLatin1String("expect")) {
        const Condition* condition = Commands::findCondition(step.arguments.first());
        QString actual;
        // The first argument names the condition and the rest are its name-resolved arguments.
        // actual receives what was found instead, for the message.
        if (!condition->holds(m_Service, step.account, resolved(step.arguments.mid(1)), &actual)) {
            const QString message = QStringLiteral("line %1: expected %2, but %3")
                                        .arg(step.line)
                                        .arg(step.arguments.join(QLatin1Char(' ')), actual);
            LOG_ERROR() << "Scenario failed: " << message;
            // The index is not advanced and no step is posted, so the run ends here without
            // emitting finished().
            m_Running = false;
            emit failed(message);
            return;
        }
    } else if ((command->flags & Command::NeedsSession) && m_Service->openConnections(step.account).isEmpty()) {
        LOG_WARNING() << "Scenario line " << step.line << ": no open session; " << step.command << " skipped";
    } else if (command->run) {
        CommandCall call;
        call.script = m_Script;
        call.service = m_Service;
        call.account = step.account;
        call.arguments = resolved(step.arguments);
        call.tails = step.tails;
        command->run(call);
        // run() fills call.objectId; a named step records it so that resolved() can substitute it
        // later.
        if (!step.name.isEmpty()) {
            m_Names.insert(step.name, call.objectId);
            LOG_INFO() << "Scenario: " << step.name << " is " << call.objectId;
        }
    }
    // Emitted for skipped steps too, so stepPlayed follows every step passed.
    emit stepPlayed(step.line, step.command);
    ++m_Index;
    next();
}

bool Scenario::waitDone(const Step& step) const
{
    if (!m_Service)
        return false;
    const Condition* condition = Commands::findCondition(step.arguments.first());
    // An unknown condition or a missing service reads as not done, so the wait stays parked.
    return condition && condition->holds(m_Service, step.account, resolved(step.arguments.mid(1)), nullptr);
}

void Scenario::checkWait()
{
    // Runs on every service signal and ignores them unless a wait is parked. When the wait holds,
    // it is finished like a played step, and the next delay counts from now.
    if (!m_Waiting || m_Index >= m_Steps.size() || !waitDone(m_Steps.at(m_Index)))
        return;
    m_Waiting = false;
    const Step step = m_Steps.at(m_Index);
    emit stepPlayed(step.line, step.command);
    ++m_Index;
    next();
}

} // namespace Service
} // namespace Vyx
