#pragma once

#include <QNetworkAccessManager>
#include <QQmlNetworkAccessManagerFactory>
#include <QString>

class QUrl;

namespace Utils {

// The network access of a window's web views that answers the demo
// service's web host, `links.demo.tavo`, in the program: its pages come from
// the demo data's resources (":/vyx/demo/pages/"), no socket is opened. Every
// other address goes to the network as usual.
//
// Only a page name of lower-case letters, digits and "-" ending in ".html"
// is served ("/" gives "start.html"); anything else on the demo host is
// answered "not found" (404), as is a request other than GET or HEAD.
class DemoWebPages : public QNetworkAccessManager
{
    Q_OBJECT

public:
    explicit DemoWebPages(QObject* parent);

    static QString demoHost() { return QStringLiteral("links.demo.tavo"); }
    // Whether the address is one of the demo host's (http or https).
    static bool isDemoAddress(const QUrl& url);
    // The resource of the page the address names; empty when none may.
    static QString resourceFor(const QUrl& url);

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request, QIODevice* outgoingData) override;
};

// Gives a window's QML engine its DemoWebPages. The window keeps the factory
// for as long as its engine lives.
class DemoWebPagesFactory : public QQmlNetworkAccessManagerFactory
{
public:
    QNetworkAccessManager* create(QObject* parent) override;
};

} // namespace Utils
