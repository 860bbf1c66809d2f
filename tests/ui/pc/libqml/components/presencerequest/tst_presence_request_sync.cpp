// The presence-request window completes each requester's contact from the
// corporate directory, against the embedded service: one synchronisation at
// a time in arrival order, a failed one does not stop the next, and a
// contact gains only the properties it lacked.

#include "libqml/components/presencerequest/presence_request_dialog.h"
#include "application/ApplicationInfo.h"
#include "libqml/qml_types.h"
#include "libqml/style/qml_style.h"

#include "demo_world.h"

#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Models/PresenceRequests.h>

#include <QAbstractItemModelTester>
#include <QtTest>

using Vyx::Contacts::Properties::Company;
using Vyx::Contacts::Properties::Name;
using Vyx::Contacts::Properties::Title;

class TestPresenceRequestSync : public QObject
{
    Q_OBJECT

private:
    QML::Style* m_Style = nullptr;
    std::unique_ptr<TestSupport::DemoWorld> m_World;
    Vyx::Sessions::SessionManagerBase* m_Session = nullptr;
    std::unique_ptr<QAbstractItemModelTester> m_Tester;

    QAbstractItemModel* requests() const { return m_Session->contactsManager()->getModel(132); }

    // The requesting contact of `address` (null when none asks).
    Vyx::Contacts::IContact* requester(const QString& address) const
    {
        QAbstractItemModel* model = requests();
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, 0);
            if (index.data(Vyx::Models::PresenceRequests::AddressRole).toString() == address)
                return qobject_cast<Vyx::Contacts::IContact*>(
                    index.data(Vyx::Models::PresenceRequests::ContactRole).value<QObject*>());
        }
        return nullptr;
    }

    QString company(const QString& address) const
    {
        Vyx::Contacts::IContact* contact = requester(address);
        return contact ? contact->getProperty(Company).toString() : QStringLiteral("(no requester)");
    }

    std::unique_ptr<QML::PresenceRequestDialog> dialog()
    {
        return std::make_unique<QML::PresenceRequestDialog>(m_Session, m_Session->contactsManager(), false,
                                                            Utils::WindowContext(nullptr, m_Style));
    }

    static QString aaron() { return QStringLiteral("aaron.abbott@demo.tavo"); }
    static QString beatriz() { return QStringLiteral("beatriz.brandt@demo.tavo"); }
    static QString carlos() { return QStringLiteral("carlos.castillo@demo.tavo"); }

private slots:
    void initTestCase()
    {
        ApplicationInfo::initResources();
        registerQmlTypes();
        m_Style = new QML::Style(this);
    }

    void init()
    {
        m_World = std::make_unique<TestSupport::DemoWorld>();
        m_Session = m_World->signIn(QStringLiteral("alice@demo.tavo"));
        QVERIFY(m_Session);
        m_Tester = std::make_unique<QAbstractItemModelTester>(requests(),
                                                              QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Each directory answer takes 100 ms of the world's clock.
        QVERIFY(m_World->play(QStringLiteral("search-delay 7 100")));
    }

    void cleanup()
    {
        m_Tester.reset();
        m_Session = nullptr;
        m_World.reset();
    }

    // Three requests at once: the first is synchronised, the others wait;
    // an error on the second lets the third run; the first keeps the name
    // it came with and gains the directory's company and title.
    void threeRequestsOneAfterAnother()
    {
        auto window = dialog();
        QVERIFY(m_World->play(QStringLiteral("presence-request %1 \"Aaron (as he calls himself)\"").arg(aaron())));
        QVERIFY(m_World->play(QStringLiteral("presence-request %1").arg(beatriz())));
        QVERIFY(m_World->play(QStringLiteral("presence-request %1 \"Carlos C.\"").arg(carlos())));
        m_World->run();
        QTRY_COMPARE(requests()->rowCount(), 3);
        QVERIFY(window->isSyncing());
        QCOMPARE(window->pendingSyncCount(), 2);

        // The second one's answer will be an error.
        QVERIFY(m_World->play(QStringLiteral("sync-fail 503 \"directory down\"")));
        m_World->service()->scheduler()->advance(100);
        QTRY_COMPARE(company(aaron()), QStringLiteral("Demo Ltd"));
        QCOMPARE(requester(aaron())->getName(), QStringLiteral("Aaron (as he calls himself)"));
        QVERIFY(!requester(aaron())->getProperty(Title).toString().isEmpty());
        QCOMPARE(window->pendingSyncCount(), 1);
        QVERIFY(window->isSyncing());
        QCOMPARE(company(carlos()), QString());

        m_World->service()->scheduler()->advance(100);
        QTRY_COMPARE(window->pendingSyncCount(), 0);
        QVERIFY(window->isSyncing());
        QCOMPARE(company(beatriz()), QString());

        m_World->service()->scheduler()->advance(100);
        QTRY_COMPARE(company(carlos()), QStringLiteral("Blue Harbour GmbH"));
        QVERIFY(!window->isSyncing());
        QCOMPARE(requester(carlos())->getName(), QStringLiteral("Carlos C."));
        QCOMPARE(company(beatriz()), QString());
    }

    // Properties the contact has are left as they are; only missing ones
    // come from the directory.
    void existingPropertiesAreKept()
    {
        auto window = dialog();
        QVERIFY(m_World->play(QStringLiteral("presence-request %1 \"Aaron\"").arg(aaron())));
        m_World->run();
        QTRY_VERIFY(requester(aaron()));
        Vyx::Contacts::IContact* contact = requester(aaron());
        contact->setProperty(Company, QStringLiteral("His Own Company"));
        m_World->service()->scheduler()->advance(100);
        QTRY_VERIFY(!window->isSyncing());
        QTRY_COMPARE(contact->getProperty(Title).toString(), QStringLiteral("Consultant"));
        QCOMPARE(contact->getProperty(Company).toString(), QStringLiteral("His Own Company"));
        QCOMPARE(contact->getName(), QStringLiteral("Aaron"));
    }

    // Requesters the directory does not know keep what they have; the
    // queue goes on.
    void unknownRequestersKeepTheirData_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("name");
        QTest::newRow("markup") << QStringLiteral("mal@x.example") << QStringLiteral("<b>Mal</b><img src=x>");
        QTest::newRow("control characters") << QStringLiteral("c@x.example") << QStringLiteral("a\\nb\\tc");
        QTest::newRow("10,000 characters") << QStringLiteral("h@x.example") << QString(10000, QLatin1Char('N'));
    }

    void unknownRequestersKeepTheirData()
    {
        QFETCH(QString, address);
        QFETCH(QString, name);
        auto window = dialog();
        QVERIFY(m_World->play(QStringLiteral("presence-request %1 \"%2\"").arg(address, name)));
        QVERIFY(m_World->play(QStringLiteral("presence-request %1").arg(carlos())));
        m_World->run();
        QTRY_COMPARE(requests()->rowCount(), 2);
        m_World->service()->scheduler()->advance(100);
        m_World->service()->scheduler()->advance(100);
        QTRY_COMPARE(company(carlos()), QStringLiteral("Blue Harbour GmbH"));
        QCOMPARE(company(address), QString());
        QVERIFY(!window->isSyncing());
    }
};

QTEST_MAIN(TestPresenceRequestSync)
#include "tst_presence_request_sync.moc"
