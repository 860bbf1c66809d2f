#include "SipSetup.h"

#include "SipText.h"
#include "SipVideo.h"

#include <Hyl/Core/Logging/Log.h>

#include <QDir>
#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>

#include <linphone++/linphone.hh>

namespace Vyx {
namespace Sip {
namespace SipSetup {

namespace {

// The library's "pick a free port" for a transport or a media stream.
constexpr int RandomPort = -1;
// How long a call rings here before it is given up (seconds).
constexpr int IncomingRingsS = 30;

std::string text(const QString& value)
{
    return value.toStdString();
}

// The registrar's certificate is verified, with its name, against the
// system's authorities (the library has no store of its own here) and
// those of `caFile` (when named).
bool trustAuthorities(const std::shared_ptr<linphone::Core>& core, const QString& caFile, QString* why)
{
    core->verifyServerCertificates(true);
    core->verifyServerCn(true);
    QByteArray bundle;
    for (const QSslCertificate& authority : QSslConfiguration::systemCaCertificates())
        bundle += authority.toPem();
    if (!caFile.trimmed().isEmpty()) {
        QFile own(caFile.trimmed());
        // A bundle of authorities is small; anything larger is no such file.
        constexpr qint64 MostBytes = 4 * 1024 * 1024;
        if (!own.open(QIODevice::ReadOnly) || own.size() > MostBytes) {
            *why = QStringLiteral("the certificate authorities' file \"%1\" cannot be read").arg(caFile.left(256));
            return false;
        }
        const QByteArray authorities = own.read(MostBytes);
        if (!authorities.contains("-----BEGIN CERTIFICATE-----")) {
            *why = QStringLiteral("the file \"%1\" holds no certificate authority (PEM)").arg(caFile.left(256));
            return false;
        }
        bundle += '\n' + authorities;
    }
    core->setRootCaData(bundle.toStdString());
    return true;
}

} // namespace

Made makeCore(const Backend::SipAccount& account, QString* why)
{
    const QString transport = account.transport.trimmed().toLower();
    if (transport != QLatin1String("udp") && transport != QLatin1String("tcp") && transport != QLatin1String("tls")) {
        *why = QStringLiteral("the transport \"%1\" is none of udp, tcp and tls").arg(account.transport.left(16));
        return Made();
    }
    const QString domain = account.address.section(QLatin1Char('@'), 1);
    const QString user = account.address.section(QLatin1Char('@'), 0, 0);
    if (user.isEmpty() || domain.isEmpty() || account.registrar.trimmed().isEmpty()) {
        *why = QStringLiteral("the account needs an address user@domain and a registrar");
        return Made();
    }
    linphone::LoggingService::get()->setLogLevel(
        qEnvironmentVariableIsSet("TAVO_SIP_DEBUG") ? linphone::LogLevel::Message : linphone::LogLevel::Error);
    std::shared_ptr<linphone::Factory> factory = linphone::Factory::get();
    const auto identity = factory->createAddress(text(QStringLiteral("sip:") + account.address));
    QString server = QStringLiteral("sip:") + account.registrar.trimmed();
    if (account.port > 0)
        server += QLatin1Char(':') + QString::number(account.port);
    server += QStringLiteral(";transport=") + transport;
    const auto serverAddress = factory->createAddress(text(server));
    if (!identity || !serverAddress) {
        *why = QStringLiteral("the address \"%1\" or the registrar \"%2\" is no SIP address")
                   .arg(account.address.left(256), server.left(256));
        return Made();
    }

    if (!account.displayName.isEmpty())
        identity->setDisplayName(text(SipText::plainName(account.displayName)));

    // The library's files in the account's folder (the factory's folders
    // are read when a core is made).
    if (account.dataFolder.isEmpty() || !QDir().mkpath(account.dataFolder)) {
        *why = QStringLiteral("no folder for the SIP library's files (\"%1\")").arg(account.dataFolder.left(256));
        return Made();
    }
    // The library puts its file names straight after these folders: they
    // end in a separator. (Without one, earlier versions of the program left
    // the files beside the folder, named "<folder>linphone.db" and so on:
    // those move in, where the folder holds none of its own.)
    const QString folder = QDir(account.dataFolder).absolutePath() + QLatin1Char('/');
    for (const char* name : {"linphone.db", "zrtp-secrets.db", "call-history.db"}) {
        const QString beside = QDir(account.dataFolder).absolutePath() + QLatin1String(name);
        const QString inside = folder + QLatin1String(name);
        if (QFile::exists(beside) && !QFile::exists(inside) && !QFile::rename(beside, inside))
            LOG_WARNING() << "SIP: " << beside.left(256) << " could not be moved into the account's folder";
    }
    factory->setDataDir(text(folder));
    factory->setConfigDir(text(folder));
    const auto core
        = factory->createCore(text(QDir(account.dataFolder).filePath(QStringLiteral("sip.conf"))), "", nullptr);
    if (!core) {
        *why = QStringLiteral("the SIP library made no core");
        return Made();
    }
    core->setUserAgent("Tavo", "1");
    core->enableIpv6(false);
    // A call that rings here unanswered is given up after IncomingRingsS
    // with 480 (Temporarily Unavailable): the caller, who heard it ring, is
    // told nobody answered, not that the line is busy (the library's own
    // code, 486).
    core->setIncTimeout(IncomingRingsS);
    core->getConfig()->setInt("sip", "inc_timeout_status_code", 480);
    // Only the account's transport, on a port of the system's choice.
    const auto transports = factory->createTransports();
    transports->setUdpPort(transport == QLatin1String("udp") ? RandomPort : 0);
    transports->setTcpPort(transport == QLatin1String("tcp") ? RandomPort : 0);
    transports->setTlsPort(transport == QLatin1String("tls") ? RandomPort : 0);
    core->setTransports(transports);
    if (transport == QLatin1String("tls") && !trustAuthorities(core, account.caFile, why))
        return Made();
    core->setAudioPort(RandomPort);
    core->setVideoPort(RandomPort);
    // Video where a call asks for it (SipCore::place, answer, setVideo), and
    // as the far side adds it to a call in progress; VP8 alone.
    core->enableVideoCapture(true);
    core->enableVideoDisplay(true);
    const auto video = factory->createVideoActivationPolicy();
    video->setAutomaticallyInitiate(false);
    video->setAutomaticallyAccept(true);
    core->setVideoActivationPolicy(video);
    for (const auto& payload : core->getVideoPayloadTypes())
        payload->enable(payload->getMimeType() == "VP8");
    SipVideo::install(core);
    if (account.mediaFiles) {
        core->setUseFiles(true);
        core->setPlayFile(text(account.playFile));
        core->setRecordFile(text(account.recordFile));
        core->setRing("");
        core->setRingback("");
        if (!account.pictureFile.isEmpty())
            core->setStaticPicture(text(account.pictureFile));
        core->setStaticPictureFps(10);
        core->setVideoDevice(SipVideo::StaticPictureCamera);
    }
    if (!account.stun.trimmed().isEmpty()) {
        const auto nat = core->createNatPolicy();
        nat->setStunServer(text(account.stun.trimmed()));
        nat->enableStun(true);
        core->setNatPolicy(nat);
    }
    if (account.mediaEncryption.trimmed().toLower() == QLatin1String("srtp")) {
        core->setMediaEncryption(linphone::MediaEncryption::SRTP);
        core->setMediaEncryptionMandatory(true);
    }

    const auto params = core->createAccountParams();
    params->setIdentityAddress(identity);
    params->setServerAddress(serverAddress);
    if (!account.proxy.trimmed().isEmpty()) {
        const auto route = factory->createAddress(
            text(QStringLiteral("sip:%1;transport=%2;lr").arg(account.proxy.trimmed(), transport)));
        if (!route) {
            *why = QStringLiteral("the outbound proxy \"%1\" is no SIP address").arg(account.proxy.left(256));
            return Made();
        }
        params->setRoutesAddresses({route});
    } else {
        // Every request goes through the registrar, whatever its address's
        // domain (which need not resolve).
        params->enableOutboundProxy(true);
    }
    params->enableRegister(true);
    core->addAuthInfo(factory->createAuthInfo(text(user), "", text(account.password), "", "", text(domain)));
    Made made;
    made.core = core;
    made.account = core->createAccount(params);
    made.server = server;
    made.video = new SipVideo;
    return made;
}

bool changeCredentials(const std::shared_ptr<linphone::Core>& core, const std::shared_ptr<linphone::Account>& account,
                       const QString& address, const QString& password, const QString& displayName, QString* why)
{
    const QString domain = address.section(QLatin1Char('@'), 1);
    const QString user = address.section(QLatin1Char('@'), 0, 0);
    const auto identity = user.isEmpty() || domain.isEmpty()
                              ? nullptr
                              : linphone::Factory::get()->createAddress(text(QStringLiteral("sip:") + address));
    if (!core || !account || !identity) {
        *why = QStringLiteral("\"%1\" is no SIP address user@domain").arg(address.left(256));
        return false;
    }
    if (!displayName.isEmpty())
        identity->setDisplayName(text(SipText::plainName(displayName)));
    const auto params = account->getParams()->clone();
    params->setIdentityAddress(identity);
    // The old account's credentials stay: its registration is taken back
    // with them. Those of the same user are replaced.
    core->addAuthInfo(linphone::Factory::get()->createAuthInfo(text(user), "", text(password), "", "", text(domain)));
    // The library takes the old registration back and makes the new one.
    account->setParams(params);
    account->refreshRegister();
    return true;
}

} // namespace SipSetup
} // namespace Sip
} // namespace Vyx
