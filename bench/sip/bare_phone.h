#pragma once

// The reference side of bench_sip: a bare core of the SIP library
// (linphone::Factory, nothing of the program's), set up as the program sets
// up its own (Vyx::Sip::SipSetup): one transport on a free port, IPv4 only,
// VP8 alone, files in place of sound devices, the static-picture camera at
// 10 pictures a second; the decoded pictures go to the library's external
// display, which hands them to nobody. A timer iterates it as often as the
// program iterates its own.

#include <QDir>
#include <QObject>
#include <QString>
#include <QTimer>

#include <linphone++/linphone.hh>

#include <memory>

namespace BenchSip {

class BarePhone : public QObject
{
public:
    // `user`@tavo.test with the password "secret", at 127.0.0.1:`port`
    // over `transport`, its files in `folder`; `picture` is its camera.
    BarePhone(const QString& user, quint16 port, const QString& transport, const QString& folder,
              const QString& picture, int iterateMs, QObject* parent = nullptr)
        : QObject(parent)
    {
        linphone::LoggingService::get()->setLogLevel(
            qEnvironmentVariableIsSet("BENCH_SIP_DEBUG") ? linphone::LogLevel::Message : linphone::LogLevel::Error);
        auto factory = linphone::Factory::get();
        QDir().mkpath(folder);
        factory->setDataDir(folder.toStdString() + "/");
        factory->setConfigDir(folder.toStdString() + "/");
        m_Core = factory->createCore(QDir(folder).filePath(QStringLiteral("sip.conf")).toStdString(), "", nullptr);
        m_Core->enableIpv6(false);
        auto transports = factory->createTransports();
        transports->setUdpPort(transport == QLatin1String("udp") ? -1 : 0);
        transports->setTcpPort(transport == QLatin1String("tcp") ? -1 : 0);
        transports->setTlsPort(0);
        m_Core->setTransports(transports);
        m_Core->setAudioPort(-1);
        m_Core->setVideoPort(-1);
        m_Core->enableVideoCapture(true);
        m_Core->enableVideoDisplay(true);
        auto policy = factory->createVideoActivationPolicy();
        policy->setAutomaticallyInitiate(false);
        policy->setAutomaticallyAccept(true);
        m_Core->setVideoActivationPolicy(policy);
        for (const auto& payload : m_Core->getVideoPayloadTypes())
            payload->enable(payload->getMimeType() == "VP8");
        m_Core->setVideoDisplayFilter("MSExtDisplay");
        // BENCH_SIP_FIXED_RATE: no adaptive rate control (the encoder is
        // never made again in a call).
        if (qEnvironmentVariableIsSet("BENCH_SIP_FIXED_RATE"))
            m_Core->enableAdaptiveRateControl(false);
        m_Core->setUseFiles(true);
        m_Core->setPlayFile("");
        m_Core->setRecordFile("");
        m_Core->setRing("");
        m_Core->setRingback("");
        if (!picture.isEmpty())
            m_Core->setStaticPicture(picture.toStdString());
        m_Core->setStaticPictureFps(10);
        m_Core->setVideoDevice("StaticImage: Static picture");
        auto params = m_Core->createAccountParams();
        params->setIdentityAddress(factory->createAddress("sip:" + user.toStdString() + "@tavo.test"));
        params->setServerAddress(factory->createAddress(
            QStringLiteral("sip:127.0.0.1:%1;transport=%2").arg(port).arg(transport).toStdString()));
        params->enableOutboundProxy(true);
        params->enableRegister(true);
        m_Core->addAuthInfo(factory->createAuthInfo(user.toStdString(), "", "secret", "", "", "tavo.test"));
        m_Account = m_Core->createAccount(params);
        m_Core->addAccount(m_Account);
        m_Core->setDefaultAccount(m_Account);
        m_Core->start();
        m_Timer.setInterval(iterateMs);
        connect(&m_Timer, &QTimer::timeout, this, [this] { m_Core->iterate(); });
        m_Timer.start();
    }
    ~BarePhone() override
    {
        m_Timer.stop();
        m_Core->stop();
    }

    bool isRegistered() const { return m_Account->getState() == linphone::RegistrationState::Ok; }
    const std::shared_ptr<linphone::Core>& core() const { return m_Core; }

    // Calls `user`@tavo.test, with video or not.
    std::shared_ptr<linphone::Call> call(const QString& user, bool video)
    {
        auto params = m_Core->createCallParams(nullptr);
        params->enableVideo(video);
        return m_Core->inviteAddressWithParams(
            linphone::Factory::get()->createAddress("sip:" + user.toStdString() + "@tavo.test"), params);
    }
    // Answers every call that rings here (with video where offered).
    void answerRinging()
    {
        for (const auto& call : m_Core->getCalls()) {
            if (call->getState() != linphone::Call::State::IncomingReceived)
                continue;
            auto params = m_Core->createCallParams(call);
            params->enableVideo(call->getRemoteParams() && call->getRemoteParams()->videoEnabled());
            call->acceptWithParams(params);
        }
    }
    // How many calls are in `state` (or `other`).
    int count(linphone::Call::State state, linphone::Call::State other) const
    {
        int n = 0;
        for (const auto& call : m_Core->getCalls())
            n += call->getState() == state || call->getState() == other ? 1 : 0;
        return n;
    }
    int connected() const { return count(linphone::Call::State::Connected, linphone::Call::State::StreamsRunning); }
    int calls() const { return m_Core->getCallsNb(); }

private:
    std::shared_ptr<linphone::Core> m_Core;
    std::shared_ptr<linphone::Account> m_Account;
    QTimer m_Timer;
};

} // namespace BenchSip
