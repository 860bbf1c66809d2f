#pragma once

#include <Vyx/MediaEngine/Call.h>

#include <QObject>
#include <QPointer>
#include <QString>

namespace Vyx {
namespace Controllers {

class CommsSessionController;
class CommunicationSession;

// The transfer and conferencing of a communication session's call: whether
// its call may be transferred (alone, or to another session's party) and
// whether another session's call may join it; the transfer partner of an
// attended transfer (the consultation call's session and the first call's);
// and the transfers and consultation calls themselves, asked of the
// session's controller. Its changes are the session's
// hasAssociatedFirstCallChanged() and hasAssociatedSecondCallChanged().
class CommsCallTransfer : public QObject
{
    Q_OBJECT

public:
    // Part of `session` (its parent); `controller` may be null (nothing is
    // then asked of the service but a direct transfer of the call).
    CommsCallTransfer(CommunicationSession* session, CommsSessionController* controller);

    // A call that goes on: answered, in a conference, or held either way.
    static bool inProgress(const MediaEngine::Call& call);

    // This session holds the consultation call (its partner the first call).
    bool hasAssociatedFirstCall() const { return m_AssociatedFirstCall; }
    // This session's call is the first of a transfer whose consultation
    // (second) call is the partner session's.
    bool hasAssociatedSecondCall() const { return m_Partner && !m_AssociatedFirstCall; }
    void setHasAssociatedFirstCall(bool associated);
    // `other`'s call is the first call of the transfer (`otherIsFirst`: this
    // session holds the consultation call) or its second; null (or the
    // session itself) forgets the partner.
    void setPartner(CommunicationSession* other, bool otherIsFirst);
    CommunicationSession* partner() const { return m_Partner.data(); }

    // The session may transfer its own call: a call in progress that is no
    // conference, in no group, and not the user's call to itself.
    bool canTransferBySelf(const QString& ownAddress) const;
    // The session's call may be transferred to `other`'s party: both calls
    // go on, and `other` is another one-to-one call.
    bool canTransferWith(const CommunicationSession* other, const QString& ownAddress) const;
    // How `other` may join the session's call in a conference: 0 not at
    // all, 1 as a call joined into it.
    int conferencingOptions(const CommunicationSession* other, const QString& ownAddress) const;

    // Transfers the call: to `to` without consulting; with an empty `to`,
    // the attended transfer of the first call to the consultation call's
    // party.
    void transfer(const QString& to);
    // A consultation call to `to` beside the session's call.
    void consult(const QString& to, bool audioOnly);

private:
    CommunicationSession* const m_Session;
    QPointer<CommsSessionController> m_Controller;
    QPointer<CommunicationSession> m_Partner;
    bool m_AssociatedFirstCall = false;
};

} // namespace Controllers
} // namespace Vyx
