// The menu action store's registries, the building of menu bars and pop-ups
// from descriptions, the appearance of menus, labels, mirrors and the menus'
// texts.

#include "Utils/Menu/aggregation_enabler.h"
#include "Utils/Menu/menu_action_store.h"
#include "Utils/Menu/menu_bar.h"
#include "Utils/Menu/menu_bar_handler.h"
#include "Utils/Menu/menu_bar_layout.h"
#include "Utils/Menu/menu_label.h"
#include "Utils/Menu/proxy_action.h"

#include <Hyl/Core/Logging/ApacheLogger.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSignalSpy>
#include <QTranslator>
#include <QtTest>

#include "log_capture.h"

using namespace Utils;
using namespace Utils::MenuBar;
using Hyl::Core::Logging::ApacheLogger;

namespace {

// Marks every text it is asked for, so that a re-text is seen.
class MarkingTranslator : public QTranslator
{
public:
    // A default QTranslator counts as empty, and QCoreApplication installs an empty translator
    // without sending LanguageChange; answering false makes installing this one trigger the
    // re-texting under test.
    bool isEmpty() const override { return false; }
    QString translate(const char*, const char* sourceText, const char* = nullptr, int = -1) const override
    {
        // Prefixes every source text with ~, so "&Cut" becomes "~&Cut"; a text that was re-texted
        // can then be told from one that was not.
        return QStringLiteral("~") + QString::fromUtf8(sourceText);
    }
};

// Gives a fixed translation for one source text.
class OneTextTranslator : public QTranslator
{
public:
    OneTextTranslator(QString source, QString translation)
        : m_Source(std::move(source))
        , m_Translation(std::move(translation))
    {}
    bool isEmpty() const override { return false; }
    QString translate(const char*, const char* sourceText, const char* = nullptr, int = -1) const override
    {
        // Any other text gets a null QString, which QCoreApplication::translate treats as
        // untranslated, so the source text is used.
        return QString::fromUtf8(sourceText) == m_Source ? m_Translation : QString();
    }

private:
    QString m_Source;
    QString m_Translation;
};

// Builds a menu item of the given id whose sub-items are the entries, in the order given.
MenuBarLayoutItem menuItem(MenuId::Value id, const QList<MenuBarLayoutItem>& entries)
{
    MenuBarLayoutItem item(ItemType::EMenu, id, true);
    for (const MenuBarLayoutItem& entry : entries)
        item.appendSubItem(entry);
    return item;
}

MenuBarLayoutItem command(ActionId::Value id)
{
    return MenuBarLayoutItem(ItemType::EMenuBarAction, id, true);
}

MenuBarLayoutItem label(TextId::Value id)
{
    return MenuBarLayoutItem(ItemType::EText, id, true);
}

MenuBarLayout customLayout(const QList<MenuBarLayoutItem>& items)
{
    MenuBarLayout layout(Context::ECustom, true);
    // Drops any items the ECustom layout starts with, so it holds exactly the items passed in.
    layout.getSubItems().clear();
    for (const MenuBarLayoutItem& item : items)
        layout.appendItem(item);
    return layout;
}

// Matches on the full title, mnemonic ampersand included; returns null if no top-level menu of the
// bar has that title.
QMenu* topMenu(QMenuBar* bar, const QString& title)
{
    for (QAction* action : bar->actions())
        if (action->menu() && action->menu()->title() == title)
            return action->menu();
    return nullptr;
}

} // namespace

class TestMenuActionStore : public QObject
{
    Q_OBJECT

private slots:
    void topLevelMenuFollowsItsEntries_data();
    void topLevelMenuFollowsItsEntries();
    void topLevelItemWithoutEntriesMakesNoMenu();
    void menuDeletedBeforeTheStore_data();
    void menuDeletedBeforeTheStore();
    void labelsAreSharedAndForgotten();
    void commandDeletedIsForgotten();
    void mirrorTriggersTheRealAction();
    void mirrorCopiesItsSource_data();
    void mirrorCopiesItsSource();
    void mirrorGivenAnEnablerKeepsItsSourceStates_data();
    void mirrorGivenAnEnablerKeepsItsSourceStates();
    void menuVoterGoingAfterTheMenusOwnAction();
    void unwatchedVoterTakesItsVoteBack_data();
    void unwatchedVoterTakesItsVoteBack();
    void manyClosedPopupsLeaveNothingBehind();
    void aggregatorIsMadeOnce_data();
    void aggregatorIsMadeOnce();
    void aggregatorIsTheMarkedChild_data();
    void aggregatorIsTheMarkedChild();
    void subMenuAppearance_data();
    void subMenuAppearance();
    void entriesAddedLaterAreFollowed_data();
    void entriesAddedLaterAreFollowed();
    void defaultAppearance_data();
    void defaultAppearance();
    void createActionsTwiceAddsNothing();
    void openPopupIsRetranslatedNotRebuilt_data();
    void openPopupIsRetranslatedNotRebuilt();
    void commandAndTitleTexts_data();
    void commandAndTitleTexts();
    void coreActionTexts_data();
    void coreActionTexts();
    void namesFromOutside_data();
    void namesFromOutside();
    void translationWithoutPlaceholder_data();
    void translationWithoutPlaceholder();
};

void TestMenuActionStore::topLevelMenuFollowsItsEntries_data()
{
    // Each step sets the Always on Top entry's visibility; menuShown holds the Window menu's
    // visibility expected right after that step.
    QTest::addColumn<QList<bool>>("laterVisibility");
    QTest::addColumn<QList<bool>>("menuShown");
    // "Always on Top" is hidden at build time in a window that is neither
    // the main nor a communications window: the Window menu starts hidden.
    QTest::newRow("entry shown later") << QList<bool>{true} << QList<bool>{true};
    QTest::newRow("shown then hidden again") << QList<bool>{true, false} << QList<bool>{true, false};
    QTest::newRow("hidden, shown, hidden, shown")
        << QList<bool>{false, true, false, true} << QList<bool>{false, true, false, true};
}

void TestMenuActionStore::topLevelMenuFollowsItsEntries()
{
    QFETCH(QList<bool>, laterVisibility);
    QFETCH(QList<bool>, menuShown);
    QWidget window;
    // Made with new and deleted at the end while window still exists; Help holds Minimize, so the
    // bar always has one shown menu to compare against.
    auto* handler = new MenuBarHandler(customLayout({menuItem(MenuId::EWindow, {command(ActionId::EAlwaysOnTop)}),
                                                     menuItem(MenuId::EHelp, {command(ActionId::EMinimize)})}),
                                       nullptr, nullptr, &window);
    QMenuBar* bar = handler->createMenuBar();
    QVERIFY(bar);
    QMenu* windowMenu = topMenu(bar, QStringLiteral("&Window"));
    QVERIFY(windowMenu);
    // The Window menu's only entry starts hidden, so its top-level action is hidden while Help's
    // is shown.
    QVERIFY(!windowMenu->menuAction()->isVisible());
    QVERIFY(topMenu(bar, QStringLiteral("&Help"))->menuAction()->isVisible());

    QAction* onTop = handler->getAction(ActionId::EAlwaysOnTop);
    QVERIFY(onTop);
    for (int i = 0; i < laterVisibility.size(); ++i) {
        onTop->setVisible(laterVisibility.at(i));
        // Compared right after setVisible, with no event loop run, so the menu must follow its
        // entry synchronously.
        QCOMPARE(windowMenu->menuAction()->isVisible(), menuShown.at(i));
        // A shown top-level menu can be opened even with its entries greyed.
        onTop->setEnabled(false);
        // A hidden menu's action also reads as disabled, as Qt reads any hidden action, so
        // menuShown serves for both the visible and the enabled check.
        QCOMPARE(windowMenu->menuAction()->isEnabled(), menuShown.at(i));
        onTop->setEnabled(true);
    }
    delete handler;
}

void TestMenuActionStore::topLevelItemWithoutEntriesMakesNoMenu()
{
    QWidget window;
    MenuBarHandler handler(
        customLayout({menuItem(MenuId::EFileOrAppName, {}), menuItem(MenuId::EHelp, {command(ActionId::EMinimize)})}),
        nullptr, nullptr, &window);
    QMenuBar* bar = handler.createMenuBar();
    QVERIFY(bar);
    // The bar stays in the window on a desktop with a global menu bar.
    QVERIFY(!bar->isNativeMenuBar());
    // The File item with no entries adds no action to the bar, leaving only Help.
    QCOMPARE(bar->actions().size(), 1);
    QCOMPARE(bar->actions().first()->menu()->title(), QStringLiteral("&Help"));
    // An item that built nothing has no registered menu, so getMenu returns null.
    QVERIFY(!handler.getMenu(MenuId::EFileOrAppName));
}

void TestMenuActionStore::menuDeletedBeforeTheStore_data()
{
    // Runs the same teardown with the handler under a plain QObject and under a QWidget.
    QTest::addColumn<bool>("widgetParent");
    QTest::newRow("participant's store (plain object parent)") << false;
    QTest::newRow("window's store") << true;
}

void TestMenuActionStore::menuDeletedBeforeTheStore()
{
    QFETCH(bool, widgetParent);
    QObject plain;
    QWidget window;
    QObject* parent = widgetParent ? static_cast<QObject*>(&window) : &plain;
    auto* handler = new MenuBarHandler(
        customLayout({menuItem(MenuId::EEdit, {command(ActionId::ECut), label(TextId::EParticipants)}),
                      menuItem(MenuId::EHelp, {command(ActionId::EMinimize)})}),
        nullptr, nullptr, parent);
    // Parentless, so it goes only when deleted here, before the handler does.
    auto* popup = new QMenu;
    // Fills the pop-up from the layout: Edit and Help become its sub-menus, and Cut and the
    // Participants label go into Edit.
    handler->createActions(popup);
    QCOMPARE(handler->getMenus(MenuId::EEdit).size(), 1);
    QVERIFY(handler->getLabelObject(TextId::EParticipants));

    // The closed pop-up goes first, with its sub-menus and label.
    delete popup;
    // The store drops each menu as it is destroyed, so lookups give empty or null instead of
    // pointers to deleted objects.
    QVERIFY(handler->getMenus(MenuId::EEdit).isEmpty());
    QVERIFY(!handler->getMenu(MenuId::EHelp));
    QVERIFY(!handler->getLabelObject(TextId::EParticipants));

    // A language change now touches nothing that is gone.
    MarkingTranslator translator;
    QCoreApplication::installTranslator(&translator);
    // Cut's action outlives the pop-up and is still re-texted; QTRY_COMPARE gives the re-text time
    // to happen from the event loop, and removing the translator brings the plain text back.
    QTRY_COMPARE(handler->getAction(ActionId::ECut)->text(), QStringLiteral("~&Cut"));
    QCoreApplication::removeTranslator(&translator);
    QTRY_COMPARE(handler->getAction(ActionId::ECut)->text(), QStringLiteral("&Cut"));
    delete handler;
}

void TestMenuActionStore::labelsAreSharedAndForgotten()
{
    QWidget window;
    MenuBarHandler handler(
        customLayout({menuItem(MenuId::EEdit, {label(TextId::EActiveCommunications)}),
                      menuItem(MenuId::EHelp, {label(TextId::EActiveCommunications), command(ActionId::EMinimize)})}),
        nullptr, nullptr, &window);
    // Nothing is built before createMenuBar, so no label object exists yet.
    QVERIFY(!handler.getLabelObject(TextId::EActiveCommunications));
    QMenuBar* bar = handler.createMenuBar();
    QVERIFY(bar);
    // getLabelObject also takes a plain int; the object it returns must be a MenuLabel for the
    // checks below.
    auto* shown = qobject_cast<MenuLabel*>(handler.getLabelObject(170));
    QVERIFY(shown);
    // One label object in both menus; it never triggers.
    QVERIFY(handler.getMenu(MenuId::EEdit)->actions().contains(shown));
    QVERIFY(handler.getMenu(MenuId::EHelp)->actions().contains(shown));
    QVERIFY(!shown->isEnabled());
    // Without a text it takes no line; its owner's text shows it.
    QVERIFY(!shown->isVisible());
    shown->setText(QStringLiteral("Participants"));
    QVERIFY(shown->isVisible());
    // A label alone does not keep a menu shown.
    QVERIFY(!handler.getMenu(MenuId::EEdit)->menuAction()->isVisible());

    {
        TestSupport::LogCapture log;
        // Asking with a menu id where a text id belongs returns null and logs at least one error.
        QVERIFY(!handler.getLabelObject(MenuId::EEdit));
        QVERIFY(log.atLeast(ApacheLogger::EError).size() >= 1);
    }
    // Deleting the Edit menu makes the store forget the shared label, even though Help also showed
    // it.
    delete handler.getMenu(MenuId::EEdit);
    QVERIFY(!handler.getLabelObject(TextId::EActiveCommunications));
}

void TestMenuActionStore::commandDeletedIsForgotten()
{
    QWidget window;
    MenuBarHandler handler(customLayout({menuItem(MenuId::EHelp, {command(ActionId::EMinimize)})}), nullptr, nullptr,
                           &window);
    // Actions are created only when the bar is built, so the store holds none before that.
    QVERIFY(!handler.getAction(ActionId::EMinimize));
    handler.createMenuBar();
    QPointer<QAction> minimize = handler.getAction(ActionId::EMinimize);
    QVERIFY(minimize);
    // The first placement is the real action, never a mirror.
    QVERIFY(!qobject_cast<ProxyAction*>(minimize.data()));
    // The action is deleted directly, not through the handler; the store must notice and return
    // null rather than a dangling pointer.
    delete minimize.data();
    QVERIFY(!handler.getAction(ActionId::EMinimize));
}

void TestMenuActionStore::mirrorTriggersTheRealAction()
{
    QWidget window;
    MenuBarHandler handler(customLayout({menuItem(MenuId::EEdit, {command(ActionId::ESelectAll)}),
                                         menuItem(MenuId::EHelp, {command(ActionId::ESelectAll)})}),
                           nullptr, nullptr, &window);
    handler.createMenuBar();
    QAction* real = handler.getAction(ActionId::ESelectAll);
    QVERIFY(real);
    // The first placement in layout order, Edit's, holds the real action; the second placement of
    // Select All, in Help, is a ProxyAction.
    QCOMPARE(handler.getMenu(MenuId::EEdit)->actions().value(0), real);
    auto* mirror = qobject_cast<ProxyAction*>(handler.getMenu(MenuId::EHelp)->actions().value(0));
    QVERIFY(mirror);
    QCOMPARE(mirror->sourceAction(), real);
    QSignalSpy triggered(real, &QAction::triggered);
    real->setEnabled(true);
    // Triggering the mirror must emit the real action's triggered signal exactly once, so slots
    // connected to the real action serve both menus.
    mirror->trigger();
    QCOMPARE(triggered.count(), 1);
}

void TestMenuActionStore::mirrorCopiesItsSource_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("checked");
    // text is set on the source last; an empty one must leave the mirror with the source's
    // starting text.
    QTest::addColumn<QString>("text");
    QTest::newRow("all on") << true << true << true << QStringLiteral("On");
    QTest::newRow("disabled, hidden") << false << false << false << QStringLiteral("Off");
    QTest::newRow("markup stays text") << true << false << true << QStringLiteral("<b>x</b> & y");
    QTest::newRow("empty text keeps the old") << false << true << false << QString();
}

void TestMenuActionStore::mirrorCopiesItsSource()
{
    QFETCH(bool, enabled);
    QFETCH(bool, visible);
    QFETCH(bool, checked);
    QFETCH(QString, text);
    QAction source(QStringLiteral("Start"), nullptr);
    source.setCheckable(true);
    QMenu menu;
    // Built while the source is already checkable, so checkability is copied at construction;
    // every later change is made to the source only.
    auto* mirror = new ProxyAction(&source, &menu);
    QVERIFY(mirror->isCheckable());
    // A non-null pixmap gives a non-null icon, so the mirror's icon check below can only pass if
    // the icon was copied.
    QPixmap pixmap(4, 4);
    pixmap.fill(Qt::red);
    source.setIcon(QIcon(pixmap));
    source.setEnabled(enabled);
    source.setVisible(visible);
    source.setChecked(checked);
    source.setText(text);
    // Qt reads a hidden action as disabled.
    QCOMPARE(mirror->isEnabled(), enabled && visible);
    QCOMPARE(mirror->isVisible(), visible);
    QCOMPARE(mirror->isChecked(), checked);
    // QAction::setText with an empty string empties the source's text, but the mirror does not
    // copy that, so it keeps "Start".
    QCOMPARE(mirror->text(), text.isEmpty() ? QStringLiteral("Start") : text);
    QVERIFY(!mirror->icon().isNull());
}

// A mirror takes its source's states directly until something votes on it;
// then the source's states are its first votes there, beside the others.
void TestMenuActionStore::mirrorGivenAnEnablerKeepsItsSourceStates_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("visible");
    QTest::newRow("enabled, visible") << true << true;
    QTest::newRow("disabled, visible") << false << true;
    QTest::newRow("hidden") << true << false;
}

void TestMenuActionStore::mirrorGivenAnEnablerKeepsItsSourceStates()
{
    QFETCH(bool, enabled);
    QFETCH(bool, visible);
    QAction source(QStringLiteral("Start"), nullptr);
    source.setEnabled(enabled);
    source.setVisible(visible);
    QMenu menu;
    auto* mirror = new ProxyAction(&source, &menu);
    // A new mirror has no aggregator until one is asked for.
    QVERIFY(!MenuActionStore::findAggregator(mirror));
    QCOMPARE(mirror->isVisible(), visible);
    QCOMPARE(mirror->isEnabled(), enabled && visible);

    AggregationEnabler* aggregator = MenuActionStore::getCreateAggregator(mirror);
    QVERIFY(aggregator);
    // Same expectations as before the aggregator existed: creating it changes neither state.
    QCOMPARE(mirror->isVisible(), visible);
    QCOMPARE(mirror->isEnabled(), enabled && visible);
    // Another voter says no: the mirror is disabled whatever its source says.
    QObject window;
    // window serves only as the voter's identity, and its no vote outweighs the source's enabled
    // state.
    aggregator->setEnabled(false, &window);
    source.setEnabled(true);
    source.setVisible(true);
    QVERIFY(mirror->isVisible());
    QVERIFY(!mirror->isEnabled());
    aggregator->setEnabled(true, &window);
    QVERIFY(mirror->isEnabled());
    // Once the other voter says yes, the source's own enabled state decides again.
    source.setEnabled(false);
    QVERIFY(!mirror->isEnabled());
}

// A handler living with its menu (made before the menu's enabler, so it
// goes after the menu's own action) and voting on the menu: the menu goes
// without its enabler touching the action already gone (run under the
// sanitizers).
void TestMenuActionStore::menuVoterGoingAfterTheMenusOwnAction()
{
    auto* menu = new QMenu;
    // A child of the menu created before getCreateAggregator makes the enabler; Qt deletes
    // children in creation order, so it goes first.
    auto* handler = new QObject(menu);
    QAction* entry = menu->addAction(QStringLiteral("entry"));
    // Visible rule: the menu's action shows only while an entry shows and the votes allow it.
    MenuActionStore::setupMenuAppearance(menu, Appearance::EVisible);
    AggregationEnabler* aggregator = MenuActionStore::getCreateAggregator(menu);
    aggregator->setVisible(false, handler);
    // Each step flips only one of the two inputs, so the menu shows only when the handler's vote
    // and the entry are both true.
    QVERIFY(!menu->menuAction()->isVisible());
    entry->setVisible(false);
    aggregator->setVisible(true, handler);
    QVERIFY(!menu->menuAction()->isVisible());
    entry->setVisible(true);
    QVERIFY(menu->menuAction()->isVisible());
    aggregator->setVisible(false, handler);
    QVERIFY(!menu->menuAction()->isVisible());

    // Set up after the last vote, so it records only the emissions during teardown.
    QSignalSpy shown(aggregator, &AggregationEnabler::visible);
    delete menu;
    // The handler went before the enabler: its vote was counted out.
    QCOMPARE(shown.count(), 1);
    // Counting out the handler's hide vote leaves the menu showing, so the one emission carries
    // true.
    QCOMPARE(shown.at(0).at(0).toBool(), true);
}

void TestMenuActionStore::unwatchedVoterTakesItsVoteBack_data()
{
    // shownWhileVoting equals vote && entryVisible: a yes vote cannot show the menu past a hidden
    // entry.
    QTest::addColumn<bool>("vote");
    QTest::addColumn<bool>("entryVisible");
    QTest::addColumn<bool>("shownWhileVoting");
    QTest::newRow("hidden by the vote") << false << true << false;
    QTest::newRow("shown by the vote") << true << true << true;
    QTest::newRow("hidden entry, shown by the vote") << true << false << false;
    QTest::newRow("hidden entry, hidden by the vote") << false << false << false;
}

// A voter on many menus (the participants' handler) votes unwatched and
// takes its votes back itself before it goes.
void TestMenuActionStore::unwatchedVoterTakesItsVoteBack()
{
    QFETCH(bool, vote);
    QFETCH(bool, entryVisible);
    QFETCH(bool, shownWhileVoting);
    QMenu menu;
    QAction* entry = menu.addAction(QStringLiteral("entry"));
    entry->setVisible(entryVisible);
    MenuActionStore::setupMenuAppearance(&menu, Appearance::EVisible);
    AggregationEnabler* aggregator = MenuActionStore::getCreateAggregator(&menu);
    auto* voter = new QObject;
    aggregator->setVisibleUnwatched(vote, voter);
    // The same vote twice from one voter counts once, so a single forgetVoter clears it.
    aggregator->setVisibleUnwatched(vote, voter);
    QCOMPARE(menu.menuAction()->isVisible(), shownWhileVoting);
    // Takes the vote back explicitly; after that the menu follows its entry alone.
    aggregator->forgetVoter(voter);
    QCOMPARE(menu.menuAction()->isVisible(), entryVisible);
    // Unwatched: its going changes nothing more, and touches nothing.
    delete voter;
    QCOMPARE(menu.menuAction()->isVisible(), entryVisible);
    // The aggregator still tracks the entry after the voter has gone.
    entry->setVisible(!entryVisible);
    QCOMPARE(menu.menuAction()->isVisible(), !entryVisible);
}

// Pop-ups built and closed again and again (a participant's sub-menus):
// every one is forgotten, and a language change touches none of them.
void TestMenuActionStore::manyClosedPopupsLeaveNothingBehind()
{
    QWidget window;
    MenuBarHandler handler(
        customLayout({menuItem(MenuId::EEdit, {command(ActionId::ECut), label(TextId::EParticipants)}),
                      menuItem(MenuId::EHelp, {command(ActionId::EMinimize)})}),
        nullptr, nullptr, &window);
    // This first pop-up belongs to window and is never deleted, so its Edit and Help sub-menus
    // stay registered throughout.
    handler.createActions(new QMenu(&window));
    QPointer<QMenu> kept = handler.getMenu(MenuId::EHelp);
    QVERIFY(kept);
    // 300 rounds, each filling a fresh parentless pop-up with an Edit sub-menu holding the Active
    // Communications label and then deleting it.
    for (int i = 0; i < 300; ++i) {
        auto* popup = new QMenu;
        handler.populateMenu(popup, menuItem(MenuId::EEdit, {label(TextId::EActiveCommunications)}),
                             Appearance::EVisible);
        QVERIFY(handler.getLabelObject(TextId::EActiveCommunications));
        delete popup;
        QVERIFY(!handler.getLabelObject(TextId::EActiveCommunications));
    }
    // One Edit and one Help are left, those of the kept pop-up, so none of the 300 deleted Edit
    // sub-menus stayed registered.
    QCOMPARE(handler.getMenus(MenuId::EHelp).size(), 1);
    QCOMPARE(handler.getMenus(MenuId::EEdit).size(), 1);
    QVERIFY(handler.getLabelObject(TextId::EParticipants));

    MarkingTranslator translator;
    QCoreApplication::installTranslator(&translator);
    // The language change reaches the kept Help, and removing the translator restores its title,
    // while the deleted pop-ups are not touched.
    QTRY_COMPARE(kept->title(), QStringLiteral("~&Help"));
    QCoreApplication::removeTranslator(&translator);
    QTRY_COMPARE(kept->title(), QStringLiteral("&Help"));
}

void TestMenuActionStore::aggregatorIsMadeOnce_data()
{
    // A menu's aggregator needs any one voter to agree; an action's needs every voter to agree.
    QTest::addColumn<bool>("onMenu");
    QTest::newRow("menu: any of") << true;
    QTest::newRow("action: all of") << false;
}

void TestMenuActionStore::aggregatorIsMadeOnce()
{
    QFETCH(bool, onMenu);
    QMenu menu;
    QAction action(nullptr);
    QObject* object = onMenu ? static_cast<QObject*>(&menu) : &action;
    AggregationEnabler* first = MenuActionStore::getCreateAggregator(object);
    QVERIFY(first);
    // A second call returns the same object rather than a new one.
    QCOMPARE(MenuActionStore::getCreateAggregator(object), first);
    QCOMPARE(first->requiresAllEnabled(), !onMenu);
    QObject a;
    QObject b;
    first->setEnabled(true, &a);
    first->setEnabled(false, &b);
    // With a voting true and b voting false, the any-of menu aggregator reads enabled and the
    // all-of action aggregator disabled.
    QCOMPARE(first->isEnabled(), onMenu);
    {
        TestSupport::LogCapture log;
        // A null object gets null back and an error line.
        QVERIFY(!MenuActionStore::getCreateAggregator(nullptr));
        QVERIFY(log.atLeast(ApacheLogger::EError).size() >= 1);
    }
}

void TestMenuActionStore::aggregatorIsTheMarkedChild_data()
{
    QTest::addColumn<bool>("onMenu");
    QTest::newRow("menu") << true;
    QTest::newRow("action") << false;
}

void TestMenuActionStore::aggregatorIsTheMarkedChild()
{
    // An entry may hold an enabler of its own (the volume limits'): that one
    // is not the object's aggregator, before or after the aggregator is made.
    QFETCH(bool, onMenu);
    QMenu menu;
    QAction action(nullptr);
    QObject* object = onMenu ? static_cast<QObject*>(&menu) : &action;
    // An ordinary enabler child is not the aggregator: findAggregator looks only for the one
    // marked as the object's aggregator.
    auto* ownBefore = new AggregationEnabler(object, true);
    QVERIFY(!MenuActionStore::findAggregator(object));
    AggregationEnabler* aggregator = MenuActionStore::getCreateAggregator(object);
    QVERIFY(aggregator != ownBefore);
    // The aggregator is a child of the object it serves, so it is destroyed along with the object.
    QCOMPARE(aggregator->parent(), object);
    auto* ownAfter = new AggregationEnabler(object, true);
    QCOMPARE(MenuActionStore::findAggregator(object), aggregator);
    QCOMPARE(MenuActionStore::getCreateAggregator(object), aggregator);
    // A vote in the aggregator reaches the object; the others keep theirs.
    QObject voter;
    aggregator->setVisible(false, &voter);
    QVERIFY(!(onMenu ? menu.menuAction() : &action)->isVisible());
    QVERIFY(ownBefore->isVisible());
    QVERIFY(ownAfter->isVisible());
    // One let go of (a departed participant's sub-menu): the next is new.
    aggregator->setObjectAggregator(false);
    QVERIFY(!MenuActionStore::findAggregator(object));
    AggregationEnabler* next = MenuActionStore::getCreateAggregator(object);
    QVERIFY(next != aggregator && next != ownBefore && next != ownAfter);
    QVERIFY(!MenuActionStore::findAggregator(nullptr));
}

void TestMenuActionStore::subMenuAppearance_data()
{
    QTest::addColumn<int>("appearance");
    QTest::addColumn<bool>("entryEnabled");
    QTest::addColumn<bool>("entryVisible");
    QTest::addColumn<bool>("menuEnabled");
    QTest::addColumn<bool>("menuVisible");
    // Under the enabled rule the menu stays visible whatever its entry does, and only its enabled
    // state follows the entry.
    QTest::newRow("visible rule, all on") << int(Appearance::EVisible) << true << true << true << true;
    // Qt reads a hidden entry as disabled.
    QTest::newRow("visible rule, hidden entry") << int(Appearance::EVisible) << true << false << false << false;
    QTest::newRow("visible rule, disabled entry") << int(Appearance::EVisible) << false << true << false << true;
    QTest::newRow("enabled rule, hidden entry") << int(Appearance::EEnabled) << true << false << false << true;
    QTest::newRow("enabled rule, disabled") << int(Appearance::EEnabled) << false << true << false << true;
}

void TestMenuActionStore::subMenuAppearance()
{
    QFETCH(int, appearance);
    QFETCH(bool, entryEnabled);
    QFETCH(bool, entryVisible);
    QFETCH(bool, menuEnabled);
    QFETCH(bool, menuVisible);
    QMenu menu;
    // A separator and a labelled MenuLabel come first; neither counts as an entry, which the
    // checks after the delete rely on.
    menu.addSeparator();
    auto* line = new MenuLabel(&menu);
    line->setText(QStringLiteral("label"));
    menu.addAction(line);
    QAction* entry = menu.addAction(QStringLiteral("entry"));
    // The rule is set up before the entry changes, so the menu must follow later changes, not just
    // the state at setup.
    MenuActionStore::setupMenuAppearance(&menu, static_cast<Appearance::Value>(appearance));
    entry->setEnabled(entryEnabled);
    entry->setVisible(entryVisible);
    QCOMPARE(menu.menuAction()->isEnabled(), menuEnabled);
    QCOMPARE(menu.menuAction()->isVisible(), menuVisible);

    // Deleting the entry re-runs the rule once it is gone: only a separator
    // and a label are left.
    delete entry;
    QTRY_VERIFY(!menu.menuAction()->isEnabled());
    // The enabled rule never hides the menu, so only the visible rule is checked for hiding.
    if (appearance == Appearance::EVisible)
        QTRY_VERIFY(!menu.menuAction()->isVisible());
}

// A section handler may add entries to a menu after its rule was set up:
// the menu follows them too, and forgets one taken out.
void TestMenuActionStore::entriesAddedLaterAreFollowed_data()
{
    QTest::addColumn<int>("appearance");
    QTest::newRow("visible rule") << int(Appearance::EVisible);
    QTest::newRow("enabled rule") << int(Appearance::EEnabled);
}

void TestMenuActionStore::entriesAddedLaterAreFollowed()
{
    QFETCH(int, appearance);
    const bool followsVisibility = appearance == Appearance::EVisible;
    QMenu menu;
    QAction* first = menu.addAction(QStringLiteral("first"));
    first->setVisible(false);
    MenuActionStore::setupMenuAppearance(&menu, static_cast<Appearance::Value>(appearance));
    // The only entry is hidden, which reads as disabled: the menu starts disabled under either
    // rule, and hidden only under the visible rule.
    QVERIFY(!menu.menuAction()->isEnabled());
    QCOMPARE(menu.menuAction()->isVisible(), !followsVisibility);

    // The new entry is visible and enabled, so it brings the menu back without another setup call.
    QAction* later = menu.addAction(QStringLiteral("later"));
    QVERIFY(menu.menuAction()->isEnabled());
    QVERIFY(menu.menuAction()->isVisible());
    later->setEnabled(false);
    QVERIFY(!menu.menuAction()->isEnabled());
    // Disabling the only shown entry disables the menu but keeps it visible under either rule.
    QVERIFY(menu.menuAction()->isVisible());
    later->setEnabled(true);
    QVERIFY(menu.menuAction()->isEnabled());

    // Taken out of the menu (not deleted): no longer counted.
    menu.removeAction(later);
    QTRY_VERIFY(!menu.menuAction()->isEnabled());
    QTRY_COMPARE(menu.menuAction()->isVisible(), !followsVisibility);
    // removeAction does not delete the action, so it is deleted here once it is no longer counted.
    delete later;
}

void TestMenuActionStore::defaultAppearance_data()
{
    QTest::addColumn<int>("menu");
    QTest::addColumn<int>("appearance");
    QTest::newRow("groups") << int(MenuId::EGroups) << int(Appearance::EEnabled);
    QTest::newRow("sharing") << int(MenuId::ESharing) << int(Appearance::EEnabled);
    QTest::newRow("add to group") << int(MenuId::EAddToGroup) << int(Appearance::EEnabled);
    QTest::newRow("remove from group") << int(MenuId::ERemoveFromGroup) << int(Appearance::EEnabled);
    QTest::newRow("call security") << int(MenuId::ECallSecurity) << int(Appearance::EUntouched);
    QTest::newRow("profile") << int(MenuId::EProfile) << int(Appearance::EVisible);
    QTest::newRow("retrieve parked call") << int(MenuId::ERetrieveParkedCall) << int(Appearance::EVisible);
}

void TestMenuActionStore::defaultAppearance()
{
    QFETCH(int, menu);
    QFETCH(int, appearance);
    QCOMPARE(int(MenuActionStore::getDefaultAppearance(static_cast<MenuId::Value>(menu))), appearance);
}

void TestMenuActionStore::createActionsTwiceAddsNothing()
{
    QWidget window;
    // The login window layout is used as it comes, so the pop-up gets whatever that layout
    // defines.
    MenuBarHandler handler(MenuBarLayout(Context::ELoginWindow, true), nullptr, nullptr, &window);
    QMenu popup;
    handler.createActions(&popup);
    // Counted after the first call, so the second call can be shown to add nothing.
    const int entries = popup.actions().size();
    QVERIFY(entries > 0);
    TestSupport::LogCapture log;
    // A second createActions on the same handler is refused and logged, and the pop-up keeps its
    // entries.
    handler.createActions(&popup);
    QCOMPARE(popup.actions().size(), entries);
    QVERIFY(log.atLeast(ApacheLogger::EError).size() >= 1);
    // A handler that built a bar builds no pop-up either.
    MenuBarHandler barHandler(MenuBarLayout(Context::ELoginWindow, true), nullptr, nullptr, &window);
    QVERIFY(barHandler.createMenuBar());
    QMenu other;
    barHandler.createActions(&other);
    QVERIFY(other.actions().isEmpty());
}

void TestMenuActionStore::openPopupIsRetranslatedNotRebuilt_data()
{
    QTest::addColumn<bool>("widgetParent");
    QTest::newRow("plain object parent") << false;
    QTest::newRow("widget parent") << true;
}

void TestMenuActionStore::openPopupIsRetranslatedNotRebuilt()
{
    QFETCH(bool, widgetParent);
    QObject plain;
    QWidget window;
    QObject* parent = widgetParent ? static_cast<QObject*>(&window) : &plain;
    MenuBarHandler handler(MenuBarLayout(Context::ELoginWindow, true), nullptr, nullptr, parent);
    QMenu popup;
    handler.createActions(&popup);
    // Opened so that the language change arrives while the pop-up is on screen.
    popup.popup(QPoint(10, 10));
    QTRY_VERIFY(popup.isVisible());
    QPointer<QMenu> edit = handler.getMenu(MenuId::EEdit);
    QPointer<QAction> cut = handler.getAction(ActionId::ECut);
    QVERIFY(edit && cut);
    // The entry list before the change, kept so the compare below can show the same action
    // pointers in the same order, with nothing rebuilt.
    const QList<QAction*> before = popup.actions();

    MarkingTranslator translator;
    QCoreApplication::installTranslator(&translator);
    QTRY_COMPARE(edit->title(), QStringLiteral("~&Edit"));
    // Read without waiting: by the time Edit's title has changed, Cut's text must have changed
    // too.
    QCOMPARE(cut->text(), QStringLiteral("~&Cut"));
    QVERIFY(popup.isVisible());
    QCOMPARE(popup.actions(), before);
    QCoreApplication::removeTranslator(&translator);
    QTRY_COMPARE(edit->title(), QStringLiteral("&Edit"));
    // Both QPointers are still set, so neither object was deleted and replaced during the re-text.
    QVERIFY(edit && cut);
    popup.close();
}

void TestMenuActionStore::commandAndTitleTexts_data()
{
    // id holds either an ActionId or a MenuId value; the test function chooses between the two
    // getText overloads by whether id is a valid MenuId.
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("logged");
    QTest::newRow("cut") << int(ActionId::ECut) << "&Cut" << false;
    QTest::newRow("copy") << int(ActionId::ECopy) << "C&opy" << false;
    QTest::newRow("paste") << int(ActionId::EPaste) << "&Paste" << false;
    QTest::newRow("select all") << int(ActionId::ESelectAll) << "&Select All" << false;
    // These two actions have no fixed text and give an empty one without logging.
    QTest::newRow("stop participant share") << int(ActionId::EStopParticipantShare) << "" << false;
    QTest::newRow("transfer to executive") << int(ActionId::ETransferToExecutive) << "" << false;
    // An id outside both enums gives empty text and an error.
    QTest::newRow("not an action id") << 155 << "" << true;
    QTest::newRow("edit title") << int(MenuId::EEdit) << "&Edit" << false;
    QTest::newRow("retrieve parked call title") << int(MenuId::ERetrieveParkedCall) << "&Retrieve Parked Call" << false;
    // Availability is a menu without a title: empty text and an error line.
    QTest::newRow("availability has no title") << int(MenuId::EAvailability) << "" << true;
}

void TestMenuActionStore::commandAndTitleTexts()
{
    QFETCH(int, id);
    QFETCH(QString, text);
    QFETCH(bool, logged);
    TestSupport::LogCapture log;
    // Any value valid as a MenuId takes the MenuId overload, so the ActionId rows only test what
    // they mean while their values are not valid MenuIds.
    const QString got = isValidValue<MenuId>(id) ? MenuActionStore::getText(static_cast<MenuId::Value>(id))
                                                 : MenuActionStore::getText(static_cast<ActionId::Value>(id));
    QCOMPARE(got, text);
    // Only the rows marked logged may write an error or worse, and those must write one.
    QCOMPARE(log.atLeast(ApacheLogger::EError).isEmpty(), !logged);
}

void TestMenuActionStore::coreActionTexts_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("inCommsWindow");
    QTest::addColumn<QString>("text");
    // No provider: no running communication, so never the active text.
    QTest::newRow("chat") << 3 << false << "&Chat";
    // Inside a communications window the chat, call, call from phone and video texts gain Add;
    // join room keeps its text either way.
    QTest::newRow("chat in a communications window") << 3 << true << "Add &Chat";
    QTest::newRow("call") << 4 << false << "C&all";
    QTest::newRow("call in a communications window") << 4 << true << "Add C&all";
    QTest::newRow("call from phone") << 5 << false << "Call fro&m Phone";
    QTest::newRow("call from phone in a window") << 5 << true << "Add Call fro&m Phone";
    QTest::newRow("video") << 6 << false << "&Video Call";
    QTest::newRow("video in a window") << 6 << true << "Add &Video";
    QTest::newRow("join room (fixed)") << 8 << true << "&Join Room";
    QTest::newRow("email") << 11 << false << "&Email";
    QTest::newRow("copy phone number") << 12 << false << "Copy Phone &Number";
    QTest::newRow("delete contact") << 20 << false << "&Delete Contact";
    // An id with no core action gives an empty text.
    QTest::newRow("unknown") << 99 << false << "";
}

void TestMenuActionStore::coreActionTexts()
{
    QFETCH(int, id);
    QFETCH(bool, inCommsWindow);
    QFETCH(QString, text);
    // A null provider is passed in every row, which is why no row can show the active text.
    QCOMPARE(MenuActionStore::coreActionText(id, nullptr, inCommsWindow), text);
}

void TestMenuActionStore::namesFromOutside_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    // The two-unit character shows that the length limit counts characters, not UTF-16 units.
    const QString pair = QString::fromUtf8("\xF0\x9F\x98\x80"); // one character, two UTF-16 units
    QTest::newRow("plain") << "Bob"
                           << "Bob";
    // The ampersand is doubled so the menu shows it instead of taking it as a mnemonic.
    QTest::newRow("ampersand is no mnemonic") << "Tom & Jerry"
                                              << "Tom && Jerry";
    QTest::newRow("markup stays text") << "<b>Bob</b>"
                                       << "<b>Bob</b>";
    // Each control character becomes one space: a, newline, b, tab, c, bell gives "a b c ".
    QTest::newRow("control characters") << QStringLiteral("a\nb\tc") + QChar(0x07) << "a b c ";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("exactly 60") << QString(60, 'x') << QString(60, 'x');
    // Beyond 60 characters the first 60 are kept and "..." is appended.
    QTest::newRow("10,000 characters") << QString(10000, 'x') << QString(60, 'x') + "...";
    // 59 x plus two pairs is 61 characters; the first pair is the 60th, so it stays whole (61
    // UTF-16 units) before the "...".
    QTest::newRow("pairs are not split") << QString(59, 'x') + pair + pair << QString(59, 'x') + pair + "...";
    // An unpaired high surrogate is replaced by U+FFFD, and the rest is kept.
    QTest::newRow("lone half of a pair") << QString(QChar(0xD83D)) + "x" << QString(QChar::ReplacementCharacter) + "x";
}

void TestMenuActionStore::namesFromOutside()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    QCOMPARE(MenuActionStore::menuSafeName(name), shown);
}

void TestMenuActionStore::translationWithoutPlaceholder_data()
{
    // A translation of "&Exit %1" is used only if it has %1 and no other placeholder; otherwise
    // the source text is filled in and one log line names it.
    QTest::addColumn<QString>("translation");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("logged");
    QTest::newRow("good translation") << "Beenden %1"
                                      << "Beenden Tavo" << false;
    QTest::newRow("no %1") << "Beenden"
                           << "&Exit Tavo" << true;
    QTest::newRow("%2 as well") << "%1 %2"
                                << "&Exit Tavo" << true;
}

void TestMenuActionStore::translationWithoutPlaceholder()
{
    QFETCH(QString, translation);
    QFETCH(QString, shown);
    QFETCH(bool, logged);
    // The application name is saved and restored, so later tests see the original.
    const QString name = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(QStringLiteral("Tavo"));
    // Translates only "&Exit %1", the source text getText looks up for EQuit.
    OneTextTranslator translator(QStringLiteral("&Exit %1"), translation);
    QCoreApplication::installTranslator(&translator);
    TestSupport::LogCapture log;
    // Translator and name are reset before the compares, since a failing QCOMPARE returns at once
    // and would otherwise leave them installed.
    const QString got = MenuActionStore::getText(ActionId::EQuit);
    QCoreApplication::removeTranslator(&translator);
    QCoreApplication::setApplicationName(name);
    QCOMPARE(got, shown);
    // Counts only the lines that name the source text, so other log output does not affect the
    // check.
    const int lines = log.count(
        [](const TestSupport::LogCapture::Record& r) { return r.message.contains(QStringLiteral("&Exit %1")); });
    QCOMPARE(lines, logged ? 1 : 0);
}

// The moc include below is needed because the Q_OBJECT test class is declared in this .cpp file.
QTEST_MAIN(TestMenuActionStore)
#include "tst_menu_action_store.moc"
