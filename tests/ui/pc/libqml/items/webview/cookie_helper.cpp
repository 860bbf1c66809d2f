// Shows one page in a web view with the kept cookie jar, prints the page's
// text and ends: the web view tests run it twice to see cookies outlive the
// program.
//
//   webview_cookie_helper <url>

#include "webview_harness.h"

#include <QApplication>
#include <QTest>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2 || !WebViewTest::prepareTypes())
        return 2;
    QString text;
    {
        WebViewTest::Harness page(QStringLiteral("qrc:/webtest/qml/CookiePage.qml"),
                                  {{QStringLiteral("testUrl"), QUrl(QString::fromLocal8Bit(argv[1]))}});
        if (!page.web() || !page.waitForLoad())
            return 3;
        text = page.eval(QStringLiteral("document.body.textContent")).toString();
    }
    std::printf("%s\n", qPrintable(text));
    return 0;
}
