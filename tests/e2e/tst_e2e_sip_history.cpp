// The history and the voice-mail count of a session whose calls go over SIP,
// in the running program, driven as a person does: anna signs in to a real
// XMPP server (prosody on loopback) while the settings name a SIP registrar
// (kamailio on loopback), both started by the test. The main window offers
// the history button; a call that ben gives up while it rings at anna's
// shows in her history as missed and counts on the history button and the
// calls' tab until she leaves the calls; a notice of her mailbox, sent
// through the registrar, gives the main window's voice-mail count, which
// the history button's badge shows.

#include "../platform/vyx/sip/sip_mailbox.h"
#include "e2e_sign_in.h"
#include "kamailio_fixture.h"
#include "log_capture.h"
#include "ui_driver.h"
#include "xmpp_test_setup.h"
#include "xmpp_windows.h"

#include "libqml/components/mainwindow/main_window.h"

#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Sessions/SessionOffers.h>
#include <Vyx/Sessions/SubSession.h>
#include <Vyx/Settings.h>

#include <QQuickItem>
#include <QtTest>

namespace {

QString historyBadge(QML::MainWindow* main)
{
    QQuickItem* badge = TestSupport::findItem(main->view(), QStringLiteral("historyBadge"));
    return badge && badge->isVisible() ? badge->property("text").toString() : QString();
}

QString tabBadge(QML::MainWindow* main, int filterType)
{
    QQuickItem* badge = TestSupport::findItem(main->view(), QStringLiteral("timelineTabBadge%1").arg(filterType));
    return badge && badge->isVisible() ? badge->property("text").toString() : QString();
}

// A part of the history list's row (its name, its status button).
QQuickItem* entryPart(QML::MainWindow* main, int row, const QString& part)
{
    QQuickItem* list = TestSupport::findItem(main->view(), QStringLiteral("historyList"));
    QQuickItem* entry = list ? TestSupport::findVisualChild(list, QStringLiteral("historyEntry%1").arg(row)) : nullptr;
    return entry ? TestSupport::findVisualChild(entry, part) : nullptr;
}

QString entryName(QML::MainWindow* main, int row)
{
    QQuickItem* name = entryPart(main, row, QStringLiteral("historyEntryName"));
    return name ? name->property("text").toString() : QString();
}

QString statusImage(QML::MainWindow* main, int row)
{
    QQuickItem* status = entryPart(main, row, QStringLiteral("historyEntryStatus"));
    return status && status->isVisible() ? status->property("image_base").toString() : QString();
}

} // namespace

class TestSipHistoryE2E : public TestSupport::XmppProgramTest
{
    Q_OBJECT

public:
    explicit TestSipHistoryE2E(Application* app)
        : XmppProgramTest(app)
    {}

private:
    Vyx::Sessions::SessionManagerBase* session() const { return m_App->client()->currentSession(); }

    TestSupport::KamailioFixture m_Registrar;

private slots:
    void initTestCase()
    {
        START_SERVER_OR_SKIP(annaAndBen());
        // The SIP accounts: anna's is her sign-in's; ben calls, carol is
        // anna's mailbox.
        m_Registrar.setUsers({{QStringLiteral("anna"), QStringLiteral("anna-pw")},
                              {QStringLiteral("ben"), QStringLiteral("ben-secret")},
                              {QStringLiteral("carol"), QStringLiteral("carol-secret")}});
        QString why;
        if (!m_Registrar.start(&why))
            QSKIP(qPrintable(why));
        qputenv("TAVO_SIP_MEDIA_FILES", "1");
        QVERIFY(m_App->initialize());
        QVERIFY(TestSupport::pointProgramAt(m_Server));
        {
            Vyx::Settings application(Vyx::Settings::Application);
            application.setValue(QStringLiteral("sip/registrar"), m_Registrar.host());
            application.setValue(QStringLiteral("sip/port"), m_Registrar.port());
            QVERIFY(application.save());
        }
        QVERIFY(TestSupport::readyLoginWindow(m_App));
    }

    void cleanupTestCase() { m_Server.stop(); }

    void aMissedCallAndTheMailboxShowInTheMainWindow()
    {
        TestSupport::LogCapture log;
        QPointer<QML::MainWindow> main
            = TestSupport::signInByKeys(m_App, jid(QStringLiteral("anna")), QStringLiteral("anna-pw"));
        QVERIFY(main);
        QTRY_VERIFY(main->view()->rootObject());
        QVERIFY(session() && session()->sipSession());
        QTRY_COMPARE_WITH_TIMEOUT(int(session()->sipSession()->getState()), int(Vyx::Sessions::SubSession::Connected),
                                  15000);
        const Vyx::Sessions::SessionOffers offers(session());
        QVERIFY(offers.isHistoryAvailable());
        QVERIFY(offers.isVoiceMailAvailable());
        QQuickItem* button = TestSupport::findItem(main->view(), QStringLiteral("historyButton"));
        QVERIFY(button);
        QTRY_VERIFY(button->isVisible());
        QCOMPARE(historyBadge(main), QString());

        // Ben calls and gives up while it rings at anna's.
        SipTests::Mailbox ben;
        QString why;
        QVERIFY2(ben.start(&m_Registrar, QStringLiteral("ben"), &why), qPrintable(why));
        QVERIFY(ben.call(QStringLiteral("anna")));
        QTRY_VERIFY_WITH_TIMEOUT(ben.ringing(), 15000);
        ben.hangUp();
        QTRY_VERIFY_WITH_TIMEOUT(ben.ended(), 15000);
        QTRY_COMPARE_WITH_TIMEOUT(historyBadge(main), QStringLiteral("1"), 15000);

        // The history: the missed call, counted on the calls' tab.
        PRESS(main->view(), "historyButton");
        QTRY_COMPARE(main->activeView(), QStringLiteral("historyView"));
        if (main->getTimelineFilterFlag() != 1)
            PRESS(main->view(), "timelineTabButton1");
        QTRY_COMPARE(main->getTimelineFilterFlag(), 1);
        QTRY_VERIFY(entryName(main, 0).contains(QStringLiteral("ben")));
        QTRY_VERIFY(statusImage(main, 0).endsWith(QStringLiteral("/history_missed")));
        // Leaving the calls: the missed call has been seen.
        PRESS(main->view(), "timelineTabButton0");
        QTRY_COMPARE(main->getTimelineFilterFlag(), 0);
        QTRY_COMPARE(historyBadge(main), QString());
        QTRY_COMPARE(tabBadge(main, 1), QString());

        // Anna's mailbox has two new voice messages.
        SipTests::Mailbox mailbox;
        QVERIFY2(mailbox.start(&m_Registrar, QStringLiteral("carol"), &why), qPrintable(why));
        QVERIFY(mailbox.notify(QStringLiteral("anna"), "Messages-Waiting: yes\r\nVoice-Message: 2/8 (0/2)\r\n"));
        QTRY_COMPARE_WITH_TIMEOUT(main->view()->rootObject()->property("voiceMailMessagesCount").toInt(), 2, 15000);
        // The history button counts the waiting messages, and the history
        // view's voice-mail box says how many.
        QTRY_COMPARE_WITH_TIMEOUT(historyBadge(main), QStringLiteral("2"), 15000);
        QQuickItem* count = TestSupport::findItem(main->view(), QStringLiteral("voiceMailInfoCount"));
        QVERIFY(count);
        QTRY_VERIFY(count->isVisible());
        QTRY_COMPARE(count->property("text").toString(), QStringLiteral("New messages: 2"));

        // No QML warning on the way.
        const QStringList qml = TestSupport::LogCapture::messagesOf(log.where(
            [](const TestSupport::LogCapture::Record& r) { return r.message.contains(QLatin1String("qrc:/")); }));
        QVERIFY2(qml.isEmpty(), qPrintable(qml.join(QLatin1Char('\n'))));
        QCOMPARE(TestSupport::signOutFrom(main, m_App), QString());
    }
};

int main(int argc, char** argv)
{
    return TestSupport::runInProgram<TestSipHistoryE2E>(argc, argv);
}

#include "tst_e2e_sip_history.moc"
