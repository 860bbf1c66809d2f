// The communications window's in-call strip in the running program, alice
// (the program) in a call with bob (a second client of the same embedded
// service), pressed as a person presses it: a contact's share invitation
// asks "Would you like to view ...'s desktop share?" and "Yes" shows the
// share in the pane; a share that cannot be joined is dismissed with "OK"; the options menu's "Transfer to" > "New" opens the
// transfer panel, where she searches frank, picks his mobile number, calls
// it with "Attended Audio" and hands bob over with the consultation call's
// "Transfer"; "Conference with" > "New" opens the add panel, whose "Add"
// brings frank into bob's call.

#include "application/application.h"
#include "application/program.h"
#include "Dialogs/message_window.h"
#include "libqml/components/communicationswindow/communications_window.h"
#include "libqml/components/communicationswindow/notifications_widget.h"
#include "libqml/components/mainwindow/main_window.h"
#include "libqml/items/view_share_brev.h"

#include <Vyx/Backend/Vocabulary/Calls.h>
#include <Vyx/Client.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/MediaEngine/Call.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Service/World.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Webcollab/WebcollabBase.h>

#include <QMenu>
#include <QPointer>
#include <QQuickItem>
#include <QtTest>

#include "demo_credentials.h"
#include "e2e_sign_in.h"
#include "ui_driver.h"

using QML::CommunicationsWindow;
using QML::NotificationsWidget;
using Vyx::Controllers::CommunicationSession;
using Vyx::MediaEngine::CallBasePtr;
using Vyx::Webcollab::WebcollabBase;
namespace CallsWords = Vyx::Backend::Vocabulary::Calls;

class TestStripPanelsE2E : public TestSupport::ProgramTest
{
    Q_OBJECT

public:
    explicit TestStripPanelsE2E(Application* app)
        : ProgramTest(app)
    {}

private:
    static NotificationsWidget* stripOf(CommunicationsWindow* window)
    {
        return window ? window->findChild<NotificationsWidget*>(QStringLiteral("NotificationsWidget")) : nullptr;
    }
    static int shareStateOf(CommunicationSession* session)
    {
        auto* share = session ? qobject_cast<WebcollabBase*>(session->getWebCollab()) : nullptr;
        return share ? share->getState() : -1;
    }
    // Presses the footer's Options, opens the sub-menu `holder` and clicks
    // its `entry`.
    static QString optionsSubmenuEntry(CommunicationsWindow* window, const QString& holder, const QString& entry)
    {
        const QString pressed = TestSupport::clickItem(window->views()->pane(QStringLiteral("Footer")),
                                                       QStringLiteral("footerOptionsButton"));
        if (!pressed.isEmpty())
            return pressed;
        if (!QTest::qWaitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }))
            return QStringLiteral("no options menu");
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        for (QAction* action : menu->actions()) {
            if (action->text().remove(QLatin1Char('&')) != holder)
                continue;
            if (!action->menu() || !action->isEnabled()) {
                menu->close();
                return holder + QStringLiteral(" has no entries");
            }
            const QPoint centre = menu->actionGeometry(action).center();
            QTest::mouseMove(menu, centre);
            QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, centre);
            QMenu* sub = action->menu();
            if (!QTest::qWaitFor([sub] { return sub->isVisible(); }))
                return holder + QStringLiteral(" did not open");
            return TestSupport::clickMenuEntry(sub, entry);
        }
        menu->close();
        return QStringLiteral("no entry ") + holder;
    }
    // In the strip's open panel `panel`: types `search`, clicks the first
    // match and chooses the selector's entry `number` (0 the first).
    static QString chooseContact(NotificationsWidget* strip, const QString& panel, const QString& search, int number)
    {
        QString problem = TestSupport::typeInto(strip, panel + QStringLiteral("Search"), search);
        if (!problem.isEmpty())
            return problem;
        const QString row = panel + QStringLiteral("Row0");
        if (!QTest::qWaitFor([strip, row] { return TestSupport::findItem(strip, row); }))
            return QStringLiteral("nothing found for ") + search;
        problem = TestSupport::clickItem(strip, row);
        if (!problem.isEmpty() || number == 0)
            return problem;
        problem = TestSupport::clickItem(strip, panel + QStringLiteral("Numbers"));
        if (!problem.isEmpty())
            return problem;
        const QString choice = panel + QStringLiteral("NumbersChoice%1").arg(number);
        problem = TestSupport::clickItem(strip, choice);
        if (!problem.isEmpty())
            return problem;
        QQuickItem* chosen = TestSupport::findItem(strip, choice);
        const QPointF at = chosen->mapToScene(QPointF(chosen->width() / 2, chosen->height() / 2));
        QQuickItem* selector = TestSupport::findItem(strip, panel + QStringLiteral("Numbers"));
        return selector->property("currentIndex").toInt() == number
                   ? QString()
                   : QStringLiteral("the choice at (%1, %2) in a strip %3 high was not taken")
                         .arg(at.x())
                         .arg(at.y())
                         .arg(strip->height());
    }
    const Vyx::Service::WorldObject* aliceCallWith(const QString& peer) const
    {
        for (const Vyx::Service::WorldObject& object : service()->world().objects())
            if (object.kind == QLatin1String("call") && object.account == QLatin1String("alice@demo.tavo")
                && object.data.value(QStringLiteral("peer")).toString() == peer)
                return service()->world().object(object.id);
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_App->initialize());
        QVERIFY(TestSupport::readyLoginWindow(m_App));
    }

    void cleanup()
    {
        m_Scenario.reset();
        closeQuestions();
        QCOMPARE(signOutAfterBob(), QString());
    }

    // Bob invites alice to view his share: the strip asks; "Yes" joins and
    // the share pane shows his screen.
    void shareInvitationYesShowsTheShare()
    {
        QVERIFY(signInAlice());
        CommunicationSession* atBob = nullptr;
        QPointer<CommunicationsWindow> window = callBob(&atBob);
        QVERIFY(window);
        NotificationsWidget* strip = stripOf(window);
        QVERIFY(strip);
        QVERIFY(!strip->isVisible());
        QVERIFY(play(QStringLiteral("share-invite bob\n")));
        CommunicationSession* mine = window->getSession();
        QTRY_COMPARE(shareStateOf(mine), int(WebcollabBase::ConfirmingJoin));
        QTRY_VERIFY(strip->isVisible());
        QQuickItem* text = TestSupport::findItem(strip, QStringLiteral("webcollabNotificationText"));
        QVERIFY(text);
        QTRY_COMPARE(text->property("text").toString(),
                     QStringLiteral("Would you like to view Bob Baker's desktop share?"));
        // Not joined yet: the pane shows nothing of it.
        QVERIFY(!TestSupport::findItem(window->views()->pane(QStringLiteral("WebCollabWidget")),
                                       QStringLiteral("shareViewer")));
        QCOMPARE(TestSupport::clickItem(strip, QStringLiteral("shareNoticeYes")), QString());
        QTRY_COMPARE(shareStateOf(mine), int(WebcollabBase::ViewingShare));
        QTRY_VERIFY(!strip->isVisible());
        QML::View* pane = window->views()->pane(QStringLiteral("WebCollabWidget"));
        QVERIFY(pane);
        QTRY_VERIFY(pane->isVisible() && pane->height() > 0);
        QTRY_VERIFY(TestSupport::findItem(pane, QStringLiteral("shareViewer")));
        auto* viewer = qobject_cast<QML::ViewShareBrev*>(TestSupport::findItem(pane, QStringLiteral("shareViewer")));
        QVERIFY(viewer);
        QTRY_VERIFY_WITH_TIMEOUT(!viewer->frame().isNull(), 10000);
        // Bob ends his share: it sends no more frames to alice's next
        // sign-in.
        const QString share = qobject_cast<WebcollabBase*>(mine->getWebCollab())->shareId();
        QVERIFY(play(QStringLiteral("share-state %1 none\n").arg(share)));
        QTRY_COMPARE(shareStateOf(mine), int(WebcollabBase::None));
    }

    // A share invitation naming no share, or bob's chat message whose share
    // tag matches no share: the strip says the share cannot be joined and
    // offers only "OK"; pressing it dismisses the notice, the call goes on.
    void shareThatCannotBeJoinedIsDismissedWithOk_data()
    {
        QTest::addColumn<QString>("line");
        QTest::newRow("orphan invitation") << QStringLiteral("share-orphan bob\n");
        QTest::newRow("share tag naming no share")
            << QStringLiteral("share-tag bob \"<b>[share-invite]</b> room=<img src=x>\"\n");
    }
    void shareThatCannotBeJoinedIsDismissedWithOk()
    {
        QFETCH(QString, line);
        QVERIFY(signInAlice());
        CommunicationSession* atBob = nullptr;
        QPointer<CommunicationsWindow> window = callBob(&atBob);
        QVERIFY(window);
        NotificationsWidget* strip = stripOf(window);
        QVERIFY(strip);
        QVERIFY(!strip->isVisible());
        QVERIFY(play(line));
        QTRY_VERIFY(strip->isVisible());
        QCOMPARE(strip->height(), 90);
        QQuickItem* text = TestSupport::findItem(strip, QStringLiteral("webcollabNotificationText"));
        QVERIFY(text);
        QTRY_VERIFY(text->property("text").toString().startsWith(
            QStringLiteral("Bob Baker has invited you to a desktop share. Unfortunately we can't find a share "
                           "component in your client")));
        QVERIFY(!TestSupport::findItem(strip, QStringLiteral("shareNoticeYes"))->isVisible());
        QVERIFY(!TestSupport::findItem(strip, QStringLiteral("shareNoticeNo"))->isVisible());
        QCOMPARE(TestSupport::clickItem(strip, QStringLiteral("shareNoticeOk")), QString());
        QTRY_VERIFY(!strip->isVisible());
        CommunicationSession* mine = window->getSession();
        QVERIFY(mine->property("orphanShareInvitation").isNull());
        QVERIFY(!mine->getWebCollab() || !mine->getWebCollab()->property("mismatchTags").toBool());
        QTRY_COMPARE(window->stateText(), QStringLiteral("In call"));
    }

    // "Transfer to" > "New": search frank, pick his mobile number, call it
    // with "Attended Audio"; the consultation call's "Transfer" hands bob
    // over to frank's mobile, and bob's client sees his new peer.
    void transferToANewPartyAttended()
    {
        QVERIFY(signInAlice());
        CommunicationSession* atBob = nullptr;
        QPointer<CommunicationsWindow> bobWindow = callBob(&atBob);
        QVERIFY(bobWindow);
        NotificationsWidget* strip = stripOf(bobWindow);
        QVERIFY(strip);
        QString problem = optionsSubmenuEntry(bobWindow, QStringLiteral("Transfer to"), QStringLiteral("New"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QTRY_VERIFY(strip->isVisible());
        QCOMPARE(strip->height(), 115);
        QTRY_VERIFY(TestSupport::findItem(strip, QStringLiteral("stripTransferPanel"))->isVisible());
        problem = chooseContact(strip, QStringLiteral("stripTransferPanel"), QStringLiteral("Frank"), 1);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QCOMPARE(TestSupport::findItem(strip, QStringLiteral("stripTransferPanelNumbers"))
                     ->property("currentText")
                     .toString(),
                 QStringLiteral("Mobile: +1 555 0206"));
        problem = TestSupport::clickItem(strip, QStringLiteral("stripTransferPanelAttendedAudio"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // The consultation call's window; frank answers after 1.5 s.
        QTRY_COMPARE(commsWindows().size(), 2);
        QPointer<CommunicationsWindow> consultation
            = commsWindows().first() == bobWindow ? commsWindows().last() : commsWindows().first();
        QTRY_VERIFY(consultation->getSession()->getHasAssociatedFirstCall());
        QTRY_COMPARE_WITH_TIMEOUT(consultation->stateText(), QStringLiteral("In call"), 10000);
        NotificationsWidget* consultationStrip = stripOf(consultation);
        QVERIFY(consultationStrip);
        QTRY_VERIFY(consultationStrip->isVisible());
        QCOMPARE(consultationStrip->height(), 40);
        problem = TestSupport::clickItem(consultationStrip, QStringLiteral("stripTransferButton"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // Bob now talks to frank's mobile; alice left both calls.
        QTRY_VERIFY(!atBob->getCall()->transferredTo().isEmpty());
        QVERIFY2(atBob->getCall()->transferredTo().contains(QLatin1String("0206")),
                 qPrintable(atBob->getCall()->transferredTo()));
        // bob's call leaves the hold a moment after the new peer is named.
        QTRY_COMPARE(atBob->getCall()->getCallState(), CallBasePtr::InACall);
        QTRY_COMPARE(bobWindow->stateText(), QStringLiteral("Call ended"));
        QTRY_COMPARE(consultation->stateText(), QStringLiteral("Call ended"));
        // The finished transfer closes the panel.
        QTRY_VERIFY(!strip->callTransferVisible());
        atBob->endCall();
    }

    // "Transfer to" > "New", a number typed (no contact found) and
    // "Transfer Now": bob's call goes blind to the number, alice's ends and
    // the strip closes with it.
    void transferNowToATypedNumber()
    {
        QVERIFY(signInAlice());
        CommunicationSession* atBob = nullptr;
        QPointer<CommunicationsWindow> bobWindow = callBob(&atBob);
        QVERIFY(bobWindow);
        NotificationsWidget* strip = stripOf(bobWindow);
        QVERIFY(strip);
        QString problem = optionsSubmenuEntry(bobWindow, QStringLiteral("Transfer to"), QStringLiteral("New"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QTRY_VERIFY(TestSupport::findItem(strip, QStringLiteral("stripTransferPanel"))->isVisible());
        problem
            = TestSupport::typeInto(strip, QStringLiteral("stripTransferPanelSearch"), QStringLiteral("+1 555 0206"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // Nothing found: no list, and the buttons take the typed number.
        QVERIFY(!TestSupport::findItem(strip, QStringLiteral("stripTransferPanelMatches"))->isVisible());
        problem = TestSupport::clickItem(strip, QStringLiteral("stripTransferPanelButtonOne"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QTRY_COMPARE(atBob->getCall()->transferredTo(), QStringLiteral("+1 555 0206"));
        QTRY_COMPARE(bobWindow->stateText(), QStringLiteral("Call ended"));
        QTRY_VERIFY(!strip->callTransferVisible());
        QTRY_VERIFY(!strip->isVisible());
        atBob->endCall();
    }

    // "Conference with" > "New": frank is searched and added; bob's call
    // becomes a conference with frank in it.
    void addPeopleMakesAConference()
    {
        QVERIFY(signInAlice());
        CommunicationSession* atBob = nullptr;
        QPointer<CommunicationsWindow> bobWindow = callBob(&atBob);
        QVERIFY(bobWindow);
        NotificationsWidget* strip = stripOf(bobWindow);
        QVERIFY(strip);
        QString problem = optionsSubmenuEntry(bobWindow, QStringLiteral("Conference with"), QStringLiteral("New"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QTRY_VERIFY(strip->isVisible());
        QCOMPARE(strip->height(), 115);
        QTRY_VERIFY(TestSupport::findItem(strip, QStringLiteral("stripAddPanel"))->isVisible());
        problem = chooseContact(strip, QStringLiteral("stripAddPanel"), QStringLiteral("frank"), 0);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        problem = TestSupport::clickItem(strip, QStringLiteral("stripAddPanelButtonOne"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // The panel closes; frank is in the call.
        QTRY_VERIFY(!strip->addParticipantsVisible());
        QTRY_VERIFY(!strip->isVisible());
        const QString bob = QStringLiteral("sip:bob@demo.tavo");
        QTRY_VERIFY(aliceCallWith(bob)
                    && aliceCallWith(bob)
                           ->data.value(CallsWords::Field::Identities)
                           .toStringList()
                           .contains(QStringLiteral("sip:frank@demo.tavo")));
        QTRY_VERIFY(bobWindow->getSession()->isConferenceCall());
        atBob->endCall();
    }
};

int main(int argc, char** argv)
{
    return TestSupport::runInProgram<TestStripPanelsE2E>(argc, argv);
}

#include "tst_e2e_strip_panels.moc"
