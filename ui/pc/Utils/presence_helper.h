#pragma once

#include <QAction>
#include <QList>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <Vyx/Utils/Location.h>

#include <functional>
#include <memory>

class QWidget;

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
    // `makeLocationPublish` makes the "My Location" dialog the helper owns
    // (a widget with the signal locationChanged(Vyx::Utils::Location::Info,
    // bool, bool), the slot locationsReceived(Vyx::Utils::Location::Info,
    // Vyx::Utils::Location::Info) and the invokable loadSettings()); without
    // it the own location is still decided and published, but never asked.
    PresenceHelper(Vyx::Presence::PresenceData* presence, QObject* parent,
                   std::function<QWidget*()> makeLocationPublish = {});
    ~PresenceHelper() override;

    // The location-publish dialog (null without one).
    QWidget* locationPublish() const { return m_LocationPublish.data(); }
    // The location-publish dialog, when made, stays on top or not.
    void setAlwaysOnTop(bool onTop);
    bool isInitialLocationHandled() const { return m_InitialLocationHandled; }
    // Publishes `info` as the own location; without `force` an empty
    // location is not published over an empty one.
    void setLocation(const Vyx::Utils::Location::Info& info, bool force);

    // A new availability menu over the shared entries. One made with a
    // parent (a window's menu) goes with it and the helper forgets it then;
    // one without stays the helper's. The first menu (the constructor's)
    // owns the shared entries and is always the helper's.
    QMenu* createAvailabilityMenu(QWidget* parent = nullptr);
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
    // After every publication of the own location.
    void ownLocationChanged();
    void configureActionTriggered();
    // The two records the dialog offers: the automatic one and the manual
    // one (empty when the automatic one is to be used).
    void locationsReceived(Vyx::Utils::Location::Info automatic, Vyx::Utils::Location::Info manual);

public slots:
    QString availabilityText(int state, bool indicateIfManual, bool isManual);
    QString availabilityText(int state, bool indicateIfManual);
    QString availabilityText(int state);
    void actionTriggered(QAction* action);
    void sessionReconnectionStateChanged(Vyx::Sessions::SessionManagerBase* session, bool reconnecting);
    // The location the service derived from the network address, and the
    // one last published for the user.
    void cbSoapActionLocationReceived(Vyx::Utils::Location::Info info);
    void cbXmppLocationReceived(Vyx::Utils::Location::Info info);
    // The dialog's answer.
    void cbSetLocation(Vyx::Utils::Location::Info info, bool dontAskAgain, bool accepted);
    // The own presence block's location line.
    void showLocationPublish();

protected:
    bool event(QEvent* event) override;

private slots:
    // Checks the entry of the state shown now (one check for all menus).
    void updateChecked();

private:
    void retranslate();

    void createLocationPublish();
    void handleLocations();

    QPointer<Vyx::Presence::PresenceData> m_Presence;
    QList<QMenu*> m_Menus;
    QAction* m_ConfigureAction = nullptr;
    std::function<QWidget*()> m_MakeLocationPublish;
    QPointer<QWidget> m_LocationPublish;
    bool m_InitialLocationHandled = false;
    std::unique_ptr<Vyx::Utils::Location::Info> m_SoapActionLocation;
    std::unique_ptr<Vyx::Utils::Location::Info> m_XmppLocation;
};

} // namespace Utils
