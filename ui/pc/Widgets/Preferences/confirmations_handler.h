#pragma once

#include <QObject>
#include <QPointer>

class Ui_preferencesForm;

namespace Vyx::Sessions {
class SessionManagerBase;
}
namespace Utils {
class ApplicationShell;
}
namespace Widgets {
class PreferencesWidget;
}

namespace Preferences {

// The Confirmations and Miscellaneous groups of the General tab, the Outlook
// group of the Add-ins tab (signed-in user's settings) and the saving of the
// Proxy tab (Preferences::ProxySettingsPage). Without a session only the
// proxy part works. A key is written only when its box was loaded: a box
// the server's configuration hides keeps the user's stored value.
class ConfirmationsHandler : public QObject
{
    Q_OBJECT

public:
    // Server configuration values read here.
    enum ConfigurationValue {
        OutlookCalendarBase = 6,
        DeleteChatRoom = 63,
        LocalHistory = 129,
        OutlookSearch = 186,
        LdapSearch = 190,
        ClickToCall = 397,
        DefaultRingDevice = 398,
        OutlookCalendar = 401,
        LocationPublish = 405,
    };

    // shell: the application's, which owns the desktop's "callto:" switch;
    // null hides that box.
    ConfirmationsHandler(Ui_preferencesForm* form, Vyx::Sessions::SessionManagerBase* session,
                         Utils::ApplicationShell* shell, ::Widgets::PreferencesWidget* parent);

    // The text of the ring-device box for a stored device ("PC", "MOBILE",
    // "DESKPHONE", "ALL" in any letter case); empty for anything else, which
    // hides the box.
    static QString ringDeviceText(const QString& device);

signals:
    void enableSave(bool enable);

public slots:
    void saveSettings();
    void changed();
    void tavoProxyToggled(bool on);

private:
    bool isSet(int id) const;
    void setUpConfirmations();
    void setUpMiscellaneous();
    void connectBox(QWidget* box);

    Ui_preferencesForm* m_Form;
    ::Widgets::PreferencesWidget* m_Widget;
    QPointer<Vyx::Sessions::SessionManagerBase> m_Session;
    Utils::ApplicationShell* m_Shell;
    // What the set-up loaded, and therefore what a save may write.
    bool m_HistoryLoaded = false;
    bool m_ChatRoomLoaded = false;
    bool m_LocationLoaded = false;
    bool m_ClickToCallLoaded = false;
    bool m_ClickToCallWas = false;
    bool m_RingDeviceShown = false;
    bool m_CalendarOffered = false;
    bool m_SearchOffered = false;
    bool m_LdapOffered = false;
};

} // namespace Preferences
