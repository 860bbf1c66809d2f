#pragma once

// A mailbox for the tests of calls over SIP: a core of the SIP library of
// its own, registered as a user of the loopback registrar, that sends
// message-summary notices (RFC 3842, an out-of-dialog NOTIFY) to an account
// through the registrar, as a voice-mail server does. It also places a call
// of its own (silence for sound) and hangs it up, as a caller who gives up.

#include "kamailio_fixture.h"

#include <QDir>
#include <QTimer>
#include <QtTest>

#include <linphone++/linphone.hh>

namespace SipTests {

class Mailbox
{
public:
    // Registers `user` (password "<user>-secret") at `registrar` over
    // `transport`; false with the reason in `why` when the library refuses.
    // `displayName` goes as it is (no plain-text rule): a hostile caller.
    bool start(TestSupport::KamailioFixture* registrar, const QString& user, QString* why,
               const QString& transport = QStringLiteral("udp"), const QString& displayName = QString())
    {
        const auto factory = linphone::Factory::get();
        const QString folder = QDir::home().filePath(QStringLiteral("mailbox-") + user + transport);
        QDir().mkpath(folder);
        // The library's files in the mailbox's folder.
        factory->setDataDir(folder.toStdString());
        factory->setConfigDir(folder.toStdString());
        m_Core = factory->createCore(QDir(folder).filePath(QStringLiteral("mailbox.conf")).toStdString(), "", nullptr);
        if (!m_Core) {
            *why = QStringLiteral("the SIP library made no core for the mailbox");
            return false;
        }
        const auto transports = factory->createTransports();
        transports->setUdpPort(transport == QLatin1String("udp") ? -1 : 0);
        transports->setTcpPort(transport == QLatin1String("tcp") ? -1 : 0);
        transports->setTlsPort(0);
        m_Core->setTransports(transports);
        m_Core->setUseFiles(true);
        m_Core->setRing("");
        m_Core->setRingback("");
        m_Core->setAudioPort(-1);
        m_Core->enableVideoCapture(false);
        m_Core->enableVideoDisplay(false);
        const QString domain = TestSupport::KamailioFixture::domain();
        const auto params = m_Core->createAccountParams();
        const auto identity = factory->createAddress(QStringLiteral("sip:%1@%2").arg(user, domain).toStdString());
        if (!displayName.isEmpty())
            identity->setDisplayName(displayName.toStdString());
        params->setIdentityAddress(identity);
        params->setServerAddress(factory->createAddress(QStringLiteral("sip:%1:%2;transport=%3")
                                                            .arg(registrar->host())
                                                            .arg(registrar->port())
                                                            .arg(transport)
                                                            .toStdString()));
        params->enableOutboundProxy(true);
        params->enableRegister(true);
        m_Core->addAuthInfo(factory->createAuthInfo(
            user.toStdString(), "", (user + QStringLiteral("-secret")).toStdString(), "", "", domain.toStdString()));
        m_Account = m_Core->createAccount(params);
        if (!m_Account || m_Core->addAccount(m_Account) != 0 || m_Core->start() != 0) {
            *why = QStringLiteral("the mailbox's core did not start");
            return false;
        }
        m_Core->setDefaultAccount(m_Account);
        QObject::connect(&m_Iterate, &QTimer::timeout, &m_Iterate, [this] { m_Core->iterate(); });
        m_Iterate.start(20);
        if (!QTest::qWaitFor([this] { return m_Account->getState() == linphone::RegistrationState::Ok; }, 15000)) {
            *why = QStringLiteral("the mailbox did not register");
            return false;
        }
        return true;
    }
    ~Mailbox()
    {
        m_Iterate.stop();
        if (m_Core)
            m_Core->stop();
    }

    // Sends a notice of `event` with `body` to `user` of the registrar's
    // domain.
    bool notify(const QString& user, const QByteArray& body, const QString& event = QStringLiteral("message-summary"))
    {
        const auto factory = linphone::Factory::get();
        const auto to = factory->createAddress(
            QStringLiteral("sip:%1@%2").arg(user, TestSupport::KamailioFixture::domain()).toStdString());
        const auto notice = m_Core->createNotify(to, event.toStdString());
        if (!notice)
            return false;
        const auto content = factory->createContent();
        content->setType("application");
        content->setSubtype("simple-message-summary");
        content->setBuffer(reinterpret_cast<const uint8_t*>(body.constData()), size_t(body.size()));
        const bool sent = notice->notify(content) == 0;
        m_Sent.push_back(notice);
        return sent;
    }

    // Calls `user` of the registrar's domain, or of `domain` where given.
    bool call(const QString& user, const QString& domain = TestSupport::KamailioFixture::domain())
    {
        const auto to
            = linphone::Factory::get()->createAddress(QStringLiteral("sip:%1@%2").arg(user, domain).toStdString());
        const auto params = m_Core->createCallParams(nullptr);
        params->enableVideo(false);
        m_Call = to ? m_Core->inviteAddressWithParams(to, params) : nullptr;
        return m_Call != nullptr;
    }
    // Whether the call rings at the other side.
    bool ringing() const { return m_Call && m_Call->getState() == linphone::Call::State::OutgoingRinging; }
    bool ended() const
    {
        return !m_Call || m_Call->getState() == linphone::Call::State::End
               || m_Call->getState() == linphone::Call::State::Released
               || m_Call->getState() == linphone::Call::State::Error;
    }
    void hangUp()
    {
        if (m_Call)
            m_Call->terminate();
    }

private:
    std::shared_ptr<linphone::Core> m_Core;
    std::shared_ptr<linphone::Call> m_Call;
    std::shared_ptr<linphone::Account> m_Account;
    std::vector<std::shared_ptr<linphone::Event>> m_Sent;
    QTimer m_Iterate;
};

} // namespace SipTests
