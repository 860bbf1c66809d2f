#pragma once

#include <QObject>
#include <QPointer>

namespace Vyx {
namespace Presence {

class PresenceController;

// The session's location service: it runs from the session's opening until
// the session closes. The program tells it each time it published a
// location of the user's own (ownLocationChanged()); the own location's two
// sources (the location the service derived and the one last published)
// are the presence controller's signals. uninitialize() ends the service
// when the session closes: what comes after is ignored.
class LocationService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool initialized READ isInitialized NOTIFY uninitialized)

public:
    // `source`: the presence controller of the same session (may be null).
    LocationService(PresenceController* source, QObject* parent = nullptr);

    bool isInitialized() const { return m_Initialized; }
    PresenceController* source() const;
    // How many own locations the program published while the service ran.
    int ownLocationChanges() const { return m_OwnLocationChanges; }

public slots:
    // The program published a location of its own.
    void ownLocationChanged();
    // The session closes: the service ends (once; uninitialized() tells it).
    void uninitialize();

signals:
    void uninitialized();

private:
    QPointer<PresenceController> m_Source;
    bool m_Initialized = true;
    int m_OwnLocationChanges = 0;
};

} // namespace Presence
} // namespace Vyx
