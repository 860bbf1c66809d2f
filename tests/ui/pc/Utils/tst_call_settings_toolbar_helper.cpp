// The call-settings menu of the main window's button and of the Calls
// menu (Utils::CallSettingsToolbarHelper) against the embedded service:
// which parts the configuration values 409 to 420 offer, services present
// and absent, entries without a number, the Anywhere texts, the tooltip,
// the badge states, the Configure pages, and that a change made on the
// server side is shown without being pushed back.

#include "demo_world.h"

#include "Utils/Menu/call_settings_toolbar_helper.h"

#include <Vyx/Backend/Vocabulary/CallServices.h>
#include <Vyx/Controllers/CallServiceLocations.h>
#include <Vyx/Controllers/DapiSupplementaryServicesController2.h>
#include <Vyx/Service/World.h>

#include <QAbstractItemModelTester>
#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QtTest>

using Utils::CallSettingsToolbarHelper;
namespace Words = Vyx::Backend::Vocabulary::CallServices;

namespace {

// The texts of a menu's entries ("" for a separator), hidden ones left out.
QStringList textsOf(const QMenu* menu)
{
    QStringList texts;
    // A null menu yields an empty list, so a submenu the helper never built compares equal to an
    // empty expected list, as in the "409 alone" row.
    if (!menu)
        return texts;
    for (const QAction* entry : menu->actions())
        if (entry->isVisible())
            texts << (entry->isSeparator() ? QString() : entry->text());
    return texts;
}

// Returns the first entry whose text matches exactly, hidden or not, or nullptr when the menu is
// null or nothing matches; callers check the result before using it.
QAction* entryOf(const QMenu* menu, const QString& text)
{
    if (menu)
        for (QAction* entry : menu->actions())
            if (entry->text() == text)
                return entry;
    return nullptr;
}

} // namespace

// Stands in for the main window: its slot of the "Configure" entries.
class PageWindow : public QObject
{
    Q_OBJECT

public:
    // Records each requested page as an int in call order, with 0 standing for the overload
    // without a page, so one list comparison covers all the Configure entries.
    QList<int> pages;

public slots:
    // Both overloads are slots, so the helper can reach either one; the one without an argument
    // stands for the whole settings window.
    void openCallSettings(Utils::CallSettingsPage page) { pages << int(page); }
    void openCallSettings() { pages << 0; }
};

class TestCallSettingsToolbarHelper : public QObject
{
    Q_OBJECT

private:
    // Rebuilt by init() and dropped by cleanup(), so configuration edits and played lines from one
    // test never reach the next.
    std::unique_ptr<TestSupport::DemoWorld> m_World;

    // `user` signs in with the configuration values given (others as the
    // demo data has them).
    Vyx::Sessions::SessionManagerBase* signIn(const QString& user, const QMap<int, bool>& values = {})
    {
        // The account's configuration area is edited before signIn so the session sees it from the
        // start; keys are the ids as decimal strings, e.g. 409 becomes "409". Ids not in `values`
        // keep their demo data.
        QVariantMap& configuration = m_World->service()->world().account(user).areas[QStringLiteral("configuration")];
        for (auto it = values.constBegin(); it != values.constEnd(); ++it)
            configuration.insert(QString::number(it.key()), it.value());
        return m_World->signIn(user);
    }

    static QMap<int, bool> allValues(bool on)
    {
        QMap<int, bool> values;
        // All twelve ids from 409 to 420 are set to `on`; offeredByConfiguration starts from
        // allValues(false) and then switches on just the ids of its row.
        for (int id = 409; id <= 420; ++id)
            values.insert(id, on);
        return values;
    }

private slots:
    void init() { m_World = std::make_unique<TestSupport::DemoWorld>(); }
    void cleanup() { m_World.reset(); }

    // What the configuration offers: toolbarEnabled and the entries.
    void offeredByConfiguration_data()
    {
        // `on` lists the ids switched on; every other id in 409 to 420 is forced off.
        QTest::addColumn<QList<int>>("on");
        QTest::addColumn<bool>("toolbarEnabled");
        QTest::addColumn<QStringList>("menu");
        QTest::addColumn<QStringList>("forwarding");
        // The full menu as shown when every service exists; the separator always sits just before
        // "Call Settings...".
        const QStringList everything{"Do Not Disturb",
                                     "Call Forwarding",
                                     "Remote Office",
                                     "Orvanta Anywhere",
                                     "Simultaneous Ring",
                                     "Hide Number",
                                     "",
                                     "Call Settings..."};
        QTest::newRow("all") << QList<int>{409, 410, 411, 412, 413, 414, 415, 416, 417, 418, 419, 420} << true
                             << everything << QStringList{"Call Forward Always",
                                                          "Call Forward Busy",
                                                          "Call Forward No Answer",
                                                          "Call Forward Not Reachable",
                                                          "",
                                                          "Configure"};
        // 409 is on but nothing else is, so nothing is offered and the button is still not
        // enabled: 409 alone does not enable the toolbar.
        QTest::newRow("409 alone") << QList<int>{409} << false << QStringList() << QStringList();
        // The reverse case: every entry is offered, yet toolbarEnabled is false because 409 is
        // off.
        QTest::newRow("everything but 409") << QList<int>{410, 411, 412, 413, 414, 415, 416, 417, 418, 419, 420}
                                            << false << everything << QStringList{"Call Forward Always",
                                                                                  "Call Forward Busy",
                                                                                  "Call Forward No Answer",
                                                                                  "Call Forward Not Reachable",
                                                                                  "",
                                                                                  "Configure"};
        // 414 without any forwarding kind gives no Call Forwarding entry, and with nothing offered
        // the toolbar stays off.
        QTest::newRow("414 without a forwarding service")
            << QList<int>{409, 414} << false << QStringList() << QStringList();
        // With 414 on, 415 and 417 give only Always and No Answer in the submenu, and the submenu
        // still ends with a separator and Configure.
        QTest::newRow("415 and 417") << QList<int>{409, 414, 415, 417} << true << QStringList{"Call Forwarding"}
                                     << QStringList{"Call Forward Always", "Call Forward No Answer", "", "Configure"};
        QTest::newRow("do not disturb alone")
            << QList<int>{409, 419} << true << QStringList{"Do Not Disturb"} << QStringList();
        QTest::newRow("hide number alone")
            << QList<int>{409, 420} << true << QStringList{"Hide Number"} << QStringList();
        // The separator is kept ahead of "Call Settings..." even when no entry comes before it.
        QTest::newRow("call settings alone")
            << QList<int>{409, 410} << true << QStringList{"", "Call Settings..."} << QStringList();
    }

    void offeredByConfiguration()
    {
        QFETCH(QList<int>, on);
        QFETCH(bool, toolbarEnabled);
        QFETCH(QStringList, menu);
        QFETCH(QStringList, forwarding);
        // Starting from all off keeps the demo data's own values out of the row, so only the ids
        // listed in `on` count.
        QMap<int, bool> values = allValues(false);
        for (int id : on)
            values.insert(id, true);
        Vyx::Sessions::SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"), values);
        QVERIFY(alice);
        CallSettingsToolbarHelper helper(alice, nullptr);
        m_World->run();
        QCOMPARE(helper.isToolbarEnabled(), toolbarEnabled);
        QMenu target;
        helper.createCallSettingsMenu(&target);
        // Without 409 the Calls menu's group still offers its entries; only
        // the button stays away.
        QCOMPARE(textsOf(&target), menu);
        // callForwardingMenu() may be null or hidden here; textsOf turns both into an empty list.
        QCOMPARE(textsOf(helper.callForwardingMenu()), forwarding);
    }

    // bob has no services: the entries of services are not offered and
    // the empty submenus are hidden.
    void servicesAbsent()
    {
        // Everything is switched on, yet only Anywhere, Simultaneous Ring and Call Settings...
        // remain, because bob's session has none of the other services.
        Vyx::Sessions::SessionManagerBase* bob = signIn(QStringLiteral("bob@demo.tavo"), allValues(true));
        QVERIFY(bob);
        CallSettingsToolbarHelper helper(bob, nullptr);
        m_World->run();
        QVERIFY(helper.isToolbarEnabled());
        QMenu target;
        helper.createCallSettingsMenu(&target);
        QCOMPARE(textsOf(&target), (QStringList{"Orvanta Anywhere", "Simultaneous Ring", "", "Call Settings..."}));
        QVERIFY(helper.callForwardingMenu());
        // The forwarding submenu is still built but is hidden, while the remote-office submenu is
        // built empty and hidden.
        QVERIFY(!helper.callForwardingMenu()->menuAction()->isVisible());
        QVERIFY(helper.remoteOfficeMenu()->isEmpty());
        QVERIFY(!helper.remoteOfficeMenu()->menuAction()->isVisible());
        // With nothing switched on, the tooltip falls back to the plain title.
        QCOMPARE(helper.getCallSettingsTooltip(), QStringLiteral("Call Settings"));
    }

    // No session: nothing is offered.
    void noSession()
    {
        // Neither a session nor a window is given, so run() is not needed: there is nothing to
        // wait for.
        CallSettingsToolbarHelper helper(nullptr, nullptr);
        QVERIFY(!helper.isToolbarEnabled());
        QMenu target;
        helper.createCallSettingsMenu(&target);
        QVERIFY(target.isEmpty());
        QCOMPARE(helper.getCallSettingsTooltip(), QStringLiteral("Call Settings"));
    }

    // A forwarding entry is disabled until its service has a number.
    void forwardingNeedsANumber()
    {
        Vyx::Sessions::SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
        QVERIFY(alice);
        CallSettingsToolbarHelper helper(alice, nullptr);
        m_World->run();
        QAction* always = entryOf(helper.callForwardingMenu(), QStringLiteral("Call Forward Always"));
        QVERIFY(always);
        // Alice's demo data gives the service no number yet, so the entry starts disabled.
        QVERIFY(!always->isEnabled());
        // The played line gives the service a number but leaves it off, so the entry becomes
        // enabled while staying unchecked.
        QVERIFY(m_World->play(QStringLiteral("call-service alice 0 off +1 555 0106")));
        m_World->run();
        QTRY_VERIFY(always->isEnabled());
        QVERIFY(!always->isChecked());
        // The user checks it: the service forwards.
        always->trigger();
        m_World->run();
        QTRY_VERIFY(m_World->expect(QStringLiteral("call-service alice 0 on")));
        QTRY_VERIFY(helper.isCallForwardAlwaysActive());
        QVERIFY(helper.callForwardingMenu()->menuAction()->isChecked());
    }

    // The Anywhere entries' texts; checks follow the locations.
    void anywhereTexts()
    {
        Vyx::Sessions::SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
        QVERIFY(alice);
        CallSettingsToolbarHelper helper(alice, nullptr);
        m_World->run();
        // The tester watches the locations model through the event below and fails the test if its
        // change signals are inconsistent.
        QAbstractItemModelTester tester(alice->orvantaAnywhereController()->getLocations(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        auto location = [](const QString& description, const QString& number, bool active) {
            return QVariantMap{{Words::Field::Description, description},
                               {Words::Field::Number, number},
                               {Words::Field::Active, active}};
        };
        // The event is fed straight to the controller rather than played through the world. It
        // mixes a normal location, one without a description, one without a number, one whose
        // description holds markup, and an item that is not a record.
        alice->supplementaryServicesController2()->handleEvent(Vyx::Backend::Event{
            Words::Area,
            Words::Event::Locations,
            QString(),
            {{Words::Field::Kind, Words::Value::Anywhere},
             {Words::Field::Locations,
              QVariantList{location("Home", "+1 555 0142", false), location("", "+1 555 0143", true),
                           location("Boat", "", false), location("<b>Car</b>", "+1 555 0144", false),
                           QStringLiteral("not a record")}}}});
        // The number alone stands in for an empty description. The markup is kept as literal text,
        // the numberless Boat leaves one "" in its place, and the non-record adds nothing.
        QCOMPARE(textsOf(helper.orvantaAnywhereMenu()),
                 (QStringList{"Home (+1 555 0142)", "+1 555 0143", "", "<b>Car</b> (+1 555 0144)", "", "Configure"}));
        // Entry 1 is the active location; one active location is enough to check the submenu's own
        // action and put Anywhere in the tooltip.
        QVERIFY(helper.orvantaAnywhereMenu()->actions().at(1)->isChecked());
        QVERIFY(helper.orvantaAnywhereMenu()->menuAction()->isChecked());
        QCOMPARE(helper.getCallSettingsTooltip(), QStringLiteral("Orvanta Anywhere enabled"));
    }

    // The tooltip names the services that are on, in a fixed order.
    void tooltip_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("tooltip");
        QTest::newRow("nothing") << QStringList() << "Call Settings";
        QTest::newRow("do not disturb") << QStringList{"call-service alice 18 on"} << "Do Not Disturb enabled";
        // The order is fixed by the helper, not by arrival: 11 is played before 18, yet Do Not
        // Disturb comes first.
        QTest::newRow("hide number and do not disturb")
            << QStringList{"call-service alice 11 on", "call-service alice 18 on"}
            << "Do Not Disturb enabled\nHide Number enabled";
        // Likewise 19 is played before 2, yet Call Forwarding is listed before Remote Office.
        QTest::newRow("forwarding and remote office")
            << QStringList{"call-service alice 19 on +1 555 0199", "call-service alice 2 on +1 555 0106"}
            << "Call Forwarding enabled\nRemote Office enabled";
        // Switching off again brings back the plain title, so the tooltip is rebuilt from the
        // current state rather than added to.
        QTest::newRow("switched off again")
            << QStringList{"call-service alice 18 on", "call-service alice 18 off"} << "Call Settings";
    }

    void tooltip()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, tooltip);
        Vyx::Sessions::SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
        QVERIFY(alice);
        CallSettingsToolbarHelper helper(alice, nullptr);
        m_World->run();
        for (const QString& line : lines)
            QVERIFY(m_World->play(line));
        m_World->run();
        QTRY_COMPARE(helper.getCallSettingsTooltip(), tooltip);
    }

    // The badge's states follow the services, told by their signals.
    void badgeStates()
    {
        Vyx::Sessions::SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
        QVERIFY(alice);
        CallSettingsToolbarHelper helper(alice, nullptr);
        m_World->run();
        // The spies are set up after the first run, so they record only changes caused by the
        // played lines; last() then holds the newest value.
        QSignalSpy dnd(&helper, &CallSettingsToolbarHelper::doNotDisturbActiveChanged);
        QSignalSpy office(&helper, &CallSettingsToolbarHelper::remoteOfficeActiveChanged);
        QVERIFY(m_World->play(QStringLiteral("call-service alice 18 on")));
        QVERIFY(m_World->play(QStringLiteral("call-service alice 19 on +1 555 0199")));
        m_World->run();
        QTRY_VERIFY(helper.isDoNotDisturbActive());
        QTRY_VERIFY(helper.isRemoteOfficeActive());
        QCOMPARE(dnd.last().at(0).toBool(), true);
        QCOMPARE(office.last().at(0).toBool(), true);
        // With Remote Office active, its first entry reads "Disable" and stays enabled so the user
        // can switch it off.
        QCOMPARE(helper.remoteOfficeMenu()->actions().first()->text(), QStringLiteral("Disable"));
        QVERIFY(helper.remoteOfficeMenu()->actions().first()->isEnabled());
    }

    // A change made on the server side shows in the menu and is not sent
    // back: no request follows the service's event.
    void serverSideChangeIsNotPushedBack_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("entry");
        QTest::newRow("do not disturb") << "call-service alice 18 on"
                                        << "Do Not Disturb";
        QTest::newRow("hide number") << "call-service alice 11 on"
                                     << "Hide Number";
    }

    void serverSideChangeIsNotPushedBack()
    {
        QFETCH(QString, line);
        QFETCH(QString, entry);
        Vyx::Sessions::SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
        QVERIFY(alice);
        CallSettingsToolbarHelper helper(alice, nullptr);
        QMenu target;
        // The menu is built before run(), so the action found below must follow the service's
        // later event rather than a state read once at build time.
        helper.createCallSettingsMenu(&target);
        m_World->run();
        QAction* action = entryOf(&target, entry);
        QVERIFY(action);
        QVERIFY(!action->isChecked());
        // Every request the session sends gets a reply, so counting replies counts requests sent.
        QSignalSpy replies(alice->channel(), &Vyx::Backend::Channel::replied);
        QVERIFY(m_World->play(line));
        m_World->run();
        QTRY_VERIFY(action->isChecked());
        // A second run gives any delayed request the chance to arrive before the count is checked.
        m_World->run();
        QCOMPARE(replies.size(), 0);
        // The user's own click is sent.
        action->trigger();
        m_World->run();
        QTRY_COMPARE(replies.size(), 1);
        QTRY_VERIFY(!action->isChecked());
    }

    // The Configure entries ask for their pages; "Call Settings..." for the
    // window; the Calls menu's group reaches the window's slot.
    void configurePages()
    {
        Vyx::Sessions::SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
        QVERIFY(alice);
        PageWindow window;
        QMenu calls;
        // fillActionGroup puts the entries into `calls` and leaves a helper as a child of that
        // menu, which findChild retrieves; the window's slots receive the Configure requests.
        QVERIFY(CallSettingsToolbarHelper::fillActionGroup(&calls, alice, &window));
        m_World->run();
        auto* helper = calls.findChild<CallSettingsToolbarHelper*>();
        QVERIFY(helper);
        // The last entry of each submenu is its Configure entry.
        helper->callForwardingMenu()->actions().last()->trigger();
        helper->remoteOfficeMenu()->actions().last()->trigger();
        helper->orvantaAnywhereMenu()->actions().last()->trigger();
        helper->simultaneousRingMenu()->actions().last()->trigger();
        entryOf(&calls, QStringLiteral("Call Settings..."))->trigger();
        // Forwarding asks for page 4, Remote Office 2, Anywhere 1, Simultaneous Ring 3, and "Call
        // Settings..." uses the overload without a page, recorded as 0.
        QCOMPARE(window.pages, (QList<int>{4, 2, 1, 3, 0}));
    }

    // While the session reconnects, the entries are disabled.
    void reconnectingDisables()
    {
        Vyx::Sessions::SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
        QVERIFY(alice);
        CallSettingsToolbarHelper helper(alice, nullptr);
        QMenu target;
        helper.createCallSettingsMenu(&target);
        m_World->run();
        QAction* dnd = entryOf(&target, QStringLiteral("Do Not Disturb"));
        QVERIFY(dnd && dnd->isEnabled());
        // The callback is called directly: true marks the session offline and disables both the
        // entries and the forwarding submenu; false enables them again.
        helper.cbReconnectionStateChanged(alice, true);
        QVERIFY(helper.isSessionOffline());
        QVERIFY(!dnd->isEnabled());
        QVERIFY(!helper.callForwardingMenu()->menuAction()->isEnabled());
        helper.cbReconnectionStateChanged(alice, false);
        QVERIFY(dnd->isEnabled());
    }

    // The simultaneous-ring submenu: its switch needs a number; the
    // numbers are shown, never enabled.
    void simultaneousRing()
    {
        Vyx::Sessions::SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
        QVERIFY(alice);
        CallSettingsToolbarHelper helper(alice, nullptr);
        m_World->run();
        QAbstractItemModelTester tester(alice->simultaneousRingController()->getLocations(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        // With no numbers yet, the submenu holds only Enable, a separator and Configure, and
        // Enable is disabled.
        QCOMPARE(textsOf(helper.simultaneousRingMenu()), (QStringList{"Enable", "", "Configure"}));
        QVERIFY(!helper.simultaneousRingMenu()->actions().first()->isEnabled());
        // A Save request with one active number goes through the channel, so the change comes back
        // to the helper from the service; the reply callback ignores the result.
        alice->channel()->request(
            Words::Area, Words::Verb::Save, QString(),
            {{Words::Field::Kind, Words::Value::SimRing},
             {Words::Field::Locations,
              QVariantList{QVariantMap{{Words::Field::Number, "+1 555 0107"}, {Words::Field::Active, true}}}}},
            this, [](const Vyx::Backend::Reply&) {});
        m_World->run();
        QTRY_COMPARE(textsOf(helper.simultaneousRingMenu()), (QStringList{"Enable", "+1 555 0107", "", "Configure"}));
        QVERIFY(helper.simultaneousRingMenu()->actions().first()->isEnabled());
        // The number is listed as a disabled entry between Enable and the separator.
        QVERIFY(!helper.simultaneousRingMenu()->actions().at(1)->isEnabled());
        // Triggering Enable turns the service on, and the tooltip and the submenu's check follow.
        helper.simultaneousRingMenu()->actions().first()->trigger();
        m_World->run();
        QTRY_COMPARE(helper.getCallSettingsTooltip(), QStringLiteral("Simultaneous Ring enabled"));
        QVERIFY(helper.simultaneousRingMenu()->menuAction()->isChecked());
    }
};

// QTEST_MAIN is used here because QMenu and QAction need the application object that QTEST_MAIN
// creates.
QTEST_MAIN(TestCallSettingsToolbarHelper)
#include "tst_call_settings_toolbar_helper.moc"
