// The Preferences window laid out as a person meets it on a desktop with a
// window manager: the tab bar stays in place while a page scrolls, no page
// scrolls sideways at the window's size, and the proxy page's error line is
// read in full inside the window, clear of its buttons.

#include "Dialogs/preferences_window.h"
#include "application/application.h"
#include "application/application_commands.h"
#include "libqml/components/loginwindow/login_window.h"
#include "libqml/components/mainwindow/main_window.h"

#include "e2e_sign_in.h"
#include "ui_driver.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QMenuBar>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QQuickItem>
#include <QQuickWidget>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

namespace {

template <typename T>
T* child(QWidget* window, const char* name)
{
    return window->findChild<T*>(QLatin1String(name));
}

// The scroll bars a person sees going sideways, named by what they scroll.
QStringList shownHorizontalBars(QWidget* window)
{
    QStringList out;
    for (QScrollBar* bar : window->findChildren<QScrollBar*>()) {
        if (bar->orientation() == Qt::Horizontal && bar->isVisible() && bar->parentWidget()
            && bar->parentWidget()->parentWidget())
            out << bar->parentWidget()->parentWidget()->objectName();
    }
    return out;
}

// The nearest scroll area that scrolls the widget.
QScrollArea* scrollAreaOf(QWidget* widget)
{
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(w))
            return area;
    }
    return nullptr;
}

// Where a person clicks on a scroll bar to move a page down.
QPoint pageDownPoint(QScrollBar* bar)
{
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    option.upsideDown = bar->invertedAppearance();
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarAddPage, bar).center();
}

} // namespace

class TestPreferencesLayoutE2E : public TestSupport::ProgramTest
{
    Q_OBJECT

public:
    explicit TestPreferencesLayoutE2E(Application* app)
        : ProgramTest(app)
    {}

private:
    static void clickTab(QWidget* window, QWidget* page)
    {
        auto* tabs = child<QTabWidget>(window, "preferencesTabs");
        const int index = tabs->indexOf(page);
        QVERIFY(index >= 0);
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, Qt::NoModifier, tabs->tabBar()->tabRect(index).center());
        QCOMPARE(tabs->currentIndex(), index);
    }

    QPointer<Dialogs::PreferencesWindow> open(bool signedIn)
    {
        if (!signedIn)
            return openPreferencesFromLogin();
        QPointer<QML::MainWindow> main = signInAlice();
        return main ? openPreferencesFromMain(main) : nullptr;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_App->initialize());
        QVERIFY(TestSupport::readyLoginWindow(m_App));
    }

    void cleanup()
    {
        if (QPointer<Dialogs::PreferencesWindow> window = m_App->commands()->preferencesWindow()) {
            window->close();
            QTRY_VERIFY(window.isNull());
        }
        // Back to English for the next case.
        m_App->loadTranslator(0, QStringLiteral("ui_en"),
                              QCoreApplication::applicationDirPath() + QStringLiteral("/translations"));
        if (QPointer<QML::MainWindow> main = m_App->mainWindow()) {
            QTRY_VERIFY(TestSupport::barMenu(TestSupport::menuBarOf(main), QStringLiteral("File")));
            CHOOSE(TestSupport::menuBarOf(main), "File", "Sign Out");
            QTRY_VERIFY(m_App->mainWindow().isNull());
            QVERIFY(TestSupport::readyLoginWindow(m_App));
        }
    }

    // The signed-in General page, longer than the window, scrolled by its
    // scroll bar as a person does: the page moves, the tab bar stays where
    // it was, wholly in view.
    void tabBarStaysWhileThePageScrolls()
    {
        QPointer<Dialogs::PreferencesWindow> window = open(true);
        QVERIFY(window);
        clickTab(window, child<QWidget>(window, "generalTab"));
        QScrollArea* area = scrollAreaOf(child<QWidget>(window, "clearLogs"));
        QVERIFY(area);
        QScrollBar* bar = area->verticalScrollBar();
        QTRY_VERIFY(bar->isVisible() && bar->maximum() > 0);
        QTabBar* tabBar = child<QTabWidget>(window, "preferencesTabs")->tabBar();
        const QPoint tabsBefore = tabBar->mapTo(window, QPoint(0, 0));
        const QPoint pageBefore = child<QWidget>(window, "clearLogs")->mapTo(window, QPoint(0, 0));

        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, pageDownPoint(bar));
        QTRY_VERIFY(bar->value() > 0);
        QTRY_VERIFY(child<QWidget>(window, "clearLogs")->mapTo(window, QPoint(0, 0)).y() < pageBefore.y());
        QCOMPARE(tabBar->mapTo(window, QPoint(0, 0)), tabsBefore);
        QCOMPARE(tabBar->visibleRegion().boundingRect(), tabBar->rect());
    }

    void noPageScrollsSideways_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("before sign-in") << false;
        QTest::newRow("signed in") << true;
    }

    // At the size the window opens with, every page a person can choose
    // shows its controls without a sideways scroll bar.
    void noPageScrollsSideways()
    {
        QFETCH(bool, signedIn);
        QPointer<Dialogs::PreferencesWindow> window = open(signedIn);
        QVERIFY(window);
        auto* tabs = child<QTabWidget>(window, "preferencesTabs");
        for (int i = 0; i < tabs->count(); ++i) {
            if (!tabs->isTabEnabled(i))
                continue;
            clickTab(window, tabs->widget(i));
            QTRY_VERIFY(tabs->widget(i)->isVisible());
            // Once the page is laid out.
            QTRY_VERIFY2(shownHorizontalBars(window).isEmpty(),
                         qPrintable(tabs->tabText(i) + QStringLiteral(": ") + shownHorizontalBars(window).join(", ")));
        }
    }

    void proxyErrorReadsInFull_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("reason");
        QTest::newRow("port out of range") << "proxy.demo.tavo"
                                           << "65536"
                                           << "1 to 65535";
        QTest::newRow("host with a scheme") << "http://proxy.demo.tavo"
                                            << "3128"
                                            << "host name or an address";
    }

    // OK with a bad proxy: the window says why in a line read in full,
    // within the window's width and clear of OK and Cancel.
    void proxyErrorReadsInFull()
    {
        QFETCH(QString, host);
        QFETCH(QString, port);
        QFETCH(QString, reason);
        QPointer<Dialogs::PreferencesWindow> window = openPreferencesFromLogin();
        QVERIFY(window);
        clickTab(window, child<QWidget>(window, "proxyTab"));
        auto* manual = child<QRadioButton>(window, "tavoProxy");
        QStyleOptionButton option;
        option.initFrom(manual);
        QTest::mouseClick(manual, Qt::LeftButton, Qt::NoModifier,
                          manual->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, manual).center());
        QVERIFY(manual->isChecked());
        retype(child<QLineEdit>(window, "proxyhostfield"), host);
        retype(child<QLineEdit>(window, "proxyportfield"), port);
        QTest::mouseClick(window->okButton(), Qt::LeftButton);
        QVERIFY(window && window->isVisible());
        QLabel* label = window->statusLabel();
        QTRY_VERIFY2(label->text().contains(reason), qPrintable(label->text()));
        QTRY_VERIFY(label->isVisible());

        // Within the window, text and all.
        const QRect line(label->mapTo(window, QPoint(0, 0)), label->size());
        QVERIFY2(window->rect().contains(line), qPrintable(QStringLiteral("%1,%2 %3x%4 in %5x%6")
                                                               .arg(line.x())
                                                               .arg(line.y())
                                                               .arg(line.width())
                                                               .arg(line.height())
                                                               .arg(window->width())
                                                               .arg(window->height())));
        const bool fitsOnOneLine = label->sizeHint().width() <= label->width();
        const bool wrapsWithin = label->wordWrap() && label->heightForWidth(label->width()) <= label->height();
        QVERIFY2(
            fitsOnOneLine || wrapsWithin,
            qPrintable(QStringLiteral("needs %1 pixels, has %2").arg(label->sizeHint().width()).arg(label->width())));
        // Clear of the buttons.
        for (QPushButton* button : {window->okButton(), window->cancelButton()}) {
            const QRect place(button->mapTo(window, QPoint(0, 0)), button->size());
            QVERIFY2(!line.intersects(place), qPrintable(button->text()));
        }
    }

    // The pseudo language chosen on the General page as a person does; the
    // main window is laid out for its longer texts.
    void mainWindowTakesThePseudoLanguage()
    {
        QPointer<QML::MainWindow> main = signInAlice();
        QVERIFY(main);
        QPointer<Dialogs::PreferencesWindow> window = openPreferencesFromMain(main);
        QVERIFY(window);
        clickTab(window, child<QWidget>(window, "generalTab"));
        auto* select = child<QComboBox>(window, "languageSelect");
        const int pseudo = select->findText(QStringLiteral("English (pseudo translation)"));
        QVERIFY(pseudo >= 0);
        QTest::mouseClick(select, Qt::LeftButton);
        QAbstractItemView* list = select->view();
        QTRY_VERIFY(list->isVisible());
        const QRect row = list->visualRect(list->model()->index(pseudo, 0));
        QTest::mouseMove(list->viewport(), row.center());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
        QTRY_COMPARE(select->currentIndex(), pseudo);
        QTest::mouseClick(window->okButton(), Qt::LeftButton);
        QTRY_VERIFY(window.isNull());
        QMenuBar* bar = TestSupport::menuBarOf(main);
        QTRY_VERIFY(bar->actions().first()->text().startsWith(QLatin1Char('[')));
        // The content fills the window to its right edge; the window is wide
        // enough for every menu of its menu bar.
        QQuickWidget* view = main->view();
        QTRY_COMPARE(view->rootObject()->width(), qreal(view->width()));
        QCOMPARE(view->mapTo(main, QPoint(view->width(), 0)).x(), main->width());
        QTRY_VERIFY2(bar->sizeHint().width() <= bar->width(),
                     qPrintable(QStringLiteral("needs %1, has %2").arg(bar->sizeHint().width()).arg(bar->width())));
    }
};

int main(int argc, char** argv)
{
    return TestSupport::runInProgram<TestPreferencesLayoutE2E>(argc, argv);
}

#include "tst_e2e_preferences_layout.moc"
