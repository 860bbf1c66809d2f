// The window of add-ins waiting for the user's decision, over the add-in
// controller's list of them: shown and hidden by the list, Enable and
// Disable pressed on the rendered rows.

#include "libqml/components/connectornotification/connector_notification.h"
#include "application/ApplicationInfo.h"
#include "libqml/qml_types.h"
#include "libqml/style/qml_style.h"
#include "libqml/window/qml_view.h"

#include <Vyx/ApiProvider/ConnectorData.h>
#include <Vyx/ApiProvider/Controller.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QAbstractItemModelTester>
#include <QPointer>
#include <QQuickItem>
#include <QtTest>

#include "ui_driver.h"

using Vyx::ApiProvider::ConnectorData;

// Each test slot runs between init and cleanup. It gets its own controller and model tester, while
// the style made in initTestCase is shared by every window the tests build.
class TestConnectorNotification : public QObject
{
    Q_OBJECT

private:
    // Made once in initTestCase and parented to the test object. It is passed in every window's
    // WindowContext.
    QML::Style* m_Style = nullptr;
    // Rebuilt by init before each test and dropped in cleanup, so add-ins connected in one test
    // never reach the next.
    std::unique_ptr<Vyx::ApiProvider::Controller> m_Controller;
    // Checks the pending list for model inconsistencies throughout each test. It is reset before
    // the controller in cleanup because it watches the model obtained from that controller.
    std::unique_ptr<QAbstractItemModelTester> m_Tester;

    // Model 1 is the list of add-ins waiting for a decision: a decided add-in leaves it.
    // checkBoxForm uses model 0 instead, where a decided and even disconnected add-in keeps its
    // row.
    QAbstractItemModel* pending() const { return m_Controller->getModel(1); }

    // Passes the application's organization name as the vendor, which is why rowShowsTheAddin
    // expects that name on the vendor line. Tests verify the returned pointer is non-null before
    // using it.
    ConnectorData* connect(const QString& name, const QString& description = QStringLiteral("Dials from the CRM"),
                           const QString& version = QStringLiteral("2.1"))
    {
        return m_Controller->connectAddin(name, QCoreApplication::organizationName(), description, version);
    }

    // A missing item yields the text "(no item <name>)" instead of a null dereference. A failing
    // QCOMPARE then prints which object name was not found.
    static QString text(QML::ConnectorNotification& window, const QString& name)
    {
        QQuickItem* item = TestSupport::findItem(window.view(), name);
        return item ? item->property("text").toString() : QStringLiteral("(no item %1)").arg(name);
    }

private slots:
    void initTestCase()
    {
        // Resources and QML types are registered once per run, before any window loads its QML.
        ApplicationInfo::initResources();
        registerQmlTypes();
        m_Style = new QML::Style(this);
        // Must be set before any connect call, since connect reads it for the vendor.
        QCoreApplication::setOrganizationName(QStringLiteral("Ardel Global"));
    }

    void init()
    {
        m_Controller.reset(new Vyx::ApiProvider::Controller);
        QVERIFY(m_Controller->InitializeController());
        // The tester reports a broken model as a QtTest failure of the running test.
        m_Tester.reset(new QAbstractItemModelTester(pending(), QAbstractItemModelTester::FailureReportingMode::QtTest));
    }

    void cleanup()
    {
        m_Tester.reset();
        m_Controller.reset();
    }

    void windowIsFixedAndTitled()
    {
        // A stack window built over the pending list. Its minimum and maximum sizes are equal, so
        // it is fixed at 360 by 200.
        QML::ConnectorNotification window(pending(), Utils::WindowContext(nullptr, m_Style));
        QCOMPARE(window.windowTitle(), QStringLiteral("New Add-ins"));
        QVERIFY(!window.isResizable());
        QVERIFY(!(window.windowFlags() & Qt::WindowMinimizeButtonHint));
        QCOMPARE(window.minimumSize(), QSize(360, 200));
        QCOMPARE(window.maximumSize(), QSize(360, 200));
        QVERIFY(window.isAlwaysOnTop());
        QCOMPARE(window.addinsModel(), pending());
        QVERIFY(window.view()->rootObject());
    }

    // An empty list leaves the window hidden; the first add-in shows it in
    // front, the last one's going hides it.
    void showsWhileAddinsWait()
    {
        // Held through QPointer so the check below can tell whether hiding destroyed the window.
        // The window is deleted by hand at the end.
        QPointer<QML::ConnectorNotification> window
            = new QML::ConnectorNotification(pending(), Utils::WindowContext(nullptr, m_Style));
        QVERIFY(!window->isVisible());
        ConnectorData* dialer = connect(QStringLiteral("Dialer"));
        QVERIFY(dialer);
        QVERIFY(window->isVisible());
        // Activation comes from the window system later than show, so it is polled.
        QTRY_VERIFY(window->isActiveWindow());
        ConnectorData* notes = connect(QStringLiteral("Notes"));
        QVERIFY(notes);
        // Notes is still pending, so one row remains and the window stays up.
        dialer->setState(ConnectorData::Rejected);
        QVERIFY(window->isVisible());
        // Deciding the last add-in empties the list. The window hides at once, checked without
        // waiting.
        notes->setState(ConnectorData::Accepted);
        QVERIFY(!window->isVisible());
        QVERIFY(window); // hidden, not closed
        delete window.data();
    }

    // A list that already holds add-ins shows the window at once.
    void addinsWaitingBeforeTheWindowShowIt()
    {
        QVERIFY(connect(QStringLiteral("Dialer")));
        // The window is built after the row exists and must show from its first state.
        QML::ConnectorNotification window(pending(), Utils::WindowContext(nullptr, m_Style));
        QVERIFY(window.isVisible());
    }

    void rowShowsTheAddin()
    {
        QVERIFY(connect(QStringLiteral("Dialer"), QStringLiteral("Dials from the CRM"), QStringLiteral("2.1")));
        QML::ConnectorNotification window(pending(), Utils::WindowContext(nullptr, m_Style));
        // Delegates are created after the view loads, so the first read is polled. Object names
        // carry the row index, here _0.
        QTRY_COMPARE(text(window, QStringLiteral("connectorName_0")), QStringLiteral("Dialer"));
        QCOMPARE(text(window, QStringLiteral("vendorLine_0")), QStringLiteral("Vendor Name: Ardel Global"));
        QCOMPARE(text(window, QStringLiteral("descriptionLine_0")), QStringLiteral("Description: Dials from the CRM"));
        QCOMPARE(text(window, QStringLiteral("versionLine_0")), QStringLiteral("Version: 2.1"));
        // Rows start expanded; the expand button folds the details away.
        QQuickItem* vendor = TestSupport::findItem(window.view(), QStringLiteral("vendorLine_0"));
        QVERIFY(vendor->isVisible());
        // The expand button reads "-" while the details are shown and "+" while they are folded.
        QCOMPARE(text(window, QStringLiteral("expandButton_0")), QStringLiteral("-"));
        PRESS(window.view(), "expandButton_0");
        QTRY_VERIFY(!vendor->isVisible());
        QCOMPARE(text(window, QStringLiteral("expandButton_0")), QStringLiteral("+"));
        PRESS(window.view(), "expandButton_0");
        QTRY_VERIFY(vendor->isVisible());
    }

    // Enable and Disable decide for the add-in of their row; the decided
    // add-in leaves the list and the window hides with the last one.
    void buttonsDecide_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("state");
        // The state column holds the ConnectorData state as an int so it compares directly with
        // state(). Both rows press a button of row 1, which is Notes.
        QTest::newRow("enable") << QStringLiteral("enableButton_1") << int(ConnectorData::Accepted);
        QTest::newRow("disable") << QStringLiteral("disableButton_1") << int(ConnectorData::Rejected);
    }

    void buttonsDecide()
    {
        QFETCH(QString, button);
        QFETCH(int, state);
        QPointer<ConnectorData> first = connect(QStringLiteral("Dialer"));
        QPointer<ConnectorData> second = connect(QStringLiteral("Notes"));
        QPointer<QML::ConnectorNotification> window
            = new QML::ConnectorNotification(pending(), Utils::WindowContext(nullptr, m_Style));
        // Waits until row 1 is rendered before clicking a button on it.
        QTRY_COMPARE(text(*window, QStringLiteral("connectorName_1")), QStringLiteral("Notes"));

        // clickItem must return an empty string. If not, the button's object name is printed with
        // the failure.
        QVERIFY2(TestSupport::clickItem(window->view(), button).isEmpty(), qPrintable(button));
        QTRY_COMPARE(second->state(), state);
        // Only the pressed row's add-in is decided; Dialer on row 0 stays Pending.
        QCOMPARE(first->state(), int(ConnectorData::Pending));
        // Notes has left the list, leaving one row, so the window stays visible.
        QCOMPARE(pending()->rowCount(), 1);
        QVERIFY(window->isVisible());

        // Dialer remains on row 0. Enabling it empties the list and hides the window.
        PRESS(window->view(), "enableButton_0");
        QTRY_COMPARE(first->state(), int(ConnectorData::Accepted));
        QTRY_VERIFY(!window->isVisible());
        QCOMPARE(pending()->rowCount(), 0);
        // An add-in that asks again later shows the same window again.
        QVERIFY(connect(QStringLiteral("Calendar")));
        QVERIFY(window->isVisible());
        delete window.data();
    }

    // The second form: a check box per add-in, whether it is connected, and
    // add-ins not accepted dimmed.
    void checkBoxForm()
    {
        QPointer<ConnectorData> dialer = connect(QStringLiteral("Dialer"));
        // Model 0 gets its own tester, since this window is built over it rather than the pending
        // list.
        QAbstractItemModelTester all(m_Controller->getModel(0), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QML::ConnectorNotification window(m_Controller->getModel(0), Utils::WindowContext(nullptr, m_Style));
        QQuickItem* root = window.view()->rootObject();
        // Switches the root to the check-box form before any row is read.
        root->setProperty("useAcceptanceButtons", false);
        QQuickItem* row = nullptr;
        QTRY_VERIFY((row = TestSupport::findItem(window.view(), QStringLiteral("connectorRow_0"))));
        // Dialer is still Pending, not accepted, so its row is drawn at half opacity. The Enable
        // button exists but is hidden in this form.
        QCOMPARE(row->opacity(), 0.5);
        QVERIFY(!TestSupport::findItem(window.view(), QStringLiteral("enableButton_0"))->isVisible());
        QCOMPARE(text(window, QStringLiteral("connectedLine_0")), QStringLiteral("Connected: Yes"));

        // The row lays its controls out again before the box is pressed.
        QQuickItem* box = TestSupport::findItem(window.view(), QStringLiteral("enabledCheckBox_0"));
        // Polls until the box's right edge sits 6 units inside the row's right edge, meaning the
        // layout has settled. For a 300-wide row that is x = 294. A press before then could miss
        // the box.
        QTRY_COMPARE(box->mapToItem(row, QPointF(box->width(), 0)).x(), row->width() - 6);
        // The first press accepts Dialer and restores full opacity. The second press rejects it,
        // so the box toggles between Accepted and Rejected, never back to Pending.
        PRESS(window.view(), "enabledCheckBox_0");
        QTRY_COMPARE(dialer->state(), int(ConnectorData::Accepted));
        QTRY_COMPARE(row->opacity(), 1.0);
        PRESS(window.view(), "enabledCheckBox_0");
        QTRY_COMPARE(dialer->state(), int(ConnectorData::Rejected));
        // Disconnecting keeps the row in model 0 and only changes its connected line.
        m_Controller->disconnectAddin(dialer);
        QTRY_COMPARE(text(window, QStringLiteral("connectedLine_0")), QStringLiteral("Connected: No"));
    }

    // What add-ins call themselves is shown as plain text, whatever it holds.
    void hostileAddinTexts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        // Each row feeds a name and a description that would do something if read as markup,
        // script or control text.
        QTest::newRow("markup") << QStringLiteral("<b>Dialer</b><img src=x>") << QStringLiteral("<a href='x'>y</a>");
        QTest::newRow("script") << QStringLiteral("Qt.quit()") << QStringLiteral("\"); Qt.quit(); (\"");
        QTest::newRow("control characters") << QStringLiteral("Dia\nler\t\x01") << QStringLiteral("line\r\nbreak\0x");
        // A name and description of 100000 characters each.
        QTest::newRow("huge") << QString(100000, QLatin1Char('A')) << QString(100000, QLatin1Char('B'));
        // With an empty description, the line reads just "Description: ".
        QTest::newRow("empty description") << QStringLiteral("Dialer") << QString();
    }

    void hostileAddinTexts()
    {
        QFETCH(QString, name);
        QFETCH(QString, description);
        // The description is also passed as the version.
        QVERIFY(connect(name, description, description));
        QML::ConnectorNotification window(pending(), Utils::WindowContext(nullptr, m_Style));
        QVERIFY(window.isVisible());
        QTRY_COMPARE(text(window, QStringLiteral("connectorName_0")), name);
        QCOMPARE(text(window, QStringLiteral("descriptionLine_0")), QStringLiteral("Description: ") + description);
        // The name item uses Qt::PlainText, so markup rows are shown literally and the comparison
        // with the raw name holds.
        QCOMPARE(
            TestSupport::findItem(window.view(), QStringLiteral("connectorName_0"))->property("textFormat").toInt(),
            int(Qt::PlainText));
        // Disabling the only add-in empties the list, so every row ends with the window hidden.
        PRESS(window.view(), "disableButton_0");
        QTRY_VERIFY(!window.isVisible());
    }

    // Closing the window deletes it; the list stays the controller's.
    void closingDeletesTheWindow()
    {
        QVERIFY(connect(QStringLiteral("Dialer")));
        // Heap-built because closing deletes the window. The QPointer turns null when that
        // happens.
        QPointer<QML::ConnectorNotification> window
            = new QML::ConnectorNotification(pending(), Utils::WindowContext(nullptr, m_Style));
        QVERIFY(window->isVisible());
        window->close();
        // The deletion may come after close returns, so it is polled.
        QTRY_VERIFY(window.isNull());
        // Closing decides nothing: the add-in is still pending.
        QCOMPARE(pending()->rowCount(), 1);
    }
};

QTEST_MAIN(TestConnectorNotification)
#include "tst_connector_notification.moc"
