// The main window's list of active communications in the running program:
// an incoming call scripted as a scenario shows in the list, which opens;
// its answer button answers the call on the service; digits typed on the
// selected call reach the service as tones, Return as "#"; a second call
// counts in the header, which opens and closes the list; the hang-up button
// takes the row away. The executive selector: chosen from its menu, the
// next call goes out as that executive on the service.

#include "application/application.h"
#include "application/program.h"
#include "Models/active_comms_model.h"
#include "libqml/components/loginwindow/login_window.h"
#include "libqml/components/mainwindow/main_window.h"

#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/MediaEngine/Call.h>
#include <Vyx/Service/Scenario.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Service/World.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QAbstractItemModelTester>
#include <QMenu>
#include <QPointer>
#include <QQuickItem>
#include <QtTest>

#include "e2e_sign_in.h"
#include "ui_driver.h"

using Vyx::Controllers::CommunicationSession;
using Vyx::MediaEngine::CallBasePtr;

class TestActiveCommsE2E : public TestSupport::ProgramTest
{
    Q_OBJECT

public:
    explicit TestActiveCommsE2E(Application* app)
        : ProgramTest(app)
    {}

private:
    QPointer<QML::MainWindow> m_Main;
    std::unique_ptr<QAbstractItemModelTester> m_Tester;
    std::unique_ptr<QAbstractItemModelTester> m_FilterTester;

    QQuickWidget* view() const { return m_Main ? m_Main->view() : nullptr; }

    // The row of the list that shows the session with that peer address.
    QQuickItem* rowOf(const QString& peer) const { return activeCommRow(peer); }

    // A click on the item `name` inside `row` (the answer and call buttons
    // have the same names in every row), or on the row's own left part.
    QString clickIn(QQuickItem* row, const QString& name, Qt::MouseButton button = Qt::LeftButton)
    {
        QQuickItem* item = name.isEmpty() ? row : (row ? TestSupport::findVisualChild(row, name) : nullptr);
        const QString problem = TestSupport::clickable(view(), item);
        if (!problem.isEmpty())
            return name + QStringLiteral(": ") + problem;
        if (!m_Main->isActiveWindow() && !TestSupport::activate(m_Main))
            return QStringLiteral("the main window does not become active");
        const QPointF at
            = name.isEmpty() ? QPointF(12, item->height() / 2) : QPointF(item->width() / 2, item->height() / 2);
        const QPoint point = item->mapToScene(at).toPoint();
        QTest::mouseMove(view(), point);
        QTest::mouseClick(view(), button, Qt::NoModifier, point);
        return QString();
    }

    QString headerText() const
    {
        QQuickItem* text = TestSupport::findItem(view(), QStringLiteral("activeCommsHeaderText"));
        return text ? text->property("text").toString() : QStringLiteral("no header");
    }

    CommunicationSession* sessionWith(const QString& peer) const
    {
        Models::ActiveCommsModel* model = m_Main ? m_Main->activeCommsSessions() : nullptr;
        for (int row = 0; model && row < model->rowCount(); ++row)
            if (CommunicationSession* session = model->sessionAt(row); session && session->getPeerAddress() == peer)
                return session;
        return nullptr;
    }

    // The service's record of the session's call (null when it has none).
    const Vyx::Service::WorldObject* serviceCall(const QString& peer) const
    {
        CommunicationSession* session = sessionWith(peer);
        CallBasePtr* call = session ? session->getCall().get() : nullptr;
        return call ? service()->world().object(call->objectId()) : nullptr;
    }
    QString serviceState(const QString& peer) const
    {
        const Vyx::Service::WorldObject* call = serviceCall(peer);
        return call ? call->state : QStringLiteral("none");
    }

    // An incoming call from `peer`, answered with the row's answer button.
    bool answeredCall(const QString& peer)
    {
        if (!play(QStringLiteral("incoming-call %1\n").arg(peer)))
            return false;
        if (!QTest::qWaitFor([&] { return rowOf(peer) != nullptr; }, 10000))
            return false;
        const QString problem = clickIn(rowOf(peer), QStringLiteral("audioButton"));
        if (!problem.isEmpty()) {
            qWarning() << problem;
            return false;
        }
        if (!QTest::qWaitFor([&] { return serviceState(peer) == QLatin1String("active"); }, 10000))
            return false;
        // The row has put its call buttons where the answers were (the
        // first of its buttons now).
        return QTest::qWaitFor(
            [&] {
                QQuickItem* buttons
                    = rowOf(peer) ? TestSupport::findVisualChild(rowOf(peer), QStringLiteral("activeCommCallButtons"))
                                  : nullptr;
                return buttons && buttons->isVisible() && buttons->x() == 0.0;
            },
            10000);
    }

    static QMenu* shownMenu(const QString& name)
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* menu = qobject_cast<QMenu*>(w); menu && menu->isVisible() && menu->objectName() == name)
                return menu;
        return nullptr;
    }

    void signOut()
    {
        if (!m_Main)
            return;
        QCOMPARE(TestSupport::signOutFrom(m_Main, m_App), QString());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_App->initialize());
        QVERIFY(TestSupport::readyLoginWindow(m_App));
    }

    void init()
    {
        m_Main = signInAlice();
        QVERIFY(m_Main);
        QTRY_VERIFY(m_Main->isActivationDone());
        QVERIFY(m_Main->activeCommsSessions());
        m_Tester = std::make_unique<QAbstractItemModelTester>(m_Main->activeCommsSessions(),
                                                              QAbstractItemModelTester::FailureReportingMode::QtTest);
        m_FilterTester = std::make_unique<QAbstractItemModelTester>(
            m_Main->activeCommsFilter(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    }

    void cleanup()
    {
        m_Tester.reset();
        m_FilterTester.reset();
        m_Scenario.reset();
        signOut();
    }

    void incomingCallShowsOpensAndIsAnswered()
    {
        QQuickItem* container = TestSupport::findItem(view(), QStringLiteral("activeCommsContainer"));
        QVERIFY(container);
        // Nothing going on: the list takes no room.
        QCOMPARE(container->height(), 0.0);
        QVERIFY(!m_Main->activeCommsFilter()->isOpen());

        const QString bob = QStringLiteral("sip:bob@demo.tavo");
        QVERIFY(play(QStringLiteral("incoming-call sip:bob@demo.tavo as c1\n")));
        QTRY_VERIFY(rowOf(bob));
        // The first call opens the list.
        QTRY_VERIFY(m_Main->activeCommsFilter()->isOpen());
        QTRY_COMPARE(headerText(), QStringLiteral("Active (1)"));
        QVERIFY(container->height() > 0);
        QCOMPARE(
            TestSupport::findVisualChild(rowOf(bob), QStringLiteral("activeCommTitle"))->property("text").toString(),
            QStringLiteral("Bob Baker"));
        QCOMPARE(serviceState(bob), QStringLiteral("ringing"));

        QVERIFY2(clickIn(rowOf(bob), QStringLiteral("audioButton")).isEmpty(), "audioButton");
        QTRY_COMPARE(serviceState(bob), QStringLiteral("active"));
        QTRY_COMPARE(sessionWith(bob)->getCall()->getCallState(), CallBasePtr::InACall);
        // In a call the row shows its call buttons instead of the answers.
        QTRY_VERIFY(TestSupport::findVisualChild(rowOf(bob), QStringLiteral("activeCommCallButtons"))->isVisible());
        QVERIFY(!TestSupport::findVisualChild(rowOf(bob), QStringLiteral("activeCommAnswerButtons"))->isVisible());
    }

    void keysTypedOnTheSelectedCallAreTones_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QString>("tones");
        const QList<int> digits{Qt::Key_0, Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4,
                                Qt::Key_5, Qt::Key_6, Qt::Key_7, Qt::Key_8, Qt::Key_9};
        QTest::newRow("digits") << digits << QStringLiteral("0123456789");
        QTest::newRow("star, number sign and comma")
            << QList<int>{Qt::Key_Asterisk, Qt::Key_NumberSign, Qt::Key_Comma} << QStringLiteral("*#,");
        QTest::newRow("Return and Enter send the number sign")
            << QList<int>{Qt::Key_5, Qt::Key_Return, Qt::Key_Enter} << QStringLiteral("5##");
        QTest::newRow("letters and other keys send nothing")
            << QList<int>{Qt::Key_A, Qt::Key_Plus, Qt::Key_Space, Qt::Key_7} << QStringLiteral("7");
    }

    void keysTypedOnTheSelectedCallAreTones()
    {
        QFETCH(QList<int>, keys);
        QFETCH(QString, tones);
        const QString bob = QStringLiteral("sip:bob@demo.tavo");
        QVERIFY(answeredCall(bob));
        QTRY_VERIFY(TestSupport::findVisualChild(rowOf(bob), QStringLiteral("activeCommCallButtons"))->isVisible());
        // The answered call's window comes forward; the person goes back to
        // the main window.
        QTRY_VERIFY(QApplication::activeWindow()
                    && QApplication::activeWindow()->objectName() == QLatin1String("CommunicationsWindow"));
        QVERIFY(TestSupport::activate(m_Main));
        // A click selects the row, which takes the keyboard.
        QVERIFY2(clickIn(rowOf(bob), QString()).isEmpty(), "row");
        QTRY_VERIFY(rowOf(bob)->property("selected").toBool());
        QTRY_VERIFY(rowOf(bob)->hasActiveFocus());
        for (int key : keys)
            QTest::keyClick(view(), Qt::Key(key));
        QTRY_COMPARE(serviceCall(bob)->data.value(QStringLiteral("dtmf")).toString(), tones);
    }

    void doubleClickBringsTheCallsWindowForward()
    {
        const QString bob = QStringLiteral("sip:bob@demo.tavo");
        QVERIFY(answeredCall(bob));
        QTRY_VERIFY(QApplication::activeWindow()
                    && QApplication::activeWindow()->objectName() == QLatin1String("CommunicationsWindow"));
        QPointer<QWidget> callWindow = QApplication::activeWindow();
        QVERIFY(TestSupport::activate(m_Main));
        QQuickItem* row = rowOf(bob);
        const QPoint point = row->mapToScene(QPointF(12, row->height() / 2)).toPoint();
        QTest::mouseMove(view(), point);
        QTest::mouseDClick(view(), Qt::LeftButton, Qt::NoModifier, point);
        QTRY_COMPARE(QApplication::activeWindow(), callWindow.data());
        QVERIFY(callWindow->isVisible());
    }

    void moreAndRightClickOpenTheRowsMenu_data()
    {
        QTest::addColumn<QString>("item"); // clicked in the row ("" for the row itself)
        QTest::addColumn<int>("button");
        QTest::newRow("More") << QStringLiteral("activeCommMore") << int(Qt::LeftButton);
        QTest::newRow("right click") << QString() << int(Qt::RightButton);
    }

    void moreAndRightClickOpenTheRowsMenu()
    {
        QFETCH(QString, item);
        QFETCH(int, button);
        const QString bob = QStringLiteral("sip:bob@demo.tavo");
        QVERIFY(answeredCall(bob));
        QTRY_VERIFY(QApplication::activeWindow()
                    && QApplication::activeWindow()->objectName() == QLatin1String("CommunicationsWindow"));
        QVERIFY(TestSupport::activate(m_Main));
        QVERIFY2(clickIn(rowOf(bob), item, Qt::MouseButton(button)).isEmpty(), "row");
        // The row is selected and its menu offers what can be done with the call.
        QTRY_VERIFY(rowOf(bob)->property("selected").toBool());
        QMenu* menu = nullptr;
        QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())));
        QVERIFY(!menu->actions().isEmpty());
        menu->close();
        QTRY_VERIFY(!QApplication::activePopupWidget());
    }

    void secondCallCountsInTheHeader()
    {
        const QString bob = QStringLiteral("sip:bob@demo.tavo");
        const QString frank = QStringLiteral("sip:frank@demo.tavo");
        QVERIFY(answeredCall(bob));
        QTRY_COMPARE(headerText(), QStringLiteral("Active (1)"));
        // With one call the header does not fold the list away.
        QVERIFY(!TestSupport::findItem(view(), QStringLiteral("activeCommsHeader"))->isEnabled());

        QVERIFY(play(QStringLiteral("incoming-call sip:frank@demo.tavo as c2\n")));
        QTRY_VERIFY(rowOf(frank));
        QTRY_COMPARE(headerText(), QStringLiteral("Active (2)"));
        QVERIFY(rowOf(bob));

        // The header closes the list to the calls that ring or go on (both),
        // and opens it again.
        QVERIFY2(TestSupport::clickItem(view(), QStringLiteral("activeCommsHeader")).isEmpty(), "header");
        QTRY_VERIFY(!m_Main->activeCommsFilter()->isOpen());
        QTRY_COMPARE(headerText(), QStringLiteral("Active (2 of 2)"));
        QVERIFY2(TestSupport::clickItem(view(), QStringLiteral("activeCommsHeader")).isEmpty(), "header");
        QTRY_VERIFY(m_Main->activeCommsFilter()->isOpen());
        QTRY_COMPARE(headerText(), QStringLiteral("Active (2)"));

        // Declining frank's call takes his row away.
        QVERIFY2(clickIn(rowOf(frank), QStringLiteral("declineButton")).isEmpty(), "declineButton");
        QTRY_VERIFY(!rowOf(frank));
        QTRY_COMPARE(headerText(), QStringLiteral("Active (1)"));
    }

    void hangingUpRemovesTheRow()
    {
        const QString bob = QStringLiteral("sip:bob@demo.tavo");
        QVERIFY(answeredCall(bob));
        QPointer<CommunicationSession> session = sessionWith(bob);
        const QString callId = session->getCall()->objectId();
        QTRY_VERIFY(TestSupport::findVisualChild(rowOf(bob), QStringLiteral("callButtonHangUp"))->isVisible());
        // The answered call's window comes forward; the person goes back to
        // the main window (a window taking the focus between press and
        // release would cancel the click).
        QTRY_VERIFY(QApplication::activeWindow()
                    && QApplication::activeWindow()->objectName() == QLatin1String("CommunicationsWindow"));
        QVERIFY(TestSupport::activate(m_Main));
        QVERIFY2(clickIn(rowOf(bob), QStringLiteral("callButtonHangUp")).isEmpty(), "callButtonHangUp");
        QTRY_VERIFY(!rowOf(bob));
        const Vyx::Service::WorldObject* call = service()->world().object(callId);
        QVERIFY(!call || call->state != QLatin1String("active"));
        QTRY_COMPARE(m_Main->activeCommsSessions()->rowCount(), 0);
        QTRY_COMPARE(TestSupport::findItem(view(), QStringLiteral("activeCommsContainer"))->height(), 0.0);
    }

    void callPlacedAsTheExecutiveChosen_data()
    {
        QTest::addColumn<QString>("entry");     // chosen in the menu
        QTest::addColumn<QString>("executive"); // the call carries on the service
        QTest::addColumn<bool>("red");
        // The call's window names whom the call is for, after the number.
        QTest::addColumn<QString>("forWhom");
        QTest::newRow("as carol") << "Carol Chen"
                                  << "sip:carol@demo.tavo" << true
                                  << QStringLiteral(" on behalf of \u2068Carol Chen\u2069");
        QTest::newRow("as alice again") << "Alice Archer" << QString() << false << QString();
    }

    void callPlacedAsTheExecutiveChosen()
    {
        QFETCH(QString, entry);
        QFETCH(QString, executive);
        QFETCH(bool, red);
        QFETCH(QString, forWhom);
        QAbstractItemModel* executives = m_Main->executivesModel();
        QVERIFY(executives);
        QAbstractItemModelTester tester(executives, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // While alice assists nobody (the service keeps carol once made), no selector.
        QQuickItem* selector = TestSupport::findItem(view(), QStringLiteral("executiveSelector"));
        QVERIFY(selector);
        QCOMPARE(selector->isVisible(), executives->rowCount() > 1);
        QVERIFY(play(QStringLiteral("executive carol\n")));
        QTRY_VERIFY(selector->isVisible());
        // alice's own executives already show the selector: carol's row
        // comes with the service's event, before her entry can be chosen.
        QTRY_VERIFY(
            !executives
                 ->match(executives->index(0, 0), Qt::DisplayRole, QStringLiteral("Carol Chen"), 1, Qt::MatchExactly)
                 .isEmpty());
        QCOMPARE(selector->height(), 20.0);
        QQuickItem* name = TestSupport::findItem(view(), QStringLiteral("executiveSelectorName"));
        QCOMPARE(name->property("text").toString(), QStringLiteral("Alice Archer"));

        // First carol, then the entry of the row.
        for (const QString& choice : {QStringLiteral("Carol Chen"), entry}) {
            QVERIFY2(TestSupport::clickItem(view(), QStringLiteral("executiveSelectorArea")).isEmpty(), "selector");
            QMenu* menu = nullptr;
            QTRY_VERIFY((menu = shownMenu(QStringLiteral("callAsExecutiveMenu"))));
            const QString problem = TestSupport::clickMenuEntry(menu, choice);
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
            QTRY_COMPARE(name->property("text").toString(), choice);
        }
        // An executive's name stands out from the label's black; the user's does not.
        const QColor black = TestSupport::findItem(view(), QStringLiteral("executiveSelectorLabel"))
                                 ->property("color")
                                 .value<QColor>();
        QCOMPARE(name->property("color").value<QColor>() != black, red);

        // A number typed in the search bar and Return: the call goes out.
        const int before = alicesCalls().size();
        QVERIFY2(TestSupport::clickItem(view(), QStringLiteral("searchField")).isEmpty(), "searchField");
        QTest::keyClicks(view(), QStringLiteral("5550106"));
        QTest::keyClick(view(), Qt::Key_Return);
        QTRY_COMPARE(alicesCalls().size(), before + 1);
        QCOMPARE(alicesCalls().last().data.value(QStringLiteral("executive")).toString(), executive);
        QTRY_COMPARE(commsWindows().size(), 1);
        QPointer<QML::CommunicationsWindow> window = commsWindows().first();
        // Without an executive the title says nothing of one; with one, the
        // party isolated, then whom the call is for.
        if (forWhom.isEmpty())
            QTRY_VERIFY2(!window->windowTitle2().isEmpty()
                             && !window->windowTitle2().contains(QStringLiteral("on behalf of")),
                         qPrintable(window->windowTitle2()));
        else
            QTRY_VERIFY2(window->windowTitle2().startsWith(QStringLiteral("\u2068"))
                             && window->windowTitle2().endsWith(QStringLiteral("\u2069") + forWhom),
                         qPrintable(window->windowTitle2()));
    }
};

int main(int argc, char** argv)
{
    return TestSupport::runInProgram<TestActiveCommsE2E>(argc, argv);
}

#include "tst_e2e_active_comms.moc"
