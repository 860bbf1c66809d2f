// The deletion of a communications window's chat history on its own: asked
// first unless the user turned the question off, one question at a time,
// deleted only on Yes and only while the window is still there; the question
// goes with the deletion's owner, and without a session nothing is asked.

#include "Dialogs/message_window.h"
#include "application/ApplicationInfo.h"
#include "libqml/components/communicationswindow/chat_history_deletion.h"
#include "libqml/components/communicationswindow/communications_window.h"
#include "libqml/qml_types.h"

#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Settings.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using QML::CommunicationsWindow;
using Utils::Actions::ChatHistoryDeletion;
using Vyx::Controllers::CommunicationSession;

namespace {
// The deletion reads this setting to decide whether to ask. cleanup() removes it, so no stored
// answer carries over into the next test.
const QString ConfirmKey = QStringLiteral("settings/confirmations/historyRecord");
}

// Each test gets a fresh session with chat media and an activated window, built in init() and torn
// down in cleanup().
class TestChatHistoryDeletion : public QObject
{
    Q_OBJECT

private:
    // bob's contact comes from these contacts, so cleanup() resets the session before them.
    std::unique_ptr<Vyx::Contacts::Contacts> m_Contacts;
    std::unique_ptr<CommunicationSession> m_Session;
    // This is a guarded pointer because deletedAsAnswered may delete the window itself.
    // cleanup()'s delete then receives null and does nothing.
    QPointer<CommunicationsWindow> m_Window;

private slots:
    void initTestCase()
    {
        ApplicationInfo::initResources();
        registerQmlTypes();
    }

    void init()
    {
        m_Contacts.reset(new Vyx::Contacts::Contacts);
        const Vyx::Contacts::ContactPtr bob = m_Contacts->createTemporaryContact(QStringLiteral("sip:bob@demo.tavo"));
        m_Session.reset(new CommunicationSession(QStringLiteral("session-1"), QStringLiteral("sip:bob@demo.tavo"),
                                                 QStringLiteral("Bob"), true, bob, nullptr));
        m_Session->ensureChat(QStringLiteral("chat-1"));
        m_Session->setState(CommunicationSession::ChatMedia);
        m_Window = new CommunicationsWindow(nullptr, m_Session.get(), nullptr, false, Utils::WindowContext());
        // With delete-on-close off, the window goes only when the test or cleanup() deletes it, so
        // the pointer does not vanish unexpectedly.
        m_Window->setAttribute(Qt::WA_DeleteOnClose, false);
        m_Window->Activate();
    }

    void cleanup()
    {
        // Question boxes left open by a test are deleted before the window and session they refer
        // to.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<Dialogs::MessageWindow*>(widget))
                delete box;
        delete m_Window.data();
        m_Session.reset();
        m_Contacts.reset();
        Vyx::Settings(Vyx::Settings::User).remove(ConfirmKey);
    }

    void deletedAsAnswered_data()
    {
        QTest::addColumn<bool>("asked"); // the user's setting
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("windowGoesFirst");
        QTest::addColumn<int>("deleted");
        // With the question turned off, request() confirms at once and no button is clicked. In
        // the last row, Yes comes after the window is deleted and must not confirm.
        QTest::newRow("question turned off") << false << "" << false << 1;
        QTest::newRow("yes") << true << "yes" << false << 1;
        QTest::newRow("no") << true << "no" << false << 0;
        QTest::newRow("yes after the window went") << true << "yes" << true << 0;
    }

    void deletedAsAnswered()
    {
        QFETCH(bool, asked);
        QFETCH(QString, answer);
        QFETCH(bool, windowGoesFirst);
        QFETCH(int, deleted);
        Vyx::Settings(Vyx::Settings::User).setValue(ConfirmKey, asked);
        // The window is passed as the deletion's window. In the window-goes-first row it is
        // deleted while the question is still open.
        ChatHistoryDeletion deletion(m_Window, m_Session.get(), nullptr);
        QSignalSpy confirmed(&deletion, &ChatHistoryDeletion::confirmed);
        deletion.request();
        QPointer<Dialogs::MessageWindow> question = deletion.question();
        // A question exists exactly when the setting asks for one.
        QCOMPARE(bool(question), asked);
        if (asked) {
            QCOMPARE(question->text(), QStringLiteral("Are you sure you want to delete the chat history?"));
            // Asked again: the same question comes forward.
            deletion.request();
            QCOMPARE(deletion.question(), question.data());
            // Asking twice and waiting for the answer has still confirmed nothing.
            QCOMPARE(confirmed.size(), 0);
            if (windowGoesFirst)
                delete m_Window.data();
            QPushButton* button = question->buttonBox()->button(answer == QLatin1String("yes") ? QDialogButtonBox::Yes
                                                                                               : QDialogButtonBox::No);
            QVERIFY(button);
            QTest::mouseClick(button, Qt::LeftButton);
            // QTRY_VERIFY processes events until the question is gone, since it may close after
            // the click returns.
            QTRY_VERIFY(!deletion.question());
        }
        QCOMPARE(confirmed.size(), deleted);
    }

    void questionGoesWithItsOwner()
    {
        // It is made on the heap so it can be deleted while its question is still open.
        auto* deletion = new ChatHistoryDeletion(m_Window, m_Session.get(), nullptr);
        QSignalSpy confirmed(deletion, &ChatHistoryDeletion::confirmed);
        deletion->request();
        QPointer<Dialogs::MessageWindow> question = deletion->question();
        QVERIFY(question);
        delete deletion;
        // Deleting the owner takes the question with it, possibly later in the event loop, hence
        // the wait. No confirmation comes from that.
        QTRY_VERIFY(question.isNull());
        QCOMPARE(confirmed.size(), 0);
    }

    void withoutSessionNothingIsAsked()
    {
        // The question is turned off, so only the missing session can stop confirmed() from being
        // emitted.
        Vyx::Settings(Vyx::Settings::User).setValue(ConfirmKey, false);
        ChatHistoryDeletion deletion(m_Window, nullptr, nullptr);
        QSignalSpy confirmed(&deletion, &ChatHistoryDeletion::confirmed);
        deletion.request();
        QVERIFY(!deletion.question());
        QCOMPARE(confirmed.size(), 0);
    }
};

QTEST_MAIN(TestChatHistoryDeletion)
#include "tst_chat_history_deletion.moc"
