#pragma once

// Inside the service only: what the files of the command table share. Each
// Commands<Area>.cpp adds its commands to the table with one function below;
// Commands.cpp calls them in the order the help lists them.

#include <Vyx/Service/Commands.h>
#include <Vyx/Service/DemoData.h>

#include <optional>

namespace Vyx {
namespace Service {

namespace CommandParts {

using Arg = Argument;

// A command of the table. `problem` is what a line is told when an argument
// is missing, extra or does not fit (empty for a command without arguments:
// "<name> takes no arguments"); the positions of Id arguments become the
// command's id arguments.
Command command(const QString& name, const QString& synopsis, const QString& help, int flags,
                const QList<Argument>& arguments, const QString& problem = QString());

// The accounts a scenario line speaks for: its own (@account), or every
// account with a session open, each once.
QStringList accountsFor(const Service* service, const QString& account);
// An account named in a call-service line: "alice" or "alice@demo.tavo".
QString serviceAccount(const Service* service, const QString& name);
// A presence state of 1 to 19 written as a number, else 0.
int presenceNumber(const QString& text);
// The directory contact a scenario names: an address, an account, or a
// user name ("bob").
const Contact* contactNamed(const DemoData& data, const QString& text);
// The text of the arguments from `from` on, as written.
QString textFrom(const CommandCall& call, int from);
// "desk", "desk:5" or "desk:5:In a meeting" as a device; nothing when
// the name is empty or too long or the presence is not 1 to 19.
std::optional<Device> deviceFrom(const QString& text);
// "on" or "off".
const QStringList& onOff();

// The conditions of wait and expect, and their check.
QList<Condition> makeConditions();
QString checkCondition(const QString& command, const QStringList& arguments);

// The command table's parts, in the order of the help.
void addSessionCommands(QList<Command>& table);  // CommandsSession.cpp: wait, expect, sign-ins, the session
void addCallCommands(QList<Command>& table);     // CommandsCalls.cpp
void addPresenceCommands(QList<Command>& table); // CommandsPresence.cpp: messages, presence, rooms
void addHistoryCommands(QList<Command>& table);  // CommandsHistory.cpp: history, voice mail, rosters
void addAccountCommands(QList<Command>& table);  // CommandsSession.cpp: web links, my room, call centre
void addDeviceCommands(QList<Command>& table);   // CommandsDevices.cpp: files, lines, cameras, sound
void addServiceCommands(QList<Command>& table);  // CommandsServices.cpp: search, rules, call services
void addShareCommands(QList<Command>& table);    // CommandsDevices.cpp: screen sharing, the desktop
void addContactCommands(QList<Command>& table);  // CommandsPresence.cpp: the roster

} // namespace CommandParts
} // namespace Service
} // namespace Vyx
