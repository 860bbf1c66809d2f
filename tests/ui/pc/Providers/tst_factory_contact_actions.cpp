// The session factory's contact actions, confirmations and group commands,
// against alice's session on the embedded service: what each one changes
// on the service, the questions it asks (answered by pressing their
// buttons), and a session that closes while a question is open.

#include "Dialogs/message_window.h"
#include "libqml/style/qml_style.h"
#include "Providers/Factory/factory.h"
#include "Widgets/group_name_input.h"

#include "demo_credentials.h"
#include "log_capture.h"

#include <Vyx/Actions/Provider.h>
#include <Vyx/Actions/SourceComposite.h>
#include <Vyx/Client.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Contacts/IGroup.h>
#include <Vyx/Service/Clock.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Script.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Sessions/Sip/Utils/IServiceHolder.h>
#include <Vyx/Settings.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using Vyx::Actions::Action;
using Vyx::Actions::ActionData;
using Vyx::Contacts::ContactPtr;
using Vyx::Contacts::Contacts;

namespace {

// A selection whose offered actions the test chooses (the contacts'
// sources offer only what fits every one of them).
class OfferingComposite : public Vyx::Actions::ContactSourceComposite
{
public:
    using ContactSourceComposite::ContactSourceComposite;
    // getActions returns this list as it stands, so a test that fills it before calling
    // setActionSource decides which ids the selection reports, whatever its contacts would allow.
    QList<Action::Id> offered;
    QList<Action::Id> getActions() const override { return offered; }
};

// Returns the first visible top-level widget whose objectName matches and that casts to T, or
// nullptr when there is none. Hidden windows are skipped, so a question that was answered and
// hidden, but not yet deleted, no longer counts as open. Tests rely on the nullptr result to
// assert, with QVERIFY(!...), that a question was never asked.
template <typename T>
T* topLevel(const QString& name)
{
    // QApplication::topLevelWidgets lists every window at the moment of the call, so a dialog
    // shown during a trigger is found right after it, without running the event loop.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == name && widget->isVisible())
            if (auto* typed = qobject_cast<T*>(widget))
                return typed;
    }
    return nullptr;
}

// Finds a button in the message window's button box by its visible label. Mnemonic ampersands are
// ignored, so a button labelled "&Yes" matches "Yes". Returns nullptr when no label matches or
// when the matching button is not a QPushButton.
QPushButton* buttonOf(Dialogs::MessageWindow* box, const QString& text)
{
    for (QAbstractButton* button : box->buttonBox()->buttons()) {
        // remove works on the copy that text() returns, so the button's own label keeps its
        // ampersand.
        if (button->text().remove(QLatin1Char('&')) == text)
            return qobject_cast<QPushButton*>(button);
    }
    return nullptr;
}

} // namespace

// Each test function runs against a fresh sign-in as alice on an embedded demo service. init
// builds that sign-in and cleanup takes it down, so no favourites, removals or open windows carry
// over from one row to the next.
class TestFactoryContactActions : public QObject
{
    Q_OBJECT

private slots:
    // Removes both confirmation settings before signing in, so every row starts from "not set"
    // unless it writes a value itself. A failed sign-in fails the row at once.
    void init();
    // Also runs after each row, and again from signIn, so it has to cope with members that are
    // already null.
    void cleanup();

    void shownName_data();
    void shownName();
    void copyPhoneNumber_data();
    void copyPhoneNumber();
    void twoContactsTriggerNothing_data();
    void twoContactsTriggerNothing();
    void favourites();
    void addContactFromATemporaryOne();
    void subscription_data();
    void subscription();
    void deleteContact_data();
    void deleteContact();
    void deleteContactQuestionShowsTheNameAsText_data();
    void deleteContactQuestionShowsTheNameAsText();
    void confirmation_data();
    void confirmation();
    void confirmationOfAnotherIdIsLogged();
    void contactIdsFromAction_data();
    void contactIdsFromAction();
    void groupMembership_data();
    void groupMembership();
    void renameGroup();
    void refusedGroupNameIsShown_data();
    void refusedGroupNameIsShown();
    void removeGroup_data();
    void removeGroup();
    void sessionClosesWhileAQuestionIsOpen_data();
    void sessionClosesWhileAQuestionIsOpen();
    void communicationActionsAreTheControllersOnce_data();
    void communicationActionsAreTheControllersOnce();

private:
    // multipleShares puts configuration key 306, set to true, into the demo data before the
    // service is built.
    bool signIn(bool multipleShares = false);
    // Runs the service scheduler until it has no work left, so queued service work such as
    // removals, subscriptions and group edits is done before a test checks the result.
    void settle() { m_Service->scheduler()->runUntilIdle(); }
    // The pointer comes from the current session, so it is only usable between a successful signIn
    // and the next cleanup.
    Contacts* contacts() const { return m_Session->contactsManager().data(); }
    // Each call builds a new provider, so a test that calls it twice gets two independent
    // providers for the same contact.
    Vyx::Actions::Provider* providerFor(Vyx::Contacts::IContact* contact);

    // A manual clock handed to the service. Time only moves when the test moves it.
    Vyx::Service::ManualClock* m_Clock = nullptr;
    Vyx::Service::Service* m_Service = nullptr;
    Vyx::Client* m_Client = nullptr;
    Vyx::Sessions::SessionManagerBase* m_Session = nullptr;
    // A QPointer, so that after a test deletes the factory itself (to stand for a closing session)
    // cleanup sees null and does not delete it a second time.
    QPointer<Providers::Factory> m_Factory;
};

// Calls cleanup first, so a test that signs in again with other options, such as confirmation,
// replaces the session from init instead of keeping two. Objects are built in dependency order:
// clock, then a service with immediate timing on that clock, then the client on that service. The
// factory is built only after sign-in has succeeded, so m_Factory stays null when false is
// returned.
bool TestFactoryContactActions::signIn(bool multipleShares)
{
    cleanup();
    Vyx::Service::DemoData data = Vyx::Service::DemoData::builtIn();
    if (multipleShares)
        data.configuration.insert(306, true);
    m_Clock = new Vyx::Service::ManualClock(this);
    m_Service = new Vyx::Service::Service(data, Vyx::Service::Timing::immediate(), nullptr, m_Clock);
    m_Client = new Vyx::Client(nullptr, nullptr, QString(), m_Service);
    if (!m_Client->signin(TestSupport::credentialsFor(QStringLiteral("alice@demo.tavo")), nullptr,
                          QStringLiteral("demo.tavo"), nullptr))
        return false;
    // Lets the sign-in's scheduled work run before the session is read and checked for being
    // signed in.
    settle();
    m_Session = m_Client->currentSession();
    if (!m_Session || !m_Session->isSignedIn())
        return false;
    // The factory is given the signed-in session and that session's contacts manager. The
    // remaining arguments are null pointers and a default window context.
    m_Factory
        = new Providers::Factory(m_Session, m_Session->contactsManager(), nullptr, nullptr, Utils::WindowContext());
    return true;
}

// Written as a separate function so that confirmation can call signIn again with multipleShares
// set.
void TestFactoryContactActions::init()
{
    Vyx::Settings settings(Vyx::Settings::User);
    settings.remove(QStringLiteral("settings/confirmations/removeContact"));
    settings.remove(QStringLiteral("settings/confirmations/removeGroup"));
    QVERIFY(signIn());
}

// Teardown runs in reverse dependency order. First the factory, which was built on the session.
// Then every top-level window, so a question left open by one row cannot be found by topLevel in
// the next. Then the client, the service and the clock. m_Session is only cleared, never deleted,
// because it was obtained from the client.
void TestFactoryContactActions::cleanup()
{
    delete m_Factory.data();
    for (QWidget* widget : QApplication::topLevelWidgets())
        widget->close();
    delete m_Client;
    m_Client = nullptr;
    m_Session = nullptr;
    delete m_Service;
    m_Service = nullptr;
    delete m_Clock;
    m_Clock = nullptr;
}

// The factory is passed as the provider's first argument. The contact becomes the source whose
// actions the provider offers.
Vyx::Actions::Provider* TestFactoryContactActions::providerFor(Vyx::Contacts::IContact* contact)
{
    Vyx::Actions::Provider* provider = m_Factory->createActionsProvider(m_Factory, true);
    provider->setActionSource(contact);
    return provider;
}

// The rows give the display rule the test expects. Up to 30 characters are kept whole. A longer
// name is cut to 30 characters followed by "...". Control characters and lone surrogates are
// dropped, while markup and a right-to-left mark pass through as plain characters.
void TestFactoryContactActions::shownName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    const QString thirty(30, QLatin1Char('a'));
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // two UTF-16 units
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("30 characters whole") << thirty << thirty;
    QTest::newRow("31 characters cut") << thirty + "b" << thirty + "...";
    QTest::newRow("10,000 characters") << QString(10000, QLatin1Char('x')) << QString(30, QLatin1Char('x')) + "...";
    // 29 letters plus the emoji make exactly 30 characters, so the emoji is kept whole and only
    // "tail" is cut. This shows that the limit counts characters, not UTF-16 units, and never
    // splits a surrogate pair.
    QTest::newRow("emoji as the 30th character")
        << QString(29, QLatin1Char('a')) + emoji + "tail" << QString(29, QLatin1Char('a')) + emoji + "...";
    // Here the emoji would be the 31st character, so it is dropped whole rather than half kept.
    QTest::newRow("emoji as the 31st character") << thirty + emoji << thirty + "...";
    QTest::newRow("markup stays text") << "<b>Bob</b>"
                                       << "<b>Bob</b>";
    QTest::newRow("right-to-left mark kept") << QString::fromUtf8("\u200fBob") << QString::fromUtf8("\u200fBob");
    // \x01, the newline and \x7f (DEL) are removed, leaving "Bob".
    QTest::newRow("control characters left out") << QString::fromUtf8("B\x01o\nb\x7f") << "Bob";
    // 0xD800 is a high surrogate with no low surrogate after it, so it is dropped and only "Bob"
    // remains.
    QTest::newRow("lone surrogate left out") << QString(QChar(0xD800)) + "Bob"
                                             << "Bob";
}

void TestFactoryContactActions::shownName()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    QCOMPARE(Providers::Factory::shownName(name), shown);
}

// An empty "copied" value means the test expects the clipboard still to read "before".
void TestFactoryContactActions::copyPhoneNumber_data()
{
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("copied"); // empty: the clipboard keeps what it had
    QTest::newRow("number") << "+1 555 0100"
                            << "+1 555 0100";
    // The tab, \x01 and the trailing newline are removed; the plain spaces stay. That turns
    // "+1\t555\x01 0100\n" into "+1555 0100".
    QTest::newRow("control characters removed") << QString::fromUtf8("+1\t555\x01 0100\n") << "+1555 0100";
    QTest::newRow("markup copied as text") << "<b>555</b>"
                                           << "<b>555</b>";
    QTest::newRow("empty property") << ""
                                    << "";
    // Nothing is left once the control characters are removed, so the row expects no clipboard
    // write at all.
    QTest::newRow("only control characters") << QString::fromUtf8("\x01\x02") << "";
}

// Both the clipboard and, where the platform has one, the selection buffer are seeded with
// "before". A copy that writes nothing then shows up as unchanged text rather than as an empty
// string.
void TestFactoryContactActions::copyPhoneNumber()
{
    QFETCH(QString, phone);
    QFETCH(QString, copied);
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(QStringLiteral("before"));
    if (clipboard->supportsSelection())
        clipboard->setText(QStringLiteral("before"), QClipboard::Selection);
    ContactPtr bob = contacts()->getContact(2);
    bob->setProperty(Vyx::Contacts::Properties::Phone, phone);
    Vyx::Actions::Provider* provider = providerFor(bob.data());
    Action* copy = provider->getActionById(Action::CopyProperty);
    // An empty phone property means the copy entry is not offered at all. getActionById returns
    // null for any id the provider does not offer.
    if (phone.isEmpty()) {
        // Nothing to copy: the entry is not offered at all.
        QVERIFY(!copy);
        QCOMPARE(clipboard->text(), QStringLiteral("before"));
        return;
    }
    QVERIFY(copy);
    copy->trigger();
    const QString expected = copied.isEmpty() ? QStringLiteral("before") : copied;
    QCOMPARE(clipboard->text(), expected);
    // The selection buffer is checked only where the platform supports one, the same condition
    // under which it was seeded.
    if (clipboard->supportsSelection())
        QCOMPARE(clipboard->text(QClipboard::Selection), expected);
}

// Each of these actions fits exactly one contact. The test offers each one for a two-contact
// selection.
void TestFactoryContactActions::twoContactsTriggerNothing_data()
{
    QTest::addColumn<Action::Id>("id");
    QTest::newRow("Set as Favorite") << Action::SetFavorite;
    QTest::newRow("Delete Contact") << Action::DeleteContact;
    QTest::newRow("View Profile") << Action::ViewProfile;
    QTest::newRow("Copy Phone Number") << Action::CopyProperty;
}

// Contacts 2 and 5 are selected, and exactly one id is offered, through OfferingComposite. Every
// check runs for every row, whatever the id. Favourites must be unchanged, both contacts must
// still exist, no deletion question may be open, neither contact may have a card, and the
// clipboard must be untouched. So a row such as Delete Contact has to neither delete nor ask.
void TestFactoryContactActions::twoContactsTriggerNothing()
{
    QFETCH(Action::Id, id);
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    // Parented to the test object, so it is freed even if a check fails before the explicit delete
    // at the end.
    auto* selection = new OfferingComposite(this);
    selection->offered = {id};
    selection->setContacts({contacts()->getContact(2).data(), contacts()->getContact(5).data()});
    Vyx::Actions::Provider* provider = m_Factory->createActionsProvider(m_Factory, true);
    provider->setActionSource(selection);
    // A snapshot taken before the trigger, compared with the list afterwards.
    const QList<int> favourites = contacts()->favourites();
    QVERIFY(provider->getActionById(id));
    provider->getActionById(id)->trigger();
    settle();
    QCOMPARE(contacts()->favourites(), favourites);
    QVERIFY(contacts()->getContact(2) && contacts()->getContact(5));
    QVERIFY(!topLevel<Dialogs::MessageWindow>(QStringLiteral("confirmContactDeletion")));
    QVERIFY(!m_Factory->contactCard(2) && !m_Factory->contactCard(5));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    delete selection;
}

// Contact 5 is not a favourite at sign-in, so only Set as Favorite is offered. After the change
// has settled, the same provider offers the opposite entry. The test then removes the favourite
// again, so the row ends where it began.
void TestFactoryContactActions::favourites()
{
    ContactPtr erin = contacts()->getContact(5);
    QVERIFY(!contacts()->favourites().contains(5));
    Vyx::Actions::Provider* provider = providerFor(erin.data());
    QVERIFY(!provider->getActionById(Action::RemoveFavorite));
    provider->getActionById(Action::SetFavorite)->trigger();
    settle();
    QVERIFY(contacts()->favourites().contains(5));
    // The provider now offers the other entry.
    QVERIFY(!provider->getActionById(Action::SetFavorite));
    provider->getActionById(Action::RemoveFavorite)->trigger();
    settle();
    QVERIFY(!contacts()->favourites().contains(5));
}

// With both flags true, asking for an address that is not in the list returns a temporary contact.
// A temporary contact offers Add but not Delete. Adding it must emit contactAdded exactly once and
// log one "Adding manually: " line.
void TestFactoryContactActions::addContactFromATemporaryOne()
{
    const QString address = QStringLiteral("sip:zoe@elsewhere.example");
    ContactPtr zoe = contacts()->getContactByAddress(address, true, true);
    QVERIFY(zoe && zoe->isTemporary());
    // Created after the lookup, so only records written from here on are counted.
    TestSupport::LogCapture log;
    QSignalSpy added(contacts(), &Contacts::contactAdded);
    Vyx::Actions::Provider* provider = providerFor(zoe.data());
    QVERIFY(!provider->getActionById(Action::DeleteContact));
    provider->getActionById(Action::AddContact)->trigger();
    settle();
    QCOMPARE(added.count(), 1);
    // The first argument of the first emission is read as the id of the newly listed contact.
    ContactPtr listed = contacts()->getContact(added.first().first().toInt());
    QVERIFY(listed && !listed->isTemporary());
    QCOMPARE(log.count([](const TestSupport::LogCapture::Record& r) {
        return r.message.startsWith(QLatin1String("Adding manually: "));
    }),
             1);
    // A listed contact is not offered to be added.
    QVERIFY(!providerFor(listed.data())->getActionById(Action::AddContact));
}

// Each id is paired with the subscription state that contactsubscriptionChanged is expected to
// report.
void TestFactoryContactActions::subscription_data()
{
    QTest::addColumn<Action::Id>("id");
    QTest::addColumn<bool>("subscribed");
    QTest::newRow("Subscribe") << Action::Subscribe << true;
    QTest::newRow("Unsubscribe") << Action::Unsubscribe << false;
}

// One emission is expected, carrying the contact id (2) first and the new state second.
void TestFactoryContactActions::subscription()
{
    QFETCH(Action::Id, id);
    QFETCH(bool, subscribed);
    QSignalSpy told(contacts(), &Contacts::subscriptionChanged);
    auto* selection = new OfferingComposite(this);
    selection->offered = {id};
    selection->setContacts({contacts()->getContact(2).data()});
    Vyx::Actions::Provider* provider = m_Factory->createActionsProvider(m_Factory, true);
    provider->setActionSource(selection);
    provider->getActionById(id)->trigger();
    settle();
    QCOMPARE(told.count(), 1);
    QCOMPARE(told.first().at(0).toInt(), 2);
    QCOMPARE(told.first().at(1).toBool(), subscribed);
    delete selection;
}

// An invalid setting leaves the key as init removed it. The answer "close" closes the window
// without pressing any button. The "not set" row expects the same question as the setting "on".
void TestFactoryContactActions::deleteContact_data()
{
    QTest::addColumn<QVariant>("setting"); // invalid: not set (asks)
    QTest::addColumn<QString>("answer");   // "Yes", "No", "close"; empty: no question
    QTest::addColumn<bool>("removed");
    QTest::newRow("setting off: removed at once") << QVariant(false) << "" << true;
    QTest::newRow("not set: Yes removes") << QVariant() << "Yes" << true;
    QTest::newRow("setting on: Yes removes") << QVariant(true) << "Yes" << true;
    QTest::newRow("setting on: No keeps") << QVariant(true) << "No" << false;
    QTest::newRow("setting on: closing keeps") << QVariant(true) << "close" << false;
}

// With the setting off, no question appears and contact 2 is gone after the settle. Otherwise the
// contact stays until the answer, and only Yes removes it.
void TestFactoryContactActions::deleteContact()
{
    QFETCH(QVariant, setting);
    QFETCH(QString, answer);
    QFETCH(bool, removed);
    if (setting.isValid())
        Vyx::Settings(Vyx::Settings::User).setValue(QStringLiteral("settings/confirmations/removeContact"), setting);
    // The size of group 1 before the trigger. A kept contact must leave it unchanged.
    const int membersBefore = contacts()->getGroup(1)->count();
    providerFor(contacts()->getContact(2).data())->getActionById(Action::DeleteContact)->trigger();
    // Looked up right after the trigger, with no settle in between, so the question has to be
    // shown during the trigger itself.
    Dialogs::MessageWindow* box = topLevel<Dialogs::MessageWindow>(QStringLiteral("confirmContactDeletion"));
    if (answer.isEmpty()) {
        QVERIFY(!box);
    } else {
        QVERIFY(box);
        QCOMPARE(box->windowTitle(), QStringLiteral("Confirm Deletion"));
        QCOMPARE(box->text(), QStringLiteral("Are you sure you want to remove Bob Baker from your contact list?"));
        QVERIFY(box->isModalBox());
        // Nothing happens while the question waits.
        settle();
        QVERIFY(contacts()->getContact(2));
        // The window may be deleted once it is answered. The QPointer becomes null in that case,
        // so the QTRY_VERIFY passes on either deletion or hiding, spinning the event loop until
        // one happens.
        QPointer<Dialogs::MessageWindow> guard(box);
        if (answer == QLatin1String("close"))
            box->close();
        else
            QTest::mouseClick(buttonOf(box, answer), Qt::LeftButton);
        QTRY_VERIFY(!guard || !guard->isVisible());
    }
    settle();
    // getContact returns null once the contact has been removed, so the negation matches
    // "removed".
    QCOMPARE(!contacts()->getContact(2), removed);
    if (!removed)
        QCOMPARE(contacts()->getGroup(1)->count(), membersBefore);
}

// The name in the question goes through the same shortening as shownName, and markup stays
// literal. An empty name is replaced by the contact's address.
void TestFactoryContactActions::deleteContactQuestionShowsTheNameAsText_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    QTest::newRow("markup") << "<b>Bob</b><img src=x>"
                            << "<b>Bob</b><img src=x>";
    QTest::newRow("31 characters") << QString(31, QLatin1Char('n')) << QString(30, QLatin1Char('n')) + "...";
    QTest::newRow("empty: the address stands in") << ""
                                                  << "sip:bob@demo.tavo";
}

// Every QLabel whose text equals the question must use Qt::PlainText, so a name such as <b>Bob</b>
// shows up as characters instead of being rendered. Pressing No leaves the contact in place.
void TestFactoryContactActions::deleteContactQuestionShowsTheNameAsText()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    ContactPtr bob = contacts()->getContact(2);
    bob->setProperty(Vyx::Contacts::Properties::Name, name);
    providerFor(bob.data())->getActionById(Action::DeleteContact)->trigger();
    Dialogs::MessageWindow* box = topLevel<Dialogs::MessageWindow>(QStringLiteral("confirmContactDeletion"));
    QVERIFY(box);
    QCOMPARE(box->text(), QStringLiteral("Are you sure you want to remove %1 from your contact list?").arg(shown));
    for (QLabel* label : box->findChildren<QLabel*>()) {
        if (label->text() == box->text())
            QCOMPARE(label->textFormat(), Qt::PlainText);
    }
    QTest::mouseClick(buttonOf(box, QStringLiteral("No")), Qt::LeftButton);
}

// multipleShares decides whether the row signs in again with configuration key 306 set. In these
// rows only Share's text changes with it. All of the call actions share one title and one text.
void TestFactoryContactActions::confirmation_data()
{
    QTest::addColumn<Action::Id>("id");
    QTest::addColumn<bool>("multipleShares"); // configuration value 306
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    const QString call = QStringLiteral("Starting a call will put ongoing call on hold. Continue?");
    const QString oneShare = QStringLiteral("Starting a share will end ongoing share. Continue?");
    const QString multiple = QStringLiteral(
        "You have selected to start multiple shares. By selecting Yes you will stream your desktop in multiple "
        "communications. Note that ending one sharing session will not end all sharing session. Each session needs to "
        "be closed individually.");
    QTest::newRow("Answer Call, Yes") << Action::AnswerCall << false << true << "Confirm Call" << call;
    QTest::newRow("Call, Yes") << Action::Call << false << true << "Confirm Call" << call;
    QTest::newRow("Call, No") << Action::Call << false << false << "Confirm Call" << call;
    QTest::newRow("Video Call, Yes") << Action::VideoCall << false << true << "Confirm Call" << call;
    QTest::newRow("Share, 306 off, Yes") << Action::Share << false << true << "Confirm Share" << oneShare;
    QTest::newRow("Share, 306 on, Yes") << Action::Share << true << true << "Confirm Share" << multiple;
    QTest::newRow("Share, 306 on, No") << Action::Share << true << false << "Confirm Share" << multiple;
}

// The row signs in again, so init's session is replaced by one built with the row's flag. The
// provider is told to confirm the id. Triggering must emit actionConfirmationRequired once and
// must not emit actionTriggered until the question is answered. Yes runs the action once, with the
// state Confirmed. No runs nothing. A second trigger asks again either way.
void TestFactoryContactActions::confirmation()
{
    QFETCH(Action::Id, id);
    QFETCH(bool, multipleShares);
    QFETCH(bool, yes);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QVERIFY(signIn(multipleShares));
    auto* source = new OfferingComposite(this);
    source->offered = {id};
    Vyx::Actions::Provider* provider = m_Factory->createActionsProvider(m_Factory, true);
    provider->setActionSource(source);
    provider->setConfirmedActions({id});
    QSignalSpy asked(provider, &Vyx::Actions::Provider::actionConfirmationRequired);
    QSignalSpy ran(provider, &Vyx::Actions::Provider::actionTriggered);
    // Records the confirm state carried by each actionTriggered emission. The test object is the
    // connection's context, so the lambda is not called after the test object is gone.
    QList<int> states;
    connect(provider, &Vyx::Actions::Provider::actionTriggered, this,
            [&states](ActionData& data, Vyx::Actions::Source&) { states << data.getConfirmState(); });
    provider->getActionById(id)->trigger();
    QCOMPARE(asked.count(), 1);
    QCOMPARE(ran.count(), 0);
    Dialogs::MessageWindow* box = topLevel<Dialogs::MessageWindow>(QStringLiteral("confirmAction"));
    QVERIFY(box);
    QCOMPARE(box->windowTitle(), title);
    QCOMPARE(box->text(), text);
    // The expected modality is true for the call actions and false for Share.
    QCOMPARE(box->isModalBox(), id != Action::Share);
    // The never-ask-again box may be missing or hidden, but it must not be shown for these
    // questions.
    QVERIFY(!box->neverAskAgainCheckBox() || !box->neverAskAgainCheckBox()->isVisible());
    QTest::mouseClick(buttonOf(box, yes ? QStringLiteral("Yes") : QStringLiteral("No")), Qt::LeftButton);
    // Checked straight after the click, with no settle, so the answer has to be delivered
    // synchronously.
    QCOMPARE(ran.count(), yes ? 1 : 0);
    if (yes)
        QCOMPARE(states, QList<int>{ActionData::Confirmed});
    // The next press asks again, whatever the last answer was.
    provider->getActionById(id)->trigger();
    QCOMPARE(asked.count(), 2);
    QCOMPARE(ran.count(), yes ? 1 : 0);
    delete source;
}

// Email is marked as needing confirmation, but no question exists for it. The expected outcome is
// no window and no actionTriggered, only one warning.
void TestFactoryContactActions::confirmationOfAnotherIdIsLogged()
{
    auto* source = new OfferingComposite(this);
    source->offered = {Action::Email};
    Vyx::Actions::Provider* provider = m_Factory->createActionsProvider(m_Factory, true);
    provider->setActionSource(source);
    provider->setConfirmedActions({Action::Email});
    QSignalSpy ran(provider, &Vyx::Actions::Provider::actionTriggered);
    // Created just before the trigger, so earlier sign-in logging is not counted.
    TestSupport::LogCapture log;
    provider->getActionById(Action::Email)->trigger();
    QVERIFY(!topLevel<Dialogs::MessageWindow>(QStringLiteral("confirmAction")));
    QCOMPARE(ran.count(), 0);
    QCOMPARE(log.count([](const TestSupport::LogCapture::Record& r) {
        return r.level == Hyl::Core::Logging::ApacheLogger::EWarning
               && r.message.contains(QLatin1String("no confirmation is known for action"));
    }),
             1);
    delete source;
}

// These are the CONTACT_ID forms that yield ids. A single int gives one id. A QList<int> keeps its
// order. In a QVariantList, entries that cannot be read as a number ("x") are skipped. Numeric
// text converts to a number. Other text, or no property at all, gives an empty list.
void TestFactoryContactActions::contactIdsFromAction_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QList<int>>("ids");
    QTest::newRow("one id") << QVariant(2) << QList<int>{2};
    QTest::newRow("a list, in order") << QVariant::fromValue(QList<int>{5, 2}) << QList<int>{5, 2};
    QTest::newRow("a variant list") << QVariant(QVariantList{5, QStringLiteral("x"), 2}) << QList<int>{5, 2};
    QTest::newRow("a number as text") << QVariant(QStringLiteral("2")) << QList<int>{2};
    QTest::newRow("text") << QVariant(QStringLiteral("<b>2</b>")) << QList<int>{};
    QTest::newRow("missing") << QVariant() << QList<int>{};
}

// The second half passes a null action. The expected result is an empty list plus exactly one
// error record. The capture starts only after the first call, so only the null call's records are
// counted.
void TestFactoryContactActions::contactIdsFromAction()
{
    QFETCH(QVariant, value);
    QFETCH(QList<int>, ids);
    QAction action;
    if (value.isValid())
        action.setProperty("CONTACT_ID", value);
    QCOMPARE(Providers::Factory::getContactIdsFromAction(&action), ids);
    TestSupport::LogCapture log;
    QCOMPARE(Providers::Factory::getContactIdsFromAction(nullptr), QList<int>{});
    QCOMPARE(log.atLevel(Hyl::Core::Logging::ApacheLogger::EError).size(), 1);
}

// The group id travels in the action's data and the contact ids in CONTACT_ID. members lists which
// of contacts 2 and 5 belong to the group afterwards, always in the order 2 then 5. That is why
// the input {5, 2} expects {2, 5}.
void TestFactoryContactActions::groupMembership_data()
{
    QTest::addColumn<bool>("add");
    QTest::addColumn<int>("group");
    QTest::addColumn<QVariant>("ids");
    QTest::addColumn<QList<int>>("members"); // of the group afterwards, among 2 and 5
    QTest::newRow("add one") << true << 3 << QVariant(2) << QList<int>{2};
    QTest::newRow("add a list") << true << 3 << QVariant::fromValue(QList<int>{5, 2}) << QList<int>{2, 5};
    QTest::newRow("add, unknown ids skipped") << true << 3 << QVariant::fromValue(QList<int>{999, 5}) << QList<int>{5};
    QTest::newRow("remove one") << false << 1 << QVariant(2) << QList<int>{};
    // Group 999 does not exist, so the row expects one "does not exist" log line instead of any
    // membership change.
    QTest::newRow("a group that is gone") << true << 999 << QVariant(2) << QList<int>{};
}

// The slot is reached only through triggered, with the add or remove slot chosen by the row. The
// only inputs the test provides are the action's data and its CONTACT_ID property.
void TestFactoryContactActions::groupMembership()
{
    QFETCH(bool, add);
    QFETCH(int, group);
    QFETCH(QVariant, ids);
    QFETCH(QList<int>, members);
    QAction action;
    action.setData(group);
    action.setProperty("CONTACT_ID", ids);
    connect(&action, &QAction::triggered, m_Factory.data(),
            add ? &Providers::Factory::addToGroupTriggered : &Providers::Factory::removeFromGroupTriggered);
    TestSupport::LogCapture log;
    action.trigger();
    settle();
    if (!contacts()->getGroup(group)) {
        QVERIFY(log.count([](const TestSupport::LogCapture::Record& r) {
            return r.message.contains(QLatin1String("does not exist"));
        }) == 1);
        return;
    }
    QList<int> found;
    // Scanning in the fixed order 2 then 5 makes the comparison independent of the order of the
    // input ids.
    for (int id : {2, 5})
        if (contacts()->getGroup(group)->members().contains(id))
            found << id;
    QCOMPARE(found, members);
}

// Group 3 starts out named "External", which the edit field shows. The expected result "Partners"
// shows that the typed text replaces the pre-filled name and that the leading and trailing spaces
// are trimmed before the rename.
void TestFactoryContactActions::renameGroup()
{
    QAction action;
    action.setData(3);
    connect(&action, &QAction::triggered, m_Factory.data(), &Providers::Factory::editGroupTriggered);
    action.trigger();
    auto* input = topLevel<Widgets::GroupNameInput>(QStringLiteral("editGroup"));
    QVERIFY(input);
    QCOMPARE(input->windowTitle(), QStringLiteral("Edit Group"));
    auto* edit = input->findChild<QLineEdit*>(QStringLiteral("inputEdit"));
    QCOMPARE(edit->text(), QStringLiteral("External"));
    QTest::keyClicks(edit, QStringLiteral("  Partners "));
    QTest::keyClick(edit, Qt::Key_Return);
    settle();
    QCOMPARE(contacts()->getGroup(3)->getName(), QStringLiteral("Partners"));
}

// A name already used by another group, or one containing "|", is refused. The group keeps
// "External", and a "groupNameRefused" window shows the reason. Markup is accepted as literal
// text. A 10,000-character paste ends up as 256 characters.
void TestFactoryContactActions::refusedGroupNameIsShown_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("told"); // empty: accepted, nothing told
    QTest::addColumn<QString>("name"); // of group 3 afterwards
    QTest::newRow("another group's name") << "team"
                                          << "A group with this name exists already. Choose another name."
                                          << "External";
    QTest::newRow("the separator") << "A|B"
                                   << "A group name cannot contain \"|\". Choose another name."
                                   << "External";
    QTest::newRow("markup, accepted as text") << "<b>x</b>"
                                              << ""
                                              << "<b>x</b>";
    QTest::newRow("10,000 characters, cut to 256 by the window")
        << QString(10000, QLatin1Char('z')) << "" << QString(256, QLatin1Char('z'));
}

// selectAll followed by insert replaces the whole field in one step, rather than key by key.
void TestFactoryContactActions::refusedGroupNameIsShown()
{
    QFETCH(QString, typed);
    QFETCH(QString, told);
    QFETCH(QString, name);
    QAction action;
    action.setData(3);
    connect(&action, &QAction::triggered, m_Factory.data(), &Providers::Factory::editGroupTriggered);
    action.trigger();
    auto* input = topLevel<Widgets::GroupNameInput>(QStringLiteral("editGroup"));
    QVERIFY(input);
    auto* edit = input->findChild<QLineEdit*>(QStringLiteral("inputEdit"));
    edit->selectAll();
    edit->insert(typed); // pasted
    QTest::keyClick(edit, Qt::Key_Return);
    settle();
    QCOMPARE(contacts()->getGroup(3)->getName(), name);
    // Looked up after the settle, so a refusal reported from queued service work is also found.
    auto* box = topLevel<Dialogs::MessageWindow>(QStringLiteral("groupNameRefused"));
    if (told.isEmpty()) {
        QVERIFY(!box);
        return;
    }
    QVERIFY(box);
    QCOMPARE(box->windowTitle(), QStringLiteral("Edit Group"));
    QCOMPARE(box->text(), told);
    box->close();
}

// An empty answer means no question is expected. The question's buttons are "Remove Group" and
// "Cancel".
void TestFactoryContactActions::removeGroup_data()
{
    QTest::addColumn<QVariant>("setting");
    QTest::addColumn<QString>("answer"); // empty: no question
    QTest::addColumn<bool>("removed");
    QTest::newRow("setting off: removed at once") << QVariant(false) << "" << true;
    QTest::newRow("not set: Remove Group") << QVariant() << "Remove Group" << true;
    QTest::newRow("setting on: Cancel keeps") << QVariant(true) << "Cancel" << false;
}

// The question is checked to have exactly two buttons, with Remove Group as the default. Group 3
// must still exist while the question waits, and only Remove Group removes it.
void TestFactoryContactActions::removeGroup()
{
    QFETCH(QVariant, setting);
    QFETCH(QString, answer);
    QFETCH(bool, removed);
    if (setting.isValid())
        Vyx::Settings(Vyx::Settings::User).setValue(QStringLiteral("settings/confirmations/removeGroup"), setting);
    QAction action;
    action.setData(3);
    connect(&action, &QAction::triggered, m_Factory.data(), &Providers::Factory::removeGroupTriggered);
    action.trigger();
    auto* box = topLevel<Dialogs::MessageWindow>(QStringLiteral("confirmGroupDeletion"));
    if (answer.isEmpty()) {
        QVERIFY(!box);
    } else {
        QVERIFY(box);
        QCOMPARE(box->windowTitle(), QStringLiteral("Confirm Deletion"));
        QCOMPARE(box->text(), QStringLiteral("Are you sure you want to remove External group from your list?"));
        QCOMPARE(box->buttonBox()->buttons().size(), 2);
        QVERIFY(buttonOf(box, QStringLiteral("Remove Group"))->isDefault());
        settle();
        QVERIFY(contacts()->getGroup(3));
        QTest::mouseClick(buttonOf(box, answer), Qt::LeftButton);
    }
    settle();
    QCOMPARE(!contacts()->getGroup(3), removed);
}

// The first three values and "editGroup" are the objectNames of the windows to open. "contact
// gone" and "action gone" open an existing question and then change the world under it.
void TestFactoryContactActions::sessionClosesWhileAQuestionIsOpen_data()
{
    QTest::addColumn<QString>("question");
    QTest::newRow("Delete Contact") << "confirmContactDeletion";
    QTest::newRow("remove group") << "confirmGroupDeletion";
    QTest::newRow("Confirm Call") << "confirmAction";
    QTest::newRow("Delete Contact, contact removed meanwhile") << "contact gone";
    QTest::newRow("Confirm Call, its action gone") << "action gone";
    QTest::newRow("Edit Group") << "editGroup";
}

// Both a group-removal action and a confirmed Call provider are set up for every row, and the row
// picks which question to open. The factory is then deleted, standing for a closing session. Its
// questions must close without acting: the contact, the group count and the group's name stay the
// same, and the call does not run.
void TestFactoryContactActions::sessionClosesWhileAQuestionIsOpen()
{
    QFETCH(QString, question);
    QAction groupAction;
    groupAction.setData(3);
    connect(&groupAction, &QAction::triggered, m_Factory.data(), &Providers::Factory::removeGroupTriggered);
    auto* source = new OfferingComposite(this);
    source->offered = {Action::Call};
    Vyx::Actions::Provider* callProvider = m_Factory->createActionsProvider(m_Factory, true);
    callProvider->setActionSource(source);
    callProvider->setConfirmedActions({Action::Call});
    QSignalSpy ran(callProvider, &Vyx::Actions::Provider::actionTriggered);

    // An open group-name input must also close with the factory, leaving group 3 still named
    // "External".
    if (question == QLatin1String("editGroup")) {
        QAction edit;
        edit.setData(3);
        connect(&edit, &QAction::triggered, m_Factory.data(), &Providers::Factory::editGroupTriggered);
        edit.trigger();
        QPointer<Widgets::GroupNameInput> input = topLevel<Widgets::GroupNameInput>(question);
        QVERIFY(input);
        delete m_Factory.data();
        QTRY_VERIFY(!input || !input->isVisible());
        settle();
        QCOMPARE(contacts()->getGroup(3)->getName(), QStringLiteral("External"));
        delete source;
        return;
    }
    // Maps the row's value to the objectName of the window it opens.
    QString name = question;
    if (question == QLatin1String("confirmGroupDeletion")) {
        groupAction.trigger();
    } else if (question == QLatin1String("confirmAction") || question == QLatin1String("action gone")) {
        name = QStringLiteral("confirmAction");
        callProvider->getActionById(Action::Call)->trigger();
    } else {
        name = QStringLiteral("confirmContactDeletion");
        providerFor(contacts()->getContact(2).data())->getActionById(Action::DeleteContact)->trigger();
    }
    // A QPointer, so a window deleted by the factory's teardown reads as null instead of dangling.
    QPointer<Dialogs::MessageWindow> box = topLevel<Dialogs::MessageWindow>(name);
    QVERIFY(box);

    // The contact is removed while its deletion question is still open. Pressing Yes afterwards
    // must not remove anything else, so the contact count stays the same.
    if (question == QLatin1String("contact gone")) {
        // Removed by another client while the user reads the question.
        contacts()->removeContact(contacts()->getContact(2));
        settle();
        QVERIFY(!contacts()->getContact(2));
        const int before = contacts()->count();
        QTest::mouseClick(buttonOf(box, QStringLiteral("Yes")), Qt::LeftButton);
        settle();
        QCOMPARE(contacts()->count(), before);
        delete source;
        return;
    }
    // The provider that asked is deleted before the answer. Yes must then run nothing, so the
    // spy's count stays at 0.
    if (question == QLatin1String("action gone")) {
        delete callProvider;
        QTest::mouseClick(buttonOf(box, QStringLiteral("Yes")), Qt::LeftButton);
        QCOMPARE(ran.count(), 0);
        delete source;
        return;
    }
    // The session closes: the factory goes, and its questions with it.
    const int groups = contacts()->groups().size();
    delete m_Factory.data();
    QTRY_VERIFY(!box || !box->isVisible());
    settle();
    QVERIFY(contacts()->getContact(2));
    QCOMPARE(contacts()->groups().size(), groups);
    QCOMPARE(ran.count(), 0);
    delete source;
}

// Twelve cases, each run with three sets of receivers, give 36 rows, named like "Call, factory".
// "factory" leaves only the factory listening to the provider, "controller" only the session
// controller, and "both" keeps both connections.
void TestFactoryContactActions::communicationActionsAreTheControllersOnce_data()
{
    QTest::addColumn<Action::Id>("id");
    QTest::addColumn<QString>("on");        // what the action acts on
    QTest::addColumn<QString>("receivers"); // who hears the provider
    struct Case
    {
        const char* name;
        Action::Id id;
        const char* on;
    };
    const Case cases[] = {
        {"Call", Action::Call, "bob"},
        {"Video Call", Action::VideoCall, "bob"},
        {"Call from Phone", Action::DapiCall, "bob"},
        {"Chat", Action::Chat, "bob"},
        {"Chat, two contacts", Action::Chat, "bob and carol"},
        {"Call, two contacts", Action::Call, "bob and carol"},
        {"Answer Call", Action::AnswerCall, "ringing line"},
        {"Answer Call from Phone", Action::AnswerCallFromPhone, "ringing line"},
        {"Join Room", Action::JoinRoom, "bob's room"},
        {"Hang Up", Action::Call, "own call"},
        {"Add Video", Action::VideoCall, "own call"},
        {"Add Chat", Action::Chat, "own call"},
    };
    // Each case name is combined with each receiver set to form a unique row name.
    for (const Case& each : cases)
        for (const char* receivers : {"factory", "controller", "both"})
            QTest::addRow("%s, %s", each.name, receivers) << each.id << QString::fromLatin1(each.on) << receivers;
}

// Every communication action is the communication-session controller's:
// the factory alone does nothing with it, the controller alone carries it
// out, and the factory's providers (both, the factory first) carry it out
// exactly once.
void TestFactoryContactActions::communicationActionsAreTheControllersOnce()
{
    using Vyx::Controllers::CommsSessionController;
    using Vyx::Controllers::CommunicationSession;
    using Vyx::MediaEngine::CallBasePtr;
    QFETCH(Action::Id, id);
    QFETCH(QString, on);
    QFETCH(QString, receivers);
    // The session's communication controller, one of the two receivers of the provider's
    // actionTriggered.
    CommsSessionController* comms = m_Session->commsSessionController();
    QVERIFY(comms);
    const auto contact = [this](const char* address) {
        return contacts()->getContactByAddress(QString::fromLatin1(address), false, false).data();
    };
    Vyx::Contacts::IContact* bob = contact("sip:bob@demo.tavo");
    Vyx::Contacts::IContact* carol = contact("sip:carol@demo.tavo");
    QVERIFY(bob && carol);

    Vyx::Actions::Provider* provider = m_Factory->createActionsProvider(m_Factory, true);
    CommunicationSession* own = nullptr;
    // The selection offers the action whatever its contacts would (Answer
    // Call from Phone is offered by the team telephony's own lines).
    auto* selection = new OfferingComposite(provider);
    selection->offered = {id};
    if (on == QLatin1String("bob")) {
        selection->setContacts({bob});
    } else if (on == QLatin1String("bob and carol")) {
        selection->setContacts({bob, carol});
    } else if (on == QLatin1String("ringing line")) {
        // Runs a service script that makes carol's line ring with a call from Zoe. On failure the
        // script's error text is shown through QVERIFY2.
        Vyx::Service::Script script(m_Service);
        QString error;
        QVERIFY2(
            script.run(QStringLiteral("line carol ringing caller \"Zoe\" sip:zoe@elsewhere.example"), nullptr, &error),
            qPrintable(error));
        settle();
        QCOMPARE(carol->getBlfState(), Vyx::Contacts::IContact::BlfRinging);
        selection->setContacts({carol});
    } else if (on == QLatin1String("bob's room")) {
        // Gives Bob a conference chat, so Join Room has a room to ask for.
        bob->setProperty(Vyx::Contacts::Properties::ConferenceChat, QStringLiteral("lobby@conference.demo.tavo"));
        selection->setContacts({bob});
    } else {
        // A call with Bob, answered: its window's own entries.
        comms->createCall(QStringLiteral("sip:bob@demo.tavo"), false);
        settle();
        QCOMPARE(comms->getSessions().size(), 1);
        own = comms->getSessions().first();
        m_Service->scheduler()->advance(3000);
        settle();
        QVERIFY(own->getCall());
        QCOMPARE(own->getCall()->getCallState(), CallBasePtr::InACall);
        QVERIFY(!own->getCall()->isVideo());
        QVERIFY(!own->chatActive());
    }
    // For the own-call rows the action source is that session, so the actions are the call
    // window's own entries.
    if (own)
        provider->setActionSource(new Vyx::Actions::SessionActionSource(own, provider));
    else
        provider->setActionSource(selection);
    Vyx::Actions::Action* action = provider->getActionById(id);
    QVERIFY2(action, "the action is offered");

    // disconnect returns true only when such a connection existed, so each QVERIFY also proves
    // that the provider was connected to both receivers to begin with.
    if (receivers == QLatin1String("factory"))
        QVERIFY(disconnect(provider, &Vyx::Actions::Provider::actionTriggered, comms, nullptr));
    else if (receivers == QLatin1String("controller"))
        QVERIFY(disconnect(provider, &Vyx::Actions::Provider::actionTriggered, m_Factory.data(), nullptr));
    // The action is expected to take effect only when the controller still listens.
    const bool carriedOut = receivers != QLatin1String("factory");

    // These spies are created after the setup, so the own call's earlier session creation is not
    // counted.
    QSignalSpy created(comms, &CommsSessionController::sessionCreated);
    QSignalSpy rooms(comms, &CommsSessionController::roomSessionRequested);
    QSignalSpy failed(comms, &CommsSessionController::callFailed);
    QSignalSpy refused(m_Session->getBlfController(), &Vyx::Sessions::Sip::Utils::IServiceHolder::pickupRefused);
    QSignalSpy ran(provider, &Vyx::Actions::Provider::actionTriggered);
    action->trigger();
    settle();
    // actionTriggered is emitted once, whichever receivers remain.
    QCOMPARE(ran.size(), 1);
    QCOMPARE(failed.size(), 0);
    QCOMPARE(refused.size(), 0); // a second pickup would find the line quiet

    // On the own call no new session may appear. Call on an active call ends it when carried out,
    // and otherwise the call stays active. Video Call adds video and Chat adds chat, each only
    // when carried out.
    if (on == QLatin1String("own call")) {
        QCOMPARE(created.size(), 0);
        QVERIFY(comms->getSessions().contains(own));
        if (id == Action::Call)
            QCOMPARE(own->callActive(), !carriedOut);
        else
            QVERIFY(own->callActive());
        QCOMPARE(own->getCall() && own->getCall()->isVideo(), id == Action::VideoCall && carriedOut);
        QCOMPARE(own->chatActive(), id == Action::Chat && carriedOut);
        return;
    }
    // Join Room is expected to lead to exactly one room request when carried out, and none
    // otherwise.
    if (on == QLatin1String("bob's room")) {
        QCOMPARE(rooms.size(), carriedOut ? 1 : 0);
        return;
    }
    // Each carried out once: one session with the call or chat asked for.
    QCOMPARE(created.size(), carriedOut ? 1 : 0);
    QCOMPARE(comms->getSessions().size(), carriedOut ? 1 : 0);
    if (!carriedOut)
        return;
    CommunicationSession* session = comms->getSessions().first();
    // A chat action gives a session with a chat and no call. Any other action gives a call, which
    // has video only for Video Call.
    if (id == Action::Chat) {
        QVERIFY(session->getChat());
        QVERIFY(!session->getCall());
    } else {
        QVERIFY(session->getCall());
        QCOMPARE(session->getCall()->isVideo(), id == Action::VideoCall);
    }
    // Answering the ringing line is expected to leave carol's line state idle.
    if (on == QLatin1String("ringing line"))
        QCOMPARE(carol->getBlfState(), Vyx::Contacts::IContact::BlfIdle);
}

// Creates the QApplication that the window lookups, key and mouse clicks, and the clipboard need,
// then runs every test function with its rows.
QTEST_MAIN(TestFactoryContactActions)
#include "tst_factory_contact_actions.moc"
