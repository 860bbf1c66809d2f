// The my-room invitations in the running program, chosen as a person would
// from the main window's menu bar (Conversations > My Room Invitations):
// the invitation lands on the clipboard in its plain and HTML forms with the
// service's guest link, and its room link reads back; the e-mail entry
// hands the desktop a "mailto:" address whose body and subject arrive whole.
// The room's window from Conversations > My Room, and the box its Room >
// Edit Room brings, log no refused connection.

#include "application/application.h"
#include "application/program.h"
#include "libqml/components/mainwindow/main_window.h"

#include "e2e_sign_in.h"
#include "libqml/components/communicationswindow/communications_window.h"
#include "log_capture.h"
#include "ui_driver.h"

#include "Dialogs/message_window.h"

#include "Utils/Windows/tavo_url_handler.h"

#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QClipboard>
#include <QDialogButtonBox>
#include <QMenu>
#include <QMenuBar>
#include <QQuickItem>
#include <QQuickWidget>
#include <QPushButton>
#include <QDesktopServices>
#include <QMimeData>
#include <QPointer>
#include <QRegularExpression>
#include <QTextDocumentFragment>
#include <QToolTip>
#include <QUrlQuery>
#include <QtTest>

namespace {} // namespace

class TestMyRoomE2e : public TestSupport::ProgramTest
{
    Q_OBJECT

public:
    explicit TestMyRoomE2e(Application* app)
        : ProgramTest(app)
    {}

public slots:
    void mailOpened(const QUrl& url) { m_Mails << url; }

private:
    QList<QUrl> m_Mails;

    QPointer<QML::MainWindow> aliceWithHerRoom()
    {
        QPointer<QML::MainWindow> main = signInAlice();
        if (!main || !QTest::qWaitFor([main] { return main && main->isMyRoomReady(); }, 30000))
            return nullptr;
        return main;
    }

    // Alice's invitation as the demo data make it (plain form).
    static QString alicesInvitation()
    {
        const QString app = QCoreApplication::applicationName();
        return QStringLiteral("You have been invited to join Alice Archer's Session.\r\n") + app
               + QStringLiteral(" Users:\r\nJoin Alice Archer's room in ") + app
               + QStringLiteral(".\r\n\r\nGuest Participants: https://guest.demo.tavo/join?room=4711&key=a1#go"
                                "\r\n\r\nOthers:\r\nCollaboration Session: "
                                "https://collab.demo.tavo/alice?room=4711&lang=en\r\n\r\n"
                                "Audio Only: +1 555 0199,4711#,2468#");
    }

    QString ownJid() const
    {
        Vyx::Sessions::SessionManagerBase* session = m_App->session();
        return session && session->contactsManager() ? session->contactsManager()->ownContact()->getJid() : QString();
    }

private slots:
    void initTestCase()
    {
        QDesktopServices::setUrlHandler(QStringLiteral("mailto"), this, "mailOpened");
        QVERIFY(m_App->initialize());
        QVERIFY(TestSupport::readyLoginWindow(m_App));
    }

    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(QStringLiteral("mailto")); }

    void copyTheInvitationFromTheMenu()
    {
        QPointer<QML::MainWindow> main = aliceWithHerRoom();
        QVERIFY(main);
        QVERIFY(TestSupport::activate(main));
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        CHOOSE_SUB(TestSupport::menuBarOf(main), "Conversations", "My Room Invitations", "Copy My Room Invitation");
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), alicesInvitation());
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        QVERIFY(data && data->hasHtml());
        const QString html = data->html();
        QVERIFY2(html.contains(QLatin1String("<a href=\"https://guest.demo.tavo/join?room=4711&amp;key=a1#go\">"
                                             "https://guest.demo.tavo/join?room=4711&amp;key=a1#go</a>")),
                 qPrintable(html));
        QVERIFY(html.contains(QLatin1String("Audio&nbsp;Only:&nbsp;+1&nbsp;555&nbsp;0199,4711#,2468#")));
        // The join text links to the room link, which the program reads back.
        static const QRegularExpression roomHref(QStringLiteral("<a href=\"tavo:([^\"]*)\">Join Alice Archer's room"));
        const QRegularExpressionMatch match = roomHref.match(html);
        QVERIFY2(match.hasMatch(), qPrintable(html));
        Utils::TavoLink link;
        QCOMPARE(Utils::TavoUrlHandler::decode(match.captured(1), &link), Utils::TavoUrlHandler::NoDecodeError);
        QCOMPARE(link.call, QStringLiteral("+15550199;4711#2468#"));
        QCOMPARE(link.chat, QStringLiteral("myroom-alice@rooms.demo.tavo"));
        QCOMPARE(link.webCollab, QStringLiteral("https://collab.demo.tavo/alice?room=4711&lang=en"));
        QCOMPARE(link.jid, ownJid());
        QVERIFY(!link.jid.isEmpty());
    }

    void emailTheInvitationFromTheMenu()
    {
        QPointer<QML::MainWindow> main = m_App->mainWindow();
        if (!main)
            main = aliceWithHerRoom();
        QVERIFY(main);
        QTRY_VERIFY(main->isMyRoomReady());
        QVERIFY(TestSupport::activate(main));
        m_Mails.clear();
        CHOOSE_SUB(TestSupport::menuBarOf(main), "Conversations", "My Room Invitations", "Email My Room Invitation");
        QTRY_COMPARE(m_Mails.size(), 1);
        const QUrlQuery query(m_Mails.first());
        QCOMPARE(m_Mails.first().scheme(), QStringLiteral("mailto"));
        QCOMPARE(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), alicesInvitation());
        QCOMPARE(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
                 QCoreApplication::applicationName() + QStringLiteral(": Join My Room"));
    }
    // My Room opens its window; Room > Edit Room there brings the room's
    // answer in a box. Each window made on the way has the program's Exit,
    // Sign Out and Help shortcuts: no refused connection is logged.
    void myRoomWindowAndItsBoxesConnectTheirShortcuts()
    {
        QPointer<QML::MainWindow> main = m_App->mainWindow();
        if (!main)
            main = aliceWithHerRoom();
        QVERIFY(main);
        QTRY_VERIFY(main->isMyRoomReady());
        QVERIFY(TestSupport::activate(main));
        TestSupport::LogCapture log;
        CHOOSE(TestSupport::menuBarOf(main), "Conversations", "My Room");
        QTRY_COMPARE(commsWindows().size(), 1);
        QPointer<QML::CommunicationsWindow> window = commsWindows().first();
        QTRY_VERIFY(window && window->isVisible() && window->participants());
        QVERIFY(window->getSession() && window->getSession()->isOwnMyRoomSession());
        QTRY_VERIFY(window->views()->pane(QStringLiteral("ChatWidget")));
        QVERIFY(TestSupport::activate(window));
        QMenu* room = TestSupport::barMenu(TestSupport::menuBarOf(window), QStringLiteral("Room"));
        QVERIFY(room);
        QTRY_VERIFY([room] {
            for (QAction* action : room->actions())
                if (action->text() == QLatin1String("Edit Room") && action->isVisible() && action->isEnabled())
                    return true;
            return false;
        }());
        const QString chosen = TestSupport::chooseMenuEntry(TestSupport::menuBarOf(window), QStringLiteral("Room"),
                                                            QStringLiteral("Edit Room"));
        QVERIFY2(chosen.isEmpty(), qPrintable(chosen));
        const auto answer = [] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<Dialogs::MessageWindow*>(widget))
                    if (box->isVisible())
                        return box;
            return static_cast<Dialogs::MessageWindow*>(nullptr);
        };
        QTRY_VERIFY(answer());
        Dialogs::MessageWindow* box = answer();
        QCOMPARE(box->windowTitle(), QStringLiteral("Unable to Join"));
        QVERIFY(box->windowContext().shell());
        QTest::mouseClick(box->buttonBox()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        QTRY_VERIFY(!answer());
        for (const QPointer<QML::CommunicationsWindow>& open : commsWindows())
            if (open)
                open->close();
        QTRY_VERIFY(commsWindows().isEmpty());
        log.stop();
        QStringList refused;
        const auto failures = log.where([](const TestSupport::LogCapture::Record& record) {
            return record.level >= quint16(4) && record.message.contains(QLatin1String("_check___"));
        });
        for (const auto& record : failures)
            refused << QString::fromUtf8(record.function);
        QVERIFY2(refused.isEmpty(), qPrintable(refused.join(QLatin1String(", "))));
    }
    // In the user's own room without audio conference information, the
    // greyed Participants heading of Communication says, on a pointer
    // resting on it, what the room lacks: the words of the window's banner.
    // Every shown entry lies inside the opened menu. On X11 only
    // (tst_e2e_my_room_x11): the offscreen platform has no stacking, and
    // the pointer lands on the window under the menu.
    void greyedRoomEntriesSayWhatIsMissing()
    {
        if (QGuiApplication::platformName() == QLatin1String("offscreen"))
            QSKIP("runs on X11 (tst_e2e_my_room_x11)");
        QPointer<QML::MainWindow> main = m_App->mainWindow();
        if (!main)
            main = aliceWithHerRoom();
        QVERIFY(main);
        QTRY_VERIFY(main->isMyRoomReady());
        QVERIFY(TestSupport::activate(main));
        CHOOSE(TestSupport::menuBarOf(main), "Conversations", "My Room");
        QTRY_COMPARE(commsWindows().size(), 1);
        QPointer<QML::CommunicationsWindow> window = commsWindows().first();
        QTRY_VERIFY(window && window->isVisible() && window->participants());
        QVERIFY(TestSupport::activate(window));
        // The banner's words, as a person reads them.
        QQuickItem* banner = nullptr;
        const auto findBanner = [&banner, window] {
            for (QQuickWidget* view : window->findChildren<QQuickWidget*>())
                if (QQuickItem* item = TestSupport::findItem(view, QStringLiteral("warningMyRoomAudio")))
                    if (item->isVisible())
                        banner = item;
            return banner != nullptr;
        };
        QTRY_VERIFY(findBanner());
        const QString wording
            = QTextDocumentFragment::fromHtml(banner->property("text").toString()).toPlainText().simplified();
        QVERIFY2(wording.startsWith(QLatin1String("Audio conference information has not been provided.")),
                 qPrintable(wording));

        QMenuBar* bar = TestSupport::menuBarOf(window);
        QMenu* menu = TestSupport::barMenu(bar, QStringLiteral("Communication"));
        QVERIFY(menu);
        const QPoint title = bar->actionGeometry(menu->menuAction()).center();
        QTest::mouseMove(bar, title);
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, title);
        QTRY_VERIFY(menu->isVisible());
        QAction* heading = nullptr;
        const auto findHeading = [&heading, menu] {
            for (QAction* action : menu->actions())
                if (action->isVisible() && action->text() == QLatin1String("Participants"))
                    heading = action;
            return heading != nullptr;
        };
        QTRY_VERIFY(findHeading());
        QVERIFY(!heading->isEnabled());
        // Every shown entry lies where the pointer can reach it.
        for (QAction* action : menu->actions()) {
            const QRect place = menu->actionGeometry(action);
            if (action->isVisible() && !action->isSeparator())
                QVERIFY2(menu->rect().contains(place), qPrintable(QStringLiteral("%1 at %2,%3 %4x%5 in a menu of %6x%7")
                                                                      .arg(action->text())
                                                                      .arg(place.x())
                                                                      .arg(place.y())
                                                                      .arg(place.width())
                                                                      .arg(place.height())
                                                                      .arg(menu->width())
                                                                      .arg(menu->height())));
        }
        // The pointer comes onto the heading and rests there; the moves go
        // to the menu's window, which is on top. The room's entries may go
        // meanwhile (its chat not joined) and move the heading up: the
        // pointer follows it, as a person's would.
        const auto restOnHeading = [menu, heading] {
            const QRect place = menu->actionGeometry(heading);
            QTest::mouseMove(menu->windowHandle(), QPoint(place.left() + 5, place.center().y()));
            QTest::mouseMove(menu->windowHandle(), place.center());
            return QTest::qWaitFor(
                [menu, heading, place] { return QToolTip::isVisible() || menu->actionGeometry(heading) != place; });
        };
        bool shown = false;
        for (int tries = 0; tries < 3 && !shown; ++tries)
            shown = restOnHeading() && QToolTip::isVisible();
        const QString tip = QToolTip::text();
        menu->close();
        QTRY_VERIFY(!menu->isVisible());
        for (const QPointer<QML::CommunicationsWindow>& open : commsWindows())
            if (open)
                open->close();
        QTRY_VERIFY(commsWindows().isEmpty());
        QVERIFY2(shown, "no tool tip on the Participants heading");
        QCOMPARE(tip, wording);
    }
};

int main(int argc, char** argv)
{
    return TestSupport::runInProgram<TestMyRoomE2e>(argc, argv);
}

#include "tst_e2e_my_room.moc"
