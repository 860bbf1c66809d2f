#pragma once

#include <QCoreApplication>
#include <QString>

namespace Vyx {
namespace Sessions {
class SubSession;
}
} // namespace Vyx

namespace Models {

// Whether one of a session's links (calls, chat, web services) works for
// the banners, and what the calls banner says of a link that does not.
class LinkAvailability
{
    Q_DECLARE_TR_FUNCTIONS(Models::LinkAvailability)

public:
    // A link not asked to run counts as available; one that is connecting,
    // reconnecting or closing does not, nor one that failed (a refused
    // account, say), which is no more started.
    static bool isAvailable(const Vyx::Sessions::SubSession* link);
    // The calls banner's text for the calls link `sip`: why it failed where
    // the registrar refused the account, else `networkText`.
    static QString callsText(const Vyx::Sessions::SubSession* sip, const QString& networkText);
};

} // namespace Models
