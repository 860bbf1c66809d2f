/*
 * Checks how ActionsHelper turns a provider's core actions into texts, QActions and menus, and how
 * it builds the commands for a contact group. FixedSource stands in for a provider's source and
 * offers a fixed list of ids of a chosen source type. GroupCommandReceiver records the group id
 * each Edit or Remove action carries, and MovableGroup records the moves it is asked for. The two
 * texts helpers flatten a menu or an action list into strings with - for separators, so that whole
 * layouts can be compared at once. Contact values are also checked for cleaning and cutting before
 * they appear in a menu.
 */
#include "Utils/actions_helper.h"

#include <Vyx/Actions/Action.h>
#include <Vyx/Actions/Provider.h>
#include <Vyx/Actions/ActionData.h>
#include <Vyx/Actions/Source.h>
#include <Vyx/Backend/Envelope.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Contacts/IGroup.h>

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

namespace {

// A source that offers a fixed list of actions.
class FixedSource : public Vyx::Actions::Source
{
    Q_OBJECT

public:
    // The type defaults to ContactSource; the menu tests pass ContactComposite, while the text
    // test keeps the default, which it treats as no communication.
    explicit FixedSource(QList<Vyx::Actions::Action::Id> ids, int type = ContactSource)
        : m_Ids(std::move(ids))
        , m_Type(type)
    {}
    // The ids are returned as given, so the offered set is exactly what each test lists.
    QList<Vyx::Actions::Action::Id> getActions() const override { return m_Ids; }
    int getSourceType() const override { return m_Type; }

private:
    QList<Vyx::Actions::Action::Id> m_Ids;
    int m_Type;
};

// What receives the group commands (the session's factory in the program).
class GroupCommandReceiver : public QObject
{
    Q_OBJECT

public:
    QList<int> edited;
    QList<int> removed;

public slots:
    // Edit and Remove actions carry their group id in data(). These slots read it back through
    // sender(), so they must only be reached from a QAction's signal.
    void editGroupTriggered() { edited << qobject_cast<QAction*>(sender())->data().toInt(); }
    void removeGroupTriggered() { removed << qobject_cast<QAction*>(sender())->data().toInt(); }
};

// A group that records the moves it asks of the service.
class MovableGroup : public Vyx::Contacts::IGroup
{
    Q_OBJECT

public:
    MovableGroup(int id, const QString& name)
        : IGroup(id, name)
    {
        // The move index is mapped through the list below, 0 to first up to 3 to last; any other
        // value is recorded as ?, so a bad index shows up in the comparison.
        connect(this, &IGroup::moveRequested, this, [this](int move) {
            static const QStringList names{QStringLiteral("first"), QStringLiteral("up"), QStringLiteral("down"),
                                           QStringLiteral("last")};
            moves << names.value(move, QStringLiteral("?"));
        });
    }
    QStringList moves;
};

// Reduces a menu to its entry texts, with - for each separator, so a whole layout, separators
// included, compares as one list.
QStringList texts(const QMenu* menu)
{
    QStringList out;
    for (const QAction* action : menu->actions())
        out << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return out;
}

// The same reduction for a plain action list, the form createGroupActions returns.
QStringList texts(const QList<QAction*>& actions)
{
    QStringList out;
    for (const QAction* action : actions)
        out << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return out;
}

using Ids = QList<Vyx::Actions::Action::Id>;

} // namespace

class TestActionsHelper : public QObject
{
    Q_OBJECT

private slots:
    void text_data();
    void text();
    void createdActionFollowsTheCoreAction();
    void noActionForWhatIsNotOffered();
    void menuPerContext_data();
    void menuPerContext();
    void anchorAndPosition();
    void actionById();
    void subActionText_data();
    void subActionText();
    void subActionValueFromOutside_data();
    void subActionValueFromOutside();
    void groupCommands_data();
    void groupCommands();
    void groupCommandsRun();
    void groupMenu();
};

void TestActionsHelper::text_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("add");
    QTest::addColumn<QString>("text");
    QTest::newRow("answer") << 1 << false << QStringLiteral("Answer Call");
    QTest::newRow("answer from phone") << 2 << false << QStringLiteral("Answer Call from Phone");
    QTest::newRow("chat") << 3 << false << QStringLiteral("Chat");
    QTest::newRow("add chat") << 3 << true << QStringLiteral("Add Chat");
    QTest::newRow("call") << 4 << false << QStringLiteral("Call");
    QTest::newRow("add call") << 4 << true << QStringLiteral("Add Call");
    QTest::newRow("add call from phone") << 5 << true << QStringLiteral("Add Call from Phone");
    QTest::newRow("add video") << 6 << true << QStringLiteral("Add Video");
    QTest::newRow("share, add flag has no own text") << 7 << true << QStringLiteral("Start Sharing");
    QTest::newRow("email") << 11 << false << QStringLiteral("Email");
    QTest::newRow("copy phone number") << 12 << false << QStringLiteral("Copy Phone Number");
    QTest::newRow("favourite") << 13 << false << QStringLiteral("Set as Favorite");
    QTest::newRow("unfavourite") << 14 << false << QStringLiteral("Remove from Favorites");
    QTest::newRow("delete") << 20 << true << QStringLiteral("Delete Contact");
    QTest::newRow("end all chats") << 27 << false << QStringLiteral("End All Chats");
    QTest::newRow("conference") << 28 << false << QStringLiteral("Conference");
    // These ids, inside and outside the range, have no text, and the helper must return an empty
    // string for them rather than a placeholder.
    for (int id : {0, 10, 21, 22, 23, 24, 25, 30, 33, 1000, -5})
        QTest::newRow(qPrintable(QStringLiteral("no text %1").arg(id))) << id << false << QString();
}

void TestActionsHelper::text()
{
    QFETCH(int, id);
    QFETCH(bool, add);
    QFETCH(QString, text);
    // The null provider is checked first. Then a provider offering only chat, from a source that
    // is no communication, must report no id as active and give the same idle or add text.
    QCOMPARE(Utils::ActionsHelper::getActionText(id, nullptr, add), text);
    Vyx::Actions::Provider provider;
    FixedSource source({Vyx::Actions::Action::Chat});
    provider.setActionSource(&source);
    // A source that is no communication: nothing is active.
    QVERIFY(!Utils::ActionsHelper::isActionActive(id, &provider));
    QCOMPARE(Utils::ActionsHelper::getActionText(id, &provider, add), text);
}

void TestActionsHelper::createdActionFollowsTheCoreAction()
{
    Vyx::Actions::Provider provider;
    FixedSource source({Vyx::Actions::Action::Chat, Vyx::Actions::Action::Call});
    provider.setActionSource(&source);
    Vyx::Actions::Action* call = provider.getActionById(Vyx::Actions::Action::Call);
    QVERIFY(call);
    Utils::ActionsHelper helper(nullptr, nullptr);
    QObject parent;

    // Context 2, the contact context of the menu rows, gives the plain text; ActiveCommsContext
    // makes the same core action read Add Call.
    QAction* plain = helper.createAction(call, &provider, &parent, 2);
    QVERIFY(plain);
    QCOMPARE(plain->parent(), &parent);
    QCOMPARE(plain->text(), QStringLiteral("Call"));
    QAction* adding = helper.createAction(call, &provider, &parent, Utils::ActionsHelper::ActiveCommsContext);
    QVERIFY(adding);
    QCOMPARE(adding->text(), QStringLiteral("Add Call"));

    // Triggering the QAction must reach the provider exactly once; a count of two would mean the
    // action was connected twice.
    QSignalSpy triggered(&provider, &Vyx::Actions::Provider::actionTriggered);
    plain->trigger();
    QCOMPARE(triggered.count(), 1);

    // Disabling the core action both greys and hides the created one; re-enabling is checked only
    // for the enabled state.
    call->setEnabled(false);
    QVERIFY(!plain->isEnabled());
    QVERIFY(!plain->isVisible());
    call->setEnabled(true);
    QVERIFY(plain->isEnabled());
}

void TestActionsHelper::noActionForWhatIsNotOffered()
{
    Vyx::Actions::Provider provider;
    FixedSource source({Vyx::Actions::Action::Chat});
    provider.setActionSource(&source);
    Vyx::Actions::Action* chat = provider.getActionById(Vyx::Actions::Action::Chat);
    QVERIFY(chat);
    Utils::ActionsHelper helper(nullptr, nullptr);
    QObject parent;

    // createAction returns null for a null action, for an action this provider does not offer and
    // for a disabled one; the last check shows none of these left a QAction under the parent.
    QCOMPARE(helper.createAction(nullptr, &provider, &parent, 2), nullptr);

    // An action of another provider that this one does not offer.
    Vyx::Actions::Provider other;
    FixedSource otherSource({Vyx::Actions::Action::Email});
    other.setActionSource(&otherSource);
    QCOMPARE(helper.createAction(other.getActionById(Vyx::Actions::Action::Email), &provider, &parent, 2), nullptr);

    chat->setEnabled(false);
    QCOMPARE(helper.createAction(chat, &provider, &parent, 2), nullptr);
    QVERIFY(parent.findChildren<QAction*>().isEmpty());
}

void TestActionsHelper::menuPerContext_data()
{
    using A = Vyx::Actions::Action;
    QTest::addColumn<Ids>("offered");
    QTest::addColumn<int>("context");
    QTest::addColumn<QStringList>("menu");
    const Ids all{A::AnswerCall,   A::AnswerCallFromPhone, A::Chat,        A::Call,      A::Email,
                  A::CopyProperty, A::SetFavorite,         A::ViewProfile, A::AddContact};
    // In the contact context the menu keeps the communications and Email, then a separator, then
    // the contact entries; the two answers and Copy Phone Number are dropped although offered.
    QTest::newRow("contact") << all << 2 << QStringList{"Chat",         "Call",       "Email", "-", "Set as Favorite",
                                                        "View Profile", "Add Contact"};
    // Context 4 shows Copy Phone Number but drops Email, Set as Favorite and the answers, with the
    // separator before the copy entry.
    QTest::newRow("history: copy phone number only here")
        << all << 4 << QStringList{"Chat", "Call", "-", "Copy Phone Number", "View Profile", "Add Contact"};
    QTest::newRow("team telephony: answers with separators")
        << all << 8 << QStringList{"Answer Call", "Answer Call from Phone", "-",          "Chat", "Call",
                                   "-",           "View Profile",           "Add Contact"};
    // A separator appears only between groups that have entries: with one answer and one call, a
    // single separator sits between them.
    QTest::newRow("team telephony: answer without the phone's")
        << Ids{A::AnswerCall, A::Call} << 8 << QStringList{"Answer Call", "-", "Call"};
    QTest::newRow("search field: communications only") << all << 32 << QStringList{"Chat", "Call"};
    // Context 16 turns communications into their add forms; VideoCall becomes Add Video.
    QTest::newRow("active communications: add texts")
        << Ids{A::Chat, A::Call, A::VideoCall} << 16 << QStringList{"Add Chat", "Add Call", "Add Video"};
    // With nothing offered the menu is still made, but empty, not null.
    QTest::newRow("nothing offered") << Ids{} << 2 << QStringList{};
}

void TestActionsHelper::menuPerContext()
{
    QFETCH(Ids, offered);
    QFETCH(int, context);
    QFETCH(QStringList, menu);
    Vyx::Actions::Provider provider;
    FixedSource source(offered, Vyx::Actions::Source::ContactComposite);
    provider.setActionSource(&source);
    Utils::ActionsHelper helper(nullptr, nullptr);
    // The menu is created without a parent, so the scoped pointer owns it and deletes it.
    QScopedPointer<QMenu> made(helper.createMenu(&provider, nullptr, context, nullptr));
    QVERIFY(made);
    QCOMPARE(made->parent(), nullptr);
    QCOMPARE(texts(made.data()), menu);
}

void TestActionsHelper::anchorAndPosition()
{
    using A = Vyx::Actions::Action;
    Utils::ActionsHelper helper(nullptr, nullptr);
    QAction anchor(QStringLiteral("Groups"));
    {
        // The anchor goes before View Profile, the separator after it.
        Vyx::Actions::Provider provider;
        FixedSource source({A::Chat, A::Call, A::ViewProfile, A::SetFavorite}, Vyx::Actions::Source::ContactComposite);
        provider.setActionSource(&source);
        int position = -1;
        // The anchor lands after Chat and Call, so position is written as 2.
        QScopedPointer<QMenu> menu(helper.createMenu(&provider, &anchor, 2, &position));
        QCOMPARE(texts(menu.data()), (QStringList{"Chat", "Call", "Groups", "-", "View Profile", "Set as Favorite"}));
        QCOMPARE(position, 2);
    }
    {
        // A contact's menu without View Profile ends with the anchor.
        Vyx::Actions::Provider provider;
        FixedSource source({A::Chat, A::Call});
        provider.setActionSource(&source);
        // Position is preset to 5 and stays 5: when the anchor goes last after a separator, it is
        // not written.
        int position = 5;
        QScopedPointer<QMenu> menu(helper.createMenu(&provider, &anchor, 2, &position));
        QCOMPARE(texts(menu.data()), (QStringList{"Chat", "Call", "-", "Groups"}));
        QCOMPARE(position, 5);
    }
}

void TestActionsHelper::actionById()
{
    Vyx::Actions::Provider provider;
    FixedSource source({Vyx::Actions::Action::Chat});
    provider.setActionSource(&source);
    QObject parent;
    // With true the add text is used. createActionById gives null for an id the provider does not
    // offer and for a null provider.
    QAction* chat = Utils::ActionsHelper::createActionById(Vyx::Actions::Action::Chat, &provider, &parent, true);
    QVERIFY(chat);
    QCOMPARE(chat->parent(), &parent);
    QCOMPARE(chat->text(), QStringLiteral("Add Chat"));
    QSignalSpy triggered(&provider, &Vyx::Actions::Provider::actionTriggered);
    chat->trigger();
    QCOMPARE(triggered.count(), 1);
    QCOMPARE(Utils::ActionsHelper::createActionById(Vyx::Actions::Action::Call, &provider, &parent, false), nullptr);
    QCOMPARE(Utils::ActionsHelper::createActionById(Vyx::Actions::Action::Call, nullptr, &parent, false), nullptr);
}

void TestActionsHelper::subActionText_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("accelerator");
    QTest::addColumn<bool>("withContact");
    QTest::addColumn<QString>("text");
    // Kind 20 shows the Address value set below under the label Work, and kind 21 the value stored
    // under key 21 as Mobile.
    QTest::newRow("work") << 20 << false << true << QStringLiteral("Work: 2001");
    QTest::newRow("mobile") << 21 << false << true << QStringLiteral("Mobile: +1 555 0100");
    QTest::newRow("mobile with accelerator") << 21 << true << true << QStringLiteral("&Mobile: +1 555 0100");
    // A kind with no stored value, or no contact at all, still gives its label and colon with an
    // empty value; the accelerator goes before the label only.
    QTest::newRow("personal") << 22 << true << true << QStringLiteral("&Personal: ");
    QTest::newRow("extension") << 23 << false << false << QStringLiteral("Extension: ");
    // A value from outside: plain text on one line.
    QTest::newRow("conference") << 49 << false << true << QStringLiteral("Conference: <b>bridge</b>");
    // Kind 7 has no label, yet the Title value set below still follows a bare colon.
    QTest::newRow("unknown kind") << 7 << true << true << QStringLiteral(": Engineer");
}

void TestActionsHelper::subActionText()
{
    QFETCH(int, kind);
    QFETCH(bool, accelerator);
    QFETCH(bool, withContact);
    QFETCH(QString, text);
    Vyx::Contacts::IContact contact(7, nullptr);
    contact.setProperty(Vyx::Contacts::Properties::Address, QStringLiteral("2001"));
    contact.setProperty(static_cast<Vyx::Contacts::Properties::Key>(21), QStringLiteral("+1 555 0100"));
    // The markup and trailing newline test that values are shown as plain one-line text: the
    // newline goes and the tags stay literal.
    contact.setProperty(static_cast<Vyx::Contacts::Properties::Key>(49), QStringLiteral("<b>bridge</b>\n"));
    contact.setProperty(Vyx::Contacts::Properties::Title, QStringLiteral("Engineer"));
    const Vyx::Actions::ActionData sub(Vyx::Actions::Action::Call, kind);
    QCOMPARE(Utils::ActionsHelper::getSubActionText(sub, withContact ? &contact : nullptr, accelerator), text);
}

void TestActionsHelper::subActionValueFromOutside_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("text");
    // Values from a contact are cleaned for a menu: & is doubled so it shows literally, and line
    // breaks or control characters inside become single spaces, with a trailing one dropped, as
    // the rows show.
    QTest::newRow("ampersand") << "A&B Ltd"
                               << "Mobile: A&&B Ltd";
    QTest::newRow("line breaks") << "1\n2\r\n3"
                                 << "Mobile: 1 2 3";
    QTest::newRow("control characters") << QStringLiteral("5\x01"
                                                          "5\x1b")
                                        << "Mobile: 5 5";
    QTest::newRow("right-to-left") << QString::fromUtf8("\u05E6\u05D5") << QString::fromUtf8("Mobile: \u05E6\u05D5");
    QTest::newRow("80 characters") << QString(80, QLatin1Char('9')) << "Mobile: " + QString(80, QLatin1Char('9'));
    // An 80-character value is kept whole, while 10,000 characters are cut to the first 79
    // followed by three dots.
    QTest::newRow("10,000 characters") << QString(10000, QLatin1Char('9'))
                                       << "Mobile: " + QString(79, QLatin1Char('9')) + "...";
}

void TestActionsHelper::subActionValueFromOutside()
{
    QFETCH(QString, value);
    QFETCH(QString, text);
    Vyx::Contacts::IContact contact(7, nullptr);
    contact.setProperty(static_cast<Vyx::Contacts::Properties::Key>(21), value);
    const Vyx::Actions::ActionData sub(Vyx::Actions::Action::Call, 21);
    QCOMPARE(Utils::ActionsHelper::getSubActionText(sub, &contact, false), text);
}

void TestActionsHelper::groupCommands_data()
{
    QTest::addColumn<int>("groupId");
    QTest::addColumn<QStringList>("commands");
    // Favorites get no commands. All Contacts and an unknown id get Edit, Remove and a separator
    // but no moves. Groups 11 to 13 are offered only the moves that do not push past an end they
    // already hold.
    QTest::newRow("favorites: none") << int(Vyx::Contacts::IGroup::FavoritesId) << QStringList{};
    QTest::newRow("all contacts: no moves")
        << int(Vyx::Contacts::IGroup::AllContactsId) << QStringList{"Edit <i>x</i>", "Remove <i>x</i>", "-"};
    QTest::newRow("first group") << 11
                                 << QStringList{"Edit <i>x</i>", "Remove <i>x</i>", "-", "Move Down", "Move Last"};
    QTest::newRow("middle group") << 12 << QStringList{"Edit <i>x</i>", "Remove <i>x</i>", "-",        "Move First",
                                                       "Move Up",       "Move Down",       "Move Last"};
    QTest::newRow("last group") << 13 << QStringList{"Edit <i>x</i>", "Remove <i>x</i>", "-", "Move First", "Move Up"};
    QTest::newRow("unknown group") << 99 << QStringList{"Edit <i>x</i>", "Remove <i>x</i>", "-"};
}

namespace {

// A contacts manager with the user's groups 11, 12 and 13.
void addGroups(Vyx::Contacts::Contacts& contacts)
{
    QVariantList groups;
    for (int id : {11, 12, 13})
        groups << QVariantMap{{QStringLiteral("id"), id}, {QStringLiteral("name"), QStringLiteral("g%1").arg(id)}};
    // The groups arrive as a list of id and name maps; their order here is the order that decides
    // First, Up, Down and Last.
    contacts.handleEvent(
        {QStringLiteral("contacts"), QStringLiteral("groups"), QString(), {{QStringLiteral("groups"), groups}}});
}

} // namespace

void TestActionsHelper::groupCommands()
{
    QFETCH(int, groupId);
    QFETCH(QStringList, commands);
    Vyx::Contacts::Contacts contacts;
    addGroups(contacts);
    // The three groups added plus two more held by the manager itself make five.
    QCOMPARE(contacts.groups().size(), 5);
    GroupCommandReceiver factory;
    // The contacts manager supplies group order for the moves; the receiver carries out Edit and
    // Remove.
    Utils::ActionsHelper helper(&contacts, &factory);
    MovableGroup group(groupId, QStringLiteral("<i>x</i>"));
    QObject parent;
    const QList<QAction*> made = helper.createGroupActions(&group, &parent);
    QCOMPARE(texts(made), commands);
    for (QAction* action : made)
        QCOMPARE(action->parent(), &parent);
}

void TestActionsHelper::groupCommandsRun()
{
    Vyx::Contacts::Contacts contacts;
    addGroups(contacts);
    GroupCommandReceiver factory;
    Utils::ActionsHelper helper(&contacts, &factory);
    MovableGroup group(12, QStringLiteral("Team"));
    QObject parent;
    // Triggering each command of the middle group once must reach each target once: Edit and
    // Remove go to the receiver with id 12, and the four moves go to the group in menu order.
    const QList<QAction*> made = helper.createGroupActions(&group, &parent);
    for (QAction* action : made)
        action->trigger();
    QCOMPARE(factory.edited, QList<int>{12});
    QCOMPARE(factory.removed, QList<int>{12});
    QCOMPARE(group.moves, (QStringList{"first", "up", "down", "last"}));

    // Nothing that carries Edit and Remove out: no entries for them; the
    // moves are the group's own (it asks the service).
    Utils::ActionsHelper orphan(&contacts, nullptr);
    Vyx::Contacts::IGroup plain(12, QStringLiteral("Team"));
    // With a null receiver only the four moves remain, with no separator before them, and a null
    // group gives no commands.
    QCOMPARE(texts(orphan.createGroupActions(&plain, &parent)),
             (QStringList{"Move First", "Move Up", "Move Down", "Move Last"}));
    QVERIFY(orphan.createGroupActions(nullptr, &parent).isEmpty());
}

void TestActionsHelper::groupMenu()
{
    Vyx::Contacts::Contacts contacts;
    addGroups(contacts);
    GroupCommandReceiver factory;
    Utils::ActionsHelper helper(&contacts, &factory);
    Vyx::Actions::Provider provider;
    FixedSource source({Vyx::Actions::Action::Chat});
    provider.setActionSource(&source);
    // The group menu here holds only the provider's offered actions; no group commands are added
    // to it.
    QScopedPointer<QMenu> menu(helper.createGroupMenu(&provider));
    QCOMPARE(texts(menu.data()), QStringList{"Chat"});
}

QTEST_MAIN(TestActionsHelper)
#include "tst_actions_helper.moc"
