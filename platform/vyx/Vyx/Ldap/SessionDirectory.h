#pragma once

#include <QMap>
#include <QVariant>

class QObject;
class QSettings;

namespace Vyx {
namespace Backend {
class Channel;
struct SignIn;
} // namespace Backend
namespace Ldap {

// What a session takes from the corporate directory the application
// settings name ("ldap/url" and "ldap/base", see LdapConfig): the
// configuration values that offer the directory's switch and its
// credentials, and the channel that serves the search area's corporate
// directory with it, whichever back end serves the rest.
class SessionDirectory
{
public:
    // Whether `settings` name a directory.
    static bool isNamed(const QSettings& settings);

    // Sets, in the session's configuration `values`, the values that offer
    // the user's switch (190) and the directory's credentials (1003) where
    // `settings` name a directory; leaves them as they are otherwise.
    static void offerIn(const QSettings& settings, QMap<int, QVariant>* values);

    // The session's channel with the directory `settings` name, bound as
    // the sign-in's directory credentials (none: anonymously): a
    // LdapSearchChannel that owns `inner`, or `inner` itself when no
    // directory is named or the one named cannot be used (logged). The
    // switch is the user's setting "settings/ldap_search_enabled", asked at
    // every query.
    static Backend::Channel* serve(Backend::Channel* inner, const QSettings& settings, const Backend::SignIn& signIn,
                                   QObject* parent);

    // The account's directory credentials changed while the session runs:
    // the next query of the directory `channel` serves binds with `user`
    // and `password` (the settings' bind name applied to them). False when
    // `channel` serves no directory or the settings name none any more.
    static bool useCredentials(Backend::Channel* channel, const QSettings& settings, const QString& user,
                               const QString& password);
};

} // namespace Ldap
} // namespace Vyx
