// Screen sharing in the running program, alice (the program) in a call with
// bob (a second client of the same embedded service), pressed as a person
// presses it: alice's footer share button opens the source selector, she
// picks a display and starts; bob's client views her frames; the control
// panel's buttons pause, resume and stop. Then bob shares: alice's window
// takes the share and shows his screen in its pane, scaled to fit (the
// pane's pixels are read back); he pauses, resumes and stops; he dismisses
// alice, whose window shows the box; a share report shows in the warning
// line. Windows chosen in the selector are rolled back by Cancel and
// committed by Start Sharing.

#include "application/application.h"
#include "application/program.h"
#include "Dialogs/message_window.h"
#include "libqml/components/communicationswindow/communications_window.h"
#include "libqml/components/communicationswindow/share_windows.h"
#include "libqml/components/mainwindow/main_window.h"
#include "libqml/items/view_share_brev.h"
#include "libqml/style/qml_style.h"

#include <BrevClient/Desktop.h>
#include <BrevClient/ScrapingObject.h>
#include <BrevClient/ScrapingObjectManager.h>
#include <BrevClient/ScreenCapture.h>
#include <Vyx/Client.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Webcollab/ShareController.h>
#include <Vyx/Webcollab/WebcollabBase.h>
#include <Vyx/Webcollab/WindowModel.h>

#include <QAbstractButton>
#include <QQuickItem>
#include <QDialogButtonBox>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QMessageBox>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include "demo_credentials.h"
#include "e2e_sign_in.h"
#include "ui_driver.h"

using QML::CommunicationsWindow;
using Vyx::Controllers::CommunicationSession;
using Vyx::Webcollab::WebcollabBase;

class TestShareE2E : public TestSupport::ProgramTest
{
    Q_OBJECT

public:
    explicit TestShareE2E(Application* app)
        : ProgramTest(app)
    {}

private:
    static WebcollabBase* shareOf(CommunicationSession* session)
    {
        return session ? qobject_cast<WebcollabBase*>(session->getWebCollab()) : nullptr;
    }
    static int stateOf(CommunicationSession* session)
    {
        WebcollabBase* share = shareOf(session);
        return share ? share->getState() : -1;
    }
    static QColor colourAt(const QImage& image, const QPointF& at)
    {
        return image.pixelColor(qBound(0, int(at.x()), image.width() - 1), qBound(0, int(at.y()), image.height() - 1));
    }
    static bool near(const QColor& a, const QColor& b)
    {
        return qAbs(a.red() - b.red()) <= 48 && qAbs(a.green() - b.green()) <= 48 && qAbs(a.blue() - b.blue()) <= 48;
    }
    // Opens `title` of the menu bar with the mouse, then its sub-menu `sub`,
    // and clicks `entry` there.
    static QString chooseSubMenuEntry(QMenuBar* bar, const QString& title, const QString& sub, const QString& entry)
    {
        QMenu* menu = TestSupport::barMenu(bar, title);
        if (!menu)
            return QStringLiteral("no menu ") + title;
        const QPoint titleCentre = bar->actionGeometry(menu->menuAction()).center();
        QTest::mouseMove(bar, titleCentre);
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, titleCentre);
        if (!QTest::qWaitFor([menu] { return menu->isVisible(); }))
            return title + QStringLiteral(" did not open");
        QAction* subAction = nullptr;
        for (QAction* action : menu->actions())
            if (action->menu() && action->text().remove(QLatin1Char('&')) == sub)
                subAction = action;
        if (!subAction || !subAction->isVisible() || !subAction->isEnabled()) {
            menu->close();
            return sub + (subAction ? QStringLiteral(" is not available") : QStringLiteral(" is missing"));
        }
        const QPoint subCentre = menu->actionGeometry(subAction).center();
        QTest::mouseMove(menu, subCentre);
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, subCentre);
        const QString problem = TestSupport::clickMenuEntry(subAction->menu(), entry);
        if (menu->isVisible())
            menu->close();
        return problem;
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
        QCOMPARE(signOutAfterBob(), QString());
    }

    void aliceSharesHerScreenFromTheFooter()
    {
        QVERIFY(signInAlice());
        CommunicationSession* atBob = nullptr;
        QPointer<CommunicationsWindow> window = callBob(&atBob);
        QVERIFY(window && atBob);
        QML::View* footer = window->views()->pane(QStringLiteral("Footer"));
        QCOMPARE(TestSupport::clickItem(footer, QStringLiteral("footerShareButton")), QString());
        QTRY_VERIFY(window->share()->selector() && window->share()->selector()->isVisible());
        QPointer<QML::BrevShareSelector> selector = window->share()->selector();
        // The chosen display's live preview: loaded, and fetched again.
        QQuickItem* preview = TestSupport::findItem(selector, QStringLiteral("shareSelectorPreview"));
        QVERIFY(preview);
        QTRY_VERIFY(preview->property("imageLoaded").toBool());
        // Within the 185-pixel preview area, its margins of 10 kept.
        QVERIFY(preview->width() > 0 && preview->height() > 0);
        QVERIFY(preview->height() <= 185 - 20);
        QCOMPARE(preview->property("reloadInterval").toInt(), 400);
        // Fetched again: a new picture is delivered.
        QSignalSpy reloaded(preview, SIGNAL(loadingSuccess()));
        QVERIFY(reloaded.wait(5000));
        QVERIFY(preview->property("imageLoaded").toBool());
        // Hovering the display opens its preview tooltip beside the cursor
        // (after 700 ms); leaving it closes the tooltip. The hand moves the
        // mouse: move events at the view (the offscreen platform has no
        // cursor of its own to move).
        {
            const auto moveTo = [&selector](const QPoint& to) {
                QMouseEvent move(QEvent::MouseMove, to, selector->mapToGlobal(to), Qt::NoButton, Qt::NoButton,
                                 Qt::NoModifier);
                QApplication::sendEvent(selector, &move);
            };
            QQuickItem* display = TestSupport::findItem(selector, QStringLiteral("shareSelectorDisplay0"));
            QVERIFY(display);
            const QPoint over = display->mapToScene(QPointF(display->width() / 2, display->height() / 2)).toPoint();
            moveTo(over + QPoint(-3, 0));
            moveTo(over);
            QTRY_VERIFY(selector->tooltip()->isVisible());
            QCOMPARE(selector->tooltip()->imageUrl(), QStringLiteral("image://previews/displays/0"));
            QQuickItem* previewArea = TestSupport::findItem(selector, QStringLiteral("shareSelectorPreviewArea"));
            QVERIFY(previewArea);
            moveTo(previewArea->mapToScene(QPointF(5, 5)).toPoint());
            QTRY_VERIFY(!selector->tooltip()->isVisible());
        }
        // The selector floats over the desktop: off the shared picture.
        QVERIFY(window->share()->windowModel());
        QVERIFY(window->share()->windowModel()->isSuppressed(window->share()->selectorWindowId()));
        QCOMPARE(TestSupport::clickItem(selector, QStringLiteral("shareSelectorDisplay0")), QString());
        QCOMPARE(TestSupport::clickItem(selector, QStringLiteral("shareSelectorShare")), QString());
        CommunicationSession* mine = window->getSession();
        QTRY_COMPARE(stateOf(mine), int(WebcollabBase::Sharing));
        QTRY_COMPARE(stateOf(atBob), int(WebcollabBase::ViewingShare));
        QTRY_VERIFY(selector.isNull());
        // Bob's client receives her frames.
        QSignalSpy frames(shareOf(atBob), &WebcollabBase::frameChanged);
        QVERIFY(frames.wait(5000));
        QVERIFY(!frames.last().first().value<QImage>().isNull());
        // The panel's buttons.
        QTRY_VERIFY(window->share()->controlPanel() && window->share()->controlPanel()->isVisible());
        QPointer<QML::ShareControlPanel> panel = window->share()->controlPanel();
        QVERIFY(window->share()->windowModel()->isSuppressed(window->share()->controlPanelWindowId()));
        QCOMPARE(TestSupport::clickItem(panel, QStringLiteral("sharePanelPauseResume")), QString());
        QTRY_COMPARE(stateOf(mine), int(WebcollabBase::SharePaused));
        QTRY_COMPARE(stateOf(atBob), int(WebcollabBase::Joined));
        QCOMPARE(TestSupport::clickItem(panel, QStringLiteral("sharePanelPauseResume")), QString());
        QTRY_COMPARE(stateOf(mine), int(WebcollabBase::Sharing));
        QTRY_COMPARE(stateOf(atBob), int(WebcollabBase::ViewingShare));
        // Mute: her call's microphone goes off through the share, bob's
        // call hears it; a second press turns it on again.
        {
            QVERIFY(mine->getCall() && atBob->getCall());
            QQuickItem* mute = TestSupport::findItem(panel, QStringLiteral("sharePanelMute"));
            QVERIFY(mute && mute->isVisible());
            QTRY_VERIFY(mute->isEnabled());
            QVERIFY(!mine->getCall()->isMicrophoneMuted());
            QCOMPARE(mute->property("tip").toString(), QStringLiteral("Mute Microphone"));
            QCOMPARE(TestSupport::clickItem(panel, QStringLiteral("sharePanelMute")), QString());
            QTRY_VERIFY(mine->getCall()->isMicrophoneMuted());
            QTRY_VERIFY(atBob->getCall()->isPeerMuted());
            QTRY_VERIFY(shareOf(mine)->isAudioMuted());
            QTRY_VERIFY(mute->property("active").toBool());
            QCOMPARE(mute->property("tip").toString(), QStringLiteral("Unmute Microphone"));
            QCOMPARE(TestSupport::clickItem(panel, QStringLiteral("sharePanelMute")), QString());
            QTRY_VERIFY(!mine->getCall()->isMicrophoneMuted());
            QTRY_VERIFY(!atBob->getCall()->isPeerMuted());
            QTRY_VERIFY(!mute->property("active").toBool());
            QCOMPARE(stateOf(mine), int(WebcollabBase::Sharing));
        }
        QCOMPARE(TestSupport::clickItem(panel, QStringLiteral("sharePanelStop")), QString());
        QTRY_COMPARE(stateOf(mine), int(WebcollabBase::None));
        QTRY_COMPARE(stateOf(atBob), int(WebcollabBase::None));
        QTRY_VERIFY(panel.isNull());
        QTRY_VERIFY(window->share()->windowModel()->suppressionList().isEmpty());
    }

    void aliceViewsBobsScreenInHerPane()
    {
        QVERIFY(signInAlice());
        CommunicationSession* atBob = nullptr;
        QPointer<CommunicationsWindow> window = callBob(&atBob);
        QVERIFY(window && atBob);
        window->resize(900, 600);
        // Bob shares a display.
        Vyx::Webcollab::ShareController::startIn(atBob, 0);
        CommunicationSession* mine = window->getSession();
        QTRY_COMPARE(stateOf(mine), int(WebcollabBase::ViewingShare));
        QML::View* pane = window->views()->pane(QStringLiteral("WebCollabWidget"));
        QVERIFY(pane);
        QTRY_VERIFY(pane->isVisible() && pane->height() > 0);
        QTRY_VERIFY(TestSupport::findItem(pane, QStringLiteral("shareViewer")));
        auto* viewer = qobject_cast<QML::ViewShareBrev*>(TestSupport::findItem(pane, QStringLiteral("shareViewer")));
        QVERIFY(viewer);
        QTRY_VERIFY(!viewer->frame().isNull());
        // The pane shows the frame scaled to fit the viewer, centred.
        QTRY_VERIFY(viewer->width() > 0 && viewer->height() > 0);
        const QImage shown = pane->grabFramebuffer();
        const QImage frame = viewer->frame();
        const QRectF target = QML::ViewShareBrev::targetRect(frame.size(), QSizeF(viewer->width(), viewer->height()));
        QVERIFY(!target.isEmpty());
        QVERIFY(target.width() <= frame.width() && target.height() <= frame.height());
        QVERIFY(target.width() <= viewer->width() + 0.5 && target.height() <= viewer->height() + 0.5);
        const QPointF origin = viewer->mapToScene(target.topLeft());
        const qreal scale = pane->window()->devicePixelRatioF();
        int matching = 0;
        const QList<QPointF> samples{{0.25, 0.25}, {0.75, 0.75}, {0.75, 0.25}, {0.25, 0.75}};
        for (const QPointF& s : samples) {
            const QColor expected = colourAt(frame, QPointF(s.x() * frame.width(), s.y() * frame.height()));
            const QColor actual
                = colourAt(shown, (origin + QPointF(s.x() * target.width(), s.y() * target.height())) * scale);
            matching += near(expected, actual) ? 1 : 0;
        }
        QCOMPARE(matching, samples.size());

        // Around the picture, the theme's dark background; a new colour
        // theme repaints it while she watches.
        QML::Style* theme = QML::Style::instance();
        QVERIFY(theme);
        const QColor dark = theme->color(QStringLiteral("darkBackground"));
        QVERIFY(dark.isValid());
        QCOMPARE(viewer->backgroundColor(), dark);
        theme->setColor(QStringLiteral("darkBackground"), QColor(0x12, 0x34, 0x56));
        QTRY_COMPARE(viewer->backgroundColor(), QColor(0x12, 0x34, 0x56));
        theme->setColor(QStringLiteral("darkBackground"), dark);
        QTRY_COMPARE(viewer->backgroundColor(), dark);

        // Bob pauses: the viewer goes; he resumes: it comes back; he stops.
        shareOf(atBob)->stopShare();
        QTRY_COMPARE(stateOf(mine), int(WebcollabBase::Joined));
        QTRY_VERIFY(!TestSupport::findItem(pane, QStringLiteral("shareViewer")));
        shareOf(atBob)->startShare();
        QTRY_COMPARE(stateOf(mine), int(WebcollabBase::ViewingShare));
        QTRY_VERIFY(TestSupport::findItem(pane, QStringLiteral("shareViewer")));

        // A share report in the warning line.
        QVERIFY(play(QStringLiteral("share-error %1 1 409\n").arg(shareOf(mine)->shareId())));
        const QString report
            = QStringLiteral("You are already in the share. Please log out from your other clients. (409)");
        QTRY_COMPARE(window->brevError(), report);
        QQuickItem* line = TestSupport::findItem(window->views()->pane(QStringLiteral("CallWidget")),
                                                 QStringLiteral("warningShareError"));
        QVERIFY(line);
        QTRY_COMPARE(line->property("text").toString(), report);

        // Bob dismisses alice: her window shows the box; OK leaves the share.
        shareOf(atBob)->kick(QStringLiteral("alice@demo.tavo"));
        QTRY_VERIFY(window->share()->dismissedBox() && window->share()->dismissedBox()->isVisible());
        QPointer<QMessageBox> box = window->share()->dismissedBox();
        QCOMPARE(box->text(), QStringLiteral("You have been dismissed from share."));
        // Clicked once it is on the screen, as a person would.
        QVERIFY(QTest::qWaitForWindowExposed(box));
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        QTRY_VERIFY(box.isNull());
        QTRY_COMPARE(stateOf(mine), int(WebcollabBase::None));
        QTRY_VERIFY(!TestSupport::findItem(pane, QStringLiteral("shareViewer")));
        shareOf(atBob)->stop();
        QTRY_COMPARE(stateOf(atBob), int(WebcollabBase::None));
    }

    // Windows chosen in the selector are shared together as one source:
    // Cancel rolls the choice back to what was shared (nothing); chosen
    // again, Start Sharing commits them as the share's windows, and bob
    // sees the window's picture. A display clicked after a window lets the
    // window go.
    void aliceChoosesWindowsThenCancelsThenShares()
    {
        QVERIFY(signInAlice());
        CommunicationSession* atBob = nullptr;
        QPointer<CommunicationsWindow> window = callBob(&atBob);
        QVERIFY(window && atBob);
        // An application opens a window on her desktop.
        QVERIFY(play(QStringLiteral("app-window \"Drawing\"\n")));
        QML::View* footer = window->views()->pane(QStringLiteral("Footer"));
        PRESS(footer, "footerShareButton");
        QTRY_VERIFY(window->share()->selector() && window->share()->selector()->isVisible());
        QPointer<QML::BrevShareSelector> selector = window->share()->selector();
        Vyx::Webcollab::WindowModel* windows = window->share()->windowModel();
        QVERIFY(windows);
        // The Drawing window's row.
        const auto drawingRow = [windows]() {
            for (int row = 0; row < windows->rowCount(); ++row) {
                if (windows->data(windows->index(row), Vyx::Webcollab::WindowModel::NameRole).toString()
                    == QLatin1String("Drawing"))
                    return row;
            }
            return -1;
        };
        QTRY_VERIFY(drawingRow() >= 0);
        const int row = drawingRow();
        const qint64 drawing = windows->at(row)->getWindowId();
        const QString rowName = QStringLiteral("shareSelectorWindow%1").arg(row);
        QTRY_VERIFY(TestSupport::findItem(selector, rowName));
        QCOMPARE(TestSupport::findVisualChild(TestSupport::findItem(selector, rowName), QStringLiteral("windowTitle"))
                     ->property("text")
                     .toString(),
                 QStringLiteral("Drawing"));
        QQuickItem* document = TestSupport::findItem(selector, QStringLiteral("shareSelector"));
        QVERIFY(document);
        const auto chosen = [document]() { return document->property("currentScraper").value<QObject*>(); };
        // Chosen with a click; a display click lets it go; chosen again.
        QCOMPARE(TestSupport::clickItem(selector, rowName), QString());
        QTRY_VERIFY(windows->isSelected(drawing));
        QCOMPARE(chosen(), windows->windowScraper());
        PRESS(selector, "shareSelectorDisplay0");
        QTRY_VERIFY(!windows->isSelected(drawing));
        QVERIFY(chosen() != windows->windowScraper());
        QCOMPARE(TestSupport::clickItem(selector, rowName), QString());
        QTRY_VERIFY(windows->isSelected(drawing));
        QTRY_VERIFY(TestSupport::findItem(selector, QStringLiteral("shareSelectorShare"))->isEnabled());
        // Cancel: the choice goes back to what the share had (nothing).
        PRESS(selector, "shareSelectorCancel");
        QTRY_VERIFY(selector.isNull());
        QVERIFY(windows->selectedWindows().isEmpty());
        QVERIFY(windows->windowsForScraping().isEmpty());
        CommunicationSession* mine = window->getSession();
        QCOMPARE(stateOf(mine), int(WebcollabBase::None));
        // Again: chosen and shared.
        PRESS(footer, "footerShareButton");
        QTRY_VERIFY(window->share()->selector() && window->share()->selector()->isVisible());
        selector = window->share()->selector();
        QTRY_VERIFY(TestSupport::findItem(selector, rowName));
        QVERIFY(!windows->isSelected(drawing));
        QCOMPARE(TestSupport::clickItem(selector, rowName), QString());
        QTRY_VERIFY(windows->isSelected(drawing));
        PRESS(selector, "shareSelectorShare");
        QTRY_VERIFY(selector.isNull());
        QCOMPARE(windows->windowsForScraping(), (QList<qint64>{drawing}));
        QCOMPARE(shareOf(mine)->currentScraper(), windows->windowScraper());
        // The window's picture reaches bob (a window the service made up has
        // a painted picture, on an X server's desktop too).
        QTRY_COMPARE(stateOf(mine), int(WebcollabBase::Sharing));
        QTRY_COMPARE(stateOf(atBob), int(WebcollabBase::ViewingShare));
        QSignalSpy frames(shareOf(atBob), &WebcollabBase::frameChanged);
        QVERIFY(frames.wait(5000));
        const std::optional<QImage> picture = BrevClient::ScrapingObjectManager::getWindowImage(drawing);
        QVERIFY(picture);
        QCOMPARE(frames.last().first().value<QImage>().size(), picture->size());
        QTRY_VERIFY(window->share()->controlPanel() && window->share()->controlPanel()->isVisible());
        PRESS(window->share()->controlPanel(), "sharePanelStop");
        QTRY_COMPARE(stateOf(mine), int(WebcollabBase::None));
        // The next selector opens on the windows shared.
        PRESS(footer, "footerShareButton");
        QTRY_VERIFY(window->share()->selector() && window->share()->selector()->isVisible());
        QCOMPARE(windows->selectedWindows(), (QList<qint64>{drawing}));
        PRESS(window->share()->selector(), "shareSelectorCancel");
        QTRY_VERIFY(!window->share()->selector());
        QCOMPARE(windows->windowsForScraping(), (QList<qint64>{drawing}));
    }

    // The Communication menu's Sharing sub-menu: Start Sharing opens the
    // selector while a call runs; once she shares, Pause, Resume and End
    // Sharing are offered in turn and act on the share.
    void aliceSharesFromTheCommunicationMenu()
    {
        QVERIFY(signInAlice());
        CommunicationSession* atBob = nullptr;
        QPointer<CommunicationsWindow> window = callBob(&atBob);
        QVERIFY(window && atBob);
        QMenuBar* bar = TestSupport::menuBarOf(window);
        QVERIFY(bar);
        const QString communication = QStringLiteral("Communication");
        const QString sharing = QStringLiteral("Sharing");
        QCOMPARE(chooseSubMenuEntry(bar, communication, sharing, QStringLiteral("Start Sharing")), QString());
        QTRY_VERIFY(window->share()->selector() && window->share()->selector()->isVisible());
        QPointer<QML::BrevShareSelector> selector = window->share()->selector();
        QCOMPARE(TestSupport::clickItem(selector, QStringLiteral("shareSelectorDisplay0")), QString());
        QCOMPARE(TestSupport::clickItem(selector, QStringLiteral("shareSelectorShare")), QString());
        CommunicationSession* mine = window->getSession();
        QTRY_COMPARE(stateOf(mine), int(WebcollabBase::Sharing));
        QTRY_COMPARE(stateOf(atBob), int(WebcollabBase::ViewingShare));
        // While she shares, Start Sharing is no longer offered.
        QVERIFY(!chooseSubMenuEntry(bar, communication, sharing, QStringLiteral("Start Sharing")).isEmpty());
        QCOMPARE(chooseSubMenuEntry(bar, communication, sharing, QStringLiteral("Pause Sharing")), QString());
        QTRY_COMPARE(stateOf(mine), int(WebcollabBase::SharePaused));
        QTRY_COMPARE(stateOf(atBob), int(WebcollabBase::Joined));
        QCOMPARE(chooseSubMenuEntry(bar, communication, sharing, QStringLiteral("Resume Sharing")), QString());
        QTRY_COMPARE(stateOf(mine), int(WebcollabBase::Sharing));
        QTRY_COMPARE(stateOf(atBob), int(WebcollabBase::ViewingShare));
        QCOMPARE(chooseSubMenuEntry(bar, communication, sharing, QStringLiteral("End Sharing")), QString());
        QTRY_COMPARE(stateOf(mine), int(WebcollabBase::None));
        QTRY_COMPARE(stateOf(atBob), int(WebcollabBase::None));
    }

    // A display plugged in while the selector is open joins its list (two
    // columns from then on); unplugging the chosen one falls back to the
    // first display; unplugging the shared one ends the share, and the
    // window says so.
    void displaysComeAndGo()
    {
        QVERIFY(signInAlice());
        CommunicationSession* atBob = nullptr;
        QPointer<CommunicationsWindow> window = callBob(&atBob);
        QVERIFY(window && atBob);
        // Bob writes too: the window holds their chat beside the call (its
        // transcript takes the share's notices).
        QVERIFY(play(QStringLiteral("@alice message sip:bob@demo.tavo \"Plugging in a display\"\n")));
        QTRY_VERIFY(window->getSession()->getState() & CommunicationSession::ChatMedia);
        PRESS(window->views()->pane(QStringLiteral("Footer")), "footerShareButton");
        QTRY_VERIFY(window->share()->selector() && window->share()->selector()->isVisible());
        QPointer<QML::BrevShareSelector> selector = window->share()->selector();
        QQuickItem* displays = TestSupport::findItem(selector, QStringLiteral("shareSelectorDisplays"));
        QVERIFY(displays);
        QTRY_COMPARE(displays->property("count").toInt(), 1);
        QCOMPARE(displays->property("columns").toInt(), 1);
        QVERIFY(!TestSupport::findItem(selector, QStringLiteral("shareSelectorDisplay1")));
        // The demo displays are numbered from 64 up.
        const int second = 64;
        QVERIFY(play(QStringLiteral("display-added %1\n").arg(second)));
        QTRY_COMPARE(displays->property("count").toInt(), 2);
        QTRY_COMPARE(displays->property("columns").toInt(), 2);
        QTRY_VERIFY(TestSupport::findItem(selector, QStringLiteral("shareSelectorDisplay1")));
        // Chosen, then unplugged: the first display is chosen instead.
        QQuickItem* document = TestSupport::findItem(selector, QStringLiteral("shareSelector"));
        QVERIFY(document);
        const auto chosen = [document]() -> qint64 {
            QObject* scraper = document->property("currentScraper").value<QObject*>();
            return scraper ? scraper->property("scrapingTarget").toLongLong() : -1;
        };
        QQuickItem* start = TestSupport::findItem(selector, QStringLiteral("shareSelectorShare"));
        QVERIFY(start);
        PRESS(selector, "shareSelectorDisplay1");
        QTRY_COMPARE(chosen(), qint64(second));
        QVERIFY(play(QStringLiteral("display-removed %1\n").arg(second)));
        QTRY_COMPARE(displays->property("count").toInt(), 1);
        QTRY_COMPARE(chosen(), qint64(0));
        QTRY_VERIFY(start->isEnabled());
        // Plugged in again and shared; then unplugged while shared.
        QVERIFY(play(QStringLiteral("display-added %1\n").arg(second)));
        QTRY_VERIFY(TestSupport::findItem(selector, QStringLiteral("shareSelectorDisplay1")));
        PRESS(selector, "shareSelectorDisplay1");
        QTRY_COMPARE(chosen(), qint64(second));
        PRESS(selector, "shareSelectorShare");
        CommunicationSession* mine = window->getSession();
        QTRY_COMPARE(stateOf(mine), int(WebcollabBase::Sharing));
        QTRY_COMPARE(stateOf(atBob), int(WebcollabBase::ViewingShare));
        QSignalSpy frames(shareOf(atBob), &WebcollabBase::frameChanged);
        QVERIFY(frames.wait(5000));
        // Bob sees the plugged display's own picture.
        const QImage plugged = BrevClient::ScreenCapture::demoDisplayImage(second);
        const QImage seen = frames.last().first().value<QImage>();
        QCOMPARE(seen.size(), plugged.size());
        QCOMPARE(seen.pixelColor(5, seen.height() - 5), plugged.pixelColor(5, plugged.height() - 5));
        QTRY_VERIFY(window->share()->controlPanel() && window->share()->controlPanel()->isVisible());
        QVERIFY(play(QStringLiteral("display-removed %1\n").arg(second)));
        QTRY_COMPARE(stateOf(mine), int(WebcollabBase::None));
        QTRY_COMPARE(stateOf(atBob), int(WebcollabBase::None));
        QTRY_COMPARE(window->brevError(),
                     QStringLiteral("Unable to share selected application. Ensure that the application is not "
                                    "minimized or closed and try again."));
        QTRY_VERIFY(!window->share()->controlPanel());
    }

    // Closing the window of a call while alice shares asks first: Cancel
    // keeps the call and the share; End ends both, for bob too.
    void closingWhileSharingAsks_data()
    {
        QTest::addColumn<bool>("end");
        QTest::newRow("Cancel keeps the share") << false;
        QTest::newRow("End stops it for bob too") << true;
    }

    void closingWhileSharingAsks()
    {
        QFETCH(bool, end);
        QVERIFY(signInAlice());
        CommunicationSession* atBob = nullptr;
        QPointer<CommunicationsWindow> window = callBob(&atBob);
        QVERIFY(window && atBob);
        PRESS(window->views()->pane(QStringLiteral("Footer")), "footerShareButton");
        QTRY_VERIFY(window->share()->selector() && window->share()->selector()->isVisible());
        PRESS(window->share()->selector(), "shareSelectorDisplay0");
        PRESS(window->share()->selector(), "shareSelectorShare");
        QPointer<CommunicationSession> mine = window->getSession();
        QTRY_COMPARE(stateOf(mine), int(WebcollabBase::Sharing));
        QTRY_COMPARE(stateOf(atBob), int(WebcollabBase::ViewingShare));
        QTRY_VERIFY(window->share()->controlPanel() && window->share()->controlPanel()->isVisible());
        // The window's close button (the window manager's close request).
        window->close();
        QTRY_VERIFY(window->closeGuard()->question() && window->closeGuard()->question()->isVisible());
        Dialogs::MessageWindow* question = window->closeGuard()->question();
        QCOMPARE(question->text(), QStringLiteral("Closing this window will end the communication."));
        QVERIFY(window->isVisible());
        QCOMPARE(stateOf(mine), int(WebcollabBase::Sharing));
        QPushButton* button
            = end ? question->dialog()->findChild<QPushButton*>(QStringLiteral("endCommunicationButton"))
                  : question->buttonBox()->button(QDialogButtonBox::Cancel);
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
        if (end) {
            QTRY_VERIFY(window.isNull());
            QTRY_COMPARE(stateOf(atBob), int(WebcollabBase::None));
            QTRY_COMPARE(atBob->getCall()->getEndReason(), QStringLiteral("remote"));
        } else {
            QTRY_VERIFY(!window->closeGuard()->question());
            QVERIFY(window->isVisible());
            QCOMPARE(stateOf(mine), int(WebcollabBase::Sharing));
            QCOMPARE(stateOf(atBob), int(WebcollabBase::ViewingShare));
            QVERIFY(window->share()->controlPanel() && window->share()->controlPanel()->isVisible());
            // Under X11 the window manager hands the focus back after the
            // question only by and by: the press waits until the panel can
            // take it (a press that could not happen clicked nothing).
            QString pressed = QStringLiteral("not tried");
            QVERIFY2(QTest::qWaitFor(
                         [&] {
                             pressed = TestSupport::clickItem(window->share()->controlPanel(),
                                                              QStringLiteral("sharePanelStop"));
                             return pressed.isEmpty();
                         },
                         5000),
                     qPrintable(pressed));
            QTRY_COMPARE(stateOf(atBob), int(WebcollabBase::None));
        }
    }
};

int main(int argc, char** argv)
{
    return TestSupport::runInProgram<TestShareE2E>(argc, argv);
}

#include "tst_e2e_share.moc"
