// The account of a sign-in: typed user names checked and completed (hostile
// ones too), the credentials stored for the sign-in, and a user name that
// only this sign-in added forgotten again when it fails, kept once the
// service took it.
#include "application/session_signin.h"

#include <Vyx/Utils/Credentials/CredentialsData.h>
#include <Vyx/Utils/Credentials/CredentialsManager.h>

#include <QtTest>

using Vyx::Utils::Credentials::CredentialsManager;
using Vyx::Utils::Credentials::UserCredentials;

namespace {

// Whether `manager` lists an account under the full name of `typed`.
bool listed(const CredentialsManager& manager, const QString& typed)
{
    // The typed name goes through the same two steps a stored sign-in uses: fullUserName, then
    // toFullUri in place. That yields the form getLoginUsername reports in storedForTheSignin, so
    // a lookup under any other spelling of the name would miss the account.
    QString full = SessionSignin::fullUserName(typed);
    CredentialsManager::toFullUri(full);
    UserCredentials found;
    // Only the manager's current login type is searched. The credentials found are discarded, and
    // only whether the lookup succeeded is returned.
    return manager.getCredentials(manager.loginType(), full, found);
}

} // namespace

// userNameProblem and fullUserName are static and checked row by row. The other tests take one
// SessionSignin through store, proven and forgetUnproven against a CredentialsManager made in that
// test.
class TestSessionSignin : public QObject
{
    Q_OBJECT

private slots:
    void userNameProblem_data();
    void userNameProblem();
    void fullUserName_data();
    void fullUserName();
    void storedForTheSignin_data();
    void storedForTheSignin();
    void newAccountGoesWhenTheSigninFails();
    void provenAccountStays();
    void knownAccountIsNeverForgotten();
    void forgettingWithoutAManager();
};

// An empty problem text means the name is accepted, and the empty name itself is accepted too. A
// name with more than one "@" gets the two-"@" text even when it also ends in "@" (row "two @,
// trailing"), so the count of "@" is checked before the trailing one. "@" alone is a single "@"
// with nothing after it, so it gets the trailing text.
void TestSessionSignin::userNameProblem_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("problem");
    const QString twoAts = QStringLiteral("The user name may contain only one \"@\".");
    const QString trailing = QStringLiteral("Enter the domain after \"@\", or leave out the \"@\".");
    QTest::newRow("plain") << "alice"
                           << "";
    QTest::newRow("with domain") << "alice@demo.tavo"
                                 << "";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("two @") << "a@b@c" << twoAts;
    QTest::newRow("trailing @") << "alice@" << trailing;
    QTest::newRow("only @") << "@" << trailing;
    QTest::newRow("two @, trailing") << "a@b@" << twoAts;
    QTest::newRow("huge, many @") << QString(10000, QLatin1Char('@')) << twoAts;
}

void TestSessionSignin::userNameProblem()
{
    QFETCH(QString, typed);
    QFETCH(QString, problem);
    QCOMPARE(SessionSignin::userNameProblem(typed), problem);
}

// noDomain is true only when no "@" was typed at all. "alice@" gives "alice" but reports a domain
// because an "@" was there. A second "@" cuts the rest, so "a@b@c" becomes "a@b". An empty user
// part and control characters are passed through unchanged.
void TestSessionSignin::fullUserName_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("full");
    QTest::addColumn<bool>("noDomain");
    QTest::newRow("no domain") << "alice"
                               << "alice" << true;
    QTest::newRow("domain") << "alice@demo.tavo"
                            << "alice@demo.tavo" << false;
    QTest::newRow("empty domain") << "alice@"
                                  << "alice" << false;
    QTest::newRow("empty user") << "@demo.tavo"
                                << "@demo.tavo" << false;
    QTest::newRow("a second @ cuts") << "a@b@c"
                                     << "a@b" << false;
    QTest::newRow("control characters stay") << "al\x01ice"
                                             << "al\x01ice" << true;
}

void TestSessionSignin::fullUserName()
{
    QFETCH(QString, typed);
    QFETCH(QString, full);
    QFETCH(bool, noDomain);
    // The flag starts as the opposite of the expected value. The comparison below therefore passes
    // only if fullUserName writes it, not if it leaves it alone.
    bool without = !noDomain;
    QCOMPARE(SessionSignin::fullUserName(typed, &without), full);
    QCOMPARE(without, noDomain);
    // The same name comes back without the flag pointer, so passing the pointer does not change
    // the result.
    QCOMPARE(SessionSignin::fullUserName(typed), full);
}

void TestSessionSignin::storedForTheSignin_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("remember");
    QTest::newRow("remembered") << "carol" << true;
    QTest::newRow("not remembered") << "dave@demo.tavo" << false;
    QTest::newRow("markup in the name") << "<b>eve</b>@demo.tavo" << true;
}

void TestSessionSignin::storedForTheSignin()
{
    QFETCH(QString, typed);
    QFETCH(bool, remember);
    CredentialsManager manager;
    SessionSignin signin;
    // The third argument is left null and the fourth is the server address that comes back from
    // getDmUrl below.
    const UserCredentials made
        = signin.store(manager, typed, QStringLiteral("secret"), nullptr, QStringLiteral("dm.demo.tavo"), remember);
    QVERIFY(listed(manager, typed));
    // The remember argument reaches the manager as its savePassword setting.
    QCOMPARE(manager.savePassword(), remember);
    QString full = SessionSignin::fullUserName(typed);
    CredentialsManager::toFullUri(full);
    QCOMPARE(manager.getLoginUsername(), full);
    const Vyx::Utils::Credentials::CredentialsData data = made.getCredentials(manager.loginType());
    QCOMPARE(data.getPassword(), QStringLiteral("secret"));
    QCOMPARE(data.getDmUrl(), QStringLiteral("dm.demo.tavo"));
}

// forgetUnproven removes the account that this SessionSignin's store added, as long as proven was
// never called.
void TestSessionSignin::newAccountGoesWhenTheSigninFails()
{
    CredentialsManager manager;
    SessionSignin signin;
    signin.store(manager, QStringLiteral("frank"), QStringLiteral("pw"), nullptr, QString(), false);
    QVERIFY(listed(manager, QStringLiteral("frank")));
    signin.forgetUnproven(&manager);
    QVERIFY(!listed(manager, QStringLiteral("frank")));
    // Forgotten once: a second failure has nothing more to take.
    signin.forgetUnproven(&manager);
    QVERIFY(!listed(manager, QStringLiteral("frank")));
}

void TestSessionSignin::provenAccountStays()
{
    CredentialsManager manager;
    SessionSignin signin;
    signin.store(manager, QStringLiteral("grace"), QStringLiteral("pw"), nullptr, QString(), false);
    // proven marks the sign-in as taken by the service, and the forgetUnproven that follows
    // removes nothing.
    signin.proven();
    signin.forgetUnproven(&manager);
    QVERIFY(listed(manager, QStringLiteral("grace")));
}

void TestSessionSignin::knownAccountIsNeverForgotten()
{
    CredentialsManager manager;
    SessionSignin first;
    first.store(manager, QStringLiteral("heidi"), QStringLiteral("pw"), nullptr, QString(), false);
    first.proven();
    // A later sign-in of the same account that fails leaves it listed.
    SessionSignin again;
    // heidi is already listed from the first sign-in when this store runs, so this sign-in did not
    // add the account and forgetUnproven leaves it.
    again.store(manager, QStringLiteral("heidi"), QStringLiteral("wrong"), nullptr, QString(), false);
    again.forgetUnproven(&manager);
    QVERIFY(listed(manager, QStringLiteral("heidi")));
}

// Any forgetUnproven call uses up the pending account, including one given nullptr. After a call
// without a manager, the stored account is kept for good.
void TestSessionSignin::forgettingWithoutAManager()
{
    CredentialsManager manager;
    SessionSignin signin;
    signin.store(manager, QStringLiteral("ivan"), QStringLiteral("pw"), nullptr, QString(), false);
    signin.forgetUnproven(nullptr);
    // The account of that sign-in is no longer the one to forget.
    signin.forgetUnproven(&manager);
    QVERIFY(listed(manager, QStringLiteral("ivan")));
}

// QTEST_MAIN creates the application object, then runs the private slots in order, feeding each
// test the rows of its _data slot.
QTEST_MAIN(TestSessionSignin)
#include "tst_session_signin.moc"
