#pragma once

#include <QMetaType>
#include <QString>
#include <QVariantMap>

namespace Vyx {
namespace Backend {

// The one envelope between the client's area controllers and a back end
// (the embedded service today; a real server later). Everything an area
// does travels in these three shapes; a new verb or event kind is a new
// string, never a new signal, method or connection.

// The client asks: `id` is unique per channel and comes back in the reply.
struct Request
{
    quint64 id = 0;
    QString area;   // "contacts", "presence", "calls", ...
    QString verb;   // what to do: "publish", "add-group", ...
    QString target; // the object it is about (an object id), may be empty
    QVariantMap arguments;
};

// The back end answers one request, later, never inside the call that sent it.
struct Reply
{
    quint64 id = 0;
    bool success = false;
    QString error; // a text for the log when !success
    QVariantMap data;
};

// The back end tells something on its own (or as the effect of a request).
struct Event
{
    QString area;
    QString kind;     // "changed", "added", "removed", "batch", ...
    QString objectId; // the object it is about ("c7", "call-3"), may be empty
    QVariantMap data;
};

} // namespace Backend
} // namespace Vyx

Q_DECLARE_METATYPE(Vyx::Backend::Request)
Q_DECLARE_METATYPE(Vyx::Backend::Reply)
Q_DECLARE_METATYPE(Vyx::Backend::Event)
