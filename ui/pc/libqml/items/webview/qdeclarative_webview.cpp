/*
 * Provides a QML web view item built on QtWebKit. QDeclarativeWebView2 owns a QDeclarativeWebPage
 * and a GraphicsWebView child that paints the page and takes input; QDeclarativeWebSettings
 * exposes the page's QWebSettings to documents through generated getters and setters. A URL or
 * HTML set before componentComplete is held as pending and loaded only once the engine's network
 * access manager and optional persistent cookie jar are attached. Load status comes from the
 * page's load signals combined with the network reply error recorded for the current URL. The page
 * delegates every link: only http, https and mailto links go to the desktop, plugins run only for
 * qrc, about or empty URLs, and new windows come from a QML component.
 */
#include "qdeclarative_webview.h"

#include "graphics_webview.h"
#include "webkit_globals.h"
#include "webview_log.h"
#include "webview_plugin.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QDesktopServices>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QWebElement>
#include <QWebFrame>
#include <QWebHitTestResult>
#include <QWebSettings>

#include <climits>

namespace {

// File name for the persistent jar that the host creates when the engine's manager has none of
// that kind.
const char* const CookieFileName = "cookies.dat";

} // namespace

// --- QDeclarativeWebPage ---------------------------------------------------

QDeclarativeWebPage::QDeclarativeWebPage(QDeclarativeWebView2* parent)
    : QWebPage(parent)
{
    // Delegating all links means a clicked link does not navigate the page; it arrives at
    // linkClicked.
    setLinkDelegationPolicy(QWebPage::DelegateAllLinks);
    CONNECT4(this, &QWebPage::linkClicked, this, &QDeclarativeWebPage::linkClicked);
    QWebSettings* own = settings();
    own->setAttribute(QWebSettings::AcceleratedCompositingEnabled, false);
    // No page reads local files; the program's own pages come from its resources.
    own->setAttribute(QWebSettings::LocalContentCanAccessFileUrls, false);
    // A failed load stays a failure (no page of WebKit's own in its place).
    own->setAttribute(QWebSettings::ErrorPageEnabled, false);
}

QDeclarativeWebView2* QDeclarativeWebPage::webView() const
{
    return static_cast<QDeclarativeWebView2*>(parent());
}

// The match ignores case: "HTTPS" passes, "file" and "ftp" do not.
bool QDeclarativeWebPage::isOpenableScheme(const QString& scheme)
{
    const QString lower = scheme.toLower();
    return lower == QLatin1String("http") || lower == QLatin1String("https") || lower == QLatin1String("mailto");
}

bool QDeclarativeWebPage::isOwnContent(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    // An empty URL counts as own content, which covers setHtml with no base URL.
    return url.isEmpty() || scheme == QLatin1String("qrc") || scheme == QLatin1String("about");
}

void QDeclarativeWebPage::prepareFor(const QUrl& url)
{
    // Plugins are switched on for own content and off for anything else before each main-frame
    // load.
    settings()->setAttribute(QWebSettings::PluginsEnabled, isOwnContent(url));
}

void QDeclarativeWebPage::linkClicked(const QUrl& url)
{
    QUrl target = url;
    if (target.scheme().isEmpty())
        target = QUrl(QStringLiteral("http://") + url.toString());
    if (!target.isValid() || !isOpenableScheme(target.scheme())) {
        WEBVIEW_LOG(3, "QDeclarativeWebPage::linkClicked")
            << "A link is not opened: only http, https and mailto links go to the browser, not \""
            << target.scheme().left(32) << "\"";
        return;
    }
    if (!QDesktopServices::openUrl(target))
        WEBVIEW_LOG(3, "QDeclarativeWebPage::linkClicked")
            << "The desktop did not open a " << target.scheme() << " link";
}

bool QDeclarativeWebPage::event(QEvent* event)
{
    if (event->type() != QEvent::ContextMenu)
        return QWebPage::event(event);
    // Copy and Select All only, when they apply.
    const QPoint at = static_cast<QContextMenuEvent*>(event)->globalPos();
    QMenu menu;
    QAction* copy = action(QWebPage::Copy);
    if (copy && copy->isEnabled())
        menu.addAction(copy);
    QAction* all = action(QWebPage::SelectAll);
    if (all && all->isEnabled())
        menu.addAction(all);
    event->accept();
    if (!menu.actions().isEmpty())
        menu.exec(at);
    return true;
}

bool QDeclarativeWebPage::acceptNavigationRequest(QWebFrame* frame, const QNetworkRequest& request, NavigationType type)
{
    const bool accepted = QWebPage::acceptNavigationRequest(frame, request, type);
    // The plugin setting is changed only for accepted navigations. A subframe can turn plugins off
    // for foreign content but never turns them on.
    if (accepted && frame) {
        if (frame == mainFrame())
            prepareFor(request.url());
        else if (!isOwnContent(request.url()))
            settings()->setAttribute(QWebSettings::PluginsEnabled, false);
    }
    return accepted;
}

QWebPage* QDeclarativeWebPage::createWindow(WebWindowType type)
{
    QDeclarativeWebView2* view = webView()->createWindow(type);
    // A null page tells WebKit that no new window was opened.
    return view ? view->page() : nullptr;
}

QString QDeclarativeWebPage::chooseFile(QWebFrame* originatingFrame, const QString& oldFile)
{
    // No file dialog opens; the previous choice is returned.
    Q_UNUSED(originatingFrame)
    return oldFile;
}

void QDeclarativeWebPage::javaScriptAlert(QWebFrame* originatingFrame, const QString& msg)
{
    // Alerts do not open a dialog; they become the view's alert signal for the document to show.
    Q_UNUSED(originatingFrame)
    emit webView()->alert(msg);
}

bool QDeclarativeWebPage::javaScriptConfirm(QWebFrame* originatingFrame, const QString& msg)
{
    // Scripts always get false from confirm().
    Q_UNUSED(originatingFrame)
    Q_UNUSED(msg)
    return false;
}

bool QDeclarativeWebPage::javaScriptPrompt(QWebFrame* originatingFrame, const QString& msg, const QString& defaultValue,
                                           QString* result)
{
    // Prompts are refused: false is returned and result is left untouched.
    Q_UNUSED(originatingFrame)
    Q_UNUSED(msg)
    Q_UNUSED(defaultValue)
    Q_UNUSED(result)
    return false;
}

// --- QDeclarativeWebSettings -----------------------------------------------

QDeclarativeWebSettings::QDeclarativeWebSettings(QObject* parent)
    : QObject(parent)
{}

// Each macro use expands to a getter and a setter that forward to m_Settings, the settings object
// set through setSettings.
#define TAVO_WEB_FONT_FAMILY(getter, setter, which)                                                                    \
    QString QDeclarativeWebSettings::getter() const                                                                    \
    {                                                                                                                  \
        return m_Settings->fontFamily(QWebSettings::which);                                                            \
    }                                                                                                                  \
    void QDeclarativeWebSettings::setter(const QString& family)                                                        \
    {                                                                                                                  \
        m_Settings->setFontFamily(QWebSettings::which, family);                                                        \
    }
TAVO_WEB_FONT_FAMILY(standardFontFamily, setStandardFontFamily, StandardFont)
TAVO_WEB_FONT_FAMILY(fixedFontFamily, setFixedFontFamily, FixedFont)
TAVO_WEB_FONT_FAMILY(serifFontFamily, setSerifFontFamily, SerifFont)
TAVO_WEB_FONT_FAMILY(sansSerifFontFamily, setSansSerifFontFamily, SansSerifFont)
TAVO_WEB_FONT_FAMILY(cursiveFontFamily, setCursiveFontFamily, CursiveFont)
TAVO_WEB_FONT_FAMILY(fantasyFontFamily, setFantasyFontFamily, FantasyFont)
#undef TAVO_WEB_FONT_FAMILY

#define TAVO_WEB_FONT_SIZE(getter, setter, which)                                                                      \
    int QDeclarativeWebSettings::getter() const                                                                        \
    {                                                                                                                  \
        return m_Settings->fontSize(QWebSettings::which);                                                              \
    }                                                                                                                  \
    void QDeclarativeWebSettings::setter(int size)                                                                     \
    {                                                                                                                  \
        m_Settings->setFontSize(QWebSettings::which, size);                                                            \
    }
TAVO_WEB_FONT_SIZE(minimumFontSize, setMinimumFontSize, MinimumFontSize)
TAVO_WEB_FONT_SIZE(minimumLogicalFontSize, setMinimumLogicalFontSize, MinimumLogicalFontSize)
TAVO_WEB_FONT_SIZE(defaultFontSize, setDefaultFontSize, DefaultFontSize)
TAVO_WEB_FONT_SIZE(defaultFixedFontSize, setDefaultFixedFontSize, DefaultFixedFontSize)
#undef TAVO_WEB_FONT_SIZE

#define TAVO_WEB_ATTRIBUTE(getter, setter, which)                                                                      \
    bool QDeclarativeWebSettings::getter() const                                                                       \
    {                                                                                                                  \
        return m_Settings->testAttribute(QWebSettings::which);                                                         \
    }                                                                                                                  \
    void QDeclarativeWebSettings::setter(bool on)                                                                      \
    {                                                                                                                  \
        m_Settings->setAttribute(QWebSettings::which, on);                                                             \
    }
TAVO_WEB_ATTRIBUTE(autoLoadImages, setAutoLoadImages, AutoLoadImages)
TAVO_WEB_ATTRIBUTE(javascriptEnabled, setJavascriptEnabled, JavascriptEnabled)
TAVO_WEB_ATTRIBUTE(javaEnabled, setJavaEnabled, JavaEnabled)
TAVO_WEB_ATTRIBUTE(pluginsEnabled, setPluginsEnabled, PluginsEnabled)
TAVO_WEB_ATTRIBUTE(privateBrowsingEnabled, setPrivateBrowsingEnabled, PrivateBrowsingEnabled)
TAVO_WEB_ATTRIBUTE(javascriptCanOpenWindows, setJavascriptCanOpenWindows, JavascriptCanOpenWindows)
TAVO_WEB_ATTRIBUTE(javascriptCanAccessClipboard, setJavascriptCanAccessClipboard, JavascriptCanAccessClipboard)
TAVO_WEB_ATTRIBUTE(developerExtrasEnabled, setDeveloperExtrasEnabled, DeveloperExtrasEnabled)
TAVO_WEB_ATTRIBUTE(linksIncludedInFocusChain, setLinksIncludedInFocusChain, LinksIncludedInFocusChain)
TAVO_WEB_ATTRIBUTE(zoomTextOnly, setZoomTextOnly, ZoomTextOnly)
TAVO_WEB_ATTRIBUTE(printElementBackgrounds, setPrintElementBackgrounds, PrintElementBackgrounds)
TAVO_WEB_ATTRIBUTE(offlineStorageDatabaseEnabled, setOfflineStorageDatabaseEnabled, OfflineStorageDatabaseEnabled)
TAVO_WEB_ATTRIBUTE(offlineWebApplicationCacheEnabled, setOfflineWebApplicationCacheEnabled,
                   OfflineWebApplicationCacheEnabled)
TAVO_WEB_ATTRIBUTE(localStorageDatabaseEnabled, setLocalStorageDatabaseEnabled, LocalStorageEnabled)
TAVO_WEB_ATTRIBUTE(localContentCanAccessRemoteUrls, setLocalContentCanAccessRemoteUrls, LocalContentCanAccessRemoteUrls)
#undef TAVO_WEB_ATTRIBUTE

// --- QDeclarativeWebView2 --------------------------------------------------

QDeclarativeWebView2::QDeclarativeWebView2(QQuickItem* parent)
    : QQuickItem(parent)
    , m_Settings(new QDeclarativeWebSettings)
{
    // Persistent storage is switched on only when none of the four storage paths is set, so paths
    // chosen elsewhere are left alone.
    QML::WebView::prepareWebKit();
    if (QWebSettings::iconDatabasePath().isEmpty() && QWebSettings::globalSettings()->localStoragePath().isEmpty()
        && QWebSettings::offlineStoragePath().isEmpty() && QWebSettings::offlineWebApplicationCachePath().isEmpty())
        QWebSettings::enablePersistentStorage();

    setAcceptedMouseButtons(Qt::LeftButton);
    // The item paints nothing itself; the view's tiles paint, and clipping keeps them inside this
    // item.
    setFlag(ItemHasContents, false);
    setFlag(ItemIsFocusScope, true);
    setClip(true);

    // The view exists before the page so that setPage can attach the page to it at once.
    m_View = new GraphicsWebView(this);
    m_View->setFocus(true);

    m_Page = new QDeclarativeWebPage(this);
    m_View->setPage(m_Page);
    // The settings wrapper points at this page's own settings, not the global ones.
    m_Settings->setSettings(m_Page->settings());
    updatePreferredContentsSize();
    QWebFrame* frame = m_Page->mainFrame();
    // Scrollbars are off because the surface grows to the contents size and documents move it
    // instead.
    frame->setScrollBarPolicy(Qt::Horizontal, Qt::ScrollBarAlwaysOff);
    frame->setScrollBarPolicy(Qt::Vertical, Qt::ScrollBarAlwaysOff);
    CONNECT4(frame, &QWebFrame::urlChanged, this, &QDeclarativeWebView2::pageUrlChanged);
    CONNECT4(frame, &QWebFrame::titleChanged, this, &QDeclarativeWebView2::titleChanged);
    CONNECT4(frame, &QWebFrame::iconChanged, this, &QDeclarativeWebView2::iconChanged);
    CONNECT4(frame, &QWebFrame::initialLayoutCompleted, this, &QDeclarativeWebView2::initialLayout);
    CONNECT4(frame, &QWebFrame::contentsSizeChanged, this, &QDeclarativeWebView2::contentsSizeChanged);
    CONNECT4(m_Page, &QWebPage::loadStarted, this, &QDeclarativeWebView2::doLoadStarted);
    CONNECT4(m_Page, &QWebPage::loadProgress, this, &QDeclarativeWebView2::doLoadProgress);
    CONNECT4(m_Page, &QWebPage::loadFinished, this, &QDeclarativeWebView2::doLoadFinished);
    CONNECT4(m_Page, &QWebPage::statusBarMessage, this, &QDeclarativeWebView2::setStatusText);
    CONNECT4(frame, &QWebFrame::javaScriptWindowObjectCleared, this, &QDeclarativeWebView2::windowObjectCleared);
    m_Page->settings()->setAttribute(QWebSettings::TiledBackingStoreEnabled, true);

    // A preferred size still at 0 takes the default 800x600 for later size updates.
    if (m_PreferredWidth == 0)
        m_PreferredWidth = GraphicsWebView::defaultPreferredSize().width();
    if (m_PreferredHeight == 0)
        m_PreferredHeight = GraphicsWebView::defaultPreferredSize().height();

    // Any change in the view's geometry resizes this item's implicit size.
    CONNECT4(m_View, qOverload<>(&GraphicsWebView::geometryChanged), this,
             &QDeclarativeWebView2::updateDeclarativeWebViewSize);
    CONNECT4(m_View, &QQuickItem::scaleChanged, this, &QDeclarativeWebView2::contentsScaleChanged);
    CONNECT4(m_View, &GraphicsWebView::doubleClick, this, &QDeclarativeWebView2::doubleClick);
    CONNECT4(m_View, &GraphicsWebView::wheel, this, &QDeclarativeWebView2::wheel);
    CONNECT4(m_View, &GraphicsWebView::mouseMoved, this, &QDeclarativeWebView2::mouseMoved);
    CONNECT4(m_View, &GraphicsWebView::mousePressed, this, &QDeclarativeWebView2::mousePressed);
    CONNECT4(m_View, &GraphicsWebView::mouseReleased, this, &QDeclarativeWebView2::mouseReleased);
}

QDeclarativeWebView2::~QDeclarativeWebView2()
{
    // A jar that never reached a network access manager belongs to no one else.
    if (m_CookieJar && !m_CookieJar->parent())
        delete m_CookieJar.data();
}

QDeclarativeWebViewAttached* QDeclarativeWebView2::qmlAttachedProperties(QObject* object)
{
    return new QDeclarativeWebViewAttached(object);
}

bool QDeclarativeWebView2::dontDelegate() const
{
    // Links are delegated unless the policy is DontDelegateLinks.
    return m_Page->linkDelegationPolicy() == QWebPage::DontDelegateLinks;
}

void QDeclarativeWebView2::setDontDelegate(bool dontDelegate)
{
    // Only true changes the policy; passing false leaves it unchanged.
    if (dontDelegate)
        m_Page->setLinkDelegationPolicy(QWebPage::DontDelegateLinks);
}

QString QDeclarativeWebView2::title() const
{
    return m_Page->mainFrame()->title();
}

QPixmap QDeclarativeWebView2::icon() const
{
    // The frame's icon is rendered as a 256x256 pixmap.
    return m_Page->mainFrame()->icon().pixmap(QSize(256, 256), QIcon::Normal, QIcon::Off);
}

QString QDeclarativeWebView2::html() const
{
    return m_Page->mainFrame()->toHtml();
}

void QDeclarativeWebView2::setHtml(const QString& html)
{
    setHtmlWithBase(html, QUrl());
}

void QDeclarativeWebView2::setHtmlWithBase(const QString& html, const QUrl& baseUrl)
{
    updatePreferredContentsSize();
    // Before component completion the HTML is only stored; componentComplete loads it later.
    // htmlChanged is emitted either way.
    if (isComponentComplete()) {
        m_Page->prepareFor(baseUrl);
        m_Page->mainFrame()->setHtml(html, baseUrl);
    } else {
        m_Pending = PendingHtml;
        m_PendingHtml = html;
    }
    emit htmlChanged();
}

int QDeclarativeWebView2::pressGrabTime() const
{
    return m_View->pressTime();
}

void QDeclarativeWebView2::setPressGrabTime(int ms)
{
    // Setting an equal value emits no signal.
    if (m_View->pressTime() == ms)
        return;
    m_View->setPressTime(ms);
    emit pressGrabTimeChanged();
}

void QDeclarativeWebView2::setPreferredWidth(int width)
{
    if (m_PreferredWidth == width)
        return;
    m_PreferredWidth = width;
    updatePreferredContentsSize();
    emit preferredWidthChanged();
}

void QDeclarativeWebView2::setPreferredHeight(int height)
{
    if (m_PreferredHeight == height)
        return;
    m_PreferredHeight = height;
    updatePreferredContentsSize();
    emit preferredHeightChanged();
}

void QDeclarativeWebView2::setUrl(const QUrl& url)
{
    // The same URL again does nothing, unless the last load failed.
    if (url == m_Url && m_LastError == 0 && m_Status != Error)
        return;
    // Before completion the URL is only stored as pending; m_Url and urlChanged wait until
    // componentComplete calls setUrl again.
    if (!isComponentComplete()) {
        m_Pending = PendingUrl;
        m_PendingUrl = url;
        return;
    }
    m_Url = url;
    updatePreferredContentsSize();
    // An empty URL loads about:blank, while m_Url stays empty; pageUrlChanged maps about:blank
    // back to an empty URL.
    const QUrl target = url.isEmpty() ? QUrl(QStringLiteral("about:blank")) : url;
    m_Page->prepareFor(target);
    m_Page->mainFrame()->load(target);
    emit urlChanged();
}

QAction* QDeclarativeWebView2::reloadAction() const
{
    return m_Page->action(QWebPage::Reload);
}

QAction* QDeclarativeWebView2::backAction() const
{
    return m_Page->action(QWebPage::Back);
}

QAction* QDeclarativeWebView2::forwardAction() const
{
    return m_Page->action(QWebPage::Forward);
}

QAction* QDeclarativeWebView2::stopAction() const
{
    return m_Page->action(QWebPage::Stop);
}

QAction* QDeclarativeWebView2::copyAction() const
{
    return m_Page->action(QWebPage::Copy);
}

QAction* QDeclarativeWebView2::selectAllAction() const
{
    return m_Page->action(QWebPage::SelectAll);
}

QDeclarativeWebSettings* QDeclarativeWebView2::settingsObject() const
{
    // The wrapper is re-pointed at the page's settings on every read.
    m_Settings->setSettings(m_Page->settings());
    return m_Settings.get();
}

QQmlListProperty<QObject> QDeclarativeWebView2::javaScriptWindowObjects()
{
    // The list supports append, count and at; there is no clear function.
    return QQmlListProperty<QObject>(this, nullptr, &QDeclarativeWebView2::appendWindowObject,
                                     &QDeclarativeWebView2::windowObjectCount, &QDeclarativeWebView2::windowObjectAt,
                                     nullptr);
}

void QDeclarativeWebView2::appendWindowObject(QQmlListProperty<QObject>* list, QObject* object)
{
    auto* self = static_cast<QDeclarativeWebView2*>(list->object);
    self->m_WindowObjects.append(object);
    self->publishWindowObjects();
}

int QDeclarativeWebView2::windowObjectCount(QQmlListProperty<QObject>* list)
{
    return static_cast<QDeclarativeWebView2*>(list->object)->m_WindowObjects.size();
}

QObject* QDeclarativeWebView2::windowObjectAt(QQmlListProperty<QObject>* list, int index)
{
    // value() returns null for an index out of range.
    return static_cast<QDeclarativeWebView2*>(list->object)->m_WindowObjects.value(index);
}

// Only the objects the document names (WebView2.windowObjectName) reach the
// page's scripts.
void QDeclarativeWebView2::publishWindowObjects()
{
    // Publishing waits for completion; it runs again from componentComplete and on every
    // windowObjectCleared, since each new script context starts without the objects.
    if (!isComponentComplete() || !m_Page)
        return;
    for (const QPointer<QObject>& object : qAsConst(m_WindowObjects)) {
        if (!object)
            continue;
        auto* attached = qobject_cast<QDeclarativeWebViewAttached*>(
            qmlAttachedPropertiesObject<QDeclarativeWebView2>(object.data(), false));
        if (attached && !attached->windowObjectName().isEmpty()) {
            // Objects without a windowObjectName are skipped, as are entries whose object is
            // already gone.
            m_Page->mainFrame()->addToJavaScriptWindowObject(attached->windowObjectName(), object.data(),
                                                             QWebFrame::QtOwnership);
            // The filter lets eventFilter see deferred deletes of published objects.
            object->installEventFilter(this);
        }
    }
}

bool QDeclarativeWebView2::eventFilter(QObject* watched, QEvent* event)
{
    // A deleteLater on an object in the list is swallowed and logged, so the object stays alive
    // for the page's scripts.
    if (event->type() == QEvent::DeferredDelete && m_WindowObjects.contains(watched)) {
        auto* attached = qobject_cast<QDeclarativeWebViewAttached*>(
            qmlAttachedPropertiesObject<QDeclarativeWebView2>(watched, false));
        WEBVIEW_LOG(3, "QDeclarativeWebView2::eventFilter")
            << "A deletion of the object published to pages as \""
            << (attached ? attached->windowObjectName() : QString()) << "\" is refused";
        return true;
    }
    return QQuickItem::eventFilter(watched, event);
}

void QDeclarativeWebView2::setNewWindowComponent(QQmlComponent* component)
{
    if (component == m_NewWindowComponent)
        return;
    m_NewWindowComponent = component;
    emit newWindowComponentChanged();
}

void QDeclarativeWebView2::setNewWindowParent(QQuickItem* parent)
{
    if (parent == m_NewWindowParent)
        return;
    // Windows already made under the old parent move to the new one; if either parent is null,
    // they stay where they are.
    if (m_NewWindowParent && parent) {
        const QList<QQuickItem*> children = m_NewWindowParent->childItems();
        for (QQuickItem* child : children)
            child->setParentItem(parent);
    }
    m_NewWindowParent = parent;
    emit newWindowParentChanged();
}

void QDeclarativeWebView2::setRenderingEnabled(bool enabled)
{
    if (enabled == m_RenderingEnabled)
        return;
    m_RenderingEnabled = enabled;
    emit renderingEnabledChanged();
    // Disabling rendering freezes the view, so its tiles keep their last picture.
    m_View->setFrozen(!enabled);
}

QSize QDeclarativeWebView2::contentsSize() const
{
    const QSize size = m_Page->mainFrame()->contentsSize();
    const qreal scale = m_View->scale();
    // The contents size is given in scaled pixels: 1000x2000 at scale 0.5 gives 500x1000.
    return QSize(qRound(size.width() * scale), qRound(size.height() * scale));
}

qreal QDeclarativeWebView2::contentsScale() const
{
    return m_View->scale();
}

void QDeclarativeWebView2::setContentsScale(qreal scale)
{
    if (scale == m_View->scale())
        return;
    m_View->setScale(scale); // emits contentsScaleChanged through the view
    updateDeclarativeWebViewSize();
}

QColor QDeclarativeWebView2::backgroundColor() const
{
    return m_View->palette().color(QPalette::Base);
}

void QDeclarativeWebView2::setBackgroundColor(const QColor& color)
{
    // Colours are compared against the palette's Base brush, which is where this colour is stored.
    if (color == backgroundColor())
        return;
    QPalette palette = m_View->palette();
    palette.setBrush(QPalette::Base, QBrush(color));
    m_View->setPalette(palette);
    emit backgroundColorChanged();
}

void QDeclarativeWebView2::setCookieJar(bool use)
{
    // A jar is set up only on the first call with true; every other call is logged. m_UseCookieJar
    // still takes the passed value in both branches.
    if (m_CookieJar || m_UseCookieJar || !use) {
        WEBVIEW_LOG(4, "QDeclarativeWebView2::setCookieJar")
            << "Invalid conditions: m_CookieJar=" << static_cast<const void*>(m_CookieJar.data())
            << ", m_useCookieJar=" << m_UseCookieJar << ", useCookieJar=" << use;
    } else {
        QQmlEngine* engine = qmlEngine(this);
        QNetworkAccessManager* manager = engine ? engine->networkAccessManager() : nullptr;
        // Web views of one engine share its jar.
        if (manager && manager->cookieJar() && manager->cookieJar()->inherits("Vyx::Utils::PermanentCookieJar"))
            m_CookieJar = manager->cookieJar();
        if (!m_CookieJar && QML::WebView::host())
            m_CookieJar = QML::WebView::host()->createPermanentCookieJar(QString::fromLatin1(CookieFileName), nullptr);
    }
    m_UseCookieJar = use;
}

QVariant QDeclarativeWebView2::evaluateJavaScript(const QString& script)
{
    return m_Page->mainFrame()->evaluateJavaScript(script);
}

void QDeclarativeWebView2::componentComplete()
{
    QQuickItem::componentComplete();
    QQmlEngine* engine = qmlEngine(this);
    // The page uses the engine's network access manager; the jar is installed on it only when
    // requested and different.
    if (QNetworkAccessManager* manager = engine ? engine->networkAccessManager() : nullptr) {
        m_Page->setNetworkAccessManager(manager);
        if (m_UseCookieJar && m_CookieJar && manager->cookieJar() != m_CookieJar)
            manager->setCookieJar(m_CookieJar);
        // A unique connection ensures that repeated completion does not deliver each reply twice.
        CONNECT5(manager, &QNetworkAccessManager::finished, this, &QDeclarativeWebView2::onFinished,
                 Qt::UniqueConnection);
    }
    // Pending work is replayed now that the component is complete, so setUrl loads instead of
    // storing.
    switch (m_Pending) {
    case PendingUrl: setUrl(m_PendingUrl); break;
    case PendingHtml: setHtmlWithBase(m_PendingHtml, m_PendingUrl); break;
    case NoPending: break;
    }
    m_Pending = NoPending;
    m_PendingUrl = QUrl();
    m_PendingHtml.clear();
    publishWindowObjects();
}

// --- Loading state -----------------------------------------------------------

void QDeclarativeWebView2::doLoadStarted()
{
    // A load with an empty m_Url, such as setHtml, does not switch the status to Loading, but
    // loadStarted is still emitted.
    if (!m_Url.isEmpty()) {
        m_LastError = 0;
        m_Status = Loading;
        emit statusChanged(m_Status);
    }
    emit loadStarted();
}

void QDeclarativeWebView2::doLoadProgress(int p)
{
    // Progress 42 becomes 0.42; an unchanged value emits nothing.
    const qreal progress = p / 100.0;
    if (progress == m_Progress)
        return;
    m_Progress = progress;
    emit progressChanged();
}

void QDeclarativeWebView2::onFinished(QNetworkReply* reply)
{
    // Only the reply for the current URL is recorded. For example, a 404 reply lets WebKit report
    // ok, but the recorded error still leads doLoadFinished to report a failure.
    if (reply && reply->request().url() == m_Url)
        m_LastError = reply->error();
}

void QDeclarativeWebView2::doLoadFinished(bool ok)
{
    if (ok && m_LastError == 0) {
        m_Status = m_Url.isEmpty() ? Null : Ready;
        emit loadFinished();
    } else {
        // A load WebKit reports as ok but with a network error ends as Ready and emits loadFailed;
        // a load that is not ok ends as Error.
        m_Status = ok ? Ready : Error;
        emit loadFailed();
    }
    emit statusChanged(m_Status);
}

void QDeclarativeWebView2::pageUrlChanged()
{
    updatePreferredContentsSize();
    const QUrl frameUrl = m_Page->mainFrame()->url();
    const QUrl blank(QStringLiteral("about:blank"));
    // m_Url follows the frame when the frame moves away from blank or to any other non-empty URL;
    // about:blank is reported as an empty URL.
    if ((m_Url.isEmpty() && frameUrl != blank) || (m_Url != frameUrl && !frameUrl.isEmpty())) {
        m_Url = frameUrl == blank ? QUrl() : frameUrl;
        emit urlChanged();
    }
}

void QDeclarativeWebView2::setStatusText(const QString& text)
{
    m_StatusText = text;
    emit statusTextChanged();
}

void QDeclarativeWebView2::windowObjectCleared()
{
    publishWindowObjects();
}

void QDeclarativeWebView2::initialLayout() {}

// --- Sizes -------------------------------------------------------------------

void QDeclarativeWebView2::updatePreferredContentsSize()
{
    if (!m_Page)
        return;
    // A positive preferred size wins; otherwise the item's own size is used, truncated to int.
    const int w = m_PreferredWidth > 0 ? m_PreferredWidth : int(width());
    const int h = m_PreferredHeight > 0 ? m_PreferredHeight : int(height());
    m_Page->setPreferredContentsSize(QSize(w, h));
}

void QDeclarativeWebView2::geometryChanged(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    // Only a width or height change is handled, and only dimensions set explicitly on the item
    // replace the page's preferred contents size.
    if (m_Page
        && (!qFuzzyCompare(newGeometry.width(), oldGeometry.width())
            || !qFuzzyCompare(newGeometry.height(), oldGeometry.height()))) {
        QSize size = m_Page->preferredContentsSize();
        if (widthValid())
            size.setWidth(int(width()));
        if (heightValid())
            size.setHeight(int(height()));
        if (size != m_Page->preferredContentsSize())
            m_Page->setPreferredContentsSize(size);
    }
    QQuickItem::geometryChanged(newGeometry, oldGeometry);
}

void QDeclarativeWebView2::updateDeclarativeWebViewSize()
{
    const qreal scale = m_View->scale();
    // An 800x3000 surface at scale 0.5 gives an implicit size of 400x1500.
    setImplicitSize(m_View->width() * scale, m_View->height() * scale);
}

// --- Zoom, new windows, menu ---------------------------------------------------

bool QDeclarativeWebView2::heuristicZoom(int clickX, int clickY, qreal maxzoom)
{
    const qreal current = contentsScale();
    // maxzoom is measured against this item's own scale, so zooming stops once the contents scale
    // reaches maxzoom / scale().
    if (current >= maxzoom / scale())
        return false;

    // The largest block around the point that still fits the zoomed view.
    int maxWidth = int(m_PreferredWidth / maxzoom);
    int maxHeight = int(m_PreferredHeight / maxzoom);
    // A preferred size of 0 or less puts no limit on the block size.
    if (maxWidth <= 0)
        maxWidth = INT_MAX;
    if (maxHeight <= 0)
        maxHeight = INT_MAX;
    const QWebHitTestResult hit = m_Page->mainFrame()->hitTestContent(QPoint(clickX, clickY));
    QRect area = hit.boundingRect();
    QWebElement element = hit.enclosingBlockElement();
    // The loop climbs enclosing blocks while they still fit and stops before the root element.
    while (!element.parent().isNull() && element.geometry().width() <= maxWidth
           && element.geometry().height() <= maxHeight) {
        area = element.geometry();
        element = element.parent();
    }

    // Example: preferred size 800x600 and area (100,50) 400x200 give min(2, 3) = 2. At current
    // scale 1, 2 / 1 > 1.2, so zoomTo(2, 600, 300) is emitted, 600 and 300 being the centre of the
    // zoomed area.
    qreal zoom = qMin(qreal(m_PreferredWidth) / area.width(), qreal(m_PreferredHeight) / area.height());
    if (zoom > maxzoom / scale())
        zoom = maxzoom / scale();
    // Zooms of 20% or less over the current scale are not worth doing and return false.
    if (zoom / current > 1.2) {
        const QRectF zoomed(area.left() * zoom, area.top() * zoom, area.width() * zoom, area.height() * zoom);
        emit zoomTo(zoom, int(zoomed.x() + zoomed.width() / 2), int(zoomed.y() + zoomed.height() / 2));
        return true;
    }
    return false;
}

QDeclarativeWebView2* QDeclarativeWebView2::createWindow(QWebPage::WebWindowType type)
{
    // Only browser windows are made; any other window type gets null.
    if (type != QWebPage::WebBrowserWindow)
        return nullptr; // modal dialogs are not offered
    if (!m_NewWindowComponent && m_NewWindowParent) {
        qWarning("WebView::newWindowComponent not set - WebView::newWindowParent ignored");
        return nullptr;
    }
    if (m_NewWindowComponent && !m_NewWindowParent) {
        qWarning("WebView::newWindowParent not set - WebView::newWindowComponent ignored");
        return nullptr;
    }
    // Both the component and the parent are needed; when only one is set, a warning was already
    // given above.
    if (!m_NewWindowComponent || !m_NewWindowParent)
        return nullptr;

    // The new object's context is a child of this item's context. It is deleted if creation fails
    // and otherwise owned by the object made.
    auto* windowContext = new QQmlContext(qmlContext(this));
    QObject* made = m_NewWindowComponent->create(windowContext);
    if (!made) {
        delete windowContext;
        return nullptr;
    }
    windowContext->setParent(made);
    auto* item = qobject_cast<QQuickItem*>(made);
    // The component must create an item containing a QDeclarativeWebView2 among its descendants;
    // otherwise the object is deleted.
    QDeclarativeWebView2* view = item ? item->findChild<QDeclarativeWebView2*>() : nullptr;
    if (!view) {
        delete made;
        return nullptr;
    }
    // The new window gets both its QObject owner and its visual parent.
    made->setParent(m_NewWindowParent);
    item->setParentItem(m_NewWindowParent);
    return view;
}

void QDeclarativeWebView2::refresh()
{
    const QUrl url = m_Url;
    // Clearing m_Url first keeps setUrl from skipping the same URL.
    m_Url = QUrl();
    setUrl(url);
}

void QDeclarativeWebView2::showMenu()
{
    // The menu has no parent and deletes itself once hidden; popup does not block.
    auto* menu = new QMenu;
    QAction* refreshAction = menu->addAction(tr("Refresh"));
    CONNECT4(refreshAction, &QAction::triggered, this, &QDeclarativeWebView2::refresh);
    CONNECT4(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
    menu->popup(QCursor::pos());
}
