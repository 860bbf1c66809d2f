// The call-settings window in the running program, as a person uses it:
// carol, whose account has only call settings, signs in to the window,
// turns forward always on to bob's address, closes it (which signs her
// out), signs in again and finds it kept; a call to her then rings bob.
// alice opens the window from the call-settings button's Call Forwarding >
// Configure on the forwarding page, adds a simultaneous-ring number and an
// Anywhere location and removes the location; a refused push shows
// "Service update error" and the row keeps the state the service has.

#include "application/application.h"
#include "libqml/components/callsettings/call_settings.h"
#include "libqml/components/mainwindow/main_window.h"
#include "Utils/Menu/call_settings_toolbar_helper.h"

#include "demo_credentials.h"
#include "e2e_sign_in.h"
#include "ui_driver.h"

#include <Vyx/Client.h>
#include <Vyx/Controllers/CallServiceLocations.h>
#include <Vyx/MediaEngine/Call.h>
#include <Vyx/Service/Script.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QtTest>

namespace {

// The call-settings window on screen, null when there is none.
QML::CallSettings* shownCallSettings()
{
    for (QWidget* w : QApplication::allWidgets())
        if (auto* window = qobject_cast<QML::CallSettings*>(w))
            if (window->isVisible())
                return window;
    return nullptr;
}

} // namespace

class TestCallSettingsWindow : public TestSupport::ProgramTest
{
    Q_OBJECT

public:
    explicit TestCallSettingsWindow(Application* app)
        : ProgramTest(app)
    {}

private:
    QPointer<QML::CallSettings> m_Window;
    QPointer<QML::MainWindow> m_Main;
    std::unique_ptr<Vyx::Client> m_Caller;

    QQuickWidget* view() const { return m_Window ? m_Window->view() : nullptr; }

    QQuickItem* item(const QString& name) const { return view() ? TestSupport::findItem(view(), name) : nullptr; }

    QVariant itemProperty(const QString& name, const char* property) const
    {
        QQuickItem* found = item(name);
        return found ? found->property(property) : QVariant();
    }

    Vyx::Sessions::SessionManagerBase* session() const
    {
        return m_App->client() ? m_App->client()->currentSession() : nullptr;
    }

    // carol signs in with the login window's fields; her call-settings
    // window once it shows, or null.
    QML::CallSettings* signInCarol()
    {
        QML::LoginWindow* login = TestSupport::readyLoginWindow(m_App);
        if (!login)
            return nullptr;
        TestSupport::typeInto(login->view(), QStringLiteral("usernameCombo"), QStringLiteral("carol"));
        QTest::keyClick(login->view(), Qt::Key_Tab);
        TestSupport::typeInto(login->view(), QStringLiteral("passwordField"), QStringLiteral("carol"));
        const QString button = QStringLiteral("signInButton");
        if (!QTest::qWaitFor(
                [login, &button] {
                    return TestSupport::clickable(login->view(), TestSupport::findItem(login->view(), button))
                        .isEmpty();
                },
                10000))
            return nullptr;
        const QString problem = TestSupport::clickItem(login->view(), button);
        if (!problem.isEmpty()) {
            qWarning() << "Sign In:" << problem;
            return nullptr;
        }
        QML::CallSettings* window = nullptr;
        (void)QTest::qWaitFor(
            [&window] {
                window = shownCallSettings();
                return window && window->view()->rootObject();
            },
            30000);
        return window;
    }

    // Presses a tab and waits until its page is shown in full; empty when
    // it is, else what stood in the way.
    QString pressTab(int tabType, const QString& state, const QString& pageName)
    {
        QQuickItem* shade = item(QStringLiteral("shade"));
        if (!shade || !QTest::qWaitFor([shade] { return !shade->isVisible(); }))
            return QStringLiteral("the shade stays");
        if (!QTest::qWaitFor([this, tabType] { return item(QStringLiteral("tab_%1").arg(tabType)); }))
            return QStringLiteral("no tab %1").arg(tabType);
        const QString problem = TestSupport::clickItem(view(), QStringLiteral("tab_%1").arg(tabType));
        if (!problem.isEmpty())
            return problem;
        return pageShown(state, pageName);
    }

    QString pageShown(const QString& state, const QString& pageName)
    {
        QQuickItem* root = view()->rootObject();
        QPointer<QQuickItem> page = item(pageName);
        if (!page)
            return QStringLiteral("no page ") + pageName;
        if (!QTest::qWaitFor([root, state, page] { return root->state() == state && page && page->opacity() == 1.0; }))
            return QStringLiteral("the page is not shown: ") + root->state();
        return QString();
    }

    // The message box's text once it is open ("" when it stays shut).
    QString messageShown() const
    {
        QQuickItem* box = item(QStringLiteral("messageBox"));
        return box && box->isVisible() ? itemProperty(QStringLiteral("messageBoxText"), "text").toString() : QString();
    }

    // Dismisses the message box with its first button once it has grown.
    bool dismissMessage()
    {
        QPointer<QQuickItem> box = item(QStringLiteral("messageBox"));
        if (!box || !box->isVisible())
            return false;
        if (!QTest::qWaitFor([box] { return box && box->width() == 381 && box->height() == 161; }))
            return false;
        if (!TestSupport::clickItem(view(), QStringLiteral("messageBoxOk")).isEmpty())
            return false;
        return QTest::qWaitFor([box] { return !box || !box->isVisible(); });
    }

    bool expect(const QString& condition)
    {
        QString error;
        Vyx::Service::Script script(service());
        return script.run(QStringLiteral("expect ") + condition, nullptr, &error);
    }

    // Presses the window's close button: the window goes.
    bool closeWindow()
    {
        QPointer<QML::CallSettings> window = m_Window;
        if (!window)
            return false;
        const QString problem = TestSupport::clickItem(view(), QStringLiteral("closeButton"));
        if (!problem.isEmpty()) {
            qWarning() << problem;
            return false;
        }
        return QTest::qWaitFor([window] { return !window || !window->isVisible(); });
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_App->initialize());
        QVERIFY(TestSupport::readyLoginWindow(m_App));
    }

    // A case that failed with carol's window open leaves it for the next.
    void cleanup()
    {
        if (QTest::currentTestFailed() && m_Window && m_Window->isVisible() && m_App->mainWindow().isNull())
            QVERIFY(closeWindow());
    }

    // carol turns forward always on with bob's address; it is kept over a
    // sign-out, and a call to her rings bob.
    void carolForwardsAlwaysToBob()
    {
        m_Window = signInCarol();
        QVERIFY(m_Window);
        QVERIFY(m_App->mainWindow().isNull());
        const QString shown = pressTab(2, QStringLiteral("callForwarding"), QStringLiteral("forwardingPage"));
        QVERIFY2(shown.isEmpty(), qPrintable(shown));
        QTRY_VERIFY(itemProperty(QStringLiteral("forwardAlwaysRow"), "visible").toBool());
        QTRY_COMPARE(itemProperty(QStringLiteral("forwardAlwaysRowState"), "text").toString(),
                     QStringLiteral("Disabled "));

        PRESS(view(), "forwardAlwaysRowEdit");
        PRESS(view(), "forwardAlwaysRowEnable");
        TYPE_INTO(view(), "forwardAlwaysRowNumberField", QStringLiteral("sip:bob@demo.tavo"));
        PRESS(view(), "forwardAlwaysRowSave");
        QTRY_VERIFY(expect(QStringLiteral("call-service carol 0 on")));
        QTRY_COMPARE(itemProperty(QStringLiteral("forwardAlwaysRowState"), "text").toString(),
                     QStringLiteral("Enabled "));
        QCOMPARE(itemProperty(QStringLiteral("forwardAlwaysRowNumber"), "text").toString(),
                 QStringLiteral("to sip:bob@demo.tavo"));

        // Closing the window signs her out.
        QVERIFY(closeWindow());
        QVERIFY(TestSupport::readyLoginWindow(m_App));

        // Signed in again: kept.
        m_Window = signInCarol();
        QVERIFY(m_Window);
        const QString again = pressTab(2, QStringLiteral("callForwarding"), QStringLiteral("forwardingPage"));
        QVERIFY2(again.isEmpty(), qPrintable(again));
        QTRY_COMPARE(itemProperty(QStringLiteral("forwardAlwaysRowState"), "text").toString(),
                     QStringLiteral("Enabled "));
        QTRY_COMPARE(itemProperty(QStringLiteral("forwardAlwaysRowNumber"), "text").toString(),
                     QStringLiteral("to sip:bob@demo.tavo"));

        // frank's client calls carol: bob's client rings.
        Vyx::Sessions::SessionManagerBase* bob = signInBob();
        QVERIFY(bob);
        Vyx::Controllers::CommsSessionController* bobsCalls = bob->commsSessionController();
        const int before = bobsCalls->getSessions().size();
        m_Caller.reset(new Vyx::Client(nullptr, nullptr, QString(), service()));
        QVERIFY(m_Caller->signin(TestSupport::credentialsFor(QStringLiteral("frank@demo.tavo")), nullptr,
                                 QStringLiteral("demo.tavo"), nullptr));
        Vyx::Client* caller = m_Caller.get();
        QTRY_VERIFY(caller->currentSession() && caller->currentSession()->isSignedIn());
        Vyx::Controllers::CommsSessionController* franksCalls = caller->currentSession()->commsSessionController();
        franksCalls->createCall(QStringLiteral("carol@demo.tavo"));
        QTRY_VERIFY(!franksCalls->getSessions().isEmpty() && franksCalls->getSessions().last()->getCall());
        const Vyx::MediaEngine::Call call = franksCalls->getSessions().last()->getCall();
        QTRY_COMPARE(call->transferredTo(), QStringLiteral("sip:bob@demo.tavo"));
        QTRY_COMPARE(bobsCalls->getSessions().size(), before + 1);
        QVERIFY(bobsCalls->getSessions().last()->getCall());

        // carol signs out for the next case.
        QVERIFY(closeWindow());
        QVERIFY(TestSupport::readyLoginWindow(m_App));
        m_Caller.reset();
        m_Bob.reset();
    }

    // Only the tab of the page shown looks chosen: carol's window, open
    // from her sign-in, with a tab pressed shows every other tab on the tab
    // list's own background, the first one included.
    void onlyTheChosenTabIsHighlighted_data()
    {
        QTest::addColumn<int>("tabType");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("page");
        QTest::newRow("forwarding") << 2 << "callForwarding"
                                    << "forwardingPage";
        QTest::newRow("do not disturb") << 3 << "doNotDisturb"
                                        << "doNotDisturbPage";
        QTest::newRow("remote office") << 1 << "remoteOffice"
                                       << "remoteOfficePage";
    }

    void onlyTheChosenTabIsHighlighted()
    {
        QFETCH(int, tabType);
        QFETCH(QString, state);
        QFETCH(QString, page);
        m_Window = signInCarol();
        QVERIFY(m_Window);
        const QString shown = pressTab(tabType, state, page);
        QVERIFY2(shown.isEmpty(), qPrintable(shown));
        // The pointer rests on the page, away from the tabs.
        QQuickItem* pageArea = item(QStringLiteral("pageArea"));
        QVERIFY(pageArea);
        QTest::mouseMove(view(),
                         pageArea->mapToScene(QPointF(pageArea->width() / 2, pageArea->height() - 5)).toPoint());
        QQuickItem* list = item(QStringLiteral("tabList"));
        QVERIFY(list);
        const auto colourAt = [this](QQuickItem* where, const QPointF& point) {
            return view()->grabFramebuffer().pixelColor(where->mapToScene(point).toPoint());
        };
        // Below the last tab: the list's background, as an unchosen tab shows it.
        const QColor plain = colourAt(list, QPointF(5, list->property("contentHeight").toReal() + 10));
        int tabs = 0;
        for (int type = 0; type < 6; ++type) {
            QQuickItem* tab = item(QStringLiteral("tab_%1").arg(type));
            if (!tab)
                continue;
            ++tabs;
            QTRY_VERIFY2((colourAt(tab, QPointF(3, 3)) == plain) == (type != tabType),
                         qPrintable(QStringLiteral("tab %1: %2, plain %3")
                                        .arg(type)
                                        .arg(colourAt(tab, QPointF(3, 3)).name(), plain.name())));
        }
        QVERIFY(tabs >= 3);
        // Closing the window signs her out.
        QVERIFY(closeWindow());
        QVERIFY(TestSupport::readyLoginWindow(m_App));
    }

    // Every tab carol presses shows its page, whichever came before it:
    // the window opened at her sign-in, the tabs pressed one after the
    // other in the row's order (the simultaneous-ring one among the first).
    void everyPressedTabShowsItsPage_data()
    {
        QTest::addColumn<QString>("order");
        QTest::newRow("simultaneous ring first") << "5 0 1 2 3 4 5";
        QTest::newRow("simultaneous ring after remote office") << "1 5 2 5 3 5 4 5 0";
        QTest::newRow("each tab down the list") << "1 2 3 4 5 0";
        QTest::newRow("each tab up the list") << "4 3 2 1 0 5";
    }

    void everyPressedTabShowsItsPage()
    {
        QFETCH(QString, order);
        static const QStringList states{QStringLiteral("orvantaAnywhere"), QStringLiteral("remoteOffice"),
                                        QStringLiteral("callForwarding"),  QStringLiteral("doNotDisturb"),
                                        QStringLiteral("hideNumber"),      QStringLiteral("simultaneousRingPersonal")};
        static const QStringList pages{QStringLiteral("orvantaAnywherePage"), QStringLiteral("remoteOfficePage"),
                                       QStringLiteral("forwardingPage"),      QStringLiteral("doNotDisturbPage"),
                                       QStringLiteral("hideNumberPage"),      QStringLiteral("simultaneousRingPage")};
        m_Window = signInCarol();
        QVERIFY(m_Window);
        // The window opens on the first tab's page.
        const QString first = pageShown(states.first(), pages.first());
        QVERIFY2(first.isEmpty(), qPrintable(first));
        QQuickItem* pageArea = item(QStringLiteral("pageArea"));
        QVERIFY(pageArea);
        for (const QString& step : order.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const int tabType = step.toInt();
            const QString shown = pressTab(tabType, states.at(tabType), pages.at(tabType));
            QVERIFY2(shown.isEmpty(), qPrintable(QStringLiteral("tab %1: %2").arg(tabType).arg(shown)));
            // Its page alone is in sight once the pages have faded.
            for (QQuickItem* page : pageArea->childItems()) {
                const bool wanted = page->objectName() == pages.at(tabType);
                QTRY_VERIFY2(page->isVisible() == wanted,
                             qPrintable(QStringLiteral("tab %1: page %2 %3")
                                            .arg(tabType)
                                            .arg(page->objectName(), wanted ? "hidden" : "shown")));
            }
            // The list's current row is the pressed tab's.
            QQuickItem* tab = item(QStringLiteral("tab_%1").arg(tabType));
            QVERIFY(tab);
            QCOMPARE(tab->property("selected").toBool(), true);
            QQuickItem* list = item(QStringLiteral("tabList"));
            QVERIFY(list);
            QCOMPARE(list->property("currentItem").value<QQuickItem*>(), tab);
        }
        // Closing the window signs her out.
        QVERIFY(closeWindow());
        QVERIFY(TestSupport::readyLoginWindow(m_App));
    }

    // alice: Call Forwarding > Configure opens the window on the
    // forwarding page; a simultaneous-ring number and an Anywhere location
    // added, the location removed.
    void aliceAddsAndRemovesLocations()
    {
        m_Main = signInAlice();
        QVERIFY(m_Main);
        Utils::CallSettingsToolbarHelper* helper = m_Main->callSettingsToolbarHelper();
        QTRY_VERIFY(helper && helper->isToolbarEnabled());
        QTRY_VERIFY(TestSupport::clickable(m_Main->view(),
                                           TestSupport::findItem(m_Main->view(), QStringLiteral("callSettingsButton")))
                        .isEmpty());
        const QString clicked = TestSupport::clickItem(m_Main->view(), QStringLiteral("callSettingsButton"));
        QVERIFY2(clicked.isEmpty(), qPrintable(clicked));
        QTRY_VERIFY(TestSupport::openPopupMenu(QStringLiteral("callSettingsMenu")));
        const QString chosen
            = TestSupport::clickSubmenuEntry(TestSupport::openPopupMenu(QStringLiteral("callSettingsMenu")),
                                             QStringLiteral("Call Forwarding"), QStringLiteral("Configure"));
        QVERIFY2(chosen.isEmpty(), qPrintable(chosen));
        QTRY_VERIFY((m_Window = shownCallSettings()) && m_Window->view()->rootObject());
        const QString landed = pageShown(QStringLiteral("callForwarding"), QStringLiteral("forwardingPage"));
        QVERIFY2(landed.isEmpty(), qPrintable(landed));
        QTRY_VERIFY(itemProperty(QStringLiteral("forwardAlwaysRow"), "visible").toBool());

        Vyx::Controllers::SimultaneousRingController* ring = session()->simultaneousRingController();
        QVERIFY(ring);
        QAbstractItemModelTester ringTester(ring->getLocations(),
                                            QAbstractItemModelTester::FailureReportingMode::QtTest);
        Vyx::Controllers::OrvantaAnywhereController* anywhere = session()->orvantaAnywhereController();
        QVERIFY(anywhere);
        QAbstractItemModelTester anywhereTester(anywhere->getLocations(),
                                                QAbstractItemModelTester::FailureReportingMode::QtTest);

        // A simultaneous-ring number.
        const int ringBefore = ring->getLocations()->rowCount();
        QString shown = pressTab(5, QStringLiteral("simultaneousRingPersonal"), QStringLiteral("simultaneousRingPage"));
        QVERIFY2(shown.isEmpty(), qPrintable(shown));
        TYPE_INTO(view(), "simRingNewNumber", QStringLiteral("+1 555 0177"));
        PRESS(view(), "simRingOkButton");
        QTRY_COMPARE(ring->getLocations()->rowCount(), ringBefore + 1);
        QCOMPARE(ring->locationList().last()->getPhoneNumber(), QStringLiteral("+1 555 0177"));
        QTRY_COMPARE(itemProperty(QStringLiteral("simRingRow_%1").arg(ringBefore), "visible").toBool(), true);

        // An Anywhere location, then removed.
        QCOMPARE(anywhere->getLocations()->rowCount(), 0);
        shown = pressTab(0, QStringLiteral("orvantaAnywhere"), QStringLiteral("orvantaAnywherePage"));
        QVERIFY2(shown.isEmpty(), qPrintable(shown));
        PRESS(view(), "addLocationButton");
        TYPE_INTO(view(), "newLocationField", QStringLiteral("+1 555 0142"));
        PRESS(view(), "addLocationSaveButton");
        QTRY_COMPARE(anywhere->getLocations()->rowCount(), 1);
        QCOMPARE(anywhere->locationList().first()->getPhoneNumber(), QStringLiteral("+1 555 0142"));
        QTRY_COMPARE(itemProperty(QStringLiteral("locationNumber"), "text").toString(), QStringLiteral("+1 555 0142"));

        QQuickItem* shade = item(QStringLiteral("shade"));
        QTRY_VERIFY(shade && !shade->isVisible());
        PRESS(view(), "locationEdit");
        QTRY_VERIFY(itemProperty(QStringLiteral("locationEditor"), "visible").toBool());
        QTRY_VERIFY(!shade->isVisible());
        PRESS(view(), "deleteLocationButton");
        QTRY_COMPARE(itemProperty(QStringLiteral("messageBoxTitle"), "text").toString(),
                     QStringLiteral("Deleting Location"));
        QTRY_COMPARE(itemProperty(QStringLiteral("messageBox"), "width").toInt(), 381);
        PRESS(view(), "messageBoxOk");
        QTRY_COMPARE(anywhere->getLocations()->rowCount(), 0);
        QTRY_VERIFY(!item(QStringLiteral("location_0")));
        // The simultaneous-ring number stays.
        QCOMPARE(ring->getLocations()->rowCount(), ringBefore + 1);
    }

    // A push the service refuses: "Service update error" with its reason,
    // and the row keeps the state the service has.
    void refusedPushKeepsTheRow_data()
    {
        QTest::addColumn<int>("tabType");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("row");
        QTest::addColumn<int>("serviceId");
        QTest::addColumn<QString>("number");
        QTest::newRow("forward when busy") << 2 << "callForwarding"
                                           << "forwardingPage"
                                           << "forwardBusyRow" << 2 << "sip:bob@demo.tavo";
        QTest::newRow("remote office") << 1 << "remoteOffice"
                                       << "remoteOfficePage"
                                       << "remoteOfficeRow" << 19 << "+1 555 0199";
    }

    void refusedPushKeepsTheRow()
    {
        QFETCH(int, tabType);
        QFETCH(QString, state);
        QFETCH(QString, page);
        QFETCH(QString, row);
        QFETCH(int, serviceId);
        QFETCH(QString, number);
        QVERIFY(m_Window);
        const QString shown = pressTab(tabType, state, page);
        QVERIFY2(shown.isEmpty(), qPrintable(shown));
        QTRY_VERIFY(itemProperty(row, "visible").toBool());
        QTRY_COMPARE(itemProperty(row + QStringLiteral("State"), "text").toString(), QStringLiteral("Disabled "));
        QVERIFY(expect(QStringLiteral("call-service alice %1 off").arg(serviceId)));

        QVERIFY(play(QStringLiteral("call-service-fail push 5 503 \"the service is locked\"\n")));
        const QString edit = TestSupport::clickItem(view(), row + QStringLiteral("Edit"));
        QVERIFY2(edit.isEmpty(), qPrintable(edit));
        const QString enable = TestSupport::clickItem(view(), row + QStringLiteral("Enable"));
        QVERIFY2(enable.isEmpty(), qPrintable(enable));
        const QString typed = TestSupport::typeInto(view(), row + QStringLiteral("NumberField"), number);
        QVERIFY2(typed.isEmpty(), qPrintable(typed));
        const QString saved = TestSupport::clickItem(view(), row + QStringLiteral("Save"));
        QVERIFY2(saved.isEmpty(), qPrintable(saved));

        QTRY_COMPARE(messageShown(), QStringLiteral("Service update error: the service is locked"));
        QCOMPARE(itemProperty(row + QStringLiteral("State"), "text").toString(), QStringLiteral("Disabled "));
        QVERIFY(!itemProperty(row + QStringLiteral("Number"), "visible").toBool());
        QVERIFY(expect(QStringLiteral("call-service alice %1 off").arg(serviceId)));
        QVERIFY(dismissMessage());
        // The row still shows the service's state once the box is gone.
        QCOMPARE(itemProperty(row + QStringLiteral("State"), "text").toString(), QStringLiteral("Disabled "));
        QVERIFY(m_Window && m_Window->isVisible());
    }

    void cleanupTestCase()
    {
        m_Caller.reset();
        m_Bob.reset();
    }
};

int main(int argc, char** argv)
{
    return TestSupport::runInProgram<TestCallSettingsWindow>(argc, argv);
}

#include "tst_e2e_call_settings_window.moc"
