// The chat pane of a communications window on its own, over the embedded
// service and a plain window: the transcript model taken over (the
// window's child from then on) and let go, its signals passed on only while
// it is the pane's, the smiley set, the boxes of a message not sent and of
// a dismissal (one box, plain text, closed by its OK), and the
// calls that find no model.
#include "libqml/components/communicationswindow/communications_chat_pane.h"
#include "Models/Chat/communications_chat_binding.h"
#include "Models/Chat/message_model.h"
#include "Utils/communications_session_state.h"
#include "application/ApplicationInfo.h"
#include "comms_service_fixture.h"
#include "libqml/qml_types.h"
#include "libqml/style/qml_style.h"
#include "libqml/window/qml_window.h"

#include <Vyx/Controllers/ChatInterface.h>

#include <QAbstractButton>
#include <QMessageBox>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

using QML::CommsChatPane;
using Vyx::Controllers::CommunicationSession;

class TestCommsChatPane : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void modelTakenOverAndLetGo();
    void sendingFailedBox();
    void dismissalBox_data();
    void dismissalBox();
    void withoutAModel();
    void messageArrived_data();
    void messageArrived();

private:
    Models::Chat::MessageModel* makeModel();

    TestSupport::CommsServiceFixture m_Service;
    QML::Style* m_Theme = nullptr;
    QPointer<QML::Window> m_Window;
};

void TestCommsChatPane::initTestCase()
{
    ApplicationInfo::initResources();
    registerQmlTypes();
    m_Theme = new QML::Style(this);
}

void TestCommsChatPane::init()
{
    QVERIFY(m_Service.start());
    m_Window = new QML::Window(false, Utils::WindowContext(nullptr, m_Theme));
}

void TestCommsChatPane::cleanup()
{
    delete m_Window.data();
    m_Service.reset();
}

Models::Chat::MessageModel* TestCommsChatPane::makeModel()
{
    return new Models::Chat::MessageModel(
        m_Service.alice->contactsManager(), true, m_Theme,
        []() -> const Vyx::Configuration::Config* { return nullptr; }, nullptr);
}

void TestCommsChatPane::modelTakenOverAndLetGo()
{
    CommunicationSession* room = m_Service.aliceJoinsARoom();
    QVERIFY(room);
    auto* pane = new CommsChatPane(m_Service.alice, room, nullptr, nullptr, m_Window, nullptr, m_Window);
    QSignalSpy changed(pane, &CommsChatPane::modelChanged);
    QSignalSpy incoming(pane, &CommsChatPane::incomingMessage);
    QSignalSpy transcript(pane, &CommsChatPane::transcriptChanged);
    QPointer<Models::Chat::MessageModel> model = makeModel();
    pane->setModel(model);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(pane->model(), model.data());
    QCOMPARE(model->parent(), m_Window.data());
    QCOMPARE(pane->binding()->model(), model.data());
    pane->setModel(model);
    QCOMPARE(changed.size(), 1);
    emit model->incomingMessage();
    emit model->htmlChanged();
    QCOMPARE(incoming.size(), 1);
    QVERIFY(transcript.size() >= 1);
    const int pages = transcript.size();
    // The chat ended: the model is let go and heard no more.
    pane->dropModel();
    QCOMPARE(changed.size(), 2);
    QVERIFY(!pane->model());
    QVERIFY(!pane->binding()->model());
    emit model->incomingMessage();
    emit model->htmlChanged();
    QCOMPARE(incoming.size(), 1);
    QCOMPARE(transcript.size(), pages);
    pane->dropModel();
    QCOMPARE(changed.size(), 2);
}

void TestCommsChatPane::sendingFailedBox()
{
    CommsChatPane pane(m_Service.alice, nullptr, nullptr, nullptr, m_Window, nullptr, nullptr);
    pane.messageSendingFailed();
    auto* box = m_Window->findChild<QMessageBox*>(QStringLiteral("sendingFailedBox"));
    QVERIFY(box);
    QCOMPARE(box->windowTitle(), QStringLiteral("Error Sending Message"));
    QCOMPARE(box->windowModality(), Qt::WindowModal);
    QCOMPARE(box->textFormat(), Qt::PlainText);
}

void TestCommsChatPane::dismissalBox_data()
{
    QTest::addColumn<QString>("kicker");
    QTest::newRow("a name") << "Bob Baker";
    QTest::newRow("markup and a line break") << "<b>Bob</b>\n<script>x</script>";
    QTest::newRow("empty") << "";
}

void TestCommsChatPane::dismissalBox()
{
    QFETCH(QString, kicker);
    CommunicationSession* room = m_Service.aliceJoinsARoom();
    QVERIFY(room);
    QVERIFY(room->getChat());
    CommsChatPane pane(m_Service.alice, room, nullptr, nullptr, m_Window, nullptr, nullptr);
    pane.kickedFromChat(QStringLiteral("Carol"));
    QPointer<QMessageBox> box = pane.dismissedBox();
    QVERIFY(box);
    QCOMPARE(box->parentWidget(), m_Window.data());
    QCOMPARE(box->textFormat(), Qt::PlainText);
    QCOMPARE(box->windowTitle(), QStringLiteral("Dismissed from Chat"));
    // A second dismissal: the same box, the new text.
    pane.kickedFromChat(kicker);
    QCOMPARE(pane.dismissedBox(), box.data());
    QCOMPARE(box->text(), QStringLiteral("You have been dismissed from chat by %1.").arg(kicker));
    QCOMPARE(m_Window->findChildren<QMessageBox*>().size(), 1);
    box->button(QMessageBox::Ok)->click();
    QTRY_VERIFY(box.isNull());
}

void TestCommsChatPane::withoutAModel()
{
    CommsChatPane pane(nullptr, nullptr, nullptr, nullptr, m_Window, nullptr, nullptr);
    QSignalSpy smileys(&pane, &CommsChatPane::smileysChanged);
    pane.setHistoryAgeSelected(4);
    pane.fileNotSent(QStringLiteral("bob@demo.tavo"), QStringLiteral("a.exe"), QStringLiteral("forbidden"));
    pane.deleteHistory();
    pane.sendFile();
    pane.paneReady(nullptr);
    pane.setSmileys(nullptr);
    QCOMPARE(smileys.size(), 0);
    QVERIFY(!pane.smileys());
    QVERIFY(!pane.model());
}

void TestCommsChatPane::messageArrived_data()
{
    QTest::addColumn<bool>("chatShown");
    QTest::addColumn<bool>("windowActive");
    QTest::addColumn<bool>("alert");
    QTest::addColumn<int>("counted");
    QTest::newRow("chat shown, window active") << true << true << false << 0;
    QTest::newRow("chat shown, window elsewhere") << true << false << true << 0;
    QTest::newRow("chat folded, window active") << false << true << false << 1;
    QTest::newRow("chat folded, window elsewhere") << false << false << true << 1;
}

// A message in the window's chat: counted while the chat is folded away,
// the window alerted while the user is elsewhere.
void TestCommsChatPane::messageArrived()
{
    QFETCH(bool, chatShown);
    QFETCH(bool, windowActive);
    QFETCH(bool, alert);
    QFETCH(int, counted);
    CommunicationSession* room = m_Service.aliceJoinsARoom();
    QVERIFY(room);
    room->setChatActive(chatShown);
    QCOMPARE(room->chatActive(), chatShown);
    QML::CommsSessionState state(m_Service.alice, room, nullptr, nullptr, nullptr);
    CommsChatPane pane(m_Service.alice, room, nullptr, &state, m_Window, nullptr, nullptr);
    pane.setModel(makeModel());
    QCOMPARE(pane.messageArrived(windowActive), alert);
    QCOMPARE(state.newMessageCount(), counted);
    // The user comes to the window: nothing more is counted.
    pane.windowActivated();
    QCOMPARE(state.newMessageCount(), counted);
    // Without a session nothing is counted or alerted.
    CommsChatPane alone(m_Service.alice, nullptr, nullptr, &state, m_Window, nullptr, nullptr);
    QVERIFY(!alone.messageArrived(false));
    alone.windowActivated();
    QCOMPARE(state.newMessageCount(), counted);
}

QTEST_MAIN(TestCommsChatPane)
#include "tst_comms_chat_pane.moc"
