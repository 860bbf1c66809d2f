// Whom alice's calls go out as, over a signed-in demo session (the window's
// document is not loaded): the executives model lists alice, then the
// executives she assists; an entry of the executive menu chooses one by
// contact id; an id that names nobody, or data that is no id, is logged and
// changes nothing; the menus handed out go with the window.

#include "Providers/Factory/factory.h"
#include "Providers/menu_action_provider.h"
#include "application/ApplicationInfo.h"
#include "libqml/components/mainwindow/main_window.h"
#include "libqml/qml_types.h"
#include "libqml/style/qml_style.h"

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

// initTestCase signs alice in once and adds carol as one of her executives; init builds a new
// MainWindow for each test, and cleanup deletes it.
class TestMainWindowExecutives : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void modelListsTheUserThenTheExecutives();
    void menuEntryChoosesWhomCallsGoOutAs_data();
    void menuEntryChoosesWhomCallsGoOutAs();
    void menusGoWithTheWindow();

private:
    // Returns the object stored under role 327 in the first row whose display text equals name,
    // cast to a contact; it returns null when no row matches or there is no model.
    Vyx::Contacts::IContact* executive(const QString& name) const
    {
        QAbstractItemModel* model = m_Main->executivesModel();
        for (int row = 0; model && row < model->rowCount(); ++row)
            if (model->index(row, 0).data().toString() == name)
                return qobject_cast<Vyx::Contacts::IContact*>(model->index(row, 0).data(327).value<QObject*>());
        return nullptr;
    }

    TestSupport::DemoSignIn m_Demo;
    Providers::Factory* m_Factory = nullptr;
    QML::Style* m_Theme = nullptr;
    Providers::MenuActionProvider* m_Menus = nullptr;
    // The QPointer becomes null when menusGoWithTheWindow deletes the window itself, and deleting
    // a null pointer in cleanup does nothing.
    QPointer<QML::MainWindow> m_Main;
    // The tester checks the executives model for the whole test; cleanup destroys it before the
    // window.
    std::unique_ptr<QAbstractItemModelTester> m_Tester;
};

void TestMainWindowExecutives::initTestCase()
{
    ApplicationInfo::initResources();
    registerQmlTypes();
    m_Theme = new QML::Style(this);
    m_Demo = TestSupport::signInToDemoService(this, QStringLiteral("alice@demo.tavo"));
    QVERIFY(m_Demo.session);
    m_Factory = new Providers::Factory(m_Demo.session, m_Demo.session->contactsManager(), nullptr, nullptr,
                                       Utils::WindowContext(nullptr, m_Theme));
    m_Menus = Providers::MenuActionProvider::create(this);
    Vyx::Service::Script script(m_Demo.service);
    QString error;
    // This script line adds the scenario's carol row, and its error text is shown if it fails;
    // runUntilIdle lets the demo service deliver the change before any window is built.
    QVERIFY2(script.run(QStringLiteral("@alice executive carol"), nullptr, &error), qPrintable(error));
    m_Demo.service->scheduler()->runUntilIdle();
}

void TestMainWindowExecutives::init()
{
    m_Main = new QML::MainWindow(m_Demo.client, m_Factory, m_Menus, nullptr, nullptr, false,
                                 Utils::WindowContext(nullptr, m_Theme));
    QVERIFY(m_Main->executivesModel());
    m_Tester = std::make_unique<QAbstractItemModelTester>(m_Main->executivesModel(),
                                                          QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Clearing the handler's choice starts each test with calls going out as alice, whatever the
    // previous row chose.
    m_Demo.session->getExecutiveHandler()->setExecutiveCallContact(nullptr);
}

void TestMainWindowExecutives::cleanup()
{
    m_Tester.reset();
    delete m_Main.data();
}

void TestMainWindowExecutives::modelListsTheUserThenTheExecutives()
{
    QAbstractItemModel* model = m_Main->executivesModel();
    // The demo's two (bob and frank), then the scenario's carol.
    QCOMPARE(model->rowCount(), 4);
    // The object under role 327 in row 0 is the window's own contact.
    QCOMPARE(model->index(0, 0).data(327).value<QObject*>(), m_Main->ownContact());
    // The user's entry reads the user's name (the menu shows the display text).
    QCOMPARE(model->index(0, 0).data().toString(), m_Main->ownContact()->property("uiName").toString());
    QVERIFY(!model->index(0, 0).data().toString().isEmpty());
    QCOMPARE(model->index(1, 0).data().toString(), QStringLiteral("Bob Baker"));
    QCOMPARE(model->index(2, 0).data().toString(), QStringLiteral("Frank Fischer"));
    QCOMPARE(model->index(3, 0).data().toString(), QStringLiteral("Carol Chen"));
    // Nobody chosen: calls go out as alice.
    QCOMPARE(m_Main->executiveCallContact(), m_Main->ownContact());
}

void TestMainWindowExecutives::menuEntryChoosesWhomCallsGoOutAs_data()
{
    QTest::addColumn<QVariant>("data");
    QTest::addColumn<QString>("chosen"); // "carol", "alice", or "" for unchanged (carol stays)
    QTest::addColumn<int>("warnings");
    // The "carol" value is replaced by carol's real id in the test. Id 0 chooses alice, and the
    // handler then holds null. An integer id that matches nobody logs one warning, text that is
    // not a number and empty data log none, and digits past the int range still log one.
    QTest::newRow("carol's id") << QVariant(QStringLiteral("carol")) << QStringLiteral("carol") << 0;
    QTest::newRow("0: alice herself") << QVariant(0) << QStringLiteral("alice") << 0;
    QTest::newRow("an id nobody has") << QVariant(987654) << QString() << 1;
    QTest::newRow("a negative id") << QVariant(-1) << QString() << 1;
    QTest::newRow("text, not an id") << QVariant(QStringLiteral("<b>carol</b>")) << QString() << 0;
    QTest::newRow("an id beyond int") << QVariant(QStringLiteral("99999999999")) << QString() << 1;
    QTest::newRow("no data") << QVariant() << QString() << 0;
}

void TestMainWindowExecutives::menuEntryChoosesWhomCallsGoOutAs()
{
    QFETCH(QVariant, data);
    QFETCH(QString, chosen);
    QFETCH(int, warnings);
    Vyx::Contacts::IContact* carol = executive(QStringLiteral("Carol Chen"));
    QVERIFY(carol);
    if (data == QVariant(QStringLiteral("carol")))
        data = carol->getId();
    // Carol first, through the menu the document is handed.
    QMenu* menu = m_Main->callAsExecutiveMenu();
    QVERIFY(menu);
    // Choosing carol first gives a known starting point, so a row that changes nothing can be told
    // apart from one that chooses alice.
    QAction* first = menu->addAction(QStringLiteral("Carol Chen"));
    first->setData(carol->getId());
    first->trigger();
    QCOMPARE(m_Main->executiveCallContact(), carol);

    // The spy and the log capture start only after carol is chosen, so they see only the entry's
    // effects.
    QSignalSpy changed(m_Main.data(), &QML::MainWindow::executiveCallContactChanged);
    TestSupport::LogCapture log;
    QAction* entry = menu->addAction(QStringLiteral("entry"));
    entry->setData(data);
    entry->trigger();
    // Only the alice row moves the choice; every other row leaves carol in both the window and the
    // handler.
    QObject* expected = chosen == QLatin1String("alice") ? m_Main->ownContact() : carol;
    QCOMPARE(m_Main->executiveCallContact(), expected);
    QCOMPARE(m_Demo.session->getExecutiveHandler()->getExecutiveCallContact(),
             chosen == QLatin1String("alice") ? nullptr : carol);
    // executiveCallContactChanged is emitted exactly when a choice is made.
    QCOMPARE(changed.isEmpty(), chosen.isEmpty());
    QCOMPARE(log.count([](const TestSupport::LogCapture::Record& r) {
        return r.message.startsWith(QLatin1String("no contact found with id: "));
    }),
             warnings);
}

void TestMainWindowExecutives::menusGoWithTheWindow()
{
    QPointer<QMenu> menu = m_Main->callAsExecutiveMenu();
    QVERIFY(menu);
    // The menu has no QObject parent, yet deleting the window destroys it, so its lifetime is tied
    // to the window by other means.
    QVERIFY(!menu->parent());
    // m_Main becomes null here, so the delete in cleanup does nothing.
    delete m_Main.data();
    QVERIFY(menu.isNull());
}

QTEST_MAIN(TestMainWindowExecutives)
#include "tst_main_window_executives.moc"
