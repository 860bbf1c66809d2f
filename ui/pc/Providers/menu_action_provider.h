#pragma once

#include <QMap>
#include <QObject>

class QAction;

namespace Providers {

// The application-wide menu actions, one QAction per id, owned by the
// provider. The application connects to their triggered() signals; menus,
// the tray and keyboard shortcuts show the same action objects, so an
// action's enabled, checked and text state is shared by every place.
class MenuActionProvider : public QObject
{
    Q_OBJECT

public:
    enum ActionId {
        About = 0,
        Preferences = 1,
        CallCenter = 2,
        CallSettings = 3,
        OpenApplication = 4,
        AddContact = 5,
        SortByFirstName = 9,
        SortByLastName = 10,
        ShowOfflineContacts = 11,
        ShowProfilePhotos = 12,
        ShowStatus = 13,
        SignOut = 14,
        Exit = 15,
        Help = 16,
        UpdateEmergencyAddress = 17,
        AlwaysOnTop = 18,
        UpdatePassword = 19,
        CopyGuestJoinLink = 20,
        ResetGuestJoinLink = 21,
        TestCall = 22,
    };
    Q_ENUM(ActionId)

    // A new provider of this platform, owned by `parent`.
    static MenuActionProvider* create(QObject* parent);

    ~MenuActionProvider() override;

    // The action of that id, or null when the provider has none.
    QAction* getAction(int id) const;
    // Every id the provider has an action for, ascending.
    QList<int> actionIds() const;

    // Re-applies every action's text in the current language (and with the
    // current application name).
    virtual void retranslate();

public slots:
    // The call-centre agent service was assigned: its action shows.
    void showCallCenterAction();
    // The guest join link actions (20 and 21), enabled or disabled together.
    void enableGuestActions(bool enabled);

protected:
    explicit MenuActionProvider(QObject* parent);

    // Makes the action of an id (once) and gives it its text.
    QAction* addAction(int id);
    // The text of an id in the current language.
    static QString actionText(int id);

private:
    QMap<int, QAction*> m_Actions;
};

// The provider of this platform: the actions above with their texts,
// Always on Top and the contact list's show switches (11 to 13) checkable;
// Call Center, the guest join link and Test Call hidden until the session
// shows them; Preferences carrying the page to open as its
// dynamic property "tab" (an int, 0 for the first page).
class MenuActionProviderWin : public MenuActionProvider
{
    Q_OBJECT

public:
    explicit MenuActionProviderWin(QObject* parent);
};

} // namespace Providers
