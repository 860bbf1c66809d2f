#pragma once

#include <QString>
#include <QStringList>

class SingleApplication;

// The message a later start hands to the running program, and what the
// running program makes of it.
//
// A later start sends its arguments (from the second on) as a framed list,
// so that each arrives whole whatever it holds ("--", blanks, quotes,
// newlines): "\u0001args\u0001" followed by a JSON array of strings. With no
// arguments it sends "activate!". An older program sent its arguments joined
// by blanks; that form is still understood.
class InstanceMessage
{
public:
    // What a message asks for.
    struct Request
    {
        bool activate = false;
        QStringList links;     // the room links, in order
        QStringList arguments; // the arguments as they arrived (framed form), else empty
        bool framed = false;
    };

    // The message for a command line (the program path first).
    static QString forArguments(const QStringList& arguments);

    // The arguments of a framed message; false when it is not one.
    static bool decodeFramed(const QString& message, QStringList* arguments);

    // Reads a message of either form. "activate!" brings the program to the
    // front; room links are the "--tavo:" options (any case), whose rest is
    // trimmed and keeps its case; "--callto:" options are recognised and
    // give nothing. In the joined form an option begins at the start or
    // after a blank, so "--" inside a link ("xn--") cuts nothing; a message
    // that begins with "activate!" activates and still opens its links.
    static Request parse(const QString& message);

    // The room link of one argument, or a null string when it is none.
    static QString linkOfArgument(const QString& argument);

    // The most room links one start takes (its own command line, or the
    // command line a later start hands over); a start with more refuses them
    // all, before any is read.
    static constexpr int MaxLinks = 32;

    // The number of room links ("--tavo:" options, any case) in a command
    // line, counted without reading them.
    static int linkCount(const QStringList& arguments);

    // The text a later start says when its message is over the limit.
    static QString tooLongText();
    // The text a start says when its command line holds more than MaxLinks
    // room links.
    static QString tooManyLinksText();
    // The text a first start says when its links together are over the
    // size limit of a hand-over.
    static QString linksTooLongText();

    // What a start says when it refuses its command line (more than
    // MaxLinks links, or a message over SingleApplication::MaxMessageBytes),
    // with the figures in `detail`; a null string when it is within the
    // limits. `handOff` says whether the command line goes to a running
    // program.
    static QString refusal(const QStringList& arguments, bool handOff, QString* detail = nullptr);

    // Why the running program refuses a message of a later start before it
    // acknowledges it (more than MaxLinks links), or a null string.
    static QString refusalOfMessage(const QString& message);

    // What a later start does: hands its command line to the running
    // program and returns the exit code: 0 when the message went (delivered
    // or not within the time-out), 1 with the refusal (tooManyLinksText(),
    // tooLongText()) on the terminal and in the log when it holds more than
    // MaxLinks links or is over SingleApplication::MaxMessageBytes; nothing
    // is sent then.
    static int handOff(SingleApplication& application, const QStringList& arguments, int timeoutMs);

    // Says a refusal on the terminal and in the log; returns 1, the exit
    // code of a refused start.
    static int refuse(const QString& text, const QString& detail);
};
