// The communications window's participants on their own, over a room
// joined on the embedded service and a plain widget standing for the
// window: the list and a new selection with each list, the row provider's
// and the menus' actions, the hover pop-up only while the window is active
// (and where it goes), the strip's contact search and its "Add", the
// user's place in the room, and hostile input from the documents.
#include "libqml/components/communicationswindow/communications_participants.h"

#include "Providers/Factory/factory.h"
#include "Utils/Actions/participant_menu_actions.h"
#include "Utils/selection_handlers.h"
#include "application/ApplicationInfo.h"
#include "libqml/components/mainwindow/contact_mouse_over.h"
#include "libqml/qml_types.h"
#include "libqml/style/qml_style.h"
#include "libqml/window/qml_view.h"

#include "demo_session.h"

#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Controllers/XmppChatController.h>
#include <Vyx/Data/CommsSessionParticipant.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Service.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QPointer>
#include <QQmlContext>
#include <QResource>
#include <QSignalSpy>
#include <QtTest>

using QML::CommsParticipants;
using Vyx::Data::CommsSessionParticipant;
using Vyx::Data::CommsSessionParticipants;

class TestCommsParticipants : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void eachListGetsItsSelection();
    void menuActionsFollowTheList();
    void popUpOnlyWhileTheWindowIsActive();
    void popUpPosition_data();
    void popUpPosition();
    void contactSearchIsMadeOnceAndFilters();
    void addAsksForTheParty_data();
    void addAsksForTheParty();
    void hostileRowsAreIgnored_data();
    void hostileRowsAreIgnored();
    void ownPlaceInTheRoom();
    void withoutASession();

private:
    CommsParticipants* make(Vyx::Controllers::CommunicationSession* session);

    TestSupport::DemoSignIn m_Demo;
    Providers::Factory* m_Factory = nullptr;
    QML::Style* m_Theme = nullptr;
    Vyx::Controllers::CommunicationSession* m_Session = nullptr;
    QPointer<QWidget> m_Window;
    QPointer<QML::View> m_Pane;
};

void TestCommsParticipants::initTestCase()
{
    ApplicationInfo::initResources();
    QVERIFY(QResource::registerResource(QStringLiteral(TAVO_DEFAULT_THEME_RCC)));
    registerQmlTypes();
    m_Theme = new QML::Style(this);
    m_Demo = TestSupport::signInToDemoService(this, QStringLiteral("alice@demo.tavo"));
    QVERIFY(m_Demo.session);
    m_Factory = new Providers::Factory(m_Demo.session, m_Demo.session->contactsManager(), nullptr, nullptr,
                                       Utils::WindowContext(nullptr, m_Theme));
    QVERIFY(m_Demo.session->xmppChatController()->joinRoom(QStringLiteral("lobby@conference.demo.tavo")));
    m_Demo.service->scheduler()->runUntilIdle();
    const QList<Vyx::Controllers::CommunicationSession*> sessions
        = m_Demo.session->commsSessionController()->getSessions();
    QCOMPARE(sessions.size(), 1);
    m_Session = sessions.first();
    const Vyx::Contacts::ContactPtr bob
        = m_Demo.session->contactsManager()->getContactByAddress(QStringLiteral("sip:bob@demo.tavo"), false, false);
    QVERIFY(bob);
    m_Session->addParticipants(QString::number(bob->getId()), QStringLiteral("bob@demo.tavo"));
}

void TestCommsParticipants::cleanupTestCase()
{
    delete m_Factory;
}

void TestCommsParticipants::init()
{
    m_Window = new QWidget;
    m_Window->resize(300, 200);
    m_Pane = new QML::View(m_Theme, m_Window);
}

void TestCommsParticipants::cleanup()
{
    delete m_Window.data();
}

CommsParticipants* TestCommsParticipants::make(Vyx::Controllers::CommunicationSession* session)
{
    return new CommsParticipants(m_Demo.session, session, m_Factory, nullptr, m_Theme, m_Window, m_Window);
}

void TestCommsParticipants::eachListGetsItsSelection()
{
    CommsParticipants* p = make(m_Session);
    QSignalSpy changed(p, &CommsParticipants::participantsChanged);
    QVERIFY(!p->selection());
    auto* first = new CommsSessionParticipants(m_Session);
    p->setParticipants(first);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(p->participants(), first);
    QPointer<Utils::ParticipantSelectionHandler> firstSelection = p->selection();
    QVERIFY(firstSelection);
    p->setParticipants(first);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(p->selection(), firstSelection.data());
    // A new list: a new selection, the old one goes later (the documents
    // may still hold it in this pass).
    auto* second = new CommsSessionParticipants(m_Session);
    p->setParticipants(second);
    QCOMPARE(changed.size(), 2);
    QVERIFY(p->selection() && p->selection() != firstSelection.data());
    QVERIFY(firstSelection);
    QTRY_VERIFY(firstSelection.isNull());
    p->setParticipants(nullptr);
    QCOMPARE(changed.size(), 3);
    QVERIFY(!p->selection());
    delete first;
    delete second;
}

void TestCommsParticipants::menuActionsFollowTheList()
{
    CommsParticipants* p = make(m_Session);
    QVERIFY(!p->menuActions());
    p->makeActionsProvider();
    p->makeMenuActions(m_Pane);
    QVERIFY(p->menuActions());
    // The participants pane reaches them by name.
    QCOMPARE(m_Pane->context()->contextProperty(QStringLiteral("participantActions")).value<QObject*>(),
             static_cast<QObject*>(p->menuActions()));
    // A selection without participants shows no menu.
    p->showPopupMenu({});
    p->showPopupMenu({m_Window.data(), nullptr});
    QVERIFY(!p->menu());
}

void TestCommsParticipants::popUpOnlyWhileTheWindowIsActive()
{
    CommsParticipants* p = make(m_Session);
    CommsSessionParticipant* bob = nullptr;
    for (CommsSessionParticipant* party : m_Session->getParticipants()->getParticipantsExcludeSelf())
        if (party->address() == QLatin1String("bob@demo.tavo"))
            bob = party;
    QVERIFY(bob);
    p->showMouseOver(QVariant::fromValue<QObject*>(bob));
    QVERIFY(!p->mouseOver());
    m_Window->show();
    QApplication::setActiveWindow(m_Window);
    QTRY_COMPARE(QApplication::activeWindow(), m_Window.data());
    p->showMouseOver(QVariant::fromValue<QObject*>(bob));
    QPointer<QML::ContactMouseOver> popUp = p->mouseOver();
    QVERIFY(popUp);
    QVERIFY(popUp->isVisible());
    QCOMPARE(popUp->parent(), nullptr);
    p->hideMouseOver();
    QVERIFY(!p->mouseOver());
    QTRY_VERIFY(popUp.isNull());
    // One taken down at once (its window being taken apart) is gone, and
    // its owner, going after it, deletes nothing twice.
    p->showMouseOver(QVariant::fromValue<QObject*>(bob));
    popUp = p->mouseOver();
    QVERIFY(popUp);
    p->deleteMouseOver();
    QVERIFY(popUp.isNull());
    QVERIFY(!p->mouseOver());
    // One left open goes with its owner.
    p->showMouseOver(QVariant::fromValue<QObject*>(bob));
    popUp = p->mouseOver();
    QVERIFY(popUp);
    delete p;
    QVERIFY(popUp.isNull());
}

void TestCommsParticipants::popUpPosition_data()
{
    QTest::addColumn<QPoint>("cursor");
    QTest::addColumn<QPoint>("expected");
    QTest::newRow("room right and below") << QPoint(100, 100) << QPoint(105, 100);
    QTest::newRow("at the right edge") << QPoint(700, 100) << QPoint(495, 100);
    QTest::newRow("at the bottom") << QPoint(100, 550) << QPoint(105, 450);
    QTest::newRow("bottom right corner") << QPoint(799, 599) << QPoint(594, 499);
}

void TestCommsParticipants::popUpPosition()
{
    QFETCH(QPoint, cursor);
    QFETCH(QPoint, expected);
    QCOMPARE(CommsParticipants::mouseOverPosition(cursor, QRect(0, 0, 800, 600), QSize(200, 100)), expected);
}

void TestCommsParticipants::contactSearchIsMadeOnceAndFilters()
{
    CommsParticipants* p = make(m_Session);
    QSignalSpy changed(p, &CommsParticipants::contactModelChanged);
    QVERIFY(!p->contactModel());
    p->makeContactModel();
    QAbstractItemModel* model = p->contactModel();
    QVERIFY(model);
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    p->makeContactModel();
    QCOMPARE(p->contactModel(), model);
    QCOMPARE(changed.size(), 1);
    // Nothing until the user types.
    QCOMPARE(model->rowCount(), 0);
    p->searchTextChanged(QStringLiteral("b"));
    const int some = model->rowCount();
    QVERIFY(some >= 1);
    p->searchTextChanged(QStringLiteral("Bob"));
    QVERIFY(model->rowCount() >= 1);
    QVERIFY(model->rowCount() <= some);
    p->searchTextChanged(QString(5000, QLatin1Char('\x01')) + QStringLiteral("<script>"));
    QCOMPARE(model->rowCount(), 0);
    p->searchTextChanged(QString());
    QCOMPARE(model->rowCount(), 0);
}

void TestCommsParticipants::addAsksForTheParty_data()
{
    QTest::addColumn<QString>("uri");
    QTest::addColumn<int>("contactId");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<QString>("expectedUri");
    QTest::newRow("number") << " 1234 " << -1 << true << "1234";
    QTest::newRow("contact") << QString() << 7 << true << QString();
    QTest::newRow("blank") << "   " << -1 << false << QString();
    QTest::newRow("nothing") << QString() << -1 << false << QString();
    QTest::newRow("markup") << "<b>x</b>" << -1 << true << "<b>x</b>";
}

void TestCommsParticipants::addAsksForTheParty()
{
    QFETCH(QString, uri);
    QFETCH(int, contactId);
    QFETCH(bool, asked);
    QFETCH(QString, expectedUri);
    CommsParticipants* p = make(m_Session);
    QSignalSpy add(p, &CommsParticipants::addParticipant);
    p->addParticipantClicked(uri, contactId);
    QCOMPARE(add.size(), asked ? 1 : 0);
    if (asked) {
        QCOMPARE(add.first().at(0).value<Vyx::Controllers::CommunicationSession*>(), m_Session);
        QCOMPARE(add.first().at(1).toString(), expectedUri);
        QCOMPARE(add.first().at(2).toInt(), contactId);
    }
}

void TestCommsParticipants::hostileRowsAreIgnored_data()
{
    QTest::addColumn<QVariant>("row");
    QTest::newRow("empty") << QVariant();
    QTest::newRow("text") << QVariant(QStringLiteral("<b>bob</b>"));
    QTest::newRow("another object") << QVariant::fromValue<QObject*>(this);
    QTest::newRow("null object") << QVariant::fromValue<QObject*>(nullptr);
}

void TestCommsParticipants::hostileRowsAreIgnored()
{
    QFETCH(QVariant, row);
    CommsParticipants* p = make(m_Session);
    p->makeActionsProvider();
    m_Window->show();
    QApplication::setActiveWindow(m_Window);
    p->triggerAction(row, 3);
    p->showMouseOver(row);
    QVERIFY(!p->mouseOver());
}

void TestCommsParticipants::ownPlaceInTheRoom()
{
    CommsParticipants* p = make(m_Session);
    // Alice joined the room on the service; she is no outsider there.
    QVERIFY(p->ownAffiliation() != 0);
    QCOMPARE(make(nullptr)->ownAffiliation(), 0);
}

void TestCommsParticipants::withoutASession()
{
    CommsParticipants* p = new CommsParticipants(nullptr, nullptr, nullptr, nullptr, m_Theme, m_Window, m_Window);
    p->makeActionsProvider();
    p->makeMenuActions(nullptr);
    p->makeContactModel();
    QVERIFY(!p->contactModel());
    QSignalSpy add(p, &CommsParticipants::addParticipant);
    p->addParticipantClicked(QStringLiteral("1234"), -1);
    QCOMPARE(add.size(), 0);
    p->showPopupMenu({});
    p->showOwnPopupMenu(QStringLiteral("x"));
    QVERIFY(!p->ownMenu());
    p->addFromTranscript(nullptr);
}

QTEST_MAIN(TestCommsParticipants)
#include "tst_comms_participants.moc"
