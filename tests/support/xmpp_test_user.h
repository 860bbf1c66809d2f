#pragma once

// One user of the XMPP back end as the back end's tests drive it, signed in
// to the test's own server (ProsodyFixture) without any window: the
// session, its channel and every event the channel told, in order.

#include "prosody_fixture.h"

#include <Vyx/Backend/Channel.h>
#include <Vyx/Backend/Session.h>
#include <Vyx/Backend/Keys.h>
#include <Vyx/Backend/Vocabulary/Chats.h>
#include <Vyx/Backend/Vocabulary/Contacts.h>
#include <Vyx/Backend/Vocabulary/Presence.h>
#include <Vyx/Xmpp/XmppConnector.h>
#include <Vyx/Xmpp/XmppSession.h>

#include <QList>
#include <QSslCertificate>
#include <QObject>
#include <QSignalSpy>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtTest>

#include <QXmppClient.h>
#include <QXmppConfiguration.h>
#include <QXmppPresence.h>

#include <memory>

namespace TestSupport {

struct XmppUser
{
    std::unique_ptr<QObject> owner = std::make_unique<QObject>();
    Vyx::Xmpp::XmppSession* session = nullptr;
    Vyx::Backend::Channel* channel = nullptr;
    QList<Vyx::Backend::Event> events;

    // The last event of that area and kind (and object when given), or none.
    const Vyx::Backend::Event* find(const QString& area, const QString& kind, const QString& object = QString()) const
    {
        for (int i = events.size() - 1; i >= 0; --i) {
            const Vyx::Backend::Event& event = events.at(i);
            if (event.area == area && event.kind == kind && (object.isNull() || event.objectId == object))
                return &event;
        }
        return nullptr;
    }

    // Asks the channel, in `area`, and waits for the answer; a failed reply
    // ("not sent", or none after `timeoutMs`) when there is none.
    Vyx::Backend::Reply ask(const QString& area, const QString& verb, const QString& target,
                            const QVariantMap& arguments = {}, int timeoutMs = 15000)
    {
        Vyx::Backend::Reply answer{0, false, QStringLiteral("no answer"), {}};
        bool answered = false;
        if (!channel
            || !channel->request(area, verb, target, arguments, owner.get(), [&](const Vyx::Backend::Reply& reply) {
                   answer = reply;
                   answered = true;
               }))
            return Vyx::Backend::Reply{0, false, QStringLiteral("not sent"), {}};
        (void)QTest::qWaitFor([&answered] { return answered; }, timeoutMs);
        return answer;
    }
};

// The sign-in of `name` (the address's user part) on `server`, its TLS
// verified against the server's own certificate authority.
inline Vyx::Backend::SignIn xmppSignIn(const ProsodyFixture& server, const QString& name, const QString& password)
{
    Vyx::Backend::SignIn signIn;
    signIn.user = name + QLatin1Char('@') + server.domain();
    signIn.password = password;
    signIn.serverHost = server.host();
    signIn.serverPort = server.clientPort();
    signIn.tlsPolicy = Vyx::Backend::SignIn::TlsRequired;
    signIn.caCertificatesFile = server.caFile();
    return signIn;
}

// Opens `user`'s session with `signIn` and makes its channel, whose events
// `user` keeps from then on; false when the session did not open.
inline bool openXmppSession(XmppUser& user, const Vyx::Backend::SignIn& signIn)
{
    Vyx::Xmpp::XmppConnector connector;
    user.session = static_cast<Vyx::Xmpp::XmppSession*>(connector.open(signIn, user.owner.get()));
    QSignalSpy opened(user.session, &Vyx::Backend::Session::opened);
    if (!opened.wait(15000))
        return false;
    user.channel = user.session->createChannel(user.owner.get());
    QObject::connect(user.channel, &Vyx::Backend::Channel::eventReceived, user.owner.get(),
                     [&user](const Vyx::Backend::Event& event) { user.events.append(event); });
    return true;
}

// Waits until the channel told the whole roster; false after 10 s.
inline bool waitForXmppRoster(XmppUser& user)
{
    namespace ContactsWords = Vyx::Backend::Vocabulary::Contacts;
    return QTest::qWaitFor(
        [&user] { return user.find(ContactsWords::Area, ContactsWords::Event::Complete) != nullptr; }, 10000);
}

// A plain client of the server that is not our back end, signed in as
// `name` with its own `resource` (another device of the same user, say):
// null when it did not sign in within 15 s. Its roster manager is there;
// other extensions are the caller's to add.
inline std::unique_ptr<QXmppClient> bareXmppClient(const ProsodyFixture& server, const QString& name,
                                                   const QString& password, const QString& resource)
{
    auto client = std::make_unique<QXmppClient>();
    QXmppConfiguration config;
    config.setJid(name + QLatin1Char('@') + server.domain());
    config.setPassword(password);
    config.setResource(resource);
    config.setHost(server.host());
    config.setPort(server.clientPort());
    config.setCaCertificates(QSslCertificate::fromPath(server.caFile()));
    config.setAutoAcceptSubscriptions(false);
    QSignalSpy connected(client.get(), &QXmppClient::connected);
    client->connectToServer(config, QXmppPresence(QXmppPresence::Available));
    if (!connected.wait(15000))
        return nullptr;
    return client;
}

// A windowless user as the end-to-end tests use one beside the program:
// signs in and waits for its roster, and reads what its channel told
// (contact ids, presence, typing, messages).
struct XmppPeer : XmppUser
{
    bool signIn(const ProsodyFixture& server, const QString& user, const QString& password)
    {
        return openXmppSession(*this, xmppSignIn(server, user, password)) && waitForXmppRoster(*this);
    }

    // The contact id the channel gave a roster address (0 for none).
    int idOf(const QString& jid) const
    {
        int id = 0;
        for (const Vyx::Backend::Event& event : events) {
            if (event.area == Vyx::Backend::Vocabulary::Contacts::Area
                && event.kind == Vyx::Backend::Vocabulary::Contacts::Event::Batch)
                for (const QVariant& value :
                     event.data.value(Vyx::Backend::Vocabulary::Contacts::Field::Contacts).toList())
                    if (value.toMap().value(Vyx::Backend::Vocabulary::Contacts::Field::Jid).toString() == jid)
                        id = value.toMap().value(Vyx::Backend::Keys::Id).toInt();
            if (event.area == Vyx::Backend::Vocabulary::Contacts::Area
                && event.data.value(Vyx::Backend::Vocabulary::Contacts::Field::Jid).toString() == jid)
                id = event.data.value(Vyx::Backend::Keys::Id).toInt();
        }
        return id;
    }

    // The last presence state told of a roster address.
    int presenceOf(const QString& jid) const
    {
        const int id = idOf(jid);
        for (int i = events.size() - 1; id > 0 && i >= 0; --i) {
            const Vyx::Backend::Event& event = events.at(i);
            if (event.area == Vyx::Backend::Vocabulary::Presence::Area
                && event.kind == Vyx::Backend::Vocabulary::Presence::Event::Changed && event.objectId.toInt() == id)
                return event.data.value(Vyx::Backend::Vocabulary::Presence::Field::State).toInt();
            if (event.area == Vyx::Backend::Vocabulary::Presence::Area
                && event.kind == Vyx::Backend::Vocabulary::Presence::Event::ChangedMany)
                for (const QVariant& value :
                     event.data.value(Vyx::Backend::Vocabulary::Presence::Field::Changes).toList())
                    if (value.toMap().value(Vyx::Backend::Keys::Id).toInt() == id)
                        return value.toMap().value(Vyx::Backend::Vocabulary::Presence::Field::State).toInt();
            if (event.area == Vyx::Backend::Vocabulary::Contacts::Area
                && event.kind == Vyx::Backend::Vocabulary::Contacts::Event::Batch)
                for (const QVariant& value :
                     event.data.value(Vyx::Backend::Vocabulary::Contacts::Field::Contacts).toList())
                    if (value.toMap().value(Vyx::Backend::Keys::Id).toInt() == id)
                        return value.toMap().value(Vyx::Backend::Vocabulary::Contacts::Field::Presence).toInt();
        }
        return 0;
    }

    // Whether the channel told a typing notice from `jid` (typing or not),
    // the last one of its kind.
    bool typing(const QString& jid, bool composing) const
    {
        for (int i = events.size() - 1; i >= 0; --i) {
            const Vyx::Backend::Event& event = events.at(i);
            if (event.area == Vyx::Backend::Vocabulary::Chats::Area
                && event.kind == Vyx::Backend::Vocabulary::Chats::Event::Typing
                && event.data.value(Vyx::Backend::Keys::From).toString() == jid)
                return event.data.value(Vyx::Backend::Vocabulary::Chats::Field::Typing).toBool() == composing;
        }
        return false;
    }

    // The texts of the messages told, oldest first.
    QStringList messages() const
    {
        QStringList out;
        for (const Vyx::Backend::Event& event : events)
            if (event.area == Vyx::Backend::Vocabulary::Chats::Area
                && event.kind == Vyx::Backend::Vocabulary::Chats::Event::Message)
                out << event.data.value(Vyx::Backend::Keys::Text).toString();
        return out;
    }
};

} // namespace TestSupport
