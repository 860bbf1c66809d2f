// A session whose settings name a corporate directory: the search area's
// corporate-directory queries go to the LDAP directory (slapd on the
// loopback, tools/slapd_fixture) while the embedded service answers the
// rest, through the same controller and envelope; the user's switch, the
// configuration value that offers it, and a refused bind that raises the
// directory's credentials error until a later query is answered.

#include "demo_credentials.h"
#include "slapd_fixture.h"

#include <Vyx/Client.h>
#include <Vyx/Configuration/Config.h>
#include <Vyx/Controllers/Search/SearchController.h>
#include <Vyx/Ldap/LdapDirectory.h>
#include <Vyx/Dapi/DapiCredentialsControl.h>
#include <Vyx/Service/Clock.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Settings.h>
#include <Vyx/Utils/Credentials/CredentialsData.h>
#include <Vyx/Utils/Credentials/CredentialsManager.h>
#include <Vyx/Utils/Credentials/UserCredentials.h>

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

using TestSupport::SlapdFixture;
using Vyx::Controllers::Search::ContactSearchData;
using Vyx::Controllers::Search::ContactSearchResult;
using Vyx::Controllers::Search::SearchController;
using Vyx::Controllers::Search::SearchJob;
using Vyx::Sessions::SessionManagerBase;

// What the banners are told by the session.
class BannerRecorder : public QObject
{
    Q_OBJECT
public:
    QStringList told;
public slots:
    void ldapQueryAuthenticationFailed() { told.append(QStringLiteral("failed")); }
    void ldapQueryAuthenticationFixed() { told.append(QStringLiteral("fixed")); }
    void outlookFeatureChanged() {}
};

class TestLdapSession : public QObject
{
    Q_OBJECT

    SlapdFixture m_Server;
    QString m_NotStarted;
    Vyx::Service::ManualClock* m_Clock = nullptr;
    Vyx::Service::Service* m_Service = nullptr;
    Vyx::Client* m_Client = nullptr;
    SessionManagerBase* m_Session = nullptr;

    SessionManagerBase* signIn(const QString& ldapUser = QString(), const QString& ldapPassword = QString())
    {
        Vyx::Utils::Credentials::UserCredentials credentials
            = TestSupport::credentialsFor(QStringLiteral("alice@demo.tavo"));
        if (!ldapUser.isEmpty()) {
            Vyx::Utils::Credentials::CredentialsData directory(ldapUser);
            directory.setPassword(ldapPassword);
            credentials.setCredentials(Vyx::Utils::Credentials::Ldap, directory);
        }
        m_Clock = new Vyx::Service::ManualClock(this);
        m_Service = new Vyx::Service::Service(Vyx::Service::DemoData::builtIn(), Vyx::Service::Timing::immediate(),
                                              this, m_Clock);
        m_Client = new Vyx::Client(nullptr, nullptr, QString(), m_Service);
        if (!m_Client->signin(credentials, nullptr, QStringLiteral("demo.tavo"), nullptr))
            return nullptr;
        m_Service->scheduler()->runUntilIdle();
        SessionManagerBase* session = m_Client->currentSession();
        m_Session = session && session->isSignedIn() ? session : nullptr;
        // The per-type checks arrive as the session's first events.
        if (m_Session && m_Session->searchController()) {
            QElapsedTimer waited;
            waited.start();
            while (!m_Session->searchController()->isSearchAllowed(7) && waited.elapsed() < 5000) {
                m_Service->scheduler()->runUntilIdle();
                QTest::qWait(5);
            }
        }
        return m_Session;
    }

    // The results of one query of `type` (all batches), or the error's code.
    QStringList query(int type, const QString& text, int* errorCode = nullptr)
    {
        SearchController* search = m_Session->searchController();
        SearchJob* job = search->startSearch(type, ContactSearchData(text, 0xffffffffu));
        if (!job)
            return {QStringLiteral("<refused>")};
        QStringList names;
        bool ended = false;
        connect(job, &SearchJob::partialResult, this, [&names](const QList<ContactSearchResult>& results) {
            for (const ContactSearchResult& each : results)
                names.append(each.displayName());
        });
        connect(job, &SearchJob::searchDone, this, [&](const QList<ContactSearchResult>& results) {
            for (const ContactSearchResult& each : results)
                names.append(each.displayName());
            ended = true;
        });
        connect(job, &SearchJob::searchError, this, [&](int code, const QString&) {
            if (errorCode)
                *errorCode = code;
            ended = true;
        });
        // The embedded service answers on its scheduler, the directory on its thread.
        QElapsedTimer waited;
        waited.start();
        while (!ended && waited.elapsed() < 20000) {
            m_Service->scheduler()->runUntilIdle();
            QTest::qWait(5);
        }
        names.sort();
        return names;
    }

private slots:
    void initTestCase()
    {
        if (!m_Server.start(&m_NotStarted) && m_NotStarted.isEmpty())
            m_NotStarted = QStringLiteral("no reason given");
        if (!m_NotStarted.isEmpty())
            return;
        QString why;
        QVERIFY2(m_Server.add(SlapdFixture::samplePeople(), &why), qPrintable(why));
    }

    void init()
    {
        if (!m_NotStarted.isEmpty())
            QSKIP(qPrintable(m_NotStarted));
        Vyx::Settings application(Vyx::Settings::Application);
        application.setValue(QStringLiteral("ldap/url"), m_Server.url());
        application.setValue(QStringLiteral("ldap/base"), SlapdFixture::base());
        application.save();
    }

    void cleanup()
    {
        signOut();
        Vyx::Settings application(Vyx::Settings::Application);
        application.remove(QStringLiteral("ldap"));
        application.save();
        Vyx::Settings user(Vyx::Settings::User);
        user.remove(QStringLiteral("settings/ldap_search_enabled"));
        user.save();
    }

private:
    void signOut()
    {
        delete m_Client;
        m_Client = nullptr;
        m_Session = nullptr;
        delete m_Service;
        m_Service = nullptr;
        delete m_Clock;
        m_Clock = nullptr;
    }

private slots:

    void directoryAnswersItsTypeAndTheServiceTheRest()
    {
        QVERIFY(signIn());
        SearchController* search = m_Session->searchController();
        QVERIFY(search->isSearchEnabled(7));
        QCOMPARE(query(7, QStringLiteral("ann*")),
                 (QStringList{QStringLiteral("Anna Archer"), QStringLiteral("Annabel Zeller")}));
        QCOMPARE(query(7, QStringLiteral("José*")), QStringList{QStringLiteral("José Ñúñez")});
        // Only the directory's Archer, not the embedded service's.
        QCOMPARE(query(7, QStringLiteral("Archer*")), QStringList{QStringLiteral("Anna Archer")});
        // The embedded service still answers its own types.
        const QStringList telephony = query(1, QStringLiteral("Archer*"));
        QVERIFY(!telephony.contains(QStringLiteral("Anna Archer")));
        QVERIFY(!telephony.contains(QStringLiteral("<refused>")));
        QVERIFY(search->isSearchAllowed(1));
        // The configuration offers the directory's switch.
        QVERIFY(m_Session->getConfig()->getValue(190).toBool());
        bool loginFailed = true;
        QVERIFY(m_Session->isLdapAuthenticated(loginFailed));
        QVERIFY(!loginFailed);
    }

    // The user's switch, in the account's settings: off, a query is refused
    // at once; the next session does not offer the search at all.
    void switchedOffNothingIsAsked()
    {
        QVERIFY(signIn());
        {
            Vyx::Settings user(Vyx::Settings::User);
            user.setValue(QStringLiteral("settings/ldap_search_enabled"), false);
            QVERIFY(user.save());
        }
        const QString log = m_Server.logText();
        QCOMPARE(query(7, QStringLiteral("Archer*")), QStringList());
        signOut();
        QVERIFY(signIn());
        QVERIFY(!m_Session->searchController()->isSearchEnabled(7));
        QCOMPARE(query(7, QStringLiteral("Archer*")), QStringList{QStringLiteral("<refused>")});
        // The directory was asked nothing.
        QVERIFY(!m_Server.logText().mid(log.size()).contains(QLatin1String("Archer")));
    }

    void refusedBindRaisesTheErrorUntilAnswered()
    {
        QVERIFY(signIn(SlapdFixture::readerDn(), QStringLiteral("changed-later")));
        BannerRecorder banners;
        m_Session->setErrorInfoHandler(&banners);
        QSignalSpy failed(m_Session->searchController(), &SearchController::queryFailed);
        int code = 0;
        QCOMPARE(query(7, QStringLiteral("ann*"), &code), QStringList());
        QCOMPARE(code, 401);
        bool loginFailed = false;
        QVERIFY(!m_Session->isLdapAuthenticated(loginFailed));
        QVERIFY(loginFailed);
        QCOMPARE(banners.told, QStringList{QStringLiteral("failed")});
        QCOMPARE(failed.count(), 1);

        // The directory's administrator sets the password the user gave.
        QString why;
        QVERIFY2(m_Server.setPassword(SlapdFixture::readerDn(), QStringLiteral("changed-later"), &why),
                 qPrintable(why));
        QCOMPARE(query(7, QStringLiteral("Archer*")), QStringList{QStringLiteral("Anna Archer")});
        QVERIFY(m_Session->isLdapAuthenticated(loginFailed));
        QCOMPARE(banners.told, (QStringList{QStringLiteral("failed"), QStringLiteral("fixed")}));
        QVERIFY(m_Server.setPassword(SlapdFixture::readerDn(), SlapdFixture::readerPassword(), &why));
    }

    // The user corrects the directory's password in the preferences while
    // signed in: the next query binds with it and the error goes.
    void correctedCredentialsServeTheNextQuery()
    {
        QVERIFY(signIn(SlapdFixture::readerDn(), QStringLiteral("typed-wrong")));
        BannerRecorder banners;
        m_Session->setErrorInfoHandler(&banners);
        int code = 0;
        QCOMPARE(query(7, QStringLiteral("Archer*"), &code), QStringList());
        QCOMPARE(code, 401);
        QCOMPARE(banners.told, QStringList{QStringLiteral("failed")});
        // The store keeps the signed-in account, as the login window leaves it.
        Vyx::Utils::Credentials::CredentialsManager* store = m_Client->getCredentialsManager();
        QVERIFY(store);
        store->setLoginUsername(QStringLiteral("alice@demo.tavo"));
        store->addCredentials(TestSupport::credentialsFor(QStringLiteral("alice@demo.tavo")));
        // Another account's change leaves the directory's bind alone.
        QVERIFY(m_Session->credentialsControl());
        QVERIFY(m_Session->credentialsControl()->setCredentials(
            Vyx::Utils::Credentials::WebCollaboration, QStringLiteral("alice.collab"), SlapdFixture::readerPassword()));
        code = 0;
        QCOMPARE(query(7, QStringLiteral("Archer*"), &code), QStringList());
        QCOMPARE(code, 401);
        QVERIFY(m_Session->credentialsControl()->setCredentials(Vyx::Utils::Credentials::Ldap, SlapdFixture::readerDn(),
                                                                SlapdFixture::readerPassword()));
        QCOMPARE(query(7, QStringLiteral("Archer*")), QStringList{QStringLiteral("Anna Archer")});
        bool loginFailed = true;
        QVERIFY(m_Session->isLdapAuthenticated(loginFailed));
        QVERIFY(!loginFailed);
        QCOMPARE(banners.told,
                 (QStringList{QStringLiteral("failed"), QStringLiteral("failed"), QStringLiteral("fixed")}));
    }

    // More than a service's batch: the source shows each batch in place of
    // the one before, so the directory's answer ends as one whole list.
    void answerEndsAsOneList()
    {
        QString why;
        QVERIFY2(m_Server.add(SlapdFixture::bulkPeople(120, QStringLiteral("whole")), &why), qPrintable(why));
        QVERIFY(signIn());
        SearchJob* job
            = m_Session->searchController()->startSearch(7, ContactSearchData(QStringLiteral("Bulk*"), 0xffffffffu));
        QVERIFY(job);
        int partials = 0;
        int last = -1;
        connect(job, &SearchJob::partialResult, this, [&partials](const QList<ContactSearchResult>&) { ++partials; });
        connect(job, &SearchJob::searchDone, this,
                [&last](const QList<ContactSearchResult>& results) { last = results.size(); });
        QTRY_VERIFY_WITH_TIMEOUT(last >= 0, 20000);
        QCOMPARE(last, 120);
        QCOMPARE(partials, 0);
    }

    // A query that fails at once (nobody listens), its end handled while
    // only posted events are delivered: the job hears of its end, never a
    // credentials error.
    void endBeforeTheJobIsNamedIsTold()
    {
        Vyx::Settings application(Vyx::Settings::Application);
        application.setValue(QStringLiteral("ldap/url"), QStringLiteral("ldap://127.0.0.1:1"));
        application.save();
        QVERIFY(signIn());
        auto* directory = m_Session->findChild<Vyx::Ldap::LdapDirectory*>();
        QVERIFY(directory);
        QSignalSpy ended(directory, &Vyx::Ldap::LdapDirectory::ended);
        SearchJob* job
            = m_Session->searchController()->startSearch(7, ContactSearchData(QStringLiteral("ann*"), 0xffffffffu));
        QVERIFY(job);
        int code = 0;
        connect(job, &SearchJob::searchError, this, [&code](int error, const QString&) { code = error; });
        QElapsedTimer waited;
        waited.start();
        while (ended.isEmpty() && waited.elapsed() < 10000) {
            QCoreApplication::sendPostedEvents();
            QThread::yieldCurrentThread();
        }
        QCOMPARE(ended.count(), 1);
        QTRY_VERIFY(code != 0);
        QVERIFY(code != 401);
    }

    void stoppedServerIsNoCredentialsError()
    {
        QVERIFY(signIn());
        m_Server.stop();
        int code = 0;
        QCOMPARE(query(7, QStringLiteral("ann*"), &code), QStringList());
        QVERIFY(code != 0 && code != 401);
        bool loginFailed = true;
        QVERIFY(m_Session->isLdapAuthenticated(loginFailed));
        QString why;
        QVERIFY2(m_Server.restart(&why), qPrintable(why));
    }

    void withoutDirectoryTheServiceAnswers()
    {
        Vyx::Settings application(Vyx::Settings::Application);
        application.remove(QStringLiteral("ldap"));
        application.save();
        QVERIFY(signIn());
        QVERIFY(!m_Session->getConfig()->getValue(190).toBool());
        // The demo directory's corporate people, not the LDAP directory's.
        const QStringList found = query(7, QStringLiteral("Archer*"));
        QVERIFY(!found.contains(QStringLiteral("<refused>")));
        QVERIFY(!found.contains(QStringLiteral("Anna Archer")));
    }
};

QTEST_MAIN(TestLdapSession)
#include "tst_ldap_session.moc"
