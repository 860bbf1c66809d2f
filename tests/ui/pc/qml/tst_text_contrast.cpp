// Text a person reads stands out from what lies behind it: body text and
// links at least 4.5 : 1, and the ring of a badge at least 3 : 1 against
// the pane it sits on (the contrast ratio of the Web Content Accessibility
// Guidelines, level AA). The colours are read where they are used: from the
// items of the default theme's documents, and from the chat page's style
// sheet as the program fills it with the theme's colours.

#include "Models/left_pane_buttons_model.h"
#include "application/ApplicationInfo.h"
#include "libqml/qml_types.h"
#include "libqml/style/qml_style.h"

#include <Vyx/Configuration/Config.h>

#include <QColor>
#include <QFile>
#include <QMap>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QRegularExpression>
#include <QResource>
#include <QScopedPointer>
#include <QtTest>

namespace {

// Relative luminance of an sRGB colour.
double luminance(const QColor& colour)
{
    auto channel
        = [](double value) { return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

// (lighter + 0.05) / (darker + 0.05), from 1 to 21.
double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QString describe(const QColor& text, const QColor& back)
{
    return QStringLiteral("%1 on %2: %3 : 1").arg(text.name(), back.name()).arg(contrast(text, back), 0, 'f', 2);
}

// The item of that objectName in the tree under `root` (the root included).
QQuickItem* findItem(QQuickItem* root, const QString& name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* found = findItem(child, name))
            return found;
    return nullptr;
}

// The declarations that apply to one simple selector of a style sheet, in
// the sheet's order (a later declaration wins).
QMap<QString, QString> declarations(const QString& css, const QString& selector)
{
    QMap<QString, QString> out;
    const QRegularExpression rule(QStringLiteral("([^{}]+)\\{([^}]*)\\}"));
    QRegularExpressionMatchIterator rules = rule.globalMatch(css);
    while (rules.hasNext()) {
        const QRegularExpressionMatch match = rules.next();
        QStringList selectors;
        for (const QString& one : match.captured(1).split(QLatin1Char(',')))
            selectors << one.trimmed();
        if (!selectors.contains(selector))
            continue;
        for (const QString& declaration : match.captured(2).split(QLatin1Char(';'))) {
            const int colon = declaration.indexOf(QLatin1Char(':'));
            if (colon > 0)
                out.insert(declaration.left(colon).trimmed(), declaration.mid(colon + 1).trimmed());
        }
    }
    return out;
}

// What the main window's document reads of its window for the left pane:
// the buttons a configuration without switches gives (contacts, history,
// dial pad).
class LeftPaneWindow : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject* leftpaneButtonsModel READ leftpaneButtonsModel CONSTANT)
    Q_PROPERTY(QAbstractItemModel* leftpaneButtonsSorted READ leftpaneButtonsSorted CONSTANT)

public:
    explicit LeftPaneWindow(QObject* parent)
        : QObject(parent)
        , m_Config(QByteArray("<configuration name=\"Test\" version=\"1\"/>"), QString(), this)
        , m_Model(&m_Config, this)
        , m_Sorted(this)
    {
        m_Sorted.setSourceModel(&m_Model);
        m_Sorted.sort(0);
    }
    QObject* leftpaneButtonsModel() { return &m_Model; }
    QAbstractItemModel* leftpaneButtonsSorted() { return &m_Sorted; }

private:
    Vyx::Configuration::Config m_Config;
    Models::LeftPaneButtonsModel m_Model;
    Models::LeftPaneButtonsSortModel m_Sorted;
};

} // namespace

class TestTextContrast : public QObject
{
    Q_OBJECT

private:
    QML::Style* m_Style = nullptr;

    // A document of the program, made in an engine with the theme.
    QObject* make(QQmlEngine& engine, const QString& document)
    {
        engine.rootContext()->setContextProperty(QStringLiteral("tavoStyle"), m_Style);
        engine.rootContext()->setContextProperty(QStringLiteral("rootWindow"), new LeftPaneWindow(&engine));
        QQmlComponent component(&engine, QUrl(document));
        QObject* object = component.create();
        if (!object)
            qWarning() << component.errorString();
        return object;
    }

    QString chatStyleSheet() const
    {
        QFile file(QStringLiteral(":/windows/CommunicationsWindow/Chat/chatstyle.css.in"));
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        QString css = QString::fromUtf8(file.readAll());
        return m_Style->applyTemplate(css) ? css : QString();
    }

private slots:
    void initTestCase()
    {
        ApplicationInfo::initResources();
        // The default theme package, as the program registers it.
        QVERIFY(QResource::registerResource(QStringLiteral(TAVO_DEFAULT_THEME_DIR "/resources.rcc")));
        registerQmlTypes();
        m_Style = new QML::Style(this);
    }

    // The formula itself, on the figures the guidelines give.
    void formula_data()
    {
        QTest::addColumn<QColor>("a");
        QTest::addColumn<QColor>("b");
        QTest::addColumn<double>("ratio");
        QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
        QTest::newRow("same colour") << QColor("#777777") << QColor("#777777") << 1.0;
        QTest::newRow("#767676 on white") << QColor("#767676") << QColor(Qt::white) << 4.54;
        QTest::newRow("order does not matter") << QColor(Qt::white) << QColor("#767676") << 4.54;
    }

    void formula()
    {
        QFETCH(QColor, a);
        QFETCH(QColor, b);
        QFETCH(double, ratio);
        QVERIFY2(qAbs(contrast(a, b) - ratio) < 0.01, qPrintable(describe(a, b)));
    }

    // Texts of the documents against the item drawn behind them.
    void documentText_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("background");
        auto row = [](const char* tag, const QString& document, const char* text, const char* background) {
            QTest::newRow(tag) << document << QString::fromLatin1(text) << QString::fromLatin1(background);
        };
        const QString about = QStringLiteral("qrc:/windows/About/About.qml");
        row("About: product", about, "productName", "aboutRoot");
        row("About: version", about, "versionInfo", "aboutRoot");
        row("About: rights", about, "rights", "aboutRoot");
        row("About: licences", about, "licences", "aboutRoot");
        const QString chat = QStringLiteral("qrc:/windows/CommunicationsWindow/Chat/ChatWidget.qml");
        row("chat: typing and last message line", chat, "typingLine", "chatBackground");
        row("chat: message being written", chat, "chatInput", "chatEntry");
        row("chat: call state", chat, "chatCallState", "chatCallBar");
        const QString call = QStringLiteral("qrc:/windows/CommunicationsWindow/AudioCall/CallWidget.qml");
        row("call: location", call, "callPaneLocation", "callPane");
        row("call: presence date", call, "callPaneDate", "callPane");
        row("call: status text", call, "callPaneStatus", "callPane");
        row("call: warning banner", call, "warningOffline", "warningMessageContainer");
        const QString footer = QStringLiteral("qrc:/windows/CommunicationsWindow/Footer.qml");
        row("footer: call time or state", footer, "footerCallInfo", "footer");
        const QString security = QStringLiteral("qrc:/windows/CommunicationsWindow/SecurityBar.qml");
        row("security bar: call class", security, "callSecurityText", "securityBar");
        row("security bar: chat class", security, "chatSecurityText", "securityBar");
        const QString main = QStringLiteral("qrc:/windows/MainWindow/MainWindow.qml");
        row("main window: empty view", main, "viewPlaceholder", "mainRoot");
        row("main window: history badge count", main, "badgeText", "historyBadge");
        const QString login = QStringLiteral("qrc:/windows/LoginWindow/LoginWindow.qml");
        row("login: progress", login, "waitText", "loginRoot");
        row("login: refusal", login, "signinError", "loginRoot");
        row("login: version", login, "versionText", "loginRoot");
        row("login: help link", login, "helpLink", "loginRoot");
        row("login: preferences link", login, "preferencesLink", "loginRoot");
        row("login: password help link", login, "pwHelpLink", "loginRoot");
    }

    void documentText()
    {
        QFETCH(QString, document);
        QFETCH(QString, text);
        QFETCH(QString, background);
        QQmlEngine engine;
        QScopedPointer<QObject> object(make(engine, document));
        auto* root = qobject_cast<QQuickItem*>(object.data());
        QVERIFY(root);
        QQuickItem* back = findItem(root, background);
        QQuickItem* front = findItem(root, text);
        QVERIFY2(back && front, "both items are in the document");
        const QColor textColour = front->property("color").value<QColor>();
        const QColor backColour = back->property("color").value<QColor>();
        QVERIFY(textColour.isValid() && backColour.isValid());
        QCOMPARE(backColour.alpha(), 255);
        QVERIFY2(contrast(textColour, backColour) >= 4.5, qPrintable(describe(textColour, backColour)));
    }

    // The "[Cancel]" links of the in-call strip's dark panels read on the
    // panel (their link colour, not the text's).
    void panelLinks_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("background");
        QTest::newRow("park panel") << QStringLiteral("qrc:/windows/CommunicationsWindow/CallPark/CallParkWidget.qml")
                                    << "callParkTitle"
                                    << "callParkWidget";
        QTest::newRow("transfer and conference panel")
            << QStringLiteral("qrc:/windows/CommunicationsWindow/ContactSelection/ContactSelectionWidget.qml")
            << "contactSelectionWidgetTitle"
            << "contactSelectionWidget";
    }

    void panelLinks()
    {
        QFETCH(QString, document);
        QFETCH(QString, text);
        QFETCH(QString, background);
        QQmlEngine engine;
        QScopedPointer<QObject> object(make(engine, document));
        auto* root = qobject_cast<QQuickItem*>(object.data());
        QVERIFY(root);
        QQuickItem* back = findItem(root, background);
        QQuickItem* front = findItem(root, text);
        QVERIFY2(back && front, "both items are in the document");
        QVERIFY(front->property("text").toString().contains(QLatin1String("<a href")));
        const QColor link = front->property("linkColor").value<QColor>();
        const QColor backColour = back->property("color").value<QColor>();
        QVERIFY(link.isValid() && backColour.isValid());
        QVERIFY2(contrast(link, backColour) >= 4.5, qPrintable(describe(link, backColour)));
    }

    // The history badge's ring shows on the pane it sits on, whether or
    // not it has the pointer or the focus.
    void historyBadgeShowsOnItsPane()
    {
        QQmlEngine engine;
        QScopedPointer<QObject> object(make(engine, QStringLiteral("qrc:/windows/MainWindow/MainWindow.qml")));
        auto* root = qobject_cast<QQuickItem*>(object.data());
        QVERIFY(root);
        QQuickItem* pane = findItem(root, QStringLiteral("leftPane"));
        QQuickItem* badge = findItem(pane, QStringLiteral("historyBadge"));
        QVERIFY(pane && badge);
        QVERIFY(!badge->property("active").toBool());
        const QColor paneColour = pane->property("color").value<QColor>();
        const QColor fill = badge->property("color").value<QColor>();
        QObject* border = badge->property("border").value<QObject*>();
        QVERIFY(border);
        QVERIFY(border->property("width").toReal() >= 1.0);
        const QColor ring = border->property("color").value<QColor>();
        // Either the disc or its ring stands out from the pane.
        QVERIFY2(std::max(contrast(fill, paneColour), contrast(ring, paneColour)) >= 3.0,
                 qPrintable(describe(fill, paneColour) + QStringLiteral("; ring ") + describe(ring, paneColour)));
    }

    // The chat page: each kind of text, and links, against the page.
    void chatPageText_data()
    {
        QTest::addColumn<QString>("selector");
        for (const char* selector : {"body", ".local_content", ".remote_content", ".sender", ".local_sender",
                                     ".remote_sender", ".date", ".system_msg", ".filedetails", ".ft_button", "a"})
            QTest::newRow(selector) << QString::fromLatin1(selector);
    }

    void chatPageText()
    {
        QFETCH(QString, selector);
        const QString css = chatStyleSheet();
        QVERIFY(!css.isEmpty());
        const QColor page(declarations(css, QStringLiteral("body")).value(QStringLiteral("background-color")));
        QVERIFY(page.isValid());
        const QMap<QString, QString> own = declarations(css, selector);
        // A rule without a colour of its own takes the page's text colour.
        const QColor text(own.value(QStringLiteral("color"),
                                    declarations(css, QStringLiteral("body")).value(QStringLiteral("color"))));
        QVERIFY2(text.isValid(), qPrintable(selector));
        QVERIFY2(contrast(text, page) >= 4.5, qPrintable(describe(text, page)));
    }
};

QTEST_MAIN(TestTextContrast)
#include "tst_text_contrast.moc"
