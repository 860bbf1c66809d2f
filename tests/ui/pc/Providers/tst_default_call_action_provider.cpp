/*
 * Checks the provider of the default call action: which of Call (4), Call from Phone (5) and Video
 * Call (6) it offers and selects for a signed-in account, how the stored setting picks among them,
 * when a menu exists and writes the setting, and how choosing, retranslating and deleting behave.
 * Before each row, init makes a fresh demo service and clears the setting; signInAlice applies
 * configure lines for alice before signing her in, and cleanup signs out and deletes the client
 * before the service. RefusingFactory lets a row make chosen actions unavailable.
 */
#include "Providers/default_call_action_provider.h"

#include "demo_credentials.h"
#include "log_capture.h"

#include <Vyx/Actions/ActionsProviderFactory.h>
#include <Vyx/Actions/Provider.h>
#include <Vyx/Client.h>
#include <Vyx/Service/Clock.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Script.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Settings.h>

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QtTest>

using Providers::DefaultCallActionProvider;
using Vyx::Actions::Action;

namespace {

// The user setting the provider reads in initialize and writes when its menu is shown or an entry
// chosen; init removes it so each row starts with nothing stored.
const QString Key = QStringLiteral("settings/defaultCallAction");

// A factory whose providers refuse some actions, as the core library does
// for what the session cannot do.
class RefusingFactory : public Vyx::Actions::ActionsProviderFactory
{
public:
    RefusingFactory(Vyx::Sessions::SessionManagerBase* session, QList<Action::Id> refused)
        : ActionsProviderFactory(session, session->contactsManager(), nullptr)
        , m_Refused(refused)
    {}

    // Builds the provider as the core factory does, then registers this factory as enabler with
    // false for each refused id; in the rows a refused id drops out of the choices, e.g. refusing
    // 6 leaves Call alone and no menu.
    Vyx::Actions::Provider* createActionsProvider(QObject* parent, bool connectActions) override
    {
        Vyx::Actions::Provider* provider = ActionsProviderFactory::createActionsProvider(parent, connectActions);
        for (Action::Id id : m_Refused)
            provider->registerActionEnabler(id, this, false);
        return provider;
    }

private:
    QList<Action::Id> m_Refused;
};

// Appends "*" to checked entries, so {"Call*", "Video Call"} means two entries with Call checked.
QStringList menuTexts(const QMenu* menu)
{
    QStringList texts;
    for (const QAction* action : menu->actions())
        texts << action->text() + (action->isChecked() ? QStringLiteral("*") : QString());
    return texts;
}

} // namespace

class TestDefaultCallActionProvider : public QObject
{
    Q_OBJECT

private slots:
    // init runs before every data row, so each row gets its own clock and service.
    void init()
    {
        m_Clock = new Vyx::Service::ManualClock(this);
        m_Service = new Vyx::Service::Service(Vyx::Service::DemoData::builtIn(), Vyx::Service::Timing::immediate(),
                                              this, m_Clock);
        Vyx::Settings(Vyx::Settings::User).remove(Key);
    }
    void cleanup()
    {
        // m_Client stays null when signInAlice fails before creating it; the client is signed out
        // and deleted before the service it was given.
        if (m_Client)
            m_Client->signout();
        delete m_Client;
        m_Client = nullptr;
        delete m_Service;
        m_Service = nullptr;
    }

    void choicesByWhatTheAccountCanPlace_data();
    void choicesByWhatTheAccountCanPlace();
    void choosingInTheMenu_data();
    void choosingInTheMenu();
    void sourceOfTypeTen();
    void retranslateOnlyWithAMenu();

private:
    // Alice signed in with these configuration values on top of hers.
    Vyx::Sessions::SessionManagerBase* signInAlice(const QStringList& configuration);

    Vyx::Service::ManualClock* m_Clock = nullptr;
    Vyx::Service::Service* m_Service = nullptr;
    Vyx::Client* m_Client = nullptr;
};

// Configure lines run as "@alice configure <line>" before the client exists, so the values apply
// to her sign-in; a failing line logs the problem and returns null so the caller's QVERIFY fails.
// runUntilIdle drains the scheduler, so the sign-in completes before the signed-in check.
Vyx::Sessions::SessionManagerBase* TestDefaultCallActionProvider::signInAlice(const QStringList& configuration)
{
    Vyx::Service::Script script(m_Service);
    for (const QString& line : configuration) {
        QString problem;
        if (!script.run(QStringLiteral("@alice configure ") + line, nullptr, &problem)) {
            qWarning() << problem;
            return nullptr;
        }
    }
    m_Client = new Vyx::Client(nullptr, nullptr, QString(), m_Service);
    if (!m_Client->signin(TestSupport::credentialsFor(QStringLiteral("alice")), nullptr, QStringLiteral("demo.tavo"),
                          nullptr))
        return nullptr;
    m_Service->scheduler()->runUntilIdle();
    Vyx::Sessions::SessionManagerBase* session = m_Client->currentSession();
    return session && session->isSignedIn() ? session : nullptr;
}

void TestDefaultCallActionProvider::choicesByWhatTheAccountCanPlace_data()
{
    QTest::addColumn<QStringList>("configuration");
    QTest::addColumn<QList<int>>("refused");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("selected");
    // selected is the Action::Id expected after initialize; 0 is None.
    QTest::addColumn<QStringList>("menu"); // empty: no menu
    const QStringList none;
    const QVariant nothing;
    // Alice places calls of her own (value 85), with video.
    QTest::newRow("nothing stored") << none << QList<int>{} << nothing << 4
                                    << QStringList{QStringLiteral("Call*"), QStringLiteral("Video Call")};
    // Refusing 6 leaves one possible action, and one choice gets no menu.
    QTest::newRow("only Call") << none << QList<int>{6} << nothing << 4 << QStringList{};
    // The stored 6 is refused, so the selection falls back to Call; with "398 true" the menu
    // offers Call from Phone instead.
    QTest::newRow("stored 6 without video")
        << QStringList{QStringLiteral("398 true")} << QList<int>{6} << QVariant(6) << 4
        << QStringList{QStringLiteral("Call*"), QStringLiteral("Call from Phone")};
    QTest::newRow("stored 6") << QStringList{QStringLiteral("398 true")} << QList<int>{} << QVariant(6) << 6
                              << QStringList{QStringLiteral("Call"), QStringLiteral("Call from Phone"),
                                             QStringLiteral("Video Call*")};
    // A stored string holding a number is accepted like the number.
    QTest::newRow("stored 5 as text") << QStringList{QStringLiteral("398 true")} << QList<int>{} << QVariant("5") << 5
                                      << QStringList{QStringLiteral("Call"), QStringLiteral("Call from Phone*"),
                                                     QStringLiteral("Video Call")};
    // With 85 off and 398 on, only Call from Phone (5) remains: selected, but alone, so no menu;
    // with 85 off only, nothing is possible and the selection is None (0).
    QTest::newRow("phone only") << QStringList{QStringLiteral("85 false"), QStringLiteral("398 true")} << QList<int>{}
                                << nothing << 5 << QStringList{};
    QTest::newRow("nothing possible") << QStringList{QStringLiteral("85 false")} << QList<int>{} << nothing << 0
                                      << QStringList{};
    // Hostile stored values read as missing.
    for (const QVariant& bad :
         {QVariant(QStringLiteral("video")), QVariant(-6), QVariant(7), QVariant(2147483647), QVariant(QString()),
          QVariant(QStringLiteral("6<script>")), QVariant(QString(100000, QLatin1Char('6')))}) {
        // Text, negative, 7 outside the three ids, the int maximum, empty, digits followed by
        // markup and 100000 digits must all fall back to Call; the row name uses the first 12
        // characters so the long value gives a short name.
        QTest::addRow("stored %s", qPrintable(bad.toString().left(12)))
            << none << QList<int>{} << bad << 4 << QStringList{QStringLiteral("Call*"), QStringLiteral("Video Call")};
    }
}

void TestDefaultCallActionProvider::choicesByWhatTheAccountCanPlace()
{
    QFETCH(QStringList, configuration);
    QFETCH(QList<int>, refused);
    QFETCH(QVariant, stored);
    QFETCH(int, selected);
    QFETCH(QStringList, menu);
    Vyx::Sessions::SessionManagerBase* session = signInAlice(configuration);
    QVERIFY(session);
    // Written before initialize because the provider reads the setting there.
    if (stored.isValid())
        Vyx::Settings(Vyx::Settings::User).setValue(Key, stored);
    QList<Action::Id> refusedIds;
    for (int id : refused)
        refusedIds << Action::Id(id);
    RefusingFactory factory(session, refusedIds);

    QObject owner;
    auto* provider = new DefaultCallActionProvider(&owner);
    QCOMPARE(provider->parent(), &owner);
    QCOMPARE(provider->getDefaultCallAction(), Action::None);
    // The spy starts before initialize, which must emit exactly once with the selection, even when
    // the selection is None.
    QSignalSpy changed(provider, &DefaultCallActionProvider::defaultCallActionChanged);
    TestSupport::LogCapture log;
    provider->initialize(&factory);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().first().value<Action::Id>(), Action::Id(selected));
    QCOMPARE(int(provider->getDefaultCallAction()), selected);
    QCOMPARE(log.countAtLeast(0, QStringLiteral("Selecting defaul action to be: %1").arg(selected)), 1);

    // getMenu returns null for fewer than two choices; a second call must return the same menu,
    // not build another.
    QMenu* shown = provider->getMenu();
    if (menu.isEmpty()) {
        QVERIFY(!shown);
        // Nothing is written without a menu.
        QCOMPARE(Vyx::Settings(Vyx::Settings::User).value(Key), stored);
        return;
    }
    QVERIFY(shown);
    QCOMPARE(shown->title(), QStringLiteral("Default Call Type"));
    QCOMPARE(provider->getMenu(), shown);
    QCOMPARE(menuTexts(shown), menu);
    // Showing the menu writes the selection.
    QCOMPARE(Vyx::Settings(Vyx::Settings::User).value(Key).toInt(), selected);
}

void TestDefaultCallActionProvider::choosingInTheMenu_data()
{
    QTest::addColumn<int>("chosen");
    QTest::addColumn<int>("emitted"); // 0: nothing
    // 0 means no signal expected: choosing Call, already selected, changes nothing.
    QTest::newRow("the selected entry") << 4 << 0;
    QTest::newRow("video call") << 6 << 6;
    QTest::newRow("call from phone") << 5 << 5;
}

void TestDefaultCallActionProvider::choosingInTheMenu()
{
    QFETCH(int, chosen);
    QFETCH(int, emitted);
    Vyx::Sessions::SessionManagerBase* session = signInAlice({QStringLiteral("398 true")});
    QVERIFY(session);
    Vyx::Actions::ActionsProviderFactory factory(session, session->contactsManager(), nullptr);
    QObject owner;
    auto* provider = new DefaultCallActionProvider(&owner);
    provider->initialize(&factory);
    QMenu* menu = provider->getMenu();
    QVERIFY(menu);
    // Garbage stored after the menu exists, so the final check proves a trigger writes the choice
    // again even when it changes nothing.
    Vyx::Settings(Vyx::Settings::User).setValue(Key, QStringLiteral("overwritten"));
    QSignalSpy changed(provider, &DefaultCallActionProvider::defaultCallActionChanged);
    // actionFor gives the QAction of an id, which must be the very entry shown in the menu.
    QAction* entry = provider->actionFor(Action::Id(chosen));
    QVERIFY(entry);
    QVERIFY(menu->actions().contains(entry));
    entry->trigger();
    QCOMPARE(changed.count(), emitted ? 1 : 0);
    if (emitted)
        QCOMPARE(changed.first().first().value<Action::Id>(), Action::Id(emitted));
    QCOMPARE(int(provider->getDefaultCallAction()), chosen);
    // One check, on the chosen entry, and the choice written (again).
    for (QAction* action : menu->actions())
        QCOMPARE(action->isChecked(), action == entry);
    QCOMPARE(Vyx::Settings(Vyx::Settings::User).value(Key).toInt(), chosen);
}

// Nothing is initialized here: source type 10, the three actions in the order Call, VideoCall,
// DapiCall; textOf(3), one past the last index, is empty, and indexOf gives 3 for an id not in the
// list.
void TestDefaultCallActionProvider::sourceOfTypeTen()
{
    QObject owner;
    DefaultCallActionProvider provider(&owner);
    QCOMPARE(provider.getSourceType(), 10);
    QCOMPARE(provider.getActions(), (QList<Action::Id>{Action::Call, Action::VideoCall, Action::DapiCall}));
    QCOMPARE(DefaultCallActionProvider::textOf(3), QString());
    QCOMPARE(DefaultCallActionProvider::indexOf(Action::Chat), 3);
    // Before initialize there is no default and no possible choice is known:
    // the three actions exist, so the menu shows them unchecked.
    QCOMPARE(provider.getDefaultCallAction(), Action::None);
}

void TestDefaultCallActionProvider::retranslateOnlyWithAMenu()
{
    // With no configure lines alice can place Call and Video Call, so a menu exists once asked
    // for.
    Vyx::Sessions::SessionManagerBase* session = signInAlice({});
    QVERIFY(session);
    Vyx::Actions::ActionsProviderFactory factory(session, session->contactsManager(), nullptr);
    QObject owner;
    auto* provider = new DefaultCallActionProvider(&owner);
    provider->initialize(&factory);
    QAction* call = provider->actionFor(Action::Call);
    call->setText(QStringLiteral("changed"));
    // Without a menu retranslate leaves the changed text alone; after getMenu it restores both the
    // action texts and the title.
    provider->retranslate();
    QCOMPARE(call->text(), QStringLiteral("changed"));
    QMenu* menu = provider->getMenu();
    QVERIFY(menu);
    menu->setTitle(QStringLiteral("changed"));
    provider->retranslate();
    QCOMPARE(call->text(), QStringLiteral("Call"));
    QCOMPARE(menu->title(), QStringLiteral("Default Call Type"));
    // The menu goes with the provider.
    QPointer<QMenu> guard(menu);
    // The menu is deleted with the provider, which the QPointer observes by turning null.
    delete provider;
    QVERIFY(guard.isNull());
}

QTEST_MAIN(TestDefaultCallActionProvider)
#include "tst_default_call_action_provider.moc"
