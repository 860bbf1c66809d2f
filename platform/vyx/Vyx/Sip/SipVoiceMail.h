#pragma once

#include <Vyx/Backend/Envelope.h>

#include <QObject>

namespace Vyx {
namespace Sip {

// The waiting messages of a SIP account's mailbox, as its message-summary
// notices (RFC 3842) tell them: the area "message-waiting"'s event
// "messages" {voice, video} with the new voice and video messages, told
// when a notice changes them. A notice that cannot be read is logged and
// changes nothing. The area has no verbs.
class SipVoiceMail : public QObject
{
    Q_OBJECT

public:
    explicit SipVoiceMail(QObject* parent = nullptr);

    static bool carriesArea(const QString& area);

    // A notice of `event` arrived with `body`.
    void take(const QString& event, const QByteArray& body);
    int voice() const { return m_Voice; }
    int video() const { return m_Video; }

signals:
    void told(const Vyx::Backend::Event& event);

private:
    int m_Voice = -1;
    int m_Video = -1;
};

} // namespace Sip
} // namespace Vyx
