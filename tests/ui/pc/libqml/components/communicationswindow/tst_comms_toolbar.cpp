// The communications window's toolbar on its own, over the embedded
// service, alice in a call with bob: the session's actions provider (made
// by the factory, none without one), whose buttons reach the controller
// with the window's session: no second call to the party, video added and
// removed, the chat shown; nothing once the session went.
#include "libqml/components/communicationswindow/communications_toolbar.h"
#include "Providers/Factory/factory.h"
#include "application/ApplicationInfo.h"
#include "comms_service_fixture.h"
#include "libqml/qml_types.h"
#include "libqml/style/qml_style.h"

#include <Vyx/Actions/Action.h>
#include <Vyx/Actions/Provider.h>
#include <Vyx/MediaEngine/Call.h>

#include <QtTest>

using QML::CommsToolbar;
using Vyx::Actions::Action;
using Vyx::Controllers::CommunicationSession;

class TestCommsToolbar : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void providerByTheFactory();
    void actionsOnTheSession_data();
    void actionsOnTheSession();
    void withoutASession();

private:
    TestSupport::CommsServiceFixture m_Service;
    QML::Style* m_Theme = nullptr;
};

void TestCommsToolbar::initTestCase()
{
    ApplicationInfo::initResources();
    registerQmlTypes();
    m_Theme = new QML::Style(this);
}

void TestCommsToolbar::init()
{
    QVERIFY(m_Service.start());
}

void TestCommsToolbar::cleanup()
{
    m_Service.reset();
}

void TestCommsToolbar::providerByTheFactory()
{
    CommunicationSession* session = m_Service.aliceCallsBob(true);
    QVERIFY(session);
    QObject owner;
    CommsToolbar toolbar(m_Service.alice, session, &owner);
    toolbar.makeActionsProvider(nullptr);
    QVERIFY(!toolbar.actionsProvider());
    Providers::Factory factory(m_Service.alice, m_Service.alice->contactsManager(), nullptr, nullptr,
                               Utils::WindowContext(nullptr, m_Theme));
    toolbar.makeActionsProvider(&factory);
    QVERIFY(toolbar.actionsProvider());
    // The window owns it.
    QCOMPARE(toolbar.actionsProvider()->parent(), &owner);
}

void TestCommsToolbar::actionsOnTheSession_data()
{
    QTest::addColumn<int>("id");
    QTest::newRow("call") << int(Action::Call);
    QTest::newRow("video call") << int(Action::VideoCall);
    QTest::newRow("chat") << int(Action::Chat);
}

// A button pressed on the toolbar reaches the controller with the window's
// session: the party's call in progress is no reason for a second one, its
// video goes on or off, the chat shows.
void TestCommsToolbar::actionsOnTheSession()
{
    QFETCH(int, id);
    CommunicationSession* session = m_Service.aliceCallsBob(true);
    QVERIFY(session);
    QVERIFY(session->getCall());
    const bool video = session->getCall()->isVideo();
    const bool chat = session->chatActive();
    CommsToolbar toolbar(m_Service.alice, session, nullptr);
    Providers::Factory factory(m_Service.alice, m_Service.alice->contactsManager(), nullptr, nullptr,
                               Utils::WindowContext(nullptr, m_Theme));
    toolbar.makeActionsProvider(&factory);
    QVERIFY(toolbar.actionsProvider());
    Action* action = toolbar.actionsProvider()->getActionById(id);
    QVERIFY(action);
    action->trigger();
    m_Service.settle();
    QCOMPARE(m_Service.alice->commsSessionController()->getSessions().size(), 1);
    QCOMPARE(session->getCall()->isVideo(), id == int(Action::VideoCall) ? !video : video);
    QCOMPARE(session->chatActive(), id == int(Action::Chat) ? true : chat);
}

// The window's session went (the window closes from the event loop): a
// button pressed meanwhile starts nothing.
void TestCommsToolbar::withoutASession()
{
    CommunicationSession* session = m_Service.aliceCallsBob(true);
    QVERIFY(session);
    CommsToolbar toolbar(m_Service.alice, session, nullptr);
    Providers::Factory factory(m_Service.alice, m_Service.alice->contactsManager(), nullptr, nullptr,
                               Utils::WindowContext(nullptr, m_Theme));
    toolbar.makeActionsProvider(&factory);
    QVERIFY(toolbar.actionsProvider());
    Action* call = toolbar.actionsProvider()->getActionById(int(Action::Call));
    QVERIFY(call);
    QPointer<CommunicationSession> gone(session);
    session->close();
    QTRY_VERIFY(!gone);
    m_Service.settle();
    QVERIFY(m_Service.alice->commsSessionController()->getSessions().isEmpty());
    call->trigger();
    m_Service.settle();
    QVERIFY(m_Service.alice->commsSessionController()->getSessions().isEmpty());
}

QTEST_MAIN(TestCommsToolbar)
#include "tst_comms_toolbar.moc"
