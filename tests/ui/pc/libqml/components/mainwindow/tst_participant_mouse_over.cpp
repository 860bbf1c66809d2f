// The communications window's participant pop-up over a room joined on the
// embedded service: one pop-up per hover (the older one deleted later),
// the participant's contact and role, the role following the participant,
// placed beside the pointer by the window's simpler rule.

#include "Providers/Factory/factory.h"
#include "application/ApplicationInfo.h"
#include "libqml/components/communicationswindow/communications_window.h"
#include "libqml/components/mainwindow/contact_mouse_over.h"
#include "libqml/qml_types.h"
#include "libqml/style/qml_style.h"

#include "demo_session.h"
#include "log_capture.h"
#include "ui_driver.h"

#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Controllers/XmppChatController.h>
#include <Vyx/Data/CommsSessionParticipant.h>
#include <Vyx/Service/Script.h>

#include <QApplication>
#include <QCursor>
#include <QPointer>
#include <QResource>
#include <QScreen>
#include <QtTest>

using Vyx::Data::CommsSessionParticipant;

class TestParticipantMouseOver : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void onePopUpPerHoverWithTheParticipantsData();
    void roleFollowsTheParticipant_data();
    void roleFollowsTheParticipant();
    void onlyParticipantsAndOnlyWhileActive();
    void placement_data();
    void placement();

private:
    CommsSessionParticipant* bob() const;
    QString text(QML::ContactMouseOver* popUp, const QString& name) const
    {
        QQuickItem* item = TestSupport::findItem(popUp, name);
        return item ? item->property("text").toString() : QString();
    }

    TestSupport::DemoSignIn m_Demo;
    Providers::Factory* m_Factory = nullptr;
    QML::Style* m_Theme = nullptr;
    QPointer<QML::CommunicationsWindow> m_Window;
    Vyx::Controllers::CommunicationSession* m_Session = nullptr;
};

void TestParticipantMouseOver::initTestCase()
{
    ApplicationInfo::initResources();
    QVERIFY(QResource::registerResource(QStringLiteral(TAVO_DEFAULT_THEME_RCC)));
    registerQmlTypes();
    m_Theme = new QML::Style(this);
    m_Demo = TestSupport::signInToDemoService(this, QStringLiteral("alice@demo.tavo"));
    QVERIFY(m_Demo.session);
    m_Factory = new Providers::Factory(m_Demo.session, m_Demo.session->contactsManager(), nullptr, nullptr,
                                       Utils::WindowContext(nullptr, m_Theme));

    // Alice enters a room on the service; bob takes part in it, with his
    // devices and location as the service tells them.
    Vyx::Service::Script script(m_Demo.service);
    QString error;
    QVERIFY2(script.run(QStringLiteral("devices bob desk:10 \"laptop:17:In a meeting\""), nullptr, &error),
             qPrintable(error));
    QVERIFY2(script.run(QStringLiteral("location bob \"Room <4>\""), nullptr, &error), qPrintable(error));
    QVERIFY(m_Demo.session->xmppChatController()->joinRoom(QStringLiteral("lobby@conference.demo.tavo")));
    m_Demo.service->scheduler()->runUntilIdle();
    const QList<Vyx::Controllers::CommunicationSession*> sessions
        = m_Demo.session->commsSessionController()->getSessions();
    QCOMPARE(sessions.size(), 1);
    m_Session = sessions.first();
    const Vyx::Contacts::ContactPtr bobContact
        = m_Demo.session->contactsManager()->getContactByAddress(QStringLiteral("sip:bob@demo.tavo"), false, false);
    QVERIFY(bobContact);
    m_Session->addParticipants(QString::number(bobContact->getId()), QStringLiteral("bob@demo.tavo"));
    QVERIFY(bob());

    m_Window = new QML::CommunicationsWindow(m_Demo.session, m_Session, m_Factory, false,
                                             Utils::WindowContext(nullptr, m_Theme));
    m_Window->show();
    QApplication::setActiveWindow(m_Window);
    QTRY_COMPARE(QApplication::activeWindow(), m_Window.data());
}

void TestParticipantMouseOver::cleanupTestCase()
{
    delete m_Window.data();
    delete m_Factory;
}

CommsSessionParticipant* TestParticipantMouseOver::bob() const
{
    for (CommsSessionParticipant* party : m_Session->getParticipants()->getParticipantsExcludeSelf())
        if (party->address() == QLatin1String("bob@demo.tavo"))
            return party;
    return nullptr;
}

void TestParticipantMouseOver::onePopUpPerHoverWithTheParticipantsData()
{
    // The pop-up is placed from QCursor::pos(), so the pointer is set first to fix where the
    // placement check below expects it.
    QCursor::setPos(QPoint(300, 200));
    m_Window->showParticipantMouseOver(QVariant::fromValue<QObject*>(bob()));
    // The window keeps the current pop-up on its participants part; the QPointer clears once that
    // object is deleted, which the later checks rely on.
    QPointer<QML::ContactMouseOver> first = m_Window->participantsPart()->mouseOver();
    QVERIFY(first);
    QVERIFY(first->isVisible());
    // No QObject parent, so the window does not own the pop-up through Qt's object tree; it goes
    // only when the window deletes it.
    QCOMPARE(first->parent(), nullptr);
    QCOMPARE(text(first, QStringLiteral("mouseOverName")), QStringLiteral("Bob Baker"));
    // Bob's place names no time zone: no time after it.
    QCOMPARE(text(first, QStringLiteral("mouseOverLocation")), QStringLiteral("\u2068Room <4>\u2069"));
    // Screens are looked up at the pointer because placement is bounded by that screen's available
    // geometry, not the whole desktop.
    const QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    QVERIFY(screen);
    // The same static rule that placement() checks with fixed numbers is applied here to the live
    // pointer, screen and pop-up size.
    QCOMPARE(first->pos(),
             QML::CommsParticipants::mouseOverPosition(QCursor::pos(), screen->availableGeometry(), first->size()));

    // The next hover: a new pop-up, the old one goes.
    m_Window->showParticipantMouseOver(QVariant::fromValue<QObject*>(bob()));
    QPointer<QML::ContactMouseOver> second = m_Window->participantsPart()->mouseOver();
    QVERIFY(second);
    QVERIFY(second != first);
    // QTRY_VERIFY is used because the old pop-up is not gone at once; the check polls the event
    // loop until its deferred deletion has run.
    QTRY_VERIFY(first.isNull());
    QVERIFY(second->isVisible());

    // With Ctrl held (the main window's rule) the pop-up has the IM
    // address and the devices.
    second->setExtended(true);
    QCOMPARE(text(second, QStringLiteral("mouseOverJid")), QStringLiteral("bob@demo.tavo"));
    // Devices come in the order the script gave them (desk, then laptop), each name isolated and
    // followed by ": ".
    QVERIFY(text(second, QStringLiteral("mouseOverDevice0")).startsWith(QStringLiteral("\u2068desk\u2069: ")));
    QVERIFY(text(second, QStringLiteral("mouseOverDevice1")).startsWith(QStringLiteral("\u2068laptop\u2069: ")));
    // The status string from the script's laptop entry is appended in parentheses, also isolated.
    QVERIFY(text(second, QStringLiteral("mouseOverDevice1")).endsWith(QStringLiteral(" (\u2068In a meeting\u2069)")));

    m_Window->hideParticipantMouseOver();
    // Hiding clears the window's pointer at once, while the object itself is deleted later, hence
    // the QTRY on the next line.
    QCOMPARE(m_Window->participantsPart()->mouseOver(), nullptr);
    QTRY_VERIFY(second.isNull());
}

void TestParticipantMouseOver::roleFollowsTheParticipant_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    QTest::addColumn<QString>("role");

    QTest::newRow("member becomes owner")
        << int(CommsSessionParticipant::Member) << int(CommsSessionParticipant::Owner) << "owner";
    // An Administrator affiliation is shown with the role text "moderator".
    QTest::newRow("owner becomes moderator")
        << int(CommsSessionParticipant::Owner) << int(CommsSessionParticipant::Administrator) << "moderator";
    // A plain member shows no role text, so the expected label is empty.
    QTest::newRow("pending becomes member")
        << int(CommsSessionParticipant::GuestPending) << int(CommsSessionParticipant::Member) << "";
}

void TestParticipantMouseOver::roleFollowsTheParticipant()
{
    QFETCH(int, before);
    QFETCH(int, after);
    QFETCH(QString, role);
    // Set before showing, so the pop-up starts from the "before" value.
    bob()->setChatAffiliation(before);
    m_Window->showParticipantMouseOver(QVariant::fromValue<QObject*>(bob()));
    QML::ContactMouseOver* popUp = m_Window->participantsPart()->mouseOver();
    QVERIFY(popUp);
    QCOMPARE(popUp->affiliation(), before);
    // The pop-up is not shown again here: the check proves it tracks the participant object live.
    bob()->setChatAffiliation(after);
    QCOMPARE(popUp->affiliation(), after);
    QCOMPARE(text(popUp, QStringLiteral("mouseOverRole")), role);
    m_Window->hideParticipantMouseOver();
    // Reset so the next data row, and later tests using bob(), start without an affiliation.
    bob()->setChatAffiliation(CommsSessionParticipant::NoAffiliation);
}

void TestParticipantMouseOver::onlyParticipantsAndOnlyWhileActive()
{
    // Something else than a participant: nothing.
    const Vyx::Contacts::ContactPtr contact = m_Demo.session->contactsManager()->ownContact();
    // A contact object is not a participant, so no pop-up is made.
    m_Window->showParticipantMouseOver(QVariant::fromValue<QObject*>(contact.data()));
    QCOMPARE(m_Window->participantsPart()->mouseOver(), nullptr);
    // An empty QVariant and a string variant are both rejected too; the markup string is not taken
    // as a participant.
    m_Window->showParticipantMouseOver(QVariant());
    QCOMPARE(m_Window->participantsPart()->mouseOver(), nullptr);
    m_Window->showParticipantMouseOver(QVariant(QStringLiteral("<b>bob</b>")));
    QCOMPARE(m_Window->participantsPart()->mouseOver(), nullptr);

    // Another window active: nothing.
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    QTRY_COMPARE(QApplication::activeWindow(), &other);
    // The participant is valid here, so the missing pop-up can only come from the window not being
    // active.
    m_Window->showParticipantMouseOver(QVariant::fromValue<QObject*>(bob()));
    QCOMPARE(m_Window->participantsPart()->mouseOver(), nullptr);
    QApplication::setActiveWindow(m_Window);
    QTRY_COMPARE(QApplication::activeWindow(), m_Window.data());
}

void TestParticipantMouseOver::placement_data()
{
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QPoint>("cursor");
    QTest::addColumn<QPoint>("placed");

    // Every row assumes a 300x120 pop-up, the size placement() passes.
    const QSize size(300, 120);
    Q_UNUSED(size)
    const QRect one(0, 0, 1280, 800);
    // The rows expect x = pointer + 5 and y = pointer height; 600,400 gives 605,400.
    QTest::newRow("middle: right, at the pointer's height") << one << QPoint(600, 400) << QPoint(605, 400);
    // 980 + 300 = 1280 is exactly the right edge, so the pop-up still goes right.
    QTest::newRow("just fits on the right") << one << QPoint(975, 400) << QPoint(980, 400);
    // One pixel further it would overflow (981 + 300 > 1280), so it goes left: 976 - 5 - 300 =
    // 671.
    QTest::newRow("right edge: left") << one << QPoint(976, 400) << QPoint(671, 400);
    // 680 + 120 = 800 is exactly the bottom, so it stays at the pointer's height.
    QTest::newRow("just fits below") << one << QPoint(600, 680) << QPoint(605, 680);
    // At 681 it would pass the bottom, so it is raised by its full height: 681 - 120 = 561.
    QTest::newRow("bottom edge: above") << one << QPoint(600, 681) << QPoint(605, 561);
    // Both flips at once: x = 1270 - 5 - 300 = 965, y = 790 - 120 = 670.
    QTest::newRow("corner") << one << QPoint(1270, 790) << QPoint(965, 670);
    // This area's bottom is 30 + 770 = 800; 700 + 120 = 820 passes it, so y = 700 - 120 = 580.
    const QRect panel(0, 30, 1280, 770);
    QTest::newRow("top panel, bottom") << panel << QPoint(100, 700) << QPoint(105, 580);
}

void TestParticipantMouseOver::placement()
{
    QFETCH(QRect, available);
    QFETCH(QPoint, cursor);
    QFETCH(QPoint, placed);
    QCOMPARE(QML::CommsParticipants::mouseOverPosition(cursor, available, QSize(300, 120)), placed);
}

QTEST_MAIN(TestParticipantMouseOver)
#include "tst_participant_mouse_over.moc"
