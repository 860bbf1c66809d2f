// Whom alice's calls go out as, on its own over a signed-in demo session:
// the list of the user then the executives she assists (under
// QAbstractItemModelTester), the user's row renamed with her contact, the
// choice by an executive menu's entry (hostile entry data changes nothing),
// the service's own change of choice relayed, the menus handed out going
// with the object, and a session without executive support.

#include "Utils/Menu/executive_call_menus.h"

#include "demo_session.h"
#include "log_capture.h"

#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Controllers/ExecutiveHandler.h>
#include <Vyx/Service/Script.h>

#include <QAbstractItemModelTester>
#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using Utils::ExecutiveCallMenus;

class TestExecutiveCallMenus : public QObject
{
    Q_OBJECT

private:
    TestSupport::DemoSignIn m_Demo;
    QPointer<ExecutiveCallMenus> m_Menus;
    std::unique_ptr<QAbstractItemModelTester> m_Tester;

    // Scans the rows in order and returns the contact in role 327 of the first row whose display
    // text equals name. It gives null when there is no model, no row matches, or the object in
    // role 327 is not an IContact.
    Vyx::Contacts::IContact* executive(const QString& name) const
    {
        QAbstractItemModel* model = m_Menus->executivesModel();
        for (int row = 0; model && row < model->rowCount(); ++row)
            if (model->index(row, 0).data().toString() == name)
                return qobject_cast<Vyx::Contacts::IContact*>(model->index(row, 0).data(327).value<QObject*>());
        return nullptr;
    }
    // The signed-in user's own contact. executiveCallContact() is compared against it when nobody
    // has been chosen, and when alice chooses herself.
    QObject* own() const { return m_Demo.session->contactsManager()->ownContact().data(); }
    Vyx::Controllers::ExecutiveHandler* handler() const { return m_Demo.session->getExecutiveHandler(); }

private slots:
    // Signs in once for the whole run. Every test then builds its ExecutiveCallMenus over this
    // same session and service.
    void initTestCase()
    {
        m_Demo = TestSupport::signInToDemoService(this, QStringLiteral("alice@demo.tavo"));
        QVERIFY(m_Demo.session);
        QVERIFY(handler());
        Vyx::Service::Script script(m_Demo.service);
        QString error;
        // The script makes carol one of alice's executives. listsTheUserThenTheExecutives expects
        // the row this adds, "Carol Chen", last.
        QVERIFY2(script.run(QStringLiteral("@alice executive carol"), nullptr, &error), qPrintable(error));
        // Lets the service deliver the script's effects before any test builds a model from the
        // session.
        m_Demo.service->scheduler()->runUntilIdle();
    }

    void init()
    {
        // Clears any choice an earlier test left on the handler, since menuEntryChooses leaves
        // carol chosen. Each test therefore starts with calls going out as alice.
        handler()->setExecutiveCallContact(nullptr);
        // Built fresh for each test. cleanup deletes it explicitly, and a test may delete it
        // first; the QPointer then reads null and the delete in cleanup does nothing.
        m_Menus = new ExecutiveCallMenus(m_Demo.session, this);
        QVERIFY(m_Menus->executivesModel());
        // With QtTest reporting, any inconsistency the model shows during a test fails that test.
        m_Tester = std::make_unique<QAbstractItemModelTester>(m_Menus->executivesModel(),
                                                              QAbstractItemModelTester::FailureReportingMode::QtTest);
    }

    void cleanup()
    {
        // The tester is dropped first, so it is not left watching a model that may go away along
        // with m_Menus.
        m_Tester.reset();
        delete m_Menus.data();
    }

    void listsTheUserThenTheExecutives()
    {
        QAbstractItemModel* model = m_Menus->executivesModel();
        // The count is the user's row plus her three executives. Carol comes last because
        // initTestCase added her after the demo's own executives.
        QCOMPARE(model->rowCount(), 4);
        QCOMPARE(model->index(0, 0).data(327).value<QObject*>(), own());
        QCOMPARE(model->index(0, 0).data().toString(), own()->property("uiName").toString());
        QCOMPARE(model->index(1, 0).data().toString(), QStringLiteral("Bob Baker"));
        QCOMPARE(model->index(2, 0).data().toString(), QStringLiteral("Frank Fischer"));
        QCOMPARE(model->index(3, 0).data().toString(), QStringLiteral("Carol Chen"));
        // Only the user's own row is made here: it is enabled and selectable.
        QCOMPARE(model->flags(model->index(0, 0)), Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        // Nobody chosen: calls go out as alice.
        QCOMPARE(m_Menus->executiveCallContact(), own());
    }

    void theUsersRowFollowsHerName()
    {
        auto* self = qobject_cast<Vyx::Contacts::IContact*>(own());
        QVERIFY(self);
        // Markup and a right-to-left override character must come through unchanged as the row's
        // text.
        const QString renamed = QStringLiteral("Alice <i>Renamed</i>\u202e");
        QSignalSpy changed(m_Menus->executivesModel(), &QAbstractItemModel::dataChanged);
        self->setDisplayName(renamed);
        // Each rename produces exactly one dataChanged signal on the model.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(m_Menus->executivesModel()->index(0, 0).data().toString(), renamed);
        // Clearing the display name makes getDisplayName() fall back to something else. The row
        // must show that fallback, not the stale renamed text.
        self->setDisplayName(QString());
        QCOMPARE(m_Menus->executivesModel()->index(0, 0).data().toString(), self->getDisplayName());
        QVERIFY(self->getDisplayName() != renamed);
    }

    void menuEntryChooses_data()
    {
        QTest::addColumn<QVariant>("data");
        // The warnings column is how many "no contact found with id:" messages the entry must log.
        // Only the rows whose data reads as an id no contact has (987654, -1, "99999999999")
        // expect one.
        QTest::addColumn<QString>("chosen"); // "carol", "alice", or "" for unchanged (carol stays)
        QTest::addColumn<int>("warnings");
        QTest::newRow("carol's id") << QVariant(QStringLiteral("carol")) << QStringLiteral("carol") << 0;
        QTest::newRow("0: alice herself") << QVariant(0) << QStringLiteral("alice") << 0;
        QTest::newRow("an id nobody has") << QVariant(987654) << QString() << 1;
        QTest::newRow("a negative id") << QVariant(-1) << QString() << 1;
        QTest::newRow("markup, not an id") << QVariant(QStringLiteral("<script>1</script>")) << QString() << 0;
        QTest::newRow("control characters") << QVariant(QStringLiteral("\x01\x1b[2J")) << QString() << 0;
        QTest::newRow("an id beyond int") << QVariant(QStringLiteral("99999999999")) << QString() << 1;
        QTest::newRow("a huge text") << QVariant(QString(100000, QLatin1Char('9'))) << QString() << 0;
        QTest::newRow("no data") << QVariant() << QString() << 0;
    }

    void menuEntryChooses()
    {
        QFETCH(QVariant, data);
        QFETCH(QString, chosen);
        QFETCH(int, warnings);
        Vyx::Contacts::IContact* carol = executive(QStringLiteral("Carol Chen"));
        QVERIFY(carol);
        // The "carol" row is a placeholder. Her real id is only known at run time, so it is
        // swapped in here.
        if (data == QVariant(QStringLiteral("carol")))
            data = carol->getId();
        QMenu* menu = m_Menus->callAsExecutiveMenu();
        QVERIFY(menu);
        QCOMPARE(menu->objectName(), QStringLiteral("callAsExecutiveMenu"));
        // First carol is chosen through an ordinary entry. The entry under test is then judged
        // against a non-default choice: "unchanged" rows must leave carol chosen.
        QAction* first = menu->addAction(QStringLiteral("Carol Chen"));
        first->setData(carol->getId());
        first->trigger();
        QCOMPARE(m_Menus->executiveCallContact(), carol);

        // The spy and the log capture start after carol is chosen, so they see only the second
        // trigger.
        QSignalSpy changed(m_Menus.data(), &ExecutiveCallMenus::executiveCallContactChanged);
        TestSupport::LogCapture log;
        QAction* entry = menu->addAction(QStringLiteral("entry"));
        entry->setData(data);
        entry->trigger();
        // Choosing "alice" shows her own contact here, but clears the handler's choice to nullptr.
        // Every other row must leave carol in both places.
        QObject* expected = chosen == QLatin1String("alice") ? own() : carol;
        QCOMPARE(m_Menus->executiveCallContact(), expected);
        QCOMPARE(handler()->getExecutiveCallContact(), chosen == QLatin1String("alice") ? nullptr : carol);
        // The change signal fires only for a row that really changes the choice; the empty rows
        // stay silent.
        QCOMPARE(changed.isEmpty(), chosen.isEmpty());
        QCOMPARE(log.count([](const TestSupport::LogCapture::Record& r) {
            return r.message.startsWith(QLatin1String("no contact found with id: "));
        }),
                 warnings);
    }

    void noActionChangesNothing()
    {
        QSignalSpy changed(m_Menus.data(), &ExecutiveCallMenus::executiveCallContactChanged);
        // Called directly with no action. Nothing may change and no signal may be emitted.
        m_Menus->callAsExecutiveMenuTriggered(nullptr);
        QVERIFY(changed.isEmpty());
        QCOMPARE(m_Menus->executiveCallContact(), own());
    }

    // A choice made elsewhere (another window's menu, the service) is told.
    void theServicesChoiceIsRelayed()
    {
        Vyx::Contacts::IContact* carol = executive(QStringLiteral("Carol Chen"));
        QVERIFY(carol);
        QSignalSpy changed(m_Menus.data(), &ExecutiveCallMenus::executiveCallContactChanged);
        // The choice is made on the session's handler, not through a menu. QTRY_VERIFY allows the
        // relay to arrive later, through the event loop.
        handler()->setExecutiveCallContact(carol);
        QTRY_VERIFY(!changed.isEmpty());
        QCOMPARE(m_Menus->executiveCallContact(), carol);
    }

    void menusGoWithTheObject()
    {
        // Each call hands out a new menu with no Qt parent. Both must still be deleted when
        // m_Menus is.
        QPointer<QMenu> first = m_Menus->callAsExecutiveMenu();
        QPointer<QMenu> second = m_Menus->callAsExecutiveMenu();
        QVERIFY(first && second && first != second);
        QVERIFY(!first->parent());
        delete m_Menus.data();
        QVERIFY(first.isNull());
        QVERIFY(second.isNull());
    }

    // A menu the caller deleted already is not deleted again.
    void aMenuDeletedBeforeIsLeftAlone()
    {
        QMenu* menu = m_Menus->callAsExecutiveMenu();
        // The caller deletes its menu first. Destroying m_Menus afterwards must cope with that
        // menu already being gone.
        delete menu;
        delete m_Menus.data();
        QVERIFY(m_Menus.isNull());
    }

    void withoutASession()
    {
        // With no session there is no model and no contact, and an entry carrying id 0 must emit
        // nothing.
        ExecutiveCallMenus none(nullptr, nullptr);
        QVERIFY(!none.executivesModel());
        QVERIFY(!none.executiveCallContact());
        QSignalSpy changed(&none, &ExecutiveCallMenus::executiveCallContactChanged);
        QMenu* menu = none.callAsExecutiveMenu();
        QAction* entry = menu->addAction(QStringLiteral("entry"));
        entry->setData(0);
        TestSupport::LogCapture log;
        entry->trigger();
        QVERIFY(changed.isEmpty());
    }
};

QTEST_MAIN(TestExecutiveCallMenus)
#include "tst_executive_call_menus.moc"
