// A session's calls over SIP beside a server that has none: the settings
// ("sip/*") give the account, a registrar named routes the calls area to
// the SIP link and everything else to the session's own channel, and the
// registration is the session's SIP link. Without a registrar, or for a
// back end with calls of its own, nothing is loaded and the session keeps
// what its back end gives. Against kamailio (started by the test): a
// session of a server without calls registers its SIP account and offers
// only the call verbs the SIP back end performs, and two such sessions call
// each other through their communications controllers.

#include "fake_back_end.h"
#include "kamailio_fixture.h"
#include "log_capture.h"

#include <Vyx/Backend/Protocol.h>
#include <Vyx/Backend/RoutedChannel.h>
#include <Vyx/Backend/Session.h>
#include <Vyx/Backend/SipModule.h>
#include <Vyx/Backend/Vocabulary/Calls.h>
#include <Vyx/Client.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/MediaEngine/Call.h>
#include <Vyx/MediaEngine/CallControllerBase.h>
#include <Vyx/MediaEngine/IMediaHandlerVideo.h>
#include <Vyx/Sessions/SessionCalls.h>
#include <Vyx/Sessions/SessionOffers.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Sessions/SubSession.h>
#include <Vyx/Settings.h>

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QStandardPaths>
#include <QWindow>
#include <QUrl>
#include <QPointer>
#include <QSettings>
#include <QTemporaryFile>
#include <QtTest>

namespace CallsWords = Vyx::Backend::Vocabulary::Calls;
namespace Protocol = Vyx::Backend::Protocol;
using Vyx::Sessions::SessionCalls;
using Vyx::Sessions::SubSession;

namespace {

// A SIP module of the test's own: its channels carry the calls area and
// keep what they were asked.
class FakeSipModule : public Vyx::Backend::SipModule
{
public:
    Vyx::Backend::Channel* createCallsChannel(const Vyx::Backend::SipAccount& given, LinkStateSink linkState,
                                              QObject* parent) override
    {
        account = given;
        sink = std::move(linkState);
        channel = new TestSupport::FakeChannel(parent);
        channel->carried = QStringList{CallsWords::Area};
        return channel;
    }
    Vyx::Backend::SipAccount account;
    LinkStateSink sink;
    QPointer<TestSupport::FakeChannel> channel;
};

// Settings of the test's own, in a file.
struct SettingsFile
{
    SettingsFile()
    {
        file.open();
        settings = std::make_unique<QSettings>(file.fileName(), QSettings::IniFormat);
    }
    QTemporaryFile file;
    std::unique_ptr<QSettings> settings;
};

} // namespace

class TestSessionCalls : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        Vyx::Settings application(Vyx::Settings::Application);
        application.remove(QStringLiteral("sip"));
    }

    void takesTheAccountFromTheSettingsAndTheSignIn_data()
    {
        QTest::addColumn<QVariantMap>("values");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("transport");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("proxy");
        QTest::addColumn<QString>("stun");
        QTest::addColumn<QString>("encryption");
        const QVariantMap registrar{{"sip/registrar", " sip.tavo.test "}};
        QVariantMap all = registrar;
        all.insert("sip/transport", "TCP");
        all.insert("sip/port", "5070");
        all.insert("sip/proxy", "edge.tavo.test:5080");
        all.insert("sip/stun", "stun.tavo.test");
        all.insert("sip/media-encryption", "SRTP");
        QTest::newRow("registrar only") << registrar << "alice@tavo.test"
                                        << "alice@tavo.test"
                                        << "udp" << 0 << ""
                                        << ""
                                        << "none";
        QTest::newRow("every key") << all << "alice@tavo.test"
                                   << "alice@tavo.test"
                                   << "tcp" << 5070 << "edge.tavo.test:5080"
                                   << "stun.tavo.test"
                                   << "srtp";
        QTest::newRow("a user without domain is of the registrar's") << registrar << "alice"
                                                                     << "alice@sip.tavo.test"
                                                                     << "udp" << 0 << ""
                                                                     << ""
                                                                     << "none";
        QTest::newRow("a sip address") << registrar << "sip:bob@tavo.test"
                                       << "bob@tavo.test"
                                       << "udp" << 0 << ""
                                       << ""
                                       << "none";
        QVariantMap badPort = registrar;
        badPort.insert("sip/port", "70000");
        QTest::newRow("a port out of range is none") << badPort << "alice@tavo.test"
                                                     << "alice@tavo.test"
                                                     << "udp" << 0 << ""
                                                     << ""
                                                     << "none";
        badPort.insert("sip/port", "five");
        QTest::newRow("a port that is no number is none") << badPort << "alice@tavo.test"
                                                          << "alice@tavo.test"
                                                          << "udp" << 0 << ""
                                                          << ""
                                                          << "none";
    }
    void takesTheAccountFromTheSettingsAndTheSignIn()
    {
        QFETCH(QVariantMap, values);
        QFETCH(QString, user);
        QFETCH(QString, address);
        QFETCH(QString, transport);
        QFETCH(int, port);
        QFETCH(QString, proxy);
        QFETCH(QString, stun);
        QFETCH(QString, encryption);
        SettingsFile file;
        for (auto it = values.begin(); it != values.end(); ++it)
            file.settings->setValue(it.key(), it.value());
        Vyx::Backend::SignIn signIn;
        signIn.user = user;
        signIn.password = QStringLiteral("pass word");
        const Vyx::Backend::SipAccount account = SessionCalls::accountOf(*file.settings, signIn);
        QCOMPARE(account.registrar, QStringLiteral("sip.tavo.test"));
        QCOMPARE(account.address, address);
        QCOMPARE(account.password, QStringLiteral("pass word"));
        QCOMPARE(account.transport, transport);
        QCOMPARE(account.port, port);
        QCOMPARE(account.proxy, proxy);
        QCOMPARE(account.stun, stun);
        QCOMPARE(account.mediaEncryption, encryption);
        // The library's files go to a folder of the account's own in the
        // user's data folder.
        QCOMPARE(account.dataFolder, QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                                         + QStringLiteral("/sip/")
                                         + QString::fromLatin1(QUrl::toPercentEncoding(address.toLower())));
    }

    void routesTheCallsAreaBesideTheSessionsChannel_data()
    {
        QTest::addColumn<QString>("registrar");
        QTest::addColumn<QList<int>>("links");
        QTest::addColumn<bool>("routed");
        QTest::newRow("no registrar") << "" << QList<int>{Protocol::Xmpp} << false;
        QTest::newRow("a registrar, a server without calls") << "127.0.0.1" << QList<int>{Protocol::Xmpp} << true;
        QTest::newRow("a registrar, a back end with calls of its own")
            << "127.0.0.1" << QList<int>{Protocol::Sip, Protocol::Xmpp} << false;
        QTest::newRow("blank registrar") << "   " << QList<int>{Protocol::Xmpp} << false;
    }
    void routesTheCallsAreaBesideTheSessionsChannel()
    {
        QFETCH(QString, registrar);
        QFETCH(QList<int>, links);
        QFETCH(bool, routed);
        SettingsFile file;
        file.settings->setValue(QStringLiteral("sip/registrar"), registrar);
        QObject owner;
        auto* inner = new TestSupport::FakeChannel(&owner);
        inner->carried = QStringList{QStringLiteral("contacts"), QStringLiteral("chats")};
        FakeSipModule module;
        int loads = 0;
        QList<int> states;
        Vyx::Backend::SignIn signIn;
        signIn.user = QStringLiteral("alice@tavo.test");
        Vyx::Backend::Channel* channel = SessionCalls::serve(
            inner, *file.settings, signIn, links, [&states](int state, const QString&) { states.append(state); },
            &owner,
            [&module, &loads] {
                ++loads;
                return &module;
            });
        QCOMPARE(SessionCalls::serves(*file.settings, links), routed);
        if (!routed) {
            QCOMPARE(channel, inner);
            QCOMPARE(loads, 0);
            QVERIFY(!channel->carries(CallsWords::Area));
            return;
        }
        QCOMPARE(loads, 1);
        QVERIFY(channel != inner);
        QVERIFY(module.channel);
        QCOMPARE(module.account.address, QStringLiteral("alice@tavo.test"));
        // The calls area goes to the SIP link, the others to the session's
        // own channel, and nothing more is carried.
        QVERIFY(channel->carries(CallsWords::Area));
        QVERIFY(channel->carries(QStringLiteral("contacts")));
        QVERIFY(!channel->carries(QStringLiteral("files")));
        channel->request(CallsWords::Area, CallsWords::Verb::Place, QString(), {{CallsWords::Field::To, "bob"}});
        channel->request(QStringLiteral("chats"), QStringLiteral("send"));
        QCOMPARE(module.channel->sent.size(), 1);
        QCOMPARE(module.channel->sent.first().verb, CallsWords::Verb::Place);
        QCOMPARE(inner->sent.size(), 1);
        QCOMPARE(inner->sent.first().area, QStringLiteral("chats"));
        // Both links' events reach the session.
        QList<QString> heard;
        connect(channel, &Vyx::Backend::Channel::eventReceived, this,
                [&heard](const Vyx::Backend::Event& event) { heard.append(event.area); });
        module.channel->receiveEvent(Vyx::Backend::Event{CallsWords::Area, CallsWords::Event::Incoming, "c1", {}});
        inner->receiveEvent(Vyx::Backend::Event{QStringLiteral("chats"), QStringLiteral("message"), "m1", {}});
        QCOMPARE(heard, (QList<QString>{CallsWords::Area, QStringLiteral("chats")}));
        // The registration's states are the link's.
        module.sink(Protocol::LinkConnected, QString());
        QCOMPARE(states, QList<int>{Protocol::LinkConnected});
    }

    void aSessionOfAServerWithoutCallsRegistersItsSipAccount()
    {
        TestSupport::KamailioFixture registrar;
        registrar.setUsers({{QStringLiteral("alice"), QStringLiteral("secret")}});
        QString why;
        if (!registrar.start(&why))
            QSKIP(qPrintable(why));
        {
            Vyx::Settings application(Vyx::Settings::Application);
            application.setValue(QStringLiteral("sip/registrar"), registrar.host());
            application.setValue(QStringLiteral("sip/port"), registrar.port());
        }
        qputenv("TAVO_SIP_MEDIA_FILES", "1");
        TestSupport::FakeBackEnd backEnd;
        backEnd.carried = QStringList{QStringLiteral("contacts"), QStringLiteral("presence"), QStringLiteral("chats")};
        Vyx::Client client(nullptr, nullptr, QString(), &backEnd);
        int opened = 0;
        connect(&client, &Vyx::Client::sessionOpened, this, [&opened] { ++opened; });
        QVERIFY(client.signin(TestSupport::credentialsFor(QStringLiteral("alice@tavo.test"), QStringLiteral("secret")),
                              nullptr, QString(), nullptr));
        QTRY_COMPARE(opened, 1);
        Vyx::Sessions::SessionManagerBase* session = client.currentSession();
        QVERIFY(session);
        SubSession* sip = session->sipSession();
        QVERIFY(sip);
        QVERIFY(sip->isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(int(sip->getState()), int(SubSession::Connected), 15000);
        Vyx::Backend::Channel* channel = session->channel();
        QVERIFY(channel->carries(CallsWords::Area));
        QVERIFY(channel->offers(CallsWords::Area, CallsWords::Verb::Place));
        QVERIFY(channel->offers(CallsWords::Area, CallsWords::Verb::Answer));
        QVERIFY(channel->offers(CallsWords::Area, CallsWords::Verb::Hold));
        QVERIFY(channel->offers(CallsWords::Area, CallsWords::Verb::Transfer));
        QVERIFY(!channel->offers(CallsWords::Area, CallsWords::Verb::Park));
        QVERIFY(!channel->offers(CallsWords::Area, CallsWords::Verb::TransferToThis));
        // The session's own areas still go to its back end.
        QVERIFY(channel->carries(QStringLiteral("chats")));
        QVERIFY(!channel->carries(QStringLiteral("files")));
        QVERIFY(session->commsSessionController());
        // The windows offer calls and video calls, and not what the SIP
        // back end lacks; the cameras are the SIP library's.
        const Vyx::Sessions::SessionOffers offers(session);
        QVERIFY(offers.isCallingAvailable());
        QVERIFY(offers.isVideoAvailable());
        QVERIFY(channel->offers(CallsWords::Area, CallsWords::Verb::SetVideo));
        Vyx::MediaEngine::IMediaHandlerVideo* cameras = session->callController()->GetMediaHandlerVideo();
        QTRY_VERIFY(!cameras->camera("StaticImage: Static picture").isNull());
        QVERIFY(!offers.isHistoryAvailable());
        QVERIFY(!offers.isVoiceMailAvailable());
    }

    // Nothing above the controllers knows SIP: a call placed through one
    // session's communications controller rings in the other's, is
    // answered and hung up through their calls, and both follow.
    void aCallBetweenTwoSessionsGoesThroughTheirControllers()
    {
        using Vyx::MediaEngine::CallBasePtr;
        TestSupport::KamailioFixture registrar;
        registrar.setUsers(
            {{QStringLiteral("alice"), QStringLiteral("secret")}, {QStringLiteral("bob"), QStringLiteral("secret")}});
        QString why;
        if (!registrar.start(&why))
            QSKIP(qPrintable(why));
        {
            Vyx::Settings application(Vyx::Settings::Application);
            application.setValue(QStringLiteral("sip/registrar"), registrar.host());
            application.setValue(QStringLiteral("sip/port"), registrar.port());
            application.setValue(QStringLiteral("sip/transport"), QStringLiteral("tcp"));
        }
        qputenv("TAVO_SIP_MEDIA_FILES", "1");
        TestSupport::FakeBackEnd aliceBackEnd;
        TestSupport::FakeBackEnd bobBackEnd;
        for (TestSupport::FakeBackEnd* backEnd : {&aliceBackEnd, &bobBackEnd})
            backEnd->carried
                = QStringList{QStringLiteral("contacts"), QStringLiteral("presence"), QStringLiteral("chats")};
        Vyx::Client aliceClient(nullptr, nullptr, QString(), &aliceBackEnd);
        Vyx::Client bobClient(nullptr, nullptr, QString(), &bobBackEnd);
        QVERIFY(
            aliceClient.signin(TestSupport::credentialsFor(QStringLiteral("alice@tavo.test"), QStringLiteral("secret")),
                               nullptr, QString(), nullptr));
        QVERIFY(bobClient.signin(TestSupport::credentialsFor(QStringLiteral("bob@tavo.test"), QStringLiteral("secret")),
                                 nullptr, QString(), nullptr));
        QTRY_VERIFY(aliceClient.currentSession() && aliceClient.currentSession()->commsSessionController());
        QTRY_VERIFY(bobClient.currentSession() && bobClient.currentSession()->commsSessionController());
        Vyx::Sessions::SessionManagerBase* alice = aliceClient.currentSession();
        Vyx::Sessions::SessionManagerBase* bob = bobClient.currentSession();
        QTRY_COMPARE_WITH_TIMEOUT(int(alice->sipSession()->getState()), int(SubSession::Connected), 15000);
        QTRY_COMPARE_WITH_TIMEOUT(int(bob->sipSession()->getState()), int(SubSession::Connected), 15000);

        const auto callOf = [](Vyx::Sessions::SessionManagerBase* session) {
            for (Vyx::Controllers::CommunicationSession* one : session->commsSessionController()->getSessions())
                if (one->getCall())
                    return one->getCall();
            return Vyx::MediaEngine::Call();
        };
        alice->commsSessionController()->createCall(QStringLiteral("bob@tavo.test"), false);
        QTRY_VERIFY_WITH_TIMEOUT(callOf(bob) && callOf(bob)->getCallState() == CallBasePtr::Incoming, 15000);
        const Vyx::MediaEngine::Call outgoing = callOf(alice);
        const Vyx::MediaEngine::Call incoming = callOf(bob);
        QVERIFY(outgoing);
        QCOMPARE(outgoing->getCallState(), CallBasePtr::Calling);
        QVERIFY(!outgoing->isIncoming());
        QVERIFY(incoming->isIncoming());

        incoming->accept();
        QTRY_COMPARE_WITH_TIMEOUT(incoming->getCallState(), CallBasePtr::InACall, 15000);
        QTRY_COMPARE_WITH_TIMEOUT(outgoing->getCallState(), CallBasePtr::InACall, 15000);

        incoming->close();
        QTRY_COMPARE_WITH_TIMEOUT(outgoing->getCallState(), CallBasePtr::NotInACall, 15000);
        QTRY_COMPARE_WITH_TIMEOUT(incoming->getCallState(), CallBasePtr::NotInACall, 15000);
        QCOMPARE(outgoing->getEndReason(), CallsWords::Value::Remote);
        QCOMPARE(incoming->getEndReason(), CallsWords::Value::HungUp);
    }

    // A video call between two sessions through their controllers: the
    // calls have video (or not, answered without), the back end draws it,
    // and under an X server (tst_vyx_session_calls_x11) the windows the
    // calls are given show the far side's camera.
    void aVideoCallBetweenTwoSessions_data()
    {
        QTest::addColumn<bool>("withVideo");
        QTest::newRow("answered with video") << true;
        QTest::newRow("answered without video") << false;
    }
    void aVideoCallBetweenTwoSessions()
    {
        QFETCH(bool, withVideo);
        using Vyx::MediaEngine::CallBasePtr;
        TestSupport::KamailioFixture registrar;
        registrar.setUsers(
            {{QStringLiteral("alice"), QStringLiteral("secret")}, {QStringLiteral("bob"), QStringLiteral("secret")}});
        QString why;
        if (!registrar.start(&why))
            QSKIP(qPrintable(why));
        {
            Vyx::Settings application(Vyx::Settings::Application);
            application.setValue(QStringLiteral("sip/registrar"), registrar.host());
            application.setValue(QStringLiteral("sip/port"), registrar.port());
        }
        // Both cameras show one colour (the library's static picture).
        const QColor sent(200, 30, 200);
        QImage picture(320, 240, QImage::Format_RGB32);
        picture.fill(sent);
        const QString pictureFile = QDir::home().filePath(QStringLiteral("camera.jpg"));
        QVERIFY(picture.save(pictureFile, "JPEG", 95));
        qputenv("TAVO_SIP_MEDIA_FILES", "1");
        qputenv("TAVO_SIP_PICTURE_FILE", pictureFile.toUtf8());
        TestSupport::FakeBackEnd aliceBackEnd;
        TestSupport::FakeBackEnd bobBackEnd;
        for (TestSupport::FakeBackEnd* backEnd : {&aliceBackEnd, &bobBackEnd})
            backEnd->carried
                = QStringList{QStringLiteral("contacts"), QStringLiteral("presence"), QStringLiteral("chats")};
        Vyx::Client aliceClient(nullptr, nullptr, QString(), &aliceBackEnd);
        Vyx::Client bobClient(nullptr, nullptr, QString(), &bobBackEnd);
        QVERIFY(
            aliceClient.signin(TestSupport::credentialsFor(QStringLiteral("alice@tavo.test"), QStringLiteral("secret")),
                               nullptr, QString(), nullptr));
        QVERIFY(bobClient.signin(TestSupport::credentialsFor(QStringLiteral("bob@tavo.test"), QStringLiteral("secret")),
                                 nullptr, QString(), nullptr));
        QTRY_VERIFY(aliceClient.currentSession() && aliceClient.currentSession()->commsSessionController());
        QTRY_VERIFY(bobClient.currentSession() && bobClient.currentSession()->commsSessionController());
        Vyx::Sessions::SessionManagerBase* alice = aliceClient.currentSession();
        Vyx::Sessions::SessionManagerBase* bob = bobClient.currentSession();
        QTRY_COMPARE_WITH_TIMEOUT(int(alice->sipSession()->getState()), int(SubSession::Connected), 15000);
        QTRY_COMPARE_WITH_TIMEOUT(int(bob->sipSession()->getState()), int(SubSession::Connected), 15000);

        const auto callOf = [](Vyx::Sessions::SessionManagerBase* session) {
            for (Vyx::Controllers::CommunicationSession* one : session->commsSessionController()->getSessions())
                if (one->getCall())
                    return one->getCall();
            return Vyx::MediaEngine::Call();
        };
        alice->commsSessionController()->createCall(QStringLiteral("bob@tavo.test"), true);
        QTRY_VERIFY_WITH_TIMEOUT(callOf(bob) && callOf(bob)->getCallState() == CallBasePtr::Incoming, 15000);
        const Vyx::MediaEngine::Call outgoing = callOf(alice);
        const Vyx::MediaEngine::Call incoming = callOf(bob);
        QVERIFY(outgoing->hasVideo() && incoming->hasVideo());
        QVERIFY(outgoing->isVideoDrawnByBackEnd() && incoming->isVideoDrawnByBackEnd());

        // Each call is given its windows as the communications window does.
        const bool x11 = QGuiApplication::platformName() == QLatin1String("xcb");
        std::vector<std::unique_ptr<QWindow>> windows;
        const auto windowFor = [&windows](int x, int y, int width, int height) {
            windows.push_back(std::make_unique<QWindow>());
            windows.back()->setGeometry(x, y, width, height);
            windows.back()->show();
            return windows.back().get();
        };
        QWindow* aliceRemote = windowFor(0, 0, 320, 240);
        QWindow* alicePreview = windowFor(0, 260, 96, 72);
        QWindow* bobRemote = windowFor(400, 0, 320, 240);
        QWindow* bobPreview = windowFor(400, 260, 96, 72);
        for (QWindow* window : {aliceRemote, alicePreview, bobRemote, bobPreview})
            QVERIFY(QTest::qWaitForWindowExposed(window));
        outgoing->setVideoWindowIds(alicePreview->winId(), aliceRemote->winId());
        incoming->setVideoWindowIds(bobPreview->winId(), bobRemote->winId());
        // The engine of the embedded service paints nothing here.
        QVERIFY(!outgoing->videoRenderer() && !incoming->videoRenderer());

        if (withVideo)
            incoming->accept();
        else
            incoming->acceptAudioOnly();
        QTRY_COMPARE_WITH_TIMEOUT(incoming->getCallState(), CallBasePtr::InACall, 15000);
        QTRY_COMPARE_WITH_TIMEOUT(outgoing->getCallState(), CallBasePtr::InACall, 15000);
        QTRY_COMPARE_WITH_TIMEOUT(outgoing->hasVideo(), withVideo, 15000);
        QTRY_COMPARE_WITH_TIMEOUT(incoming->hasVideo(), withVideo, 15000);
        if (x11 && withVideo) {
            const auto shows = [sent](QWindow* window) {
                const QImage grabbed = window->screen()->grabWindow(window->winId()).toImage();
                const QColor seen = grabbed.pixelColor(grabbed.width() / 2, grabbed.height() / 2);
                return qAbs(seen.red() - sent.red()) < 48 && qAbs(seen.green() - sent.green()) < 48
                       && qAbs(seen.blue() - sent.blue()) < 48;
            };
            QTRY_VERIFY_WITH_TIMEOUT(shows(bobRemote), 15000);
            QTRY_VERIFY_WITH_TIMEOUT(shows(aliceRemote), 15000);
            QTRY_VERIFY_WITH_TIMEOUT(shows(bobPreview), 15000);
        }

        // The window goes: the back end is told, and draws nowhere.
        incoming->setVideoWindowIds(0, 0);
        incoming->close();
        QTRY_COMPARE_WITH_TIMEOUT(outgoing->getCallState(), CallBasePtr::NotInACall, 15000);
        QTRY_COMPARE_WITH_TIMEOUT(incoming->getCallState(), CallBasePtr::NotInACall, 15000);
        qunsetenv("TAVO_SIP_PICTURE_FILE");
    }

    void withoutARegistrarTheSessionKeepsNoCalls()
    {
        TestSupport::LogCapture log;
        TestSupport::FakeBackEnd backEnd;
        backEnd.carried = QStringList{QStringLiteral("contacts"), QStringLiteral("presence"), QStringLiteral("chats")};
        Vyx::Client client(nullptr, nullptr, QString(), &backEnd);
        Vyx::Sessions::SessionManagerBase* session = TestSupport::openFakeSession(client);
        QVERIFY(session);
        QVERIFY(!session->channel()->carries(CallsWords::Area));
        QVERIFY(!session->channel()->offers(CallsWords::Area, CallsWords::Verb::Place));
        QVERIFY(!Vyx::Sessions::SessionOffers(session).isCallingAvailable());
        QVERIFY(session->sipSession());
        QVERIFY(!session->sipSession()->isEnabled());
        QCOMPARE(int(session->sipSession()->getState()), int(SubSession::Idle));
        // Nothing is said against the missing calls.
        QCOMPARE(log.countAtLeast(Hyl::Core::Logging::ApacheLogger::EWarning, QStringLiteral("SIP")), 0);
        QCOMPARE(log.countAtLeast(Hyl::Core::Logging::ApacheLogger::EWarning, QStringLiteral("calls")), 0);
    }
};

QTEST_MAIN(TestSessionCalls)
#include "tst_session_calls.moc"
