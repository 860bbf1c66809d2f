// The presence-request window over the contacts manager's list of
// requests: its size and text follow the number of requests, it hides when
// none is left or when closed, and Accept and Decline, pressed on the
// rendered rows, send the answer for that requester.

#include "libqml/components/presencerequest/presence_request_dialog.h"
#include "application/ApplicationInfo.h"
#include "libqml/qml_types.h"
#include "libqml/style/qml_style.h"
#include "libqml/window/qml_view.h"

#include <Vyx/Backend/Channel.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QAbstractItemModelTester>
#include <QPointer>
#include <QQuickItem>
#include <QtTest>

#include "ui_driver.h"

using Vyx::Backend::Event;
using Vyx::Backend::Request;

// Keeps what the contacts manager sends.
class RecordingChannel : public Vyx::Backend::Channel
{
public:
    QList<Request> sent;
    void deliver(const Event& event) { receiveEvent(event); }

protected:
    bool transmit(const Request& request) override
    {
        sent << request;
        return true;
    }
};

class TestPresenceRequestDialog : public QObject
{
    Q_OBJECT

private:
    QML::Style* m_Style = nullptr;
    std::unique_ptr<RecordingChannel> m_Channel;
    Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> m_Contacts;
    Vyx::Contacts::Contacts* m_Manager = nullptr;
    std::unique_ptr<QAbstractItemModelTester> m_Tester;

    void request(const QString& address, const QString& name = QString())
    {
        m_Channel->deliver(Event{QStringLiteral("contacts"),
                                 QStringLiteral("presence-request"),
                                 address,
                                 {{QStringLiteral("address"), address}, {QStringLiteral("name"), name}}});
    }

    void answered(const QString& address, bool accepted)
    {
        m_Channel->deliver(Event{QStringLiteral("contacts"),
                                 QStringLiteral("request-removed"),
                                 address,
                                 {{QStringLiteral("accepted"), accepted}}});
    }

    static QString text(QML::PresenceRequestDialog& dialog, const QString& name)
    {
        QQuickItem* item = TestSupport::findItem(dialog.view(), name);
        return item ? item->property("text").toString() : QStringLiteral("(no item %1)").arg(name);
    }

    std::unique_ptr<QML::PresenceRequestDialog> dialog()
    {
        return std::make_unique<QML::PresenceRequestDialog>(nullptr, m_Contacts, false,
                                                            Utils::WindowContext(nullptr, m_Style));
    }

private slots:
    void initTestCase()
    {
        ApplicationInfo::initResources();
        registerQmlTypes();
        m_Style = new QML::Style(this);
    }

    void init()
    {
        m_Channel.reset(new RecordingChannel);
        m_Manager = new Vyx::Contacts::Contacts(m_Channel.get());
        m_Channel->addController(m_Manager);
        m_Contacts = Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts>(m_Manager);
        m_Tester.reset(new QAbstractItemModelTester(m_Manager->getModel(132),
                                                    QAbstractItemModelTester::FailureReportingMode::QtTest));
    }

    void cleanup()
    {
        m_Tester.reset();
        m_Contacts.reset();
        m_Channel.reset();
    }

    // Without requests the window stays hidden and its document is not
    // loaded (a sign-in does not pay for it); the first request loads it.
    void hiddenWithoutRequests()
    {
        auto window = dialog();
        QCOMPARE(window->windowTitle(), QStringLiteral("Presence Request"));
        QCOMPARE(window->model(), m_Manager->getModel(132));
        QCOMPARE(window->minimumWindowSize(), QSize(450, 80));
        QVERIFY(!window->isVisible());
        QVERIFY(!window->view()->rootObject());
        QCOMPARE(window->itemHeight(), 0);

        request(QStringLiteral("sip:first@example.com"));
        QTRY_VERIFY(window->isVisible());
        QVERIFY(window->view()->rootObject());
        QCOMPARE(window->itemHeight(), 50);
        QCOMPARE(window->heightExtraSpacing(), 30);
    }

    // One request: the singular sentence and 80 pixels; two: the plural and
    // 130; the window comes forward with each.
    void sizeAndTextFollowTheRequests()
    {
        auto window = dialog();
        request(QStringLiteral("sip:zoe@elsewhere.example"), QStringLiteral("Zoe Zimmer"));
        QVERIFY(window->isVisible());
        QTRY_VERIFY(window->isActiveWindow());
        QCOMPARE(window->height(), 80);
        QTRY_COMPARE(text(*window, QStringLiteral("requestInfo")),
                     QStringLiteral("The following user wants to share presence information with you:"));
        QTRY_COMPARE(text(*window, QStringLiteral("requesterName_0")), QStringLiteral("Zoe Zimmer"));
        QCOMPARE(text(*window, QStringLiteral("requesterAddress_0")), QStringLiteral("sip:zoe@elsewhere.example"));

        request(QStringLiteral("yann@elsewhere.example"));
        QCOMPARE(window->height(), 130);
        QTRY_COMPARE(text(*window, QStringLiteral("requestInfo")),
                     QStringLiteral("The following users want to share presence information with you:"));
        // Without a name the address stands for it.
        QTRY_COMPARE(text(*window, QStringLiteral("requesterName_1")), QStringLiteral("yann@elsewhere.example"));

        answered(QStringLiteral("sip:zoe@elsewhere.example"), true);
        QCOMPARE(window->height(), 80);
        QVERIFY(window->isVisible());
        answered(QStringLiteral("yann@elsewhere.example"), false);
        QVERIFY(!window->isVisible());
    }

    // Accept and Decline answer for the requester of their row.
    void buttonsAnswer_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("verb");
        QTest::addColumn<bool>("temporary");
        QTest::newRow("accept") << QStringLiteral("acceptButton_1") << QStringLiteral("accept-request") << false;
        QTest::newRow("decline") << QStringLiteral("declineButton_1") << QStringLiteral("decline-request") << true;
    }

    void buttonsAnswer()
    {
        QFETCH(QString, button);
        QFETCH(QString, verb);
        QFETCH(bool, temporary);
        auto window = dialog();
        request(QStringLiteral("sip:zoe@elsewhere.example"), QStringLiteral("Zoe Zimmer"));
        request(QStringLiteral("sip:yann@elsewhere.example"), QStringLiteral("Yann Young"));
        QTRY_COMPARE(text(*window, QStringLiteral("requesterName_1")), QStringLiteral("Yann Young"));
        const Vyx::Contacts::ContactPtr yann
            = m_Manager->getContactByAddress(QStringLiteral("sip:yann@elsewhere.example"), true, false);
        QVERIFY(yann && yann->isTemporary());
        QCOMPARE(yann->getName(), QStringLiteral("Yann Young"));

        QVERIFY2(TestSupport::clickItem(window->view(), button).isEmpty(), qPrintable(button));
        QTRY_COMPARE(m_Channel->sent.size(), 1);
        QCOMPARE(m_Channel->sent.first().area, QStringLiteral("contacts"));
        QCOMPARE(m_Channel->sent.first().verb, verb);
        QCOMPARE(m_Channel->sent.first().target, QStringLiteral("sip:yann@elsewhere.example"));
        QCOMPARE(yann->isTemporary(), temporary);
        // The row goes when the service says the request is answered.
        QCOMPARE(m_Manager->getModel(132)->rowCount(), 2);
        answered(QStringLiteral("sip:yann@elsewhere.example"), verb == QLatin1String("accept-request"));
        QCOMPARE(m_Manager->getModel(132)->rowCount(), 1);
        QCOMPARE(window->height(), 80);
    }

    // Accepted, the requester is kept; when the back end then puts the
    // requester on the roster (as a server does once both agreed), lookups
    // by address find the roster contact (the one whose presence the back
    // end tells), no longer the kept one.
    void rosterContactTakesTheAcceptedRequestersAddress()
    {
        auto window = dialog();
        request(QStringLiteral("ben@xmpp.example"), QStringLiteral("Ben"));
        QTRY_VERIFY(TestSupport::findItem(window->view(), QStringLiteral("acceptButton_0")));
        const Vyx::Contacts::ContactPtr kept
            = m_Manager->getContactByAddress(QStringLiteral("ben@xmpp.example"), true, false);
        QVERIFY(kept);
        QVERIFY2(TestSupport::clickItem(window->view(), QStringLiteral("acceptButton_0")).isEmpty(), "Accept");
        QTRY_COMPARE(m_Channel->sent.size(), 1);
        QVERIFY(!kept->isTemporary());
        answered(QStringLiteral("ben@xmpp.example"), true);

        m_Channel->deliver(Event{QStringLiteral("contacts"),
                                 QStringLiteral("contact-added"),
                                 QStringLiteral("7"),
                                 {{QStringLiteral("id"), 7},
                                  {QStringLiteral("name"), QStringLiteral("Ben Brook")},
                                  {QStringLiteral("jid"), QStringLiteral("BEN@xmpp.example")},
                                  {QStringLiteral("presence"), 2}}});
        for (bool includeTemporary : {false, true}) {
            const Vyx::Contacts::ContactPtr found
                = m_Manager->getContactByAddress(QStringLiteral("ben@xmpp.example"), includeTemporary, false);
            QVERIFY(found);
            QCOMPARE(found->getId(), 7);
            QCOMPARE(found->getName(), QStringLiteral("Ben Brook"));
        }
        QCOMPARE(m_Manager->getContactByJid(QStringLiteral("ben@xmpp.example"))->getId(), 7);
    }

    // Closing only hides the window; the next request shows it again.
    void closingHides()
    {
        QPointer<QML::PresenceRequestDialog> window
            = new QML::PresenceRequestDialog(nullptr, m_Contacts, false, Utils::WindowContext(nullptr, m_Style));
        request(QStringLiteral("sip:zoe@elsewhere.example"));
        QVERIFY(window->isVisible());
        QVERIFY(window->close() == false);
        QVERIFY(!window->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(window);
        request(QStringLiteral("sip:yann@elsewhere.example"));
        QVERIFY(window->isVisible());
        delete window.data();
    }

    // Requests that came before the window show with it.
    void earlierRequestsShowAtOnce()
    {
        request(QStringLiteral("sip:zoe@elsewhere.example"));
        auto window = dialog();
        QVERIFY(window->isVisible());
        QCOMPARE(window->height(), 80);
    }

    // What a request says about who asks is shown as plain text; requests
    // without a usable address change nothing.
    void hostileRequests_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("rows");
        QTest::newRow("markup name") << QStringLiteral("sip:m@x.example") << QStringLiteral("<b>Mal</b><img src=x>")
                                     << 1;
        QTest::newRow("script name") << QStringLiteral("sip:s@x.example") << QStringLiteral("Qt.quit()") << 1;
        QTest::newRow("control characters") << QStringLiteral("sip:c@x.example") << QStringLiteral("a\nb\tc\x01") << 1;
        QTest::newRow("huge name") << QStringLiteral("sip:h@x.example") << QString(100000, QLatin1Char('N')) << 1;
        QTest::newRow("empty address") << QString() << QStringLiteral("Nobody") << 0;
        QTest::newRow("blank address") << QStringLiteral("   ") << QStringLiteral("Nobody") << 0;
    }

    void hostileRequests()
    {
        QFETCH(QString, address);
        QFETCH(QString, name);
        QFETCH(int, rows);
        auto window = dialog();
        request(address, name);
        QCOMPARE(m_Manager->getModel(132)->rowCount(), rows);
        QCOMPARE(window->isVisible(), rows > 0);
        if (rows) {
            QTRY_COMPARE(text(*window, QStringLiteral("requesterName_0")), name);
            QCOMPARE(TestSupport::findItem(window->view(), QStringLiteral("requesterName_0"))
                         ->property("textFormat")
                         .toInt(),
                     int(Qt::PlainText));
        }
    }

    // A requester whose contact goes takes its row along.
    void goneContactLeavesTheList()
    {
        auto window = dialog();
        request(QStringLiteral("sip:zoe@elsewhere.example"));
        QVERIFY(window->isVisible());
        m_Tester.reset();
        m_Contacts.reset();
        m_Channel.reset(); // the manager and its contacts go with their channel
        QVERIFY(!window->model() || window->model()->rowCount() == 0);
    }
};

QTEST_MAIN(TestPresenceRequestDialog)
#include "tst_presence_request_dialog.moc"
