// The session debug window over a real session's links: each link's row,
// Stop and Start pressed as a developer presses them, the model's end.

#include "application/ApplicationInfo.h"
#include "libqml/components/sessiondebug/session_debug_window.h"
#include "libqml/qml_types.h"
#include "libqml/style/qml_style.h"
#include "libqml/window/qml_view.h"

#include "demo_session.h"
#include "ui_driver.h"

#include <Vyx/Sessions/SubSession.h>
#include <Vyx/Sessions/SubSessionsModel.h>

#include <QAbstractItemModelTester>
#include <QPointer>
#include <QQuickItem>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QtTest>

using Vyx::Sessions::SubSession;

class TestSessionDebugWindow : public QObject
{
    Q_OBJECT

private:
    // Created once in initTestCase with the test object as parent, and shared by every window the
    // tests build.
    QML::Style* m_Style = nullptr;
    // The signed-in demo session and its service are set up once and reused by all tests, so a
    // link stopped in one test must be started again before the next test reads its state.
    TestSupport::DemoSignIn m_Alice;

    // Reads the item's text property; a missing item gives a "(no name)" string rather than an
    // empty one, so a failed comparison names the object that was not found.
    static QString textOf(QML::SessionDebugWindow* window, const QString& name)
    {
        QQuickItem* item = TestSupport::findItem(window->view(), name);
        return item ? item->property("text").toString() : QStringLiteral("(no %1)").arg(name);
    }
    // The same lookup as textOf, but reads the label property, which the Start/Stop button carries
    // instead of text.
    static QString labelOf(QML::SessionDebugWindow* window, const QString& name)
    {
        QQuickItem* item = TestSupport::findItem(window->view(), name);
        return item ? item->property("label").toString() : QStringLiteral("(no %1)").arg(name);
    }

private slots:
    // Resources and QML types must be registered before any window calls loadQml; the QVERIFY ends
    // the run early if sign-in gave no session.
    void initTestCase()
    {
        ApplicationInfo::initResources();
        registerQmlTypes();
        m_Style = new QML::Style(this);
        m_Alice = TestSupport::signInToDemoService(this, QStringLiteral("alice@demo.tavo"));
        QVERIFY(m_Alice.session);
    }

    void theModelFollowsTheLinks()
    {
        Vyx::Sessions::SubSessionsModel* model = m_Alice.session->subSessionsModel();
        // The tester checks the model's consistency for the rest of this test and reports breaches
        // as QtTest failures, including those raised during the stop and start below.
        QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The session must hand out one model instance on each call rather than a fresh one.
        QCOMPARE(m_Alice.session->subSessionsModel(), model);
        // Three links give three rows; index(1) below reads the XMPP row, and the window test
        // expects the same count as "Sessions: 3".
        QCOMPARE(model->rowCount(), 3);
        QCOMPARE(model->data(model->index(1), Vyx::Sessions::SubSessionsModel::TypeRole).toInt(),
                 int(SubSession::Xmpp));
        QCOMPARE(model->data(model->index(1), Vyx::Sessions::SubSessionsModel::StateRole).toInt(),
                 int(SubSession::Connected));
        QCOMPARE(model->data(model->index(1), Vyx::Sessions::SubSessionsModel::HostRole).toString(),
                 m_Alice.session->getServiceAddress());
        // The spy is attached before stop() so every dataChanged emitted during the stop is
        // counted.
        QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
        QVERIFY(model->subSession(1)->stop());
        // The state is read only after the demo service's scheduler has run to idle.
        m_Alice.service->scheduler()->runUntilIdle();
        QCOMPARE(m_Alice.session->xmppSession()->getState(), SubSession::Idle);
        // At least two dataChanged signals are required, with no upper bound, so extra
        // intermediate updates do not fail the test.
        QVERIFY(changed.count() >= 2);
        QVERIFY(!model->data(model->index(1), Vyx::Sessions::SubSessionsModel::StartedRole).toBool());
        // Starting the link again returns the shared session to Connected for the window test that
        // follows.
        QVERIFY(model->subSession(1)->start());
        m_Alice.service->scheduler()->runUntilIdle();
        QCOMPARE(m_Alice.session->xmppSession()->getState(), SubSession::Connected);
        // With three rows the valid rows are 0 to 2, so row 3 must give a null pointer.
        QVERIFY(!model->subSession(3));
    }

    // Each data row gives the type text used in the QML object names and row text, and the
    // SubSession kind passed to getSubSession.
    void stopAndStartPressed_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("kind");
        QTest::newRow("XMPP") << QStringLiteral("XMPP") << int(SubSession::Xmpp);
        QTest::newRow("SIP") << QStringLiteral("SIP") << int(SubSession::Sip);
    }

    void stopAndStartPressed()
    {
        QFETCH(QString, type);
        QFETCH(int, kind);
        // The window has no parent, so the test deletes it at the end; the QPointer reads null if
        // the window has already gone.
        QPointer<QML::SessionDebugWindow> window = new QML::SessionDebugWindow(Utils::WindowContext(nullptr, m_Style));
        QVERIFY(window->loadQml());
        window->setModel(m_Alice.session->subSessionsModel());
        window->showAndActivate();
        // QTRY_ polls while processing events, since the QML bindings update only after setModel
        // and show have been handled.
        QTRY_COMPARE(textOf(window, QStringLiteral("sessionCount")), QStringLiteral("Sessions: 3"));
        // Object names are built from the type, e.g. "sessionText_XMPP" and "startStop_XMPP" for
        // the first data row.
        const QString row = QStringLiteral("sessionText_") + type;
        const QString button = QStringLiteral("startStop_") + type;
        QTRY_COMPARE(textOf(window, row), QStringLiteral("Type: %1  State: Connected  CurrentHost: %2")
                                              .arg(type, m_Alice.session->getServiceAddress()));
        QCOMPARE(labelOf(window, button), QStringLiteral("Stop"));
        // clickItem returns an empty string on success, otherwise a description that becomes the
        // failure message.
        QString problem = TestSupport::clickItem(window->view(), button);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        m_Alice.service->scheduler()->runUntilIdle();
        // The link state is checked directly after the scheduler run; the window text follows only
        // once events are processed, hence the QTRY checks below.
        QCOMPARE(int(m_Alice.session->getSubSession(kind)->getState()), int(SubSession::Idle));
        // An Idle link shows as "State: None" in the row text, not as the enum name.
        QTRY_VERIFY(textOf(window, row).contains(QLatin1String("State: None")));
        QTRY_COMPARE(labelOf(window, button), QStringLiteral("Start"));
        problem = TestSupport::clickItem(window->view(), button);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        m_Alice.service->scheduler()->runUntilIdle();
        QCOMPARE(int(m_Alice.session->getSubSession(kind)->getState()), int(SubSession::Connected));
        QTRY_COMPARE(labelOf(window, button), QStringLiteral("Stop"));
        // Deleting through data() removes this window before the next data row builds its own.
        delete window.data();
    }

    void theModelDestroyed()
    {
        // A plain QStandardItemModel is used here, so the window is tested with an item model
        // other than the session model.
        QML::SessionDebugWindow window{Utils::WindowContext(nullptr, m_Style)};
        QVERIFY(window.loadQml());
        // Two rows and one column; the model has no parent, so the test owns it and deletes it
        // below.
        auto* model = new QStandardItemModel(2, 1);
        // Each real change of model emits modelChanged once, so the count shows whether setModel
        // acted.
        QSignalSpy changed(&window, &QML::SessionDebugWindow::modelChanged);
        window.setModel(model);
        QCOMPARE(changed.count(), 1);
        // The same model again: nothing.
        window.setModel(model);
        QCOMPARE(changed.count(), 1);
        window.show();
        QTRY_COMPARE(textOf(&window, QStringLiteral("sessionCount")), QStringLiteral("Sessions: 2"));
        // Deleting the model must make the window drop it by itself: a second modelChanged
        // carrying null, sessionModel() null, and the count back to 0.
        delete model;
        QCOMPARE(changed.count(), 2);
        QCOMPARE(changed.last().at(0).value<QAbstractItemModel*>(), nullptr);
        QVERIFY(!window.sessionModel());
        QTRY_COMPARE(textOf(&window, QStringLiteral("sessionCount")), QStringLiteral("Sessions: 0"));
    }
};

QTEST_MAIN(TestSessionDebugWindow)
#include "tst_session_debug_window.moc"
