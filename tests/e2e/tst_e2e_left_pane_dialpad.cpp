// The main window's left pane and dial pad in the running program, pressed
// and typed as a person would: the buttons switch views in the service's
// order and the last view comes back at the next sign-in; a number typed on
// the pad is called with Enter or a call button, the pad sends tones during
// a call, a held "0" gives "+", and the clear button's timings run on a
// driven clock.

#include "application/application.h"
#include "application/program.h"
#include "libqml/components/communicationswindow/communications_window.h"
#include "libqml/components/mainwindow/main_window.h"

#include "driven_clock.h"
#include "e2e_sign_in.h"
#include "ui_driver.h"

#include <Vyx/Service/Script.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Service/World.h>

#include <QAnimationDriver>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenuBar>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QtTest>

// A click on the item named by a variable.
#define CLICK(view, name)                                                                                              \
    do {                                                                                                               \
        const QString clickProblem = TestSupport::clickItem(view, name);                                               \
        QVERIFY2(clickProblem.isEmpty(), qPrintable(clickProblem));                                                    \
    } while (0)

namespace {

using TestSupport::DrivenClock;

QString fieldText(QQuickWidget* view)
{
    QQuickItem* input = TestSupport::findItem(view, QStringLiteral("dialpadInput"));
    return input ? input->property("text").toString() : QStringLiteral("<no field>");
}

QPoint centreOf(QQuickWidget* view, const QString& name)
{
    QQuickItem* item = TestSupport::findItem(view, name);
    return item ? item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint() : QPoint(-1, -1);
}

} // namespace

class TestLeftPaneDialpad : public TestSupport::ProgramTest
{
    Q_OBJECT

public:
    explicit TestLeftPaneDialpad(Application* app)
        : ProgramTest(app)
    {}

private:
    void signOut(QML::MainWindow* main)
    {
        CHOOSE(TestSupport::menuBarOf(main), "File", "Sign Out");
        QTRY_VERIFY(m_App->mainWindow().isNull());
        QVERIFY(TestSupport::readyLoginWindow(m_App));
    }

    // Alice's main window showing the dial pad with an empty field.
    QPointer<QML::MainWindow> dialpadOfAlice()
    {
        QPointer<QML::MainWindow> main = signInAlice();
        if (!main)
            return main;
        // The window is on screen with its buttons before a person clicks.
        // A machine under load may take longer than Qt's default five
        // seconds to build the window over its passes.
        const int patience = 30000;
        const QString button = QStringLiteral("dialpadButton");
        const bool ready = QTest::qWaitFor(
            [main, button] {
                return main
                       && TestSupport::clickable(main->view(), TestSupport::findItem(main->view(), button)).isEmpty();
            },
            patience);
        if (!ready)
            qWarning() << "the dial pad button is still not clickable";
        const QString problem = TestSupport::clickItem(main->view(), button);
        if (!problem.isEmpty()) {
            qWarning() << problem;
            return nullptr;
        }
        if (!QTest::qWaitFor([main] { return main && main->activeView() == QLatin1String("dialpadView"); }, patience)) {
            qWarning() << "the dial pad did not show:" << main->activeView();
            return nullptr;
        }
        return main;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_App->initialize());
        QVERIFY(TestSupport::readyLoginWindow(m_App));
    }

    void cleanup()
    {
        QVERIFY(hangUpEverything());
        if (QPointer<QML::MainWindow> main = m_App->mainWindow()) {
            // The next test starts on the contact list.
            if (main->activeView() != QLatin1String("contactsView"))
                PRESS(main->view(), "contactsButton");
            QTRY_COMPARE(main->activeView(), QStringLiteral("contactsView"));
            signOut(main);
        }
    }

    // Alice's service orders the buttons contacts, dial pad, history,
    // directory (values 17, 20, 19, 21); each shows its view.
    void buttonsSwitchViewsInTheServicesOrder_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("view");
        QTest::newRow("dial pad") << "dialpadButton"
                                  << "dialpadView";
        QTest::newRow("history") << "historyButton"
                                 << "historyView";
        QTest::newRow("directory") << "directoryButton"
                                   << "directoryView";
        QTest::newRow("contacts") << "contactsButton"
                                  << "contactsView";
    }

    void buttonsSwitchViewsInTheServicesOrder()
    {
        QFETCH(QString, button);
        QFETCH(QString, view);
        QPointer<QML::MainWindow> main = signInAlice();
        QVERIFY(main);
        QTRY_COMPARE(main->activeView(), QStringLiteral("contactsView"));
        // Top to bottom as configured.
        QList<int> ys;
        for (const char* name : {"contactsButton", "dialpadButton", "historyButton", "directoryButton"})
            ys << centreOf(main->view(), QLatin1String(name)).y();
        QVERIFY2(std::is_sorted(ys.cbegin(), ys.cend()) && ys.first() >= 0, "buttons out of order");
        // Value 421 gives alice the web button too, value 62 the rooms button.
        QVERIFY(TestSupport::findItem(main->view(), QStringLiteral("webButton")));
        QVERIFY(TestSupport::findItem(main->view(), QStringLiteral("roomsButton")));

        const QString start = view == QLatin1String("contactsView") ? QStringLiteral("historyButton")
                                                                    : QStringLiteral("contactsButton");
        CLICK(main->view(), start);
        QTRY_VERIFY(main->activeView() != view);
        CLICK(main->view(), button);
        QTRY_COMPARE(main->activeView(), view);
        QTRY_VERIFY(TestSupport::findItem(main->view(), button)->property("active").toBool());
    }

    // The view shown last (by button or by menu) comes back at the next sign-in.
    void lastViewComesBackAtTheNextSignIn_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("menuEntry");
        QTest::addColumn<QString>("view");
        QTest::newRow("dial pad by button") << "dialpadButton" << QString() << "dialpadView";
        QTest::newRow("history by button") << "historyButton" << QString() << "historyView";
        QTest::newRow("web links by button") << "webButton" << QString() << "webButtonView";
        QTest::newRow("dial pad from the Window menu") << QString() << "Dialpad"
                                                       << "dialpadView";
    }

    void lastViewComesBackAtTheNextSignIn()
    {
        QFETCH(QString, button);
        QFETCH(QString, menuEntry);
        QFETCH(QString, view);
        QPointer<QML::MainWindow> main = signInAlice();
        QVERIFY(main);
        QTRY_COMPARE(main->activeView(), QStringLiteral("contactsView"));
        if (!button.isEmpty()) {
            // The web button takes a click once the service's links are there.
            QTRY_VERIFY(TestSupport::clickable(main->view(), TestSupport::findItem(main->view(), button)).isEmpty());
            CLICK(main->view(), button);
        } else {
            QVERIFY(TestSupport::activate(main));
            const QString problem
                = TestSupport::chooseMenuEntry(TestSupport::menuBarOf(main), QStringLiteral("Window"), menuEntry);
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
        }
        QTRY_COMPARE(main->activeView(), view);
        signOut(main);
        main = signInAlice();
        QVERIFY(main);
        QTRY_COMPARE(main->activeView(), view);
        QTRY_VERIFY(TestSupport::findItem(main->view(), QStringLiteral("dialpadInputField"))->isVisible()
                    == (view == QLatin1String("dialpadView")));
    }

    // Grace Green's number typed on the pad (only its dial characters stay)
    // is called with Enter or the call button and reaches her profile,
    // which sends the call to her voice mail.
    void typedNumberIsCalled_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Enter") << "Enter";
        QTest::newRow("Return") << "Return";
        QTest::newRow("call button") << "dialpadCallButton";
    }

    void typedNumberIsCalled()
    {
        QFETCH(QString, how);
        QPointer<QML::MainWindow> main = dialpadOfAlice();
        QVERIFY(main);
        QTRY_VERIFY(TestSupport::findItem(main->view(), "dialpadInput")->hasActiveFocus());
        QTest::keyClicks(main->view(), QStringLiteral("+44 20 7946 0107"));
        QCOMPARE(fieldText(main->view()), QStringLiteral("+442079460107"));
        const int before = alicesCalls().size();
        if (how == QLatin1String("Enter"))
            QTest::keyClick(main->view(), Qt::Key_Enter, Qt::KeypadModifier);
        else if (how == QLatin1String("Return"))
            QTest::keyClick(main->view(), Qt::Key_Return);
        else
            CLICK(main->view(), how);
        QTRY_COMPARE(alicesCalls().size(), before + 1);
        const Vyx::Service::WorldObject call = alicesCalls().last();
        QCOMPARE(call.data.value(QStringLiteral("to")).toString(), QStringLiteral("+442079460107"));
        QTRY_COMPARE(service()->world().object(call.id)->state, QStringLiteral("diverted"));
        // The call's window names the number's owner.
        QTRY_COMPARE(commsWindows().size(), 1);
        QTRY_VERIFY2(commsWindows().first()->windowTitle().contains(QLatin1String("Grace Green")),
                     qPrintable(commsWindows().first()->windowTitle()));
        QCOMPARE(main->getLastDialedNumber(), QStringLiteral("+442079460107"));
        // The call is in progress: the field is emptied and the call buttons are off.
        QTRY_VERIFY(main->activeCall());
        QTRY_COMPARE(fieldText(main->view()), QString());
        QVERIFY(!TestSupport::findItem(main->view(), QStringLiteral("dialpadCallButton"))->isEnabled());

        // Once it ends, Enter on the empty field brings the last number back.
        Vyx::Service::Script(service()).hangUp(call.id);
        QTRY_VERIFY(!main->activeCall());
        PRESS(main->view(), "dialpadInput");
        QTest::keyClick(main->view(), Qt::Key_Return);
        QTRY_COMPARE(fieldText(main->view()), QStringLiteral("+442079460107"));
        // ... without calling it.
        QVERIFY(serviceIdle());
        QVERIFY(alicesCalls().isEmpty());
        QVERIFY(!main->activeCall());
    }

    // During a call the pad's keys, typed digits, pastes and Enter reach the
    // far side as tones, in order.
    void padSendsTonesDuringACall()
    {
        QPointer<QML::MainWindow> main = dialpadOfAlice();
        QVERIFY(main);
        // Frank's number: he answers.
        QTRY_VERIFY(TestSupport::findItem(main->view(), "dialpadInput")->hasActiveFocus());
        QTest::keyClicks(main->view(), QStringLiteral("+1 555 0106"));
        QTest::keyClick(main->view(), Qt::Key_Return);
        QTRY_VERIFY(main->activeCall());
        const QString callId = alicesCalls().last().id;
        QTRY_COMPARE(service()->world().object(callId)->state, QStringLiteral("active"));
        auto received = [this, callId] {
            const Vyx::Service::WorldObject* call = service()->world().object(callId);
            return call ? call->data.value(QStringLiteral("dtmf")).toString() : QStringLiteral("<gone>");
        };
        QQuickItem* hint = TestSupport::findItem(main->view(), QStringLiteral("dialpadHint"));
        QTRY_COMPARE(hint->property("text").toString(), QStringLiteral("Enter digits"));
        QVERIFY(!TestSupport::findItem(main->view(), QStringLiteral("dialpadClearButton"))->isVisible());
        for (const char* key : {"dialpadKey_1", "dialpadKey_hash", "dialpadKey_star", "dialpadKey_0"})
            CLICK(main->view(), QLatin1String(key));
        QTRY_COMPARE(received(), QStringLiteral("1#*0"));
        PRESS(main->view(), "dialpadInput");
        QTest::keyClick(main->view(), Qt::Key_End);
        QTest::keyClicks(main->view(), QStringLiteral("7a,"));
        QTest::keyClick(main->view(), Qt::Key_Return);
        QGuiApplication::clipboard()->setText(QStringLiteral("<b>call 55</b>"));
        QTest::keyClick(main->view(), Qt::Key_V, Qt::ControlModifier);
        QTRY_COMPARE(received(), QStringLiteral("1#*07,#55"));
        QCOMPARE(fieldText(main->view()), QStringLiteral("1#*07,#55"));
    }

    // A held "0" gives "+", a held "*" a pause; a held "1" empties the field.
    void heldKeys_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("0 gives plus") << "dialpadKey_0"
                                      << "12+";
        QTest::newRow("star gives a pause") << "dialpadKey_star"
                                            << "12,";
        QTest::newRow("5 gives 5") << "dialpadKey_5"
                                   << "125";
        QTest::newRow("1 empties the field") << "dialpadKey_1"
                                             << "";
    }

    void heldKeys()
    {
        QFETCH(QString, key);
        QFETCH(QString, expected);
        QPointer<QML::MainWindow> main = dialpadOfAlice();
        QVERIFY(main);
        PRESS(main->view(), "dialpadKey_1");
        PRESS(main->view(), "dialpadKey_2");
        QCOMPARE(fieldText(main->view()), QStringLiteral("12"));
        const QPoint centre = centreOf(main->view(), key);
        QTest::mousePress(main->view(), Qt::LeftButton, Qt::NoModifier, centre);
        QTRY_COMPARE(fieldText(main->view()), expected);
        QTest::mouseRelease(main->view(), Qt::LeftButton, Qt::NoModifier, centre);
        QCOMPARE(fieldText(main->view()), expected);
    }

    // The field takes dial characters only; Ctrl+V pastes the clipboard's
    // dial characters; other Ctrl keys do nothing.
    void fieldTakesDialCharactersOnly_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("expected");
        QTest::newRow("digits and signs") << "0123456789+*#," << QString() << "0123456789+*#,";
        QTest::newRow("letters and blanks") << "call me at 12" << QString() << "12";
        QTest::newRow("markup") << "<b>1</b>" << QString() << "1";
        QTest::newRow("paste of a formatted number") << ""
                                                     << "Tel: +44 (20) 7946-0107"
                                                     << "+442079460107";
        QTest::newRow("paste of script") << "9"
                                         << "<script>alert(1)</script>"
                                         << "91";
        QTest::newRow("paste with plus inside") << ""
                                                << "12+34"
                                                << "1234";
        QTest::newRow("paste of 1 KB") << "" << QString(1024, QLatin1Char('x')) + "5"
                                       << "5";
    }

    void fieldTakesDialCharactersOnly()
    {
        QFETCH(QString, typed);
        QFETCH(QString, clipboard);
        QFETCH(QString, expected);
        QPointer<QML::MainWindow> main = dialpadOfAlice();
        QVERIFY(main);
        PRESS(main->view(), "dialpadInput");
        // Keys go to the field once it has the focus (a loaded machine
        // activates the window a moment after the click).
        QTRY_VERIFY(TestSupport::findItem(main->view(), "dialpadInput")->hasActiveFocus());
        QTest::keyClicks(main->view(), typed);
        if (!clipboard.isNull()) {
            QGuiApplication::clipboard()->setText(clipboard);
            QTest::keyClick(main->view(), Qt::Key_V, Qt::ControlModifier);
        }
        QTest::keyClick(main->view(), Qt::Key_B, Qt::ControlModifier);
        QCOMPARE(fieldText(main->view()), expected);
    }

    // The clear button: a press deletes one character; held 800 ms it
    // deletes one more and then one every 300 ms three times, then empties
    // the field; letting go stops it.
    void clearButtonTimings_data()
    {
        QTest::addColumn<int>("heldMs");
        QTest::addColumn<QString>("expected");
        QTest::newRow("click") << 100 << "1234567";
        QTest::newRow("just short of long") << 790 << "1234567";
        // A timer started by another runs from the next frame on (10 ms).
        QTest::newRow("long") << 850 << "123456";
        QTest::newRow("one repeat") << 1150 << "12345";
        QTest::newRow("three repeats") << 1750 << "123";
        QTest::newRow("emptied") << 2050 << "";
        QTest::newRow("held on") << 3000 << "";
    }

    void clearButtonTimings()
    {
        QFETCH(int, heldMs);
        QFETCH(QString, expected);
        QPointer<QML::MainWindow> main = dialpadOfAlice();
        QVERIFY(main);
        PRESS(main->view(), "dialpadInput");
        // Keys go to the field once it has the focus (a loaded machine
        // activates the window a moment after the click).
        QTRY_VERIFY(TestSupport::findItem(main->view(), "dialpadInput")->hasActiveFocus());
        QTest::keyClicks(main->view(), QStringLiteral("12345678"));
        QCOMPARE(fieldText(main->view()), QStringLiteral("12345678"));
        const QPoint centre = centreOf(main->view(), QStringLiteral("dialpadClearButton"));
        {
            DrivenClock clock(main->view()->engine());
            QTest::mousePress(main->view(), Qt::LeftButton, Qt::NoModifier, centre);
            QCOMPARE(fieldText(main->view()), QStringLiteral("1234567"));
            clock.advanceBy(heldMs);
            QCOMPARE(fieldText(main->view()), expected);
            QTest::mouseRelease(main->view(), Qt::LeftButton, Qt::NoModifier, centre);
            clock.advanceBy(1000);
            QCOMPARE(fieldText(main->view()), expected);
        }
    }
};

int main(int argc, char** argv)
{
    return TestSupport::runInProgram<TestLeftPaneDialpad>(argc, argv);
}

#include "tst_e2e_left_pane_dialpad.moc"
