// What a session takes from the corporate directory its settings name,
// without a server: the configuration values that offer the switch and the
// directory's credentials, and the channel that serves the corporate
// directory around the session's own channel, or the session's own channel
// where none is named or the one named cannot be used.

#include "fake_back_end.h"
#include "log_capture.h"

#include <Vyx/Backend/Session.h>
#include <Vyx/Ldap/LdapDirectory.h>
#include <Vyx/Ldap/LdapSearchChannel.h>
#include <Vyx/Ldap/SessionDirectory.h>
#include <Vyx/Utils/ConfigurationIds.h>

#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using Vyx::Ldap::LdapSearchChannel;
using Vyx::Ldap::SessionDirectory;
namespace Id = Vyx::ConfigurationId;

class TestSessionDirectory : public QObject
{
    Q_OBJECT

    QTemporaryDir m_Dir;

    // Settings of their own, holding `values`.
    std::unique_ptr<QSettings> settingsWith(const QVariantMap& values)
    {
        // The counter is shared by every call, so each call writes a fresh file (s1.ini, s2.ini,
        // …) in the temporary directory and no data row can read values left by an earlier row or
        // test.
        static int made = 0;
        auto settings
            = std::make_unique<QSettings>(m_Dir.filePath(QStringLiteral("s%1.ini").arg(++made)), QSettings::IniFormat);
        for (auto it = values.begin(); it != values.end(); ++it)
            settings->setValue(it.key(), it.value());
        return settings;
    }

private slots:
    // A directory counts as named only when both the address and the base are present and not
    // blank, so whitespace alone counts as missing; the scheme is not checked here, and a non-text
    // address counts as unnamed.
    void offeredWhereADirectoryIsNamed_data()
    {
        QTest::addColumn<QVariantMap>("settings");
        QTest::addColumn<bool>("offered");
        const QString url = QStringLiteral("ldap/url"), base = QStringLiteral("ldap/base");
        QTest::newRow("address and base")
            << QVariantMap{{url, "ldap://127.0.0.1:389"}, {base, "dc=example,dc=test"}} << true;
        QTest::newRow("nothing") << QVariantMap() << false;
        QTest::newRow("address without base") << QVariantMap{{url, "ldap://127.0.0.1"}} << false;
        QTest::newRow("base without address") << QVariantMap{{base, "dc=example,dc=test"}} << false;
        QTest::newRow("blanks") << QVariantMap{{url, "   "}, {base, "\t"}} << false;
        // Named, though not usable: the preferences still offer the switch,
        // and the session says why it does not search it.
        QTest::newRow("an address that is no directory")
            << QVariantMap{{url, "javascript:alert(1)"}, {base, "dc=x"}} << true;
        QTest::newRow("a list instead of a text") << QVariantMap{{url, QStringList{"a", "b"}}, {base, "dc=x"}} << false;
    }

    void offeredWhereADirectoryIsNamed()
    {
        QFETCH(QVariantMap, settings);
        QFETCH(bool, offered);
        const auto stored = settingsWith(settings);
        QCOMPARE(SessionDirectory::isNamed(*stored), offered);
        // The session's other values stay; the two are set only when named.
        QMap<int, QVariant> values{{Id::LdapSearch, false}, {Id::ServiceDomain, QStringLiteral("demo.tavo")}};
        SessionDirectory::offerIn(*stored, &values);
        QCOMPARE(values.value(Id::LdapSearch).toBool(), offered);
        QCOMPARE(values.contains(Id::LdapCredentials), offered);
        // When nothing is named, the credentials entry is absent, value() returns an invalid
        // QVariant, and toBool() gives false, which matches the expected false.
        QCOMPARE(values.value(Id::LdapCredentials).toBool(), offered);
        QCOMPARE(values.value(Id::ServiceDomain).toString(), QStringLiteral("demo.tavo"));
        // A null map must be accepted without a crash; there is no result to check.
        SessionDirectory::offerIn(*stored, nullptr);
    }

    // The ldap and ldaps rows are served even with an unreachable port, because serve only builds
    // the channel and never connects; each rejected row expects one general warning plus one
    // specific reason.
    void channelServesTheNamedDirectory_data()
    {
        QTest::addColumn<QVariantMap>("settings");
        QTest::addColumn<bool>("served");
        QTest::addColumn<QString>("warning");
        const QString url = QStringLiteral("ldap/url"), base = QStringLiteral("ldap/base");
        QTest::newRow("none named") << QVariantMap() << false << QString();
        QTest::newRow("ldap") << QVariantMap{{url, "ldap://127.0.0.1:1"}, {base, "dc=example,dc=test"}} << true
                              << QString();
        QTest::newRow("ldaps") << QVariantMap{{url, "ldaps://directory.example.test"}, {base, "dc=example"}} << true
                               << QString();
        QTest::newRow("another scheme") << QVariantMap{{url, "http://127.0.0.1"}, {base, "dc=x"}} << false
                                        << QStringLiteral("no ldap:// or ldaps:// address");
        QTest::newRow("no host") << QVariantMap{{url, "ldap://"}, {base, "dc=x"}} << false
                                 << QStringLiteral("no ldap:// or ldaps:// address");
        // The filter's unbalanced parenthesis is what makes this row rejected, since the address
        // and base alone would be served.
        QTest::newRow("a filter that is no filter")
            << QVariantMap{{url, "ldap://127.0.0.1"}, {base, "dc=x"}, {"ldap/filter", "(cn=%s"}} << false
            << QStringLiteral("no filter");
    }

    void channelServesTheNamedDirectory()
    {
        QFETCH(QVariantMap, settings);
        QFETCH(bool, served);
        QFETCH(QString, warning);
        TestSupport::LogCapture log;
        const auto stored = settingsWith(settings);
        QObject owner;
        // The QPointer clears itself if the fake channel is deleted, so QVERIFY(inner) below
        // catches serve destroying the inner channel instead of keeping it.
        QPointer<TestSupport::FakeChannel> inner = new TestSupport::FakeChannel(&owner);
        Vyx::Backend::SignIn signIn;
        signIn.directoryUser = QStringLiteral("anna");
        signIn.directoryPassword = QStringLiteral("secret");
        Vyx::Backend::Channel* channel = SessionDirectory::serve(inner, *stored, signIn, &owner);
        QVERIFY(channel);
        QVERIFY(inner);
        // When nothing is served, the inner channel comes back unchanged and keeps its owner;
        // otherwise the wrapper takes the owner and the inner channel is reparented under the
        // wrapper, so deleting the owner deletes both.
        if (!served) {
            QCOMPARE(channel, inner.data());
            QCOMPARE(inner->parent(), &owner);
        } else {
            auto* directory = qobject_cast<LdapSearchChannel*>(channel);
            QVERIFY(directory);
            QCOMPARE(directory->parent(), &owner);
            QCOMPARE(directory->inner(), inner.data());
            QCOMPARE(inner->parent(), directory);
            QVERIFY(directory->directory());
            // The password given at sign-in must reach the directory's configuration, which is how
            // the directory gets its bind credentials.
            QCOMPARE(directory->directory()->config().password, QStringLiteral("secret"));
        }
        using Hyl::Core::Logging::ApacheLogger;
        // A row with an empty warning expects no general warning; a rejected row expects it
        // exactly once, not repeated for each cause.
        QCOMPARE(log.count(ApacheLogger::EWarning, QStringLiteral("Corporate directory not used")),
                 warning.isEmpty() ? 0 : 1);
        if (!warning.isEmpty())
            QCOMPARE(log.count(ApacheLogger::EWarning, warning), 1);
    }

    void noChannelStaysNone()
    {
        const auto stored = settingsWith({{"ldap/url", "ldap://127.0.0.1"}, {"ldap/base", "dc=x"}});
        QObject owner;
        // With no inner channel there is nothing to wrap: even a usable, named directory gives
        // null, and no wrapper may be left behind under the owner.
        QCOMPARE(SessionDirectory::serve(nullptr, *stored, Vyx::Backend::SignIn(), &owner), nullptr);
        QVERIFY(owner.children().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSessionDirectory)
#include "tst_session_directory.moc"
