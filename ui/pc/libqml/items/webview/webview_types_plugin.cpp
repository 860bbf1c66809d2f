// The entry point of the web view library: registers the web view item when
// the program first asks for it (QML::ensureWebViewTypes()).

#include "qdeclarative_webview.h"
#include "webkit_globals.h"
#include "webview_log.h"
#include "webview_plugin.h"

#include <QAction>
#include <QObject>
#include <QQmlEngine>

class WebViewTypesPlugin : public QObject, public QML::WebViewPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID TAVO_WEBVIEW_PLUGIN_IID)
    Q_INTERFACES(QML::WebViewPlugin)

public:
    void registerTypes(const QML::WebViewHost* host) override
    {
        QML::WebView::setHost(host);
        qRegisterMetaType<QAction*>();
        qmlRegisterType<QDeclarativeWebView2>("Kavrel", 1, 0, "WebView2");
        qmlRegisterAnonymousType<QDeclarativeWebSettings>("Kavrel", 1);
    }

    void setPluginsEnabled(bool enabled) override { QML::WebView::setPluginsEnabled(enabled); }
};

#include "webview_types_plugin.moc"
