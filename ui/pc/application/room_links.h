#pragma once

#include "Utils/window_context.h"

#include <QCoreApplication>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

namespace Utils {
class TavoUrlHandler;
}
namespace Vyx {
namespace Sessions {
class SessionManagerBase;
}
} // namespace Vyx

// The room links the program is asked to open: from its command line, from
// the messages of later starts and from links clicked in its windows. A link
// that cannot be read is logged and shown in a message box and changes
// nothing; a readable one replaces the handler of the last link, which waits
// for the session (now or when one opens) and starts the room. Its texts and
// records are the application's.
class RoomLinks
{
    Q_DECLARE_TR_FUNCTIONS(Application)

public:
    // `windows`: the context of the message boxes, asked for each box.
    explicit RoomLinks(std::function<Utils::WindowContext()> windows);
    ~RoomLinks();
    RoomLinks(const RoomLinks&) = delete;
    RoomLinks& operator=(const RoomLinks&) = delete;

    // Opens the links in order, with one message box for all the links
    // refused. The number of links opened.
    int open(const QStringList& links);
    // A room link clicked in a window ("tavo:" and the payload): opened only
    // while the session's rooms are ready.
    void openClicked(const QString& link);

    // The payload of the handler of the last link accepted, or empty; the
    // handler, or null.
    QString pendingPayload() const;
    Utils::TavoUrlHandler* handler() const;
    // Deletes the handler of the last link.
    void dropHandler();

    // The open session (null: none), which a handler made from now on binds
    // to at once; bindHandler() binds the handler made before.
    void setSession(Vyx::Sessions::SessionManagerBase* session);
    Vyx::Sessions::SessionManagerBase* session() const;
    void bindHandler();

    // The room links of a command line (each argument that starts with
    // "--tavo:", the rest trimmed), in order. "--callto:" arguments are
    // recognised and give nothing.
    static QStringList fromArguments(const QStringList& arguments);

private:
    // One link: false with the reason when refused.
    bool open(const QString& link, QString* refusal);

    std::function<Utils::WindowContext()> m_Windows;
    QPointer<Utils::TavoUrlHandler> m_Handler;
    QPointer<Vyx::Sessions::SessionManagerBase> m_Session;
};
