/*
 * Backs the own presence block of the main window: the user's own contact, whether the block is
 * open (kept in a user setting), and the XMPP connection, roster and offline-mode flags the window
 * reads. The constructor reads the setting and connects the XMPP sub-session's state changes and
 * the contacts manager's roster and refused-picture signals. Most getters work out their answer
 * from the session on each call; only the expanded and offline flags are cached, and each
 * announces its changes by a signal. The picture commands act on the own contact's presence data.
 */
#include "libqml/components/mainwindow/own_presence_block.h"

#include "Dialogs/file_dialog.h"
#include "Dialogs/message_window.h"
#include "Providers/Factory/factory.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Client.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Presence/PresenceData.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Sessions/SubSession.h>
#include <Vyx/Settings.h>

#include <QCoreApplication>
#include <QWidget>

// The texts shown keep the main window's translation context.

namespace QML {

namespace {

// The constructor reads this key and setOwnPresenceExpanded writes it, so both must use the same
// string.
const char* const kOwnPresenceExpanded = "mainWindow/ownPresenceExpanded";

} // namespace

OwnPresenceBlock::OwnPresenceBlock(Vyx::Client* client, Vyx::Sessions::SessionManagerBase* session,
                                   Providers::Factory* factory, const Utils::WindowContext& context, QWidget* window)
    : QObject(window)
    , m_Client(client)
    , m_Session(session)
    , m_Factory(factory)
    , m_Context(context)
    , m_Window(window)
{
    // The own presence block and Window > Show Availability Panel follow
    // one setting, shown at first, whatever the account offers.
    m_Expanded = Vyx::Settings(Vyx::Settings::User).value(QLatin1String(kOwnPresenceExpanded), true).toBool();
    // The client reports the XMPP connection through its sub-session, and
    // the roster through the contacts manager.
    if (Vyx::Sessions::SubSession* xmpp = session ? session->xmppSession() : nullptr)
        CONNECT4(xmpp, &Vyx::Sessions::SubSession::stateValueChanged, this,
                 qOverload<>(&OwnPresenceBlock::onXmppConnectStateChanged));
    // Without a session this is an empty pointer, and the roster and picture signals are then not
    // connected at all.
    const Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> contacts
        = session ? session->contactsManager() : Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts>();
    if (contacts) {
        CONNECT4(contacts.data(), &Vyx::Contacts::Contacts::rosterComplete, this,
                 &OwnPresenceBlock::xmppRosterReceivedChanged);
        // A picture the program cannot use is said on screen.
        CONNECT4(contacts.data(), &Vyx::Contacts::Contacts::avatarRefused, this, [this](const QString& reason) {
            // The warning stays on top when the factory reports always-on-top, and the object name
            // lets the box be looked up by name.
            Dialogs::MessageWindow* box = Dialogs::MessageWindow::warning(
                m_Context, QCoreApplication::translate("QML::MainWindow", "Profile Photo"),
                QCoreApplication::translate("QML::MainWindow", "The picture cannot be used: %1").arg(reason),
                m_Factory && m_Factory->isAlwaysOnTop());
            box->setObjectName(QStringLiteral("avatarRefused"));
        });
    }
}

QObject* OwnPresenceBlock::ownContact() const
{
    Vyx::Sessions::SessionManagerBase* s = m_Session.data();
    // Checks for both a deleted session and a missing contacts manager before asking for the own
    // contact.
    if (!s || !s->contactsManager())
        return nullptr;
    return s->contactsManager()->ownContact().data();
}

void OwnPresenceBlock::setOwnPresenceExpanded(bool expanded)
{
    // An unchanged value writes nothing and emits nothing.
    if (expanded == m_Expanded)
        return;
    m_Expanded = expanded;
    // The value is written at once, so the constructor reads it back on the next start.
    Vyx::Settings user(Vyx::Settings::User);
    user.setValue(QLatin1String(kOwnPresenceExpanded), expanded);
    emit ownPresenceExpandedChanged();
}

bool OwnPresenceBlock::isXmppConnected() const
{
    return m_Client && m_Client->isXmppConnected();
}

bool OwnPresenceBlock::isXmppError() const
{
    Vyx::Sessions::SessionManagerBase* s = m_Session.data();
    if (!s || !s->isXmppEnabled())
        return false;
    const Vyx::Sessions::SubSession* xmpp = s->xmppSession();
    // Example: with XMPP enabled and the session not signed in, the result is true even if the
    // sub-session has not failed. With XMPP disabled, the result is false whatever the state.
    return (xmpp && xmpp->getState() == Vyx::Sessions::SubSession::Failed) || !s->isSignedIn();
}

bool OwnPresenceBlock::isRosterReceived() const
{
    Vyx::Sessions::SessionManagerBase* s = m_Session.data();
    if (!s)
        return false;
    // Without XMPP, or in offline mode, there is no roster to wait for, so the roster counts as
    // received.
    if (!s->isXmppEnabled() || m_OfflineMode)
        return true;
    return isXmppConnected() && s->contactsManager() && s->contactsManager()->rosterReceived();
}

void OwnPresenceBlock::onXmppConnectStateChanged()
{
    // This overload handles the sub-session's state change. It refreshes the offline mode and the
    // connection signal through the bool overload, then also reports the roster state, which the
    // bool overload does not.
    onXmppConnectStateChanged(isXmppConnected());
    emit xmppRosterReceivedChanged();
}

void OwnPresenceBlock::onXmppConnectStateChanged(bool connected)
{
    // The argument is ignored; the state is read again from the session.
    Q_UNUSED(connected)
    Vyx::Sessions::SessionManagerBase* s = m_Session.data();
    if (!s)
        return;
    // Offline mode: the presence is the session's own, without XMPP.
    const bool offline = s->presenceController() && !s->isXmppEnabled();
    // Example: a session with a presence controller and XMPP disabled gives offline mode true;
    // once XMPP is enabled, the next call turns it false and emits offlineModeChanged.
    if (offline != m_OfflineMode) {
        m_OfflineMode = offline;
        emit offlineModeChanged();
    }
    // Emitted on every call, even when the offline mode stayed the same.
    emit xmppConnectStateChanged();
}

void OwnPresenceBlock::changeAvatar()
{
    LOG_INFO() << "changeAvatar";
    Vyx::Sessions::SessionManagerBase* s = m_Session.data();
    Vyx::Contacts::Contacts* contacts = s ? s->contactsManager().data() : nullptr;
    const Vyx::Contacts::ContactPtr own = contacts ? contacts->ownContact() : Vyx::Contacts::ContactPtr();
    // Any missing link (session, contacts, own contact or presence) ends the command after the
    // first log line.
    Vyx::Presence::PresenceData* presence = own ? own->getPresence() : nullptr;
    if (!presence)
        return;
    LOG_INFO() << "Contact obj ok.";
    // The chooser is given m_Window as its parent argument.
    auto* chooser = new Dialogs::FileDialog(m_Window, Dialogs::FileDialog::OpenImage, QString());
    chooser->setObjectName(QStringLiteral("avatarChooser"));
    // The chosen file path goes straight to the presence data's setAvatarPath.
    CONNECT4(chooser, &Dialogs::FileDialog::fileSelected, presence, &Vyx::Presence::PresenceData::setAvatarPath);
    chooser->start();
}

void OwnPresenceBlock::clearAvatar()
{
    LOG_INFO() << "clearAvatar";
    Vyx::Sessions::SessionManagerBase* s = m_Session.data();
    Vyx::Contacts::Contacts* contacts = s ? s->contactsManager().data() : nullptr;
    const Vyx::Contacts::ContactPtr own = contacts ? contacts->ownContact() : Vyx::Contacts::ContactPtr();
    Vyx::Presence::PresenceData* presence = own ? own->getPresence() : nullptr;
    if (!presence)
        return;
    LOG_INFO() << "Contact obj ok.";
    // Uses the same lookup as changeAvatar and ends by setting an empty avatar path.
    presence->setAvatarPath(QString());
}

} // namespace QML
