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
        QCOMPARE(provider->actionIds(), (QList<int>{0, 1, 3, 4, 5, 14, 15, 16, 17, 18, 19}));
    }

    void unknownIdsGiveNull_data()
    {
        QTest::addColumn<int>("id");
        for (int id : {-1, 2, 6, 13, 20, 1000})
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
