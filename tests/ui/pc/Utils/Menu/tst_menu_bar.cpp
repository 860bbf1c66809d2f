// The login window's menu description, the text-field command go-between and
// the vote aggregation behind menu entries.

#include "Utils/Menu/aggregation_enabler.h"
#include "Utils/Menu/keyboard_shortcuts.h"
#include "Utils/Menu/menu_bar.h"
#include "Utils/Menu/menu_bar_handler.h"
#include "Utils/Menu/menu_bar_layout.h"
#include "Utils/Menu/text_field_actions_handler.h"

#include <Hyl/Core/Logging/ApacheLogger.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QQuickItem>
#include <QSignalSpy>
#include <QMenu>
#include <QTranslator>
#include <QtTest>

#include "log_capture.h"

using namespace Utils;
using namespace Utils::MenuBar;
using Hyl::Core::Logging::ApacheLogger;
using Hyl::Core::Logging::Record;

class TestMenuBar : public QObject
{
    Q_OBJECT

private slots:
    void enumNames();
    void loginLayout();
    void loginLayoutWithoutShortcuts();
    void mainWindowFileMenu();
    void invalidContextIsEmpty();
    void actionItemsFlatten();

    void focusMovesBetweenFields();
    void readOnlyField();
    void contextMenuActions_data();
    void contextMenuActions();
    void selectedTextWrittenOnce();
    void nullContextClearsSilently();

    void storeWithoutWidgetParentFollowsTheLanguage_data();
    void storeWithoutWidgetParentFollowsTheLanguage();

    void requireAllVotes();
    void anyVoteForMenus();
    void destroyedVoterStopsCounting();
    void voterForQml();
    void chainedEnablers();
};

void TestMenuBar::enumNames()
{
    QCOMPARE(enumToString(Context::ESelectedContactsActions), QStringLiteral("Context::ESelectedContactsActions"));
    QCOMPARE(enumToString(static_cast<ActionId::Value>(36)), QStringLiteral("ActionId::"));
    QVERIFY(isValidValue<MenuId>(58));
    QVERIFY(isValidValue<MenuId>(87));
    QVERIFY(!isValidValue<MenuId>(88));
    QCOMPARE(int(ActionId::ESignIn), 90);
    QCOMPARE(int(ActionId::ECancelSignIn), 91);
    // Exactly one of the six enums knows each value of the run.
    for (int v = 35; v <= 173; ++v) {
        const int n = isValidValue<Context>(v) + isValidValue<ItemType>(v) + isValidValue<MenuId>(v)
                      + isValidValue<ActionId>(v) + isValidValue<ActionGroupId>(v) + isValidValue<TextId>(v);
        QCOMPARE(n, 1);
    }
    QCOMPARE(idToString(90), QStringLiteral("ActionId::ESignIn"));
    QCOMPARE(idToString(34), QString());
}

void TestMenuBar::loginLayout()
{
    const MenuBarLayout layout(Context::ELoginWindow, true);
    const QList<MenuBarLayoutItem>& menus = layout.getSubItems();
    QCOMPARE(menus.size(), 4);
    QCOMPARE(menus.at(0).getId(), int(MenuId::EFileOrAppName));
    QCOMPARE(menus.at(1).getId(), int(MenuId::EEdit));
    QCOMPARE(menus.at(2).getId(), int(MenuId::EWindow));
    QCOMPARE(menus.at(3).getId(), int(MenuId::EHelp));

    const QList<MenuBarLayoutItem>& file = menus.at(0).getSubItems();
    QCOMPARE(file.size(), 7);
    QCOMPARE(file.at(0).getType(), ItemType::EProviderAction);
    QCOMPARE(file.at(0).getId(), 0);
    QCOMPARE(file.at(1).getType(), ItemType::ESeparator);
    QCOMPARE(file.at(1).getId(), MenuBarLayoutItem::SeparatorId);
    QCOMPARE(file.at(2).getId(), 1);
    QCOMPARE(file.at(2).getKeySequence(), KeyboardShortcuts::getShortcut(KeyboardShortcuts::sPreferences));
    QCOMPARE(file.at(3).getType(), ItemType::ESeparator);
    QCOMPARE(file.at(4).getType(), ItemType::EMenuBarAction);
    QCOMPARE(file.at(4).getId(), int(ActionId::ESignIn));
    QVERIFY(file.at(4).getKeySequence().isEmpty());
    QCOMPARE(file.at(5).getId(), int(ActionId::ECancelSignIn));
    QCOMPARE(file.at(6).getId(), int(ActionId::EQuit));
    QCOMPARE(file.at(6).getKeySequence(), QKeySequence(Qt::CTRL + Qt::Key_Q));

    QCOMPARE(menus.at(1).getSubItems().size(), 4);
    const QList<MenuBarLayoutItem>& window = menus.at(2).getSubItems();
    QCOMPARE(window.size(), 2);
    QCOMPARE(window.at(0).getType(), ItemType::ESeparator);
    QCOMPARE(window.at(1).getType(), ItemType::ESeparator);
    // Help, then About.
    QCOMPARE(menus.at(3).getSubItems().size(), 3);
    QCOMPARE(menus.at(3).getSubItems().at(0).getId(), 16);
    QCOMPARE(menus.at(3).getSubItems().at(1).getType(), ItemType::ESeparator);
    QCOMPARE(menus.at(3).getSubItems().at(2).getId(), 0);
}

void TestMenuBar::loginLayoutWithoutShortcuts()
{
    const MenuBarLayout layout(Context::ELoginWindow, false);
    const MenuBarLayoutItem quit = layout.getSubItems().at(0).getSubItems().at(6);
    QCOMPARE(quit.getId(), int(ActionId::EQuit));
    QVERIFY(!quit.withShortcut());
    QVERIFY(quit.getKeySequence().isEmpty());
    // Top-level menus and separators keep the flag.
    QVERIFY(layout.getSubItems().at(0).withShortcut());
    QVERIFY(layout.getSubItems().at(0).getSubItems().at(1).withShortcut());
}

void TestMenuBar::mainWindowFileMenu()
{
    const MenuBarLayout layout(Context::EMainWindow, true);
    QCOMPARE(layout.getSubItems().size(), 7);
    const QList<MenuBarLayoutItem>& file = layout.getSubItems().at(0).getSubItems();
    QCOMPARE(file.size(), 8);
    QCOMPARE(file.at(6).getId(), int(ActionId::ESignOut));
    QCOMPARE(layout.countItems(ItemType::EMenuBarAction, ActionId::ESignIn), 0);
    QCOMPARE(MenuBarLayout(Context::EProfile, true).countItems(ItemType::EMenu, MenuId::EProfile), 1);
    QCOMPARE(MenuBarLayout(Context::EContactsCommsActions, true).countItems(ItemType::EMenu, MenuId::EProfile), 0);
}

void TestMenuBar::invalidContextIsEmpty()
{
    TestSupport::LogCapture log;
    const MenuBarLayout layout(Context::ECustom, true);
    log.stop();
    QVERIFY(layout.getSubItems().isEmpty());
    QCOMPARE(log.count([](const Record& r) {
        return r.level == ApacheLogger::EError && r.message == QLatin1String("false failed");
    }), 1);
}

void TestMenuBar::actionItemsFlatten()
{
    MenuBarLayout layout(Context::ECustom, true);
    layout.appendItem(MenuBarLayoutItem(ItemType::EText, TextId::ESelectedContactName, true));
    layout.appendItem(MenuBarLayoutItem(ItemType::EMenu, MenuId::EAddToGroup, true));
    MenuBarLayoutItem photo(ItemType::EMenu, MenuId::EProfilePhoto, true);
    photo.appendSubItem(MenuBarLayoutItem(ItemType::EMenuBarAction, ActionId::EChangeProfilePhoto, true));
    photo.appendSubItem(MenuBarLayoutItem(ItemType::EMenuBarAction, ActionId::EClearProfilePhoto, true));
    layout.appendItem(photo);
    layout.appendItem(MenuBarLayoutItem(ItemType::ESeparator, MenuBarLayoutItem::SeparatorId, true));

    const QList<MenuBarLayoutItem> keep = layout.getActionItems(true);
    QCOMPARE(keep.size(), 3);
    QCOMPARE(keep.at(0).getId(), int(MenuId::EAddToGroup));
    QCOMPARE(keep.at(1).getId(), int(ActionId::EChangeProfilePhoto));
    const QList<MenuBarLayoutItem> drop = layout.getActionItems(false);
    QCOMPARE(drop.size(), 3);
    QCOMPARE(drop.at(0).getType(), ItemType::EText);
}

void TestMenuBar::focusMovesBetweenFields()
{
    TextFieldActionsHandler handler(nullptr);
    QQuickItem a;
    QQuickItem b;
    QSignalSpy focus(&handler, &TextFieldActionsHandler::focusChanged);
    QSignalSpy selectAll(&handler, &TextFieldActionsHandler::selectAllEnabled);

    handler.setEnabled(true, &a);
    QVERIFY(handler.checkContext(&a));
    handler.setEnabled(true, &b);
    QVERIFY(handler.checkContext(&b));
    QCOMPARE(focus.count(), 2);
    // A leaves after B came: nothing happens.
    handler.setEnabled(false, &a);
    QVERIFY(handler.checkContext(&b));
    QCOMPARE(focus.count(), 2);
    QCOMPARE(selectAll.last().at(0).toBool(), true);
    handler.setEnabled(false, &b);
    QVERIFY(!handler.checkContext(&b));
    QCOMPARE(selectAll.last().at(0).toBool(), false);
    QVERIFY(!handler.checkContext(nullptr));
}

void TestMenuBar::readOnlyField()
{
    QApplication::clipboard()->setText(QStringLiteral("clip"));
    TextFieldActionsHandler handler(nullptr);
    QQuickItem field;
    field.setProperty("readOnly", true);
    handler.setEnabled(true, &field);
    handler.setSelectedText(QStringLiteral("abc"));
    QVERIFY(handler.canCopy());
    QVERIFY(!handler.canCut());
    QVERIFY(!handler.canPaste());
    field.setProperty("readOnly", false);
    QVERIFY(handler.canCut());
    QVERIFY(handler.canPaste());
}

void TestMenuBar::contextMenuActions_data()
{
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("selection");
    QTest::addColumn<bool>("password");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<bool>("cutCopyEnabled");

    QTest::newRow("nothing") << QString() << QString() << false << QStringList{QString(), "Select All"} << false;
    QTest::newRow("selection") << QString() << "abc" << false << QStringList{"Cut", "Copy", QString(), "Select All"}
                               << true;
    QTest::newRow("password") << "x" << "abc" << true
                              << QStringList{"Cut", "Copy", "Paste", QString(), "Select All"} << false;
    QTest::newRow("clipboard") << "x" << QString() << false << QStringList{"Paste", QString(), "Select All"} << false;
}

void TestMenuBar::contextMenuActions()
{
    QFETCH(QString, clipboard);
    QFETCH(QString, selection);
    QFETCH(bool, password);
    QFETCH(QStringList, texts);
    QFETCH(bool, cutCopyEnabled);

    QApplication::clipboard()->setText(clipboard);
    TextFieldActionsHandler handler(nullptr);
    QQuickItem field;
    handler.setEnabled(true, &field);
    handler.setSelectedText(selection);

    QObject owner;
    const QList<QAction*> actions = handler.createContextMenuActions(&owner, password);
    QStringList got;
    for (QAction* a : actions) {
        got << a->text();
        QCOMPARE(a->parent(), &owner);
        if (a->text() == "Cut" || a->text() == "Copy")
            QCOMPARE(a->isEnabled(), cutCopyEnabled);
    }
    QCOMPARE(got, texts);
    QVERIFY(actions.at(texts.indexOf(QString()))->isSeparator());

    QSignalSpy selectAll(&handler, &TextFieldActionsHandler::selectAll);
    actions.last()->trigger();
    QCOMPARE(selectAll.count(), 1);
}

void TestMenuBar::selectedTextWrittenOnce()
{
    TextFieldActionsHandler handler(nullptr);
    QQuickItem field;
    handler.setEnabled(true, &field);
    QSignalSpy changed(&handler, &TextFieldActionsHandler::selectedTextChanged);
    QSignalSpy copy(&handler, &TextFieldActionsHandler::copyEnabled);
    handler.setSelectedText(QStringLiteral("abc"));
    handler.setSelectedText(QStringLiteral("abc"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(copy.count(), 1);
    QCOMPARE(copy.first().at(0).toBool(), true);
    // A new context clears the selection.
    QQuickItem other;
    handler.setEnabled(true, &other);
    QCOMPARE(handler.selectedText(), QString());
}

void TestMenuBar::nullContextClearsSilently()
{
    TextFieldActionsHandler handler(nullptr);
    QQuickItem field;
    handler.setEnabled(true, &field);
    QSignalSpy focus(&handler, &TextFieldActionsHandler::focusChanged);
    handler.setEnabled(true, nullptr);
    QVERIFY(!handler.checkContext(&field));
    QVERIFY(!handler.canSelectAll());
    QCOMPARE(focus.count(), 0);
}

void TestMenuBar::requireAllVotes()
{
    QAction action(nullptr);
    AggregationEnabler enabler(&action, true);
    QVERIFY(action.isEnabled());
    QObject a;
    QObject b;
    enabler.setEnabled(true, &a);
    enabler.setEnabled(false, &b);
    QVERIFY(!action.isEnabled());
    enabler.setEnabled(true, &b);
    QVERIFY(action.isEnabled());
}

void TestMenuBar::anyVoteForMenus()
{
    QObject target;
    AggregationEnabler enabler(&target, false);
    QObject a;
    QObject b;
    enabler.setEnabled(false, &a);
    QVERIFY(!enabler.isEnabled());
    enabler.setEnabled(true, &b);
    QVERIFY(enabler.isEnabled());
    // Visibility needs everyone, whatever the flag.
    enabler.setVisible(true, &a);
    enabler.setVisible(false, &b);
    QVERIFY(!enabler.isVisible());
}

void TestMenuBar::destroyedVoterStopsCounting()
{
    QObject target;
    AggregationEnabler enabler(&target, true);
    QObject a;
    QSignalSpy enabled(&enabler, &AggregationEnabler::enabled);
    QSignalSpy disabled(&enabler, &AggregationEnabler::disabled);
    {
        QObject b;
        enabler.setEnabled(true, &a);
        enabler.setEnabled(false, &b);
        QVERIFY(!enabler.isEnabled());
        // The same vote again changes nothing.
        enabler.setEnabled(false, &b);
        QCOMPARE(disabled.count(), 1);
    }
    QVERIFY(enabler.isEnabled());
    QCOMPARE(enabled.count(), 2);
    QCOMPARE(enabled.last().at(0).toBool(), true);
    QCOMPARE(disabled.last().at(0).toBool(), false);
}

void TestMenuBar::voterForQml()
{
    QAction action(nullptr);
    AggregationEnabler* enabler = new AggregationEnabler(&action, true);
    AggregationVoter* first = new AggregationVoter(enabler);
    AggregationVoter* second = new AggregationVoter(enabler);
    QCOMPARE(first->parent(), enabler);
    QVERIFY(first->setProperty("enabled", false));
    QVERIFY(!action.isEnabled());
    second->setProperty("enabled", false);
    first->setProperty("enabled", true);
    QVERIFY(!action.isEnabled());
    second->setProperty("enabled", true);
    QVERIFY(action.isEnabled());
    second->setProperty("visible", false);
    QVERIFY(!action.isVisible());
    delete second;
    QVERIFY(action.isVisible());
}

void TestMenuBar::chainedEnablers()
{
    QObject t1;
    QObject t2;
    AggregationEnabler e1(&t1, true);
    AggregationEnabler e2(&t2, true);
    e1.aggregate(&e2);
    QVERIFY(e2.isEnabled());
    QObject voter;
    e1.setEnabled(false, &voter);
    QVERIFY(!e2.isEnabled());
    // Into itself: refused and logged.
    TestSupport::LogCapture log;
    e1.aggregate(&e1);
    log.stop();
    QCOMPARE(log.count([](const Record& r) { return r.message.startsWith(QLatin1String("this != ae && ae failed")); }),
             1);
}

namespace {

// Marks every text it translates.
class MarkingTranslator : public QTranslator
{
public:
    bool isEmpty() const override { return false; }
    QString translate(const char*, const char* sourceText, const char* = nullptr, int = -1) const override
    {
        return QStringLiteral("~") + QString::fromUtf8(sourceText);
    }
};

QStringList titles(const QMenu& menu)
{
    QStringList out;
    for (QAction* action : menu.actions())
        if (action->menu())
            out << action->menu()->title();
    return out;
}

} // namespace

// Qt hands the language change to widgets only; a store made for a plain
// object (or for none) hears of it all the same, and one inside a widget
// through that widget.
void TestMenuBar::storeWithoutWidgetParentFollowsTheLanguage_data()
{
    QTest::addColumn<bool>("widgetParent");
    QTest::newRow("plain object") << false;
    QTest::newRow("widget") << true;
}

void TestMenuBar::storeWithoutWidgetParentFollowsTheLanguage()
{
    QFETCH(bool, widgetParent);
    QObject plain;
    QWidget widget;
    QObject* parent = widgetParent ? static_cast<QObject*>(&widget) : &plain;
    auto* handler = new MenuBarHandler(MenuBarLayout(Context::ELoginWindow, true), nullptr, nullptr, parent);
    QMenu menu;
    handler->createActions(&menu);
    QCOMPARE(titles(menu), (QStringList{"&File", "&Edit", "&Window", "&Help"}));

    MarkingTranslator translator;
    QCoreApplication::installTranslator(&translator);
    QTRY_COMPARE(titles(menu), (QStringList{"~&File", "~&Edit", "~&Window", "~&Help"}));
    QCoreApplication::removeTranslator(&translator);
    QTRY_COMPARE(titles(menu), (QStringList{"&File", "&Edit", "&Window", "&Help"}));
    delete handler;
}

QTEST_MAIN(TestMenuBar)
#include "tst_menu_bar.moc"
