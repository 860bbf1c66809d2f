#pragma once

#include <QByteArray>
#include <QQuickItem>
#include <QString>

class QMessageLogContext;

namespace QML {

// Lets QML documents write to the program's log. QML has no access to the
// logger, so a document turns a message with its level and source position
// into one marked text with encode() and prints it with console.log(); the
// program's Qt message handler offers every Qt message to logQmlMessage(),
// which writes a marked text under "QtLogger" with the level, file, line and
// function it carries.
//
// Record: the marker "5SKawX38bP" followed by a JSON object with "Level"
// (number) and "Message" (string), and, from the five-argument encode(),
// "File" (string), "Line" (number) and "Function" (string).
//
// In QML: import "qrc:/js/logging.js" as LogHelper, declare `Logger { id: logger }`
// and call `console.log(LogHelper.encode(logger, Logger.EInfo, text, LogHelper.context(...)))`.
class Logger : public QQuickItem
{
    Q_OBJECT

public:
    enum Level { ETrace = 0, EDebug = 1, EInfo = 2, EWarning = 3, EError = 4, EFatal = 5, EUndefined = 6 };
    Q_ENUM(Level)

    // A decoded record.
    class Context
    {
    public:
        // The level; a stored EUndefined (or a number that is no log level)
        // is reported and read as EInfo. The second check is ours: a level
        // from a document that is no log level (99, -1) would otherwise be
        // written as "?", pass every minimum level and reach the terminal
        // even when the echo is off.
        int getLevel() const;
        void setLevel(int level);

        QString getMessage() const { return m_Message; }
        void setMessage(const QString& message) { m_Message = message; }
        QByteArray getFile() const { return m_File; }
        void setFile(const QString& file) { m_File = file.toLatin1(); }
        int getLine() const { return m_Line; }
        void setLine(int line) { m_Line = line; }
        QByteArray getFunction() const { return m_Function; }
        void setFunction(const QString& function) { m_Function = function.toLatin1(); }

        // Takes the file, line and function the record lacks from Qt's
        // message context.
        void fill(const QMessageLogContext* ctx);

    private:
        int m_Level = EUndefined;
        QString m_Message;
        QByteArray m_File;
        int m_Line = 0;
        QByteArray m_Function;
    };

    explicit Logger(QQuickItem* parent = nullptr);

    // The 10-character marker that starts every record.
    static QString marker();

    Q_INVOKABLE QString encode(Level level, QString message);
    Q_INVOKABLE QString encode(Level level, QString message, QString file, int line, QString function);
    // "\n" and one "name: value\n" line per property of the item: dynamic
    // properties first, then those of its class (inherited ones included).
    Q_INVOKABLE QString getProperties(QQuickItem* item);

    // Whether the text begins with the marker.
    static bool canDecode(const QString& message);
    // The record a marked text carries. `ok` (optional) tells whether the
    // text is a complete record: marked, a JSON object and with a "Message".
    static Context decode(const QString& message, bool* ok = nullptr);

    // The hook of the program's Qt message handler. A text without the marker
    // is left to the caller (false, nothing written). A marked text is written
    // once under "QtLogger" (true) with the level, message and position it
    // carries, the missing parts of the position taken from `context`. A
    // record without a level, or one that does not parse, is written at
    // level 2 after the failed check of its undefined level; one that does
    // not parse or has no "Message" is written with an empty message.
    static bool logQmlMessage(const QString& message, const QMessageLogContext* context = nullptr);

    // Makes the type available to QML as `Logger` in the module "Halcyra" 1.0.
    static void registerType();
};

} // namespace QML
