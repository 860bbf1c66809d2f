#pragma once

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
//     # the service signs the user out two seconds after the sign-in
//     wait signed-in
//     after 2000 ms: force-signout
//     wait signed-in
//     after 1 s: drop-connection
//
// A step is "[after <n> ms|s:] <command> [arguments]". Steps run one after
// the other; the delay counts from the end of the step before. Commands:
//
//   wait signed-in | signed-out | signing-in   until a session is open / no session is open or
//                                  signing in / a sign-in runs (at once when it holds already)
//   refuse-signin <error>          the next sign-in fails (error: connection, authentication, server,
//                                  proxy, configuration, device-configuration, session-busy, or a number)
//   refuse-signins <error>         every sign-in fails, until accept-signins
//   accept-signins
//   hold-signin <state>            sign-ins stop in a state (connecting, authenticating, ... or a number)
//   release-signin
//   drop-connection [reconnect|lost]
//   force-signout
//   dapi-authorization-failed
//   incoming-call <from> [video]
//   message <from> <text>
//   presence <contact> <1-19> [status text]
//   new-version [mandatory] <url>
//   call-diverted [from]           a call to the user was diverted (the session's callDiverted)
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
        QString rest; // the text after the command (for message and status texts)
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

signals:
    void stepPlayed(int line, const QString& command);
    void finished();

private:
    void next();
    void play(const Step& step);
    bool waitDone(const QString& what) const;
    void checkWait();

    QPointer<Service> m_Service;
    Script* m_Script;
    QList<Step> m_Steps;
    int m_Index = 0;
    bool m_Running = false;
    QString m_Waiting;
};

} // namespace Service
} // namespace Vyx
