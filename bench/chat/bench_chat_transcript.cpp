// The chat transcript in the program's chat pane, against references in the
// same run:
//
//   open    a transcript of 10,000 messages: from asking the model for the
//           history to the page loaded with every block (the model's rebuild,
//           the web view item's load, the pending flush), against loading the
//           same finished HTML into a bare QWebPage;
//   append  one message: from the chat controller taking it from the service
//           to its block in the page (the chat model, the transcript's HTML,
//           the bridge, the page's addMessage), against one
//           evaluateJavaScript round trip of an empty script in the same web
//           view item.
//
// Medians over the rounds (default 5 for open, 200 appends per round):
//   bench_chat_transcript [rounds] [appends per round]
#include "Models/Chat/message_model.h"
#include "Models/Chat/communications_chat_binding.h"
#include "libqml/items/chat_pane.h"
#include "application/ApplicationInfo.h"
#include "libqml/items/webview/webview_types.h"
#include "libqml/qml_types.h"
#include "libqml/style/qml_style.h"

#include "bench_support.h"

#include <Vyx/Controllers/ChatInterface.h>
#include <Vyx/Models/ChatModel.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QWebFrame>
#include <QWebPage>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

class BenchSession : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject* chat READ chat CONSTANT)

public:
    explicit BenchSession(QObject* chat)
        : m_Chat(chat)
    {}
    QObject* chat() const { return m_Chat; }

private:
    QObject* m_Chat;
};

class BenchWindow : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject* messageModel READ messageModel CONSTANT)
    Q_PROPERTY(QObject* session READ session CONSTANT)
    // The window's call state and text actions the pane reads: no call, and
    // no menu bar acting on the line.
    Q_PROPERTY(bool callOngoing READ callOngoing CONSTANT)
    Q_PROPERTY(QString stateText READ stateText CONSTANT)
    Q_PROPERTY(QObject* textFieldActionsHandler READ textFieldActionsHandler CONSTANT)

public:
    BenchWindow(Models::Chat::MessageModel* model, QObject* session)
        : m_Model(model)
        , m_Session(session)
    {}
    QObject* messageModel() const { return m_Model; }
    QObject* session() const { return m_Session; }
    bool callOngoing() const { return false; }
    QString stateText() const { return QString(); }
    QObject* textFieldActionsHandler() const { return nullptr; }
    Q_INVOKABLE void chatPaneReady(QQuickItem* item)
    {
        pane = item;
        binding.setModel(m_Model);
        binding.setPane(qobject_cast<QML::ChatPane*>(item));
    }
    Q_INVOKABLE void showProhibitedExtensionsClicked() {}
    Q_INVOKABLE void sendFileClicked() {}

    QPointer<QQuickItem> pane;
    // The model and the pane joined as the window joins them.
    QML::CommsChatBinding binding;

private:
    Models::Chat::MessageModel* m_Model;
    QObject* m_Session;
};

const QStringList kTexts{
    QStringLiteral("Morning! Did you see the report?"),
    QStringLiteral("Yes, it's at https://intranet.example.org/reports/q3?view=full - page 4 has the figures."),
    QStringLiteral("Thanks :) I'll write to carol@example.org about it.\nAnd the meeting is at 3."),
    QStringLiteral("<b>not bold</b> & \"quoted\" text stays text"),
};

double median(QVector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

double loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().split(' ').value(0).toDouble() : -1;
}

double ms(qint64 ns)
{
    return double(ns) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? qMax(1, atoi(argv[1])) : 5;
    const int messages = 10000;
    const int appends = argc > 2 ? qMax(1, atoi(argv[2])) : 200;
    ApplicationInfo::initResources();
    registerQmlTypes();
    if (!QML::ensureWebViewTypes()) {
        std::fprintf(stderr, "The web view library is not beside the program\n");
        return 1;
    }
    QML::Style style;

    QVector<double> openProgram, openBare, appendProgram, appendEval;
    for (int round = 0; round < rounds; ++round) {
        Vyx::Controllers::ChatInterface chat(QStringLiteral("bench"), [](const QString&) {});
        Vyx::Models::ChatModel* source = chat.getChatModel();
        const QDateTime start = QDateTime::currentDateTime().addDays(-3);
        for (int i = 0; i < messages; ++i) {
            const bool mine = (i / 3) % 2 == 0;
            source->addMessage(Vyx::Data::Message::Data(QString::number(i), mine ? 0 : 1, start.addSecs(i * 20),
                                                        mine ? QString() : QStringLiteral("sip:bob@demo.tavo"),
                                                        kTexts.at(i % kTexts.size())));
        }
        Models::Chat::MessageModel model(Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts>(), true, &style,
                                         Models::Chat::MessageModel::ConfigLookup(), nullptr);
        model.setSourceModel(source);
        BenchSession session(&chat);
        BenchWindow window(&model, &session);
        QQuickWidget widget;
        widget.setResizeMode(QQuickWidget::SizeRootObjectToView);
        widget.rootContext()->setContextProperty(QStringLiteral("rootWindow"), &window);
        widget.rootContext()->setContextProperty(QStringLiteral("tavoStyle"), &style);
        widget.resize(800, 600);
        widget.setSource(QUrl(QStringLiteral("qrc:/chatbench/ChatBenchHost.qml")));
        widget.show();
        if (!BenchSupport::waitFor([&] { return !window.pane.isNull(); }, 10000)) {
            std::fprintf(stderr, "The chat pane did not load\n");
            return 1;
        }
        BenchSupport::waitFor([&] { return model.pageLoaded(); }, 20000);
        QQuickItem* view = window.pane->findChild<QQuickItem*>(QStringLiteral("messageView"));

        // Open: the program's way.
        QElapsedTimer timer;
        timer.start();
        model.updateMessagesFrom(Models::Chat::MessageModel::All);
        if (!BenchSupport::waitFor([&] { return model.pageLoaded(); }, 120000)) {
            std::fprintf(stderr, "The transcript did not load\n");
            return 1;
        }
        openProgram << ms(timer.nsecsElapsed());
        const QString html = model.htmlContent();

        // Open: the same HTML in a bare page.
        {
            QWebPage page;
            page.setViewportSize(QSize(800, 600));
            bool loaded = false;
            QObject::connect(&page, &QWebPage::loadFinished, &page, [&loaded] { loaded = true; });
            timer.restart();
            page.mainFrame()->setHtml(html, QUrl(QStringLiteral("qrc:/")));
            BenchSupport::waitFor([&] { return loaded; }, 120000);
            openBare << ms(timer.nsecsElapsed());
        }

        // Append one message, against an empty round trip.
        QVector<double> program, empty;
        for (int i = 0; i < appends; ++i) {
            // The message as the service hands it over, made before the clock runs.
            const Vyx::Data::Message::Data message(QStringLiteral("n%1").arg(i), 1, QDateTime::currentDateTime(),
                                                   QStringLiteral("sip:bob@demo.tavo"), kTexts.at(i % kTexts.size()));
            timer.restart();
            chat.addMessage(message);
            program << ms(timer.nsecsElapsed());
            QVariant result;
            timer.restart();
            QMetaObject::invokeMethod(view, "evaluateJavaScript", Q_RETURN_ARG(QVariant, result),
                                      Q_ARG(QString, QString()));
            empty << ms(timer.nsecsElapsed());
        }
        const int shown = view->property("contentsSize").toSize().height();
        if (shown <= 0)
            std::fprintf(stderr, "The page shows nothing\n");
        appendProgram << median(program);
        appendEval << median(empty);
    }
    std::printf("chat transcript of %d messages, 800x600, %d rounds (load %.2f)\n", messages, rounds, loadAverage());
    const double op = median(openProgram), ob = median(openBare);
    std::printf("open        chat pane %9.2f ms   bare QWebPage %9.2f ms   ratio %.2f\n", op, ob,
                ob > 0 ? op / ob : 0.0);
    const double ap = median(appendProgram), ae = median(appendEval);
    std::printf("append one  chat pane %9.2f us   empty evaluateJavaScript %9.2f us   ratio %.2f\n", ap * 1000,
                ae * 1000, ae > 0 ? ap / ae : 0.0);
    return 0;
}

#include "bench_chat_transcript.moc"
