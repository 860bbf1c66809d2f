// Presence on demand in the running program: a directory person who is not
// on the user's roster, found by typing into the Directory view's search
// field, shows live presence in the result row (the service watches her
// while the row is there, a scripted change reaches the row), and clearing
// the results lets the service stop watching her. Scrolled out of sight with
// the mouse wheel she is let go, and watched again when scrolled back.

#include "application/application.h"
#include "libqml/components/mainwindow/main_window.h"

#include "e2e_sign_in.h"
#include "log_capture.h"
#include "ui_driver.h"

#include <Vyx/Contacts/IContact.h>
#include <Vyx/Models/ContactListModel.h>
#include <Vyx/Presence/PresenceOnDemandHandler.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Service/World.h>

#include <QQmlContext>
#include <QQuickWidget>
#include <QWheelEvent>
#include <QQuickItem>
#include <QtTest>

#include <cstdlib>
#include <memory>

namespace {

const QString Alice = QStringLiteral("alice@demo.tavo");
// Erin Ellis, a person of the directory.
const int Erin = 5;

} // namespace

class TestPresenceOnDemand : public TestSupport::ProgramTest
{
    Q_OBJECT

public:
    explicit TestPresenceOnDemand(Application* app)
        : ProgramTest(app)
    {}

private:
    std::unique_ptr<TestSupport::LogCapture> m_Log;
    Vyx::Service::AccountState m_Saved;
    bool m_Changed = false;

    // The list row (model row) whose contact is the service's person `id`
    // (-1: none).
    static int rowOfPerson(QML::MainWindow* main, int id)
    {
        QAbstractItemModel* model = main->contactListModel();
        for (int row = 0; model && row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, 0);
            if (index.data(Vyx::Models::ContactListModel::ItemTypeRole).toInt() != 1)
                continue;
            auto* contact = qobject_cast<Vyx::Contacts::IContact*>(
                index.data(Vyx::Models::ContactListModel::ContactRole).value<QObject*>());
            if (contact && contact->serverId() == id)
                return row;
        }
        return -1;
    }

    static QQuickItem* part(QML::MainWindow* main, int row, const QString& name)
    {
        QQuickItem* item = TestSupport::findItem(main->view(), QStringLiteral("contactRow%1").arg(row));
        return item ? TestSupport::findVisualChild(item, name) : nullptr;
    }

    // The presence icon Erin's row shows ("<no row>" while there is none).
    static QString erinsIcon(QML::MainWindow* main)
    {
        QQuickItem* icon = part(main, rowOfPerson(main, Erin), QStringLiteral("contactPresenceIcon"));
        return icon ? icon->property("source").toUrl().toString() : QStringLiteral("<no row>");
    }

    static QString presenceIconFor(QML::MainWindow* main, int state)
    {
        QObject* helper = main->view()->rootContext()->contextProperty(QStringLiteral("qmlHelper")).value<QObject*>();
        QString icon;
        if (helper)
            QMetaObject::invokeMethod(helper, "getPresenceIcon", Q_RETURN_ARG(QString, icon), Q_ARG(int, state),
                                      Q_ARG(bool, false));
        return icon;
    }

    static QQuickItem* contactList(QML::MainWindow* main)
    {
        return TestSupport::findItem(main->view(), QStringLiteral("contactList"));
    }

    // Whether a row of Erin's lies on screen in the contact list.
    static bool erinOnScreen(QML::MainWindow* main)
    {
        QQuickItem* list = contactList(main);
        QAbstractItemModel* model = main->contactListModel();
        for (int row = 0; list && model && row < model->rowCount(); ++row) {
            auto* contact = qobject_cast<Vyx::Contacts::IContact*>(
                model->index(row, 0).data(Vyx::Models::ContactListModel::ContactRole).value<QObject*>());
            if (!contact || contact->serverId() != Erin)
                continue;
            QQuickItem* item = TestSupport::findItem(main->view(), QStringLiteral("contactRow%1").arg(row));
            if (!item || !item->isVisible() || item->height() <= 0)
                continue;
            const QRectF box = list->mapRectFromItem(item, QRectF(0, 0, item->width(), item->height()));
            if (box.bottom() > 0 && box.top() < list->height())
                return true;
        }
        return false;
    }

    // One turn of the mouse wheel over the contact list (notches < 0:
    // towards the end), then the list left to come to rest.
    static bool turnWheel(QML::MainWindow* main, int notches)
    {
        QQuickItem* list = contactList(main);
        if (!list)
            return false;
        const QPointF centre = list->mapToScene(QPointF(list->width() / 2, list->height() / 2));
        // The notches of one turn come 30 ms apart, as from a hand.
        static ulong time = 0;
        for (int notch = 0; notch < std::abs(notches); ++notch) {
            QWheelEvent event(centre, main->view()->mapToGlobal(centre.toPoint()), QPoint(),
                              QPoint(0, notches < 0 ? -120 : 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                              false);
            time += 30;
            event.setTimestamp(time);
            QCoreApplication::sendEvent(main->view(), &event);
        }
        return QTest::qWaitFor([list] { return !list->property("moving").toBool(); }, 5000);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_App->initialize());
        QVERIFY(TestSupport::readyLoginWindow(m_App));
    }

    void init()
    {
        m_Log.reset(new TestSupport::LogCapture);
        // Erin leaves alice's roster: she is only a directory person for her.
        Vyx::Service::AccountState& alice = service()->world().account(Alice);
        m_Saved = alice;
        m_Changed = true;
        alice.contacts.removeAll(Erin);
        for (Vyx::Service::Group& group : alice.groups)
            group.contacts.removeAll(Erin);
        alice.favourites.removeAll(Erin);
    }

    void cleanup()
    {
        const QStringList qml = TestSupport::LogCapture::messagesOf(m_Log->where(
            [](const TestSupport::LogCapture::Record& r) { return r.message.contains(QLatin1String("qrc:/")); }));
        m_Log.reset();
        if (QPointer<QML::MainWindow> main = m_App->mainWindow()) {
            QVERIFY(TestSupport::chooseMenuEntry(TestSupport::menuBarOf(main), QStringLiteral("File"),
                                                 QStringLiteral("Sign Out"))
                        .isEmpty());
            QTRY_VERIFY(m_App->mainWindow().isNull());
            QVERIFY(TestSupport::readyLoginWindow(m_App));
        }
        if (m_Changed) {
            service()->world().account(Alice) = m_Saved;
            m_Changed = false;
        }
        QVERIFY2(qml.isEmpty(), qPrintable(qml.join(QLatin1Char('\n'))));
    }

    void directoryRowShowsLivePresence_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("status");
        QTest::newRow("busy") << 17 << QStringLiteral("In a meeting");
        QTest::newRow("away, status with markup") << 5 << QStringLiteral("<b>back</b> & soon");
    }

    void directoryRowShowsLivePresence()
    {
        QFETCH(int, state);
        QFETCH(QString, status);
        QPointer<QML::MainWindow> main = signInAlice();
        QVERIFY(main);
        QVERIFY(!service()->world().watches(Alice, Erin));
        QTRY_VERIFY(
            TestSupport::clickable(main->view(), TestSupport::findItem(main->view(), "directoryButton")).isEmpty());
        PRESS(main->view(), "directoryButton");
        QTRY_COMPARE(main->activeView(), QStringLiteral("directoryView"));
        PRESS(main->view(), "searchField");
        QTest::keyClicks(main->view(), QStringLiteral("Ellis"));
        // Her row from the directory, on screen, and the service watches her.
        QTRY_VERIFY_WITH_TIMEOUT(rowOfPerson(main, Erin) >= 0, 10000);
        QTRY_VERIFY(part(main, rowOfPerson(main, Erin), QStringLiteral("contactPresenceIcon")));
        // Her name, with the text found marked.
        const QString name
            = part(main, rowOfPerson(main, Erin), QStringLiteral("contactName"))->property("text").toString();
        QVERIFY2(name.startsWith(QLatin1String("Erin ")) && name.contains(QLatin1String("Ellis")), qPrintable(name));
        QTRY_VERIFY(service()->world().watches(Alice, Erin));

        // Her presence changes at the service: the row follows.
        QVERIFY(play(QStringLiteral("presence erin %1 \"%2\"\n").arg(state).arg(status)));
        QVERIFY(serviceIdle());
        QTRY_COMPARE(erinsIcon(main), presenceIconFor(main, state));
        // The row's contact carries the text as it came (the row shows the
        // change's time beside the presence, as for a roster contact).
        auto* contact = qobject_cast<Vyx::Contacts::IContact*>(main->contactListModel()
                                                                   ->index(rowOfPerson(main, Erin), 0)
                                                                   .data(Vyx::Models::ContactListModel::ContactRole)
                                                                   .value<QObject*>());
        QVERIFY(contact);
        QObject* presence = contact->presenceObject();
        QVERIFY(presence);
        QTRY_COMPARE(presence->property("statusText").toString(), status);
        QVERIFY(part(main, rowOfPerson(main, Erin), QStringLiteral("contactDetails"))->isVisible());
        QCOMPARE(part(main, rowOfPerson(main, Erin), QStringLiteral("contactDetails"))->property("textFormat").toInt(),
                 0);
        // A place that turns the text after it around (U+202E) is set apart
        // from what may stand beside it.
        QVERIFY(play(QStringLiteral("location erin \"\u202Egnp.exe\"\n")));
        QVERIFY(serviceIdle());
        QTRY_COMPARE(part(main, rowOfPerson(main, Erin), QStringLiteral("contactDetails"))->property("text").toString(),
                     QStringLiteral("\u2068\u202Egnp.exe\u202C\u2069"));
        // A second change too.
        QVERIFY(play(QStringLiteral("presence erin 2\n")));
        QVERIFY(serviceIdle());
        QTRY_COMPARE(erinsIcon(main), presenceIconFor(main, 2));

        // The results cleared with the keyboard: her row goes, and the
        // service no longer watches her.
        QTest::keyClick(main->view(), Qt::Key_Escape);
        QTRY_COMPARE(rowOfPerson(main, Erin), -1);
        QTRY_VERIFY(!service()->world().watches(Alice, Erin));
        QVERIFY(m_App->session()->presenceOnDemandHandler()->watchedIds().isEmpty());
    }
    // Many results, Erin's rows below them: she is watched only while a
    // row of hers is scrolled into sight with the wheel.
    void scrolledOutOfSightIsLetGo()
    {
        QPointer<QML::MainWindow> main = signInAlice();
        QVERIFY(main);
        QTRY_VERIFY(
            TestSupport::clickable(main->view(), TestSupport::findItem(main->view(), "directoryButton")).isEmpty());
        PRESS(main->view(), "directoryButton");
        QTRY_COMPARE(main->activeView(), QStringLiteral("directoryView"));
        PRESS(main->view(), "searchField");
        // "Ell": Erin Ellis in the directories searched, and the hundreds
        // of the whole directory whose names hold the text above her.
        QTest::keyClicks(main->view(), QStringLiteral("Ell"));
        QTRY_VERIFY_WITH_TIMEOUT(rowOfPerson(main, Erin) >= 0, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(rowOfPerson(main, Erin) > 100, 10000);
        QVERIFY(!erinOnScreen(main));
        QTRY_VERIFY(!service()->world().watches(Alice, Erin));
        QVERIFY(!m_App->session()->presenceOnDemandHandler()->watchedIds().contains(Erin));

        // Down with the wheel until her row shows: she is watched.
        QQuickItem* list = contactList(main);
        for (int turn = 0; turn < 1000 && !erinOnScreen(main) && !list->property("atYEnd").toBool(); ++turn)
            QVERIFY(turnWheel(main, -8));
        QTRY_VERIFY(erinOnScreen(main));
        QTRY_VERIFY(service()->world().watches(Alice, Erin));

        // Her presence reaches the row while it shows.
        QVERIFY(play(QStringLiteral("presence erin 17\n")));
        QVERIFY(serviceIdle());
        QTRY_COMPARE(erinsIcon(main), presenceIconFor(main, 17));

        // Back up to the top: out of sight, she is let go.
        for (int turn = 0; turn < 1000 && !list->property("atYBeginning").toBool(); ++turn)
            QVERIFY(turnWheel(main, 8));
        QVERIFY(!erinOnScreen(main));
        QTRY_VERIFY(!service()->world().watches(Alice, Erin));
        QVERIFY(!m_App->session()->presenceOnDemandHandler()->watchedIds().contains(Erin));

        // Down once more: watched again.
        for (int turn = 0; turn < 1000 && !erinOnScreen(main) && !list->property("atYEnd").toBool(); ++turn)
            QVERIFY(turnWheel(main, -8));
        QTRY_VERIFY(erinOnScreen(main));
        QTRY_VERIFY(service()->world().watches(Alice, Erin));
    }
};

int main(int argc, char** argv)
{
    return TestSupport::runInProgram<TestPresenceOnDemand>(argc, argv);
}

#include "tst_e2e_presence_on_demand.moc"
