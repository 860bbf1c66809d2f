/*
 * Declares a Qt Quick item that hosts a QWebPage subclass, along with a settings object and an
 * attached-property object for objects published to the page's JavaScript. The page and the item
 * point at each other: the item holds m_Page and m_View, and the friend declaration lets the page
 * reach the item's private members and slots. The item owns its settings wrapper through a
 * unique_ptr, and setSettings points that wrapper at a QWebSettings it does not own. Objects
 * appended to javaScriptWindowObjects are kept as guarded pointers in m_WindowObjects, and their
 * attached windowObjectName is declared next to them here. Most page state is exposed to QML as
 * properties with change signals, and page commands are exposed as constant QAction properties.
 */
#pragma once

// The web view item of QML documents, `WebView2` of "Kavrel" 1.0: a WebKit
// page (QWebPage) shown in a Qt Quick item. Beside hosting the page it keeps
// cookies across runs, counts a page the server answered with an error as
// failed, reloads an unchanged URL after a failure, hands link clicks to the
// desktop's browser (http, https and mailto only), offers only Copy and
// Select All on the page's context menu, and signals mouse actions for the
// documents' own scrolling.
//
// Built into the web view library; documents can use it once the program has
// called QML::ensureWebViewTypes().

#include "webview_plugin.h"

#include <QAction>
#include <QColor>
#include <QPixmap>
#include <QPointer>
#include <QQmlListProperty>
#include <QQuickItem>
#include <QSize>
#include <QUrl>
#include <QVariant>
#include <QWebPage>
#include <QtQml>

#include <memory>

// Every one of these types is used in this header only through pointers or QPointer, so a forward
// declaration is enough and the heavier headers stay out of every file that includes this one.
class GraphicsWebView;
class QDeclarativeWebView2;
class QNetworkCookieJar;
class QNetworkReply;
class QQmlComponent;
class QWebSettings;

// The page of the web view item.
class QDeclarativeWebPage : public QWebPage
{
    Q_OBJECT

public:
    // The parent is typed as the item rather than as a plain QObject, so the page's code can reach
    // the item's private state, which the friend declaration in QDeclarativeWebView2 permits.
    explicit QDeclarativeWebPage(QDeclarativeWebView2* parent);

    bool event(QEvent* event) override;

    // The schemes that link delegation hands to the desktop; every other
    // link is refused and logged.
    static bool isOpenableScheme(const QString& scheme);
    // Whether a URL is the program's own content (its resources, or HTML it
    // sets itself), for which plug-ins stay on.
    static bool isOwnContent(const QUrl& url);
    // Switches plug-ins on or off for what the page is about to show.
    void prepareFor(const QUrl& url);

protected slots:
    void linkClicked(const QUrl& url);

protected:
    // The item declares its own createWindow, which returns an item rather than a page, and the
    // properties newWindowComponent and newWindowParent, which documents set to shape new windows.
    QWebPage* createWindow(WebWindowType type) override;
    bool acceptNavigationRequest(QWebFrame* frame, const QNetworkRequest& request, NavigationType type) override;
    QString chooseFile(QWebFrame* originatingFrame, const QString& oldFile) override;
    void javaScriptAlert(QWebFrame* originatingFrame, const QString& msg) override;
    bool javaScriptConfirm(QWebFrame* originatingFrame, const QString& msg) override;
    bool javaScriptPrompt(QWebFrame* originatingFrame, const QString& msg, const QString& defaultValue,
                          QString* result) override;

private:
    QDeclarativeWebView2* webView() const;
};

// The `settings` object: the page's QWebSettings by name.
class QDeclarativeWebSettings : public QObject
{
    Q_OBJECT

    Q_PROPERTY(QString standardFontFamily READ standardFontFamily WRITE setStandardFontFamily)
    Q_PROPERTY(QString fixedFontFamily READ fixedFontFamily WRITE setFixedFontFamily)
    Q_PROPERTY(QString serifFontFamily READ serifFontFamily WRITE setSerifFontFamily)
    Q_PROPERTY(QString sansSerifFontFamily READ sansSerifFontFamily WRITE setSansSerifFontFamily)
    Q_PROPERTY(QString cursiveFontFamily READ cursiveFontFamily WRITE setCursiveFontFamily)
    Q_PROPERTY(QString fantasyFontFamily READ fantasyFontFamily WRITE setFantasyFontFamily)

    Q_PROPERTY(int minimumFontSize READ minimumFontSize WRITE setMinimumFontSize)
    Q_PROPERTY(int minimumLogicalFontSize READ minimumLogicalFontSize WRITE setMinimumLogicalFontSize)
    Q_PROPERTY(int defaultFontSize READ defaultFontSize WRITE setDefaultFontSize)
    Q_PROPERTY(int defaultFixedFontSize READ defaultFixedFontSize WRITE setDefaultFixedFontSize)

    Q_PROPERTY(bool autoLoadImages READ autoLoadImages WRITE setAutoLoadImages)
    Q_PROPERTY(bool javascriptEnabled READ javascriptEnabled WRITE setJavascriptEnabled)
    Q_PROPERTY(bool javaEnabled READ javaEnabled WRITE setJavaEnabled)
    Q_PROPERTY(bool pluginsEnabled READ pluginsEnabled WRITE setPluginsEnabled)
    Q_PROPERTY(bool privateBrowsingEnabled READ privateBrowsingEnabled WRITE setPrivateBrowsingEnabled)
    Q_PROPERTY(bool javascriptCanOpenWindows READ javascriptCanOpenWindows WRITE setJavascriptCanOpenWindows)
    Q_PROPERTY(
        bool javascriptCanAccessClipboard READ javascriptCanAccessClipboard WRITE setJavascriptCanAccessClipboard)
    Q_PROPERTY(bool developerExtrasEnabled READ developerExtrasEnabled WRITE setDeveloperExtrasEnabled)
    Q_PROPERTY(bool linksIncludedInFocusChain READ linksIncludedInFocusChain WRITE setLinksIncludedInFocusChain)
    Q_PROPERTY(bool zoomTextOnly READ zoomTextOnly WRITE setZoomTextOnly)
    Q_PROPERTY(bool printElementBackgrounds READ printElementBackgrounds WRITE setPrintElementBackgrounds)
    Q_PROPERTY(
        bool offlineStorageDatabaseEnabled READ offlineStorageDatabaseEnabled WRITE setOfflineStorageDatabaseEnabled)
    Q_PROPERTY(bool offlineWebApplicationCacheEnabled READ offlineWebApplicationCacheEnabled WRITE
                   setOfflineWebApplicationCacheEnabled)
    Q_PROPERTY(bool localStorageDatabaseEnabled READ localStorageDatabaseEnabled WRITE setLocalStorageDatabaseEnabled)
    Q_PROPERTY(bool localContentCanAccessRemoteUrls READ localContentCanAccessRemoteUrls WRITE
                   setLocalContentCanAccessRemoteUrls)

public:
    explicit QDeclarativeWebSettings(QObject* parent = nullptr);

    // Stores the pointer only; it does not take ownership. m_Settings stays null until this is
    // called, and every getter and setter declared below works on whatever QWebSettings is stored
    // here.
    void setSettings(QWebSettings* settings) { m_Settings = settings; }

// Each macro expands to one getter and setter declaration pair that matches a Q_PROPERTY above.
// The #undef right after each group keeps these short macro names from leaking into files that
// include this header.
#define TAVO_WEB_FONT_FAMILY(getter, setter)                                                                           \
    QString getter() const;                                                                                            \
    void setter(const QString& family);
    TAVO_WEB_FONT_FAMILY(standardFontFamily, setStandardFontFamily)
    TAVO_WEB_FONT_FAMILY(fixedFontFamily, setFixedFontFamily)
    TAVO_WEB_FONT_FAMILY(serifFontFamily, setSerifFontFamily)
    TAVO_WEB_FONT_FAMILY(sansSerifFontFamily, setSansSerifFontFamily)
    TAVO_WEB_FONT_FAMILY(cursiveFontFamily, setCursiveFontFamily)
    TAVO_WEB_FONT_FAMILY(fantasyFontFamily, setFantasyFontFamily)
#undef TAVO_WEB_FONT_FAMILY

#define TAVO_WEB_FONT_SIZE(getter, setter)                                                                             \
    int getter() const;                                                                                                \
    void setter(int size);
    TAVO_WEB_FONT_SIZE(minimumFontSize, setMinimumFontSize)
    TAVO_WEB_FONT_SIZE(minimumLogicalFontSize, setMinimumLogicalFontSize)
    TAVO_WEB_FONT_SIZE(defaultFontSize, setDefaultFontSize)
    TAVO_WEB_FONT_SIZE(defaultFixedFontSize, setDefaultFixedFontSize)
#undef TAVO_WEB_FONT_SIZE

#define TAVO_WEB_ATTRIBUTE(getter, setter)                                                                             \
    bool getter() const;                                                                                               \
    void setter(bool on);
    TAVO_WEB_ATTRIBUTE(autoLoadImages, setAutoLoadImages)
    TAVO_WEB_ATTRIBUTE(javascriptEnabled, setJavascriptEnabled)
    TAVO_WEB_ATTRIBUTE(javaEnabled, setJavaEnabled)
    TAVO_WEB_ATTRIBUTE(pluginsEnabled, setPluginsEnabled)
    TAVO_WEB_ATTRIBUTE(privateBrowsingEnabled, setPrivateBrowsingEnabled)
    TAVO_WEB_ATTRIBUTE(javascriptCanOpenWindows, setJavascriptCanOpenWindows)
    TAVO_WEB_ATTRIBUTE(javascriptCanAccessClipboard, setJavascriptCanAccessClipboard)
    TAVO_WEB_ATTRIBUTE(developerExtrasEnabled, setDeveloperExtrasEnabled)
    TAVO_WEB_ATTRIBUTE(linksIncludedInFocusChain, setLinksIncludedInFocusChain)
    TAVO_WEB_ATTRIBUTE(zoomTextOnly, setZoomTextOnly)
    TAVO_WEB_ATTRIBUTE(printElementBackgrounds, setPrintElementBackgrounds)
    TAVO_WEB_ATTRIBUTE(offlineStorageDatabaseEnabled, setOfflineStorageDatabaseEnabled)
    TAVO_WEB_ATTRIBUTE(offlineWebApplicationCacheEnabled, setOfflineWebApplicationCacheEnabled)
    TAVO_WEB_ATTRIBUTE(localStorageDatabaseEnabled, setLocalStorageDatabaseEnabled)
    TAVO_WEB_ATTRIBUTE(localContentCanAccessRemoteUrls, setLocalContentCanAccessRemoteUrls)
#undef TAVO_WEB_ATTRIBUTE

private:
    // Not owned: no destructor is declared, so the implicit one leaves the QWebSettings alone.
    // That QWebSettings must therefore outlive this object for as long as properties are read or
    // written.
    QWebSettings* m_Settings = nullptr;
};

// The attached property of objects published to the page's JavaScript:
// `WebView2.windowObjectName`.
class QDeclarativeWebViewAttached : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString windowObjectName READ windowObjectName WRITE setWindowObjectName)

public:
    // The parent is the object the attachment belongs to, so the attachment is destroyed together
    // with that object.
    explicit QDeclarativeWebViewAttached(QObject* parent)
        : QObject(parent)
    {}

    QString windowObjectName() const { return m_WindowObjectName; }
    void setWindowObjectName(const QString& name) { m_WindowObjectName = name; }

private:
    // Stored as a plain value with no NOTIFY signal. Assigning a new name after an object has been
    // published is therefore not announced to the item.
    QString m_WindowObjectName;
};

// Derives from QQuickItem and from the QML::PageScripts interface. Q_INTERFACES registers the
// interface with the meta-object system, so qobject_cast can find runScript on an item that is
// known only as a QObject.
class QDeclarativeWebView2 : public QQuickItem, public QML::PageScripts
{
    Q_OBJECT
    Q_INTERFACES(QML::PageScripts)

    Q_PROPERTY(bool dontDelegate READ dontDelegate WRITE setDontDelegate NOTIFY dontDelegateChanged)
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(QPixmap icon READ icon NOTIFY iconChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY statusTextChanged)
    Q_PROPERTY(QString html READ html WRITE setHtml NOTIFY htmlChanged)
    Q_PROPERTY(int pressGrabTime READ pressGrabTime WRITE setPressGrabTime NOTIFY pressGrabTimeChanged)
    Q_PROPERTY(int preferredWidth READ preferredWidth WRITE setPreferredWidth NOTIFY preferredWidthChanged)
    Q_PROPERTY(int preferredHeight READ preferredHeight WRITE setPreferredHeight NOTIFY preferredHeightChanged)
    Q_PROPERTY(QUrl url READ url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(qreal progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)

    Q_PROPERTY(QAction* reload READ reloadAction CONSTANT)
    Q_PROPERTY(QAction* back READ backAction CONSTANT)
    Q_PROPERTY(QAction* forward READ forwardAction CONSTANT)
    Q_PROPERTY(QAction* stop READ stopAction CONSTANT)
    Q_PROPERTY(QAction* copy READ copyAction CONSTANT)
    Q_PROPERTY(QAction* selectAll READ selectAllAction CONSTANT)

    Q_PROPERTY(QDeclarativeWebSettings* settings READ settingsObject CONSTANT)
    Q_PROPERTY(QQmlListProperty<QObject> javaScriptWindowObjects READ javaScriptWindowObjects CONSTANT)
    Q_PROPERTY(QQmlComponent* newWindowComponent READ newWindowComponent WRITE setNewWindowComponent NOTIFY
                   newWindowComponentChanged)
    Q_PROPERTY(QQuickItem* newWindowParent READ newWindowParent WRITE setNewWindowParent NOTIFY newWindowParentChanged)
    Q_PROPERTY(bool renderingEnabled READ renderingEnabled WRITE setRenderingEnabled NOTIFY renderingEnabledChanged)
    Q_PROPERTY(QSize contentsSize READ contentsSize NOTIFY contentsSizeChanged)
    Q_PROPERTY(qreal contentsScale READ contentsScale WRITE setContentsScale NOTIFY contentsScaleChanged)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor NOTIFY backgroundColorChanged)
    Q_PROPERTY(bool cookieJar READ cookieJar WRITE setCookieJar)

public:
    // QML::PageScripts: evaluateJavaScript without a meta-call.
    QVariant runScript(const QString& script) override { return evaluateJavaScript(script); }
    // The values are explicit so the numbers QML sees stay fixed. Q_ENUM makes the names usable in
    // documents, and an item starts at Null, which is m_Status's default.
    enum Status { Null = 0, Ready = 1, Loading = 2, Error = 3 };
    Q_ENUM(Status)

    explicit QDeclarativeWebView2(QQuickItem* parent = nullptr);
    ~QDeclarativeWebView2() override;

    // The QML engine calls this, because of QML_HAS_ATTACHED_PROPERTIES below, the first time a
    // document uses WebView2.windowObjectName on an object.
    static QDeclarativeWebViewAttached* qmlAttachedProperties(QObject* object);

    bool dontDelegate() const;
    void setDontDelegate(bool dontDelegate);
    QString title() const;
    QPixmap icon() const;
    QString statusText() const { return m_StatusText; }
    QString html() const;
    void setHtml(const QString& html);
    // Measured in milliseconds, as the setter's parameter name shows.
    int pressGrabTime() const;
    void setPressGrabTime(int ms);
    int preferredWidth() const { return m_PreferredWidth; }
    void setPreferredWidth(int width);
    int preferredHeight() const { return m_PreferredHeight; }
    void setPreferredHeight(int height);
    QUrl url() const { return m_Url; }
    void setUrl(const QUrl& url);
    qreal progress() const { return m_Progress; }
    Status status() const { return m_Status; }

    // Each action is declared CONSTANT, so QML reads it once and never re-evaluates bindings to
    // it. A different object returned later would go unseen by documents.
    QAction* reloadAction() const;
    QAction* backAction() const;
    QAction* forwardAction() const;
    QAction* stopAction() const;
    QAction* copyAction() const;
    QAction* selectAllAction() const;

    // Returns a raw pointer into m_Settings, which the item owns, so QML must not keep it past the
    // item's lifetime.
    QDeclarativeWebSettings* settingsObject() const;
    // Not const, because the list it returns is built around this item and the static callbacks
    // appendWindowObject, windowObjectCount and windowObjectAt.
    QQmlListProperty<QObject> javaScriptWindowObjects();
    QQmlComponent* newWindowComponent() const { return m_NewWindowComponent; }
    // The component is held in a QPointer, so if it is deleted elsewhere the getter returns null
    // rather than a dangling pointer. The same holds for newWindowParent.
    void setNewWindowComponent(QQmlComponent* component);
    QQuickItem* newWindowParent() const { return m_NewWindowParent; }
    void setNewWindowParent(QQuickItem* parent);
    bool renderingEnabled() const { return m_RenderingEnabled; }
    void setRenderingEnabled(bool enabled);
    QSize contentsSize() const;
    qreal contentsScale() const;
    void setContentsScale(qreal scale);
    QColor backgroundColor() const;
    void setBackgroundColor(const QColor& color);
    bool cookieJar() const { return m_UseCookieJar; }
    void setCookieJar(bool use);

    // Gives C++ callers the page directly as a raw pointer. It is not exposed as a QML property.
    QWebPage* page() const { return m_Page; }

    // Q_INVOKABLE, so documents can call it and read the bool it returns. The separate zoomTo
    // signal carries a zoom factor and a center point.
    Q_INVOKABLE bool heuristicZoom(int clickX, int clickY, qreal maxzoom);
    Q_INVOKABLE void showMenu();

signals:
    void dontDelegateChanged();
    void preferredWidthChanged();
    void preferredHeightChanged();
    void urlChanged();
    void progressChanged();
    // Unlike most change signals in this class, this one carries the new value, so QML handlers
    // can use the status parameter directly. titleChanged and contentsSizeChanged do the same.
    void statusChanged(QDeclarativeWebView2::Status status);
    void titleChanged(const QString& title);
    void iconChanged();
    void statusTextChanged();
    void htmlChanged();
    void pressGrabTimeChanged();
    void newWindowComponentChanged();
    void newWindowParentChanged();
    void renderingEnabledChanged();
    void contentsSizeChanged(const QSize& size);
    void contentsScaleChanged();
    void backgroundColorChanged();
    void loadStarted();
    void loadFinished();
    void loadFailed();
    void doubleClick(int clickX, int clickY);
    void wheel(int delta, int orientation);
    void mouseMoved();
    void mousePressed();
    void mouseReleased();
    void zoomTo(qreal zoom, int centerX, int centerY);
    void alert(const QString& message);

public slots:
    // A public slot, so documents can call it directly. runScript reuses it, letting C++ code
    // reach the same result through the PageScripts interface without a meta-call.
    QVariant evaluateJavaScript(const QString& script);

private slots:
    void doLoadStarted();
    void doLoadProgress(int p);
    void doLoadFinished(bool ok);
    void setStatusText(const QString& text);
    void windowObjectCleared();
    void pageUrlChanged();
    void initialLayout();
    void updateDeclarativeWebViewSize();
    QDeclarativeWebView2* createWindow(QWebPage::WebWindowType type);
    // Takes the finished network reply. m_LastError is the int field that sits next to this slot's
    // state in the private record.
    void onFinished(QNetworkReply* reply);
    void refresh();

protected:
    void geometryChanged(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    // QML calls this once every property in the declaration has been set. That makes it the point
    // where values that arrived in arbitrary order, such as url and html, can be applied together.
    void componentComplete() override;
    // Keeps published objects alive against the page: a script can call
    // their deleteLater(), and the deletion it posts is refused.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Grants the page access to every private member and slot of the item, including createWindow
    // and the pending-load fields.
    friend class QDeclarativeWebPage;

    // Tells which of m_PendingUrl and m_PendingHtml is the one in force. Because a single enum
    // value is kept instead of two flags, the two kinds are exclusive: recording one replaces the
    // other.
    enum Pending { NoPending = 0, PendingUrl = 1, PendingHtml = 2 };

    void updatePreferredContentsSize();
    void setHtmlWithBase(const QString& html, const QUrl& baseUrl);
    void publishWindowObjects();
    // These callbacks are static because QQmlListProperty takes plain function pointers. They can
    // reach the item through the list's object field.
    static void appendWindowObject(QQmlListProperty<QObject>* list, QObject* object);
    static int windowObjectCount(QQmlListProperty<QObject>* list);
    static QObject* windowObjectAt(QQmlListProperty<QObject>* list, int index);

    // The private record.
    QUrl m_Url;
    // Only forward-declared here, so code that dereferences it must include GraphicsWebView's own
    // header.
    GraphicsWebView* m_View = nullptr;
    QDeclarativeWebPage* m_Page = nullptr;
    int m_PreferredWidth = 0;
    int m_PreferredHeight = 0;
    // Starts at 1.0, so an item that has never loaded anything reads as fully progressed rather
    // than at zero.
    qreal m_Progress = 1.0;
    Status m_Status = Null;
    QString m_StatusText;
    Pending m_Pending = NoPending;
    QUrl m_PendingUrl;
    QString m_PendingHtml;
    // Owned by the item and destroyed with it, which is why settingsObject can stay CONSTANT.
    std::unique_ptr<QDeclarativeWebSettings> m_Settings;
    QPointer<QQmlComponent> m_NewWindowComponent;
    QPointer<QQuickItem> m_NewWindowParent;
    // Each entry is a QPointer, so an object deleted elsewhere leaves a null entry behind instead
    // of a dangling pointer.
    QList<QPointer<QObject>> m_WindowObjects;
    bool m_RenderingEnabled = true;
    int m_LastError = 0;

    // Guarded with QPointer: if the jar is deleted while the item lives, this reads back as null.
    // The cookieJar property is stored separately in m_UseCookieJar, not derived from this
    // pointer.
    QPointer<QNetworkCookieJar> m_CookieJar;
    bool m_UseCookieJar = false;
};

// Together with QML_DECLARE_TYPEINFO, this lets the engine handle QDeclarativeWebView2 pointers in
// properties and find qmlAttachedProperties for WebView2.
QML_DECLARE_TYPE(QDeclarativeWebView2)
QML_DECLARE_TYPEINFO(QDeclarativeWebView2, QML_HAS_ATTACHED_PROPERTIES)
