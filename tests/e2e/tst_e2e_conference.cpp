// A conference the user holds, in the running program: a scenario's
// `conference` rings, alice answers from the call's pop-up, and the
// conference's window lists bob and the scripted parties in its
// participants pane. A row's call button mutes and unmutes the participant,
// the row's menu offers Mute (its text following the participant), and
// rows chosen together offer Mute All and Unmute All (everybody but the
// user): the service holds
// each. Resting on a row shows the hover pop-up. The user's own row heads
// the list; its "More" (or a right click) opens the own entry's menu, which
// locks and unlocks the audio conference. The menu bar's Communication menu
// has a sub-menu per participant whose Mute Participant mutes that one.

#include "Utils/Menu/section_handler.h"
#include "Utils/selection_handlers.h"
#include "application/application.h"
#include "application/program.h"
#include "libqml/components/communicationswindow/communications_window.h"
#include "libqml/components/mainwindow/main_window.h"
#include "libqml/window/qml_view.h"
#include "Widgets/Notifications/communication_notification.h"

#include "driven_clock.h"
#include "e2e_sign_in.h"
#include "log_capture.h"
#include "ui_driver.h"

#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Data/CommsSessionParticipant.h>
#include <Vyx/Service/Areas/CallsArea.h>
#include <Vyx/Service/Areas/CallsConference.h>
#include <Vyx/Service/Areas/ContactsArea.h>
#include <Vyx/Service/DemoData.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Service/World.h>

#include <QAbstractItemModelTester>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QQuickItem>
#include <QtTest>

using Vyx::Service::CallsConference;

namespace {

const QString Bob = QStringLiteral("bob@demo.tavo");
const QString Party1 = QStringLiteral("party1@conference.demo.tavo");
const QString Party2 = QStringLiteral("party2@conference.demo.tavo");

QString rowName(const QString& jid)
{
    return QStringLiteral("participant_") + jid;
}

QQuickItem* childNamed(QQuickItem* item, const QString& name)
{
    if (!item)
        return nullptr;
    for (QQuickItem* child : item->childItems()) {
        if (child->objectName() == name)
            return child;
        if (QQuickItem* found = childNamed(child, name))
            return found;
    }
    return nullptr;
}

} // namespace

class TestConferenceE2e : public TestSupport::ProgramTest
{
    Q_OBJECT

public:
    explicit TestConferenceE2e(Application* app)
        : ProgramTest(app)
    {}

private:
    QPointer<QML::CommunicationsWindow> m_Window;
    QString m_SessionId;
    // Who calls in: bob by his call address, or (data rows tagged "plain
    // caller") by a bare name the contacts know no address for.
    QString m_Caller = QStringLiteral("sip:bob@demo.tavo");

    QML::View* pane() const { return m_Window ? m_Window->views()->pane(QStringLiteral("ParticipantsPane")) : nullptr; }

    bool rowShows(const QString& jid)
    {
        return QTest::qWaitFor(
            [this, jid] {
                QQuickItem* row = pane() ? TestSupport::findItem(pane(), rowName(jid)) : nullptr;
                return row && TestSupport::clickable(pane(), row).isEmpty();
            },
            10000);
    }

    // What the service holds of the participant.
    QVariantMap held(const QString& jid) const { return CallsConference::participant(service(), m_SessionId, jid); }

    // Alice (with moderator controls, value 70) hosts a conference of bob
    // and two scripted parties, answered from the call's pop-up.
    bool hostConference()
    {
        Vyx::Service::Account* alice = service()->dataAccount(QStringLiteral("alice@demo.tavo"));
        if (!alice)
            return false;
        alice->configuration[70] = QStringLiteral("true");
        QPointer<QML::MainWindow> main = signInAlice();
        alice->configuration[70] = QStringLiteral("false");
        if (!main) {
            qWarning() << "alice did not sign in";
            return false;
        }
        m_Window = answerByAudio(QStringLiteral("conference %1 2\n").arg(m_Caller));
        if (!m_Window)
            return false;
        m_SessionId = m_Window->getSession()->getId();
        const bool shown = QTest::qWaitFor(
            [this] {
                return m_Window && m_Window->participants() && pane() && pane()->isVisible()
                       && TestSupport::findItem(pane(), QStringLiteral("participantsList"));
            },
            15000);
        if (!shown) {
            qWarning() << "the participants pane did not show";
            return false;
        }
        return rowShows(sipBob()) && rowShows(Party1) && rowShows(Party2);
    }

    // bob's row: the address he called in from.
    QString sipBob() const { return Vyx::Service::CallsArea::accountOf(m_Caller); }

    // The names the participants pane shows, row by row (in the contact
    // list's order: by last name, the setting's default).
    QStringList paneNames() const
    {
        QStringList names;
        auto* list = qobject_cast<QQuickItem*>(TestSupport::findItem(pane(), QStringLiteral("participantsList")));
        const QAbstractItemModel* rows = m_Window->participantsModel();
        if (!list || !rows)
            return names;
        for (int row = 0; row < rows->rowCount(); ++row) {
            const QString jid = rows->index(row, 0).data(Vyx::Data::CommsSessionParticipants::AddressRole).toString();
            // The row paints its name: what it is given to show.
            QQuickItem* item = TestSupport::findItem(pane(), rowName(jid));
            names << (item ? item->property("nameText").toString() : QStringLiteral("<no row for %1>").arg(jid));
        }
        return names;
    }

    QQuickItem* rowPart(const QString& jid, const QString& name) const
    {
        return childNamed(TestSupport::findItem(pane(), rowName(jid)), name);
    }

    QString clickInRow(const QString& jid, const QString& name)
    {
        // The participants sort as they join: the row may still be on its
        // way to its place.
        QQuickItem* item = nullptr;
        QString problem;
        // Whether it came is in `problem`.
        (void)QTest::qWaitFor([&] {
            item = childNamed(TestSupport::findItem(pane(), rowName(jid)), name);
            problem = TestSupport::clickable(pane(), item);
            return problem.isEmpty();
        });
        if (!problem.isEmpty())
            return name + QStringLiteral(": ") + problem;
        if (!TestSupport::activate(m_Window))
            return QStringLiteral("the window does not become active");
        const QPoint centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        QTest::mouseMove(pane(), centre);
        QTest::mouseClick(pane(), Qt::LeftButton, Qt::NoModifier, centre);
        return QString();
    }

    QString chooseFromRowMenu(const QString& jid, const QString& entry)
    {
        return TestSupport::chooseFromItemMenu(pane(), rowName(jid), QStringLiteral("participantMenu"), entry);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_App->initialize());
        QVERIFY(TestSupport::readyLoginWindow(m_App));
    }

    void init()
    {
        m_Caller = QString::fromLatin1(QTest::currentDataTag()).startsWith(QLatin1String("plain caller"))
                       ? QStringLiteral("bob")
                       : QStringLiteral("sip:bob@demo.tavo");
        TestSupport::LogCapture log;
        QVERIFY(hostConference());
        // The answered conference's chat becomes a group before its
        // transcript is there: nothing to report.
        QCOMPARE(log.byFunction("QML::CommunicationsWindow::addParticipantsFromChatHistory").size(), 0);
        new QAbstractItemModelTester(m_Window->participants(), QAbstractItemModelTester::FailureReportingMode::QtTest,
                                     m_Window);
        new QAbstractItemModelTester(m_Window->participantsModel(),
                                     QAbstractItemModelTester::FailureReportingMode::QtTest, m_Window);
    }

    void cleanup()
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* menu = qobject_cast<QMenu*>(widget))
                menu->close();
        }
        // Signing out ends the conference's call and takes its window.
        if (QPointer<QML::MainWindow> main = m_App->mainWindow()) {
            CHOOSE(TestSupport::menuBarOf(main), "File", "Sign Out");
            QTRY_VERIFY(m_App->mainWindow().isNull());
            QVERIFY(TestSupport::readyLoginWindow(m_App));
        }
        QTRY_VERIFY(commsWindows().isEmpty());
        m_SessionId.clear();
    }

    // The row's call button mutes the participant, and again unmutes.
    void callButtonMutesAndUnmutes_data()
    {
        QTest::addColumn<QString>("jid");
        QTest::newRow("bob") << sipBob();
        QTest::newRow("a scripted party") << Party1;
    }

    void callButtonMutesAndUnmutes()
    {
        QFETCH(QString, jid);
        QVERIFY(!held(jid).value(QStringLiteral("muted")).toBool());
        QString problem = clickInRow(jid, QStringLiteral("participantCallButton"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QTRY_VERIFY(held(jid).value(QStringLiteral("muted")).toBool());
        QTRY_VERIFY(m_Window->participants()->find(jid)->isMuted());
        QTRY_VERIFY(TestSupport::clickable(pane(), childNamed(TestSupport::findItem(pane(), rowName(jid)),
                                                              QStringLiteral("participantCallButton")))
                        .isEmpty());
        problem = clickInRow(jid, QStringLiteral("participantCallButton"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QTRY_VERIFY(!held(jid).value(QStringLiteral("muted")).toBool());
        QTRY_VERIFY(!m_Window->participants()->find(jid)->isMuted());
    }

    // The row's menu: Mute, then Unmute once the participant is muted.
    void rowMenuMutes()
    {
        QString problem = chooseFromRowMenu(Party2, QStringLiteral("Mute"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QTRY_VERIFY(held(Party2).value(QStringLiteral("muted")).toBool());
        QTRY_VERIFY(m_Window->participants()->find(Party2)->isMuted());
        problem = TestSupport::clickItem(pane(), rowName(Party2), Qt::RightButton);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QTRY_VERIFY(TestSupport::openPopupMenu(QStringLiteral("participantMenu")));
        QVERIFY(TestSupport::menuEntries(TestSupport::openPopupMenu(QStringLiteral("participantMenu")))
                    .contains(QStringLiteral("Unmute")));
        QVERIFY(!TestSupport::menuEntries(TestSupport::openPopupMenu(QStringLiteral("participantMenu")))
                     .contains(QStringLiteral("Mute")));
        problem = TestSupport::clickMenuEntry(TestSupport::openPopupMenu(QStringLiteral("participantMenu")),
                                              QStringLiteral("Unmute"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QTRY_VERIFY(!held(Party2).value(QStringLiteral("muted")).toBool());
    }

    // The menu bar's Communication menu has a sub-menu per participant:
    // its Mute Participant mutes that participant at the service, and the
    // sub-menu then offers Unmute Participant instead.
    void menuBarMutesAParticipant()
    {
        Vyx::Data::CommsSessionParticipant* party = m_Window->participants()->find(Party1);
        QVERIFY(party);
        const QString title = Utils::SectionHandler::menuTitle(party->name());
        QMenuBar* bar = TestSupport::menuBarOf(m_Window);
        QVERIFY(bar);
        QVERIFY(TestSupport::activate(m_Window));
        QString problem = TestSupport::chooseSubmenuEntry(bar, QStringLiteral("Communication"), title,
                                                          QStringLiteral("Mute Participant"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QTRY_VERIFY(held(Party1).value(QStringLiteral("muted")).toBool());
        QTRY_VERIFY(party->isMuted());
        // Another participant is untouched.
        QVERIFY(!held(Party2).value(QStringLiteral("muted")).toBool());
        problem = TestSupport::chooseSubmenuEntry(bar, QStringLiteral("Communication"), title,
                                                  QStringLiteral("Mute Participant"));
        QVERIFY2(problem.contains(QStringLiteral("no entry")) || problem.contains(QStringLiteral("not available")),
                 qPrintable(problem));
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* menu = qobject_cast<QMenu*>(widget))
                menu->close();
        }
        problem = TestSupport::chooseSubmenuEntry(bar, QStringLiteral("Communication"), title,
                                                  QStringLiteral("Unmute Participant"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QTRY_VERIFY(!held(Party1).value(QStringLiteral("muted")).toBool());
        QTRY_VERIFY(!party->isMuted());
    }

    // Two rows chosen with Ctrl: their menu's Mute All and Unmute All
    // mute and unmute everybody in the conference but the user.
    void selectionMenuMutesAll()
    {
        QString problem = TestSupport::clickItem(pane(), rowName(Party1));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        problem = TestSupport::clickItem(pane(), rowName(Party2), Qt::LeftButton, Qt::ControlModifier);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QTRY_VERIFY(m_Window->participantsPart()->selection()
                    && m_Window->participantsPart()->selection()->selectionAsParticipantsList().size() == 2);
        problem = chooseFromRowMenu(Party2, QStringLiteral("Mute All"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        for (const QString& jid : {sipBob(), Party1, Party2})
            QTRY_VERIFY2(held(jid).value(QStringLiteral("muted")).toBool(), qPrintable(jid));
        QTRY_VERIFY(m_Window->participants()->find(Party1)->isMuted());
        problem = chooseFromRowMenu(Party2, QStringLiteral("Unmute All"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        for (const QString& jid : {sipBob(), Party1, Party2})
            QTRY_VERIFY2(!held(jid).value(QStringLiteral("muted")).toBool(), qPrintable(jid));
    }

    // The own row's "More" button, or a right click on the own row, opens
    // the own entry's menu: "Lock Audio Conference" locks the conference in
    // the service, and the menu then offers "Unlock Audio Conference".
    void ownRowMenuLocksTheConference_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("button");
        QTest::newRow("More button") << QStringLiteral("ownParticipantMoreButton") << int(Qt::LeftButton);
        QTest::newRow("right click on the own row") << QStringLiteral("ownParticipantRow") << int(Qt::RightButton);
    }

    void ownRowMenuLocksTheConference()
    {
        QFETCH(QString, item);
        QFETCH(int, button);
        const QString ownMenu = QStringLiteral("ownParticipantMenu");
        QVERIFY(!CallsConference::locked(service(), m_SessionId));
        QVERIFY(!TestSupport::findItem(pane(), QStringLiteral("ownInformation"))->isVisible());
        QTRY_VERIFY(TestSupport::clickable(pane(), TestSupport::findItem(pane(), item)).isEmpty());
        QString problem = TestSupport::clickItem(pane(), item, Qt::MouseButton(button));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QTRY_VERIFY(TestSupport::openPopupMenu(ownMenu));
        QVERIFY(!TestSupport::menuEntries(TestSupport::openPopupMenu(ownMenu))
                     .contains(QStringLiteral("Unlock Audio Conference")));
        problem
            = TestSupport::clickMenuEntry(TestSupport::openPopupMenu(ownMenu), QStringLiteral("Lock Audio Conference"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QTRY_VERIFY(CallsConference::locked(service(), m_SessionId));
        QTRY_VERIFY(m_Window->getSession()->meetMeConferenceLocked());

        QTRY_VERIFY(!TestSupport::openPopupMenu(ownMenu));
        problem = TestSupport::clickItem(pane(), item, Qt::MouseButton(button));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QTRY_VERIFY(TestSupport::openPopupMenu(ownMenu));
        QVERIFY(!TestSupport::menuEntries(TestSupport::openPopupMenu(ownMenu))
                     .contains(QStringLiteral("Lock Audio Conference")));
        problem = TestSupport::clickMenuEntry(TestSupport::openPopupMenu(ownMenu),
                                              QStringLiteral("Unlock Audio Conference"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QTRY_VERIFY(!CallsConference::locked(service(), m_SessionId));
    }

    // The conference's window is titled as a group session without a
    // chat room, whoever called in: not by the caller it began with (a
    // caller the contacts do not know once left it "(Unknown)", the title
    // the ringing window had held).
    void windowTitleNamesTheConference_data()
    {
        QTest::addColumn<QString>("title");
        QTest::newRow("caller a contact") << QStringLiteral("Group Communications");
        QTest::newRow("plain caller") << QStringLiteral("Group Communications");
    }

    void windowTitleNamesTheConference()
    {
        QFETCH(QString, title);
        QVERIFY(m_Window->getSession()->isGroup());
        QTRY_COMPARE(m_Window->windowTitle2(), title);
        // The same once the user has come to the window (its alert over).
        QVERIFY(TestSupport::activate(m_Window));
        QTRY_COMPARE(m_Window->windowTitle2(), title);
        QCOMPARE(m_Window->windowTitle(), title);
    }

    // The Communication menu's sub-menu of each participant is named as the
    // participants pane names the participant's row, in the rows' order.
    void participantMenusNamedAsThePane_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::newRow("caller a contact")
            << QStringList{QStringLiteral("Party 1"), QStringLiteral("Party 2"), QStringLiteral("Bob Baker")};
        QTest::newRow("plain caller") << QStringList{QStringLiteral("Party 1"), QStringLiteral("Party 2"),
                                                     QStringLiteral("bob")};
    }

    void participantMenusNamedAsThePane()
    {
        QFETCH(QStringList, names);
        QTRY_COMPARE(paneNames(), names);
        QMenu* communication = TestSupport::barMenu(TestSupport::menuBarOf(m_Window), QStringLiteral("Communication"));
        QVERIFY(communication);
        QStringList titles;
        for (QAction* action : communication->actions())
            if (action->menu() && action->menu()->objectName() == QLatin1String("participantBarMenu"))
                titles << action->menu()->title();
        QStringList expected;
        for (const QString& name : qAsConst(names))
            expected << Utils::SectionHandler::menuTitle(name);
        QCOMPARE(titles, expected);
    }

    // A participant who is one of the user's contacts shows the contact's
    // presence in its row; the others show none.
    void contactRowShowsPresence()
    {
        QTRY_VERIFY(rowPart(sipBob(), QStringLiteral("participantPresence")));
        QQuickItem* presence = rowPart(sipBob(), QStringLiteral("participantPresence"));
        QTRY_VERIFY(presence->isVisible());
        QVERIFY(presence->property("source").toUrl().isValid());
        QVERIFY(!presence->property("source").toUrl().isEmpty());
        QVERIFY(!rowPart(Party1, QStringLiteral("participantPresence")));
        QVERIFY(!rowPart(Party2, QStringLiteral("participantPresence")));
    }

    // A talking participant's call glyph turns to the talking mark in the
    // active colour and pulses; when the talk ends the row's own glyph and
    // colour come back, still.
    void talkingParticipantPulses()
    {
        QQuickItem* row = TestSupport::findItem(pane(), rowName(Party2));
        QVERIFY(row);
        Vyx::Data::CommsSessionParticipant* party = m_Window->participants()->find(Party2);
        QVERIFY(party);
        const QString glyph = row->property("glyph").toString();
        const QColor colour = row->property("glyphColor").value<QColor>();
        QCOMPARE(row->property("glyphOpacity").toReal(), 1.0);
        TestSupport::DrivenClock clock(pane()->engine());
        party->setActiveTalker(true);
        QTRY_COMPARE(row->property("glyph").toString(), QStringLiteral("\u25C9"));
        QTRY_VERIFY(row->property("glyphColor").value<QColor>() != colour);
        clock.advanceBy(200);
        QTRY_VERIFY(row->property("glyphOpacity").toReal() < 1.0);
        party->setActiveTalker(false);
        QTRY_COMPARE(row->property("glyph").toString(), glyph);
        QTRY_COMPARE(row->property("glyphColor").value<QColor>(), colour);
        QTRY_COMPARE(row->property("glyphOpacity").toReal(), 1.0);
    }

    // A participant added to the contacts (from another device of the
    // user) flashes "Contact Added" in its row, then shows its presence and
    // the contact's name; the Communication menu names it alike.
    void participantAddedToContactsFlashes()
    {
        // The row paints its place line (what the participant is, or the flash).
        QQuickItem* place = TestSupport::findItem(pane(), rowName(Party1));
        QVERIFY(place);
        QVERIFY(place->property("placeText").toString() != QLatin1String("Contact Added"));
        QVERIFY(!rowPart(Party1, QStringLiteral("participantPresence")));
        TestSupport::DrivenClock clock(pane()->engine());
        const QString error = Vyx::Service::ContactsArea::addContactFor(service(), QStringLiteral("alice@demo.tavo"),
                                                                        QStringLiteral("Pat Partyman"), Party1);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QTRY_COMPARE(place->property("placeText").toString(), QStringLiteral("Contact Added"));
        QTRY_VERIFY(rowPart(Party1, QStringLiteral("participantPresence")));
        // The flashing row: its own colour, both lines in the same light
        // colour; the contact's own picture over the frame, the lines after
        // the presence.
        QVERIFY(place->property("backgroundColor").value<QColor>().alpha() > 0);
        QCOMPARE(place->property("nameColor").value<QColor>(), place->property("placeColor").value<QColor>());
        QVERIFY(!place->property("pictureShown").toBool());
        QCOMPARE(place->property("textX").toReal(), 56.0);
        QCOMPARE(TestSupport::findItem(pane(), rowName(Party1))->property("nameText").toString(),
                 QStringLiteral("Pat Partyman"));
        // The flash: 300 ms in, 1400 ms held, 300 ms out.
        clock.advanceBy(1600);
        QCOMPARE(place->property("placeText").toString(), QStringLiteral("Contact Added"));
        clock.advanceBy(200);
        QTRY_VERIFY(place->property("placeText").toString() != QLatin1String("Contact Added"));
        QVERIFY(place->property("nameColor").value<QColor>() != place->property("placeColor").value<QColor>());
        QVERIFY(!place->property("pictureShown").toBool());
        // Bob keeps his row as it was: only the new contact flashed.
        QVERIFY(TestSupport::findItem(pane(), rowName(sipBob()))->property("placeText").toString()
                != QLatin1String("Contact Added"));
        QStringList titles;
        QMenu* communication = TestSupport::barMenu(TestSupport::menuBarOf(m_Window), QStringLiteral("Communication"));
        QVERIFY(communication);
        for (QAction* action : communication->actions())
            if (action->menu() && action->menu()->objectName() == QLatin1String("participantBarMenu"))
                titles << action->menu()->title();
        QVERIFY2(titles.contains(QStringLiteral("Pat Partyman")), qPrintable(titles.join(QLatin1Char('|'))));
    }

    // Resting on a participant's row shows its hover pop-up; leaving hides it.
    void hoverShowsThePopUp()
    {
        QVERIFY(m_App->mainWindow());
        const QRect mainArea = m_App->mainWindow()->frameGeometry();
        m_Window->move(mainArea.right() + 20, mainArea.top());
        QTRY_VERIFY(!m_Window->frameGeometry().intersects(mainArea));
        QVERIFY(TestSupport::activate(m_Window));
        // The row drawn first (the rows sort by name, and a participant
        // added to the contacts by an earlier test sorts by the contact's):
        // wholly in the pane.
        const QString first = m_Window->participantsModel()
                                  ->index(0, 0)
                                  .data(Vyx::Data::CommsSessionParticipants::AddressRole)
                                  .toString();
        QQuickItem* row = TestSupport::findItem(pane(), rowName(first));
        QVERIFY(row);
        QVERIFY(TestSupport::clickable(pane(), row).isEmpty());
        const QPoint centre = row->mapToScene(QPointF(row->width() / 2, row->height() / 2)).toPoint();
        TestSupport::DrivenClock clock(pane()->engine());
        QTest::mouseMove(pane(), QPoint(2, 2));
        QTest::mouseMove(pane(), centre);
        clock.advanceBy(150);
        QTRY_VERIFY(row->property("hovered").toBool());
        QVERIFY(!m_Window->participantsPart()->mouseOver());
        clock.advanceBy(100);
        QTRY_VERIFY(m_Window->participantsPart()->mouseOver());
        QVERIFY(m_Window->participantsPart()->mouseOver()->isVisible());
        QTest::mouseMove(pane(), QPoint(2, pane()->height() - 2));
        clock.advanceBy(10);
        QTRY_VERIFY(!m_Window->participantsPart()->mouseOver());
    }
};

int main(int argc, char** argv)
{
    return TestSupport::runInProgram<TestConferenceE2e>(argc, argv);
}

#include "tst_e2e_conference.moc"
