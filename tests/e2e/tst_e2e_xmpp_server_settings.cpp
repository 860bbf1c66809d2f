// The XMPP server of an account set in the Preferences before signing in, as
// a person does it, against a real server (prosody on loopback, started by
// the test): Preferences from the login window, its Proxy tab clicked, the
// group "XMPP Server" filled by mouse and keys (host and port typed, the TLS
// policy chosen from its box, the certificate authority file's path
// typed), OK; then the sign-in by keys. The right values reach the
// server and the main window shows the roster; a port nobody listens on
// ends in "Connection Refused"; a port out of range is refused on the page
// in red, and nothing of the group is written.

#include "e2e_sign_in.h"
#include "prosody_fixture.h"
#include "ui_driver.h"
#include "xmpp_windows.h"

#include "Dialogs/message_window.h"
#include "Dialogs/preferences_window.h"
#include "application/application.h"
#include "application/application_commands.h"
#include "libqml/components/loginwindow/login_window.h"
#include "libqml/components/mainwindow/main_window.h"

#include <Vyx/Models/ContactListModel.h>
#include <Vyx/Settings.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QQmlContext>
#include <QTabBar>
#include <QTabWidget>
#include <QTcpServer>
#include <QtTest>

namespace {

const QStringList ServerKeys{"xmpp/host", "xmpp/port", "xmpp/tls", "xmpp/cafile"};

// The group's keys as stored ("" for one not stored).
QStringList storedServer()
{
    const Vyx::Settings settings(Vyx::Settings::Application);
    QStringList out;
    for (const QString& key : ServerKeys)
        out << key + QLatin1Char('=') + settings.value(key, QString()).toString();
    return out;
}

} // namespace

class TestXmppServerSettingsE2E : public TestSupport::XmppProgramTest
{
    Q_OBJECT

public:
    using XmppProgramTest::XmppProgramTest;

private:
    template <typename T>
    static T* child(QWidget* window, const char* name)
    {
        return window->findChild<T*>(QLatin1String(name));
    }

    // What an earlier OK left: none of it reaches the server (TLS off is
    // refused by it, the host does not exist).
    void storeStaleServer()
    {
        Vyx::Settings settings(Vyx::Settings::Application);
        settings.setValue(QStringLiteral("xmpp/host"), QStringLiteral("stale.invalid"));
        settings.setValue(QStringLiteral("xmpp/port"), 5999);
        settings.setValue(QStringLiteral("xmpp/tls"), QStringLiteral("off"));
        settings.remove(QStringLiteral("xmpp/cafile"));
        QVERIFY(settings.save());
    }

    // The Proxy tab clicked on its tab bar.
    static void clickProxyTab(QWidget* window)
    {
        auto* tabs = child<QTabWidget>(window, "preferencesTabs");
        QVERIFY(tabs);
        const int index = tabs->indexOf(child<QWidget>(window, "proxyTab"));
        QVERIFY(index >= 0);
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, Qt::NoModifier, tabs->tabBar()->tabRect(index).center());
        QCOMPARE(tabs->currentIndex(), index);
    }

    // The box clicked (its list opens and is put away with Escape), then
    // the row with that text chosen with the arrow keys, as a person does
    // on a box that has the focus.
    static void chooseInBox(QComboBox* box, const QString& text)
    {
        const int row = box->findText(text);
        QVERIFY2(row >= 0, qPrintable(text));
        QTest::mouseClick(box, Qt::LeftButton);
        QAbstractItemView* list = box->view();
        QTRY_VERIFY(list->isVisible());
        QTest::keyClick(list, Qt::Key_Escape);
        QTRY_VERIFY(!list->isVisible());
        QTest::keyClick(box, Qt::Key_Home);
        for (int i = 0; i < row; ++i)
            QTest::keyClick(box, Qt::Key_Down);
        QCOMPARE(box->currentIndex(), row);
    }

private slots:
    void initTestCase()
    {
        START_SERVER_OR_SKIP(annaAndBen());
        // Ben stands on anna's roster.
        STEP_DONE(writeRosterOfOne(QStringLiteral("anna"), QStringLiteral("ben"), QStringLiteral("Ben Brook")));
        QVERIFY(m_App->initialize());
        QVERIFY(TestSupport::readyLoginWindow(m_App));
    }

    void cleanupTestCase() { m_Server.stop(); }

    void cleanup()
    {
        for (Dialogs::MessageWindow* box : TestSupport::sessionErrorBoxes())
            box->close();
        if (QPointer<Dialogs::PreferencesWindow> window = m_App->commands()->preferencesWindow()) {
            window->close();
            QTRY_VERIFY(window.isNull());
        }
        if (m_App->mainWindow())
            QVERIFY(TestSupport::signOutByMenu(m_App));
    }

    void serverGroupReachesTheSignIn_data()
    {
        QTest::addColumn<QString>("port"); // "server": the server's, "closed": one nobody listens on
        QTest::addColumn<QString>("outcome");
        QTest::newRow("right values sign in") << "server"
                                              << "signed in";
        QTest::newRow("wrong port") << "closed"
                                    << "Connection Refused";
        QTest::newRow("port out of range refused on the page") << "70000"
                                                               << "refused";
    }

    void serverGroupReachesTheSignIn()
    {
        if (!m_Running)
            QSKIP("no server");
        QFETCH(QString, port);
        QFETCH(QString, outcome);
        if (port == QLatin1String("server")) {
            port = QString::number(m_Server.clientPort());
        } else if (port == QLatin1String("closed")) {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            port = QString::number(probe.serverPort());
        }
        storeStaleServer();
        const QStringList stale = storedServer();

        // Preferences from the login window: the Proxy tab, clicked as well.
        QPointer<Dialogs::PreferencesWindow> window = openPreferencesFromLogin();
        QVERIFY(window);
        clickProxyTab(window);
        QVERIFY(child<QGroupBox>(window, "xmppServerBox")->isEnabled());
        QCOMPARE(child<QLineEdit>(window, "xmppHostField")->text(), QStringLiteral("stale.invalid"));
        QCOMPARE(child<QComboBox>(window, "xmppTlsCombo")->currentText(), QStringLiteral("Off"));
        QVERIFY(child<QLabel>(window, "xmppTlsWarning")->isVisible());
        retype(child<QLineEdit>(window, "xmppHostField"), m_Server.host());
        retype(child<QLineEdit>(window, "xmppPortField"), port);
        chooseInBox(child<QComboBox>(window, "xmppTlsCombo"), QStringLiteral("Required"));
        QVERIFY(!child<QLabel>(window, "xmppTlsWarning")->isVisible());
        retype(child<QLineEdit>(window, "xmppCaFileField"), m_Server.caFile());
        QTest::mouseClick(window->okButton(), Qt::LeftButton);

        if (outcome == QLatin1String("refused")) {
            // The window stays on the Proxy tab; the group says why in red,
            // with the focus on the port; nothing of it was written.
            QVERIFY(window && window->isVisible());
            auto* error = child<QLabel>(window, "xmppServerError");
            QTRY_VERIFY(error->isVisible());
            QCOMPARE(error->text(), QStringLiteral("The XMPP server's port must be a number from 1 to 65535."));
            error->ensurePolished();
            QCOMPARE(error->palette().color(error->foregroundRole()), QColor(0xc0, 0x00, 0x00));
            QCOMPARE(child<QTabWidget>(window, "preferencesTabs")->currentWidget()->objectName(),
                     QStringLiteral("proxyTab"));
            QVERIFY2(window->statusLabel()->text().contains(QStringLiteral("1 to 65535")),
                     qPrintable(window->statusLabel()->text()));
            QTRY_COMPARE(window->focusWidget(), static_cast<QWidget*>(child<QLineEdit>(window, "xmppPortField")));
            QCOMPARE(storedServer(), stale);
            QTest::mouseClick(window->cancelButton(), Qt::LeftButton);
            QTRY_VERIFY(window.isNull());
            QCOMPARE(storedServer(), stale);
            return;
        }

        QTRY_VERIFY(window.isNull());
        QCOMPARE(storedServer(), (QStringList{QStringLiteral("xmpp/host=") + m_Server.host(),
                                              QStringLiteral("xmpp/port=") + port, QStringLiteral("xmpp/tls=required"),
                                              QStringLiteral("xmpp/cafile=") + m_Server.caFile()}));
        QVERIFY(TestSupport::clickSignIn(m_App, jid(QStringLiteral("anna")), QStringLiteral("anna-pw")));
        if (outcome == QLatin1String("signed in")) {
            QTRY_VERIFY_WITH_TIMEOUT(m_App->mainWindow() && m_App->mainWindow()->isVisible(), 30000);
            QVERIFY(TestSupport::sessionErrorBoxes().isEmpty());
            QTRY_COMPARE_WITH_TIMEOUT(TestSupport::contactRows(m_App->mainWindow()), QStringList{"Ben Brook"}, 15000);
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(TestSupport::sessionErrorBoxes().size(), 1, 20000);
        Dialogs::MessageWindow* box = TestSupport::sessionErrorBoxes().first();
        QCOMPARE(box->windowTitle(), outcome);
        QVERIFY2(box->text().contains(QStringLiteral("\"%1:%2\"").arg(m_Server.host(), port)), qPrintable(box->text()));
        QVERIFY(m_App->mainWindow().isNull());
        QTest::mouseClick(box->buttonBox()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        QTRY_VERIFY(TestSupport::sessionErrorBoxes().isEmpty());
        QVERIFY(TestSupport::readyLoginWindow(m_App));
    }
};

int main(int argc, char** argv)
{
    return TestSupport::runInProgram<TestXmppServerSettingsE2E>(argc, argv);
}

#include "tst_e2e_xmpp_server_settings.moc"
