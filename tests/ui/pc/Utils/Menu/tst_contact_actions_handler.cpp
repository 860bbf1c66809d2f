// The handlers of the menu sections that act on contacts: the selection's
// text, the binding of the entries to the selected contacts or to a card's
// contact, the store's announcement of the window in use, and what is left
// when a bound contact goes.

#include "Dialogs/message_window.h"
#include "libqml/style/qml_style.h"
#include "Providers/Factory/factory.h"
#include "Providers/menu_action_provider.h"
#include "Utils/Menu/aggregation_enabler.h"
#include "Utils/Menu/Windows/contact_actions_handler.h"
#include "Utils/Menu/menu_bar_handler.h"
#include "Utils/Menu/menu_label.h"

#include "demo_session.h"
#include "log_capture.h"

#include <Vyx/Actions/Action.h>
#include <Vyx/Actions/Provider.h>
#include <Vyx/Actions/SourceComposite.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QtTest>

using Utils::MenuBar::ActionId;
using Utils::MenuBar::Context;
using Utils::MenuBar::ItemType;
using Utils::MenuBar::MenuId;

namespace {

// A name of `count` characters of `c`.
QString repeated(QChar c, int count)
{
    return QString(count, c);
}

// A surrogate pair: one character of two UTF-16 units.
const QString kEmoji = QString::fromUtf8("\xF0\x9F\x98\x80");

// Lists the texts of visible entries in order; separators are dropped, so callers can only check
// membership.
QStringList shownTexts(const QMenu* menu)
{
    QStringList out;
    for (const QAction* action : menu->actions())
        if (action->isVisible() && !action->isSeparator())
            out << action->text();
    return out;
}

} // namespace

class TestContactActionsHandler : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void storeAnnouncesTheWindowInUse();
    void selectionTexts_data();
    void selectionTexts();
    void selectionLabelFollowsTheSelection_data();
    void selectionLabelFollowsTheSelection();
    void hostileNamesStayPlainText_data();
    void hostileNamesStayPlainText();
    void activeCommunicationsSwitchTheEntriesOff();
    void messageWindowLeavesTheBinding();
    void groupMenusOnlyForSavedContacts_data();
    void groupMenusOnlyForSavedContacts();
    void cardSectionsActOnTheCardsContact();
    void boundContactGoneLeavesNothingDangling();

private:
    Vyx::Contacts::IContact* contactNamed(const QString& uiName) const;
    // The main window's Contacts menu over the demo session: the store with
    // the selected contacts' section, and its handler on `m_Selection`.
    void buildSelectionMenu();

    // The signed-in session for the whole run; initTestCase requires it to hold at least three
    // contacts.
    TestSupport::DemoSignIn m_Demo;
    Providers::Factory* m_Factory = nullptr;
    Providers::MenuActionProvider* m_Menus = nullptr;
    QWidget* m_Window = nullptr;
    // Set only by buildSelectionMenu. This pointer, m_Handler and m_Menu are nulled in cleanup
    // after the window is deleted.
    Utils::MenuBarHandler* m_Store = nullptr;
    Utils::SelectionActionsHandler* m_Handler = nullptr;
    // Selection and active-communication sources, made fresh in init for every test and row with
    // m_Window as their constructor argument.
    Vyx::Actions::ContactSourceComposite* m_Selection = nullptr;
    Vyx::Actions::ActiveCommsSourceComposite* m_Active = nullptr;
    QMenu* m_Menu = nullptr;
};

void TestContactActionsHandler::initTestCase()
{
    m_Demo = TestSupport::signInToDemoService(this, QStringLiteral("alice@demo.tavo"));
    QVERIFY(m_Demo.session);
    QVERIFY(m_Demo.session->contactsManager()->contacts().size() >= 3);
    m_Factory = new Providers::Factory(m_Demo.session, m_Demo.session->contactsManager(), nullptr, nullptr,
                                       Utils::WindowContext());
    m_Menus = Providers::MenuActionProvider::create(this);
}

void TestContactActionsHandler::cleanupTestCase()
{
    delete m_Factory;
}

void TestContactActionsHandler::init()
{
    m_Window = new QWidget;
    // Fresh sources per row keep one row's selection or calls from reaching the next.
    m_Selection = new Vyx::Actions::ContactSourceComposite(m_Window);
    m_Active = new Vyx::Actions::ActiveCommsSourceComposite(m_Window);
}

void TestContactActionsHandler::cleanup()
{
    delete m_Window;
    m_Window = nullptr;
    m_Store = nullptr;
    m_Handler = nullptr;
    m_Menu = nullptr;
}

Vyx::Contacts::IContact* TestContactActionsHandler::contactNamed(const QString& uiName) const
{
    // Linear search by display name. Null list entries are skipped, the first match wins when
    // names repeat, and null means no match.
    for (const Vyx::Contacts::ContactPtr& contact : m_Demo.session->contactsManager()->contacts())
        if (contact && contact->getDisplayName() == uiName)
            return contact.data();
    return nullptr;
}

void TestContactActionsHandler::buildSelectionMenu()
{
    // The store of a window with the session's services; its contact
    // sections get their handlers from the store, this one is made here on
    // the test's own selection.
    Utils::MenuBarLayout layout(Context::ESelectedContactsActions, true);
    // The login-window layout gives only the store. The selected contacts' section is put into its
    // own QMenu below.
    m_Store = new Utils::MenuBarHandler(Utils::MenuBarLayout(Context::ELoginWindow, true), m_Demo.session, m_Menus,
                                        m_Factory, nullptr, nullptr, nullptr, m_Window);
    m_Menu = new QMenu(m_Window);
    Utils::MenuBarLayoutItem section(ItemType::ELayout, Context::ESelectedContactsActions, true);
    // Populating the section makes its entries, and the store makes exactly one
    // ContactActionsHandler for it.
    m_Store->populateMenu(m_Menu, section);
    // The store's own handler acts on the store's provider as it is; the
    // test's one follows the test's selection instead.
    const QList<Utils::ContactActionsHandler*> own = m_Store->findChildren<Utils::ContactActionsHandler*>();
    // That handler is deleted, so the section's entries follow m_Selection alone.
    QCOMPARE(own.size(), 1);
    delete own.first();
    m_Handler = new Utils::SelectionActionsHandler(m_Store, layout, m_Store->coreProvider(), m_Factory, m_Selection,
                                                   m_Active, m_Store);
    // No window is announced first, then m_Selection is attached, so the handler starts bound to
    // the test's selection.
    m_Handler->onWindowChanged(nullptr);
    m_Handler->onSourceChanged(m_Selection);
}

void TestContactActionsHandler::storeAnnouncesTheWindowInUse()
{
    // Built with the short constructor and no session: only its window announcements are under
    // test.
    auto* store
        = new Utils::MenuBarHandler(Utils::MenuBarLayout(Context::ELoginWindow, true), nullptr, nullptr, m_Window);
    QList<const QWidget*> changed;
    connect(store, &Utils::MenuBarHandler::windowChanged, this,
            [&changed](const QWidget* window) { changed << window; });
    QWidget other;
    store->setWindow(m_Window);
    QCOMPARE(changed, (QList<const QWidget*>{m_Window}));
    // The same window again is no change.
    store->setWindow(m_Window);
    QCOMPARE(changed.count(), 1);
    store->setWindow(&other);
    QCOMPARE(changed, (QList<const QWidget*>{m_Window, &other}));
}

void TestContactActionsHandler::selectionTexts_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << QStringList() << QStringLiteral("No contact(s) selected");
    QTest::newRow("one") << QStringList{QStringLiteral("Ann")} << QStringLiteral("Ann");
    QTest::newRow("two") << QStringList{QStringLiteral("Ann"), QStringLiteral("Bo")} << QStringLiteral("Ann and Bo");
    QTest::newRow("three") << QStringList{QStringLiteral("Ann"), QStringLiteral("Bo"), QStringLiteral("Cy")}
                           << QStringLiteral("Ann and 2 others");
    // 80 characters is the longest name kept whole. The 100- and 10000-character names become
    // their first 79 characters plus "...".
    QTest::newRow("one of 80 kept") << QStringList{repeated('a', 80)} << repeated('a', 80);
    QTest::newRow("one of 100 cut") << QStringList{repeated('a', 100)} << repeated('a', 79) + QStringLiteral("...");
    QTest::newRow("one of 10000 cut") << QStringList{repeated('z', 10000)} << repeated('z', 79) + QStringLiteral("...");
    // 78 letters and a pair: the pair is the 79th character and stays whole.
    QTest::newRow("pair as 79th kept whole") << QStringList{repeated('a', 78) + kEmoji + repeated('b', 30)}
                                             << repeated('a', 78) + kEmoji + QStringLiteral("...");
    // 79 letters then a pair: the cut falls before the pair, not inside it.
    QTest::newRow("pair after the cut") << QStringList{repeated('a', 79) + kEmoji + kEmoji}
                                        << repeated('a', 79) + QStringLiteral("...");
    // 80 pairs are 160 UTF-16 units but only 80 characters, so nothing is cut.
    QTest::newRow("pairs count as one") << QStringList{QString(kEmoji).repeated(80)} << QString(kEmoji).repeated(80);
    // 70 + 2 = 72 characters fit within the 80 shared by two names, so both stay whole. In the
    // next row, 60 + 60 = 120 does not fit, so each name is cut to 39 characters plus "...".
    QTest::newRow("two long share 80") << QStringList{repeated('a', 70), QStringLiteral("Bo")}
                                       << repeated('a', 70) + QStringLiteral(" and Bo");
    QTest::newRow("two both long keep 40 each")
        << QStringList{repeated('a', 60), repeated('b', 60)}
        << repeated('a', 39) + QStringLiteral("... and ") + repeated('b', 39) + QStringLiteral("...");
    QTest::newRow("three long first cut") << QStringList{repeated('a', 90), QStringLiteral("Bo"), QStringLiteral("Cy")}
                                          << repeated('a', 79) + QStringLiteral("... and 2 others");
}

void TestContactActionsHandler::selectionTexts()
{
    QFETCH(QStringList, names);
    QFETCH(QString, text);
    // selectionText is static, so the rules are checked without a menu or a session.
    QCOMPARE(Utils::SelectionActionsHandler::selectionText(names), text);
}

void TestContactActionsHandler::selectionLabelFollowsTheSelection_data()
{
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("chatShown");
    QTest::addColumn<bool>("deleteContactsShown");
    // With nobody selected, neither Chat nor Delete Contacts shows.
    QTest::newRow("nobody") << QStringList() << QStringLiteral("No contact(s) selected") << false << false;
    QTest::newRow("one") << QStringList{QStringLiteral("Bob Baker")} << QStringLiteral("Bob Baker") << true << true;
    QTest::newRow("two") << QStringList{QStringLiteral("Bob Baker"), QStringLiteral("Carol Chen")}
                         << QStringLiteral("Bob Baker and Carol Chen") << true << true;
}

void TestContactActionsHandler::selectionLabelFollowsTheSelection()
{
    QFETCH(QStringList, selected);
    QFETCH(QString, label);
    QFETCH(bool, chatShown);
    QFETCH(bool, deleteContactsShown);
    buildSelectionMenu();
    QList<Vyx::Contacts::IContact*> contacts;
    for (const QString& name : selected) {
        Vyx::Contacts::IContact* contact = contactNamed(name);
        QVERIFY2(contact, qPrintable(name));
        contacts << contact;
    }
    m_Selection->setContacts(contacts);
    // QTRY allows the handler to take in the new selection after setContacts returns.
    QTRY_COMPARE(m_Handler->selectionAsString(), label);
    Utils::MenuLabel* shown = m_Store->getLabel(Utils::MenuBar::TextId::ESelectedContactName);
    QVERIFY(shown);
    QCOMPARE(shown->text(), label);
    QAction* chat = m_Store->getVyxAction(Vyx::Actions::Action::Chat);
    QVERIFY(chat);
    QCOMPARE(chat->isVisible(), chatShown);
    Vyx::Actions::Action* core = m_Store->coreProvider()->getActionById(Vyx::Actions::Action::Chat);
    // The core Chat action exists only for a selection. Because of short-circuiting, core is
    // dereferenced below only when chatShown is true.
    QCOMPARE(core != nullptr, chatShown);
    // Enabled as the selection's chat is (the contacts' presence decides).
    QCOMPARE(chat->isEnabled(), chatShown && core->isEnabled());
    QAction* deleteContacts = m_Store->getAction(ActionId::EDeleteContacts);
    QVERIFY(deleteContacts);
    QCOMPARE(deleteContacts->isVisible(), deleteContactsShown);
    QCOMPARE(deleteContacts->isEnabled(), deleteContactsShown);
    // The entry is triggered only when enabled, since trigger() on a disabled QAction emits
    // nothing.
    if (chatShown && core->isEnabled()) {
        // The entry runs the core action of the selection, once.
        QSignalSpy ran(core, &Vyx::Actions::Action::triggered);
        chat->trigger();
        QCOMPARE(ran.count(), 1);
    }
}

void TestContactActionsHandler::hostileNamesStayPlainText_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("label");
    // Markup stays literal text. A single "&" is doubled so Qt shows it rather than treating it as
    // a mnemonic. A line break becomes a space, and an empty or blank name gets the fallback.
    QTest::newRow("markup") << QStringLiteral("<b>Bo</b>") << QStringLiteral("<b>Bo</b>");
    QTest::newRow("ampersand") << QStringLiteral("Tom & Jerry") << QStringLiteral("Tom && Jerry");
    QTest::newRow("right to left") << QString::fromUtf8("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D")
                                   << QString::fromUtf8("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D");
    QTest::newRow("line break") << QStringLiteral("Bo\nEvil") << QStringLiteral("Bo Evil");
    QTest::newRow("10000 characters") << repeated('x', 10000) << repeated('x', 79) + QStringLiteral("...");
    // No name at all: the fallback name.
    QTest::newRow("empty") << QString() << QStringLiteral("Unknown");
    QTest::newRow("blanks") << QStringLiteral("   ") << QStringLiteral("Unknown");
}

void TestContactActionsHandler::hostileNamesStayPlainText()
{
    QFETCH(QString, name);
    QFETCH(QString, label);
    buildSelectionMenu();
    // A contact of the service's directory whose name came from outside.
    auto* stranger = new Vyx::Contacts::IContact(-1, m_Window);
    stranger->setTemporary(true);
    stranger->setDisplayName(name);
    m_Selection->setContacts({stranger});
    Utils::MenuLabel* shown = m_Store->getLabel(Utils::MenuBar::TextId::ESelectedContactName);
    QVERIFY(shown);
    QTRY_COMPARE(shown->text(), label);
}

void TestContactActionsHandler::activeCommunicationsSwitchTheEntriesOff()
{
    buildSelectionMenu();
    m_Selection->setContacts({contactNamed(QStringLiteral("Bob Baker"))});
    QAction* chat = m_Store->getVyxAction(Vyx::Actions::Action::Chat);
    QVERIFY(chat);
    QTRY_VERIFY(chat->isVisible());
    // A communication selected in the main window: the contact entries go.
    m_Demo.session->commsSessionController()->createCall(QStringLiteral("sip:carol@demo.tavo"), false);
    m_Demo.service->scheduler()->runUntilIdle();
    QVERIFY(!m_Demo.session->commsSessionController()->getSessions().isEmpty());
    m_Active->setCommunicationSessions({m_Demo.session->commsSessionController()->getSessions().constFirst()});
    QTRY_VERIFY(!chat->isVisible());
    QVERIFY(!chat->isEnabled());
    // An empty list of active communications brings them back.
    m_Active->setCommunicationSessions({});
    QTRY_VERIFY(chat->isVisible());
    // Every call is ended and the scheduler drained, so later tests start with no running session.
    for (Vyx::Controllers::CommunicationSession* session : m_Demo.session->commsSessionController()->getSessions())
        session->endCall();
    m_Demo.service->scheduler()->runUntilIdle();
}

void TestContactActionsHandler::messageWindowLeavesTheBinding()
{
    buildSelectionMenu();
    m_Selection->setContacts({contactNamed(QStringLiteral("Bob Baker"))});
    QTRY_COMPARE(m_Handler->selectionAsString(), QStringLiteral("Bob Baker"));
    Dialogs::MessageWindow message(Utils::WindowContext(), QStringLiteral("Title"), QStringLiteral("Text"), false, 0,
                                   QDialogButtonBox::Ok, false, false, false);
    // A message window in use keeps the current binding.
    m_Handler->onWindowChanged(&message);
    QCOMPARE(m_Handler->selectionAsString(), QStringLiteral("Bob Baker"));
    // Any other window has no contacts to act on.
    QWidget plain;
    m_Handler->onWindowChanged(&plain);
    QTRY_COMPARE(m_Handler->selectionAsString(), QStringLiteral("No contact(s) selected"));
}

void TestContactActionsHandler::groupMenusOnlyForSavedContacts_data()
{
    QTest::addColumn<bool>("saved");
    QTest::newRow("saved contact") << true;
    QTest::newRow("directory contact") << false;
}

void TestContactActionsHandler::groupMenusOnlyForSavedContacts()
{
    QFETCH(bool, saved);
    buildSelectionMenu();
    Vyx::Contacts::IContact* contact = contactNamed(QStringLiteral("Bob Baker"));
    if (!saved) {
        // The directory contact is a temporary one with id -1.
        contact = new Vyx::Contacts::IContact(-1, m_Window);
        contact->setTemporary(true);
        contact->setDisplayName(QStringLiteral("Stranger"));
    }
    m_Selection->setContacts({contact});
    QMenu* add = m_Store->getMenu(MenuId::EAddToGroup);
    QVERIFY(add);
    // Add to Group shows only for a saved contact; QTRY waits for the selection change to reach
    // the menu.
    QTRY_COMPARE(add->menuAction()->isVisible(), saved);
}

void TestContactActionsHandler::cardSectionsActOnTheCardsContact()
{
    // A contact card's store: its Contact menu's sections act on the
    // contact the card shows (the source of the store's provider).
    Vyx::Contacts::IContact* carol = contactNamed(QStringLiteral("Carol Chen"));
    QVERIFY(carol);
    auto* store = new Utils::MenuBarHandler(Utils::MenuBarLayout(Context::EContactCard, true), m_Demo.session, m_Menus,
                                            m_Factory, nullptr, nullptr, nullptr, m_Window);
    // The card's contact is made the provider's action source before the bar is built.
    store->coreProvider()->setActionSource(carol);
    QMenuBar* bar = store->createMenuBar();
    QVERIFY(bar);
    QMenu* contactMenu = store->getMenu(MenuId::EContact);
    QVERIFY(contactMenu);
    Utils::MenuLabel* shown = store->getLabel(Utils::MenuBar::TextId::ESelectedContactName);
    QVERIFY(shown);
    QTRY_COMPARE(shown->text(), QStringLiteral("Carol Chen"));
    QAction* chat = store->getVyxAction(Vyx::Actions::Action::Chat);
    QVERIFY(chat);
    QTRY_VERIFY(chat->isVisible());
    // Chat must be among the visible entries of the Contact menu itself, not only exist in the
    // store.
    QVERIFY(shownTexts(contactMenu).contains(chat->text()));
}

void TestContactActionsHandler::boundContactGoneLeavesNothingDangling()
{
    buildSelectionMenu();
    // Created with no parent, so the test can delete it while it is bound.
    auto* stranger = new Vyx::Contacts::IContact(-1, nullptr);
    stranger->setTemporary(true);
    stranger->setDisplayName(QStringLiteral("Passing"));
    // With a SIP address, the Chat entry is expected to show for this contact.
    stranger->setProperty(Vyx::Contacts::Properties::Sip, QStringLiteral("sip:passing@demo.tavo"));
    m_Selection->setContacts({stranger});
    QTRY_COMPARE(m_Handler->selectionAsString(), QStringLiteral("Passing"));
    QAction* chat = m_Store->getVyxAction(Vyx::Actions::Action::Chat);
    QVERIFY(chat);
    QTRY_VERIFY(chat->isVisible());
    // Deleting the bound contact must unbind it and hide its entries.
    delete stranger;
    QTRY_COMPARE(m_Handler->selectionAsString(), QStringLiteral("No contact(s) selected"));
    QTRY_VERIFY(!chat->isVisible());
    // Pressing what is left does nothing and breaks nothing.
    QSignalSpy ran(m_Store->coreProvider(), &Vyx::Actions::Provider::actionTriggered);
    chat->trigger();
    QCOMPARE(ran.count(), 0);
    QVERIFY(!chat->isEnabled());
    // The handler keeps no reference to the deleted contact.
    QVERIFY(m_Handler->followedContacts().isEmpty());
}

QTEST_MAIN(TestContactActionsHandler)
#include "tst_contact_actions_handler.moc"
