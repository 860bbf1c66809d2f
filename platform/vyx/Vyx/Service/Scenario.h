#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

namespace Vyx {
namespace Service {

class Script;
class Service;

// A scripted run of service events, read from a text file (the program
// plays the file named by the environment value TAVO_SCENARIO). One step a
// line; blank lines and lines starting with "#" are skipped:
//
//     wait signed-in
//     after 2 s: @alice incoming-call sip:bob@demo.tavo video as c1
//     after 3 s: hang-up c1
//     expect call c1 ended
//
// A step is "[after <n> ms|s:] [@account] <command> [arguments] [as <name>]";
// the commands and the conditions of wait and expect are those of the one
// command table (Commands::helpText(), `tavo --scenario-help`). Steps run
// one after the other; the delay counts from the end of the step before.
// The whole file is checked before anything plays: an unknown command, an
// unknown account, a name used before it is made, bad quoting or bad
// arguments refuse it with the line's number. A failing expect stops the
// run with `failed(message)`.
//
// Events for an open session are skipped (with a log record) when none is open.
class Scenario : public QObject
{
    Q_OBJECT

public:
    struct Step
    {
        int line = 0;
        int delayMs = 0;
        QString command;
        QStringList arguments;
        QString rest;      // the text after the command, as written
        QString account;   // the full account of "@bob", empty: every session
        QString name;      // "as <name>"
        QStringList tails; // the texts from each argument on, as written
    };

    explicit Scenario(Service* service, QObject* parent = nullptr);
    ~Scenario() override;

    // Reads and checks the whole file; false (nothing kept) with *error
    // naming the first bad line.
    bool load(const QString& path, QString* error = nullptr);
    bool parse(const QString& text, QString* error = nullptr);
    QList<Step> steps() const { return m_Steps; }

    // Plays the steps from the first one; the first step's delay counts
    // from now.
    void start();
    bool isRunning() const { return m_Running; }

    // The ids the names of the run stand for so far.
    QHash<QString, QString> names() const { return m_Names; }

signals:
    void stepPlayed(int line, const QString& command);
    void finished();
    // An expect did not hold: the run stops.
    void failed(const QString& message);

private:
    void next();
    void play(const Step& step);
    bool waitDone(const Step& step) const;
    QStringList resolved(const QStringList& arguments) const;
    void checkWait();

    QPointer<Service> m_Service;
    Script* m_Script;
    QList<Step> m_Steps;
    int m_Index = 0;
    bool m_Running = false;
    bool m_Waiting = false;
    QHash<QString, QString> m_Names;
};

} // namespace Service
} // namespace Vyx
