#pragma once

#include <Vyx/Backend/Channel.h>
#include <Vyx/Backend/SipModule.h>

#include <QStringList>

namespace Vyx {
namespace Sip {

class SipCallHistory;
class SipCore;
class SipVoiceMail;

// The calls area over SIP: the area's verbs become the SIP core's calls,
// and what happens to them its events, in the envelope the embedded service
// uses (see platform/vyx/README.md, "Calls over SIP"). It offers only the
// verbs it performs (offeredVerbs()), so the windows leave out the entries
// of the others. Replies come from the event loop, each before the events
// its request causes. Beside the calls it carries the media area's cameras
// and what the account keeps of its calls: the history and timeline areas
// from the library's call log (SipCallHistory), and the message-waiting
// area from the mailbox's notices (SipVoiceMail).
class SipCallsChannel : public Backend::Channel
{
    Q_OBJECT

public:
    // Takes `core` (this channel owns it from now on).
    explicit SipCallsChannel(SipCore* core, QObject* parent = nullptr);
    // The channel of `account`'s calls, its registration started and its
    // states told to `linkState`; a core that cannot start is told as a
    // failed link (and logged), and the channel refuses to place calls.
    static SipCallsChannel* open(const Backend::SipAccount& account, Backend::SipModule::LinkStateSink linkState,
                                 QObject* parent);

    bool carries(const QString& area) const override;
    bool offers(const QString& area, const QString& verb) const override;
    static const QStringList& offeredVerbs();
    SipCore* core() const { return m_Core; }
    SipCallHistory* history() const { return m_History; }
    SipVoiceMail* voiceMail() const { return m_VoiceMail; }

    // A call's party as the events name it: "sip:user@domain".
    QString peerOf(const QString& call) const;
    // The session a call with `peer` belongs to.
    static QString sessionOf(const QString& peer);

protected:
    bool transmit(const Backend::Request& request) override;

private:
    void answerLater(const Backend::Request& request, bool success, const QString& error,
                     const QVariantMap& data = QVariantMap());
    void tell(const QString& kind, const QString& call, QVariantMap data);
    // The attended transfers' and the conference's events, and their
    // requests (consult, transfer-to-this, join; what a conference refuses):
    // true when `request` was taken.
    void followTransfersAndConference();
    bool transmitTransfersAndConference(const Backend::Request& request);
    // An event about the session of `call` (its target the session's id).
    void tellSession(const QString& kind, const QString& call, QVariantMap data);

    // The areas beside the calls.
    bool carriesBeside(const QString& area) const;
    bool offersBeside(const QString& area, const QString& verb) const;
    // The video's verbs (set-video, video-windows); false for any other.
    bool transmitVideo(const Backend::Request& request);
    // The video fields of a call's first event.
    QVariantMap videoOf(const QString& call) const;
    // The media area's cameras event: the library's cameras (once, when
    // first registered).
    void tellCameras();

    bool m_CamerasTold = false;

    SipCore* m_Core;
    // Made before the core becomes a child, so that they go before it.
    SipCallHistory* m_History;
    SipVoiceMail* m_VoiceMail;
};

} // namespace Sip
} // namespace Vyx
