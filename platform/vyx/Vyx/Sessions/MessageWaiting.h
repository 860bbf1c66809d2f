#pragma once

#include <Vyx/Backend/Channel.h>

#include <QVariant>

namespace Vyx {
namespace Sessions {

// The session's message-waiting indication: the counts of waiting voice and
// video messages, reported with every change. Controller of the area
// "message-waiting".
class MessageWaiting : public Backend::AreaController
{
    Q_OBJECT

public:
    explicit MessageWaiting(QObject* parent = nullptr);

    int voiceMessages() const { return m_Voice; }
    int videoMessages() const { return m_Video; }

    void handleEvent(const Backend::Event& event) override;

signals:
    // The voice-message count first, then the video one (both integers).
    void messages(QVariant voice, QVariant video);

private:
    int m_Voice = 0;
    int m_Video = 0;
};

} // namespace Sessions
} // namespace Vyx
