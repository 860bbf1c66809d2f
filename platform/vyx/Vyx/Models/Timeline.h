#pragma once

#include <Vyx/Backend/Channel.h>

namespace Vyx {
namespace Models {

// The session's history of communications, as far as the badge of the
// history view needs it: how many the user has not looked at yet. Controller
// of the area "timeline".
class Timeline : public Backend::AreaController
{
    Q_OBJECT
    Q_PROPERTY(int newCommsCount READ newCommsCount NOTIFY newCommsCountChanged)

public:
    explicit Timeline(QObject* parent = nullptr);

    int newCommsCount() const { return m_NewComms; }
    // The user looked at the history: the service sets the count to 0.
    Q_INVOKABLE void markAllRead();

    void handleEvent(const Backend::Event& event) override;

signals:
    void newCommsCountChanged();

private:
    int m_NewComms = 0;
};

} // namespace Models
} // namespace Vyx
