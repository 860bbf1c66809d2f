// The banner strip's model: one row per service problem, filled from the
// session's sub-sessions, reconnection, history, directory, credentials and
// share enabler, re-translated on a language change.

#include "Models/Banners/error_info_model.h"

#include "Dialogs/message_window.h"

#include "demo_credentials.h"

#include <Vyx/Actions/ActionsProviderFactory.h>
#include <Vyx/Client.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/Search/SearchController.h>
#include <Vyx/Dapi/DapiCredentialsControl.h>
#include <Vyx/Models/Timeline.h>
#include <Vyx/Service/Clock.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Script.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Settings.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTranslator>
#include <QtTest>

#include <climits>
#include <memory>

using Models::ErrorInfoModel;
using Vyx::Sessions::SessionManagerBase;

namespace {

// INT_MIN means "keep the account's expiry days"; makeService applies any other value to the
// account, including 0 and -1.
constexpr int NoDays = INT_MIN;

// Says every text of the banners' context with a marker, as a language
// whose words all differ would.
class MarkingTranslator : public QTranslator
{
public:
    // Only the Models::ErrorInfoModel context is wrapped, so "Calls unavailable" becomes "<<Calls
    // unavailable>>"; other contexts get a null string and keep their source text.
    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override
    {
        Q_UNUSED(disambiguation)
        Q_UNUSED(n)
        if (qstrcmp(context, "Models::ErrorInfoModel") != 0)
            return QString();
        return QStringLiteral("<<") + QString::fromUtf8(sourceText) + QStringLiteral(">>");
    }
    // Claims content, since an unloaded QTranslator reports itself empty.
    bool isEmpty() const override { return false; }
};

// Turns the table's variant list into ints for comparison with kinds(), so {1, 2} becomes
// QList<int>{1, 2}.
QList<int> kindsOf(const QVariantList& list)
{
    QList<int> kinds;
    for (const QVariant& v : list)
        kinds.append(v.toInt());
    return kinds;
}

} // namespace

// Each test signs a demo user into an in-process service and builds a fresh model over the session
// through signIn or makeModel. It then raises problems with service script lines or direct calls
// and reads kinds() and the rows' roles. init clears the stored dismissal time first, and cleanup
// tears everything down.
class TestErrorInfoModel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void bannerKinds_data();
    void bannerKinds();
    void rolesAndRoleNames();
    void hostileIndexesAreIgnored_data();
    void hostileIndexesAreIgnored();
    void addingAKindTwiceLeavesOneRow();
    void reconnectionSequence();
    void noSynchronisationOutsideTheOpenState();
    void passwordExpiryIgnoreAndMore();
    void passwordExpiryDismissalTime_data();
    void passwordExpiryDismissalTime();
    void moreTwiceRaisesTheOneWindow();
    void desktopShare_data();
    void desktopShare();
    void historyFetchFailureAndRecovery();
    void directoryLoginFailureAndRecovery();
    void languageChangeRefillsEveryRow();
    void communicationLimit_data();
    void communicationLimit();

private:
    // Signs `user` in with the account's configuration values replaced by
    // `values` and, when `days` is not NoDays, the password expiring in
    // `days`; makes the model over the session (registered as its
    // error-info handler) and runs its first synchronisation.
    SessionManagerBase* signIn(const QString& user, const QVariantMap& values = {}, int expiryDays = NoDays);
    void makeService(const QString& user, const QVariantMap& values, int expiryDays);
    void makeModel(SessionManagerBase* session);
    void run(const QString& line);
    // Runs the scheduler until nothing is queued, so sign-in and script effects have reached the
    // model before the next check.
    void settle() { m_Service->scheduler()->runUntilIdle(); }

    // These are made per test and deleted in cleanup, so each test starts from null pointers.
    Vyx::Service::ManualClock* m_Clock = nullptr;
    Vyx::Service::Service* m_Service = nullptr;
    Vyx::Client* m_Client = nullptr;
    Vyx::Actions::WebcollabEnabler* m_Enabler = nullptr;
    ErrorInfoModel* m_Model = nullptr;
    std::unique_ptr<QAbstractItemModelTester> m_Tester;
};

// The expiry notice's dismissal time is kept in user settings across tests; without removing it,
// one test's infoIgnored would hide the expiry row in the next.
void TestErrorInfoModel::init()
{
    Vyx::Settings(Vyx::Settings::User)
        .remove(QLatin1String(Vyx::Dapi::DapiCredentialsControl::NotificationCancelledKey));
}

// The tester goes first because it watches the model; the rest are deleted in reverse order of
// creation and reset to null.
void TestErrorInfoModel::cleanup()
{
    m_Tester.reset();
    delete m_Model;
    m_Model = nullptr;
    delete m_Enabler;
    m_Enabler = nullptr;
    delete m_Client;
    m_Client = nullptr;
    delete m_Service;
    m_Service = nullptr;
    delete m_Clock;
    m_Clock = nullptr;
}

void TestErrorInfoModel::makeService(const QString& user, const QVariantMap& values, int expiryDays)
{
    // Only accounts whose user part before '@' equals user are changed; keys in values are config
    // ids as strings, so "442" is stored under 442.
    Vyx::Service::DemoData data = Vyx::Service::DemoData::builtIn();
    for (Vyx::Service::Account& account : data.accounts) {
        if (account.user.section(QLatin1Char('@'), 0, 0) != user)
            continue;
        for (auto it = values.begin(); it != values.end(); ++it)
            account.configuration.insert(it.key().toInt(), it.value());
        if (expiryDays != NoDays)
            account.passwordExpiryDays = expiryDays;
    }
    m_Clock = new Vyx::Service::ManualClock(nullptr);
    // The service runs on the test's ManualClock with immediate timing, and the client is built
    // over this service.
    m_Service = new Vyx::Service::Service(data, Vyx::Service::Timing::immediate(), nullptr, m_Clock);
    m_Client = new Vyx::Client(nullptr, nullptr, QString(), m_Service);
}

void TestErrorInfoModel::makeModel(SessionManagerBase* session)
{
    // The model gets an enabler made here, so desktopShare can set its failure flags directly.
    m_Enabler = new Vyx::Actions::WebcollabEnabler(nullptr);
    m_Model = new ErrorInfoModel(session, m_Enabler, Utils::WindowContext(), nullptr);
    m_Tester
        = std::make_unique<QAbstractItemModelTester>(m_Model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The model is registered as the session's error-info handler before the first
    // synchronisation, so later session reports reach it.
    session->setErrorInfoHandler(m_Model);
    m_Model->updateSessionStatuses();
}

SessionManagerBase* TestErrorInfoModel::signIn(const QString& user, const QVariantMap& values, int expiryDays)
{
    makeService(user, values, expiryDays);
    // Any failure returns nullptr for the caller's QVERIFY; the model is made only over a
    // signed-in session.
    if (!m_Client->signin(TestSupport::credentialsFor(user), nullptr, QStringLiteral("demo.tavo"), nullptr))
        return nullptr;
    settle();
    SessionManagerBase* session = m_Client->currentSession();
    if (!session || !session->isSignedIn())
        return nullptr;
    makeModel(session);
    return session;
}

void TestErrorInfoModel::run(const QString& line)
{
    // Each line runs through a new Script on the service. A failing line is reported with the
    // script's error, and settle lets the line's effects land before the caller checks.
    Vyx::Service::Script script(m_Service);
    QString error;
    QVERIFY2(script.run(line, nullptr, &error), qPrintable(line + QStringLiteral(": ") + error));
    settle();
}

// Each row gives the user, config overrides, expiry days and script lines. It then gives the
// expected kinds in order and the first row's title, status tip and allowIgnore.
void TestErrorInfoModel::bannerKinds_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QVariantMap>("values");
    QTest::addColumn<int>("expiryDays");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QVariantList>("kinds");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("allowIgnore");

    const QVariantMap none;
    const QString noText;
    QTest::newRow("nothing wrong") << "alice" << none << NoDays << QStringList() << QVariantList() << noText << noText
                                   << false;
    // sip reconnecting and initializing both give kind 1; a later connected line removes it.
    QTest::newRow("calls unavailable")
        << "alice" << none << NoDays << QStringList{"subsession sip reconnecting"} << QVariantList{1}
        << "Calls unavailable"
        << "Calling is unavailable. Please check your network connection and ensure that SIP is allowed." << false;
    QTest::newRow("calls while registering")
        << "alice" << none << NoDays << QStringList{"subsession sip initializing"} << QVariantList{1}
        << "Calls unavailable"
        << "Calling is unavailable. Please check your network connection and ensure that SIP is allowed." << false;
    QTest::newRow("calls recover") << "alice" << none << NoDays
                                   << QStringList{"subsession sip reconnecting", "subsession sip connected"}
                                   << QVariantList() << noText << noText << false;
    QTest::newRow("chat unavailable")
        << "alice" << none << NoDays << QStringList{"subsession xmpp disconnecting"} << QVariantList{2}
        << "Chat unavailable"
        << "Chat is unavailable. Please check your network connection and ensure that XMPP is allowed." << false;
    // Unlike disconnecting, an idle xmpp sub-session gives no row.
    QTest::newRow("chat idle") << "alice" << none << NoDays << QStringList{"subsession xmpp idle"} << QVariantList()
                               << noText << noText << false;
    // Two problems give kinds 1 and 2 in that order, and the first row shows the calls texts.
    QTest::newRow("chat and calls, chat first")
        << "alice" << none << NoDays << QStringList{"subsession sip reconnecting", "subsession xmpp reconnecting"}
        << QVariantList{1, 2} << "Calls unavailable"
        << "Calling is unavailable. Please check your network connection and ensure that SIP is allowed." << false;
    // For dapi the banner depends on 199 and 398: 199 on gives the events title, 398 alone gives
    // the calling-from-phone title, and neither gives no row.
    QTest::newRow("web services, 199")
        << "alice" << QVariantMap{{"199", true}, {"398", false}} << NoDays
        << QStringList{"subsession dapi reconnecting"} << QVariantList{3} << "Some events are unavailable"
        << "Call settings and calling from phone is unavailable. Please check your network connection." << false;
    QTest::newRow("web services, 398")
        << "alice" << QVariantMap{{"199", false}, {"398", true}} << NoDays
        << QStringList{"subsession dapi reconnecting"} << QVariantList{3} << "Calling from phone unavailable"
        << "Calling from phone is unavailable. Please check your network connection and ensure that your account is "
           "properly provisioned."
        << false;
    QTest::newRow("web services, neither 199 nor 398")
        << "alice" << QVariantMap{{"199", false}, {"398", false}} << NoDays
        << QStringList{"subsession dapi reconnecting"} << QVariantList() << noText << noText << false;
    // 166 on with 165 off gives kind 10 right after sign-in, with no script line; 165 on removes
    // it.
    QTest::newRow("emergency calls") << "alice" << QVariantMap{{"166", true}, {"165", false}} << NoDays << QStringList()
                                     << QVariantList{10} << "Emergency calls unavailable"
                                     << "Emergency calls are not supported. Please use another phone." << false;
    QTest::newRow("emergency calls supported") << "alice" << QVariantMap{{"166", true}, {"165", true}} << NoDays
                                               << QStringList() << QVariantList() << noText << noText << false;
    // outlook off raises kind 9, and the next row shows outlook on removing it.
    QTest::newRow("outlook missing")
        << "alice" << none << NoDays << QStringList{"outlook off"} << QVariantList{9} << "Outlook not detected"
        << "There was an error locating Microsoft Outlook on your system. If you have Outlook installed, please "
           "exit and restart your client. If you do not have Outlook installed, you can disable Outlook features "
           "via Preferences."
        << false;
    QTest::newRow("outlook back") << "alice" << none << NoDays << QStringList{"outlook off", "outlook on"}
                                  << QVariantList() << noText << noText << false;
    // With 442 at 5, 3 and 5 days left show kind 13 and 6 days does not; with 442 at 0, 0 days
    // shows. The expiry row's status tip is a single space, and of these rows it alone allows
    // ignoring.
    QTest::newRow("password expires in 3 days, 442 at 5")
        << "bob" << QVariantMap{{"442", 5}} << 3 << QStringList() << QVariantList{13} << "Password expires soon"
        << " " << true;
    QTest::newRow("password expires in 5 days, 442 at 5")
        << "bob" << QVariantMap{{"442", 5}} << 5 << QStringList() << QVariantList{13} << "Password expires soon"
        << " " << true;
    QTest::newRow("password expires in 6 days, 442 at 5")
        << "bob" << QVariantMap{{"442", 5}} << 6 << QStringList() << QVariantList() << noText << noText << false;
    QTest::newRow("password expires today, 442 at 0")
        << "bob" << QVariantMap{{"442", 0}} << 0 << QStringList() << QVariantList{13} << "Password expires soon"
        << " " << true;
    // The built-in data for this account already shows the expiry row without overrides.
    QTest::newRow("bob's demo account") << "bob" << none << NoDays << QStringList() << QVariantList{13}
                                        << "Password expires soon"
                                        << " " << true;
}

void TestErrorInfoModel::bannerKinds()
{
    QFETCH(QString, user);
    QFETCH(QVariantMap, values);
    QFETCH(int, expiryDays);
    QFETCH(QStringList, lines);
    QFETCH(QVariantList, kinds);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(bool, allowIgnore);

    QVERIFY(signIn(user, values, expiryDays));
    for (const QString& line : lines)
        run(line);
    QCOMPARE(m_Model->kinds(), kindsOf(kinds));
    // Only the first row's texts are checked; kinds() gives the full order.
    if (kinds.isEmpty())
        return;
    const QModelIndex first = m_Model->index(0);
    QCOMPARE(first.data(Qt::DisplayRole).toString(), title);
    QCOMPARE(first.data(Qt::StatusTipRole).toString(), text);
    QCOMPARE(first.data(369).toBool(), allowIgnore);
}

// Role names keep 0 as display and 4 as statusTip and add allowIgnore at 369, delivered as a bool.
// Other roles, the root index and a row past the end give invalid variants.
void TestErrorInfoModel::rolesAndRoleNames()
{
    QVERIFY(signIn(QStringLiteral("bob")));
    QCOMPARE(m_Model->kinds(), QList<int>{13});
    const QHash<int, QByteArray> names = m_Model->roleNames();
    QCOMPARE(names.value(0), QByteArray("display"));
    QCOMPARE(names.value(4), QByteArray("statusTip"));
    QCOMPARE(names.value(369), QByteArray("allowIgnore"));
    const QModelIndex row = m_Model->index(0);
    QCOMPARE(row.data(369).type(), QVariant::Bool);
    QVERIFY(!row.data(Qt::ToolTipRole).isValid());
    QVERIFY(!row.data(370).isValid());
    QVERIFY(!m_Model->data(QModelIndex(), Qt::DisplayRole).isValid());
    QVERIFY(!m_Model->data(m_Model->index(5), Qt::DisplayRole).isValid());
}

// Index 0 is a real row here but of kind 1, which ignoring must leave alone; the other indexes lie
// outside the two rows.
void TestErrorInfoModel::hostileIndexesAreIgnored_data()
{
    QTest::addColumn<int>("idx");
    QTest::newRow("negative") << -1;
    QTest::newRow("past the end") << 2;
    QTest::newRow("huge") << INT_MAX;
    QTest::newRow("most negative") << INT_MIN;
    QTest::newRow("a row of another kind") << 0;
}

void TestErrorInfoModel::hostileIndexesAreIgnored()
{
    QFETCH(int, idx);
    // 442 at 7 with 5 days left keeps the expiry row, and the sip line adds kind 1 before it.
    QVERIFY(signIn(QStringLiteral("bob"), {{"442", 7}}, 5));
    run(QStringLiteral("subsession sip reconnecting"));
    // Every synchronisation makes the expiry row anew, at the end.
    QCOMPARE(m_Model->kinds(), (QList<int>{1, 13}));
    QSignalSpy ignored(m_Model, &ErrorInfoModel::pwdExpiryNotifyIgnored);
    QSignalSpy update(m_Model, &ErrorInfoModel::credentialUpdateSelected);
    // Neither call may change the rows, emit the ignore or update signal, or open a window for
    // these indexes.
    m_Model->infoIgnored(idx);
    // showExtendedInfo(0) is skipped, since row 0 is a real kind-1 row whose window would open.
    if (idx != 0)
        m_Model->showExtendedInfo(idx);
    QCOMPARE(m_Model->kinds(), (QList<int>{1, 13}));
    QCOMPARE(ignored.count(), 0);
    QCOMPARE(update.count(), 0);
    // No visible top-level widget may carry the errorInfoWindow object name that the explanation
    // window uses.
    const QList<QWidget*> windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows)
        QVERIFY(!(w->objectName() == QLatin1String("errorInfoWindow") && w->isVisible()));
}

// A repeated problem keeps one row per kind: reconnecting then initializing gives one kind 2, and
// read-only on twice gives one kind 11. Turning read-only off removes only 11.
void TestErrorInfoModel::addingAKindTwiceLeavesOneRow()
{
    QVERIFY(signIn(QStringLiteral("alice")));
    run(QStringLiteral("subsession xmpp reconnecting"));
    run(QStringLiteral("subsession xmpp initializing"));
    run(QStringLiteral("contacts-read-only on"));
    run(QStringLiteral("contacts-read-only on"));
    QCOMPARE(m_Model->kinds(), (QList<int>{2, 11}));
    QCOMPARE(m_Model->index(1).data().toString(), QStringLiteral("Contact list version mismatch"));
    run(QStringLiteral("contacts-read-only off"));
    QCOMPARE(m_Model->kinds(), QList<int>{2});
}

// Network loss appends kind 0 and drops kind 1 while 4 and 11 stay. The session still reports
// SignedIn, so a synchronisation clears 4 and keeps 0 and 11. The end of reconnection then removes
// 0.
void TestErrorInfoModel::reconnectionSequence()
{
    SessionManagerBase* session = signIn(QStringLiteral("alice"));
    QVERIFY(session);
    run(QStringLiteral("subsession sip reconnecting"));
    // history-fail fetch makes the next fetchCallLogs fail, which raises kind 4.
    run(QStringLiteral("history-fail fetch"));
    session->dapiCallHistoryController()->fetchCallLogs();
    settle();
    run(QStringLiteral("contacts-read-only on"));
    // The sip problem, history failure and read-only flag give three rows in kind order.
    QCOMPARE(m_Model->kinds(), (QList<int>{1, 4, 11}));

    m_Model->reconnectionStateChanged(session, true);
    QCOMPARE(m_Model->kinds(), (QList<int>{4, 11, 0}));
    QCOMPARE(m_Model->index(2).data().toString(), QStringLiteral("Network connection lost"));
    QCOMPARE(m_Model->index(2).data(Qt::StatusTipRole).toString(),
             QStringLiteral("All network based features are unavailable. Please check your network connection."));

    QCOMPARE(session->getState(), SessionManagerBase::SignedIn);
    m_Model->updateSessionStatuses();
    QCOMPARE(m_Model->kinds(), (QList<int>{11, 0}));

    m_Model->reconnectionStateChanged(session, false);
    QCOMPARE(m_Model->kinds(), QList<int>{11});
}

// Sign-in is held at ConnectingDapi so the model is made over a session that is not open; 166 on
// makes kind 10 appear once a synchronisation runs.
void TestErrorInfoModel::noSynchronisationOutsideTheOpenState()
{
    makeService(QStringLiteral("alice"), {{"166", true}}, NoDays);
    Vyx::Service::Script script(m_Service);
    script.holdSigninAt(SessionManagerBase::ConnectingDapi);
    QVERIFY(m_Client->signin(TestSupport::credentialsFor(QStringLiteral("alice")), nullptr, QStringLiteral("demo.tavo"),
                             nullptr));
    settle();
    SessionManagerBase* session = m_Client->currentSession();
    QVERIFY(session);
    QCOMPARE(session->getState(), SessionManagerBase::ConnectingDapi);
    makeModel(session);
    // Not open yet: no synchronisation, whatever is wanted.
    QCOMPARE(m_Model->kinds(), QList<int>());
    // Told before the session is open (the service cannot say it yet).
    m_Model->contactsReadOnlyChanged(true);
    m_Model->updateSessionStatuses();
    QCOMPARE(m_Model->kinds(), QList<int>{11});

    script.releaseSignin();
    settle();
    QCOMPARE(session->getState(), SessionManagerBase::SignedIn);
    m_Model->updateSessionStatuses();
    // Once released and SignedIn, the update adds kind 10 after the earlier 11.
    QCOMPARE(m_Model->kinds(), (QList<int>{11, 10}));
}

// The expiry row's more action emits credentialUpdateSelected and makes the credentials control
// emit credentialsUpdateNeeded, both with 3, and opens no popup. Ignoring the row removes it and
// stores the time.
void TestErrorInfoModel::passwordExpiryIgnoreAndMore()
{
    SessionManagerBase* session = signIn(QStringLiteral("bob"), {{"442", 5}}, 3);
    QVERIFY(session);
    QCOMPARE(m_Model->kinds(), QList<int>{13});
    QSignalSpy update(m_Model, &ErrorInfoModel::credentialUpdateSelected);
    QSignalSpy asked(session->credentialsControl(), &Vyx::Dapi::DapiCredentialsControl::credentialsUpdateNeeded);
    m_Model->showExtendedInfo(0);
    QCOMPARE(update.count(), 1);
    QCOMPARE(update.first().first().toInt(), 3);
    QCOMPARE(asked.count(), 1);
    QCOMPARE(asked.first().first().toInt(), 3);
    // No explanation window for the expiry row.
    QVERIFY(!m_Model->popupAt(0));

    QSignalSpy ignored(m_Model, &ErrorInfoModel::pwdExpiryNotifyIgnored);
    // The stored dismissal time must be at or after this moment, read before the call.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    m_Model->infoIgnored(0);
    QCOMPARE(m_Model->kinds(), QList<int>());
    QCOMPARE(ignored.count(), 1);
    const qint64 stored = Vyx::Settings(Vyx::Settings::User)
                              .value(QLatin1String(Vyx::Dapi::DapiCredentialsControl::NotificationCancelledKey))
                              .toLongLong();
    QVERIFY(stored >= before);
    // Dismissed today: the next notice waits a day.
    session->credentialsControl()->setDaysToPasswordExpiry(2);
    QCOMPARE(m_Model->kinds(), QList<int>());

    // An expired password.
    Vyx::Settings(Vyx::Settings::User)
        .remove(QLatin1String(Vyx::Dapi::DapiCredentialsControl::NotificationCancelledKey));
    session->credentialsControl()->setDaysToPasswordExpiry(-1);
    // With the dismissal removed, -1 days brings kind 13 back with the expired title.
    QCOMPARE(m_Model->kinds(), QList<int>{13});
    QCOMPARE(m_Model->index(0).data().toString(), QStringLiteral("Password has expired"));
    // A changed password takes the row away.
    emit session->credentialsControl()->passwordChangeResult(false, {});
    // A failed change keeps the row.
    QCOMPARE(m_Model->kinds(), QList<int>{13});
    emit session->credentialsControl()->passwordChangeResult(true, {});
    QCOMPARE(m_Model->kinds(), QList<int>());
}

// The stored dismissal time relative to now decides the row. Within the past day, or up to an hour
// ahead, hides it; more than a day ago, or more than a day ahead, shows it.
void TestErrorInfoModel::passwordExpiryDismissalTime_data()
{
    QTest::addColumn<qint64>("offsetMs");
    QTest::addColumn<bool>("shown");
    // One day is 86,400,000 ms, and the 60000 ms offsets put rows one minute on either side of it.
    const qint64 day = 24LL * 3600 * 1000;
    QTest::newRow("an hour ago") << -3600LL * 1000 << false;
    QTest::newRow("just under a day ago") << -day + 60000 << false;
    QTest::newRow("a day and a minute ago") << -day - 60000 << true;
    QTest::newRow("a week ago") << -7 * day << true;
    // A time more than a day in the future counts like an old one, so the row shows.
    QTest::newRow("a day ahead (clock turned back)") << day + 60000 << true;
    QTest::newRow("an hour ahead") << 3600LL * 1000 << false;
}

void TestErrorInfoModel::passwordExpiryDismissalTime()
{
    QFETCH(qint64, offsetMs);
    QFETCH(bool, shown);
    // The time is stored before sign-in so the first synchronisation already reads it.
    Vyx::Settings(Vyx::Settings::User)
        .setValue(QLatin1String(Vyx::Dapi::DapiCredentialsControl::NotificationCancelledKey),
                  QDateTime::currentMSecsSinceEpoch() + offsetMs);
    QVERIFY(signIn(QStringLiteral("bob"), {{"442", 5}}, 3));
    QCOMPARE(m_Model->kinds(), shown ? QList<int>{13} : QList<int>());
}

// Each row has one MessageWindow kept by the model. Asking again after hiding shows the same
// widget, so only one errorInfoWindow exists, and it closes when its row goes.
void TestErrorInfoModel::moreTwiceRaisesTheOneWindow()
{
    QVERIFY(signIn(QStringLiteral("alice")));
    run(QStringLiteral("subsession xmpp reconnecting"));
    QCOMPARE(m_Model->kinds(), QList<int>{2});
    m_Model->showExtendedInfo(0);
    QPointer<QWidget> window = m_Model->popupAt(0);
    QVERIFY(window);
    // QTRY_VERIFY processes events until the window shows or the timeout ends.
    QTRY_VERIFY(window->isVisible());
    auto* box = qobject_cast<Dialogs::MessageWindow*>(window.data());
    QVERIFY(box);
    QCOMPARE(box->text(), QStringLiteral("Chat is unavailable. Please check your network connection and ensure that "
                                         "XMPP is allowed."));
    QCOMPARE(box->iconType(), 9);
    QCOMPARE(box->buttonBox()->standardButtons(), QDialogButtonBox::StandardButtons(QDialogButtonBox::Ok));
    window->hide();
    m_Model->showExtendedInfo(0);
    QCOMPARE(m_Model->popupAt(0), window.data());
    QTRY_VERIFY(window->isVisible());
    int open = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        open += w->objectName() == QLatin1String("errorInfoWindow") ? 1 : 0;
    QCOMPARE(open, 1);
    // The row goes: so does its window.
    run(QStringLiteral("subsession xmpp connected"));
    QCOMPARE(m_Model->kinds(), QList<int>());
    QTRY_VERIFY(!window || !window->isVisible());
}

// For credential errors, 310 decides whether the text adds the Preferences hint and whether Cancel
// joins Ok; a connection failure has its own text and Ok only.
void TestErrorInfoModel::desktopShare_data()
{
    QTest::addColumn<bool>("value310");
    QTest::addColumn<bool>("connectionFailed");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("offersPreferences");

    QTest::newRow("credentials, 310 false")
        << false << false << "Desktop share credential error"
        << "Your Desktop Share credentials seem to be unavailable or invalid. You can update your credentials from "
           "the Preferences."
        << true;
    QTest::newRow("credentials, 310 true")
        << true << false << "Desktop share credential error"
        << "Your Desktop Share credentials seem to be unavailable or invalid." << false;
    QTest::newRow("connection failed")
        << false << true << "Desktop share unavailable"
        << "Unable to start desktop share. Please try again later. If the problem persists, please contact your "
           "service provider."
        << false;
}

void TestErrorInfoModel::desktopShare()
{
    QFETCH(bool, value310);
    QFETCH(bool, connectionFailed);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(bool, offersPreferences);

    QVERIFY(signIn(QStringLiteral("alice"), {{"310", value310}}));
    // The enabler's flags raise kind 7 at once, with no script line.
    if (connectionFailed)
        m_Enabler->setConnectionFailed(true);
    else
        m_Enabler->setAuthorizationFailed(true);
    QCOMPARE(m_Model->kinds(), QList<int>{7});
    QCOMPARE(m_Model->index(0).data().toString(), title);
    QCOMPARE(m_Model->index(0).data(Qt::StatusTipRole).toString(), text);

    QSignalSpy preferences(m_Model, &ErrorInfoModel::preferenceActivated);
    m_Model->showExtendedInfo(0);
    auto* box = qobject_cast<Dialogs::MessageWindow*>(m_Model->popupAt(0));
    QVERIFY(box);
    QTRY_VERIFY(box->isVisible());
    const QDialogButtonBox::StandardButtons expected
        = offersPreferences ? QDialogButtonBox::Ok | QDialogButtonBox::Cancel : QDialogButtonBox::Ok;
    QCOMPARE(box->buttonBox()->standardButtons(), expected);
    // Ok emits preferenceActivated with 3 only when the window also offers Cancel.
    QTest::mouseClick(box->buttonBox()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    QCOMPARE(preferences.count(), offersPreferences ? 1 : 0);
    if (offersPreferences)
        QCOMPARE(preferences.first().first().toInt(), 3);

    // Clearing both flags removes the row.
    m_Enabler->setConnectionFailed(false);
    m_Enabler->setAuthorizationFailed(false);
    QCOMPARE(m_Model->kinds(), QList<int>());
}

// history-fail fetch makes the next fetch raise kind 4; after history-fail none, a successful
// fetch removes it.
void TestErrorInfoModel::historyFetchFailureAndRecovery()
{
    SessionManagerBase* session = signIn(QStringLiteral("alice"));
    QVERIFY(session);
    run(QStringLiteral("history-fail fetch"));
    session->dapiCallHistoryController()->fetchCallLogs();
    settle();
    QCOMPARE(m_Model->kinds(), QList<int>{4});
    QCOMPARE(m_Model->index(0).data().toString(), QStringLiteral("Error retrieving history"));
    QCOMPARE(m_Model->index(0).data(Qt::StatusTipRole).toString(),
             QStringLiteral("Unable to retrieve updated call logs. Please check your network connection."));
    run(QStringLiteral("history-fail none"));
    session->dapiCallHistoryController()->fetchCallLogs();
    settle();
    QCOMPARE(m_Model->kinds(), QList<int>());
}

// A 401 from directory 1 raises nothing, while from type 7 it raises kind 8 and marks the LDAP
// sign-in as failed. The row's texts are fixed, so the markup in the refusal reaches neither of
// them.
void TestErrorInfoModel::directoryLoginFailureAndRecovery()
{
    SessionManagerBase* session = signIn(QStringLiteral("alice"));
    QVERIFY(session);
    auto* search = session->searchController();
    QVERIFY(search);
    // The corporate directory (type 7).
    const int type = 7;
    QVERIFY(search->isSearchEnabled(type));
    // A refusal of another directory says nothing of these credentials.
    run(QStringLiteral("search-fail 1 401 \"refused\""));
    QVERIFY(search->startSearch(1, Vyx::Controllers::Search::ContactSearchData(QStringLiteral("a"), 0xffffffffu)));
    // The scheduler is moved forward a minute so the delayed answer arrives.
    m_Service->scheduler()->advance(60000);
    QCOMPARE(m_Model->kinds(), QList<int>());
    run(QStringLiteral("search-fail %1 401 \"<b>refused</b>\"").arg(type));
    QVERIFY(search->startSearch(type, Vyx::Controllers::Search::ContactSearchData(QStringLiteral("a"), 0xffffffffu)));
    // The directory answers after its delay.
    m_Service->scheduler()->advance(60000);
    QCOMPARE(m_Model->kinds(), QList<int>{8});
    QCOMPARE(m_Model->index(0).data().toString(), QStringLiteral("Corporate Directory (LDAP) Error"));
    QCOMPARE(m_Model->index(0).data(Qt::StatusTipRole).toString(),
             QStringLiteral("Your LDAP credentials seem to be unavailable or invalid. You can update your credentials "
                            "from the Preferences."));
    bool failed = false;
    // isLdapAuthenticated returns false and sets failed through its reference argument.
    QVERIFY(!session->isLdapAuthenticated(failed));
    QVERIFY(failed);
    // A synchronisation keeps the row.
    run(QStringLiteral("subsession sip connected"));
    m_Model->updateSessionStatuses();
    QCOMPARE(m_Model->kinds(), QList<int>{8});

    // A third search on type 7 clears the row.
    QVERIFY(search->startSearch(type, Vyx::Controllers::Search::ContactSearchData(QStringLiteral("a"), 0xffffffffu)));
    m_Service->scheduler()->advance(60000);
    QCOMPARE(m_Model->kinds(), QList<int>());
}

// Installing the translator refills every row: two rows give two dataChanged signals, with titles
// and status tips both marked. Removing the translator brings the source texts back.
void TestErrorInfoModel::languageChangeRefillsEveryRow()
{
    QVERIFY(signIn(QStringLiteral("bob"), {{"442", 7}}, 5));
    run(QStringLiteral("subsession sip reconnecting"));
    QCOMPARE(m_Model->kinds(), (QList<int>{1, 13}));
    QSignalSpy changed(m_Model, &QAbstractItemModel::dataChanged);
    MarkingTranslator translator;
    QVERIFY(QCoreApplication::installTranslator(&translator));
    // QTRY_COMPARE processes events until both notices have arrived.
    QTRY_COMPARE(changed.count(), 2);
    QCOMPARE(m_Model->index(1).data().toString(), QStringLiteral("<<Password expires soon>>"));
    QCOMPARE(m_Model->index(0).data().toString(), QStringLiteral("<<Calls unavailable>>"));
    QCOMPARE(m_Model->index(0).data(Qt::StatusTipRole).toString(),
             QStringLiteral("<<Calling is unavailable. Please check your network connection and ensure that SIP is "
                            "allowed.>>"));
    QCoreApplication::removeTranslator(&translator);
    QTRY_COMPARE(m_Model->index(0).data().toString(), QStringLiteral("Calls unavailable"));
}

// The banner shows exactly when the open chats reach the limit: one of one and two of two show it,
// while one of two and any row with a chat closed again do not.
void TestErrorInfoModel::communicationLimit_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("chats");
    QTest::addColumn<int>("closed");
    QTest::addColumn<bool>("banner");

    QTest::newRow("limit 1, one chat") << 1 << 1 << 0 << true;
    QTest::newRow("limit 2, one chat") << 2 << 1 << 0 << false;
    QTest::newRow("limit 2, two chats") << 2 << 2 << 0 << true;
    QTest::newRow("limit 1, one chat closed again") << 1 << 1 << 1 << false;
    QTest::newRow("limit 2, two chats, one closed") << 2 << 2 << 1 << false;
}

// Kind 12: while no new communication may start, the banner says so; it
// goes once a window is closed.
void TestErrorInfoModel::communicationLimit()
{
    QFETCH(int, limit);
    QFETCH(int, chats);
    QFETCH(int, closed);
    QFETCH(bool, banner);

    SessionManagerBase* session = signIn(QStringLiteral("alice"));
    QVERIFY(session);
    Vyx::Controllers::CommsSessionController* comms = session->commsSessionController();
    QVERIFY(comms);
    // The watcher holds the limit, and wiring its enabledChanged to the model is how the model
    // hears of a change.
    Vyx::Actions::CommsSessionWatcherEnabler watcher(session);
    watcher.setLimit(limit);
    connect(&watcher, &Vyx::Actions::CommsSessionWatcherEnabler::enabledChanged, m_Model,
            &ErrorInfoModel::allowedToStartNewCommsSessionChanged);

    // Two peers cover the most chats any row opens.
    const QStringList peers{QStringLiteral("sip:bob@demo.tavo"), QStringLiteral("sip:carol@demo.tavo")};
    for (int i = 0; i < chats; ++i) {
        comms->createChat(peers.at(i), QStringLiteral("Hello"));
        settle();
    }
    QCOMPARE(comms->getSessions().size(), chats);
    for (int i = 0; i < closed; ++i) {
        // The first session is closed each time, and settle lets the close reach the watcher and
        // the model.
        comms->closeSession(comms->getSessions().constFirst());
        settle();
    }
    QCOMPARE(comms->getSessions().size(), chats - closed);

    QCOMPARE(m_Model->kinds().contains(ErrorInfoModel::CommunicationLimit), banner);
    if (!banner)
        return;
    // The row is found through its position in kinds(), since other rows may come before it.
    const QModelIndex row = m_Model->index(m_Model->kinds().indexOf(ErrorInfoModel::CommunicationLimit));
    QCOMPARE(row.data(Qt::DisplayRole).toString(), QStringLiteral("No new communications allowed"));
    QCOMPARE(row.data(Qt::StatusTipRole).toString(),
             QStringLiteral("The maximum amount of communication windows has been reached. Please close some to "
                            "open new ones."));
    // The limit banner cannot be ignored.
    QCOMPARE(row.data(ErrorInfoModel::AllowIgnoreRole).toBool(), false);
}

QTEST_MAIN(TestErrorInfoModel)
#include "tst_error_info_model.moc"
