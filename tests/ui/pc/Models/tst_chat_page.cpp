// The chat page in the web view item: blocks through the "qml" bridge, the
// page functions, file-transfer blocks pressed with the mouse, and hostile
// messages that must render as text and run no script.
#include "Models/Chat/message_model.h"
#include "Models/Chat/communications_chat_binding.h"
#include "libqml/items/chat_pane.h"
#include "application/ApplicationInfo.h"
#include "Utils/string_helper.h"
#include "libqml/style/qml_style.h"

#include "../libqml/items/webview/webview_harness.h"
#include "qml_warnings.h"

#include <Vyx/Controllers/ChatInterface.h>
#include <Vyx/Data/FTAdapter.h>
#include <Vyx/Models/ChatModel.h>
#include <Vyx/Models/FTModel.h>

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using Models::Chat::MessageModel;
using Vyx::Data::FTAdapter;

namespace {

// A message as the chat's controller adds it (the id counts up).
void addTo(Vyx::Models::ChatModel* model, int direction, const QString& sender, const QString& text,
           const QDateTime& time, int status = Vyx::Data::Comms::Status::Delivered)
{
    // Shared by every call in the process, so ids keep rising across tests and never repeat; the
    // first message gets id "1".
    static int id = 0;
    model->addMessage(Vyx::Data::Message::Data(QString::number(++id), direction, time, sender, text, status));
}

// One fixed time for every message and transfer, so nothing on the page depends on when the test
// runs.
const QDateTime kTime(QDate(2026, 3, 4), QTime(10, 15));

// The session as the pane reads it: its chat.
class FakeSession : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject* chat READ chat CONSTANT)

public:
    // Does not own the chat; the test's m_Chat outlives it.
    explicit FakeSession(Vyx::Controllers::ChatInterface* chat)
        : m_Chat(chat)
    {}
    QObject* chat() const { return m_Chat; }

private:
    Vyx::Controllers::ChatInterface* m_Chat;
};

// The communications window as the pane sees it ("rootWindow").
class FakeWindow : public QObject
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
    // The pane finds these properties by name on its rootWindow, so every one of them is declared
    // even when it only returns a constant.
    FakeWindow(MessageModel* model, QObject* session)
        : m_Model(model)
        , m_Session(session)
    {}
    QObject* messageModel() const { return m_Model; }
    QObject* session() const { return m_Session; }
    bool callOngoing() const { return false; }
    QString stateText() const { return QString(); }
    QObject* textFieldActionsHandler() const { return nullptr; }
    // Counts calls so that readMoreReachesTheWindow can check the page's button reached the window
    // exactly once.
    Q_INVOKABLE void showProhibitedExtensionsClicked() { ++prohibited; }
    // The pane calls this once it is ready; open waits for `pane` to be set, and the binding takes
    // the model before the pane.
    Q_INVOKABLE void chatPaneReady(QQuickItem* pane)
    {
        this->pane = pane;
        binding.setModel(m_Model);
        binding.setPane(qobject_cast<QML::ChatPane*>(pane));
    }

    int prohibited = 0;
    // Goes back to null if the pane item is destroyed, so open's wait cannot read a dead item.
    QPointer<QQuickItem> pane;
    // The model and the pane joined as the window joins them.
    QML::CommsChatBinding binding;

private:
    MessageModel* m_Model;
    QObject* m_Session;
};

// Records the URLs the program asks the desktop to open.
class UrlRecorder : public QObject
{
    Q_OBJECT

public:
    // Registers for the "file" scheme, so QDesktopServices::openUrl on a file URL calls the open
    // slot instead of launching anything; the destructor removes the handler again.
    UrlRecorder() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~UrlRecorder() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QList<QUrl> urls;

public slots:
    void open(const QUrl& url) { urls.append(url); }
};

} // namespace

// Each test builds the chat, message model, transfer model and fake window in init, then loads the
// page with open where it needs one; the page is driven with eval and click.
class TestChatPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void blocksReachThePageInOrder();
    void hostileMessagesRunNoScript_data();
    void hostileMessagesRunNoScript();
    void onlyTheBridgeIsVisibleToScripts();
    void namesChangeInPlace();
    void transferOfferAcceptedWithTheMouse();
    void transferProgressAndStatesInPlace();
    void receivedFileOpensAndShowsItsFolder();
    void hostileTransferIdsReachTheModelWhole();
    void readMoreReachesTheWindow();
    void bodyTextIsDrawnInASansSerifFace_data();
    void bodyTextIsDrawnInASansSerifFace();

private:
    QVariant eval(const QString& script) const;
    int count(const QString& selector) const;
    bool click(const QString& selector);
    void open();

    // Held in unique_ptrs and reset in an explicit order by cleanup, since the harness, window,
    // model and transfer model point at one another.
    std::unique_ptr<QML::Style> m_Style;
    std::unique_ptr<Vyx::Controllers::ChatInterface> m_Chat;
    std::unique_ptr<FakeSession> m_Session;
    std::unique_ptr<MessageModel> m_Model;
    std::unique_ptr<FakeWindow> m_Window;
    std::unique_ptr<WebViewTest::Harness> m_Harness;
    std::unique_ptr<Vyx::Models::FTModel> m_Fts;
    // The test owns the transfers: they are deleted in cleanup before the transfer model they were
    // added to.
    QList<FTAdapter*> m_Transfers;
    QQuickItem* m_View = nullptr;
};

// Runs once, before any test: loads the program's resources and registers the web view types the
// harness needs.
void TestChatPage::initTestCase()
{
    ApplicationInfo::initResources();
    QVERIFY(WebViewTest::prepareTypes());
}

void TestChatPage::init()
{
    m_Style = std::make_unique<QML::Style>();
    // The chat's id is "chat-1"; its callback ignores the string it is given.
    m_Chat = std::make_unique<Vyx::Controllers::ChatInterface>(QStringLiteral("chat-1"), [](const QString&) {});
    m_Session = std::make_unique<FakeSession>(m_Chat.get());
    // Constructed with an empty contacts pointer and an empty config lookup; the style must
    // already exist.
    m_Model = std::make_unique<MessageModel>(Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts>(), true, m_Style.get(),
                                             MessageModel::ConfigLookup(), nullptr);
    m_Model->setSourceModel(m_Chat->getChatModel());
    m_Fts = std::make_unique<Vyx::Models::FTModel>(QStringLiteral("sip:bob@demo.tavo"));
    m_Model->setFtModel(m_Fts.get());
    // Made last, because it holds the model and the session.
    m_Window = std::make_unique<FakeWindow>(m_Model.get(), m_Session.get());
}

// Tears down in dependency order: the harness with the page before the window it was given as
// rootWindow, the window and its binding before the model, and the transfers before their model.
void TestChatPage::cleanup()
{
    m_Harness.reset();
    m_Window.reset();
    m_Model.reset();
    qDeleteAll(m_Transfers);
    m_Transfers.clear();
    m_Fts.reset();
    m_Session.reset();
    m_Chat.reset();
    m_Style.reset();
}

void TestChatPage::open()
{
    // The pane reads the window's call state and text actions as it loads:
    // none of its bindings may meet a missing property.
    TestSupport::QmlWarnings warnings(QStringLiteral("ChatWidget.qml"));
    // The host page gets exactly two context properties; onlyTheBridgeIsVisibleToScripts checks
    // that neither of them leaks to the page's scripts.
    m_Harness = std::make_unique<WebViewTest::Harness>(
        QStringLiteral("qrc:/chattest/qml/ChatHost.qml"),
        QVariantMap{{QStringLiteral("rootWindow"), QVariant::fromValue<QObject*>(m_Window.get())},
                    {QStringLiteral("tavoStyle"), QVariant::fromValue<QObject*>(m_Style.get())}},
        QSize(520, 420));
    QVERIFY2(m_Harness->errors().isEmpty(), qPrintable(m_Harness->errors()));
    // The pane announces itself through chatPaneReady, so nothing below can look for the message
    // view until this wait succeeds.
    QTRY_VERIFY(m_Window->pane);
    QVERIFY2(warnings.list().isEmpty(), qPrintable(warnings.text()));
    m_View = m_Window->pane->findChild<QQuickItem*>(QStringLiteral("messageView"));
    QVERIFY(m_View);
    // The page asks for the program's rebuild, as the window does.
    m_Model->updateMessagesFrom(MessageModel::All);
    // Loading the web page can be slow, hence the 20 second limit instead of the default.
    QTRY_VERIFY_WITH_TIMEOUT(m_Model->pageLoaded(), 20000);
    // Joining the four typeof results makes one string, so one comparison checks that all of the
    // page's update functions exist.
    QCOMPARE(eval(QStringLiteral("typeof addMessage + typeof updateFt + typeof setFtProgress + typeof changeName"))
                 .toString(),
             QStringLiteral("functionfunctionfunctionfunction"));
}

// Runs the script in the view and returns its result; if the call cannot be made, the result stays
// an invalid variant.
QVariant TestChatPage::eval(const QString& script) const
{
    QVariant result;
    QMetaObject::invokeMethod(m_View, "evaluateJavaScript", Q_RETURN_ARG(QVariant, result), Q_ARG(QString, script));
    return result;
}

int TestChatPage::count(const QString& selector) const
{
    // Serialising the selector as a one-element JSON array and cutting off the brackets gives a
    // quoted, escaped JavaScript string: #a .b becomes "#a .b".
    return eval(QStringLiteral("document.querySelectorAll(%1).length")
                    .arg(QString::fromUtf8(QJsonDocument(QJsonArray{selector}).toJson(QJsonDocument::Compact))
                             .mid(1)
                             .chopped(1)))
        .toInt();
}

// Presses and releases the left button on the first element matching the selector, through the
// harness; returns whether the harness managed the click.
bool TestChatPage::click(const QString& selector)
{
    return m_Harness->click(selector, Qt::LeftButton, m_View);
}

void TestChatPage::blocksReachThePageInOrder()
{
    // Added before the page exists, so it can only reach the page through open's rebuild; the
    // later messages arrive one by one.
    addTo(m_Chat->getChatModel(), 1, QStringLiteral("sip:bob@demo.tavo"), QStringLiteral("before the page"), kTime);
    open();
    QCOMPARE(count(QStringLiteral("#messagelist .remote_content")), 1);
    addTo(m_Chat->getChatModel(), 1, QStringLiteral("sip:bob@demo.tavo"), QStringLiteral("second"), kTime);
    m_Chat->sendMessage(QStringLiteral("mine"));
    QCOMPARE(count(QStringLiteral("#messagelist .remote_content")), 2);
    QCOMPARE(count(QStringLiteral("#messagelist .local_content")), 1);
    QCOMPARE(eval(QStringLiteral("document.querySelector('#messagelist').lastElementChild.textContent")).toString(),
             QStringLiteral("mine"));
    // The add-users hint goes to the top.
    m_Model->onShowAddUsersInfo();
    QCOMPARE(eval(QStringLiteral("document.querySelector('#messagelist').firstElementChild.className")).toString(),
             QStringLiteral("system_msg"));
    // A rebuild (a new history age) shows the same messages once each.
    m_Model->updateMessagesFrom(MessageModel::All);
    QTRY_VERIFY_WITH_TIMEOUT(m_Model->pageLoaded(), 20000);
    QTRY_COMPARE(count(QStringLiteral("#messagelist .remote_content")), 2);
    QCOMPARE(count(QStringLiteral("#messagelist .local_content")), 1);
}

void TestChatPage::hostileMessagesRunNoScript_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("script") << QStringLiteral("<script>window.pwned=1;window.qml.acceptClicked('ft')</script>")
                            << QStringLiteral("<script>window.pwned=1;window.qml.acceptClicked('ft')</script>");
    QTest::newRow("image handler") << QStringLiteral("<img src=x onerror=\"window.pwned=1\">")
                                   << QStringLiteral("<img src=x onerror=\"window.pwned=1\">");
    QTest::newRow("attribute break in link")
        << QStringLiteral("http://a.com/x\"onmouseover=\"window.pwned=1\"style=\"width:9999px")
        << QStringLiteral("http://a.com/x\"onmouseover=\"window.pwned=1\"style=\"width:9999px");
    QTest::newRow("javascript link") << QStringLiteral("javascript://%0awindow.pwned=1")
                                     << QStringLiteral("javascript://%0awindow.pwned=1");
    QTest::newRow("closing the list") << QStringLiteral("</div></div><div id='messagelist'>x")
                                      << QStringLiteral("</div></div><div id='messagelist'>x");
    // The expected text keeps the right-to-left override but drops the \x01 and \x1b control
    // characters.
    QTest::newRow("bidi and controls") << QStringLiteral("\u202Egnp.exe\x01\x1b[2J")
                                       << QStringLiteral("\u202Egnp.exe[2J");
    QTest::newRow("very long word") << QString(4000, QLatin1Char('m')) << QString(4000, QLatin1Char('m'));
    // The page shows the start of a huge message, and says so.
    QTest::newRow("1 MB") << QString(1024 * 1024, QLatin1Char('<'))
                          << QString(4000, QLatin1Char('<'))
                                 + QStringLiteral("(%1 more characters not shown)").arg(1024 * 1024 - 4000);
}

void TestChatPage::hostileMessagesRunNoScript()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    open();
    // The "script" row calls acceptClicked through the bridge, so an empty spy at the end shows
    // that no script in a message reached the model.
    QSignalSpy accepted(m_Model.get(), &MessageModel::acceptFt);
    addTo(m_Chat->getChatModel(), 1, QStringLiteral("sip:bob@demo.tavo"), text, kTime);
    QCOMPARE(count(QStringLiteral("#messagelist .remote_content")), 1);
    QCOMPARE(eval(QStringLiteral("document.querySelector('.remote_content').textContent")).toString(), shown);
    // Hovering and clicking the message runs nothing either.
    click(QStringLiteral(".remote_content"));
    QCOMPARE(eval(QStringLiteral("typeof window.pwned")).toString(), QStringLiteral("undefined"));
    // The page's script count stays at two whatever the message holds; a message that injected a
    // script element would raise it.
    QCOMPARE(count(QStringLiteral("script")), 2);
    QCOMPARE(count(QStringLiteral("#messagelist img")), 0);
    QCOMPARE(count(QStringLiteral("[onmouseover], [onerror], [style]")), 0);
    // Still a single message list, so the "closing the list" text opened no second one.
    QCOMPARE(count(QStringLiteral("#messagelist")), 1);
    QVERIFY(accepted.isEmpty());
    // Links go nowhere but http, https and mailto.
    QCOMPARE(count(QStringLiteral("a:not([href^='http://']):not([href^='https://']):not([href^='mailto:'])")), 0);
}

void TestChatPage::onlyTheBridgeIsVisibleToScripts()
{
    open();
    // Lists the window's properties that are objects carrying an objectName, which is how objects
    // handed over from the program appear, and expects only the bridge.
    const QStringList objects
        = eval(
              QStringLiteral("(function(){ var found = [];"
                             " for (var name in window) { try { var v = window[name];"
                             "  if (v && typeof v === 'object' && 'objectName' in v) found.push(name); } catch (e) {} }"
                             " return found; })()"))
              .toStringList();
    QCOMPARE(objects, QStringList{QStringLiteral("qml")});
    QCOMPARE(eval(QStringLiteral("typeof rootWindow + typeof tavoStyle + typeof commsWindow")).toString(),
             QStringLiteral("undefinedundefinedundefined"));
    // The bridge hands out strings and calls the model; it gives no object.
    QCOMPARE(eval(QStringLiteral("typeof window.qml.getLatestMessage()")).toString(), QStringLiteral("string"));
    // A page that asks the bridge to delete itself keeps it.
    eval(QStringLiteral("window.qml.deleteLater()"));
    // Delivers the pending deferred deletes now, so a deletion the page asked for would have
    // happened before the next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(eval(QStringLiteral("typeof window.qml.acceptClicked")).toString(), QStringLiteral("function"));
}

void TestChatPage::namesChangeInPlace()
{
    open();
    addTo(m_Chat->getChatModel(), 1, QStringLiteral("sip:bob@demo.tavo"), QStringLiteral("hi"), kTime);
    QCOMPARE(eval(QStringLiteral("document.querySelector('.sender').textContent")).toString(),
             QStringLiteral("sip:bob@demo.tavo"));
    // The new name carries markup; it must land as text in the block that already shows the
    // sender, not as a new element.
    m_Model->participantNameChanged(QStringLiteral("sip:bob@demo.tavo"), QStringLiteral("<b>Bob</b>"));
    QCOMPARE(eval(QStringLiteral("document.querySelector('.sipbobdemotavo').textContent")).toString(),
             QStringLiteral("<b>Bob</b>"));
    QCOMPARE(count(QStringLiteral(".sender b")), 0);
}

void TestChatPage::transferOfferAcceptedWithTheMouse()
{
    open();
    QStringList answers;
    // Records each answer the transfer model gives, so the order of accept and decline can be
    // checked.
    m_Fts->setAnswer([&answers](FTAdapter* ft, bool accept) {
        answers.append(ft->getId() + (accept ? QStringLiteral(" accepted") : QStringLiteral(" declined")));
    });
    auto* ft = new FTAdapter(QStringLiteral("ft-1"));
    m_Transfers.append(ft);
    ft->setFileName(QStringLiteral("plan.txt"));
    ft->setFileSize(100);
    ft->setTime(kTime);
    ft->setPeerId(QStringLiteral("sip:bob@demo.tavo"));
    ft->setSenderId(QStringLiteral("sip:bob@demo.tavo"));
    // An offer waiting for us shows two buttons: the first one accepts, the last span in the
    // button row declines.
    ft->setState(FTAdapter::WaitingForUs);
    m_Fts->add(ft);
    QCOMPARE(count(QStringLiteral("#filetransfer-ft-1 .ft_button")), 2);
    QVERIFY(click(QStringLiteral("#filetransfer-ft-1 .ft_button")));
    QCOMPARE(answers, QStringList{QStringLiteral("ft-1 accepted")});
    QVERIFY(click(QStringLiteral("#filetransfer-ft-1 .ft_buttons span:last-child")));
    QCOMPARE(answers.size(), 2);
    QCOMPARE(answers.at(1), QStringLiteral("ft-1 declined"));
}

void TestChatPage::transferProgressAndStatesInPlace()
{
    open();
    auto* ft = new FTAdapter(QStringLiteral("ft-2"));
    m_Transfers.append(ft);
    ft->setFileName(QStringLiteral("big.bin"));
    ft->setFileSize(1000);
    ft->setTime(kTime);
    ft->setDirection(FTAdapter::Outgoing);
    ft->setSenderId(QStringLiteral("me"));
    ft->setState(FTAdapter::Offered);
    m_Fts->add(ft);
    // An offer with no bytes done yet puts the bar at -51px; at 500 of 1000 bytes it sits at
    // -25px.
    QCOMPARE(eval(QStringLiteral("document.getElementById('progressbar-ft-2').style.backgroundPosition")).toString(),
             QStringLiteral("-51px 0px"));
    ft->setState(FTAdapter::Running);
    QVERIFY(eval(QStringLiteral("document.getElementById('filetransfer-ft-2').textContent"))
                .toString()
                .contains(QStringLiteral("Sending file %1 of %2")
                              .arg(Utils::StringHelper::formatSize(0), Utils::StringHelper::formatSize(1000))));
    ft->setBytesDone(500);
    QCOMPARE(eval(QStringLiteral("document.getElementById('progressbar-ft-2').style.backgroundPosition")).toString(),
             QStringLiteral("-25px 0px"));
    QCOMPARE(eval(QStringLiteral("document.getElementById('ft_loaded-ft-2').textContent")).toString(),
             Utils::StringHelper::formatSize(500));
    ft->setState(FTAdapter::Sent);
    QCOMPARE(eval(QStringLiteral("document.querySelector('#filetransfer-ft-2 .filedetails').textContent")).toString(),
             QStringLiteral("File sent"));
    // The block changed state three times but is still one block, so updates replace it instead of
    // adding new ones.
    QCOMPARE(count(QStringLiteral("#filetransfer-ft-2")), 1);
}

void TestChatPage::receivedFileOpensAndShowsItsFolder()
{
    // The file is written, and the transfer added, before open, so the block comes from the page's
    // first rebuild and not from a live update.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("notes.txt"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("notes");
    }
    auto* ft = new FTAdapter(QStringLiteral("ft-3"));
    m_Transfers.append(ft);
    ft->setFileName(QStringLiteral("notes.txt"));
    ft->setFileSize(5);
    ft->setTime(kTime);
    ft->setLocalFilePath(path);
    ft->setSenderId(QStringLiteral("sip:bob@demo.tavo"));
    ft->setState(FTAdapter::Received);
    m_Fts->add(ft);
    open();
    // Made after open, so only the two clicks below can record URLs.
    UrlRecorder recorder;
    QVERIFY(click(QStringLiteral("#filetransfer-ft-3 .filedetails .ft_button")));
    QVERIFY(click(QStringLiteral("#filetransfer-ft-3 .filedetails .ft_button:last-child")));
    QCOMPARE(recorder.urls,
             (QList<QUrl>{QUrl::fromLocalFile(path), QUrl::fromLocalFile(QDir(dir.path()).absolutePath())}));
    QVERIFY(QDir(recorder.urls.at(1).toLocalFile()).exists());
    // Gone: the block says so in place, and nothing is opened.
    QVERIFY(QFile::remove(path));
    QVERIFY(click(QStringLiteral("#filetransfer-ft-3 .filedetails .ft_button")));
    QCOMPARE(eval(QStringLiteral("document.querySelector('#filetransfer-ft-3 .filedetails').textContent")).toString(),
             QStringLiteral("The file does not exist"));
    QCOMPARE(recorder.urls.size(), 2);
}

void TestChatPage::hostileTransferIdsReachTheModelWhole()
{
    open();
    QSignalSpy accepted(m_Model.get(), &MessageModel::acceptFt);
    // The id holds quotes, a backslash and a closing tag, so it can only reach the model unchanged
    // if the page never pastes it raw into markup or script.
    const QString id = QStringLiteral("a\"b');window.pwned=1;('</span>\\");
    auto* ft = new FTAdapter(id);
    m_Transfers.append(ft);
    ft->setFileName(QStringLiteral("<img src=x onerror=window.pwned=1>"));
    ft->setTime(kTime);
    ft->setSenderId(QStringLiteral("sip:bob@demo.tavo"));
    ft->setState(FTAdapter::WaitingForUs);
    m_Fts->add(ft);
    QCOMPARE(count(QStringLiteral(".filetransfer .ft_button")), 2);
    QVERIFY(click(QStringLiteral(".filetransfer .ft_button")));
    QCOMPARE(accepted.size(), 1);
    QCOMPARE(accepted.at(0).at(0).toString(), id);
    // Updates find the block by the same id.
    ft->setState(FTAdapter::Failed);
    QCOMPARE(eval(QStringLiteral("document.querySelector('.filetransfer .filedetails').textContent")).toString(),
             QStringLiteral("Transfer failed"));
    QCOMPARE(eval(QStringLiteral("document.querySelector('.filename span').textContent")).toString(),
             ft->getFileName());
    QCOMPARE(eval(QStringLiteral("typeof window.pwned")).toString(), QStringLiteral("undefined"));
}

void TestChatPage::readMoreReachesTheWindow()
{
    open();
    // Adds a system message whose button should end in the window's
    // showProhibitedExtensionsClicked.
    m_Model->onFtRejectedByExtension();
    QVERIFY(click(QStringLiteral(".system_msg .ft_button")));
    QCOMPARE(m_Window->prohibited, 1);
}

// The page's text takes the theme's family; where that family is not
// installed, the page falls back to a sans-serif face (as the windows do),
// never to the browser's serif default. Each text's width in the body's
// font is compared with its width in the generic faces.
void TestChatPage::bodyTextIsDrawnInASansSerifFace_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("sample");
    QTest::newRow("the default family") << QString() << QStringLiteral("Illuminating mmmwww iii 0123");
    QTest::newRow("a family no system has")
        << QStringLiteral("No Such Family 9f3a") << QStringLiteral("WWW mmm lll iii");
    // A double quote in the family name must still leave the body off the serif face.
    QTest::newRow("a quote in the name") << QStringLiteral("Bad\"Family") << QStringLiteral("Rumination iiii");
}

void TestChatPage::bodyTextIsDrawnInASansSerifFace()
{
    QFETCH(QString, family);
    QFETCH(QString, sample);
    // An empty family keeps the style's own default.
    if (!family.isEmpty())
        m_Style->setFontFamily(family);
    open();
    // A span inheriting the body's font when the face is empty, or set to the given face
    // otherwise; the sample is escaped as in count and preserved by white-space pre.
    const QString measure
        = QStringLiteral("(function(face) { var s = document.createElement('span'); s.style.whiteSpace = 'pre';"
                         " if (face) s.style.fontFamily = face; s.textContent = %1; document.body.appendChild(s);"
                         " var w = s.getBoundingClientRect().width; document.body.removeChild(s); return w; })")
              .arg(QString::fromUtf8(QJsonDocument(QJsonArray{sample}).toJson(QJsonDocument::Compact))
                       .mid(1)
                       .chopped(1));
    const double body = eval(measure + QStringLiteral("('')")).toDouble();
    const double sans = eval(measure + QStringLiteral("('sans-serif')")).toDouble();
    const double serif = eval(measure + QStringLiteral("('serif')")).toDouble();
    // If the two generic faces are within 1px of each other the check below could prove nothing,
    // so the test fails instead.
    QVERIFY2(sans > 0 && serif > 0 && qAbs(sans - serif) > 1.0, "the generic faces cannot be told apart here");
    QVERIFY2(qAbs(body - serif) > 1.0,
             qPrintable(QStringLiteral("the body is drawn in the serif face (%1 px, serif %2 px, sans-serif %3 px)")
                            .arg(body)
                            .arg(serif)
                            .arg(sans)));
}

QTEST_MAIN(TestChatPage)
#include "tst_chat_page.moc"
