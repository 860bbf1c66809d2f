#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;
class Ui_preferencesForm;

namespace Dialogs {
class FileDialog;
}
namespace Widgets {
class PreferencesWidget;
}

namespace Preferences {

// The XMPP Server group of the Proxy tab: where the server of an XMPP
// account listens, set before signing in. Host, port, TLS policy and an
// extra file of certificate authorities, in the application settings the
// next sign-in reads ("xmpp/host", "xmpp/port", "xmpp/tls" as "required",
// "optional" or "off", "xmpp/cafile"). An empty host or port is removed:
// the sign-in then finds the server from the account's domain, at its
// protocol's port. "Off" shows at once that the password and the messages
// would travel unencrypted.
//
// OK checks the whole group first: a refused field writes nothing of it,
// says why on the page (and in the window's status line, through the
// widget's failed pages) and takes the focus.
class XmppServerGroup : public QObject
{
    Q_OBJECT

public:
    static const QLatin1String HostKey;
    static const QLatin1String PortKey;
    static const QLatin1String TlsKey;
    static const QLatin1String CaFileKey;

    // The rows of the TLS box.
    enum Tls { TlsRequired = 0, TlsOptional = 1, TlsOff = 2 };

    // The group as typed, made into what is stored by check().
    struct Values
    {
        QString host;
        QString port;
        int tls = TlsRequired;
        QString caFile;
    };
    // Which field check() refused.
    enum Field { NoField, HostField, PortField, CaFileField };

    XmppServerGroup(Ui_preferencesForm* form, ::Widgets::PreferencesWidget* parent);

    // Trims and normalises `values`; false, with the reason in `error` and
    // the field in `field`, for a host no name or address holds, a port
    // that is no number from 1 to 65535, or a file of authorities that
    // cannot be read, is larger than the limit or holds no PEM certificate.
    static bool check(Values& values, QString* error, Field* field);

    // The stored value of "xmpp/tls" as a row of the TLS box (as the
    // sign-in reads it: anything but "optional" or "off" is required).
    static int tlsRow(const QString& stored);

public slots:
    void saveSettings();

private:
    void load();
    void showTlsWarning();
    void chooseCaFile();
    void showError(const QString& text, QWidget* field);

    Ui_preferencesForm* m_Form;
    ::Widgets::PreferencesWidget* m_Widget;
    QPointer<Dialogs::FileDialog> m_Chooser;
};

} // namespace Preferences
