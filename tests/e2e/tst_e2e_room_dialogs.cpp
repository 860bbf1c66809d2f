// The chat-room dialogs in the running program, pressed as a person would:
// Add > Add Room opens "Create Room", the named room is made; bob's client
// lists it and enters it; the room window's Room > Edit Room makes it
// private, removes bob from its members and saves (the re-invite notice
// follows); bob's client no longer lists it and may not enter it. Room >
// Delete Room asks; with "always ask" off the next room goes without a
// question.

#include "Dialogs/configure_room.h"
#include "Dialogs/delete_room_dialog.h"
#include "Dialogs/message_window.h"
#include "application/application.h"
#include "libqml/components/communicationswindow/communications_window.h"
#include "libqml/components/mainwindow/main_window.h"

#include "e2e_sign_in.h"
#include "ui_driver.h"

#include <Vyx/Actions/Action.h>
#include <Vyx/Controllers/XmppChat.h>
#include <Vyx/Controllers/XmppChatController.h>
#include <Vyx/Service/Areas/ChatsArea.h>
#include <Vyx/Service/DemoData.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Service/World.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Settings.h>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QQuickItem>
#include <QRadioButton>
#include <QSignalSpy>
#include <QtTest>

using Vyx::Controllers::XmppChat;
using Vyx::Controllers::XmppChatController;
namespace ChatError = Vyx::Controllers::ChatError;

namespace {

template <typename T>
QList<T*> visible()
{
    QList<T*> out;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* typed = qobject_cast<T*>(widget))
            if (typed->isVisible())
                out << typed;
    return out;
}

// A radio button or check box takes the click on its mark.
void clickMark(QAbstractButton* button)
{
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(6, button->height() / 2));
}

void clickButton(QWidget* window, const char* name)
{
    auto* button = window->findChild<QPushButton*>(QLatin1String(name));
    QVERIFY2(button, name);
    QTRY_VERIFY2(button->isEnabled(), name);
    QTest::mouseClick(button, Qt::LeftButton);
}

} // namespace

class TestRoomDialogs : public TestSupport::ProgramTest
{
    Q_OBJECT

public:
    explicit TestRoomDialogs(Application* app)
        : ProgramTest(app)
    {}

private:
    XmppChatController* chatsOf(Vyx::Sessions::SessionManagerBase* session) const
    {
        return session ? session->xmppChatController() : nullptr;
    }

    // The rooms bob's client lists.
    QStringList roomsOfBob(Vyx::Sessions::SessionManagerBase* bob)
    {
        QSignalSpy rooms(chatsOf(bob), &XmppChatController::roomsReceived);
        chatsOf(bob)->requestRooms();
        if (!rooms.wait(10000) && rooms.isEmpty())
            return {QStringLiteral("<no answer>")};
        QStringList out;
        for (const QVariant& room : rooms.first().at(0).toList())
            out << room.toMap().value(QStringLiteral("name")).toString();
        return out;
    }

    // Add > Add Room, named and created as a public room: its address.
    QString createRoom(QML::MainWindow* main, const QString& name)
    {
        // The Add menu offers a room while a group one may chat with is
        // chosen in the list: bob, then carol with Ctrl.
        const auto rowOf = [main](const QString& person) {
            for (int row = 0; row < 30; ++row) {
                const QString name = QStringLiteral("contactRow%1").arg(row);
                QQuickItem* item = TestSupport::findItem(main->view(), name);
                QQuickItem* text = item ? TestSupport::findVisualChild(item, QStringLiteral("contactName")) : nullptr;
                if (text && text->property("text").toString() == person)
                    return name;
            }
            return QString();
        };
        TestSupport::activate(main);
        // A new room shows the rooms view: the person goes back to the contacts.
        if (main->activeView() != QLatin1String("contactsView")) {
            const QString back = TestSupport::clickItem(main->view(), QStringLiteral("contactsButton"));
            if (!back.isEmpty()) {
                qWarning() << back;
                return QString();
            }
        }
        // A row that never becomes clickable is reported by the click below.
        (void)QTest::qWaitFor(
            [&] {
                const QString row = rowOf(QStringLiteral("Bob Baker"));
                return !row.isEmpty()
                       && TestSupport::clickable(main->view(), TestSupport::findItem(main->view(), row)).isEmpty();
            },
            10000);
        QString selected = TestSupport::clickItem(main->view(), rowOf(QStringLiteral("Bob Baker")));
        if (selected.isEmpty())
            selected = TestSupport::clickItem(main->view(), rowOf(QStringLiteral("Carol Chen")), Qt::LeftButton,
                                              Qt::ControlModifier);
        if (!selected.isEmpty()) {
            qWarning() << selected;
            return QString();
        }
        // An entry that never enables is reported by the choice below.
        (void)QTest::qWaitFor(
            [main] {
                auto* chat
                    = qobject_cast<Vyx::Actions::Action*>(main->selectionAction(int(Vyx::Actions::Action::Chat)));
                return chat && chat->isEnabled();
            },
            5000);
        const QString pressed = TestSupport::clickItem(main->view(), QStringLiteral("addButton"));
        if (!pressed.isEmpty()) {
            qWarning() << pressed;
            return QString();
        }
        if (!QTest::qWaitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }, 5000))
            return QString();
        const QString chosen = TestSupport::clickMenuEntry(qobject_cast<QMenu*>(QApplication::activePopupWidget()),
                                                           QStringLiteral("Add Room"));
        if (!chosen.isEmpty()) {
            qWarning() << chosen;
            return QString();
        }
        if (!QTest::qWaitFor([] { return visible<Dialogs::ConfigureRoom>().size() == 1; }, 10000)) {
            qWarning() << "no room dialog; windows:" << commsWindows().size();
            return QString();
        }
        Dialogs::ConfigureRoom* dialog = visible<Dialogs::ConfigureRoom>().first();
        if (!dialog->createMode() || dialog->windowTitle() != QLatin1String("Create Room")) {
            qWarning() << "not a new room:" << dialog->windowTitle();
            return QString();
        }
        const QString jid = dialog->roomJid();
        auto* nameEdit = dialog->findChild<QLineEdit*>(QStringLiteral("nameEdit"));
        auto* create = dialog->findChild<QPushButton*>(QStringLiteral("createButton"));
        // Create waits for a name.
        if (create->isEnabled()) {
            qWarning() << "Create offered without a name";
            return QString();
        }
        nameEdit->setFocus();
        QTest::keyClicks(nameEdit, name);
        clickMark(dialog->findChild<QRadioButton*>(QStringLiteral("publicRoomButton")));
        QTest::mouseClick(create, Qt::LeftButton);
        if (!QTest::qWaitFor(
                [this, jid] {
                    const auto* room = Vyx::Service::ChatsArea::findRoom(service(), jid);
                    return room && room->state == QLatin1String("active");
                },
                10000)) {
            qWarning() << "the room was not made:" << jid;
            return QString();
        }
        return jid;
    }

    QPointer<QML::CommunicationsWindow> roomWindow()
    {
        const auto windows = commsWindows();
        return windows.size() == 1 ? windows.first() : nullptr;
    }

    // Chooses an entry of the room window's Room menu once it is offered.
    QString chooseRoomEntry(QML::CommunicationsWindow* window, const QString& entry)
    {
        TestSupport::activate(window);
        QMenuBar* bar = TestSupport::menuBarOf(window);
        QMenu* menu = TestSupport::barMenu(bar, QStringLiteral("Room"));
        if (!menu)
            return QStringLiteral("no Room menu");
        // An entry that never shows is reported by the choice below.
        (void)QTest::qWaitFor(
            [menu, &entry] {
                for (QAction* action : menu->actions())
                    if (action->text() == entry && action->isVisible() && action->isEnabled())
                        return true;
                return false;
            },
            10000);
        return TestSupport::chooseMenuEntry(bar, QStringLiteral("Room"), entry);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_App->initialize());
        QVERIFY(TestSupport::readyLoginWindow(m_App));
        // The server lets alice make rooms (values 63 and 64).
        Vyx::Service::Account* alice = service()->dataAccount(QStringLiteral("alice@demo.tavo"));
        QVERIFY(alice);
        alice->configuration[63] = QStringLiteral("true");
        alice->configuration[64] = QStringLiteral("true");
    }

    void cleanup()
    {
        for (Dialogs::MessageWindow* box : visible<Dialogs::MessageWindow>())
            box->close();
        for (const QPointer<QML::CommunicationsWindow>& window : commsWindows())
            if (window)
                window->close();
        QTRY_VERIFY(commsWindows().isEmpty());
        if (QPointer<QML::MainWindow> main = m_App->mainWindow()) {
            CHOOSE(TestSupport::menuBarOf(main), "File", "Sign Out");
            QTRY_VERIFY(m_App->mainWindow().isNull());
            QVERIFY(TestSupport::readyLoginWindow(m_App));
        }
    }

    void createMakePrivateRemoveMemberAndDelete()
    {
        Vyx::Settings(Vyx::Settings::User).remove(QStringLiteral("settings/confirmations/deleteChatRoom"));
        QPointer<QML::MainWindow> main = signInAlice();
        QVERIFY(main);
        Vyx::Sessions::SessionManagerBase* bob = signInBob();
        QVERIFY(bob);
        QTRY_VERIFY(main->isXmppConnected());

        const QString jid = createRoom(main, QStringLiteral("Project <X>"));
        QVERIFY(!jid.isEmpty());
        QCOMPARE(Vyx::Service::ChatsArea::findRoom(service(), jid)->data.value(QStringLiteral("name")).toString(),
                 QStringLiteral("Project <X>"));
        // Bob's client lists the open room by its name, and enters it.
        QTRY_VERIFY(roomsOfBob(bob).contains(QStringLiteral("Project <X>")));
        QPointer<XmppChat> atBob = chatsOf(bob)->joinRoom(jid);
        QVERIFY(atBob);
        QTRY_COMPARE(atBob->getState(), int(XmppChat::Active));

        // Room > Edit Room: private, bob removed, saved.
        QPointer<QML::CommunicationsWindow> window = roomWindow();
        QVERIFY(window);
        const QString edit = chooseRoomEntry(window, QStringLiteral("Edit Room"));
        QVERIFY2(edit.isEmpty(), qPrintable(edit));
        QTRY_COMPARE(visible<Dialogs::ConfigureRoom>().size(), 1);
        Dialogs::ConfigureRoom* dialog = visible<Dialogs::ConfigureRoom>().first();
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Edit Room"));
        QCOMPARE(dialog->findChild<QLineEdit*>(QStringLiteral("nameEdit"))->text(), QStringLiteral("Project <X>"));
        auto* members = dialog->findChild<QAbstractItemView*>(QStringLiteral("membersList"));
        QVERIFY(members && !members->model());
        clickMark(dialog->findChild<QRadioButton*>(QStringLiteral("privateRoomButton")));
        QVERIFY(members->model());
        QTRY_COMPARE(members->model()->rowCount(), 2);
        int bobRow = -1;
        for (int row = 0; row < 2; ++row)
            if (!members->model()->index(row, 0).data().toString().contains(QLatin1String("Alice")))
                bobRow = row;
        QVERIFY(bobRow >= 0);
        QTest::mouseClick(members->viewport(), Qt::LeftButton, Qt::NoModifier,
                          members->visualRect(members->model()->index(bobRow, 0)).center());
        QTest::keyClick(members, Qt::Key_Space);
        clickButton(dialog, "removeButton");
        QTRY_COMPARE(members->model()->rowCount(), 1);
        clickButton(dialog, "editButton");
        // The public room turned private: members are to be invited again.
        QTRY_COMPARE(visible<Dialogs::MessageWindow>().size(), 1);
        Dialogs::MessageWindow* notice = visible<Dialogs::MessageWindow>().first();
        QCOMPARE(notice->windowTitle(), QStringLiteral("Room Changed to Private Room"));
        QTest::mouseClick(notice->buttonBox()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        QTRY_VERIFY(visible<Dialogs::MessageWindow>().isEmpty());
        QTRY_VERIFY(visible<Dialogs::ConfigureRoom>().isEmpty());

        // Bob's client: the room is gone from his list, and he may not enter.
        QTRY_VERIFY(
            Vyx::Service::ChatsArea::findRoom(service(), jid)->data.value(QStringLiteral("membersOnly")).toBool());
        QVERIFY(!Vyx::Service::ChatsArea::findRoom(service(), jid)
                     ->data.value(QStringLiteral("members"))
                     .toStringList()
                     .contains(QStringLiteral("bob@demo.tavo")));
        QTRY_VERIFY(!roomsOfBob(bob).contains(QStringLiteral("Project <X>")));
        if (atBob) {
            atBob->close();
            QTRY_VERIFY(!atBob);
        }
        XmppChat* again = chatsOf(bob)->joinRoom(jid);
        QVERIFY(again);
        QSignalSpy refused(again, &Vyx::Controllers::ChatInterface::authorizationFailed);
        QVERIFY(refused.wait(10000));
        QCOMPARE(int(refused.first().at(1).value<ChatError::ChatRoomJoinError>()), int(ChatError::MembersOnly));

        // Room > Delete Room asks; "always ask" off, Delete.
        QVERIFY(window);
        const QString remove = chooseRoomEntry(window, QStringLiteral("Delete Room"));
        QVERIFY2(remove.isEmpty(), qPrintable(remove));
        QTRY_COMPARE(visible<Dialogs::DeleteRoomDialog>().size(), 1);
        Dialogs::DeleteRoomDialog* question = visible<Dialogs::DeleteRoomDialog>().first();
        QCOMPARE(question->windowTitle(), QStringLiteral("Delete Room?"));
        clickMark(question->findChild<QCheckBox*>(QStringLiteral("alwaysAskCheckBox")));
        clickButton(question, "yesButton");
        QTRY_VERIFY(!Vyx::Service::ChatsArea::findRoom(service(), jid));
        QTRY_VERIFY(visible<Dialogs::DeleteRoomDialog>().isEmpty());
        // The room's window stays for its text until it is closed.
        if (window)
            window->close();
        QTRY_VERIFY(commsWindows().isEmpty());

        // The next room goes without a question.
        const QString next = createRoom(main, QStringLiteral("Next"));
        QVERIFY(!next.isEmpty());
        QTRY_VERIFY(roomWindow());
        const QString removeNext = chooseRoomEntry(roomWindow(), QStringLiteral("Delete Room"));
        QVERIFY2(removeNext.isEmpty(), qPrintable(removeNext));
        QTRY_VERIFY(!Vyx::Service::ChatsArea::findRoom(service(), next));
        QVERIFY(visible<Dialogs::DeleteRoomDialog>().isEmpty());
    }
};

int main(int argc, char** argv)
{
    return TestSupport::runInProgram<TestRoomDialogs>(argc, argv);
}

#include "tst_e2e_room_dialogs.moc"
