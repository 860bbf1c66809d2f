// The communications window's Communication menu lists the participants of
// a group session, as a person meets it: in a scripted conference of five
// the menu, opened with the mouse from the window's menu bar, holds one
// sub-menu per participant titled with their names; in a room of five
// scripted occupants, an occupant who leaves while their sub-menu is open
// finds it disabled, and it is gone once the menus close (Escape).

#include "application/application.h"
#include "application/program.h"
#include "libqml/components/communicationswindow/communications_window.h"
#include "libqml/components/mainwindow/main_window.h"
#include "Utils/Menu/section_handler.h"
#include "Widgets/Notifications/communication_notification.h"

#include "e2e_sign_in.h"
#include "ui_driver.h"

#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Data/CommsSessionParticipant.h>
#include <Vyx/Service/DemoData.h>
#include <Vyx/Service/Service.h>

#include <QAbstractItemModelTester>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QtTest>

namespace {

const QString Lobby = QStringLiteral("lobby@conference.demo.tavo");

// The participants' sub-menus of a menu that are offered.
QList<QMenu*> participantMenus(const QMenu* menu)
{
    QList<QMenu*> out;
    if (!menu)
        return out;
    for (QAction* action : menu->actions())
        if (action->menu() && action->isVisible() && action->menu()->property("participantSubMenu").toBool())
            out << action->menu();
    return out;
}

QStringList titles(const QList<QMenu*>& menus)
{
    QStringList out;
    for (const QMenu* menu : menus)
        out << menu->title();
    return out;
}

} // namespace

class TestParticipantMenusE2e : public TestSupport::ProgramTest
{
    Q_OBJECT

public:
    explicit TestParticipantMenusE2e(Application* app)
        : ProgramTest(app)
    {}

private:
    QPointer<QML::CommunicationsWindow> m_Window;

    // The window's participants' names as their sub-menus show them, in the
    // order of the window's rows.
    QStringList expectedTitles() const
    {
        QStringList out;
        const QAbstractItemModel* rows = m_Window->participantsModel();
        for (int row = 0; rows && row < rows->rowCount(); ++row)
            out << Utils::SectionHandler::menuTitle(
                rows->index(row, 0).data(Vyx::Data::CommsSessionParticipants::NameRole).toString());
        return out;
    }

    // Opens the window's Communication menu with the mouse.
    QMenu* openCommunicationMenu()
    {
        QMenuBar* bar = TestSupport::menuBarOf(m_Window);
        QMenu* menu = TestSupport::barMenu(bar, QStringLiteral("Communication"));
        if (!menu || !TestSupport::activate(m_Window))
            return nullptr;
        const QPoint centre = bar->actionGeometry(menu->menuAction()).center();
        QTest::mouseMove(bar, centre);
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, centre);
        return QTest::qWaitFor([menu] { return menu->isVisible(); }) ? menu : nullptr;
    }

    void closeMenus()
    {
        for (int i = 0; i < 4; ++i) {
            QWidget* popup = QApplication::activePopupWidget();
            if (!popup)
                return;
            QTest::keyClick(popup, Qt::Key_Escape);
            QTRY_VERIFY(QApplication::activePopupWidget() != popup);
        }
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_App->initialize());
        QVERIFY(TestSupport::readyLoginWindow(m_App));
    }

    void cleanup()
    {
        closeMenus();
        for (const QPointer<QML::CommunicationsWindow>& window : commsWindows())
            if (window)
                window->close();
        if (QPointer<QML::MainWindow> main = m_App->mainWindow()) {
            CHOOSE(TestSupport::menuBarOf(main), "File", "Sign Out");
            QTRY_VERIFY(m_App->mainWindow().isNull());
            QVERIFY(TestSupport::readyLoginWindow(m_App));
        }
        QTRY_VERIFY(commsWindows().isEmpty());
    }

    // alice hosts a conference of bob and four scripted parties, answered
    // from the call's pop-up: her Communication menu offers one sub-menu per
    // participant, titled with each one's name.
    void conferenceHasOneSubMenuPerParticipant()
    {
        QVERIFY(signInAlice());
        QVERIFY(play(QStringLiteral("conference sip:bob@demo.tavo 4\n")));
        QTRY_VERIFY_WITH_TIMEOUT(shownPopups().size() == 1, 15000);
        const QString problem = TestSupport::clickItem(shownPopups().first(), QStringLiteral("audioButton"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QTRY_VERIFY_WITH_TIMEOUT(commsWindows().size() == 1 && commsWindows().first()->isVisible(), 15000);
        m_Window = commsWindows().first();
        QTRY_VERIFY_WITH_TIMEOUT(m_Window->participants(), 15000);
        new QAbstractItemModelTester(m_Window->participants(), QAbstractItemModelTester::FailureReportingMode::QtTest,
                                     m_Window);
        new QAbstractItemModelTester(m_Window->participantsModel(),
                                     QAbstractItemModelTester::FailureReportingMode::QtTest, m_Window);
        QTRY_COMPARE_WITH_TIMEOUT(m_Window->participants()->rowCount(), 5, 15000);
        QMenu* communication = openCommunicationMenu();
        QVERIFY(communication);
        const QStringList expected = expectedTitles();
        QCOMPARE(expected.size(), 5);
        QCOMPARE(titles(participantMenus(communication)), expected);
        // By last name (the contact list's default): the parties, then bob.
        QStringList sorted;
        for (const QString& name : {QStringLiteral("Party 1"), QStringLiteral("Party 2"), QStringLiteral("Party 3"),
                                    QStringLiteral("Party 4"), QStringLiteral("Bob Baker")})
            sorted << Utils::SectionHandler::menuTitle(name);
        QCOMPARE(expected, sorted);
        // Each opens with the participant's own entries.
        QMenu* first = participantMenus(communication).first();
        const QPoint centre = communication->actionGeometry(first->menuAction()).center();
        QTest::mouseMove(communication, centre);
        QTest::mouseClick(communication, Qt::LeftButton, Qt::NoModifier, centre);
        QTRY_VERIFY(first->isVisible());
        QVERIFY(!TestSupport::menuEntries(first).isEmpty());
    }

    // alice in her lobby with five scripted occupants: Ann's sub-menu is
    // open when Ann leaves; it turns disabled, the others stay, and once the
    // menus close Ann's sub-menu is gone.
    void leavingParticipantsSubMenuDisablesAndGoes()
    {
        QVERIFY(signInAlice());
        QVERIFY(play(QStringLiteral("join-room ") + Lobby + QLatin1Char('\n')));
        QTRY_VERIFY_WITH_TIMEOUT(commsWindows().size() == 1 && commsWindows().first()->isVisible(), 15000);
        m_Window = commsWindows().first();
        QTRY_VERIFY_WITH_TIMEOUT(m_Window->participants()
                                     && !m_Window->getSession()->getId().startsWith(QLatin1String("local-room:")),
                                 15000);
        const QStringList nicks{QStringLiteral("Ann"), QStringLiteral("Ben"), QStringLiteral("Cid"),
                                QStringLiteral("Dee"), QStringLiteral("Eve")};
        QString lines;
        for (const QString& nick : nicks)
            lines += QStringLiteral("occupant %1 \"%2\" join\n").arg(Lobby, nick);
        QVERIFY(play(lines));
        QTRY_COMPARE_WITH_TIMEOUT(m_Window->participants()->rowCount(), 5, 15000);
        QTRY_VERIFY(m_Window->getSession()->isGroup());

        QMenu* communication = openCommunicationMenu();
        QVERIFY(communication);
        QCOMPARE(titles(participantMenus(communication)), nicks);
        QPointer<QMenu> ann = participantMenus(communication).first();
        const QPoint centre = communication->actionGeometry(ann->menuAction()).center();
        QTest::mouseMove(communication, centre);
        QTest::mouseClick(communication, Qt::LeftButton, Qt::NoModifier, centre);
        QTRY_VERIFY(ann->isVisible());

        QVERIFY(play(QStringLiteral("occupant %1 \"Ann\" leave\n").arg(Lobby)));
        QTRY_VERIFY_WITH_TIMEOUT(m_Window->participants()->rowCount() == 4, 15000);
        QTRY_VERIFY(ann && !ann->menuAction()->isEnabled());
        QVERIFY(ann->isVisible());
        for (QMenu* other : participantMenus(communication))
            if (other != ann)
                QVERIFY(other->menuAction()->isEnabled());

        closeMenus();
        QTRY_VERIFY(!ann);
        communication = openCommunicationMenu();
        QVERIFY(communication);
        QCOMPARE(titles(participantMenus(communication)), nicks.mid(1));
    }
};

int main(int argc, char** argv)
{
    return TestSupport::runInProgram<TestParticipantMenusE2e>(argc, argv);
}

#include "tst_e2e_participant_menus.moc"
