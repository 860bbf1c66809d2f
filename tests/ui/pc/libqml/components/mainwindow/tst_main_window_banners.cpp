// The main window's banners on their own, over a signed-in demo session:
// made with a session only, handed to the session for the problems without
// a signal of their own, a list that passes the model checks.

#include "Models/Banners/error_info_model.h"
#include "Providers/Factory/factory.h"
#include "application/ApplicationInfo.h"
#include "libqml/components/mainwindow/main_window_banners.h"
#include "libqml/qml_types.h"
#include "libqml/style/qml_style.h"

#include "demo_session.h"

#include <Vyx/Contacts/Contacts.h>

#include <QAbstractItemModelTester>
#include <QtTest>

using QML::MainWindowBanners;

class TestMainWindowBanners : public QObject
{
    Q_OBJECT

private:
    TestSupport::DemoSignIn m_Demo;
    Providers::Factory* m_Factory = nullptr;
    QML::Style* m_Theme = nullptr;

private slots:
    void initTestCase()
    {
        ApplicationInfo::initResources();
        registerQmlTypes();
        m_Theme = new QML::Style(this);
        m_Demo = TestSupport::signInToDemoService(this, QStringLiteral("alice@demo.tavo"));
        QVERIFY(m_Demo.session);
        m_Factory = new Providers::Factory(m_Demo.session, m_Demo.session->contactsManager(), nullptr, nullptr,
                                           Utils::WindowContext(nullptr, m_Theme));
    }

    void madeWithASession_data()
    {
        QTest::addColumn<bool>("session");
        QTest::addColumn<bool>("factory");
        QTest::newRow("signed in") << true << true;
        QTest::newRow("no factory") << true << false;
        QTest::newRow("no session") << false << true;
        QTest::newRow("nothing") << false << false;
    }

    void madeWithASession()
    {
        QFETCH(bool, session);
        QFETCH(bool, factory);
        QObject window;
        QStringList made;
        auto* banners = new MainWindowBanners(
            session ? m_Demo.session : nullptr, factory ? m_Factory : nullptr, Utils::WindowContext(nullptr, m_Theme),
            [&made](const char* step) { made << QString::fromLatin1(step); }, &window);
        QCOMPARE(banners->parent(), &window);
        QCOMPARE(made, session ? QStringList{QStringLiteral("error info model")} : QStringList());
        QCOMPARE(bool(banners->errorInfoModel()), session);
        if (!session)
            return;
        QAbstractItemModelTester tester(banners->errorInfoModel(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The session tells the banners of its problems.
        QCOMPARE(m_Demo.session->errorInfoHandler(), static_cast<QObject*>(banners->errorInfoModel()));
        // A signed-in session with the service reachable shows no problem.
        QCOMPARE(banners->errorInfoModel()->rowCount(), 0);
        delete banners;
        QVERIFY(!m_Demo.session->errorInfoHandler());
    }
};

QTEST_MAIN(TestMainWindowBanners)
#include "tst_main_window_banners.moc"
