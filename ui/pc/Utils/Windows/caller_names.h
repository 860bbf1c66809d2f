#pragma once

#include <Vyx/Contacts/Contacts.h>
#include <Vyx/MediaEngine/Call.h>
#include <Vyx/Utils/SharedPointer.h>
#include <Vyx/Utils/SipUriParser.h>

#include <QPointer>
#include <QString>

namespace Vyx {
namespace Controllers {
class CommunicationSession;
}
namespace Sessions {
class SessionManagerBase;
}
} // namespace Vyx

namespace Utils {

// The name and contact a call's party goes by in the call's window and
// notification: the session's contact for the conference, the transferred
// or calling address, or another identity of the call; an executive's call
// names the executive too; a caller who hides is "Unknown".
class CallerNames
{
public:
    // The session's contacts and its executive settings (either may be null).
    void setSession(Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> contacts,
                    Vyx::Sessions::SessionManagerBase* sessionManager);

    // `anonymousCaller`: the caller hides (the name is "Unknown").
    QString displayName(const Vyx::MediaEngine::Call& call, bool& anonymousCaller) const;
    Vyx::Utils::SharedPointer<Vyx::Contacts::IContact> contact(const Vyx::MediaEngine::Call& call) const;
    // A call for an executive the user assists: the executive's name and
    // the caller's number as the executive's settings say.
    void addExecutiveInfo(QString& name, const Vyx::MediaEngine::Call& call) const;
    // Names the session's call, and its temporary contact where that has
    // no better name.
    void updateCallerName(Vyx::Controllers::CommunicationSession* session) const;

private:
    Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> m_Contacts;
    QPointer<Vyx::Sessions::SessionManagerBase> m_SessionManager;
    Vyx::Utils::SipUriParser m_UriParser;
};

} // namespace Utils
