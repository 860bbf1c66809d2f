/*
 * Checks MenuActionProvider from its fixed table of 23 actions (ids 0 to 22) through the session
 * rules that show, hide, name and enable them. Some tests drive the provider alone:
 * SessionProvider applies a configuration built by document() and a guest handler directly, with
 * no session. Others sign in to the demo service and call updateSessionActions, then move two
 * clocks by hand: the DrivenViewTimer the provider owns for the 3000 ms guest-link wait, and the
 * service's scheduler for its answers and calls. Settings under contactlist are cleared or written
 * before a provider reads them, since the sort menu reads them once per session.
 */
#include "Providers/menu_action_provider.h"
#include "Providers/profile_picture_helper.h"
#include "Utils/Menu/Shortcuts/keyboard_shortcuts.h"

#include "../libqml/components/mainwindow/driven_view_timer.h"
#include "demo_session.h"
#include "log_capture.h"

#include <Vyx/Actions/ActionsProviderFactory.h>
#include <Vyx/Actions/CallServicesEnabler.h>
#include <Vyx/Actions/Provider.h>
#include <Vyx/Configuration/Config.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/MediaEngine/Call.h>
#include <Vyx/MyRoom/Controller.h>
#include <Vyx/Service/Script.h>
#include <Vyx/Services/Xmpp/XmppGuestHandler.h>
#include <Vyx/Settings.h>

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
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
    // Answers only for the provider's context; the null string it returns elsewhere is Qt's sign
    // of no translation, so other texts keep their source.
    QString translate(const char* context, const char* sourceText, const char* disambiguation, int n) const override
    {
        Q_UNUSED(disambiguation)
        Q_UNUSED(n)
        if (qstrcmp(context, "Providers::MenuActionProvider") != 0)
            return QString();
        // "&Sign Out" comes back as "&SIGN OUT"; the About text is upper-cased before the
        // application name goes in, which is why retranslate expects "&ABOUT Other Name" with the
        // name as set.
        return QString::fromUtf8(sourceText).toUpper();
    }
    // No file is loaded, so isEmpty is overridden to report the translator as holding texts.
    bool isEmpty() const override { return false; }
};

// A configuration document with these values set to "true".
QByteArray document(const QList<int>& trueValues, const QMap<int, QString>& texts = {})
{
    // Wraps the values in one configuration element; document({85}) yields a single value 85 set
    // to true, document({}) an empty configuration.
    QByteArray xml("<configuration name=\"Test\" version=\"1\">");
    for (int id : trueValues)
        xml += "<value id=\"" + QByteArray::number(id) + "\">true</value>";
    for (auto it = texts.cbegin(); it != texts.cend(); ++it)
        xml += "<value id=\"" + QByteArray::number(it.key()) + "\">" + it.value().toHtmlEscaped().toUtf8() + "</value>";
    return xml + "</configuration>";
}

// Reaches the session rules without a signed-in session.
class SessionProvider : public Providers::MenuActionProvider
{
public:
    using MenuActionProvider::applyContactListActions;
    using MenuActionProvider::applySessionActions;
    using MenuActionProvider::MenuActionProvider;
};

// Lists a menu's entries by text with "-" for each separator, so whole menus compare as string
// lists; hidden actions are listed too, since QMenu::actions includes them.
QStringList menuTexts(const QMenu* menu)
{
    QStringList texts;
    for (const QAction* action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

} // namespace

class TestMenuActionProvider : public QObject
{
    Q_OBJECT

private slots:
    // The About entry and the "With ..." parked-call entry take this name, as "&About Demo Phone"
    // and "With Demo Phone" show.
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("Demo Phone")); }

    void actionsById_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("text");
        // Rows are keyed by id, so their order does not matter; ids 6 and 7 share one text until a
        // session tells them apart.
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
        QTest::newRow("6 Retrieve Parked Call") << 6 << QStringLiteral("&Retrieve Parked Call");
        QTest::newRow("7 Retrieve Parked Call from phone") << 7 << QStringLiteral("&Retrieve Parked Call");
        QTest::newRow("8 Pull Call") << 8 << QStringLiteral("&Pull Call");
    }

    void actionsById()
    {
        QFETCH(int, id);
        QFETCH(QString, text);
        QObject owner;
        // create parents the provider to owner and each action to the provider, so deleting owner
        // ends all of them.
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

    void everyIdHasAnAction()
    {
        QObject owner;
        MenuActionProvider* provider = MenuActionProvider::create(&owner);
        // Exactly the 23 ids, ascending and without gaps.
        QCOMPARE(provider->actionIds(),
                 (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22}));
    }

    void unknownIdsGiveNull_data()
    {
        QTest::addColumn<int>("id");
        // -2147483647 - 1 spells the smallest int, since 2147483648 does not fit an int literal;
        // 23 is one past the last id.
        for (int id : {-1, 23, 1000, -2147483647 - 1})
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
        // The property exists from creation and holds 0; whoever handles the action reads the page
        // from it.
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
        // Entries that need the session's configuration start hidden; the five contact-list
        // entries start visible, and 11 to 13 already checkable.
        for (int id : {2, 6, 7, 8, 20, 21, 22})
            QVERIFY2(!provider->getAction(id)->isVisible(), qPrintable(QString::number(id)));
        for (int id : {9, 10, 11, 12, 13})
            QVERIFY2(provider->getAction(id)->isVisible(), qPrintable(QString::number(id)));
        for (int id : {11, 12, 13})
            QVERIFY(provider->getAction(id)->isCheckable());
        // This shows Call Center with no session; applySessionActions can hide it again, as the
        // "nothing set" row of sessionVisibility shows.
        provider->showCallCenterAction();
        QVERIFY(provider->getAction(MenuActionProvider::CallCenter)->isVisible());
        // A hidden action is disabled too: the session shows them first.
        provider->getAction(MenuActionProvider::CopyGuestJoinLink)->setVisible(true);
        provider->getAction(MenuActionProvider::ResetGuestJoinLink)->setVisible(true);
        // enableGuestActions switches Copy and Reset together, in both directions.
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
        // One trigger gives exactly one triggered signal.
        QSignalSpy spy(exit, &QAction::triggered);
        exit->trigger();
        QCOMPARE(spy.count(), 1);
    }

    void sessionVisibility_data();
    void sessionVisibility();
    void parkedCallTextsFollowVisibility_data();
    void parkedCallTextsFollowVisibility();
    void givenSubMenuHoldsParkedCalls();
    void sortMenuFollowsSettings_data();
    void sortMenuFollowsSettings();
    void guestLinkWaitsForTheServer();
    void laterGuestLinkRequestWaitsItsOwnTime();
    void guestLinkFromTheService_data();
    void guestLinkFromTheService();
    void lateGuestLinkIsDropped_data();
    void lateGuestLinkIsDropped();
    void resetGuestJoinLinkMakesANewLink();
    void profilePhotosHaveOneDefault();
    void sortChecksReadOncePerSession_data();
    void sortChecksReadOncePerSession();
    void profilePhotosSwitchThePictures();
    void callCenterShowsOnceAssigned_data();
    void callCenterShowsOnceAssigned();
    void retrieveParkedCallPicksItUp_data();
    void retrieveParkedCallPicksItUp();
    void pullCallNeedsItsCode_data();
    void pullCallNeedsItsCode();
    void entriesDialTheCodes_data();
    void entriesDialTheCodes();
    void noGuestHandlerHidesGuestLinks();
    void coreProviderRunsLinkedActions_data();
    void coreProviderRunsLinkedActions();
    void unlinkedActionsRunNothing();

    void retranslate()
    {
        QObject owner;
        MenuActionProvider* provider = MenuActionProvider::create(&owner);
        UpperCaseTranslator translator;
        QCoreApplication::installTranslator(&translator);
        // Changed after installing the translator, so the About text shows that the name is read
        // again at retranslation.
        QCoreApplication::setApplicationName(QStringLiteral("Other Name"));
        // Nothing changes until the provider is told.
        QCOMPARE(provider->getAction(MenuActionProvider::SignOut)->text(), QStringLiteral("&Sign Out"));
        // Retranslation reapplies every text from the installed translators and the current
        // application name.
        provider->retranslate();
        QCOMPARE(provider->getAction(MenuActionProvider::SignOut)->text(), QStringLiteral("&SIGN OUT"));
        QCOMPARE(provider->getAction(MenuActionProvider::About)->text(), QStringLiteral("&ABOUT Other Name"));
        // Translator and name are restored so the texts go back to the originals for later tests.
        QCoreApplication::removeTranslator(&translator);
        QCoreApplication::setApplicationName(QStringLiteral("Demo Phone"));
        provider->retranslate();
        QCOMPARE(provider->getAction(MenuActionProvider::SignOut)->text(), QStringLiteral("&Sign Out"));
        QCOMPARE(provider->getAction(MenuActionProvider::About)->text(), QStringLiteral("&About Demo Phone"));
        // The dynamic property survives re-translation.
        QVERIFY(provider->getAction(MenuActionProvider::Preferences)->property("tab").isValid());
    }
};

// Each row lists values set to true, the ids that must then be visible and those that must be
// hidden; ids in neither list go unchecked. "retrieve from client" (85, 80) shows 6 but not 7,
// while "phone only" (398, 80) shows 7 but not 6.
void TestMenuActionProvider::sessionVisibility_data()
{
    QTest::addColumn<QList<int>>("values");
    QTest::addColumn<QList<int>>("shown");
    QTest::addColumn<QList<int>>("hidden");
    // Call Settings (3) needs a supplementary-services controller, which no
    // session of this service has.
    QTest::newRow("nothing set") << QList<int>{} << QList<int>{9, 10}
                                 << QList<int>{2, 3, 6, 7, 8, 11, 12, 13, 17, 19, 20, 21, 22};
    // Value 85 alone leaves the parked-call, pull and test-call entries hidden; in these rows 22
    // shows only with 85, 79 and 71 together.
    QTest::newRow("client calls only") << QList<int>{85} << QList<int>{} << QList<int>{3, 6, 7, 8, 22};
    // Without 85 and 398 none of 6, 7, 8 and 22 shows.
    QTest::newRow("parking without client calls") << QList<int>{80, 79, 71} << QList<int>{} << QList<int>{6, 7, 8, 22};
    QTest::newRow("retrieve from client") << QList<int>{85, 80} << QList<int>{6} << QList<int>{7, 8};
    QTest::newRow("retrieve from both") << QList<int>{85, 80, 398} << QList<int>{6, 7} << QList<int>{8};
    QTest::newRow("phone only") << QList<int>{398, 80} << QList<int>{7} << QList<int>{6};
    // Pull Call dials the account's call-pull code, which this configuration lacks.
    QTest::newRow("pull without its code, and test call")
        << QList<int>{85, 79, 71} << QList<int>{22} << QList<int>{6, 7, 8};
    // Value 372 turns on the three contact-list switches, 11 to 13, next to the sort pair.
    QTest::newRow("contact list options") << QList<int>{372} << QList<int>{9, 10, 11, 12, 13} << QList<int>{};
    QTest::newRow("emergency address and password") << QList<int>{429, 441} << QList<int>{17, 19} << QList<int>{};
}

void TestMenuActionProvider::sessionVisibility()
{
    QFETCH(QList<int>, values);
    QFETCH(QList<int>, shown);
    QFETCH(QList<int>, hidden);
    // The row becomes the XML that Config parses; an invalid document stops the row before any
    // rule runs.
    const Vyx::Configuration::Config configuration(document(values), QString());
    QVERIFY(configuration.isValid());
    QObject owner;
    auto* provider = new SessionProvider(&owner);
    // Shown before the rules, so the row alone decides whether Call Center survives them.
    provider->showCallCenterAction();
    // A null guest handler: the guest links are governed by the configuration rows only.
    provider->applySessionActions(&configuration, nullptr);
    provider->applyContactListActions(&configuration);
    for (int id : shown)
        QVERIFY2(provider->getAction(id)->isVisible(), qPrintable(QString::number(id)));
    for (int id : hidden)
        QVERIFY2(!provider->getAction(id)->isVisible(), qPrintable(QString::number(id)));
}

// With both retrieve entries visible they read "With <application name>" and "With Phone" and
// share one "Retrieve Parked Call" entry with a submenu; otherwise each keeps the plain text and
// sits in the menu itself. Pull Call comes first in both rows although value 79 and a code are
// missing, so entries are added whether visible or not.
void TestMenuActionProvider::parkedCallTextsFollowVisibility_data()
{
    QTest::addColumn<QList<int>>("values");
    QTest::addColumn<QString>("fromClient");
    QTest::addColumn<QString>("fromPhone");
    QTest::addColumn<QStringList>("menu");
    QTest::addColumn<QStringList>("subMenu");
    const QString plain = QStringLiteral("&Retrieve Parked Call");
    QTest::newRow("both") << QList<int>{85, 80, 398} << QStringLiteral("With Demo Phone")
                          << QStringLiteral("With Phone")
                          << QStringList{QStringLiteral("&Pull Call"), QStringLiteral("Retrieve Parked Call"),
                                         QStringLiteral("-")}
                          << QStringList{QStringLiteral("With Demo Phone"), QStringLiteral("With Phone")};
    QTest::newRow("value 80 off") << QList<int>{85, 398} << plain << plain
                                  << QStringList{QStringLiteral("&Pull Call"), plain, plain, QStringLiteral("-")}
                                  << QStringList{};
}

void TestMenuActionProvider::parkedCallTextsFollowVisibility()
{
    QFETCH(QList<int>, values);
    QFETCH(QString, fromClient);
    QFETCH(QString, fromPhone);
    QFETCH(QStringList, menu);
    QFETCH(QStringList, subMenu);
    const Vyx::Configuration::Config configuration(document(values), QString());
    QObject owner;
    auto* provider = new SessionProvider(&owner);
    provider->applySessionActions(&configuration, nullptr);
    QCOMPARE(provider->getAction(MenuActionProvider::RetrieveParkedCall)->text(), fromClient);
    QCOMPARE(provider->getAction(MenuActionProvider::RetrieveParkedCallFromPhone)->text(), fromPhone);

    QMenu calls;
    provider->fillRetrieveParkedCallMenu(&calls, nullptr);
    QCOMPARE(menuTexts(&calls), menu);
    // The second entry holds the submenu in the "both" row; otherwise it is action 6, whose menu()
    // is null, giving the empty list.
    QMenu* inner = calls.actions().at(1)->menu();
    QCOMPARE(inner ? menuTexts(inner) : QStringList(), subMenu);
    const QKeySequence retrieve = Utils::KeyboardShortcuts::getShortcut(Utils::KeyboardShortcuts::sRetrieveParkedCall);
    // Retrieve Parked Call keeps its shortcut in both rows.
    QCOMPARE(provider->getAction(MenuActionProvider::RetrieveParkedCall)->shortcut(), retrieve);
    // Action 6 exists, so the phone's entry never takes the shortcut.
    QVERIFY(provider->getAction(MenuActionProvider::RetrieveParkedCallFromPhone)->shortcut().isEmpty());
    QCOMPARE(provider->getAction(MenuActionProvider::PullCall)->shortcut(),
             Utils::KeyboardShortcuts::getShortcut(Utils::KeyboardShortcuts::sPullCall));
}

void TestMenuActionProvider::givenSubMenuHoldsParkedCalls()
{
    const Vyx::Configuration::Config configuration(document({85, 80, 398}), QString());
    QObject owner;
    auto* provider = new SessionProvider(&owner);
    provider->applySessionActions(&configuration, nullptr);
    QMenu calls;
    // A submenu passed in is filled and hung into the menu instead of a new one; calls owns it
    // here.
    QMenu* retrieve = new QMenu(QStringLiteral("given"), &calls);
    provider->fillRetrieveParkedCallMenu(&calls, retrieve);
    QCOMPARE(calls.actions().at(1)->menu(), retrieve);
    QCOMPARE(menuTexts(retrieve), (QStringList{QStringLiteral("With Demo Phone"), QStringLiteral("With Phone")}));
    TestSupport::LogCapture log;
    // With null menus nothing is filled; a line with "no menu" is logged.
    provider->fillRetrieveParkedCallMenu(nullptr, nullptr);
    QVERIFY(log.countAtLeast(0, QStringLiteral("no menu")) == 1);
}

// The five booleans follow ids 9 to 13. Sort is by first name only for the exact text "first
// name"; every other stored value, whether number, empty, markup or 100,000 characters, falls back
// to last name.
void TestMenuActionProvider::sortMenuFollowsSettings_data()
{
    QTest::addColumn<QVariantMap>("settings");
    QTest::addColumn<QList<bool>>("checked"); // 9, 10, 11, 12, 13
    const QString sort = QStringLiteral("contactlist/sort");
    // Pictures show unless switched off: the entry says so on a fresh profile.
    QTest::newRow("nothing stored") << QVariantMap{} << QList<bool>{false, true, true, true, false};
    QTest::newRow("first name") << QVariantMap{{sort, QStringLiteral("first name")}}
                                << QList<bool>{true, false, true, true, false};
    QTest::newRow("last name") << QVariantMap{{sort, QStringLiteral("last name")}}
                               << QList<bool>{false, true, true, true, false};
    QTest::newRow("garbage sort") << QVariantMap{{sort, QStringLiteral("first name\n<b>")}}
                                  << QList<bool>{false, true, true, true, false};
    // Numbers, 1 as well as -1, are no sort order: last name stays checked.
    QTest::newRow("number") << QVariantMap{{sort, 1}} << QList<bool>{false, true, true, true, false};
    QTest::newRow("negative") << QVariantMap{{sort, -1}} << QList<bool>{false, true, true, true, false};
    QTest::newRow("empty") << QVariantMap{{sort, QString()}} << QList<bool>{false, true, true, true, false};
    QTest::newRow("huge") << QVariantMap{{sort, QString(100000, QLatin1Char('f'))}}
                          << QList<bool>{false, true, true, true, false};
    // Stored switches override the defaults (offline and photos off, status on), while the sort
    // still falls back to last name.
    QTest::newRow("switches") << QVariantMap{{QStringLiteral("contactlist/showOfflineContacts"), false},
                                             {QStringLiteral("contactlist/showProfilePhotos"), false},
                                             {QStringLiteral("contactlist/showPresenceStatus"), true}}
                              << QList<bool>{false, true, false, false, true};
}

void TestMenuActionProvider::sortMenuFollowsSettings()
{
    QFETCH(QVariantMap, settings);
    QFETCH(QList<bool>, checked);
    {
        Vyx::Settings store(Vyx::Settings::User);
        // The whole contactlist group is cleared so no row inherits the values of the one before;
        // the block ends the store before the provider reads.
        store.remove(QStringLiteral("contactlist"));
        for (auto it = settings.cbegin(); it != settings.cend(); ++it)
            store.setValue(it.key(), it.value());
    }
    QObject owner;
    MenuActionProvider* provider = MenuActionProvider::create(&owner);
    // 9 and 10 are made checkable here so isChecked can report which sort is chosen.
    for (int id : {9, 10})
        provider->getAction(id)->setCheckable(true);
    QWidget parent;
    // With nullptr a new "Sort Contacts" menu is built with the given widget as parent, holding
    // the sort pair, a separator and the three switches.
    QMenu* menu = provider->fillSortContactsMenu(nullptr, &parent);
    QCOMPARE(menu->parent(), &parent);
    QCOMPARE(menu->title(), QStringLiteral("Sort Contacts"));
    QCOMPARE(menuTexts(menu), (QStringList{QStringLiteral("Sort by First Name"), QStringLiteral("Sort by Last Name"),
                                           QStringLiteral("-"), QStringLiteral("Show Offline Contacts"),
                                           QStringLiteral("Show Profile Photos"), QStringLiteral("Show Status")}));
    const QList<int> ids{9, 10, 11, 12, 13};
    for (int i = 0; i < ids.size(); ++i)
        QVERIFY2(provider->getAction(ids.at(i))->isChecked() == checked.at(i), qPrintable(QString::number(ids.at(i))));
}

void TestMenuActionProvider::guestLinkWaitsForTheServer()
{
    QObject owner;
    // Created without parent; the provider adopts it, as the next check shows, so owner's deletion
    // ends it too.
    auto* timer = new DrivenViewTimer;
    auto* provider = new SessionProvider(&owner, timer);
    QCOMPARE(timer->parent(), provider);
    Vyx::Services::Xmpp::XmppGuestHandler guests;
    // No configuration but a handler: only the guest-link rules apply, and both entries show.
    provider->applySessionActions(nullptr, &guests);
    QAction* copy = provider->getAction(MenuActionProvider::CopyGuestJoinLink);
    QAction* reset = provider->getAction(MenuActionProvider::ResetGuestJoinLink);
    QVERIFY(copy->isVisible());
    QVERIFY(reset->isVisible());
    // Disabled until the handler says guest links may be asked for.
    QVERIFY(!copy->isEnabled());
    guests.setFeatureEnabled(true);
    QVERIFY(copy->isEnabled());
    QVERIFY(reset->isEnabled());

    // Answered: Copy is back at once.
    emit guests.requestingInvitationData(QStringLiteral("room"));
    QVERIFY(!copy->isEnabled());
    emit guests.invitationGenerated(QStringLiteral("room"), QStringLiteral("https://guest.example/j/1"));
    QVERIFY(copy->isEnabled());

    // Reset: Copy is offered again.
    emit guests.requestingInvitationData(QStringLiteral("room"));
    // A reset during a wait ends it, so Copy does not sit out the 3000 ms.
    emit guests.resettingInvitation(QStringLiteral("room"));
    QVERIFY(copy->isEnabled());

    // No answer: offered again after 3000 ms, not before, with a line in the log.
    TestSupport::LogCapture log;
    emit guests.requestingInvitationData(QStringLiteral("room"));
    QVERIFY(!copy->isEnabled());
    // 2999 ms is one short of the limit; the next 1 ms ends the wait and logs once.
    timer->advanceBy(2999);
    QVERIFY(!copy->isEnabled());
    QCOMPARE(log.countAtLeast(0, QStringLiteral("Server did not reply. Enable.")), 0);
    timer->advanceBy(1);
    QVERIFY(copy->isEnabled());
    QCOMPARE(log.countAtLeast(0, QStringLiteral("Server did not reply. Enable.")), 1);
    // A session whose handler already offers the links starts with them on.
    Vyx::Services::Xmpp::XmppGuestHandler offering;
    offering.setFeatureEnabled(true);
    // Switching to a handler that is already on enables both entries at once, with no signal from
    // it.
    provider->applySessionActions(nullptr, &offering);
    QVERIFY(copy->isEnabled());
    QVERIFY(reset->isEnabled());
}

void TestMenuActionProvider::laterGuestLinkRequestWaitsItsOwnTime()
{
    QObject owner;
    auto* timer = new DrivenViewTimer;
    auto* provider = new SessionProvider(&owner, timer);
    Vyx::Services::Xmpp::XmppGuestHandler guests;
    guests.setFeatureEnabled(true);
    provider->applySessionActions(nullptr, &guests);
    QAction* copy = provider->getAction(MenuActionProvider::CopyGuestJoinLink);
    TestSupport::LogCapture log;
    emit guests.requestingInvitationData(QStringLiteral("room"));
    // The first request came at 0 ms; the second comes at 2000 ms.
    timer->advanceBy(2000);
    // A second request 2000 ms into the first.
    emit guests.requestingInvitationData(QStringLiteral("room"));
    // The first request's 3000 ms are over: the second still waits.
    timer->advanceBy(1000);
    QVERIFY(!copy->isEnabled());
    QCOMPARE(log.countAtLeast(0, QStringLiteral("Server did not reply")), 0);
    // The second's 3000 ms.
    timer->advanceBy(2000);
    // The clock is at 5000 ms, 3000 after the second request, so only now does the wait end, with
    // one log line.
    QVERIFY(copy->isEnabled());
    QCOMPARE(log.countAtLeast(0, QStringLiteral("Server did not reply. Enable.")), 1);
}

void TestMenuActionProvider::guestLinkFromTheService_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("copied");
    QTest::addColumn<QString>("why");
    QTest::newRow("https") << QStringLiteral("https://guest.demo.tavo/join?room=4711&key=a1#go") << true << QString();
    QTest::newRow("http") << QStringLiteral("http://guest.example/j/1") << true << QString();
    QTest::newRow("2048 characters") << QStringLiteral("https://g.example/") + QString(2048 - 18, QLatin1Char('k'))
                                     << true << QString();
    QTest::newRow("empty") << QString() << false << QStringLiteral("no link");
    QTest::newRow("2049 characters") << QStringLiteral("https://g.example/") + QString(2049 - 18, QLatin1Char('k'))
                                     << false << QStringLiteral("longer than");
    QTest::newRow("100,000 characters") << QStringLiteral("https://g.example/") + QString(100000, QLatin1Char('k'))
                                        << false << QStringLiteral("longer than");
    QTest::newRow("javascript") << QStringLiteral("javascript:alert(1)") << false << QStringLiteral("http");
    QTest::newRow("file") << QStringLiteral("file:///etc/passwd") << false << QStringLiteral("http");
    // A link with no scheme at all is refused as no http or https address, like the javascript:
    // and file: rows.
    QTest::newRow("no scheme") << QStringLiteral("guest.example/j/1") << false << QStringLiteral("http");
    // This markup has blanks as well as no http scheme, and the reason logged is blanks, so blanks
    // are judged before the scheme.
    QTest::newRow("markup") << QStringLiteral("<a href=\"https://x.example\">x</a>") << false
                            << QStringLiteral("blanks");
    QTest::newRow("script") << QStringLiteral("<script>alert(1)</script>") << false << QStringLiteral("http");
    // A scheme with no host fails as no http address.
    QTest::newRow("no host") << QStringLiteral("https://") << false << QStringLiteral("http");
    QTest::newRow("control character") << QStringLiteral("https://g.example/j\n1") << false
                                       << QStringLiteral("control");
    QTest::newRow("blank") << QStringLiteral("https://g.example/j 1") << false << QStringLiteral("blanks");
}

// The user chooses Copy Guest Join Link in alice's session; the service
// answers with `link` in its place.
void TestMenuActionProvider::guestLinkFromTheService()
{
    QFETCH(QString, link);
    QFETCH(bool, copied);
    QFETCH(QString, why);
    const TestSupport::DemoSignIn demo = TestSupport::signInToDemoService(this, QStringLiteral("alice"));
    QVERIFY(demo.session);
    QObject owner;
    auto* timer = new DrivenViewTimer;
    auto* provider = new MenuActionProvider(&owner, timer);
    // updateSessionActions takes the session's guest handler and room, so Copy asks the demo
    // service itself.
    provider->updateSessionActions(demo.session);
    QAction* copy = provider->getAction(MenuActionProvider::CopyGuestJoinLink);
    QVERIFY(copy->isVisible());
    QVERIFY(copy->isEnabled());
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(QStringLiteral("before"));
    Vyx::Service::Script script(demo.service);
    // The service's scheduler is not moved before the emitted answer, so that answer always comes
    // first.
    QVERIFY(script.run(QStringLiteral("guest-link-delay 1000"), nullptr, nullptr));

    TestSupport::LogCapture log;
    copy->trigger();
    QVERIFY(!copy->isEnabled());
    // The service's answer is overtaken by the one of the table.
    emit demo.session->guestHandler()->invitationGenerated(QStringLiteral("room"), link);
    QVERIFY(copy->isEnabled());
    QCOMPARE(clipboard->text(), copied ? link : QStringLiteral("before"));
    // A refused link logs exactly one "not copied" line, and the why text must appear in at least
    // one line.
    if (!copied)
        QCOMPARE(log.countAtLeast(0, QStringLiteral("Guest join link not copied: ")), 1);
    if (!why.isEmpty())
        QVERIFY(log.countAtLeast(0, why) >= 1);
    // The real answer after it is dropped.
    demo.service->scheduler()->advance(1000);
    demo.service->scheduler()->runUntilIdle();
    QCOMPARE(clipboard->text(), copied ? link : QStringLiteral("before"));
    demo.client->signout();
}

void TestMenuActionProvider::lateGuestLinkIsDropped_data()
{
    QTest::addColumn<bool>("signOut");
    QTest::addColumn<int>("serviceDelay");
    // 3500 ms passes the 3000 ms wait and 2999 ms does not; in the sign-out row the 1000 ms answer
    // comes after the session has ended.
    QTest::newRow("after 3000 ms") << false << 3500;
    QTest::newRow("after sign-out") << true << 1000;
    QTest::newRow("in time") << false << 2999;
}

void TestMenuActionProvider::lateGuestLinkIsDropped()
{
    QFETCH(bool, signOut);
    QFETCH(int, serviceDelay);
    const TestSupport::DemoSignIn demo = TestSupport::signInToDemoService(this, QStringLiteral("alice"));
    QVERIFY(demo.session);
    QObject owner;
    auto* timer = new DrivenViewTimer;
    auto* provider = new MenuActionProvider(&owner, timer);
    provider->updateSessionActions(demo.session);
    // The session is marked active before the request, so the sign-out row can end it during the
    // wait.
    provider->setSessionActive(true);
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(QStringLiteral("before"));
    Vyx::Service::Script script(demo.service);
    QVERIFY(script.run(QStringLiteral("guest-link-delay %1").arg(serviceDelay), nullptr, nullptr));
    QAction* copy = provider->getAction(MenuActionProvider::CopyGuestJoinLink);
    copy->trigger();
    if (signOut)
        provider->setSessionActive(false);
    // Both clocks move together.
    timer->advanceBy(serviceDelay);
    demo.service->scheduler()->advance(serviceDelay);
    demo.service->scheduler()->runUntilIdle();
    // 3500 gives false, 2999 gives true, and sign-out with 1000 gives false.
    const bool inTime = !signOut && serviceDelay < 3000;
    QCOMPARE(clipboard->text(),
             inTime ? QStringLiteral("https://guest.demo.tavo/join?room=4711&key=a1#go") : QStringLiteral("before"));
    // Offered again in the session; nothing to ask after it.
    QCOMPARE(copy->isEnabled(), !signOut);
    demo.client->signout();
}

void TestMenuActionProvider::resetGuestJoinLinkMakesANewLink()
{
    const TestSupport::DemoSignIn demo = TestSupport::signInToDemoService(this, QStringLiteral("alice"));
    QVERIFY(demo.session);
    QObject owner;
    auto* provider = new MenuActionProvider(&owner, new DrivenViewTimer);
    provider->updateSessionActions(demo.session);
    QSignalSpy resetting(demo.session->guestHandler(), &Vyx::Services::Xmpp::XmppGuestHandler::resettingInvitation);
    // Reset reaches the handler once; running the scheduler lets the service finish it before Copy
    // asks.
    provider->getAction(MenuActionProvider::ResetGuestJoinLink)->trigger();
    QCOMPARE(resetting.count(), 1);
    demo.service->scheduler()->runUntilIdle();
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    provider->getAction(MenuActionProvider::CopyGuestJoinLink)->trigger();
    demo.service->scheduler()->runUntilIdle();
    // QTRY_COMPARE keeps processing events until the clipboard matches or the wait runs out; the
    // link after a reset differs from the first one by its reset=1 part.
    QTRY_COMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("https://guest.demo.tavo/join?room=4711&key=a1&reset=1"));
    // A failing service: nothing copied, Copy offered again, the log says why.
    Vyx::Service::Script script(demo.service);
    // From here the service fails each link request.
    QVERIFY(script.run(QStringLiteral("guest-link-fail on"), nullptr, nullptr));
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    TestSupport::LogCapture log;
    provider->getAction(MenuActionProvider::CopyGuestJoinLink)->trigger();
    demo.service->scheduler()->runUntilIdle();
    // A failed request ends the wait like a refused link: one "not copied" line, clipboard
    // unchanged, Copy enabled.
    QTRY_VERIFY(log.countAtLeast(0, QStringLiteral("Guest join link not copied: ")) == 1);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    QVERIFY(provider->getAction(MenuActionProvider::CopyGuestJoinLink)->isEnabled());
    demo.client->signout();
}

void TestMenuActionProvider::profilePhotosHaveOneDefault()
{
    // Clears the stored contactlist group so the defaults apply.
    Vyx::Settings(Vyx::Settings::User).remove(QStringLiteral("contactlist"));
    QObject owner;
    MenuActionProvider* provider = MenuActionProvider::create(&owner);
    // The menu before the helper: the helper stores what it read.
    QMenu* menu = provider->fillSortContactsMenu(nullptr, nullptr);
    QAction* photos = provider->getAction(MenuActionProvider::ShowProfilePhotos);
    // On a fresh profile the pictures show and the entry says so: the first
    // click switches them off.
    QVERIFY(photos->isChecked());
    Providers::ProfilePictureHelper pictures(&owner);
    // The helper reports 1 for shown pictures, matching the checked entry.
    QCOMPARE(pictures.showProfilePictures(), 1);
    photos->trigger();
    QVERIFY(!photos->isChecked());
    // With a null parent the menu has no owner, so it is deleted here.
    delete menu;
}

void TestMenuActionProvider::sortChecksReadOncePerSession_data()
{
    QTest::addColumn<bool>("signedOut"); // the session ends (else a new one starts)
    QTest::newRow("sign-out") << true;
    QTest::newRow("next sign-in") << false;
}

void TestMenuActionProvider::sortChecksReadOncePerSession()
{
    QFETCH(bool, signedOut);
    const QString status = QStringLiteral("contactlist/showPresenceStatus");
    const QString sort = QStringLiteral("contactlist/sort");
    Vyx::Settings(Vyx::Settings::User).remove(QStringLiteral("contactlist"));
    // First-name sort is the only stored value, so the first menu checks first name and leaves
    // status off.
    Vyx::Settings(Vyx::Settings::User).setValue(sort, QStringLiteral("first name"));
    QObject owner;
    MenuActionProvider* provider = MenuActionProvider::create(&owner);
    QAction* first = provider->getAction(MenuActionProvider::SortByFirstName);
    QAction* last = provider->getAction(MenuActionProvider::SortByLastName);
    QAction* shown = provider->getAction(MenuActionProvider::ShowStatus);
    // Made checkable so isChecked reports the sort.
    for (QAction* action : {first, last})
        action->setCheckable(true);
    QWidget parent;
    provider->fillSortContactsMenu(nullptr, &parent);
    QVERIFY(first->isChecked());
    QVERIFY(!last->isChecked());
    QVERIFY(!shown->isChecked());

    // A click toggles the switch (its window stores it); the next menu of
    // the session shows the switch as the user left it, without reading
    // the settings again (a value written behind the program's back is not
    // seen before the next session).
    shown->trigger();
    QVERIFY(shown->isChecked());
    Vyx::Settings(Vyx::Settings::User).setValue(sort, QStringLiteral("last name"));
    Vyx::Settings(Vyx::Settings::User).setValue(status, false);
    QMenu* again = provider->fillSortContactsMenu(nullptr, &parent);
    // The new menu again holds the five entries and one separator.
    QCOMPARE(again->actions().size(), 6);
    QVERIFY(first->isChecked());
    QVERIFY(shown->isChecked());

    // Another session reads the (possibly other user's) settings again.
    provider->setSessionActive(!signedOut);
    provider->fillSortContactsMenu(nullptr, &parent);
    // Read again: last name is now checked and status off, as written above.
    QVERIFY(!first->isChecked());
    QVERIFY(last->isChecked());
    QVERIFY(!shown->isChecked());
}

void TestMenuActionProvider::profilePhotosSwitchThePictures()
{
    Vyx::Settings(Vyx::Settings::User).remove(QStringLiteral("contactlist"));
    QObject owner;
    MenuActionProvider* provider = MenuActionProvider::create(&owner);
    auto* pictures = new Providers::ProfilePictureHelper(&owner);
    QSignalSpy changed(pictures, &Providers::ProfilePictureHelper::showProfilePicturesChanged);
    // From here the Show Profile Photos entry drives this helper.
    provider->setProfilePictureHelper(pictures);
    QAction* photos = provider->getAction(MenuActionProvider::ShowProfilePhotos);
    QVERIFY(photos->isChecked());

    // The entry switches the session's pictures and stores the choice.
    photos->trigger();
    // One click turns the pictures off (0), emits one change and stores false under
    // contactlist/showProfilePhotos.
    QCOMPARE(pictures->showProfilePictures(), 0);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(Vyx::Settings(Vyx::Settings::User).value(QStringLiteral("contactlist/showProfilePhotos")).toBool(), false);
    QWidget parent;
    // The menu reads the stored false and leaves the entry unchecked.
    provider->fillSortContactsMenu(nullptr, &parent);
    QVERIFY(!photos->isChecked());
    photos->trigger();
    // The second click turns the pictures back on (1) and emits the second change.
    QCOMPARE(pictures->showProfilePictures(), 1);

    // After the sign-out the entry reaches no helper of the old session.
    provider->setSessionActive(false);
    photos->trigger();
    // After sign-out the click changes neither the helper's value nor its signal count, which stay
    // 1 and 2.
    QCOMPARE(pictures->showProfilePictures(), 1);
    QCOMPARE(changed.count(), 2);
    // A helper that goes takes its connection with it.
    provider->setProfilePictureHelper(pictures);
    delete pictures;
    photos->trigger();
}

void TestMenuActionProvider::noGuestHandlerHidesGuestLinks()
{
    QObject owner;
    auto* provider = new SessionProvider(&owner);
    {
        // Destroyed at the end of the block while still attached to the provider.
        Vyx::Services::Xmpp::XmppGuestHandler guests;
        provider->applySessionActions(nullptr, &guests);
        QVERIFY(provider->getAction(MenuActionProvider::CopyGuestJoinLink)->isVisible());
    }
    // The next session has none: hidden, and the old handler's signals are gone.
    provider->applySessionActions(nullptr, nullptr);
    QVERIFY(!provider->getAction(MenuActionProvider::CopyGuestJoinLink)->isVisible());
    QVERIFY(!provider->getAction(MenuActionProvider::ResetGuestJoinLink)->isVisible());
}

void TestMenuActionProvider::coreProviderRunsLinkedActions_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("coreId");
    // Each row pairs a menu id with the core action it runs; About, Preferences, Sign Out, Exit
    // and the guest links run none, as unlinkedActionsRunNothing checks.
    QTest::newRow("retrieve parked call") << 6 << int(Vyx::Actions::Action::RetrieveParkedCall);
    QTest::newRow("retrieve from phone") << 7 << int(Vyx::Actions::Action::RetrieveParkedCallFromPhone);
    QTest::newRow("pull call") << 8 << int(Vyx::Actions::Action::PullCall);
    QTest::newRow("add contact") << 5 << int(Vyx::Actions::Action::AddContact);
    QTest::newRow("test call") << 22 << int(Vyx::Actions::Action::TestCall);
    QTest::newRow("call center") << 2 << int(Vyx::Actions::Action::CallCentre);
    QTest::newRow("update password") << 19 << int(Vyx::Actions::Action::UpdatePassword);
}

void TestMenuActionProvider::coreProviderRunsLinkedActions()
{
    QFETCH(int, id);
    QFETCH(int, coreId);
    QObject owner;
    MenuActionProvider* provider = MenuActionProvider::create(&owner);
    // Receivers learn from this source type that the request came from the menu.
    QCOMPARE(provider->getSourceType(), int(Vyx::Actions::Source::MenuProvider));
    auto* core = new Vyx::Actions::Provider;
    // The core provider is parented to the menu provider and reports it as its action source.
    provider->setCoreProvider(core);
    QCOMPARE(core->parent(), provider);
    QCOMPARE(core->getActionSource(), provider);
    QList<int> ran;
    QList<int> sources;
    connect(core, &Vyx::Actions::Provider::actionTriggered, this,
            [&ran, &sources](Vyx::Actions::ActionData& data, Vyx::Actions::Source& source) {
                ran << data.getId();
                sources << source.getSourceType();
            });
    provider->getAction(id)->trigger();
    QCOMPARE(ran, QList<int>{coreId});
    QCOMPARE(sources, QList<int>{int(Vyx::Actions::Source::MenuProvider)});

    // A new session's provider replaces the old one, which goes.
    QPointer<Vyx::Actions::Provider> old(core);
    // Replacing the core provider deletes the old one, which QPointer shows by turning null.
    provider->setCoreProvider(new Vyx::Actions::Provider);
    QVERIFY(old.isNull());
}

void TestMenuActionProvider::unlinkedActionsRunNothing()
{
    QObject owner;
    MenuActionProvider* provider = MenuActionProvider::create(&owner);
    auto* core = new Vyx::Actions::Provider;
    provider->setCoreProvider(core);
    int ran = 0;
    connect(core, &Vyx::Actions::Provider::actionTriggered, this, [&ran] { ++ran; });
    // These six ids trigger without any actionTriggered signal on the core provider.
    for (int id : {0, 1, 14, 15, 20, 21})
        provider->getAction(id)->trigger();
    QCOMPARE(ran, 0);
}

void TestMenuActionProvider::callCenterShowsOnceAssigned_data()
{
    // before assigns the user ahead of updateSessionActions, assign after it.
    QTest::addColumn<bool>("before");
    QTest::addColumn<bool>("assign");
    QTest::newRow("assigned during the session") << false << true;
    QTest::newRow("assigned before the menus") << true << false;
    QTest::newRow("never") << false << false;
}

void TestMenuActionProvider::callCenterShowsOnceAssigned()
{
    QFETCH(bool, before);
    QFETCH(bool, assign);
    // Carol is no agent of the demo (alice and bob are from the start).
    const TestSupport::DemoSignIn demo = TestSupport::signInToDemoService(this, QStringLiteral("carol"));
    QVERIFY(demo.session);
    Vyx::Service::Script script(demo.service);
    if (before) {
        QVERIFY(script.run(QStringLiteral("call-center-assign"), nullptr, nullptr));
        // runUntilIdle delivers the assignment before the provider reads the session.
        demo.service->scheduler()->runUntilIdle();
    }
    QObject owner;
    auto* provider = new MenuActionProvider(&owner, new DrivenViewTimer);
    provider->updateSessionActions(demo.session);
    QAction* callCenter = provider->getAction(MenuActionProvider::CallCenter);
    // Right after updateSessionActions the entry is visible only if the user was assigned
    // beforehand.
    QCOMPARE(callCenter->isVisible(), before);
    if (assign) {
        QVERIFY(script.run(QStringLiteral("call-center-assign"), nullptr, nullptr));
        demo.service->scheduler()->runUntilIdle();
    }
    // A later assignment shows the entry with no further update; a user never assigned keeps it
    // hidden.
    QCOMPARE(callCenter->isVisible(), before || assign);
    demo.client->signout();
}

void TestMenuActionProvider::retrieveParkedCallPicksItUp_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("park");
    QTest::newRow("parked, with the program") << 6 << true;
    QTest::newRow("parked, with the phone") << 7 << true;
    QTest::newRow("nothing parked") << 6 << false;
}

// Alice calls Bob (his profile answers after 3 s), parks the call and
// picks it up with Retrieve Parked Call.
void TestMenuActionProvider::retrieveParkedCallPicksItUp()
{
    QFETCH(int, id);
    QFETCH(bool, park);
    const TestSupport::DemoSignIn demo = TestSupport::signInToDemoService(this, QStringLiteral("alice"));
    QVERIFY(demo.session);
    Vyx::Controllers::CommsSessionController* comms = demo.session->commsSessionController();
    QVERIFY(comms);
    QObject owner;
    auto* provider = new MenuActionProvider(&owner, new DrivenViewTimer);
    provider->updateSessionActions(demo.session);
    Vyx::Service::Scheduler* scheduler = demo.service->scheduler();
    using Vyx::MediaEngine::CallBasePtr;
    QString code;
    Vyx::MediaEngine::Call parkedCall;
    if (park) {
        comms->createCall(QStringLiteral("bob@demo.tavo"), false);
        scheduler->runUntilIdle();
        // After the call is placed, moving 3000 ms lets Bob's profile answer, leaving one session
        // in state InACall.
        scheduler->advance(3000);
        scheduler->runUntilIdle();
        QCOMPARE(comms->getSessions().size(), 1);
        Vyx::MediaEngine::Call call = comms->getSessions().first()->getCall();
        QVERIFY(call);
        QCOMPARE(call->getCallState(), CallBasePtr::InACall);
        QSignalSpy parkedChanged(comms, &Vyx::Controllers::CommsSessionController::parkedCallsChanged);
        // Parking changes the parked list once, gives it one park code and leaves the original
        // call NotInACall.
        call->park(QString());
        scheduler->runUntilIdle();
        QCOMPARE(parkedChanged.count(), 1);
        QCOMPARE(comms->parkedCalls().size(), 1);
        code = comms->parkedCalls().first();
        parkedCall = call;
        QCOMPARE(parkedCall->getCallState(), CallBasePtr::NotInACall);
    }
    // Session count before the trigger, compared when nothing is parked.
    const int before = comms->getSessions().size();
    TestSupport::LogCapture log;
    provider->getAction(id)->trigger();
    scheduler->runUntilIdle();
    if (!park) {
        QCOMPARE(comms->getSessions().size(), before);
        // With nothing parked no call is placed, and one log line says so.
        QCOMPARE(log.countAtLeast(0, QStringLiteral("no call waits in a park")), 1);
        demo.client->signout();
        return;
    }
    // A new call to the park code, in call with Bob at once; the code is
    // used up.
    Vyx::MediaEngine::Call picked;
    // The last session found in a call is the picked-up one; it must differ from the parked call
    // yet reach the same peer.
    for (Vyx::Controllers::CommunicationSession* session : comms->getSessions()) {
        if (session->getCall() && session->getCall()->getCallState() == CallBasePtr::InACall)
            picked = session->getCall();
    }
    QVERIFY(picked);
    QVERIFY(picked != parkedCall);
    QCOMPARE(picked->getPeer(), QStringLiteral("bob@demo.tavo"));
    QVERIFY(!code.isEmpty());
    // The park code leaves the parked list once used.
    QVERIFY(comms->parkedCalls().isEmpty());
    // Nothing left to pick up.
    provider->getAction(id)->trigger();
    scheduler->runUntilIdle();
    // Still one log line: the first pick-up succeeded without logging, the second found nothing.
    QCOMPARE(log.countAtLeast(0, QStringLiteral("no call waits in a park")), 1);
    demo.client->signout();
}

// Pull Call is offered only with the account's call-pull code (value 1008)
// besides values 85 and 79; a value that is no code is none.
void TestMenuActionProvider::pullCallNeedsItsCode_data()
{
    QTest::addColumn<QList<int>>("values");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("shown");
    // Only "*11" together with 85 and 79 shows the entry; blank, markup and 10,000-character codes
    // all count as no code.
    QTest::newRow("code") << QList<int>{85, 79} << QStringLiteral("*11") << true;
    QTest::newRow("code, no value 79") << QList<int>{85} << QStringLiteral("*11") << false;
    QTest::newRow("code, no client calls") << QList<int>{79} << QStringLiteral("*11") << false;
    QTest::newRow("no code") << QList<int>{85, 79} << QString() << false;
    QTest::newRow("blank code") << QList<int>{85, 79} << QStringLiteral("   ") << false;
    QTest::newRow("markup") << QList<int>{85, 79} << QStringLiteral("<b>*11</b>") << false;
    QTest::newRow("10,000 characters") << QList<int>{85, 79} << QString(10000, QLatin1Char('1')) << false;
}

void TestMenuActionProvider::pullCallNeedsItsCode()
{
    QFETCH(QList<int>, values);
    QFETCH(QString, code);
    QFETCH(bool, shown);
    QMap<int, QString> texts;
    // A null code writes no value 1008 at all, while the blank row writes three blanks, so both an
    // absent and an empty-looking value are covered.
    if (!code.isNull())
        texts.insert(1008, code);
    const Vyx::Configuration::Config configuration(document(values, texts), QString());
    QVERIFY(configuration.isValid());
    QObject owner;
    auto* provider = new SessionProvider(&owner);
    provider->applySessionActions(&configuration, nullptr);
    QCOMPARE(provider->getAction(MenuActionProvider::PullCall)->isVisible(), shown);
}

// With the session's codes, Retrieve Parked Call (either way) and Pull Call
// place a call to the code, which takes over the call (the demo account's
// codes: *88 and *11); without a retrieval code Retrieve Parked Call picks
// up the call parked first by its extension.
void TestMenuActionProvider::entriesDialTheCodes_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("codes");
    QTest::addColumn<QString>("setUp");
    QTest::addColumn<QString>("dialled");
    QTest::addColumn<QString>("party");
    // setUp runs one script line before the entry is triggered; dialled is the code called first,
    // party the peer that ends up in the call.
    QTest::newRow("retrieve, with the program") << 6 << true << QStringLiteral("parked-call frank 701")
                                                << QStringLiteral("*88") << QStringLiteral("sip:frank@demo.tavo");
    QTest::newRow("retrieve, with the phone") << 7 << true << QStringLiteral("parked-call frank 705")
                                              << QStringLiteral("*88") << QStringLiteral("sip:frank@demo.tavo");
    QTest::newRow("pull") << 8 << true << QStringLiteral("call-elsewhere frank") << QStringLiteral("*11")
                          << QStringLiteral("sip:frank@demo.tavo");
    // With nothing parked the call to *88 is placed and stays, with no party.
    QTest::newRow("retrieve, nothing parked") << 6 << true << QString() << QStringLiteral("*88") << QString();
    QTest::newRow("retrieve without codes: the extension")
        << 6 << false << QStringLiteral("parked-call frank 701") << QStringLiteral("701")
        << QStringLiteral("sip:frank@demo.tavo");
    // Without codes Pull Call places nothing at all.
    QTest::newRow("pull without codes: nothing")
        << 8 << false << QStringLiteral("call-elsewhere frank") << QString() << QString();
}

void TestMenuActionProvider::entriesDialTheCodes()
{
    QFETCH(int, id);
    QFETCH(bool, codes);
    QFETCH(QString, setUp);
    QFETCH(QString, dialled);
    QFETCH(QString, party);
    const TestSupport::DemoSignIn demo = TestSupport::signInToDemoService(this, QStringLiteral("alice"));
    QVERIFY(demo.session);
    Vyx::Controllers::CommsSessionController* comms = demo.session->commsSessionController();
    Vyx::Service::Scheduler* scheduler = demo.service->scheduler();
    Vyx::Service::Script script(demo.service);
    if (!setUp.isEmpty()) {
        QString error;
        QVERIFY2(script.run(QStringLiteral("@alice ") + setUp, nullptr, &error), qPrintable(error));
        scheduler->runUntilIdle();
    }
    // The factory supplies the call services whose codes the entries dial; without setCallServices
    // the provider has no codes.
    Vyx::Actions::ActionsProviderFactory factory(demo.session, demo.session->contactsManager());
    QObject owner;
    auto* provider = new MenuActionProvider(&owner, new DrivenViewTimer);
    provider->updateSessionActions(demo.session);
    if (codes)
        provider->setCallServices(factory.getCallServicesEnabler());
    QStringList placed;
    // Records the peer address of each session as it is created, in order.
    QObject::connect(
        comms, &Vyx::Controllers::CommsSessionController::sessionCreated, &owner,
        [&placed](Vyx::Controllers::CommunicationSession* session) { placed << session->getPeerAddress(); });
    provider->getAction(id)->trigger();
    scheduler->runUntilIdle();
    // A further 500 ms lets the takeover finish.
    scheduler->advance(500);
    QStringList expected;
    if (!dialled.isEmpty() && dialled != QLatin1String("701"))
        expected << dialled;
    if (!party.isEmpty())
        expected << party;
    QCOMPARE(placed, expected);
    if (party.isEmpty()) {
        // Without a party, "retrieve, nothing parked" keeps its one call to *88, and "pull without
        // codes" has no session.
        QVERIFY(comms->getSessions().size() == (dialled.isEmpty() ? 0 : 1));
    } else {
        // With a party exactly one session remains, in call with that party; the call to the code
        // is gone.
        QCOMPARE(comms->getSessions().size(), 1);
        QCOMPARE(comms->getSessions().first()->getPeerAddress(), party);
        QCOMPARE(comms->getSessions().first()->getCall()->getCallState(), Vyx::MediaEngine::CallBasePtr::InACall);
    }
    demo.client->signout();
}

QTEST_MAIN(TestMenuActionProvider)
#include "tst_menu_action_provider.moc"
