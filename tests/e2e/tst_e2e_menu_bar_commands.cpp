// Menu-bar commands in the running program, chosen as a person would from
// the real menu bars: Window > Always on Top keeps the main window on top
// across a sign-out and sign-in; in a call with bob, Calls > Volume Up turns
// the call audio up until it reaches 100 and is then unavailable, until
// Volume Down makes room again.

#include "application/application.h"
#include "application/program.h"
#include "libqml/components/communicationswindow/communications_window.h"
#include "libqml/components/mainwindow/main_window.h"

#include <Vyx/Client.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/MediaEngine/CallControllerBase.h>
#include <Vyx/MediaEngine/IMediaHandlerAudio.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Settings.h>
#include <Vyx/SettingsKeys.h>

#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QtTest>

#include "e2e_sign_in.h"
#include "ui_driver.h"

namespace {

// The entry of a menu-bar menu, as the menu shows it (null when absent).
QAction* barEntry(QMenuBar* bar, const QString& title, const QString& entry)
{
    QMenu* menu = TestSupport::barMenu(bar, title);
    for (QAction* action : menu ? menu->actions() : QList<QAction*>()) {
        if (action->text().remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0) == entry)
            return action;
    }
    return nullptr;
}

bool staysOnTop(QWidget* window)
{
    return window && window->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

} // namespace

class TestMenuBarCommandsE2e : public TestSupport::SignedInTest
{
    Q_OBJECT

public:
    using SignedInTest::SignedInTest;

private:
    // Signs alice out from the menu bar and in again by keys.
    bool signInAgain() { return signInAliceAgain(&m_Main); }

private slots:
    void initTestCase()
    {
        STEP_DONE(startSignedIn());
        QVERIFY(TestSupport::activate(m_Main));
    }

    void cleanup()
    {
        m_Scenario.reset();
        m_Bob.reset();
        QVERIFY(serviceIdle());
    }

    void alwaysOnTopSurvivesSignOut()
    {
        QVERIFY(!m_Main->isAlwaysOnTop());
        QVERIFY(!staysOnTop(m_Main));
        CHOOSE(TestSupport::menuBarOf(m_Main), "Window", "Always on Top");
        QTRY_VERIFY(m_Main->isAlwaysOnTop());
        QVERIFY(staysOnTop(m_Main));

        QVERIFY(signInAgain());
        // The new main window is on top, and its entry says so.
        QTRY_VERIFY(m_Main->isAlwaysOnTop());
        QTRY_VERIFY(staysOnTop(m_Main));
        QAction* onTop
            = barEntry(TestSupport::menuBarOf(m_Main), QStringLiteral("Window"), QStringLiteral("Always on Top"));
        QVERIFY(onTop);
        QVERIFY(onTop->isChecked());

        // Chosen again: off, and off after the next sign-in too.
        CHOOSE(TestSupport::menuBarOf(m_Main), "Window", "Always on Top");
        QTRY_VERIFY(!m_Main->isAlwaysOnTop());
        QVERIFY(!staysOnTop(m_Main));
        QVERIFY(signInAgain());
        QTRY_VERIFY(TestSupport::menuBarOf(m_Main));
        onTop = barEntry(TestSupport::menuBarOf(m_Main), QStringLiteral("Window"), QStringLiteral("Always on Top"));
        QVERIFY(onTop);
        QVERIFY(!onTop->isChecked());
        QVERIFY(!m_Main->isAlwaysOnTop());
        QVERIFY(!staysOnTop(m_Main));
    }

    void volumeUpStopsAtTheTopInACall()
    {
        Vyx::Sessions::SessionManagerBase* session = m_App->client()->currentSession();
        QVERIFY(session && session->callController());
        Vyx::MediaEngine::IMediaHandlerAudio* audio = session->callController()->GetMediaHandlerAudio();
        QVERIFY(audio);
        Vyx::Controllers::CommunicationSession* atBob = nullptr;
        QPointer<QML::CommunicationsWindow> window = callBob(&atBob);
        QVERIFY(window);
        QMenuBar* bar = TestSupport::menuBarOf(window);
        QVERIFY(bar);
        QAction* up = barEntry(bar, QStringLiteral("Calls"), QStringLiteral("Volume Up"));
        QAction* down = barEntry(bar, QStringLiteral("Calls"), QStringLiteral("Volume Down"));
        QVERIFY(up && down);

        // Up until the top: at most ten steps from anywhere.
        for (int step = 0; step < 10 && up->isEnabled(); ++step) {
            const int before = audio->systemVolume();
            CHOOSE(bar, "Calls", "Volume Up");
            QTRY_VERIFY(audio->systemVolume() > before);
        }
        QCOMPARE(audio->systemVolume(), 100);
        QVERIFY(!up->isEnabled());
        QVERIFY(down->isEnabled());
        // Not offered at the top.
        QCOMPARE(TestSupport::chooseMenuEntry(bar, QStringLiteral("Calls"), QStringLiteral("Volume Up")),
                 QStringLiteral("Calls: Volume Up is not available"));
        QCOMPARE(audio->systemVolume(), 100);

        CHOOSE(bar, "Calls", "Volume Down");
        QTRY_COMPARE(audio->systemVolume(), 90);
        QVERIFY(up->isEnabled());
        CHOOSE(bar, "Calls", "Volume Up");
        QTRY_COMPARE(audio->systemVolume(), 100);
        QVERIFY(!up->isEnabled());
        if (atBob)
            atBob->endCall();
    }
};

int main(int argc, char** argv)
{
    return TestSupport::runInProgram<TestMenuBarCommandsE2e>(argc, argv);
}

#include "tst_e2e_menu_bar_commands.moc"
