// The participants of a communications window in the contact list's order,
// in the running program: alice sorts her contact list from the main
// window's Contacts menu and then hosts a conference of bob and two
// scripted parties, answered from the call's pop-up; the participants pane
// draws its rows by first or last name as the contact list sorts. Sorting
// the contact list the other way, with the window open, re-orders the
// window's rows and the Communication menu's participant sub-menus. A right
// click on the row drawn first after the sort opens that participant's
// menu, whose Mute mutes that participant (and nobody else) at the service.

#include "Utils/Menu/section_handler.h"
#include "application/application.h"
#include "application/program.h"
#include "libqml/components/communicationswindow/communications_window.h"
#include "libqml/components/mainwindow/main_window.h"
#include "libqml/window/qml_view.h"
#include "Widgets/Notifications/communication_notification.h"

#include "e2e_sign_in.h"
#include "ui_driver.h"

#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Data/CommsSessionParticipant.h>
#include <Vyx/Service/Areas/CallsArea.h>
#include <Vyx/Service/Areas/CallsConference.h>
#include <Vyx/Service/DemoData.h>
#include <Vyx/Service/Service.h>

#include <QAbstractItemModelTester>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QQuickItem>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>

using Vyx::Service::CallsConference;

namespace {

const QString Party1 = QStringLiteral("party1@conference.demo.tavo");
const QString Party2 = QStringLiteral("party2@conference.demo.tavo");
const QString RowPrefix = QStringLiteral("participant_");

} // namespace

class TestParticipantsSortE2e : public TestSupport::ProgramTest
{
    Q_OBJECT

public:
    explicit TestParticipantsSortE2e(Application* app)
        : ProgramTest(app)
    {}

private:
    QPointer<QML::MainWindow> m_Main;
    QPointer<QML::CommunicationsWindow> m_Window;
    QString m_SessionId;

    QML::View* pane() const { return m_Window ? m_Window->views()->pane(QStringLiteral("ParticipantsPane")) : nullptr; }

    // What the service holds of the participant.
    QVariantMap held(const QString& jid) const { return CallsConference::participant(service(), m_SessionId, jid); }

    // The participant rows the pane draws, top to bottom.
    QList<QQuickItem*> drawnRows() const
    {
        QList<QQuickItem*> rows;
        auto* list = qobject_cast<QQuickItem*>(
            pane() ? TestSupport::findItem(pane(), QStringLiteral("participantsList")) : nullptr);
        auto* content = list ? list->property("contentItem").value<QQuickItem*>() : nullptr;
        if (!content)
            return rows;
        for (QQuickItem* child : content->childItems())
            if (child->objectName().startsWith(RowPrefix) && child->isVisible())
                rows << child;
        std::sort(rows.begin(), rows.end(), [](QQuickItem* a, QQuickItem* b) { return a->y() < b->y(); });
        return rows;
    }

    // The names the drawn rows paint, top to bottom.
    QStringList drawnNames() const
    {
        QStringList names;
        for (QQuickItem* row : drawnRows())
            names << row->property("nameText").toString();
        return names;
    }

    // The participants' sub-menus of the window's Communication menu.
    QStringList communicationMenuTitles() const
    {
        QStringList titles;
        QMenu* communication = TestSupport::barMenu(TestSupport::menuBarOf(m_Window), QStringLiteral("Communication"));
        if (!communication)
            return titles;
        for (QAction* action : communication->actions())
            if (action->menu() && action->menu()->objectName() == QLatin1String("participantBarMenu"))
                titles << action->menu()->title();
        return titles;
    }

    static QStringList menuTitles(const QStringList& names)
    {
        QStringList titles;
        for (const QString& name : names)
            titles << Utils::SectionHandler::menuTitle(name);
        return titles;
    }

    // Alice hosts a conference of bob and two scripted parties, answered
    // from the call's pop-up; its three rows are drawn.
    bool hostConference()
    {
        m_Window = answerByAudio(QStringLiteral("conference sip:bob@demo.tavo 2\n"));
        if (!m_Window)
            return false;
        m_SessionId = m_Window->getSession()->getId();
        return QTest::qWaitFor([this] { return m_Window && drawnRows().size() == 3; }, 15000);
    }

    static QString bobRow() { return Vyx::Service::CallsArea::accountOf(QStringLiteral("sip:bob@demo.tavo")); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_App->initialize());
        QVERIFY(TestSupport::readyLoginWindow(m_App));
    }

    void cleanup()
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* menu = qobject_cast<QMenu*>(widget))
                menu->close();
        }
        // Signing out ends the conference's call and takes its window.
        QVERIFY(TestSupport::signOutByMenu(m_App));
        QTRY_VERIFY(commsWindows().isEmpty());
        m_SessionId.clear();
    }

    void rowsFollowTheContactListSort_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("then");
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QString>("topAfter");
        const QStringList byFirst{QStringLiteral("Bob Baker"), QStringLiteral("Party 1"), QStringLiteral("Party 2")};
        const QStringList byLast{QStringLiteral("Party 1"), QStringLiteral("Party 2"), QStringLiteral("Bob Baker")};
        QTest::newRow("first name, then last name")
            << QStringLiteral("Sort by First Name") << QStringLiteral("Sort by Last Name") << byFirst << byLast
            << Party1;
        QTest::newRow("last name, then first name")
            << QStringLiteral("Sort by Last Name") << QStringLiteral("Sort by First Name") << byLast << byFirst
            << bobRow();
    }

    void rowsFollowTheContactListSort()
    {
        QFETCH(QString, first);
        QFETCH(QString, then);
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        QFETCH(QString, topAfter);

        Vyx::Service::Account* alice = service()->dataAccount(QStringLiteral("alice@demo.tavo"));
        QVERIFY(alice);
        alice->configuration[70] = QStringLiteral("true");
        m_Main = signInAlice();
        alice->configuration[70] = QStringLiteral("false");
        QVERIFY(m_Main);
        QVERIFY(TestSupport::activate(m_Main));
        QString problem
            = TestSupport::chooseMenuEntry(TestSupport::menuBarOf(m_Main), QStringLiteral("Contacts"), first);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));

        QVERIFY(hostConference());
        new QAbstractItemModelTester(m_Window->participantsModel(),
                                     QAbstractItemModelTester::FailureReportingMode::QtTest, m_Window);
        QTRY_COMPARE(drawnNames(), before);
        QTRY_COMPARE(communicationMenuTitles(), menuTitles(before));

        // The other sort, chosen in the main window while the conference's
        // window stays open.
        QSignalSpy ownName(m_Window.data(), &QML::CommunicationsWindow::ownNameChanged);
        QVERIFY(TestSupport::activate(m_Main));
        problem = TestSupport::chooseMenuEntry(TestSupport::menuBarOf(m_Main), QStringLiteral("Contacts"), then);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QTRY_COMPARE(drawnNames(), after);
        QVERIFY(ownName.size() >= 1);
        QTRY_COMPARE(communicationMenuTitles(), menuTitles(after));

        // The row drawn first now: its menu's Mute mutes that participant.
        QTRY_VERIFY(!drawnRows().isEmpty());
        const QString top = drawnRows().first()->objectName();
        QCOMPARE(top, RowPrefix + topAfter);
        for (const QString& jid : {bobRow(), Party1, Party2})
            QVERIFY2(!held(jid).value(QStringLiteral("muted")).toBool(), qPrintable(jid));
        QVERIFY(TestSupport::activate(m_Window));
        problem
            = TestSupport::chooseFromItemMenu(pane(), top, QStringLiteral("participantMenu"), QStringLiteral("Mute"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QTRY_VERIFY(held(topAfter).value(QStringLiteral("muted")).toBool());
        QTRY_VERIFY(m_Window->participants()->find(topAfter)->isMuted());
        for (const QString& jid : {bobRow(), Party1, Party2})
            if (jid != topAfter)
                QVERIFY2(!held(jid).value(QStringLiteral("muted")).toBool(), qPrintable(jid));
        // The selection the press made is that participant alone.
        QCOMPARE(m_Window->participantsPart()->selection()->selectionAsParticipantsList(),
                 QList<QObject*>{m_Window->participants()->find(topAfter)});
    }
};

int main(int argc, char** argv)
{
    return TestSupport::runInProgram<TestParticipantsSortE2e>(argc, argv);
}

#include "tst_e2e_participants_sort.moc"
