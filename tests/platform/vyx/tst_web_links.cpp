// The web-links area against the embedded service: the account's web button
// at session opening (groups of links, or one direct link), the "resolve"
// verb, the scenario commands for errors and readiness, and hostile demo
// data reduced to what the client may show.

#include "demo_world.h"

#include <Vyx/Backend/Channel.h>
#include <Vyx/Backend/Vocabulary/WebLinks.h>
#include <Vyx/Client.h>
#include <Vyx/Models/WebButtonGroups.h>
#include <Vyx/Service/Areas/ChatsArea.h>
#include <Vyx/Service/Areas/WebLinksArea.h>
#include <Vyx/Service/Clock.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Script.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Services/WebButtonHandler.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QAbstractItemModelTester>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QUrl>
#include <QtTest>

using Vyx::Service::WebLinksArea;
using Vyx::Services::WebButtonHandler;
using Vyx::Sessions::SessionManagerBase;
namespace V = Vyx::Backend::Vocabulary::WebLinks;

// Every slot gets a fresh demo world from init, which cleanup destroys. A slot that signs in keeps
// the session in m_Session.
class TestWebLinks : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void aliceGetsGroupsInTwoLanguages();
    void bobGetsOneDirectLink();
    void errorAndReadyFromTheScenario_data();
    void errorAndReadyFromTheScenario();
    void scenarioCommandsAreChecked_data();
    void scenarioCommandsAreChecked();
    void resolveTrimsTheAddress_data();
    void resolveTrimsTheAddress();
    void badRequestsAreRefused_data();
    void badRequestsAreRefused();
    void hostileDataIsReduced_data();
    void hostileDataIsReduced();
    void tooManyGroupsAndLinksAreCut();
    void badEventsLeaveTheHandlerAlone_data();
    void badEventsLeaveTheHandlerAlone();
    void groupsModelFollowsExpansion();
    void groupNameFallsBack_data();
    void groupNameFallsBack();
    void clientLanguageComesFirst_data();
    void clientLanguageComesFirst();

private:
    SessionManagerBase* signIn(const QString& user);
    // Gives the session's web button handler, or null before anyone has signed in.
    WebButtonHandler* handler() const { return m_Session ? m_Session->webButtonHandler() : nullptr; }

    // Owns the world. Resetting it destroys the service and every session the world made.
    std::unique_ptr<TestSupport::DemoWorld> m_World;
    // The world's service.
    Vyx::Service::Service* m_Service = nullptr;
    // Borrowed from the world and set by signIn.
    SessionManagerBase* m_Session = nullptr;
};

void TestWebLinks::init()
{
    m_World = std::make_unique<TestSupport::DemoWorld>();
    m_Service = m_World->service();
}

void TestWebLinks::cleanup()
{
    // Cleared first, so no slot can reach a session that the next line destroys along with the
    // world.
    m_Session = nullptr;
    m_World.reset();
}

SessionManagerBase* TestWebLinks::signIn(const QString& user)
{
    m_Session = m_World->signIn(user);
    return m_Session;
}

void TestWebLinks::aliceGetsGroupsInTwoLanguages()
{
    // In the demo data, alice's account has two groups of links in English and German.
    QVERIFY(signIn(QStringLiteral("alice@demo.tavo")));
    QVERIFY(handler());
    QVERIFY(handler()->isReady());
    QCOMPARE(handler()->getError(), 0);
    // When there are groups and no direct link, ConfigurationUrl is empty.
    QVERIFY(!handler()->getDirect());
    QVERIFY(handler()->ConfigurationUrl().isEmpty());
    QCOMPARE(handler()->getActiveLang(), QStringLiteral("en"));
    QCOMPARE(handler()->getDefaultLang(), QStringLiteral("en"));
    const QVariantList groups = handler()->groups();
    QCOMPARE(groups.size(), 2);
    int roomLinks = 0;
    int pages = 0;
    for (const QVariant& group : groups) {
        const QVariantMap names = group.toMap().value(V::Field::Name).toMap();
        QVERIFY(!names.value(QStringLiteral("en")).toString().isEmpty());
        QVERIFY(!names.value(QStringLiteral("de")).toString().isEmpty());
        QVERIFY(names.value(QStringLiteral("en")) != names.value(QStringLiteral("de")));
        for (const QVariant& link : group.toMap().value(V::Field::Links).toList()) {
            const QString url = link.toMap().value(V::Field::Url).toString();
            QVERIFY(!link.toMap().value(V::Field::Title).toString().isEmpty());
            // A "tavo:" link carries base64 after its five-character prefix. With
            // AbortOnBase64DecodingErrors, bad input decodes to nothing, which then fails the room
            // check below.
            if (url.startsWith(QLatin1String("tavo:"))) {
                ++roomLinks;
                const QString payload = QString::fromUtf8(
                    QByteArray::fromBase64(url.mid(5).toLatin1(), QByteArray::AbortOnBase64DecodingErrors));
                // The room is one the service knows (a room link never
                // makes one): the lobby of the demo's chat rooms.
                static const QRegularExpression chat(QStringLiteral("chat=\"([^\"]*)\""));
                // Takes the quoted value that follows chat= in the decoded payload.
                const QString room = chat.match(payload).captured(1);
                QCOMPARE(room, QStringLiteral("lobby@conference.demo.tavo"));
                QVERIFY(Vyx::Service::ChatsArea::findRoom(m_Service, room));
            } else {
                ++pages;
                QCOMPARE(QUrl(url).host(), QStringLiteral("links.demo.tavo"));
            }
        }
    }
    // There is exactly one room link; every other link is a page on links.demo.tavo, and there are
    // at least two of them.
    QCOMPARE(roomLinks, 1);
    QVERIFY(pages >= 2);
}

void TestWebLinks::bobGetsOneDirectLink()
{
    // Bob's account has one direct link opened in the main target, and no groups.
    QVERIFY(signIn(QStringLiteral("bob@demo.tavo")));
    QVERIFY(handler()->isReady());
    QVERIFY(handler()->getDirect());
    QVERIFY(handler()->getTargetMain());
    QCOMPARE(QUrl(handler()->ConfigurationUrl()).host(), QStringLiteral("links.demo.tavo"));
    QVERIFY(handler()->groups().isEmpty());
}

void TestWebLinks::errorAndReadyFromTheScenario_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("error");
    QTest::newRow("unusable configuration") << "web-links-error 1" << 1;
    QTest::newRow("content not loaded") << "web-links-error 2" << 2;
}

void TestWebLinks::errorAndReadyFromTheScenario()
{
    QFETCH(QString, line);
    QFETCH(int, error);
    QVERIFY(signIn(QStringLiteral("alice@demo.tavo")));
    QSignalSpy changed(handler(), &WebButtonHandler::changed);
    // A Script runs scenario lines against the service and writes the reason into problem when it
    // refuses one.
    Vyx::Service::Script script(m_Service);
    QString problem;
    QVERIFY2(script.run(line, nullptr, &problem), qPrintable(problem));
    // Effects of the scenario reach the client only once the scheduler has run its pending work.
    m_Service->scheduler()->runUntilIdle();
    QCOMPARE(handler()->getError(), error);
    // Setting the error emits changed on the handler.
    QVERIFY(!changed.isEmpty());
    // web-links-ready clears the error back to 0 and leaves the handler ready.
    QVERIFY2(script.run(QStringLiteral("web-links-ready"), nullptr, &problem), qPrintable(problem));
    m_Service->scheduler()->runUntilIdle();
    QCOMPARE(handler()->getError(), 0);
    QVERIFY(handler()->isReady());
}

void TestWebLinks::scenarioCommandsAreChecked_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("accepted");
    // Only codes 1 and 2 are accepted, written as plain decimals without a leading zero, and ready
    // takes no argument.
    QTest::newRow("error 1") << "web-links-error 1" << true;
    QTest::newRow("error 2") << "web-links-error 2" << true;
    QTest::newRow("ready") << "web-links-ready" << true;
    QTest::newRow("error without code") << "web-links-error" << false;
    QTest::newRow("error 0") << "web-links-error 0" << false;
    QTest::newRow("error 3") << "web-links-error 3" << false;
    QTest::newRow("error -1") << "web-links-error -1" << false;
    QTest::newRow("error letters") << "web-links-error one" << false;
    QTest::newRow("error 01") << "web-links-error 01" << false;
    QTest::newRow("error two codes") << "web-links-error 1 2" << false;
    // 100000 ones exceed any int and must be refused.
    QTest::newRow("error huge") << QStringLiteral("web-links-error ") + QString(100000, QLatin1Char('1')) << false;
    QTest::newRow("ready with argument") << "web-links-ready now" << false;
}

void TestWebLinks::scenarioCommandsAreChecked()
{
    QFETCH(QString, line);
    QFETCH(bool, accepted);
    QVERIFY(signIn(QStringLiteral("alice@demo.tavo")));
    Vyx::Service::Script script(m_Service);
    QString error;
    // run returns true exactly for accepted lines, and error is filled exactly when a line is
    // refused.
    QCOMPARE(script.run(line, nullptr, &error), accepted);
    QCOMPARE(error.isEmpty(), accepted);
    if (!accepted) {
        // A refused line must leave the client's error at 0 even after all pending work has run.
        m_Service->scheduler()->runUntilIdle();
        QCOMPARE(handler()->getError(), 0);
    }
}

void TestWebLinks::resolveTrimsTheAddress_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("resolved");
    // resolve trims surrounding whitespace and otherwise echoes the address back: markup is not
    // escaped and the javascript scheme is not filtered.
    QTest::newRow("plain") << "http://links.demo.tavo/news.html"
                           << "http://links.demo.tavo/news.html";
    QTest::newRow("blanks") << "  \thttp://links.demo.tavo/ \n"
                            << "http://links.demo.tavo/";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("markup stays text") << "<b>x</b>"
                                       << "<b>x</b>";
    QTest::newRow("javascript untouched") << "javascript:alert(1)"
                                          << "javascript:alert(1)";
}

void TestWebLinks::resolveTrimsTheAddress()
{
    QFETCH(QString, url);
    QFETCH(QString, resolved);
    QVERIFY(signIn(QStringLiteral("alice@demo.tavo")));
    Vyx::Backend::Reply answer;
    bool answered = false;
    // The request is answered through the scheduler, so the callback fires only during
    // runUntilIdle.
    m_Session->channel()->request(V::Area, V::Verb::Resolve, QString(), {{V::Field::Url, url}}, this,
                                  [&](const Vyx::Backend::Reply& reply) {
                                      answered = true;
                                      answer = reply;
                                  });
    m_Service->scheduler()->runUntilIdle();
    QVERIFY(answered);
    QVERIFY2(answer.success, qPrintable(answer.error));
    QCOMPARE(answer.data.value(V::Field::Url).toString(), resolved);
}

void TestWebLinks::badRequestsAreRefused_data()
{
    QTest::addColumn<QString>("verb");
    QTest::addColumn<QVariantMap>("arguments");
    // An unknown or empty verb, a url that is missing or not a string, and a 100 KB url all get a
    // failed reply with a message.
    QTest::newRow("unknown verb") << "open" << QVariantMap{{V::Field::Url, QStringLiteral("http://x/")}};
    QTest::newRow("empty verb") << "" << QVariantMap();
    QTest::newRow("resolve without url") << V::Verb::Resolve << QVariantMap();
    QTest::newRow("resolve number") << V::Verb::Resolve << QVariantMap{{V::Field::Url, 42}};
    QTest::newRow("resolve list") << V::Verb::Resolve << QVariantMap{{V::Field::Url, QVariantList{1, 2}}};
    QTest::newRow("resolve 100 KB") << V::Verb::Resolve
                                    << QVariantMap{
                                           {V::Field::Url, QStringLiteral("http://x/") + QString(100 * 1024, 'a')}};
}

void TestWebLinks::badRequestsAreRefused()
{
    QFETCH(QString, verb);
    QFETCH(QVariantMap, arguments);
    QVERIFY(signIn(QStringLiteral("alice@demo.tavo")));
    Vyx::Backend::Reply answer;
    bool answered = false;
    m_Session->channel()->request(V::Area, verb, QString(), arguments, this, [&](const Vyx::Backend::Reply& reply) {
        answered = true;
        answer = reply;
    });
    m_Service->scheduler()->runUntilIdle();
    QVERIFY(answered);
    QVERIFY(!answer.success);
    QVERIFY(!answer.error.isEmpty());
}

void TestWebLinks::hostileDataIsReduced_data()
{
    QTest::addColumn<QVariantMap>("data");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("links");

    // A title made of markup, which configuration must pass on as a string.
    const QVariantMap link{{V::Field::Title, QStringLiteral("<img src=x onerror=alert(1)>")},
                           {V::Field::Url, QStringLiteral("http://links.demo.tavo/")}};
    // A direct url is trimmed, and the target main is kept.
    QTest::newRow("direct main") << QVariantMap{{V::Field::Url, QStringLiteral(" http://a/ ")},
                                                {V::Field::Target, V::Value::Main}}
                                 << "http://a/" << V::Value::Main << 0;
    // Targets must match exactly; "MAIN" or a number becomes outside.
    QTest::newRow("target in capitals goes outside")
        << QVariantMap{{V::Field::Url, QStringLiteral("http://a/")}, {V::Field::Target, QStringLiteral("MAIN")}}
        << "http://a/" << V::Value::Outside << 0;
    QTest::newRow("target number goes outside")
        << QVariantMap{{V::Field::Url, QStringLiteral("http://a/")}, {V::Field::Target, 1}} << "http://a/"
        << V::Value::Outside << 0;
    // A url that is not a string gives no direct link, but the groups are still read.
    QTest::newRow("url a number: no direct link")
        << QVariantMap{{V::Field::Url, 5},
                       {V::Field::Groups, QVariantList{QVariantMap{{V::Field::Links, QVariantList{link}}}}}}
        << ""
        << "" << 1;
    // A 100 KB url gives no direct link at all.
    QTest::newRow("url 100 KB: no direct link") << QVariantMap{{V::Field::Url, QString(100 * 1024, 'a')}} << ""
                                                << "" << 0;
    // A link without a url is dropped, while the link with the markup title stays.
    QTest::newRow("link without url dropped")
        << QVariantMap{{V::Field::Groups,
                        QVariantList{
                            QVariantMap{{V::Field::Links,
                                         QVariantList{link, QVariantMap{{V::Field::Title, QStringLiteral("t")}}}}}}}}
        << ""
        << "" << 1;
    // Groups or links that are not lists contribute no links.
    QTest::newRow("groups not a list") << QVariantMap{{V::Field::Groups, QStringLiteral("x")}} << ""
                                       << "" << 0;
    QTest::newRow("links not a list") << QVariantMap{{V::Field::Groups,
                                                      QVariantList{QVariantMap{{V::Field::Links, 3}}}}}
                                      << ""
                                      << "" << 0;
    QTest::newRow("nothing") << QVariantMap() << ""
                             << "" << 0;
}

void TestWebLinks::hostileDataIsReduced()
{
    QFETCH(QVariantMap, data);
    QFETCH(QString, url);
    QFETCH(QString, target);
    QFETCH(int, links);
    // configuration works on the data alone, with no session or service involved.
    const QVariantMap result = WebLinksArea::configuration(data);
    QCOMPARE(result.value(V::Field::Url).toString(), url);
    QCOMPARE(result.value(V::Field::Target).toString(), target);
    int count = 0;
    for (const QVariant& group : result.value(V::Field::Groups).toList()) {
        for (const QVariant& link : group.toMap().value(V::Field::Links).toList()) {
            ++count;
            // Titles travel unchanged as text: the view shows them as plain text.
            QCOMPARE(link.toMap().value(V::Field::Title).userType(), int(QMetaType::QString));
            QVERIFY(!link.toMap().value(V::Field::Url).toString().isEmpty());
        }
    }
    QCOMPARE(count, links);
}

void TestWebLinks::tooManyGroupsAndLinksAreCut()
{
    QVariantList links;
    for (int i = 0; i < 150; ++i)
        links << QVariantMap{{V::Field::Url, QStringLiteral("http://links.demo.tavo/%1").arg(i)}};
    QVariantList groups;
    for (int i = 0; i < 70; ++i)
        groups << QVariantMap{{V::Field::Name, QStringLiteral("g%1").arg(i)}, {V::Field::Links, links}};
    const QVariantList result
        = WebLinksArea::configuration({{V::Field::Groups, groups}}).value(V::Field::Groups).toList();
    // 70 groups of 150 links are cut to 50 groups, and the first group keeps 100 links.
    QCOMPARE(result.size(), 50);
    QCOMPARE(result.first().toMap().value(V::Field::Links).toList().size(), 100);
}

void TestWebLinks::badEventsLeaveTheHandlerAlone_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QVariantMap>("data");
    // Error codes other than 1 and 2, a code that is not a number, and an unknown event kind are
    // all ignored: no error, still ready, no changed signal.
    QTest::newRow("error 0") << V::Event::Error << QVariantMap{{V::Field::Code, 0}};
    QTest::newRow("error 7") << V::Event::Error << QVariantMap{{V::Field::Code, 7}};
    QTest::newRow("error text") << V::Event::Error << QVariantMap{{V::Field::Code, QStringLiteral("x")}};
    QTest::newRow("unknown kind") << "explode" << QVariantMap{{V::Field::Code, 1}};
}

void TestWebLinks::badEventsLeaveTheHandlerAlone()
{
    QFETCH(QString, kind);
    QFETCH(QVariantMap, data);
    QVERIFY(signIn(QStringLiteral("alice@demo.tavo")));
    QSignalSpy changed(handler(), &WebButtonHandler::changed);
    // The event goes straight to the handler without passing through the service.
    handler()->handleEvent(Vyx::Backend::Event{V::Area, kind, QString(), data});
    QCOMPARE(handler()->getError(), 0);
    QVERIFY(handler()->isReady());
    QCOMPARE(changed.count(), 0);
}

void TestWebLinks::groupsModelFollowsExpansion()
{
    QVERIFY(signIn(QStringLiteral("alice@demo.tavo")));
    auto* model = qobject_cast<Vyx::Models::WebButtonGroups*>(handler()->getModel());
    QVERIFY(model);
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Two groups of two links, all expanded.
    QCOMPARE(model->rowCount(), 6);
    // Rows form a flat list in which each group row is followed by its links when it is expanded.
    // Row 0 is the first group and rows 1 and 2 are its links.
    const QModelIndex first = model->index(0, 0);
    QCOMPARE(first.data(Vyx::Models::WebButtonGroups::TypeRole).toInt(), int(Vyx::Models::WebButtonGroups::TypeGroup));
    auto* group = qobject_cast<Vyx::Models::WebButtonGroup*>(
        first.data(Vyx::Models::WebButtonGroups::ItemRole).value<QObject*>());
    QVERIFY(group);
    QCOMPARE(group->getLinkCount(), 2);
    QCOMPARE(group->getName(QStringLiteral("de"), QStringLiteral("en")), QStringLiteral("Hilfe"));
    auto* link = qobject_cast<Vyx::Models::WebButtonLink*>(
        model->index(1, 0).data(Vyx::Models::WebButtonGroups::ItemRole).value<QObject*>());
    QVERIFY(link);
    QCOMPARE(QUrl(link->getUrl()).host(), QStringLiteral("links.demo.tavo"));
    QCOMPARE(link->getTarget(), V::Value::Main);
    // Collapsing the first group removes its two link rows, 6 becomes 4, and row 1 is now the
    // second group.
    group->setExpanded(false);
    QCOMPARE(model->rowCount(), 4);
    QCOMPARE(model->index(1, 0).data(Vyx::Models::WebButtonGroups::TypeRole).toInt(),
             int(Vyx::Models::WebButtonGroups::TypeGroup));
    group->setExpanded(true);
    QCOMPARE(model->rowCount(), 6);
    // A new configuration replaces the rows.
    model->setGroups({});
    // Setting an empty list of groups leaves no rows.
    QCOMPARE(model->rowCount(), 0);
}

void TestWebLinks::groupNameFallsBack_data()
{
    QTest::addColumn<QVariantMap>("names");
    QTest::addColumn<QString>("active");
    QTest::addColumn<QString>("fallback");
    QTest::addColumn<QString>("name");
    const QVariantMap both{{QStringLiteral("en"), QStringLiteral("Help")},
                           {QStringLiteral("de"), QStringLiteral("Hilfe")}};
    // getName tries the active language, then the fallback, then the first name in the map.
    // QVariantMap sorts its keys, so "de" comes before "en" and neither-row gives Hilfe.
    QTest::newRow("active") << both << "de"
                            << "en"
                            << "Hilfe";
    QTest::newRow("default") << both << "fr"
                             << "en"
                             << "Help";
    QTest::newRow("neither: the first") << both << "fr"
                                        << "it"
                                        << "Hilfe";
    // Without names the result is empty.
    QTest::newRow("no names") << QVariantMap() << "en"
                              << "en"
                              << "";
    // With an empty fallback, the active name is returned as text, markup included.
    QTest::newRow("markup stays text") << QVariantMap{{QStringLiteral("en"), QStringLiteral("<b>x</b>")}} << "en"
                                       << ""
                                       << "<b>x</b>";
}

void TestWebLinks::groupNameFallsBack()
{
    QFETCH(QVariantMap, names);
    QFETCH(QString, active);
    QFETCH(QString, fallback);
    QFETCH(QString, name);
    Vyx::Models::WebButtonGroup group(names, nullptr);
    QCOMPARE(group.getName(active, fallback), name);
}

// The client's language takes the place of the one the service names,
// whether it comes before or after the links; cleared, the service's is back.
void TestWebLinks::clientLanguageComesFirst_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("active");
    QTest::addColumn<int>("changes");
    // "<keep>" marks rows that make no second call to setActiveLanguage.
    const QString keep = QStringLiteral("<keep>");
    // setLinks on its own emits changed once, and the service's en becomes active.
    QTest::newRow("the service's") << QString() << keep << "en" << 1;
    QTest::newRow("set before the links") << "de" << keep << "de" << 1;
    // Setting de after the links takes effect and emits a second changed.
    QTest::newRow("set after the links") << QString() << "de"
                                         << "de" << 2;
    // Setting the language the service already named emits nothing more.
    QTest::newRow("the same as the service's") << QString() << "en"
                                               << "en" << 1;
    // Clearing the client's language brings back the service's en and emits a second changed.
    QTest::newRow("cleared") << "de" << QString() << "en" << 2;
    // The client's language is cut to 16 characters: "<b>deutsch</b><i" is 3 + 7 + 4 + 2
    // characters.
    QTest::newRow("markup, cut to 16 characters") << QString() << "<b>deutsch</b><i>x</i>"
                                                  << "<b>deutsch</b><i" << 2;
}

void TestWebLinks::clientLanguageComesFirst()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QString, active);
    QFETCH(int, changes);
    WebButtonHandler handler;
    // Set before the spy is attached, so any signal from this call is not counted.
    handler.setActiveLanguage(before);
    QSignalSpy changed(&handler, &WebButtonHandler::changed);
    // setLinks names en as the service's language, which the client's language overrides when one
    // is set.
    handler.setLinks(nullptr, QStringLiteral("en"), QStringLiteral("en"), QString());
    if (after != QLatin1String("<keep>"))
        handler.setActiveLanguage(after);
    QCOMPARE(handler.getActiveLang(), active);
    QCOMPARE(changed.count(), changes);
}

QTEST_GUILESS_MAIN(TestWebLinks)
#include "tst_web_links.moc"
