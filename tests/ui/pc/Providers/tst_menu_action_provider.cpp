#include "Providers/menu_action_provider.h"

#include <QAction>
#include <QSignalSpy>
#include <QTranslator>
#include <QtTest>

using Providers::MenuActionProvider;

namespace {

// Translates every text of the provider to upper case, as a stand-in for a
// real language.
class UpperCaseTranslator : public QTranslator
{
public:
    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override
    {
        Q_UNUSED(disambiguation)
        Q_UNUSED(n)
        if (qstrcmp(context, "Providers::MenuActionProvider") != 0)
            return QString();
        return QString::fromUtf8(sourceText).toUpper();
    }
    bool isEmpty() const override { return false; }
};

} // namespace

class TestMenuActionProvider : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("Demo Phone")); }

    void actionsById_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("text");
        QTest::newRow("0 About") << 0 << QStringLiteral("&About Demo Phone");
        QTest::newRow("1 Preferences") << 1 << QStringLiteral("&Preferences...");
        QTest::newRow("2 Call Center") << 2 << QStringLiteral("Call Ce&nter");
        QTest::newRow("9 Sort by First Name") << 9 << QStringLiteral("Sort by First Name");
        QTest::newRow("10 Sort by Last Name") << 10 << QStringLiteral("Sort by Last Name");
        QTest::newRow("11 Show Offline Contacts") << 11 << QStringLiteral("Show Offline Contacts");
        QTest::newRow("12 Show Profile Photos") << 12 << QStringLiteral("Show Profile Photos");
        QTest::newRow("13 Show Status") << 13 << QStringLiteral("Show Status");
        QTest::newRow("20 Copy Guest Join Link") << 20 << QStringLiteral("Copy &Guest Join Link");
        QTest::newRow("21 Reset Guest Join Link") << 21 << QStringLiteral("&Reset Guest Join Link");
        QTest::newRow("22 Test Call") << 22 << QStringLiteral("&Test Call");
        QTest::newRow("3 Call Settings") << 3 << QStringLiteral("&Call Settings...");
        QTest::newRow("4 Open Application") << 4 << QStringLiteral("Open Application");
        QTest::newRow("5 Add Contact") << 5 << QStringLiteral("&Add Contact...");
        QTest::newRow("14 Sign Out") << 14 << QStringLiteral("&Sign Out");
        QTest::newRow("15 Exit") << 15 << QStringLiteral("Exit");
        QTest::newRow("16 Help") << 16 << QStringLiteral("&Help");
        QTest::newRow("17 Update Emergency Address") << 17 << QStringLiteral("Update &Emergency Address...");
        QTest::newRow("18 Always on Top") << 18 << QStringLiteral("Always on &Top");
        QTest::newRow("19 Update Password") << 19 << QStringLiteral("Update &Password...");
    }

    void actionsById()
    {
        QFETCH(int, id);
        QFETCH(QString, text);
        QObject owner;
        MenuActionProvider* provider = MenuActionProvider::create(&owner);
        QVERIFY(provider);
        QCOMPARE(provider->parent(), &owner);
        QAction* action = provider->getAction(id);
        QVERIFY(action);
        QCOMPARE(action->text(), text);
        QCOMPARE(action->parent(), provider);
        // The same object on every request.
        QCOMPARE(provider->getAction(id), action);
    }

    void platformProvider()
    {
        QObject owner;
        MenuActionProvider* provider = MenuActionProvider::create(&owner);
        QVERIFY(qobject_cast<Providers::MenuActionProviderWin*>(provider));
        QCOMPARE(provider->actionIds(), (QList<int>{0, 1, 2, 3, 4, 5, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22}));
    }

    void unknownIdsGiveNull_data()
    {
        QTest::addColumn<int>("id");
        for (int id : {-1, 6, 7, 8, 23, 1000})
            QTest::addRow("%d", id) << id;
    }

    void unknownIdsGiveNull()
    {
        QFETCH(int, id);
        QObject owner;
        QVERIFY(!MenuActionProvider::create(&owner)->getAction(id));
    }

    void preferencesCarriesTab()
    {
        QObject owner;
        QAction* preferences = MenuActionProvider::create(&owner)->getAction(MenuActionProvider::Preferences);
        const QVariant tab = preferences->property("tab");
        QVERIFY(tab.isValid());
        QCOMPARE(tab.toInt(), 0);
        // The page to open travels in the property.
        preferences->setProperty("tab", 3);
        QCOMPARE(preferences->property("tab").toInt(), 3);
    }

    void alwaysOnTopIsCheckable()
    {
        QObject owner;
        MenuActionProvider* provider = MenuActionProvider::create(&owner);
        QVERIFY(provider->getAction(MenuActionProvider::AlwaysOnTop)->isCheckable());
        QVERIFY(!provider->getAction(MenuActionProvider::SignOut)->isCheckable());
    }

    void sessionActionsWaitForTheSession()
    {
        QObject owner;
        MenuActionProvider* provider = MenuActionProvider::create(&owner);
        for (int id : {2, 20, 21, 22})
            QVERIFY2(!provider->getAction(id)->isVisible(), qPrintable(QString::number(id)));
        for (int id : {9, 10, 11, 12, 13})
            QVERIFY2(provider->getAction(id)->isVisible(), qPrintable(QString::number(id)));
        for (int id : {11, 12, 13})
            QVERIFY(provider->getAction(id)->isCheckable());
        provider->showCallCenterAction();
        QVERIFY(provider->getAction(MenuActionProvider::CallCenter)->isVisible());
        // A hidden action is disabled too: the session shows them first.
        provider->getAction(MenuActionProvider::CopyGuestJoinLink)->setVisible(true);
        provider->getAction(MenuActionProvider::ResetGuestJoinLink)->setVisible(true);
        provider->enableGuestActions(false);
        QVERIFY(!provider->getAction(MenuActionProvider::CopyGuestJoinLink)->isEnabled());
        QVERIFY(!provider->getAction(MenuActionProvider::ResetGuestJoinLink)->isEnabled());
        provider->enableGuestActions(true);
        QVERIFY(provider->getAction(MenuActionProvider::CopyGuestJoinLink)->isEnabled());
        QVERIFY(provider->getAction(MenuActionProvider::ResetGuestJoinLink)->isEnabled());
    }

    void triggeredReachesReceivers()
    {
        QObject owner;
        QAction* exit = MenuActionProvider::create(&owner)->getAction(MenuActionProvider::Exit);
        QSignalSpy spy(exit, &QAction::triggered);
        exit->trigger();
        QCOMPARE(spy.count(), 1);
    }

    void retranslate()
    {
        QObject owner;
        MenuActionProvider* provider = MenuActionProvider::create(&owner);
        UpperCaseTranslator translator;
        QCoreApplication::installTranslator(&translator);
        QCoreApplication::setApplicationName(QStringLiteral("Other Name"));
        // Nothing changes until the provider is told.
        QCOMPARE(provider->getAction(MenuActionProvider::SignOut)->text(), QStringLiteral("&Sign Out"));
        provider->retranslate();
        QCOMPARE(provider->getAction(MenuActionProvider::SignOut)->text(), QStringLiteral("&SIGN OUT"));
        QCOMPARE(provider->getAction(MenuActionProvider::About)->text(), QStringLiteral("&ABOUT Other Name"));
        QCoreApplication::removeTranslator(&translator);
        QCoreApplication::setApplicationName(QStringLiteral("Demo Phone"));
        provider->retranslate();
        QCOMPARE(provider->getAction(MenuActionProvider::SignOut)->text(), QStringLiteral("&Sign Out"));
        QCOMPARE(provider->getAction(MenuActionProvider::About)->text(), QStringLiteral("&About Demo Phone"));
        // The dynamic property survives re-translation.
        QVERIFY(provider->getAction(MenuActionProvider::Preferences)->property("tab").isValid());
    }
};

QTEST_MAIN(TestMenuActionProvider)
#include "tst_menu_action_provider.moc"
