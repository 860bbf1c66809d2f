// The session's action-provider factory against the embedded service: the
// contact cards it keeps, the call-settings decision, the group errors, the
// mail integration's first-run question and the directory synchronisation.

#include "Dialogs/message_window.h"
#include "libqml/style/qml_style.h"
#include "Providers/Factory/factory.h"
#include "Providers/Factory/own_location_link.h"
#include "Utils/Menu/aggregation_enabler.h"
#include "Utils/Menu/menu_bar_handler.h"
#include "Utils/presence_helper.h"
#include "libqml/components/contactcard/contact_card.h"

#include "demo_credentials.h"
#include "test_helpers.h"

#include <Vyx/Actions/Provider.h>
#include <Vyx/Actions/SourceComposite.h>
#include <Vyx/Client.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/Search/SearchController.h>
#include <Vyx/Controllers/SupplementaryServicesController.h>
#include <Vyx/Presence/LocationService.h>
#include <Vyx/Service/Clock.h>
#include <Vyx/Service/DemoData.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Settings.h>

#include <QAbstractItemModelTester>
#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QMenuBar>
#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using Vyx::Sessions::SessionManagerBase;

namespace {

// Exercises the session's action-provider factory against an in-process Vyx service that runs on a
// manual clock and its own scheduler. init builds a fresh clock and a service from the built-in
// demo data, and it clears the two first-run settings. Each test then signs in through signIn,
// builds a factory with makeFactory, and drives the scheduler with settle or advance so that
// service replies arrive at known points. Message boxes and contact cards are found by scanning
// the application's top-level widgets, so a window the factory has stopped tracking still counts.
// cleanup tears down in order: factory, visible message boxes, clients, service, clock, then
// pending deferred deletions.
const QString Alice = QStringLiteral("alice@demo.tavo");
const QString SearchKey = QStringLiteral("settings/outlook_search_enabled");
const QString CalendarKey = QStringLiteral("settings/outlook_calendar_enabled");

// Counts only visible message boxes, so a box that has been hidden but not yet deleted is not
// counted. Tests compare the size with one to require exactly one dialog.
QList<Dialogs::MessageWindow*> messageWindows()
{
    QList<Dialogs::MessageWindow*> boxes;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<Dialogs::MessageWindow*>(widget);
        if (box && box->isVisible())
            boxes.append(box);
    }
    return boxes;
}

// Flushing deferred deletions after the close destroys the boxes before the next test scans the
// top-level widgets again.
void closeMessageWindows()
{
    for (Dialogs::MessageWindow* box : messageWindows())
        box->close();
    TestSupport::flushDeferredDeletes();
}

// Every contact card window alive (shown or not).
QList<QML::ContactCard*> liveCards()
{
    QList<QML::ContactCard*> cards;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* card = qobject_cast<QML::ContactCard*>(widget))
            cards.append(card);
    }
    return cards;
}

} // namespace

// Each private slot is a QtTest case, and a slot ending in _data supplies the rows its namesake
// runs once per row. init and cleanup run around every row.
class TestProviderFactory : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void sameCardTwiceRaisesIt_data();
    void sameCardTwiceRaisesIt();
    void cardWithoutArgumentsIsTheConferenceForm();
    void cardClosesWhenTheServiceDeletesTheContact();
    void noVolumeHelperWithoutCallAudio_data();
    void noVolumeHelperWithoutCallAudio();
    void groupErrorTexts_data();
    void groupErrorTexts();
    void groupChatOverTheLimitIsRefused_data();
    void groupChatOverTheLimitIsRefused();
    void callSettingsWaitForTheServices_data();
    void callSettingsWaitForTheServices();
    void callSettingsFollowLaterReports();
    void outlookQuestion_data();
    void outlookQuestion();
    void sessionClosedWithCardAndQuestionOpen();
    void syncResultIsReleased();
    void syncResultOfAGoneContactIsIgnored();
    void syncStoresHostileTextAsText_data();
    void syncStoresHostileTextAsText();
    void setAlwaysOnTopReachesTheLocationDialog();
    void ownLocationsReachTheLocationService_data();
    void ownLocationsReachTheLocationService();
    void ownLocationLinkNeedsBothEnds_data();
    void ownLocationLinkNeedsBothEnds();
    void cardMenuBarEntries_data();
    void cardMenuBarEntries();

private:
    SessionManagerBase* signIn(const QString& user);
    Providers::Factory* makeFactory(SessionManagerBase* session);
    // Runs everything queued by a sign-in or a request until the scheduler is idle. Tests that
    // need clock time to pass, such as directory synchronisation, call advance instead.
    void settle() { m_Service->scheduler()->runUntilIdle(); }
    QList<Vyx::Contacts::ContactPtr> rosterContacts(SessionManagerBase* session) const;

    // Created before the service, which is handed this clock; cleanup deletes the service first
    // and the clock after it.
    Vyx::Service::ManualClock* m_Clock = nullptr;
    Vyx::Service::Service* m_Service = nullptr;
    // Holds every client signIn created, including those whose sign-in failed, so cleanup can
    // delete them all.
    QList<Vyx::Client*> m_Clients;
    // A guarded pointer, because some tests delete the factory themselves; cleanup's delete then
    // receives null and does nothing.
    QPointer<Providers::Factory> m_Factory;
};

void TestProviderFactory::init()
{
    m_Clock = new Vyx::Service::ManualClock(this);
    m_Service = new Vyx::Service::Service(Vyx::Service::DemoData::builtIn(), Vyx::Service::Timing::immediate(), this,
                                          m_Clock);
    // Removing both keys makes the first-run question find them absent unless a test writes them
    // again.
    Vyx::Settings settings(Vyx::Settings::User);
    settings.remove(SearchKey);
    settings.remove(CalendarKey);
}

void TestProviderFactory::cleanup()
{
    // The factory goes first, while its session and service still exist, so its windows and
    // connections are torn down against live objects.
    delete m_Factory.data();
    closeMessageWindows();
    qDeleteAll(m_Clients);
    m_Clients.clear();
    delete m_Service;
    delete m_Clock;
    TestSupport::flushDeferredDeletes();
}

SessionManagerBase* TestProviderFactory::signIn(const QString& user)
{
    // Appended before signing in, so cleanup deletes the client even when sign-in fails and this
    // returns null.
    auto* client = new Vyx::Client(nullptr, nullptr, QString(), m_Service);
    m_Clients.append(client);
    if (!client->signin(TestSupport::credentialsFor(user), nullptr, QStringLiteral("demo.tavo"), nullptr))
        return nullptr;
    settle();
    SessionManagerBase* session = client->currentSession();
    // Yields null unless the client has a session that reports signed in after the scheduler
    // settled, and every test checks that with QVERIFY.
    return session && session->isSignedIn() ? session : nullptr;
}

Providers::Factory* TestProviderFactory::makeFactory(SessionManagerBase* session)
{
    // Built without a parent. The factory lives until cleanup or until a test deletes it.
    m_Factory = new Providers::Factory(session, session->contactsManager(), nullptr, nullptr, Utils::WindowContext());
    return m_Factory;
}

QList<Vyx::Contacts::ContactPtr> TestProviderFactory::rosterContacts(SessionManagerBase* session) const
{
    QList<Vyx::Contacts::ContactPtr> roster;
    for (const Vyx::Contacts::ContactPtr& contact : session->contactsManager()->contacts()) {
        // Keeps only stored contacts that have a nonzero id, are not temporary and have a SIP
        // address. Cards, chats and syncs are opened on these.
        if (contact && contact->getId() != 0 && !contact->isTemporary()
            && !contact->getProperty(Vyx::Contacts::Properties::Sip).toString().isEmpty())
            roster.append(contact);
    }
    return roster;
}

void TestProviderFactory::sameCardTwiceRaisesIt_data()
{
    QTest::addColumn<bool>("editSecond");
    // The first call always opens in view mode; the row chooses the mode of the second call for
    // the same contact.
    QTest::newRow("view, then view") << false;
    QTest::newRow("view, then edit") << true;
}

void TestProviderFactory::sameCardTwiceRaisesIt()
{
    QFETCH(bool, editSecond);
    SessionManagerBase* alice = signIn(Alice);
    QVERIFY(alice);
    Providers::Factory* factory = makeFactory(alice);
    const QList<Vyx::Contacts::ContactPtr> roster = rosterContacts(alice);
    QVERIFY(!roster.isEmpty());
    Vyx::Contacts::IContact* contact = roster.first().data();
    factory->showContactCard(false, contact, false);
    QML::ContactCard* first = factory->contactCard(contact->getId());
    QVERIFY(first);
    QVERIFY(!first->editMode());
    QCOMPARE(liveCards(), QList<QML::ContactCard*>{first});
    // Asking again for the same contact must raise the existing card, not open a second one. The
    // card's edit mode follows the latest call, so "view, then edit" switches the open card into
    // edit mode.
    factory->showContactCard(false, contact, editSecond);
    QCOMPARE(factory->contactCard(contact->getId()), first);
    QCOMPARE(liveCards(), QList<QML::ContactCard*>{first});
    QVERIFY(first->isVisible());
    QCOMPARE(first->editMode(), editSecond);
}

void TestProviderFactory::cardWithoutArgumentsIsTheConferenceForm()
{
    SessionManagerBase* alice = signIn(Alice);
    QVERIFY(alice);
    Providers::Factory* factory = makeFactory(alice);
    QVERIFY(liveCards().isEmpty());
    // Asked by name with no arguments.
    QVERIFY(QMetaObject::invokeMethod(factory, "showContactCard"));
    QCOMPARE(liveCards().size(), 1);
    QML::ContactCard* card = liveCards().constFirst();
    QVERIFY(card->isConference());
    QVERIFY(!card->getContact() || card->getContact()->isTemporary());
    QVERIFY(!card->editMode());
}

void TestProviderFactory::cardClosesWhenTheServiceDeletesTheContact()
{
    SessionManagerBase* alice = signIn(Alice);
    QVERIFY(alice);
    Providers::Factory* factory = makeFactory(alice);
    const QList<Vyx::Contacts::ContactPtr> roster = rosterContacts(alice);
    QVERIFY(!roster.isEmpty());
    const int id = roster.first()->getId();
    factory->showContactCard(false, roster.first().data(), false);
    QPointer<QML::ContactCard> card = factory->contactCard(id);
    QVERIFY(card);
    // Another device of the user removes the contact.
    SessionManagerBase* other = signIn(Alice);
    QVERIFY(other);
    other->contactsManager()->removeContacts({id});
    settle();
    // QTRY_VERIFY keeps processing events, because the card may close after the removal is
    // delivered; the guarded pointer turns null once the card is destroyed.
    QTRY_VERIFY(!card);
    QVERIFY(!factory->contactCard(id));
    QVERIFY(liveCards().isEmpty());
}

void TestProviderFactory::noVolumeHelperWithoutCallAudio_data()
{
    QTest::addColumn<QString>("value85");
    QTest::addColumn<QString>("value100");
    QTest::addColumn<bool>("helper");
    // The helper is expected whenever either of the two configuration entries is "true", and only
    // then.
    QTest::newRow("85 and 100 false") << "false"
                                      << "false" << false;
    QTest::newRow("85 true") << "true"
                             << "false" << true;
    QTest::newRow("100 true") << "false"
                              << "true" << true;
}

void TestProviderFactory::noVolumeHelperWithoutCallAudio()
{
    QFETCH(QString, value85);
    QFETCH(QString, value100);
    QFETCH(bool, helper);
    Vyx::Service::Account* account = m_Service->dataAccount(Alice);
    QVERIFY(account);
    // Written into the service's account before signIn, so the session holds these values from its
    // start.
    account->configuration[85] = value85;
    account->configuration[100] = value100;
    SessionManagerBase* alice = signIn(Alice);
    QVERIFY(alice);
    Providers::Factory* factory = makeFactory(alice);
    QCOMPARE(factory->mediaVolumeHelper() != nullptr, helper);
}

void TestProviderFactory::groupErrorTexts_data()
{
    QTest::addColumn<int>("max");
    QTest::addColumn<bool>("existing");
    QTest::addColumn<QString>("text");
    // In the start text %1 is always filled in, even for zero or negative limits. Adding to an
    // existing communication uses the text without a number when the limit is zero or below, and
    // the numbered text from one upward.
    const QString start = QStringLiteral(
        "Initiating group communication failed. You cannot select more than %1 contacts to start a group "
        "communication with. Check your selection and try again.");
    const QString none = QStringLiteral("Failed to add contacts to the communication. You cannot add any more "
                                        "contacts to your group communication.");
    const QString more = QStringLiteral("Failed to add contacts to the communication. You cannot add more than %1 "
                                        "contacts to your group communication. Check your selection and try again.");
    QTest::newRow("start, 5") << 5 << false << start.arg(5);
    QTest::newRow("start, 0") << 0 << false << start.arg(0);
    QTest::newRow("start, negative") << -7 << false << start.arg(-7);
    // 2147483647 is the largest int, which checks that the limit is printed whole and not wrapped.
    QTest::newRow("start, huge") << 2147483647 << false << start.arg(QStringLiteral("2147483647"));
    QTest::newRow("add, 0") << 0 << true << none;
    QTest::newRow("add, negative") << -1 << true << none;
    // Written as -2147483647 - 1 because the literal 2147483648 does not fit in an int; this is
    // the smallest int.
    QTest::newRow("add, most negative") << int(-2147483647 - 1) << true << none;
    QTest::newRow("add, 1") << 1 << true << more.arg(1);
    QTest::newRow("add, huge") << 2147483647 << true << more.arg(QStringLiteral("2147483647"));
}

void TestProviderFactory::groupErrorTexts()
{
    QFETCH(int, max);
    QFETCH(bool, existing);
    QFETCH(QString, text);
    SessionManagerBase* alice = signIn(Alice);
    QVERIFY(alice);
    Providers::Factory* factory = makeFactory(alice);
    // Calls the callback directly, without the controller's signal. The box may appear only after
    // events run, hence QTRY_COMPARE.
    factory->cbGroupCommunicationError(max, existing);
    QTRY_COMPARE(messageWindows().size(), 1);
    Dialogs::MessageWindow* box = messageWindows().constFirst();
    QCOMPARE(box->windowTitle(), QStringLiteral("Error"));
    QCOMPARE(box->text(), text);
    // Only an OK button, and any never-ask-again checkbox stays hidden, so error boxes cannot be
    // silenced.
    QCOMPARE(box->buttonBox()->standardButtons(), QDialogButtonBox::StandardButtons(QDialogButtonBox::Ok));
    QVERIFY(!box->neverAskAgainCheckBox() || !box->neverAskAgainCheckBox()->isVisible());
}

void TestProviderFactory::groupChatOverTheLimitIsRefused_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("selected");
    QTest::addColumn<bool>("refused");
    QTest::newRow("four over three") << 3 << 4 << true;
    QTest::newRow("three of three") << 3 << 3 << false;
    QTest::newRow("two over one") << 1 << 2 << true;
    // -1 leaves the account's demo limit untouched; the row expects four contacts to be accepted
    // under it.
    QTest::newRow("default limit, four") << -1 << 4 << false;
}

// A provider of the factory, its source four selected contacts: Chat is
// offered and, over the account's limit, refused with the limit's text.
void TestProviderFactory::groupChatOverTheLimitIsRefused()
{
    QFETCH(int, limit);
    QFETCH(int, selected);
    QFETCH(bool, refused);
    Vyx::Service::Account* account = m_Service->dataAccount(Alice);
    QVERIFY(account);
    if (limit > 0)
        account->groupCommunicationLimit = limit;
    SessionManagerBase* alice = signIn(Alice);
    QVERIFY(alice);
    Providers::Factory* factory = makeFactory(alice);
    const QList<Vyx::Contacts::ContactPtr> roster = rosterContacts(alice);
    // The failure message prints how many roster contacts the demo data provided.
    QVERIFY2(roster.size() >= selected, qPrintable(QString::number(roster.size())));
    QObject owner;
    Vyx::Actions::Provider* provider = factory->createActionsProvider(&owner, true);
    // Checks the provider's model invariants on every change and reports failures through QtTest,
    // so the action list rebuilt by each setContacts is validated too.
    QAbstractItemModelTester tester(provider, QAbstractItemModelTester::FailureReportingMode::QtTest);
    Vyx::Actions::ContactSourceComposite composite;
    QList<Vyx::Contacts::IContact*> contacts;
    for (int i = 0; i < selected; ++i)
        contacts.append(roster.at(i).data());
    composite.setContacts(contacts);
    provider->setActionSource(&composite);
    Vyx::Actions::Action* chat = provider->getActionById(Vyx::Actions::Action::Chat);
    QVERIFY(chat);
    QVERIFY(chat->isEnabled());
    // Attached before the trigger so that a refusal, which arrives during settle, is recorded.
    QSignalSpy errors(alice->commsSessionController(),
                      &Vyx::Controllers::CommsSessionController::groupCommunicationError);
    chat->trigger();
    settle();
    if (refused) {
        QCOMPARE(errors.size(), 1);
        // The signal carries the limit and false, the start case. The box therefore shows the
        // start text checked in groupErrorTexts, for example "more than 3 contacts to start" in
        // the first row.
        QCOMPARE(errors.first().at(0).toInt(), limit);
        QCOMPARE(errors.first().at(1).toBool(), false);
        QTRY_COMPARE(messageWindows().size(), 1);
        QVERIFY(messageWindows().constFirst()->text().contains(
            QStringLiteral("more than %1 contacts to start").arg(limit)));
    } else {
        QCOMPARE(errors.size(), 0);
        QVERIFY(messageWindows().isEmpty());
    }
    // One contact alone: a one-to-one chat, offered whatever the limit.
    composite.setContacts({roster.first().data()});
    // Looked up again after the source changes instead of reusing the earlier action pointer.
    chat = provider->getActionById(Vyx::Actions::Action::Chat);
    QVERIFY(chat);
    QVERIFY(chat->isEnabled());
    const int before = errors.size();
    chat->trigger();
    settle();
    // No new refusal; the contact's own session exists with chat active and is not a group.
    QCOMPARE(errors.size(), before);
    Vyx::Controllers::CommunicationSession* opened
        = alice->commsSessionController()->getSession(roster.first()->getId());
    QVERIFY(opened);
    QVERIFY(opened->chatActive());
    QVERIFY(!opened->isGroup());
}

void TestProviderFactory::callSettingsWaitForTheServices_data()
{
    QTest::addColumn<QString>("value199");
    QTest::addColumn<QStringList>("services");
    QTest::addColumn<bool>("enabled");
    // Call settings are expected only when entry 199 is "true" and the account reports at least
    // one service. The third row has 199 "true" but no services, so the entry stays off.
    QTest::newRow("services, configured") << "true" << QStringList{"call-forwarding"} << true;
    QTest::newRow("services, 199 false") << "false" << QStringList{"call-forwarding"} << false;
    QTest::newRow("no services") << "true" << QStringList() << false;
}

void TestProviderFactory::callSettingsWaitForTheServices()
{
    QFETCH(QString, value199);
    QFETCH(QStringList, services);
    QFETCH(bool, enabled);
    Vyx::Service::Account* account = m_Service->dataAccount(Alice);
    QVERIFY(account);
    account->configuration[199] = value199;
    // These entries are "true" in every row, so only entry 199 and the service list vary between
    // rows.
    for (int value : {200, 381, 201})
        account->configuration[value] = QStringLiteral("true");
    account->callServices = services;
    SessionManagerBase* alice = signIn(Alice);
    QVERIFY(alice);
    Vyx::Controllers::SupplementaryServicesController* controller = alice->supplementaryServicesController();
    QVERIFY(controller);
    // The controller is ready and already holds the account's services before the factory exists.
    // The factory's enabler must therefore take the decision from that earlier report.
    QVERIFY(controller->isReady());
    QCOMPARE(controller->services(), services);
    // A factory made before the services are told: the entry waits.
    QAction entry(QStringLiteral("Call Settings..."));
    Providers::Factory* factory = makeFactory(alice);
    Utils::AggregationEnabler* enabler = factory->getCallSettingsEnabler();
    QVERIFY(enabler);
    enabler->aggregate(&entry);
    // Enabled and visible always move together for this entry.
    QCOMPARE(entry.isEnabled(), enabled);
    QCOMPARE(entry.isVisible(), enabled);
    // Told again (as after a reconnection): the same decision.
    controller->setServices(services);
    QCOMPARE(entry.isEnabled(), enabled);
    QCOMPARE(entry.isVisible(), enabled);
}

// Hidden while nothing was told; each later report decides again.
void TestProviderFactory::callSettingsFollowLaterReports()
{
    // A factory with no session and an empty contacts pointer. Its enabler still works and keeps
    // the entry off, because nothing has been reported to it.
    Providers::Factory bare(nullptr, Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts>(), nullptr, nullptr,
                            Utils::WindowContext());
    QAction untold(QStringLiteral("Call Settings..."));
    bare.getCallSettingsEnabler()->aggregate(&untold);
    QVERIFY(!untold.isEnabled());
    QVERIFY(!untold.isVisible());

    Vyx::Service::Account* account = m_Service->dataAccount(Alice);
    QVERIFY(account);
    for (int value : {199, 200, 381, 201})
        account->configuration[value] = QStringLiteral("true");
    SessionManagerBase* alice = signIn(Alice);
    QVERIFY(alice);
    Providers::Factory* factory = makeFactory(alice);
    QAction entry(QStringLiteral("Call Settings..."));
    factory->getCallSettingsEnabler()->aggregate(&entry);
    // Before this test reports any services the entry starts hidden. A non-empty list then shows
    // and enables it, and an empty list hides and disables it again.
    QVERIFY(!entry.isVisible());
    alice->supplementaryServicesController()->setServices({QStringLiteral("do-not-disturb")});
    QVERIFY(entry.isEnabled());
    QVERIFY(entry.isVisible());
    alice->supplementaryServicesController()->setServices({});
    QVERIFY(!entry.isEnabled());
    QVERIFY(!entry.isVisible());
}

void TestProviderFactory::outlookQuestion_data()
{
    QTest::addColumn<QString>("values");
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("answer");
    // The question is asked only when a missing setting has its entries "true": the search setting
    // needs entry 186, and the calendar setting needs both 401 and 6. With "401" alone and both
    // keys missing nothing is asked, while "401,6" with only the search key present asks.
    QTest::newRow("both settings exist") << "186,401,6" << QStringList{SearchKey, CalendarKey} << false << false;
    QTest::newRow("nothing configured") << "" << QStringList() << false << false;
    QTest::newRow("search missing, 186") << "186" << QStringList{CalendarKey} << true << true;
    QTest::newRow("calendar missing, 401 and 6") << "401,6" << QStringList{SearchKey} << true << false;
    QTest::newRow("calendar missing, 401 without 6") << "401" << QStringList() << false << false;
    QTest::newRow("both missing, declined") << "186,401,6" << QStringList() << true << false;
    QTest::newRow("both missing, accepted") << "186,401,6" << QStringList() << true << true;
}

void TestProviderFactory::outlookQuestion()
{
    QFETCH(QString, values);
    QFETCH(QStringList, existing);
    QFETCH(bool, asked);
    QFETCH(bool, answer);
    Vyx::Service::Account* account = m_Service->dataAccount(Alice);
    QVERIFY(account);
    // All three entries are reset to "false" first, so only the ones a row lists become "true".
    for (int value : {186, 401, 6})
        account->configuration[value] = QStringLiteral("false");
    for (const QString& value : values.split(QLatin1Char(','), Qt::SkipEmptyParts))
        account->configuration[value.toInt()] = QStringLiteral("true");
    {
        Vyx::Settings settings(Vyx::Settings::User);
        for (const QString& key : existing)
            settings.setValue(key, false);
    }
    SessionManagerBase* alice = signIn(Alice);
    QVERIFY(alice);
    Providers::Factory* factory = makeFactory(alice);
    QSignalSpy accepted(factory, &Providers::Factory::outlookFirstRunQueryAccepted);
    factory->showOutlookFirstRunDialog();
    // When nothing needs asking, the accepted signal fires once at once and no dialog is kept, so
    // listeners proceed as if the user had agreed.
    if (!asked) {
        QCOMPARE(accepted.size(), 1);
        QVERIFY(!factory->outlookQuestion());
        QVERIFY(messageWindows().isEmpty());
        return;
    }
    QCOMPARE(accepted.size(), 0);
    Dialogs::MessageWindow* box = factory->outlookQuestion();
    QVERIFY(box);
    QTRY_VERIFY(box->isVisible());
    QCOMPARE(box->windowTitle(), QStringLiteral("Outlook integration"));
    QVERIFY(box->text().startsWith(QStringLiteral("If you have Outlook installed on your computer")));
    // The question text names the running application.
    QVERIFY(box->text().contains(QCoreApplication::applicationName()));
    QPushButton* button = box->buttonBox()->button(answer ? QDialogButtonBox::Yes : QDialogButtonBox::No);
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_VERIFY(!factory->outlookQuestion());
    // Only Yes emits accepted; No closes the question without it.
    QCOMPARE(accepted.size(), answer ? 1 : 0);
    // Both settings hold the answer: the next sign-in asks nothing.
    {
        const Vyx::Settings settings(Vyx::Settings::User);
        QVERIFY(settings.contains(SearchKey));
        QVERIFY(settings.contains(CalendarKey));
        QCOMPARE(settings.value(SearchKey).toBool(), answer);
        QCOMPARE(settings.value(CalendarKey).toBool(), answer);
    }
    QSignalSpy again(factory, &Providers::Factory::outlookFirstRunQueryAccepted);
    // With both keys now present, a second call accepts at once and keeps no dialog.
    factory->showOutlookFirstRunDialog();
    QCOMPARE(again.size(), 1);
    QVERIFY(!factory->outlookQuestion());
}

void TestProviderFactory::sessionClosedWithCardAndQuestionOpen()
{
    Vyx::Service::Account* account = m_Service->dataAccount(Alice);
    QVERIFY(account);
    // Only entry 186 is made "true", and init removed the search key, so the question will be
    // asked.
    account->configuration[186] = QStringLiteral("true");
    SessionManagerBase* alice = signIn(Alice);
    QVERIFY(alice);
    Providers::Factory* factory = makeFactory(alice);
    const QList<Vyx::Contacts::ContactPtr> roster = rosterContacts(alice);
    QVERIFY(!roster.isEmpty());
    factory->showContactCard(false, roster.first().data(), true);
    QPointer<QML::ContactCard> card = factory->contactCard(roster.first()->getId());
    QVERIFY(card);
    factory->showOutlookFirstRunDialog();
    QPointer<Dialogs::MessageWindow> question = factory->outlookQuestion();
    QVERIFY(question);
    // Deleting the factory destroys its card immediately. The open question is only required to be
    // gone or hidden once deferred deletions have run.
    delete factory;
    QVERIFY(!card);
    QVERIFY(liveCards().isEmpty());
    TestSupport::flushDeferredDeletes();
    QTRY_VERIFY(!question || !question->isVisible());
    // Nothing was answered: nothing stored.
    const Vyx::Settings settings(Vyx::Settings::User);
    // Closing the question without an answer stores neither key.
    QVERIFY(!settings.contains(SearchKey));
    QVERIFY(!settings.contains(CalendarKey));
}

void TestProviderFactory::syncResultIsReleased()
{
    SessionManagerBase* alice = signIn(Alice);
    QVERIFY(alice);
    Providers::Factory* factory = makeFactory(alice);
    Vyx::Controllers::Search::SearchController* search = alice->searchController();
    QVERIFY(search);
    const QList<Vyx::Contacts::ContactPtr> roster = rosterContacts(alice);
    QVERIFY(!roster.isEmpty());
    // A contact known by its address alone, as one typed into Add Contact.
    Vyx::Contacts::IContact contact;
    contact.setProperty(Vyx::Contacts::Properties::Sip, roster.first()->getProperty(Vyx::Contacts::Properties::Sip));
    contact.setSearchHitString(QStringLiteral("bo"));
    QVERIFY(contact.getName().isEmpty());
    QVERIFY(search->findChildren<Vyx::Controllers::Search::ContactSyncResult*>().isEmpty());
    // Each sync creates exactly one ContactSyncResult as a child of the session's search
    // controller, which is how the test finds it.
    factory->syncContact(&contact);
    const QList<Vyx::Controllers::Search::ContactSyncResult*> results
        = search->findChildren<Vyx::Controllers::Search::ContactSyncResult*>();
    QCOMPARE(results.size(), 1);
    QPointer<Vyx::Controllers::Search::ContactSyncResult> result = results.constFirst();
    // Moves the manual clock forward so the directory reply arrives. The finished result stays
    // alive until deferred deletions run and is gone afterwards.
    m_Service->scheduler()->advance(1000);
    QVERIFY(result && result->isFinished());
    TestSupport::flushDeferredDeletes();
    QVERIFY(!result);
    // The directory's data reached the contact.
    QVERIFY(contact.searchHitString().isEmpty());
    QCOMPARE(contact.getDisplayName(), roster.first()->getDisplayName());
}

void TestProviderFactory::syncResultOfAGoneContactIsIgnored()
{
    SessionManagerBase* alice = signIn(Alice);
    QVERIFY(alice);
    Providers::Factory* factory = makeFactory(alice);
    Vyx::Controllers::Search::SearchController* search = alice->searchController();
    QVERIFY(search);
    const QList<Vyx::Contacts::ContactPtr> roster = rosterContacts(alice);
    QVERIFY(!roster.isEmpty());
    auto* gone = new Vyx::Contacts::IContact();
    gone->setProperty(Vyx::Contacts::Properties::Sip, roster.first()->getProperty(Vyx::Contacts::Properties::Sip));
    factory->syncContact(gone);
    QCOMPARE(search->findChildren<Vyx::Controllers::Search::ContactSyncResult*>().size(), 1);
    QPointer<Vyx::Controllers::Search::ContactSyncResult> result
        = search->findChildren<Vyx::Controllers::Search::ContactSyncResult*>().constFirst();
    // The contact is deleted while its sync is still pending. The finished result must then report
    // no contact and still be released.
    delete gone;
    m_Service->scheduler()->advance(1000);
    QVERIFY(result && result->isFinished());
    QVERIFY(!result->getContact());
    TestSupport::flushDeferredDeletes();
    QVERIFY(!result);
    // A result that arrives after the factory touches nothing.
    factory->syncContact(roster.first().data());
    // The factory is deleted before the reply arrives; the reply must run with no factory left,
    // and the roster contact is checked afterwards.
    delete factory;
    m_Service->scheduler()->advance(1000);
    TestSupport::flushDeferredDeletes();
    QVERIFY(roster.first());
}

void TestProviderFactory::syncStoresHostileTextAsText_data()
{
    QTest::addColumn<QString>("text");
    // Rows cover markup, control and direction-override characters, 10,000 characters and a script
    // element.
    QTest::newRow("markup") << "<b>Chief</b> <img src=x onerror=alert(1)>";
    QTest::newRow("control characters") << QStringLiteral("A\x01\x1b[31mB\u202eC\tD");
    QTest::newRow("10,000 characters") << QString(10000, QLatin1Char('w'));
    QTest::newRow("script") << "<script>document.write('x')</script>";
}

// What the directory knows of a person is stored as it came: text, whatever
// it looks like.
void TestProviderFactory::syncStoresHostileTextAsText()
{
    QFETCH(QString, text);
    // A copy of the demo data in which the first person who has a SIP address but no account gets
    // this text as both title and company.
    Vyx::Service::DemoData data = Vyx::Service::DemoData::builtIn();
    QString sip;
    for (Vyx::Service::Contact& person : data.contacts) {
        if (!person.sip.isEmpty() && person.account.isEmpty()) {
            person.title = text;
            person.company = text;
            sip = person.sip;
            break;
        }
    }
    QVERIFY(!sip.isEmpty());
    // Replaces the service init built with one serving the edited data. It reuses the same clock,
    // and cleanup deletes this new service.
    delete m_Service;
    m_Service = new Vyx::Service::Service(data, Vyx::Service::Timing::immediate(), this, m_Clock);
    SessionManagerBase* alice = signIn(Alice);
    QVERIFY(alice);
    Providers::Factory* factory = makeFactory(alice);
    Vyx::Contacts::IContact contact;
    contact.setProperty(Vyx::Contacts::Properties::Sip, sip);
    factory->syncContact(&contact);
    m_Service->scheduler()->advance(1000);
    TestSupport::flushDeferredDeletes();
    // Both properties must equal the text exactly, with nothing escaped, stripped or shortened.
    QCOMPARE(contact.getProperty(Vyx::Contacts::Properties::Title).toString(), text);
    QCOMPARE(contact.getProperty(Vyx::Contacts::Properties::Company).toString(), text);
}

void TestProviderFactory::setAlwaysOnTopReachesTheLocationDialog()
{
    SessionManagerBase* alice = signIn(Alice);
    QVERIFY(alice);
    Providers::Factory* factory = makeFactory(alice);
    Utils::PresenceHelper* presence = factory->getPresenceHelper();
    // Skipped rather than failed when the session provides no presence helper.
    if (!presence)
        QSKIP("alice's session has no presence helper");
    presence->showLocationPublish();
    QWidget* dialog = presence->locationPublish();
    QVERIFY(dialog);
    // In Qt, changing a shown widget's window flags hides it, so each call must both set the
    // stays-on-top flag to match and leave the dialog visible.
    for (bool onTop : {true, false, true}) {
        factory->setAlwaysOnTop(onTop);
        QCOMPARE(dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint), onTop);
        QVERIFY(dialog->isVisible());
    }
    dialog->close();
}

void TestProviderFactory::ownLocationsReachTheLocationService_data()
{
    // How many own locations the availability helper publishes, and
    // whether the location service has ended before.
    QTest::addColumn<int>("published");
    QTest::addColumn<bool>("ended");
    QTest::newRow("none") << 0 << false;
    QTest::newRow("one") << 1 << false;
    QTest::newRow("three") << 3 << false;
    QTest::newRow("after the service's end") << 2 << true;
}

void TestProviderFactory::ownLocationsReachTheLocationService()
{
    QFETCH(int, published);
    QFETCH(bool, ended);
    SessionManagerBase* alice = signIn(Alice);
    QVERIFY(alice);
    Vyx::Presence::LocationService* service = alice->locationService();
    QVERIFY(service);
    Providers::Factory* factory = makeFactory(alice);
    Utils::PresenceHelper* presence = factory->getPresenceHelper();
    QVERIFY(presence);
    // What the sources told at the opening may have been published already.
    const int before = service->ownLocationChanges();
    if (ended)
        service->uninitialize();
    for (int i = 0; i < published; ++i)
        emit presence->ownLocationChanged();
    QCOMPARE(service->ownLocationChanges(), before + (ended ? 0 : published));
}

// The link is made only between a session's location service and a
// helper: without either end, nothing is linked and nothing breaks.
void TestProviderFactory::ownLocationLinkNeedsBothEnds_data()
{
    QTest::addColumn<bool>("withSession");
    QTest::addColumn<bool>("withHelper");
    QTest::newRow("no session") << false << true;
    QTest::newRow("no helper") << true << false;
    QTest::newRow("neither") << false << false;
}

void TestProviderFactory::ownLocationLinkNeedsBothEnds()
{
    QFETCH(bool, withSession);
    QFETCH(bool, withHelper);
    SessionManagerBase* alice = signIn(Alice);
    QVERIFY(alice);
    Vyx::Presence::LocationService* service = alice->locationService();
    QVERIFY(service);
    Utils::PresenceHelper* helper = makeFactory(alice)->getPresenceHelper();
    QVERIFY(helper);
    const int before = service->ownLocationChanges();
    // A second link, missing an end, adds nothing to the factory's own.
    Providers::OwnLocationLink::connect(withSession ? alice : nullptr, withHelper ? helper : nullptr);
    emit helper->ownLocationChanged();
    QCOMPARE(service->ownLocationChanges(), before + 1);
}

void TestProviderFactory::cardMenuBarEntries_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("contactEntries");
    QTest::addColumn<bool>("close");
    // View shows only Edit Profile, edit shows Save Profile and Cancel Edit, and the add form
    // shows Add Contact and no Close action.
    QTest::newRow("view (37)") << "view" << QStringList{QStringLiteral("Edit Profile")} << true;
    QTest::newRow("edit (37)") << "edit" << QStringList{QStringLiteral("Save Profile"), QStringLiteral("Cancel Edit")}
                               << true;
    QTest::newRow("add (38)") << "add" << QStringList{QStringLiteral("Add Contact")} << false;
}

// Which of the card's own entries its menu bar shows in each mode.
void TestProviderFactory::cardMenuBarEntries()
{
    QFETCH(QString, mode);
    QFETCH(QStringList, contactEntries);
    QFETCH(bool, close);
    SessionManagerBase* alice = signIn(Alice);
    QVERIFY(alice);
    Providers::Factory* factory = makeFactory(alice);
    const QList<Vyx::Contacts::ContactPtr> roster = rosterContacts(alice);
    QVERIFY(!roster.isEmpty());
    if (mode == QLatin1String("add"))
        factory->showContactCard(false, nullptr, false);
    else
        factory->showContactCard(false, roster.first().data(), mode == QLatin1String("edit"));
    QCOMPARE(liveCards().size(), 1);
    QML::ContactCard* card = liveCards().constFirst();
    Utils::MenuBarHandler* handler = card->menuBarHandler();
    QVERIFY(handler);
    QVERIFY(handler->menuBar());
    // The handler's menu bar must be the card's own child menu bar.
    QCOMPARE(card->findChild<QMenuBar*>(), handler->menuBar());
    QMenu* contactMenu = handler->getMenu(Utils::MenuBar::MenuId::EContact);
    QVERIFY(contactMenu);
    // Only these five entries belong to the card; other entries in the Contact menu are ignored by
    // the comparison.
    const QStringList own{QStringLiteral("Edit Profile"), QStringLiteral("Save Profile"), QStringLiteral("Cancel Edit"),
                          QStringLiteral("Import Directory Information to Profile"), QStringLiteral("Add Contact")};
    const auto shown = [contactMenu, &own] {
        QStringList out;
        for (QAction* action : contactMenu->actions()) {
            // Drops mnemonic ampersands and anything after a tab, so "&Edit Profile\tCtrl+E"
            // compares as "Edit Profile".
            const QString text = action->text().remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0);
            if (action->isVisible() && own.contains(text))
                out << text;
        }
        return out;
    };
    // Retried while events run, since entry visibility may settle afterwards. The comparison also
    // fixes the order of the entries.
    QTRY_COMPARE(shown(), contactEntries);
    QAction* closeAction = handler->getAction(Utils::MenuBar::ActionId::EClose);
    QCOMPARE(closeAction && closeAction->isVisible(), close);
    // Closed here so the card does not outlive the row.
    card->close();
}

// Generates main, creates the application object the widget windows need, and runs every private
// slot as a test.
QTEST_MAIN(TestProviderFactory)
#include "tst_provider_factory.moc"
