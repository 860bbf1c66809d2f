/*
 * Builds the share windows from QML documents on the View base. The source selector hands its
 * rows' and buttons' actions to a ShareSelectorChoice it owns, and after a hover delay it opens a
 * separate tooltip window. The tooltip is placed beside the cursor and hides itself on its own
 * timer. The floating control panel keeps its size in the user's settings and bumps a preview id
 * whenever the share's state changes. The sharing notice closes itself after a short time. Each
 * window holds its session through a QPointer and fetches the share from it when needed. Timers
 * come in through the constructors so tests can drive them.
 */
#include "libqml/components/communicationswindow/share_windows.h"

#include "libqml/components/communicationswindow/share_selector_choice.h"
#include "libqml/items/scrape_preview_provider.h"
#include "Utils/window_geometry.h"
#include "Utils/window_utils.h"

#include <BrevClient/ScraperModels.h>
#include <BrevClient/ScreenCapture.h>
#include <BrevClient/ShareSources.h>
#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Settings.h>
#include <Vyx/Webcollab/WebcollabBase.h>

#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQmlContext>
#include <QTimer>

namespace QML {

const char* const BrevShareSelector::Document = "qrc:/windows/CommunicationsWindow/WebCollab/BrevShareSelector.qml";
const char* const ShareSelectorTooltip::Document
    = "qrc:/windows/CommunicationsWindow/WebCollab/ShareSelectorTooltip.qml";
const char* const ShareControlPanel::Document = "qrc:/windows/CommunicationsWindow/WebCollab/ShareControlPanel.qml";
const char* const ShareControlPanel::SizeKey = "sharecontrolpanel/size";
const char* const WebcollabSharingNotification::Document
    = "qrc:/windows/Notifications/WebcollabSharingNotification.qml";

namespace {
// Gives null for a null session or for a share object that is not a WebcollabBase.
Vyx::Webcollab::WebcollabBase* shareOf(Vyx::Controllers::CommunicationSession* session)
{
    return session ? qobject_cast<Vyx::Webcollab::WebcollabBase*>(session->getWebCollab()) : nullptr;
}
} // namespace

BrevShareSelector::BrevShareSelector(Style* theme, Vyx::Controllers::CommunicationSession* session, QWidget* parent,
                                     ViewTimer* hoverTimer, ViewTimer* tooltipHideTimer)
    : View(theme, parent)
    , m_Session(session)
    , m_Tooltip(new ShareSelectorTooltip(theme, nullptr, tooltipHideTimer))
    , m_Choice(new ShareSelectorChoice(session, this))
    , m_HoverTimer(hoverTimer ? hoverTimer : new SingleShotViewTimer)
{
    setObjectName(QStringLiteral("BrevShareSelector"));
    // Reparented whether passed in or made here, so the selector deletes the timer either way.
    m_HoverTimer->setParent(this);
    if (session)
        CONNECT4(session, &QObject::destroyed, this, &BrevShareSelector::sessionDeleted);
    CONNECT4(m_Choice, &ShareSelectorChoice::accepted, this, &BrevShareSelector::accepted);
    CONNECT4(m_Choice, &ShareSelectorChoice::cancelled, this, &BrevShareSelector::hideTooltip);
    CONNECT4(m_Choice, &ShareSelectorChoice::cancelled, this, &BrevShareSelector::cancelled);
    // If hoverEnded ran, or the hovered source was deleted and its QPointer cleared, the timeout
    // opens nothing.
    CONNECT4(m_HoverTimer, &ViewTimer::timeout, this, [this]() {
        if (m_Hovered)
            showTooltip(m_Hovered.data());
    });
    // Always on top, with no minimise button (the hints customised, so that
    // the window manager is told which buttons there are).
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    setWindowTitle(tr("Share"));
    setMinimumSize(MinimumWidth, MinimumHeight);
    setResizeMode(QQuickWidget::SizeRootObjectToView);
    context()->setContextProperty(QStringLiteral("selector"), this);
    context()->setContextProperty(QStringLiteral("shareChoice"), m_Choice);
    // The engines take the providers; the tooltip's has no share.
    QObject* share = session ? session->getWebCollab() : nullptr;
    engine()->addImageProvider(QStringLiteral("previews"), new ScrapePreviewProvider(share));
    m_Tooltip->engine()->addImageProvider(QStringLiteral("previews"), new ScrapePreviewProvider(nullptr));
}

BrevShareSelector::~BrevShareSelector()
{
    delete m_Tooltip;
}

QObject* BrevShareSelector::session() const
{
    return m_Session.data();
}

bool BrevShareSelector::loadDocument()
{
    // Unlike the tooltip, panel and notice, the selector does not load its document in the
    // constructor; the caller does it here and gets load's result.
    return load(QUrl(QString::fromLatin1(Document)));
}

QVariantList BrevShareSelector::displays() const
{
    QVariantList names;
    for (const BrevClient::Display& display : BrevClient::ScreenCapture::displays())
        names.append(display.name);
    return names;
}

QVariantList BrevShareSelector::displayIds() const
{
    QVariantList ids;
    // The ids are strings, in the same order as displays().
    for (const BrevClient::Display& display : BrevClient::ScreenCapture::displays())
        ids.append(QString::number(display.id));
    return ids;
}

void BrevShareSelector::showTooltip(QObject* previewTarget)
{
    // The aero flags are copied from the share each time the tooltip opens; without a share they
    // keep their last values.
    if (Vyx::Webcollab::WebcollabBase* share = shareOf(m_Session)) {
        m_Tooltip->setAeroSupported(share->isAeroSupported());
        m_Tooltip->setAeroEnabled(share->isAeroEnabled());
    }
    // Setting the target restarts the tooltip's hide timer, so the tooltip closes HideAfterMs
    // (5000 ms) after this.
    m_Tooltip->setPreviewTarget(previewTarget);
    m_Tooltip->placeBesideCursor();
    m_Tooltip->show();
}

void BrevShareSelector::hideTooltip()
{
    m_Tooltip->hide();
}

void BrevShareSelector::hoverStarted(QObject* previewTarget)
{
    // A new hover restarts the delay. The timeout reads m_Hovered, so only the source hovered last
    // gets a tooltip.
    m_Hovered = previewTarget;
    m_HoverTimer->start(HoverDelayMs);
}

void BrevShareSelector::hoverEnded()
{
    m_Hovered.clear();
    m_HoverTimer->stop();
    hideTooltip();
}

void BrevShareSelector::reEnableAero()
{
    m_Choice->reEnableAero();
}

void BrevShareSelector::accept(int display)
{
    m_Choice->startDisplay(display);
}

void BrevShareSelector::startChosen(QObject* scraper)
{
    m_Choice->start(scraper);
}

void BrevShareSelector::cancel()
{
    m_Choice->cancel();
}

void BrevShareSelector::closeEvent(QCloseEvent* event)
{
    // Called here as well because cancel does nothing once the selector has answered; closing
    // after a start still gives the composition back when the state allows.
    reEnableAero();
    cancel();
    View::closeEvent(event);
}

void BrevShareSelector::keyPressEvent(QKeyEvent* event)
{
    // Escape cancels without closing the window, and the event is consumed so that the base View
    // does not handle it.
    if (event->key() == Qt::Key_Escape) {
        cancel();
        event->accept();
        return;
    }
    View::keyPressEvent(event);
}

void BrevShareSelector::showEvent(QShowEvent* event)
{
    // The position is corrected before the base class handles the show.
    Utils::WindowGeometry::keepOnScreen(this, width(), height());
    View::showEvent(event);
}

ShareSelectorTooltip::ShareSelectorTooltip(Style* theme, QWidget* parent, ViewTimer* hideTimer)
    : View(theme, parent)
    , m_HideTimer(hideTimer ? hideTimer : new SingleShotViewTimer)
{
    setObjectName(QStringLiteral("ShareSelectorTooltip"));
    m_HideTimer->setParent(this);
    setResizeMode(QQuickWidget::SizeViewToRootObject);
    setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    CONNECT4(m_HideTimer, &ViewTimer::timeout, this, &QWidget::hide);
    context()->setContextProperty(QStringLiteral("rootWindow"), this);
    if (!load(QUrl(QString::fromLatin1(Document))))
        LOG_ERROR() << "ShareSelectorTooltip: the document did not load";
}

void ShareSelectorTooltip::setPreviewTarget(QObject* target)
{
    // The change signals fire only for a new target, but the hide timer restarts on every call.
    if (target != m_Target.data()) {
        m_Target = target;
        emit previewTargetChanged(target);
        emit imageUrlChanged();
    }
    m_HideTimer->start(HideAfterMs);
}

QString ShareSelectorTooltip::imageUrl() const
{
    const QString url = QStringLiteral("image://previews/%1/%2");
    if (auto* source = qobject_cast<BrevClient::ScrapingObject*>(m_Target.data()))
        return url.arg(source->isApplication() ? QStringLiteral("applications") : QStringLiteral("displays"))
            .arg(source->getScrapingTarget());
    if (auto* window = qobject_cast<BrevClient::WindowInformationObject*>(m_Target.data()))
        return url.arg(QStringLiteral("windows")).arg(window->getWindowId());
    return url;
}

void ShareSelectorTooltip::setAeroEnabled(bool on)
{
    if (on == m_AeroEnabled)
        return;
    m_AeroEnabled = on;
    emit aeroEnabledChanged();
}

// Example: in a 1920 x 1080 area at (0, 0), a 300 x 200 tooltip for a cursor at (1800, 100) does
// not fit to the right (1800 + 300 + 5 > 1920). It fits to the left, giving (1495, 100).
QPoint ShareSelectorTooltip::placement(const QPoint& cursor, const QSize& size, const QRect& area)
{
    const int px = cursor.x() - area.x();
    const int py = cursor.y() - area.y();
    const int w = size.width();
    const int h = size.height();
    int dx = 0;
    int extra = 0;
    // Right of the cursor with a 5 px gap if it fits; else left of it if a 5 px margin remains;
    // else against the area's left edge plus 5.
    if (px + w + 5 <= area.width()) {
        dx = 5;
    } else if (px - w - 5 >= 5) {
        dx = -(w + 5);
    } else {
        // Example: a 1900 px tooltip with the cursor at x 100 fits neither side, so it starts at x
        // 5. extra then moves it 5 px off the cursor vertically, so that it does not cover the
        // cursor.
        dx = 5 - px;
        extra = 5;
    }
    // Below the cursor if it fits in the area's height, else above it.
    const int dy = py + h + extra <= area.height() ? extra : -(h + extra);
    return cursor + QPoint(dx, dy);
}

void ShareSelectorTooltip::placeBesideCursor()
{
    const QPoint cursor = QCursor::pos();
    // Uses the screen under the cursor, else the primary screen; with neither, the tooltip stays
    // where it is.
    QScreen* screen = QGuiApplication::screenAt(cursor);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    move(placement(cursor, size(), screen->availableGeometry()));
}

ShareControlPanel::ShareControlPanel(Style* theme, Vyx::Controllers::CommunicationSession* session, QObject* texts,
                                     QWidget* parent)
    : View(theme, parent)
    , m_Session(session)
    , m_Texts(texts)
{
    setObjectName(QStringLiteral("ShareControlPanel"));
    // Closing deletes the panel, so the destructor, and with it the size save, runs on every
    // close.
    setAttribute(Qt::WA_DeleteOnClose);
    if (session)
        CONNECT4(session, &QObject::destroyed, this, &ShareControlPanel::sessionDeleted);
    if (auto* share = session ? qobject_cast<Vyx::Webcollab::WebcollabBase*>(session->getWebCollab()) : nullptr) {
        // Each state change bumps the serial, so the preview URL built from sharePreviewId changes
        // and the image is fetched again.
        CONNECT4(share, &Vyx::Webcollab::WebcollabBase::stateChanged, this, [this]() {
            ++m_PreviewSerial;
            emit sharePreviewIdChanged();
        });
    }
    setWindowFlags(windowFlags() | Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setWindowTitle(tr("Share Controls"));
    context()->setContextProperty(QStringLiteral("rootWindow"), this);
    context()->setContextProperty(QStringLiteral("panel"), this);
    // The engine takes the provider.
    engine()->addImageProvider(QStringLiteral("previews"),
                               new ScrapePreviewProvider(session ? session->getWebCollab() : nullptr));
    setResizeMode(QQuickWidget::SizeViewToRootObject);
    if (!load(QUrl(QString::fromLatin1(Document))))
        LOG_ERROR() << "ShareControlPanel: the document did not load: " << errorText();
    // Queued so it runs from the event loop after construction; by then the caller may have shown
    // the panel, which setAlwaysOnTop requires.
    QMetaObject::invokeMethod(this, &ShareControlPanel::setAlwaysOnTop, Qt::QueuedConnection);
}

ShareControlPanel::~ShareControlPanel()
{
    // Saved on every destruction, which with delete-on-close means every close.
    Vyx::Settings(Vyx::Settings::User).setValue(QString::fromLatin1(SizeKey), size());
}

QObject* ShareControlPanel::session() const
{
    return m_Session.data();
}

QString ShareControlPanel::sessionTitle() const
{
    QString title;
    // Empty without a session or texts. The method is invoked by name, so texts needs a
    // getFormCommunicationTitle taking a QObject* and returning a QString; a failed call leaves
    // the title empty.
    if (m_Session && m_Texts) {
        QObject* session = m_Session.data();
        QMetaObject::invokeMethod(m_Texts.data(), "getFormCommunicationTitle", Q_RETURN_ARG(QString, title),
                                  Q_ARG(QObject*, session));
    }
    return title;
}

QObject* ShareControlPanel::webcollab() const
{
    return m_Session ? m_Session->getWebCollab() : nullptr;
}

void ShareControlPanel::setPreviewEnabled(bool on)
{
    if (m_PreviewEnabled == on)
        return;
    m_PreviewEnabled = on;
    emit previewEnabledChanged();
}

QSize ShareControlPanel::getPreviousSize() const
{
    // A missing key gives an invalid QSize, which callers can test with isValid.
    return Vyx::Settings(Vyx::Settings::User).value(QString::fromLatin1(SizeKey)).toSize();
}

void ShareControlPanel::moveBy(int dx, int dy)
{
    move(pos() + QPoint(dx, dy));
}

void ShareControlPanel::resizeBy(int dx, int dy)
{
    // Goes through the document's resizeTo with the root's size plus the delta; with
    // SizeViewToRootObject the window then follows the root. Without a root nothing happens.
    if (QQuickItem* root = rootObject())
        QMetaObject::invokeMethod(root, "resizeTo", Q_ARG(QVariant, QVariant(int(root->width()) + dx)),
                                  Q_ARG(QVariant, QVariant(int(root->height()) + dy)));
}

void ShareControlPanel::setItemCursor(QQuickItem* object, int shape)
{
    if (!object) {
        qWarning("Invalid QGraphicsObject");
        return;
    }
    object->setCursor(QCursor(Qt::CursorShape(shape)));
}

void ShareControlPanel::ensurePanelFitsScreen(QSize newSize)
{
    // An invalid size is ignored.
    if (newSize.isValid())
        Utils::WindowGeometry::keepOnScreen(this, newSize.width(), newSize.height());
}

void ShareControlPanel::setAlwaysOnTop()
{
    // A panel that is not visible when the queued call runs is not made topmost.
    if (isVisible())
        Utils::setTopmost(winId(), true);
}

WebcollabSharingNotification::WebcollabSharingNotification(Style* theme, QWidget* parent)
    : View(theme, parent)
{
    setObjectName(QStringLiteral("WebcollabSharingNotification"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // A translucent background and a transparent clear color let only what the document paints
    // show.
    setAttribute(Qt::WA_TranslucentBackground);
    setClearColor(Qt::transparent);
    setResizeMode(QQuickWidget::SizeViewToRootObject);
    if (!load(QUrl(QString::fromLatin1(Document))))
        LOG_ERROR() << "WebcollabSharingNotification: the document did not load: " << errorText();
    // Closing deletes the notice (delete-on-close). The timer has this notice as its context, so
    // it does not fire if the notice is deleted first.
    QTimer::singleShot(LifetimeMs, Qt::PreciseTimer, this, &QWidget::close);
}

} // namespace QML
