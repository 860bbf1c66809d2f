// A second language as a person chooses it: the program is started twice on
// one private home ($HOME, $XDG_CONFIG_HOME, $XDG_DATA_HOME). The first start
// opens the Preferences from the login window, opens the General tab's
// language box with the mouse, picks "English (pseudo translation)" with the
// arrow keys and presses OK: the login window, still open, shows its texts marked at once.
// The second start shows the login window in the pseudo language from the
// beginning. A third start after choosing "English" again is English.

#include "Dialogs/preferences_window.h"
#include "application/application.h"
#include "application/application_commands.h"
#include "application/program.h"
#include "libqml/components/loginwindow/login_window.h"

#include "child_road.h"
#include "ui_driver.h"

#include <Vyx/Client.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cstdio>
#include <functional>

class TestLanguageRestart : public QObject
{
    Q_OBJECT

private:
    // One start of the program (this executable as the child) on `home`,
    // walking `road`; its output.
    static QString start(const QString& home, const QString& road)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
        env.insert(QStringLiteral("TAVO_LANGUAGE_CHILD"), road);
        QProcess process;
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start(QCoreApplication::applicationFilePath(), QStringList());
        if (!process.waitForFinished(120000)) {
            process.kill();
            process.waitForFinished();
            return QStringLiteral("(did not finish)");
        }
        return QString::fromUtf8(process.readAllStandardOutput());
    }

private slots:
    void chosenLanguageFollowsAtOnceAndAfterARestart()
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QString first = start(home.path(), QStringLiteral("choose-pseudo"));
        QVERIFY2(first.contains(QLatin1String("SIGN IN: Sign In")), qPrintable(first));
        QVERIFY2(first.contains(QLatin1String("SIGN IN AFTER OK: [Sign In]")), qPrintable(first));
        QVERIFY2(first.contains(QLatin1String("ROAD DONE")), qPrintable(first));
        const QString second = start(home.path(), QStringLiteral("choose-english"));
        QVERIFY2(second.contains(QLatin1String("SIGN IN: [Sign In]")), qPrintable(second));
        QVERIFY2(second.contains(QLatin1String("SIGN IN AFTER OK: Sign In")), qPrintable(second));
        QVERIFY2(second.contains(QLatin1String("ROAD DONE")), qPrintable(second));
        const QString third = start(home.path(), QStringLiteral("look"));
        QVERIFY2(third.contains(QLatin1String("SIGN IN: Sign In")), qPrintable(third));
        QVERIFY2(third.contains(QLatin1String("ROAD DONE")), qPrintable(third));
    }
};

// --- The child: the program, walked as a person does --------------------------

namespace LanguageChild {

namespace {

using TestSupport::ChildRoad::press;
using TestSupport::ChildRoad::say;
using TestSupport::ChildRoad::step;
using TestSupport::ChildRoad::waitFor;

QML::LoginWindow* readyLogin(Application& app)
{
    QML::LoginWindow* login = nullptr;
    waitFor([&] {
        login = app.loginWindow();
        return login && login->isVisible() && login->view()->rootObject()
               && login->loginState() == QML::LoginWindow::None;
    });
    return login;
}

QString signInText(QML::LoginWindow* login)
{
    QQuickItem* button = TestSupport::findItem(login->view(), QStringLiteral("signInButton"));
    return button ? button->property("text").toString() : QString();
}

// The Preferences from the login window: the General tab's language box
// opened with the mouse, the language taken from its list with the keys,
// then OK.
bool chooseLanguage(Application& app, QML::LoginWindow* login, const QString& name)
{
    if (!step(QStringLiteral("login window active"), TestSupport::activate(login)))
        return false;
    if (!step(QStringLiteral("press Preferences"), press(login->view(), QStringLiteral("preferencesLink"))))
        return false;
    QPointer<Dialogs::PreferencesWindow> window;
    if (!step(QStringLiteral("preferences shown"), waitFor([&] {
                  window = app.commands()->preferencesWindow();
                  return window && window->isVisible();
              })))
        return false;
    auto* tabs = window->findChild<QTabWidget*>(QStringLiteral("preferencesTabs"));
    const int general = tabs->indexOf(tabs->findChild<QWidget*>(QStringLiteral("generalTab")));
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, Qt::NoModifier, tabs->tabBar()->tabRect(general).center());
    auto* select = window->findChild<QComboBox*>(QStringLiteral("languageSelect"));
    if (!step(QStringLiteral("language box shown"), select && select->isVisible() && select->isEnabled()))
        return false;
    const int index = select->findText(name);
    if (!step(QStringLiteral("language offered: ") + name, index >= 0))
        return false;
    QTest::mouseClick(select, Qt::LeftButton);
    QAbstractItemView* list = select->view();
    if (!step(QStringLiteral("language list open"), waitFor([list] { return list->isVisible(); })))
        return false;
    // In the open list the arrow keys move to the language and Return takes it.
    const int steps = index - list->currentIndex().row();
    for (int i = 0; i < qAbs(steps); ++i)
        QTest::keyClick(list, steps > 0 ? Qt::Key_Down : Qt::Key_Up);
    QTest::keyClick(list, Qt::Key_Return);
    if (!step(QStringLiteral("language chosen"), waitFor([select, index] { return select->currentIndex() == index; })))
        return false;
    QTest::mouseClick(window->okButton(), Qt::LeftButton);
    return step(QStringLiteral("preferences closed by OK"), waitFor([&] { return window.isNull(); }));
}

bool exitProgram(QML::LoginWindow* login)
{
    if (!login || !TestSupport::activate(login))
        return step(QStringLiteral("login window to quit from"), false);
    QTest::keyClick(login->view(), Qt::Key_Q, Qt::ControlModifier);
    return step(QStringLiteral("press Ctrl+Q"), true);
}

void walk(Application& app, const QString& road)
{
    QML::LoginWindow* login = readyLogin(app);
    bool done = step(QStringLiteral("login window shown"), login);
    if (done)
        say(QStringLiteral("SIGN IN: ") + signInText(login));
    QString target;
    if (road == QLatin1String("choose-pseudo"))
        target = QStringLiteral("English (pseudo translation)");
    else if (road == QLatin1String("choose-english"))
        target = QStringLiteral("English");
    if (done && !target.isEmpty()) {
        const QString before = signInText(login);
        done = chooseLanguage(app, login, target)
               && step(QStringLiteral("the login window follows"),
                       waitFor([login, before] { return signInText(login) != before; }));
        if (done)
            say(QStringLiteral("SIGN IN AFTER OK: ") + signInText(login));
    }
    done = done && exitProgram(login);
    if (done)
        say(QStringLiteral("ROAD DONE"));
    else
        QCoreApplication::exit(3);
}

} // namespace

} // namespace LanguageChild

int main(int argc, char** argv)
{
    return TestSupport::ChildRoad::runChildOrTest<TestLanguageRestart>(argc, argv, "TAVO_LANGUAGE_CHILD",
                                                                       LanguageChild::walk);
}

#include "tst_e2e_language_restart.moc"
