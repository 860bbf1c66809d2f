#pragma once

#include <QAction>
#include <QList>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

namespace Vyx {
namespace Presence {
class PresenceData;
}
namespace Sessions {
class SessionManagerBase;
}
} // namespace Vyx

namespace Utils {

// An entry of the availability menu; QML reads the state it publishes as
// `data`.
class PresenceAction : public QAction
{
    Q_OBJECT
    Q_PROPERTY(QVariant data READ data)

public:
    explicit PresenceAction(QObject* parent);
};

// The program's one presence vocabulary and the owner of the availability
// menus. Every window asks it for the text of a presence state (1 to 19) and
// every place that lets the user set the own presence (menu bar, tray, the
// own-contact menu) shows one of its menus. All menus hold the very same
// actions, so one choice and one enabled state hold everywhere; a choice in
// any of them publishes through the own contact's presence data.
class PresenceHelper : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QMenu* menu READ menu CONSTANT)

public:
    PresenceHelper(Vyx::Presence::PresenceData* presence, QObject* parent);
    ~PresenceHelper() override;

    // A new availability menu over the shared entries; the helper keeps it.
    QMenu* createAvailabilityMenu();
    // Adds the "Configure" entry (after a separator) to every menu, once.
    void createConfigureAction();
    void setMenusEnabled(bool enabled);

    // The first availability menu (made by the constructor).
    QMenu* menu() const;
    QList<QMenu*> menus() const;
    Vyx::Presence::PresenceData* presence() const;

    // The state numbers the user may choose, in menu order.
    static QList<int> availabilityStates();
    // The choosable state that stands for a presence state (Busy for "in a
    // call", Away for "idle"...), 0 for none.
    static int availabilityStateOf(int state);

signals:
    void ownLocationChanged();
    void configureActionTriggered();

public slots:
    QString availabilityText(int state, bool indicateIfManual, bool isManual);
    QString availabilityText(int state, bool indicateIfManual);
    QString availabilityText(int state);
    void actionTriggered(QAction* action);
    void sessionReconnectionStateChanged(Vyx::Sessions::SessionManagerBase* session, bool reconnecting);

protected:
    bool event(QEvent* event) override;

private slots:
    // Checks the entry of the state shown now (one check for all menus).
    void updateChecked();

private:
    void retranslate();

    QPointer<Vyx::Presence::PresenceData> m_Presence;
    QList<QMenu*> m_Menus;
    QAction* m_ConfigureAction = nullptr;
};

} // namespace Utils
