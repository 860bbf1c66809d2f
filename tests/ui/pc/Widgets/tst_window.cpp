/*
 * Tests the program's base window and its popup form through their public members: stay-on-top,
 * minimise, maximise and resize flags; placement centred in the area WindowManager reports; a
 * status line with persistent and timed texts; a header logo loaded from a file; closing guarded
 * by canClose and by the close key; and the popup's layouts and content. A temporary folder serves
 * as all three settings paths and as the place for written images. cleanup clears the user
 * settings after each test so a stored always-on-top choice cannot leak into the next data row.
 * Timing tests wait on a second window's own status time-out rather than a fixed sleep.
 */
#include "Utils/Services/window_manager.h"
#include "Utils/above_on_top_windows.h"

#include "test_helpers.h"
#include "Widgets/popup_window.h"
#include "Widgets/window.h"

#include <Vyx/Settings.h>

#include <QApplication>
#include <QBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QShortcut>
#include <QSpacerItem>
#include <QTemporaryDir>
#include <QtTest>

using Widgets::PopupWindow;
using Widgets::Window;

namespace {

// A Window whose canClose answer the test sets, so closeAsksCanClose can see close() refused and
// then allowed.
class GuardedWindow : public Window
{
    Q_OBJECT

public:
    GuardedWindow()
        : Window(Utils::WindowContext(), false, false)
    {}
    // Starts false, so a fresh GuardedWindow refuses to close until the test flips it.
    bool allowClose = false;
    bool canClose() override { return allowClose; }
};

// Builds the rich text the status label is expected to hold: ("red", "Offline") gives <font
// color="red">Offline</font>. Label text and persistentStatusText are both compared against it.
QString statusHtml(const QString& color, const QString& message)
{
    return QStringLiteral("<font color=\"%1\">%2</font>").arg(color, message);
}

using TestSupport::flushDeferredDeletes;

// Returns the written path, or an empty string if saving fails, so callers check isEmpty first.
// Writing the same name again replaces the file, which styleChangeReloadsHeaderIcon relies on.
QString writeImage(const QString& folder, const QString& name, const QSize& size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::red);
    const QString path = folder + QLatin1Char('/') + name;
    return image.save(path) ? path : QString();
}

} // namespace

class TestWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void constructionDefaults();
    void ownerKeepsItAWindow();
    void alwaysOnTop_data();
    void alwaysOnTop();
    void staysWhereCentredWhenShown_data();
    void staysWhereCentredWhenShown();
    void stayingOnTopKeepsPlaceAndVisibility();
    void windowFlagSlots();

    void persistentStatus();
    void timedStatusReturnsToPersistentText();
    void secondTimedStatusReplacesFirst();
    void timedStatusWithoutPersistentTextEmptiesLine();
    void statusLineFollowsResize();

    void headerIcon();
    void styleChangeReloadsHeaderIcon();

    void closeAsksCanClose();
    void closeKeyClosesWindow();

    void popupForm();
    void popupWithTitleAndContent();
    void setContentReplacesEverything();
    void clearContentsMargins();

private:
    // The settings paths point into it and the header images are written there. QTemporaryDir
    // removes it when the test object is destroyed.
    QTemporaryDir m_Folder;
};

namespace {

// Waits until a time-out of one second started before the call is over: a
// window's own two-second status time-out, started now, has run out.
bool pastOneSecondTimeOut()
{
    Window control(Utils::WindowContext(), false, false);
    control.setStatus(QStringLiteral("black"), QStringLiteral("Ready"));
    control.setStatus(QStringLiteral("red"), QStringLiteral("Wait"), 2);
    // Read after the timed status was set, so the wait compares against the "Ready" text and not
    // the timed one. The result is false if the label has not gone back within five seconds.
    const QString ready = control.persistentStatusText();
    return QTest::qWaitFor([&] { return control.statusLabel()->text() == ready; }, 5000);
}

} // namespace

void TestWindow::initTestCase()
{
    // The folder must exist before settings point at it; all three scopes share it, so values the
    // tests store are written there.
    QVERIFY(m_Folder.isValid());
    Vyx::Settings::setPath(Vyx::Settings::User, m_Folder.path());
    Vyx::Settings::setPath(Vyx::Settings::Application, m_Folder.path());
    Vyx::Settings::setPath(Vyx::Settings::Defaults, m_Folder.path());
}

void TestWindow::cleanup()
{
    // cleanup runs after every test function and data row; clearing the user scope drops the
    // mainWindow/alwaysontop value alwaysOnTop stores.
    Vyx::Settings user(Vyx::Settings::User);
    user.clear();
}

void TestWindow::constructionDefaults()
{
    // Held through a QPointer because WA_DeleteOnClose is set; it is never shown or closed, so it
    // is deleted explicitly at the end.
    QPointer<Window> window = new Window(Utils::WindowContext(), false, false);
    QVERIFY(window->isWindow());
    QVERIFY(window->isHidden());
    QVERIFY(window->testAttribute(Qt::WA_DeleteOnClose));
    QCOMPARE(window->windowTitle(), QStringLiteral("Give Me a Name"));
    QCOMPARE(window->windowIconText(), QStringLiteral("Give Me a Name"));
    QVERIFY(!(window->windowFlags() & Qt::WindowStaysOnTopHint));
    // The maximum size is capped to the available area rather than left at Qt's default.
    QCOMPARE(window->maximumSize(), Utils::WindowManager::availableGeometry().size());
    QVERIFY(window->canMinimize());
    QVERIFY(window->canMaximize());

    QLabel* status = window->findChild<QLabel*>(QStringLiteral("mainWindowStatusLabel"));
    QVERIFY(status);
    QCOMPARE(status, window->statusLabel());
    QVERIFY(status->text().isEmpty());
    QVERIFY(!window->headerLabel());

    // Centred in the available area.
    const QRect area = Utils::WindowManager::availableGeometry();
    // placeInArea with the frame size gives the expected top-left, so this checks that
    // construction already placed the window, before any show.
    QCOMPARE(window->pos(), Utils::WindowManager::placeInArea(area, window->frameSize()).topLeft());

    window->setWindowTitle(QStringLiteral("Agent"));
    QCOMPARE(window->windowTitle(), QStringLiteral("Agent"));
    // The icon text follows the title on later changes too, not only at construction.
    QCOMPARE(window->windowIconText(), QStringLiteral("Agent"));
    delete window.data();
}

void TestWindow::ownerKeepsItAWindow()
{
    QWidget owner;
    // With an owner the window keeps it as parent yet stays top-level, as isWindow checks.
    auto* window = new Window(Utils::WindowOwner(Utils::WindowContext(), &owner), false, false);
    QVERIFY(window->isWindow());
    QCOMPARE(window->parentWidget(), &owner);
}

void TestWindow::alwaysOnTop_data()
{
    // argument is the stay-on-top flag given to the constructor, userChoice the stored choice
    // (invalid means nothing stored), otherOnTop whether a stay-on-top window is shown first,
    // onTop the expected flag after showing.
    QTest::addColumn<bool>("argument");
    QTest::addColumn<QVariant>("userChoice");
    QTest::addColumn<bool>("otherOnTop");
    QTest::addColumn<bool>("onTop");

    QTest::newRow("asked") << true << QVariant() << false << true;
    QTest::newRow("not asked, no choice stored") << false << QVariant() << false << false;
    QTest::newRow("not asked, user chose on top") << false << QVariant(true) << false << true;
    QTest::newRow("not asked, user chose not on top") << false << QVariant(false) << false << false;
    // The caller's request wins over a stored "not on top".
    QTest::newRow("asked, user chose not on top") << true << QVariant(false) << false << true;
    // Another window of the program stays on top (the team-telephony
    // window, a message box asked on top): shown, the window comes up above
    // it, whatever it was made with.
    QTest::newRow("not asked, another window on top") << false << QVariant() << true << true;
    QTest::newRow("not asked, user chose not on top, another window on top")
        << false << QVariant(false) << true << true;
    QTest::newRow("not asked, user chose on top, another window on top") << false << QVariant(true) << true << true;
    QTest::newRow("asked, another window on top") << true << QVariant() << true << true;
}

void TestWindow::alwaysOnTop()
{
    QFETCH(bool, argument);
    QFETCH(QVariant, userChoice);
    QFETCH(bool, otherOnTop);
    QFETCH(bool, onTop);
    // Only a valid choice is written; cleanup removes it again after the row.
    if (userChoice.isValid()) {
        Vyx::Settings user(Vyx::Settings::User);
        user.setValue(QStringLiteral("mainWindow/alwaysontop"), userChoice);
    }
    // The application watches the windows that open for the program's
    // windows on top.
    Utils::AboveOnTopWindows watcher(nullptr);
    // A plain top-level widget with the stay-on-top hint, shown only in rows where otherOnTop is
    // set; in the other rows it exists but stays hidden.
    QWidget other(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
    other.resize(120, 80);
    if (otherOnTop) {
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
    }
    Window window(Utils::WindowContext(), argument, false);
    // The window lives on the stack, so it must not delete itself if closed.
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    // As made: the caller's choice, or the user's.
    QCOMPARE(bool(window.windowFlags() & Qt::WindowStaysOnTopHint), argument || userChoice.toBool());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Both the widget's flags and the native window's flags are checked, so the hint must have
    // reached the platform window; rows with another window on top expect it even when the window
    // was made without it.
    QCOMPARE(bool(window.windowFlags() & Qt::WindowStaysOnTopHint), onTop);
    QCOMPARE(bool(window.windowHandle()->flags() & Qt::WindowStaysOnTopHint), onTop);
}

void TestWindow::staysWhereCentredWhenShown_data()
{
    QTest::addColumn<bool>("ownerShown");
    QTest::newRow("its owner shown in a corner") << true;
    QTest::newRow("without an owner") << false;
}

// Centred in the available area as it is made, for the size it has then; a
// size its contents give it later and its first show leave it there, over
// its owner or not.
void TestWindow::staysWhereCentredWhenShown()
{
    QFETCH(bool, ownerShown);
    const QRect area = Utils::WindowManager::availableGeometry();
    QWidget owner;
    // Near the area's top-left corner, far from its centre, so a window placed over its owner
    // would not land on the centred point.
    owner.setGeometry(area.left() + 10, area.top() + 10, 200, 150);
    if (ownerShown) {
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
    }
    QPointer<Window> window = new Window(ownerShown ? Utils::WindowOwner(Utils::WindowContext(), &owner)
                                                    : Utils::WindowOwner(Utils::WindowContext()),
                                         false, false);
    // Taken for the frame size at construction; the later 260x140 resize and the first show must
    // not move the window from here.
    const QPoint centred = Utils::WindowManager::placeInArea(area, window->frameSize()).topLeft();
    QCOMPARE(window->pos(), centred);
    window->resize(260, 140);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCOMPARE(window->pos(), centred);
    QCOMPARE(window->size(), QSize(260, 140));
    delete window.data();
}

void TestWindow::stayingOnTopKeepsPlaceAndVisibility()
{
    Window window(Utils::WindowContext(), false, false);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.resize(240, 160);
    window.move(40, 30);
    window.show();
    // Made active first, so the check after setStaysOnTop shows that the change kept it active.
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    const QPoint position = window.pos();

    // The checks expect the change to leave the window visible, in the same place and active, and
    // to reach the native window's flags as well.
    window.setStaysOnTop(true);
    QVERIFY(window.windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(window.windowHandle()->flags() & Qt::WindowStaysOnTopHint);
    QVERIFY(window.isVisible());
    QCOMPARE(window.pos(), position);
    QVERIFY(window.isActiveWindow());

    window.setStaysOnTop(false);
    QVERIFY(!(window.windowFlags() & Qt::WindowStaysOnTopHint));
    QVERIFY(!(window.windowHandle()->flags() & Qt::WindowStaysOnTopHint));
    QVERIFY(window.isVisible());
    // Turning it off keeps place and visibility too; activation is not checked on this way back.
    QCOMPARE(window.pos(), position);
}

void TestWindow::windowFlagSlots()
{
    Window window(Utils::WindowContext(), false, false);
    window.setCanMinimize(false);
    QVERIFY(!window.canMinimize());
    // CustomizeWindowHint must be set so that Qt uses only the button hints given rather than the
    // platform's default title buttons.
    QVERIFY(window.windowFlags() & Qt::CustomizeWindowHint);
    QVERIFY(!(window.windowFlags() & Qt::WindowMinimizeButtonHint));
    window.setCanMinimize(true);
    QVERIFY(window.canMinimize());
    QVERIFY(window.windowFlags() & Qt::WindowMinimizeButtonHint);

    window.setCanMaximize(false);
    QVERIFY(!window.canMaximize());
    QVERIFY(!(window.windowFlags() & Qt::WindowMaximizeButtonHint));

    // Making it resizable also brings back the maximise button that setCanMaximize(false) removed,
    // and drops the fixed-size hint.
    window.setResizable(true);
    QVERIFY(window.canMaximize());
    QVERIFY(window.windowFlags() & Qt::WindowMaximizeButtonHint);
    QVERIFY(!(window.windowFlags() & Qt::MSWindowsFixedSizeDialogHint));
    // Not resizable means no maximise button plus the fixed-size dialog hint.
    window.setResizable(false);
    QVERIFY(!window.canMaximize());
    QVERIFY(window.windowFlags() & Qt::MSWindowsFixedSizeDialogHint);
    QVERIFY(window.windowFlags() & Qt::CustomizeWindowHint);
    // Still a window with its title and close button.
    QVERIFY(window.isWindow());
    QVERIFY(window.windowFlags() & Qt::WindowCloseButtonHint);
}

void TestWindow::persistentStatus()
{
    Window window(Utils::WindowContext(), false, false);
    window.setStatus(QStringLiteral("red"), QStringLiteral("Offline"));
    // Without a duration the text is both shown and kept as the persistent text.
    QCOMPARE(window.statusLabel()->text(), statusHtml("red", "Offline"));
    QCOMPARE(window.persistentStatusText(), statusHtml("red", "Offline"));

    // A duration of 0 behaves like none: the text becomes persistent.
    window.setStatus(QStringLiteral("#00ff00"), QStringLiteral("Online"), 0);
    QCOMPARE(window.statusLabel()->text(), statusHtml("#00ff00", "Online"));
    QCOMPARE(window.persistentStatusText(), statusHtml("#00ff00", "Online"));
    // The label must interpret the font tag as rich text rather than show it literally.
    QCOMPARE(window.statusLabel()->textFormat(), Qt::RichText);
}

void TestWindow::timedStatusReturnsToPersistentText()
{
    Window window(Utils::WindowContext(), false, false);
    window.setStatus(QStringLiteral("black"), QStringLiteral("Ready"));
    window.setStatus(QStringLiteral("red"), QStringLiteral("Saved"), 1);
    // A timed status is shown but leaves the persistent text unchanged; after its one second the
    // label returns to it, waited for up to five seconds.
    QCOMPARE(window.statusLabel()->text(), statusHtml("red", "Saved"));
    QCOMPARE(window.persistentStatusText(), statusHtml("black", "Ready"));
    QTRY_COMPARE_WITH_TIMEOUT(window.statusLabel()->text(), statusHtml("black", "Ready"), 5000);

    // A persistent status stops a running time-out.
    window.setStatus(QStringLiteral("red"), QStringLiteral("Saved"), 1);
    window.setStatus(QStringLiteral("blue"), QStringLiteral("Busy"));
    // A window whose two-second time-out starts now ends it well after the
    // stopped one would have ended.
    QVERIFY(pastOneSecondTimeOut());
    QCOMPARE(window.statusLabel()->text(), statusHtml("blue", "Busy"));
}

void TestWindow::secondTimedStatusReplacesFirst()
{
    Window window(Utils::WindowContext(), false, false);
    window.setStatus(QStringLiteral("black"), QStringLiteral("Ready"));
    window.setStatus(QStringLiteral("red"), QStringLiteral("First"), 1);
    // Sixty seconds is far longer than the test waits, so still seeing Second after the one-second
    // mark shows the first time-out did not restore Ready.
    window.setStatus(QStringLiteral("red"), QStringLiteral("Second"), 60);
    QCOMPARE(window.statusLabel()->text(), statusHtml("red", "Second"));
    // The first time-out no longer runs: past it the second text stays.
    QVERIFY(pastOneSecondTimeOut());
    QCOMPARE(window.statusLabel()->text(), statusHtml("red", "Second"));
    // A third, short one ends on the persistent text, not on a timed one.
    window.setStatus(QStringLiteral("red"), QStringLiteral("Third"), 1);
    QTRY_COMPARE_WITH_TIMEOUT(window.statusLabel()->text(), statusHtml("black", "Ready"), 5000);
}

void TestWindow::timedStatusWithoutPersistentTextEmptiesLine()
{
    Window window(Utils::WindowContext(), false, false);
    window.setStatus(QStringLiteral("red"), QStringLiteral("Copied"), 1);
    QCOMPARE(window.statusLabel()->text(), statusHtml("red", "Copied"));
    // With no persistent text set, the line ends up empty once the timed text expires.
    QTRY_VERIFY_WITH_TIMEOUT(window.statusLabel()->text().isEmpty(), 5000);
}

void TestWindow::statusLineFollowsResize()
{
    Window window(Utils::WindowContext(), false, false);
    window.setStatus(QStringLiteral("red"), QStringLiteral("Status"));
    window.resize(300, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QLabel* status = window.statusLabel();
    // The label spans the window width less 5 pixels, starts at x 0 and ends 10 pixels above the
    // bottom: at 300x200 it is 295 wide.
    QCOMPARE(status->width(), window.width() - 5);
    QCOMPARE(status->height(), status->sizeHint().height());
    QCOMPARE(status->x(), 0);
    QCOMPARE(status->y(), window.height() - status->height() - 10);

    window.resize(420, 260);
    // At 420 wide the label becomes 415, and its y follows the new 260 height.
    QTRY_COMPARE(status->width(), 415);
    QCOMPARE(status->y(), 260 - status->height() - 10);
}

void TestWindow::headerIcon()
{
    const QString logo = writeImage(m_Folder.path(), QStringLiteral("logo.png"), QSize(32, 16));
    QVERIFY(!logo.isEmpty());
    const QString otherLogo = writeImage(m_Folder.path(), QStringLiteral("other.png"), QSize(20, 10));
    QVERIFY(!otherLogo.isEmpty());

    Window window(Utils::WindowContext(), false, false);
    window.showHeaderIcon(false); // no label yet: nothing happens
    QVERIFY(!window.headerLabel());

    // An empty literal path creates no label and stores no path.
    window.setHeaderIcon(QStringLiteral(""));
    QVERIFY(!window.headerLabel());
    QVERIFY(window.headerIconPath().isEmpty());

    window.setHeaderIcon(logo);
    QLabel* header = window.headerLabel();
    QVERIFY(header);
    QCOMPARE(window.headerIconPath(), logo);
    // The label takes the picture's own 32x16 size, sits 5 pixels in from the top-left and never
    // takes focus.
    QCOMPARE(header->size(), QSize(32, 16));
    QCOMPARE(header->pos(), QPoint(5, 5));
    QCOMPARE(header->focusPolicy(), Qt::NoFocus);
    QVERIFY(header->isEnabled());
    QCOMPARE(header->pixmap(Qt::ReturnByValue).size(), QSize(32, 16));

    // An empty path keeps path and logo.
    window.setHeaderIcon(QString());
    QCOMPARE(window.headerIconPath(), logo);
    QCOMPARE(header->pixmap(Qt::ReturnByValue).size(), QSize(32, 16));

    // An unloadable one keeps the logo.
    const QString missing = m_Folder.path() + QStringLiteral("/missing.png");
    window.setHeaderIcon(missing);
    QCOMPARE(window.headerLabel(), header);
    QCOMPARE(header->pixmap(Qt::ReturnByValue).size(), QSize(32, 16));

    // A loadable picture replaces the logo in the same label, which resizes to 20x10.
    window.setHeaderIcon(otherLogo);
    QCOMPARE(window.headerLabel(), header);
    QCOMPARE(header->size(), QSize(20, 10));

    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(header->isVisible());
    // Hiding the logo also disables its label, and showing it enables it again.
    window.showHeaderIcon(false);
    QVERIFY(!header->isVisible());
    QVERIFY(!header->isEnabled());
    window.showHeaderIcon(true);
    QVERIFY(header->isVisible());
    QVERIFY(header->isEnabled());
}

void TestWindow::styleChangeReloadsHeaderIcon()
{
    const QString path = m_Folder.path() + QStringLiteral("/themed.png");
    // Written under the same name that path names, so setHeaderIcon loads this 12x12 picture.
    QVERIFY(!writeImage(m_Folder.path(), QStringLiteral("themed.png"), QSize(12, 12)).isEmpty());
    Window window(Utils::WindowContext(), false, false);
    window.setHeaderIcon(path);
    QCOMPARE(window.headerLabel()->size(), QSize(12, 12));

    // A new theme brings a new picture under the same path.
    QVERIFY(!writeImage(m_Folder.path(), QStringLiteral("themed.png"), QSize(24, 18)).isEmpty());
    // A StyleChange sent straight to the window makes it reload from the stored path, so the label
    // takes the new 24x18 size without another setHeaderIcon call.
    QEvent styleChange(QEvent::StyleChange);
    QCoreApplication::sendEvent(&window, &styleChange);
    QCOMPARE(window.headerLabel()->size(), QSize(24, 18));
}

void TestWindow::closeAsksCanClose()
{
    QPointer<GuardedWindow> window = new GuardedWindow;
    window->show();
    // A refused close returns false; the window stays visible and still exists after deferred
    // deletes, despite WA_DeleteOnClose.
    QVERIFY(!window->close());
    QVERIFY(window->isVisible());
    flushDeferredDeletes();
    QVERIFY(window);

    window->allowClose = true;
    // Once allowed, close succeeds and the delete-on-close deletion, run from the deferred queue,
    // clears the QPointer.
    QVERIFY(window->close());
    flushDeferredDeletes();
    QVERIFY(!window);
}

void TestWindow::closeKeyClosesWindow()
{
    QPointer<Window> window = new Window(Utils::WindowContext(), false, false);
    window->resize(200, 120);
    window->show();
    // Key events go to the active window, so the window is activated before the sequence is sent.
    QApplication::setActiveWindow(window);
    QVERIFY(QTest::qWaitForWindowActive(window));
    const QKeySequence close(QKeySequence::Close);
    // QKeySequence::Close depends on the platform; this makes sure one is defined before it is
    // sent.
    QVERIFY(!close.isEmpty());
    QTest::keySequence(window, close);
    flushDeferredDeletes();
    QVERIFY(!window);
}

void TestWindow::popupForm()
{
    PopupWindow popup(false, Utils::WindowContext());
    QCOMPARE(popup.objectName(), QStringLiteral("popupWindow"));
    // The popup's size before any content is set.
    QCOMPARE(popup.size(), QSize(106, 64));
    auto* outer = qobject_cast<QVBoxLayout*>(popup.layout());
    QVERIFY(outer);
    QCOMPARE(outer->objectName(), QStringLiteral("verticalLayout"));
    QCOMPARE(outer->spacing(), 0);
    QCOMPARE(outer->contentsMargins(), QMargins(0, 0, 0, 0));
    auto* control = popup.findChild<QHBoxLayout*>(QStringLiteral("popupControlLayout"));
    QVERIFY(control);
    QCOMPARE(outer->stretch(0), 1);
    // The control row holds spacer, contents layout, spacer, so the content sits between two
    // spacers.
    QCOMPARE(control->count(), 3);
    QVERIFY(control->itemAt(0)->spacerItem());
    QCOMPARE(control->itemAt(1)->layout(), popup.contentsLayout());
    QVERIFY(control->itemAt(2)->spacerItem());
    QCOMPARE(popup.contentsLayout()->objectName(), QStringLiteral("popupContentsLayout"));
    QCOMPARE(popup.contentsLayout()->sizeConstraint(), QLayout::SetNoConstraint);
    QCOMPARE(popup.contentsLayout()->contentsMargins(), QMargins(5, 0, 5, 5));
    QCOMPARE(popup.contentsLayout()->count(), 0);
    // canMaximize reflects that the popup is made resizable, just as setResizable(true) brings the
    // maximise button back in windowFlagSlots.
    QVERIFY(popup.canMaximize()); // resizable
}

void TestWindow::popupWithTitleAndContent()
{
    auto* content = new QLabel(QStringLiteral("Body"));
    // The content is made without a parent; the popup takes it as a child and as the only item of
    // the contents layout.
    PopupWindow popup(QStringLiteral("Notice"), content, false, Utils::WindowContext());
    QCOMPARE(popup.windowTitle(), QStringLiteral("Notice"));
    QCOMPARE(popup.windowIconText(), QStringLiteral("Notice"));
    QCOMPARE(popup.content(), content);
    QCOMPARE(content->parentWidget(), &popup);
    QCOMPARE(popup.contentsLayout()->count(), 1);
    QCOMPARE(popup.contentsLayout()->itemAt(0)->widget(), content);
}

void TestWindow::setContentReplacesEverything()
{
    PopupWindow popup(false, Utils::WindowContext());
    QPointer<QLabel> first = new QLabel(QStringLiteral("First"));
    // A non-zero second argument adds a spacer below the content: 12 gives a 1x12 spacer at index
    // 1.
    popup.setContent(first, 12);
    QCOMPARE(popup.contentsLayout()->count(), 2);
    QSpacerItem* spacer = popup.contentsLayout()->itemAt(1)->spacerItem();
    QVERIFY(spacer);
    QCOMPARE(spacer->sizeHint(), QSize(1, 12));
    popup.show();
    QVERIFY(QTest::qWaitForWindowExposed(&popup));
    QVERIFY(first->isVisible());

    QPointer<QLabel> second = new QLabel(QStringLiteral("Second"));
    // With 0 no spacer is added, so only the new content remains.
    popup.setContent(second, 0);
    // Earlier content and its spacer are gone; the old widget is not left
    // behind visible in the window.
    QCOMPARE(popup.contentsLayout()->count(), 1);
    QCOMPARE(popup.contentsLayout()->itemAt(0)->widget(), second.data());
    // The old label may be hidden at once and deleted later; after the deferred deletes it is gone
    // while the new one survives.
    QVERIFY(!first || !first->isVisible());
    flushDeferredDeletes();
    QVERIFY(!first);
    QVERIFY(second);
    QCOMPARE(popup.content(), second.data());

    // Setting the same content again keeps it.
    popup.setContent(second, 3);
    flushDeferredDeletes();
    QVERIFY(second);
    QCOMPARE(popup.contentsLayout()->count(), 2);
    QCOMPARE(popup.contentsLayout()->itemAt(0)->widget(), second.data());
}

void TestWindow::clearContentsMargins()
{
    PopupWindow popup(false, Utils::WindowContext());
    // Drops the default 5, 0, 5, 5 margins of the contents layout.
    popup.clearContentsMargins();
    QCOMPARE(popup.contentsLayout()->contentsMargins(), QMargins(0, 0, 0, 0));
}

QTEST_MAIN(TestWindow)
#include "tst_window.moc"
