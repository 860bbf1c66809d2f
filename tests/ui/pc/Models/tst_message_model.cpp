// The chat transcript model: the page, the block stream, runs and dates,
// the text conversion with hostile input, system lines, names, typing, file
// transfers and their in-place updates.
#include "Models/Chat/chat_html.h"
#include "Models/Chat/message_model.h"
#include "Utils/string_helper.h"

#include "chat_html_check.h"
#include "log_capture.h"

#include <Vyx/Configuration/Config.h>
#include <Vyx/Controllers/ChatInterface.h>
#include <Vyx/Data/CommsSessionParticipant.h>
#include <Vyx/Data/FTAdapter.h>
#include <Vyx/Models/ChatModel.h>
#include <Vyx/Models/FTModel.h>
#include <Vyx/Models/Smileys.h>
#include <Vyx/Settings.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <limits>

#include <memory>

using Models::Chat::MessageModel;
using Vyx::Data::FTAdapter;
namespace Html = Models::Chat::Html;

namespace {

// A message as the chat's controller adds it (the id counts up).
void addTo(Vyx::Models::ChatModel* model, int direction, const QString& sender, const QString& text,
           const QDateTime& time, int status = Vyx::Data::Comms::Status::Delivered)
{
    // The counter is static, so message ids keep counting up across tests even though each test
    // gets a new chat; they never repeat within a run.
    static int id = 0;
    model->addMessage(Vyx::Data::Message::Data(QString::number(++id), direction, time, sender, text, status));
}

// One fixed time is used by every test, so date lines and headers are the same on each run.
const QDateTime kDay(QDate(2026, 3, 4), QTime(10, 15));

// The first argument of the i-th messageAdded emission, which is the HTML block.
QString blockText(const QSignalSpy& spy, int i)
{
    return spy.at(i).at(0).toString();
}

} // namespace

class TestMessageModel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startsWithAnEmptyPage();
    void maxMessageLengthFromInstallationDefaults_data();
    void maxMessageLengthFromInstallationDefaults();
    void datesAndRuns();
    void ownAndReceivedHeaders();
    void senderIdIsCleaned();
    void timedOutMessage();
    void textConversion_data();
    void textConversion();
    void textWithSmileys_data();
    void textWithSmileys();
    void hostileMessagesRenderAsText_data();
    void hostileMessagesRenderAsText();
    void hugeMessageStaysLinear();
    void hugeMessageShowsItsStart();
    void cutMessageCountsAllNotShown_data();
    void cutMessageCountsAllNotShown();
    void roomWriterGoesByNickname();
    void pendingBlocksComeOutInOrder();
    void rebuildRendersEverythingAgain();
    void lastReceivedTextFollowsTheMinute();
    void rebuildAnnouncesTheLastReceivedOnce();
    void escapingMatchesTheHtmlRules_data();
    void escapingMatchesTheHtmlRules();
    void shareTaggedMessagesNeverShow();
    void systemLines_data();
    void fileNotSentLine_data();
    void fileNotSentLine();
    void systemLines();
    void currentSharerChanged();
    void desktopShareDisplayName_data();
    void desktopShareDisplayName();
    void typingLine_data();
    void typingLine();
    void participantNames();
    void transferBlockByState_data();
    void transferBlockByState();
    void progressOffsets_data();
    void progressOffsets();
    void outgoingTooLargeIsCancelledWhenDrawn();
    void hostileTransferNamesAndIds();
    void outsideTextIsIsolated_data();
    void outsideTextIsIsolated();
    void inPlaceUpdates_data();
    void inPlaceUpdates();
    void saveErrorIsShown_data();
    void saveErrorIsShown();
    void runningResetsProgressThenSizeTexts();
    void transferHeaders();
    void missingFileOnOpenAndShow();
    void lastEventFileTransfer();
    void rejectedTransfers();
    void acceptAndDeclineReachTheTransfers();

private:
    // Owns the chat whose ChatModel is the source of every model a test builds; init creates a new
    // one for each test and cleanup drops it.
    std::unique_ptr<Vyx::Controllers::ChatInterface> m_Chat;
    Vyx::Models::ChatModel* source() const { return m_Chat->getChatModel(); }
    // config: the client's configuration as the transfers' size limits read it.
    std::unique_ptr<MessageModel> makeModel(bool links = true, const Vyx::Configuration::Config* config = nullptr);
    // Each adapter gets a fixed file name, a size of 2048 and a fixed peer. The test keeps
    // ownership in m_Transfers, and cleanup deletes the adapters.
    FTAdapter* transfer(const QString& id, int state, int direction, const QDateTime& time = kDay);
    QList<FTAdapter*> m_Transfers;
    // A new temporary directory for each test. It serves as the default-settings path and as the
    // place where file tests write.
    std::unique_ptr<QTemporaryDir> m_Dir;
};

void TestMessageModel::init()
{
    m_Chat = std::make_unique<Vyx::Controllers::ChatInterface>(QStringLiteral("chat-1"), nullptr);
    m_Dir = std::make_unique<QTemporaryDir>();
    // Default settings are read from the empty directory, so maxMessageLength sees only what a
    // test writes there.
    Vyx::Settings::setPath(Vyx::Settings::Defaults, m_Dir->path());
}

void TestMessageModel::cleanup()
{
    // The transfers are deleted before the chat is reset; the models were local to each test and
    // are already gone by this point.
    qDeleteAll(m_Transfers);
    m_Transfers.clear();
    m_Chat.reset();
}

std::unique_ptr<MessageModel> TestMessageModel::makeModel(bool links, const Vyx::Configuration::Config* config)
{
    // The model gets an empty contacts pointer, the links flag and a getter returning the given
    // configuration, which is null by default. The lambda keeps only the pointer, so the
    // configuration must outlive the model, as the local one in
    // outgoingTooLargeIsCancelledWhenDrawn does.
    auto model = std::make_unique<MessageModel>(
        Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts>(), links, nullptr,
        [config]() -> const Vyx::Configuration::Config* { return config; }, nullptr);
    // The source is set last. From here on, messages added through source() reach the model.
    model->setSourceModel(source());
    return model;
}

FTAdapter* TestMessageModel::transfer(const QString& id, int state, int direction, const QDateTime& time)
{
    auto* ft = new FTAdapter(id);
    ft->setFileName(QStringLiteral("report.pdf"));
    ft->setFileSize(2048);
    ft->setDirection(direction);
    ft->setTime(time);
    ft->setPeerId(QStringLiteral("sip:bob@demo.tavo"));
    // Outgoing transfers are sent by "me", and incoming ones by the peer.
    ft->setSenderId(direction == FTAdapter::Outgoing ? QStringLiteral("me") : QStringLiteral("sip:bob@demo.tavo"));
    ft->setState(FTAdapter::State(state));
    m_Transfers.append(ft);
    return ft;
}

void TestMessageModel::startsWithAnEmptyPage()
{
    auto model = makeModel();
    // An empty page is the page head followed by an empty message list.
    QCOMPARE(model->htmlContent(),
             Html::pageHead(QString()) + QStringLiteral("<body><div id='messagelist'></div></body>"));
    QVERIFY(model->htmlContent().startsWith(QStringLiteral(
        "<html><head><style type='text/css'><!----></style><script language='javascript' type='text/javascript' "
        "src='qrc:/windows/CommunicationsWindow/Chat/progressbar.js'></script>")));
    // The page counts as loaded only after pageLoadFinished or pageLoadFinishedDelayed is called.
    QVERIFY(!model->pageLoaded());
    QCOMPARE(model->typingNotification(), QString());
    QVERIFY(!model->lastMessageReceived().isValid());
    // With no name set, the user's own display name is "Me".
    QCOMPARE(model->ownDisplayName(), QStringLiteral("Me"));
}

void TestMessageModel::maxMessageLengthFromInstallationDefaults_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("expected");
    // A null QByteArray means no file is written, which gives 0.
    QTest::newRow("no file") << QByteArray() << 0;
    QTest::newRow("set") << QByteArray("[chat]\nmaxMessageLength=500\n") << 500;
    // A negative value and a value that is not a number both give 0.
    QTest::newRow("negative") << QByteArray("[chat]\nmaxMessageLength=-3\n") << 0;
    QTest::newRow("not a number") << QByteArray("[chat]\nmaxMessageLength=lots\n") << 0;
}

void TestMessageModel::maxMessageLengthFromInstallationDefaults()
{
    QFETCH(QByteArray, file);
    QFETCH(int, expected);
    // isNull, not isEmpty: only the "no file" row skips writing the ini.
    if (!file.isNull()) {
        QFile ini(m_Dir->filePath(QStringLiteral("default_settings.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(file);
    }
    QCOMPARE(makeModel()->maxMessageLength(), expected);
}

void TestMessageModel::datesAndRuns()
{
    auto model = makeModel();
    // Marks the page loaded at once, so blocks leave through messageAdded straight away instead of
    // waiting in a queue (compare pendingBlocksComeOutInOrder).
    model->pageLoadFinishedDelayed();
    // messageAdded is overloaded; qOverload picks the form that carries the block string and a
    // bool.
    QSignalSpy blocks(model.get(), qOverload<const QString&, bool>(&MessageModel::messageAdded));
    const QString dateLine = QStringLiteral("<div class='date'>");
    addTo(source(), 1, QStringLiteral("sip:bob@demo.tavo"), QStringLiteral("one"), kDay);
    addTo(source(), 1, QStringLiteral("sip:bob@demo.tavo"), QStringLiteral("two"), kDay.addSecs(60));
    // The third message falls on the next day, one minute after midnight, so it opens a new date
    // line.
    addTo(source(), 1, QStringLiteral("sip:bob@demo.tavo"), QStringLiteral("three"),
          QDateTime(kDay.date().addDays(1), QTime(0, 1)));
    QCOMPARE(blocks.size(), 3);
    QVERIFY(blockText(blocks, 0).startsWith(dateLine));
    // The second message is on the same day, so it carries no date line.
    QVERIFY(!blockText(blocks, 1).contains(dateLine));
    QVERIFY(blockText(blocks, 2).startsWith(dateLine));
    // Only the first message of a run has a header, the core decides runs.
    QVERIFY(blockText(blocks, 0).contains(QStringLiteral("remote_sender")));
    QVERIFY(!blockText(blocks, 1).contains(QStringLiteral("remote_sender")));
    // The second argument is false for an ordinary appended message; pendingBlocksComeOutInOrder
    // shows the case where it is true.
    QCOMPARE(blocks.at(0).at(1), QVariant(false));

    // A message that is not the first of a run has no header, even from someone else.
    Vyx::Data::Message::Data odd(QStringLiteral("x1"), 1, QDateTime(kDay.date().addDays(1), QTime(0, 2)),
                                 QStringLiteral("sip:carol@demo.tavo"), QStringLiteral("x"));
    odd.setIsFirstMessage(false);
    // The model's slot is called directly with a hand-made message marked as not first of its run,
    // so the block is content only, with no header or date line.
    model->messageAdded(0, odd);
    QCOMPARE(blocks.size(), 4);
    QCOMPARE(blockText(blocks, 3), QStringLiteral("<div class='remote_content'><bdi>x</bdi></div>"));
}

void TestMessageModel::ownAndReceivedHeaders()
{
    auto model = makeModel();
    model->pageLoadFinishedDelayed();
    QSignalSpy blocks(model.get(), qOverload<const QString&, bool>(&MessageModel::messageAdded));
    QSignalSpy incoming(model.get(), &MessageModel::incomingMessage);
    QSignalSpy received(model.get(), &MessageModel::lastMessageReceivedChanged);
    const QString time = Utils::StringHelper::formatTime(kDay.time());
    addTo(source(), 0, QStringLiteral("me"), QStringLiteral("hi"), kDay);
    // An own block is the date line, then a local header holding "Me" and the time, then the local
    // content.
    QCOMPARE(blockText(blocks, 0),
             Html::dateLine(kDay.date())
                 + QStringLiteral("<span class='local_sender'><bdi class='sender me'>Me</bdi> %1</span>"
                                  "<div class='local_content'><bdi>hi</bdi></div>")
                       .arg(time));
    // Own messages raise neither incomingMessage nor lastMessageReceivedChanged.
    QCOMPARE(incoming.size(), 0);
    QCOMPARE(received.size(), 0);
    // A display name containing markup is escaped in the next own header.
    model->setOwnDisplayName(QStringLiteral("Alice <A>"));
    // The sender id contains angle brackets: the name shows them escaped, while the class name
    // drops them together with the colon, @ and dots.
    addTo(source(), 1, QStringLiteral("sip:x<y>@demo.tavo"), QStringLiteral("ho"), kDay);
    QCOMPARE(blockText(blocks, 1),
             QStringLiteral("<div class ='remote_sender_bg'><span class='remote_sender'><bdi class='sender "
                            "sipxydemotavo'>sip:x&lt;y&gt;@demo.tavo</bdi> %1</span></div><div "
                            "class='remote_content'><bdi>ho</bdi></div>")
                 .arg(time));
    // One received message gives one incomingMessage and one lastMessageReceivedChanged, and the
    // last-received time becomes the message's time.
    QCOMPARE(incoming.size(), 1);
    QCOMPARE(received.size(), 1);
    QCOMPARE(model->lastMessageReceived(), kDay);
    addTo(source(), 0, QStringLiteral("me"), QStringLiteral("again"), kDay);
    QVERIFY(blockText(blocks, 2).contains(QStringLiteral("'sender me'>Alice &lt;A&gt;</bdi>")));
}

void TestMessageModel::senderIdIsCleaned()
{
    auto model = makeModel();
    model->pageLoadFinishedDelayed();
    QSignalSpy blocks(model.get(), qOverload<const QString&, bool>(&MessageModel::messageAdded));
    QSignalSpy names(model.get(), &MessageModel::contactNameChanged);
    addTo(source(), 1, QStringLiteral("a.b-c_d/e"), QStringLiteral("x"), kDay);
    // In the class name, dots and slashes are removed while hyphens and underscores are kept, so
    // "a.b-c_d/e" becomes "ab-c_de".
    QVERIFY(blockText(blocks, 0).contains(QStringLiteral("class='sender ab-c_de'")));
    // The name change is announced with the cleaned id, the same string the header's class
    // carries.
    model->participantNameChanged(QStringLiteral("a.b-c_d/e"), QStringLiteral("Ann"));
    QCOMPARE(names.size(), 1);
    QCOMPARE(names.at(0).at(0).toString(), QStringLiteral("ab-c_de"));
    QCOMPARE(names.at(0).at(1).toString(), QStringLiteral("Ann"));
    // The empty id changes nothing.
    model->participantNameChanged(QString(), QStringLiteral("Nobody"));
    QCOMPARE(names.size(), 1);
}

void TestMessageModel::timedOutMessage()
{
    auto model = makeModel();
    model->pageLoadFinishedDelayed();
    QSignalSpy blocks(model.get(), qOverload<const QString&, bool>(&MessageModel::messageAdded));
    addTo(source(), 0, QStringLiteral("me"), QStringLiteral("lost"), kDay, Vyx::Data::Comms::Status::TimedOut);
    // A timed-out message gets a notice after its content, with the apostrophe escaped as &#39;.
    QVERIFY(blockText(blocks, 0).endsWith(QStringLiteral(
        "<div class='local_content'><bdi>lost</bdi></div>\nRequest timed out, message wasn&#39;t sent.")));
    addTo(source(), 0, QStringLiteral("me"), QStringLiteral("sent"), kDay, Vyx::Data::Comms::Status::Delivered);
    QVERIFY(!blockText(blocks, 1).contains(QStringLiteral("timed out")));
}

void TestMessageModel::textConversion_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("links");
    QTest::addColumn<QString>("html");
    // A less-than sign is escaped, and a line feed becomes <br/>.
    QTest::newRow("less-than and line feed") << QStringLiteral("a<b\nc") << true << QStringLiteral("a&lt;b<br/>c");
    // The ampersand in the address is escaped both in href and in the visible text.
    QTest::newRow("web link") << QStringLiteral("see http://a.com/x?y=1&z=2 now") << true
                              << QStringLiteral(
                                     "see <a href=\"http://a.com/x?y=1&amp;z=2\">http://a.com/x?y=1&amp;z=2</a> now");
    QTest::newRow("www without scheme") << QStringLiteral("www.example.org") << true
                                        << QStringLiteral("<a href=\"http://www.example.org\">www.example.org</a>");
    QTest::newRow("https") << QStringLiteral("https://a.org/") << true
                           << QStringLiteral("<a href=\"https://a.org/\">https://a.org/</a>");
    QTest::newRow("e-mail") << QStringLiteral("mail bob@demo.tavo please") << true
                            << QStringLiteral("mail <a href=\"mailto:bob@demo.tavo\">bob@demo.tavo</a> please");
    QTest::newRow("e-mail at the end") << QStringLiteral("bob@demo.tavo") << true
                                       << QStringLiteral("<a href=\"mailto:bob@demo.tavo\">bob@demo.tavo</a>");
    // The same address appearing twice is linked both times.
    QTest::newRow("same address twice")
        << QStringLiteral("http://a.com/ and http://a.com/") << true
        << QStringLiteral(
               "<a href=\"http://a.com/\">http://a.com/</a> and <a href=\"http://a.com/\">http://a.com/</a>");
    // With links off, addresses stay plain text and only escaping happens.
    QTest::newRow("links off") << QStringLiteral("http://a.com/ bob@demo.tavo <i>") << false
                               << QStringLiteral("http://a.com/ bob@demo.tavo &lt;i&gt;");
    // A double quote inside an address becomes &quot;, so it stays inside the href value.
    QTest::newRow("attribute break in a link")
        << QStringLiteral("http://a.com/x\"onmouseover=\"alert(1)") << true
        << QStringLiteral(
               "<a href=\"http://a.com/x&quot;onmouseover=&quot;alert(1)\">http://a.com/x&quot;onmouseover=&quot;"
               "alert(1)</a>");
    // The scheme is lower-cased in href, while the visible text keeps the capitals.
    QTest::newRow("scheme in capitals") << QStringLiteral("httP://a.com/x") << true
                                        << QStringLiteral("<a href=\"http://a.com/x\">httP://a.com/x</a>");
    // Schemes other than web links and mail addresses are left as plain text.
    QTest::newRow("javascript scheme stays text")
        << QStringLiteral("javascript://%0aalert(1)") << true << QStringLiteral("javascript://%0aalert(1)");
    QTest::newRow("file scheme stays text")
        << QStringLiteral("file:///etc/passwd") << true << QStringLiteral("file:///etc/passwd");
    QTest::newRow("control characters go")
        << QStringLiteral("a\x01\x1b[31mb\x7f\u0085c\td") << true << QStringLiteral("a[31mbc\td");
    // Percent signs are not treated as argument placeholders.
    QTest::newRow("percent signs stay") << QStringLiteral("%1 %2 %3") << true << QStringLiteral("%1 %2 %3");
    QTest::newRow("quotes") << QStringLiteral("'\"") << true << QStringLiteral("&#39;&quot;");
}

void TestMessageModel::textConversion()
{
    QFETCH(QString, text);
    QFETCH(bool, links);
    QFETCH(QString, html);
    QCOMPARE(Html::convertText(text, links, nullptr), html);
    // Besides the exact text, the separate HTML checker must find no problem in the output.
    QCOMPARE(ChatHtmlCheck::problemIn(Html::convertText(text, links, nullptr)), QString());
}

void TestMessageModel::textWithSmileys_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("links");
    QTest::addColumn<QString>("html");
    const QString smile = QStringLiteral("<img class='smiley' width=\"16\" height=\"16\" "
                                         "src=\"qrc:/windows/CommunicationsWindow/Chat/smiley_smile.png\" />");
    const QString laugh = QStringLiteral("<img class='smiley' width=\"16\" height=\"16\" "
                                         "src=\"qrc:/windows/CommunicationsWindow/Chat/smiley_laugh.png\" />");
    // A smiley code right after an address ends the link; ":)" does not become part of href.
    QTest::newRow("web address, then a smiley")
        << QStringLiteral("http://a.com/x:)") << true
        << QStringLiteral("<a href=\"http://a.com/x\">http://a.com/x</a>") + smile;
    // ":-D" in the middle of an address splits it: the part before is linked, the smiley follows,
    // and "b" is plain text.
    QTest::newRow("smiley inside a web address")
        << QStringLiteral("see http://a.com/a:-Db") << true
        << QStringLiteral("see <a href=\"http://a.com/a\">http://a.com/a</a>") + laugh + QStringLiteral("b");
    QTest::newRow("e-mail address, then a smiley")
        << QStringLiteral("bob@demo.tavo:)") << true
        << QStringLiteral("<a href=\"mailto:bob@demo.tavo\">bob@demo.tavo</a>") + smile;
    QTest::newRow("smiley, then a web address")
        << QStringLiteral(":)http://a.com/ :D") << true
        << smile + QStringLiteral("<a href=\"http://a.com/\">http://a.com/</a> ") + laugh;
    // Smileys are replaced even with links off, and markup around them is still escaped.
    QTest::newRow("smileys around markup, links off")
        << QStringLiteral("a:)<b>\n:D") << false
        << QStringLiteral("a") + smile + QStringLiteral("&lt;b&gt;<br/>") + laugh;
    // With links off, an address followed by a smiley code gives plain text and then the image.
    QTest::newRow("address with a smiley, links off")
        << QStringLiteral("http://a.com/x:)") << false << QStringLiteral("http://a.com/x") + smile;
}

void TestMessageModel::textWithSmileys()
{
    QFETCH(QString, text);
    QFETCH(bool, links);
    QFETCH(QString, html);
    // A default-constructed smiley set is enough to turn these codes into images.
    Vyx::Models::SmileysPtr smileys;
    const QString made = Html::convertText(text, links, &smileys);
    QCOMPARE(ChatHtmlCheck::problemIn(made), QString());
    QCOMPARE(made, html);
}

void TestMessageModel::hostileMessagesRenderAsText_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("script tag") << QStringLiteral("<script>window.qml.acceptClicked('x')</script>");
    QTest::newRow("image handler") << QStringLiteral("<img src=x onerror=alert(1)>");
    QTest::newRow("attribute break") << QStringLiteral("http://a.com/x\"onmouseover=\"window.qml.cancelClicked(1)\"");
    QTest::newRow("single-quote break") << QStringLiteral("http://a.com/x'onclick='alert(1)");
    QTest::newRow("javascript link") << QStringLiteral("javascript:alert(1) JAVASCRIPT://x%0aalert(1)");
    QTest::newRow("data link") << QStringLiteral("data://text/html,<script>alert(1)</script>");
    QTest::newRow("mailto with markup") << QStringLiteral("a<b>@x.com c\"@d.ef mailto:x@y.com\"><script>");
    QTest::newRow("bidi and controls") << QStringLiteral("\u202Egnp.exe \u2066x\u2069 \u200F\x00\x07\x1b]0;title\x07");
    QTest::newRow("smiley codes around markup") << QStringLiteral(":)<b>:(</b>;-):D");
    QTest::newRow("private-use characters") << QStringLiteral("\uE100\uE101 text");
    // A single word of 3000 characters followed by markup.
    QTest::newRow("very long word") << QString(3000, QLatin1Char('a')) + QStringLiteral("<i>");
    QTest::newRow("long link") << QStringLiteral("http://a.com/") + QString(3000, QLatin1Char('b'));
    QTest::newRow("parentheses") << QStringLiteral("http://a.com/((((((((((((((((((((((((((((((x");
    QTest::newRow("comment and CDATA") << QStringLiteral("<!-- --> <![CDATA[x]]> </div></body>");
}

void TestMessageModel::hostileMessagesRenderAsText()
{
    QFETCH(QString, text);
    Vyx::Models::SmileysPtr smileys;
    // Each text is checked with links both on and off.
    for (bool links : {true, false}) {
        const QString html = Html::convertText(text, links, &smileys);
        QCOMPARE(ChatHtmlCheck::problemIn(html), QString());
        QVERIFY(!html.contains(QStringLiteral("<script"), Qt::CaseInsensitive));
        // The NUL character from the "bidi and controls" row is removed.
        QVERIFY(!html.contains(QChar(0)));
    }
    // The whole block too: header, name and content.
    auto model = makeModel();
    // The model uses the same smiley set, so its content can be compared with convertText's
    // output.
    model->setSmileys(&smileys);
    // The hostile text also becomes the sender's name, so the header is tested along with the
    // content.
    model->participantNameChanged(QStringLiteral("evil"), text);
    model->pageLoadFinishedDelayed();
    QSignalSpy blocks(model.get(), qOverload<const QString&, bool>(&MessageModel::messageAdded));
    addTo(source(), 1, QStringLiteral("evil"), text, kDay);
    const QString block = blockText(blocks, 0);
    // The expected content is built from the public helpers: convertText with links on, then
    // isolate, then content(false, ...) for a received message.
    const QString content = Html::content(false, Html::isolate(Html::convertText(text, true, &smileys)));
    QVERIFY(block.endsWith(content));
    // What comes before the content is the date line and the header.
    const QString header = block.left(block.size() - content.size());
    // The name appears in the header exactly as escape gives it.
    QVERIFY(header.contains(QStringLiteral("'>") + Html::escape(text) + QStringLiteral("</bdi>")));
    // What precedes the name is the templates' own markup only.
    QCOMPARE(header.count(QLatin1Char('<')), 8); // date line and header
}

void TestMessageModel::hugeMessageStaysLinear()
{
    // A message of 1 MB: words of every kind the expressions look at.
    QString text;
    // Each word is aimed at one kind of match: dotted runs, mail addresses, web addresses, markup,
    // a long word and a dotted run ending in @.
    const QStringList words{QStringLiteral("a.b.c.d.e.f.g.h"), QStringLiteral("x@y"),
                            QStringLiteral("http://a.com/p"),  QStringLiteral("<b>"),
                            QString(300, QLatin1Char('w')),    QStringLiteral("a.a.a.a.a.a@")};
    // Words are repeated until the text reaches 1 MiB.
    for (int i = 0; text.size() < 1024 * 1024; ++i)
        text += words.at(i % words.size()) + QLatin1Char(' ');
    // Another 1 MiB of dots is appended, bringing the input to at least 2 MiB.
    text += QString(1024 * 1024, QLatin1Char('.'));
    const QString html = Html::convertText(text, true, nullptr);
    QCOMPARE(ChatHtmlCheck::problemIn(html), QString());
    // The output is longer than the input, because links and entities add text.
    QVERIFY(html.size() > text.size());
}

void TestMessageModel::hugeMessageShowsItsStart()
{
    auto model = makeModel();
    model->pageLoadFinishedDelayed();
    QSignalSpy blocks(model.get(), qOverload<const QString&, bool>(&MessageModel::messageAdded));
    // 4000 characters are shown in full, with no mark.
    addTo(source(), 1, QStringLiteral("bob"), QString(4000, QLatin1Char('a')), kDay);
    // 4001 characters show the first 4000 and a mark for the one left out.
    addTo(source(), 1, QStringLiteral("bob"), QString(4001, QLatin1Char('b')), kDay);
    QVERIFY(blockText(blocks, 0).endsWith(QString(4000, QLatin1Char('a')) + QStringLiteral("</bdi></div>")));
    QVERIFY(blockText(blocks, 1).endsWith(QString(4000, QLatin1Char('b'))
                                          + QStringLiteral("</bdi><br/>(1 more characters not shown)</div>")));
    // The chat keeps the whole message.
    QCOMPARE(source()->getMessages().at(1).getContentStr().size(), 4001);
}

void TestMessageModel::cutMessageCountsAllNotShown_data()
{
    QTest::addColumn<int>("length"); // of the text that came
    QTest::addColumn<int>("cut");    // the characters cut before it came
    QTest::addColumn<QString>("mark");

    QTest::newRow("whole") << 10 << 0 << QString();
    // 10 characters arrived and 5 were cut before they came, so 5 are not shown.
    QTest::newRow("cut before it came, short") << 10 << 5 << QStringLiteral("(5 more characters not shown)");
    QTest::newRow("cut here only") << 4001 << 0 << QStringLiteral("(1 more characters not shown)");
    // 100,018 characters sent, 65,536 of them came: 61,536 not shown here
    // and 34,482 cut before.
    QTest::newRow("a message of 100,018 characters")
        << 65536 << 34482 << QStringLiteral("(96018 more characters not shown)");
    // 1 left out here plus INT_MAX cut before gives 2147483648, which is past int, so the count
    // must not wrap.
    QTest::newRow("the largest count") << 4001 << std::numeric_limits<int>::max()
                                       << QStringLiteral("(2147483648 more characters not shown)");
    // A negative cut counts as zero, so a 10-character message gets no mark.
    QTest::newRow("a count below zero is none") << 10 << -7 << QString();
}

// The mark at the end of a message counts every character the reader does
// not see: those left out here and those cut before the message came.
void TestMessageModel::cutMessageCountsAllNotShown()
{
    QFETCH(int, length);
    QFETCH(int, cut);
    QFETCH(QString, mark);
    auto model = makeModel();
    model->pageLoadFinishedDelayed();
    QSignalSpy blocks(model.get(), qOverload<const QString&, bool>(&MessageModel::messageAdded));
    Vyx::Data::Message::Data message(QStringLiteral("cut-1"), 1, kDay, QStringLiteral("bob"),
                                     QString(length, QLatin1Char('c')));
    // The cut count is set on the message before it is added to the chat.
    message.setCutLength(cut);
    source()->addMessage(message);
    const QString block = blockText(blocks, 0);
    // Up to 4000 characters of the message are shown.
    const QString shown = QString(qMin(length, 4000), QLatin1Char('c')) + QStringLiteral("</bdi>");
    if (mark.isEmpty()) {
        QVERIFY(block.endsWith(shown + QStringLiteral("</div>")));
        QVERIFY(!block.contains(QStringLiteral("not shown")));
    } else {
        // On failure, the last 120 characters of the block are printed.
        QVERIFY2(block.endsWith(shown + QStringLiteral("<br/>") + mark + QStringLiteral("</div>")),
                 qPrintable(block.right(120)));
    }
}

// A room's writer shows by the nickname the room gives, not by the room's
// address; a later name of the sender's id changes the header as before.
void TestMessageModel::roomWriterGoesByNickname()
{
    auto model = makeModel();
    model->pageLoadFinishedDelayed();
    QSignalSpy blocks(model.get(), qOverload<const QString&, bool>(&MessageModel::messageAdded));
    Vyx::Data::Message::Data message(QStringLiteral("r-1"), 1, kDay, QStringLiteral("team@conference.tavo.test/Cleo"),
                                     QStringLiteral("hello room"));
    // The nickname contains markup, and the header shows it escaped.
    message.setSenderName(QStringLiteral("Cleo <b>"));
    source()->addMessage(message);
    const QString block = blockText(blocks, 0);
    QVERIFY2(block.contains(QStringLiteral(">Cleo &lt;b&gt;</bdi>")), qPrintable(block));
    // The room address in the sender id does not appear as the name.
    QVERIFY(!block.contains(QStringLiteral(">team@conference")));
    // Without a nickname the known name or the address shows, as before.
    Vyx::Data::Message::Data plain(QStringLiteral("r-2"), 1, kDay.addSecs(60), QStringLiteral("dan@tavo.test"),
                                   QStringLiteral("hi"));
    source()->addMessage(plain);
    QVERIFY(blockText(blocks, 1).contains(QStringLiteral(">dan@tavo.test</bdi>")));
}

void TestMessageModel::pendingBlocksComeOutInOrder()
{
    auto model = makeModel();
    // The page is not loaded here, so blocks wait in a queue.
    QSignalSpy blocks(model.get(), qOverload<const QString&, bool>(&MessageModel::messageAdded));
    QSignalSpy incoming(model.get(), &MessageModel::incomingMessage);
    addTo(source(), 1, QStringLiteral("bob"), QStringLiteral("first"), kDay);
    addTo(source(), 1, QStringLiteral("bob"), QStringLiteral("second"), kDay);
    // The add-users hint is queued as well.
    model->onShowAddUsersInfo();
    QCOMPARE(blocks.size(), 0);
    // incomingMessage fires straight away for each received message, even while their blocks wait.
    QCOMPARE(incoming.size(), 2);
    // Unlike pageLoadFinishedDelayed, this releases the queue later, so nothing comes out yet and
    // QTRY_COMPARE runs the event loop until it does.
    model->pageLoadFinished();
    QCOMPARE(blocks.size(), 0); // queued
    // The hint comes out first, ahead of the messages that were queued before it.
    QTRY_COMPARE(blocks.size(), 3);
    QVERIFY(blockText(blocks, 0).contains(QStringLiteral("Drag and drop contacts")));
    QVERIFY(blockText(blocks, 1).contains(QStringLiteral("first")));
    QVERIFY(blockText(blocks, 2).contains(QStringLiteral("second")));
    // Every block from the queue is appended, so its flag is false.
    for (const QList<QVariant>& block : blocks)
        QCOMPARE(block.at(1), QVariant(false));
    // Loaded: the hint goes straight to the page, at its top.
    model->onShowAddUsersInfo();
    QCOMPARE(blocks.size(), 4);
    // After loading, the hint carries true in its second argument.
    QCOMPARE(blocks.at(3).at(1), QVariant(true));
    // A new history age clears the flag: blocks wait again.
    model->updateMessagesFrom(MessageModel::LastWeek);
    // Changing the history age clears the loaded flag.
    QVERIFY(!model->pageLoaded());
    addTo(source(), 1, QStringLiteral("bob"), QStringLiteral("third"), kDay);
    // The third message waits again, so no new block comes out.
    QCOMPARE(blocks.size(), 4);
}

void TestMessageModel::rebuildRendersEverythingAgain()
{
    auto model = makeModel();
    QSignalSpy html(model.get(), &MessageModel::htmlChanged);
    addTo(source(), 1, QStringLiteral("bob"), QStringLiteral("one"), kDay);
    addTo(source(), 1, QStringLiteral("bob"), QStringLiteral("two"), kDay);
    // The rebuild is announced through htmlChanged, and QTRY_COMPARE waits for it.
    model->updateMessagesFrom(MessageModel::All);
    QTRY_COMPARE(html.size(), 1);
    const QString page = model->htmlContent();
    QVERIFY(page.contains(QStringLiteral("<body><div id='messagelist'>")));
    // Two messages on the same day from one sender in one run give one date line and one remote
    // header.
    QCOMPARE(page.count(QStringLiteral("<div class='date'>")), 1);
    QCOMPARE(page.count(QStringLiteral("remote_sender_bg")), 1);
    QVERIFY(page.indexOf(QStringLiteral(">one<")) < page.indexOf(QStringLiteral(">two<")));
    QVERIFY(page.endsWith(QStringLiteral("</div></body>")));
    // The same again: the run state starts afresh with every rebuild.
    model->modelReset();
    // A second rebuild produces the identical page.
    QCOMPARE(model->htmlContent(), page);
    // A removed message rebuilds the page without it.
    QVERIFY(source()->removeMessage(source()->getMessages().at(0).getId()));
    QVERIFY(!model->htmlContent().contains(QStringLiteral(">one<")));
}

// The status line's text shows the date and the minute: it changes (and
// says so) only when a received message moves it to another minute.
void TestMessageModel::lastReceivedTextFollowsTheMinute()
{
    auto model = makeModel();
    // Before any message is received, the text is empty.
    QCOMPARE(model->lastMessageReceivedText(), QString());
    QSignalSpy times(model.get(), &MessageModel::lastMessageReceivedChanged);
    QSignalSpy texts(model.get(), &MessageModel::lastMessageReceivedTextChanged);
    const QDateTime first = kDay.addSecs(5);
    addTo(source(), 1, QStringLiteral("bob"), QStringLiteral("one"), first);
    QCOMPARE(model->lastMessageReceivedText(), Utils::StringHelper::formatDateTime(first));
    QCOMPARE(texts.size(), 1);
    // 40 seconds after the start is still the same minute as 5 seconds, so the time signal fires
    // but the text signal does not.
    addTo(source(), 1, QStringLiteral("bob"), QStringLiteral("two"), kDay.addSecs(40));
    QCOMPARE(times.size(), 2);
    QCOMPARE(texts.size(), 1);
    // A sent message leaves both alone.
    addTo(source(), 0, QStringLiteral("me"), QStringLiteral("three"), kDay.addSecs(80));
    QCOMPARE(times.size(), 2);
    QCOMPARE(texts.size(), 1);
    // 61 seconds after the start falls in the next minute, so a new text is announced.
    const QDateTime later = kDay.addSecs(61);
    addTo(source(), 1, QStringLiteral("bob"), QStringLiteral("four"), later);
    QCOMPARE(texts.size(), 2);
    QCOMPARE(model->lastMessageReceivedText(), Utils::StringHelper::formatDateTime(later));
    QVERIFY(model->lastMessageReceivedText() != Utils::StringHelper::formatDateTime(first));
    // The next day at the same minute is another text.
    addTo(source(), 1, QStringLiteral("bob"), QStringLiteral("five"), later.addDays(1));
    QCOMPARE(texts.size(), 3);
    QCOMPARE(model->lastMessageReceived(), later.addDays(1));
}

// Rebuilding a long transcript tells the last received time once, at the
// end, not once for every received message in it.
void TestMessageModel::rebuildAnnouncesTheLastReceivedOnce()
{
    // 50 messages 90 seconds apart, alternating between sent (even i) and received (odd i); the
    // last received one is i = 49, at 4410 seconds.
    for (int i = 0; i < 50; ++i)
        addTo(source(), i % 2, QStringLiteral("bob"), QStringLiteral("m%1").arg(i), kDay.addSecs(i * 90));
    auto model = makeModel();
    QSignalSpy times(model.get(), &MessageModel::lastMessageReceivedChanged);
    QSignalSpy texts(model.get(), &MessageModel::lastMessageReceivedTextChanged);
    // A single reset emits each last-received signal once, for message 49.
    model->modelReset();
    QCOMPARE(times.size(), 1);
    QCOMPARE(texts.size(), 1);
    QCOMPARE(model->lastMessageReceived(), kDay.addSecs(49 * 90));
    QCOMPARE(model->lastMessageReceivedText(), Utils::StringHelper::formatDateTime(kDay.addSecs(49 * 90)));
    // Nothing new: a second rebuild announces nothing.
    model->modelReset();
    QCOMPARE(times.size(), 1);
    QCOMPARE(texts.size(), 1);
}

// The escaping of every text put into the page: the five HTML specials
// become entities, control characters other than line feed and tab go,
// everything else stays as it is.
void TestMessageModel::escapingMatchesTheHtmlRules_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("escaped");
    QTest::newRow("plain") << QStringLiteral("Morning, all") << QStringLiteral("Morning, all");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("specials") << QStringLiteral("<a href=\"x\" title='y'>&</a>")
                              << QStringLiteral("&lt;a href=&quot;x&quot; title=&#39;y&#39;&gt;&amp;&lt;/a&gt;");
    // An entity that is already escaped is escaped again, so it shows as text.
    QTest::newRow("entity stays text") << QStringLiteral("&lt;") << QStringLiteral("&amp;lt;");
    // Controls are removed, DEL and U+0085 included.
    QTest::newRow("controls") << QStringLiteral("a\x01"
                                                "b\x7F"
                                                "\u0085c\x1B")
                              << QStringLiteral("abc");
    QTest::newRow("line feed and tab") << QStringLiteral("a\nb\tc") << QStringLiteral("a\nb\tc");
    // A text made only of controls escapes to an empty string.
    QTest::newRow("only controls") << QStringLiteral("\x01\x02\x03") << QString();
    QTest::newRow("control before special") << QStringLiteral("\x01<") << QStringLiteral("&lt;");
    // escape keeps bidirectional marks; isolating them is a separate step (see
    // outsideTextIsIsolated).
    QTest::newRow("bidirectional") << QStringLiteral("\u202Eevil\u202C") << QStringLiteral("\u202Eevil\u202C");
    // Surrogate pairs pass through unchanged.
    QTest::newRow("surrogates") << QStringLiteral("\U0001F600<") << QStringLiteral("\U0001F600&lt;");
}

void TestMessageModel::escapingMatchesTheHtmlRules()
{
    QFETCH(QString, text);
    QFETCH(QString, escaped);
    QCOMPARE(Html::escape(text), escaped);
}

void TestMessageModel::shareTaggedMessagesNeverShow()
{
    auto model = makeModel();
    model->pageLoadFinishedDelayed();
    QSignalSpy blocks(model.get(), qOverload<const QString&, bool>(&MessageModel::messageAdded));
    // A message carrying this tag produces no block.
    addTo(source(), 1, QStringLiteral("bob"), QStringLiteral("<webcollab id='1'/>"), kDay);
    QCOMPARE(blocks.size(), 0);
    // A rebuild leaves it out as well.
    model->modelReset();
    QVERIFY(!model->htmlContent().contains(QStringLiteral("webcollab")));
}

void TestMessageModel::systemLines_data()
{
    using P = Vyx::Data::CommsSessionParticipant;
    // The slot column chooses which call systemLines makes; affiliation and reason matter only for
    // slot 4.
    QTest::addColumn<int>("slot");
    QTest::addColumn<int>("affiliation");
    QTest::addColumn<int>("reason");
    QTest::addColumn<QString>("start");
    QTest::addColumn<bool>("timed");
    // The initial list escapes each name and wraps it in its own bdi, with names separated by
    // commas.
    QTest::newRow("initial list") << 0 << 0 << 0
                                  << QStringLiteral("In chat: <bdi>&lt;b&gt;Ann&lt;/b&gt;</bdi>, <bdi>Bob</bdi>")
                                  << false;
    QTest::newRow("joined") << 1 << 0 << 0 << QStringLiteral("<bdi>&lt;b&gt;Ann&lt;/b&gt;</bdi> joined chat ") << true;
    QTest::newRow("guest pending") << 2 << 0 << 0
                                   << QStringLiteral(
                                          "<bdi>&lt;b&gt;Ann&lt;/b&gt;</bdi> has requested to join your room ")
                                   << true;
    QTest::newRow("guest accepted") << 3 << 0 << 0
                                    << QStringLiteral("<bdi>&lt;b&gt;Ann&lt;/b&gt;</bdi> has joined your room ")
                                    << true;
    // With the same call, the affiliation alone chooses the wording: a pending guest was declined,
    // a guest left, a member left chat.
    QTest::newRow("guest declined")
        << 4 << int(P::GuestPending) << 0
        << QStringLiteral("<bdi>&lt;b&gt;Ann&lt;/b&gt;</bdi>'s request to join your room has been declined ") << true;
    QTest::newRow("guest left") << 4 << int(P::Guest) << 0
                                << QStringLiteral("<bdi>&lt;b&gt;Ann&lt;/b&gt;</bdi> has left the room ") << true;
    // Reason 1 turns a guest's leaving into a dismissal.
    QTest::newRow("guest dismissed") << 4 << int(P::Guest) << 1
                                     << QStringLiteral("<bdi>&lt;b&gt;Ann&lt;/b&gt;</bdi> has been dismissed ") << true;
    QTest::newRow("member left") << 4 << int(P::Member) << 0
                                 << QStringLiteral("<bdi>&lt;b&gt;Ann&lt;/b&gt;</bdi> has left chat ") << true;
    QTest::newRow("joined share") << 5 << 0 << 0
                                  << QStringLiteral("<bdi>&lt;b&gt;Ann&lt;/b&gt;</bdi> joined Desktop Share ") << true;
    QTest::newRow("left share") << 6 << 0 << 0
                                << QStringLiteral("<bdi>&lt;b&gt;Ann&lt;/b&gt;</bdi> left Desktop Share ") << true;
    // The room-closed line carries no time, so it has to equal prefix plus the closing tag.
    QTest::newRow("room closed") << 7 << 0 << 0 << QStringLiteral("Your share has been closed.") << false;
}

// A file the service refused: the party by name and what to do; every
// text from outside shows as text.
void TestMessageModel::fileNotSentLine_data()
{
    QTest::addColumn<QString>("party");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("line");
    const QString bob = QStringLiteral("sip:bob@demo.tavo");
    // A reason equal to the address followed by " cannot receive files now" chooses the wording
    // that asks for a resend once the party is signed in.
    QTest::newRow("the party is not signed in")
        << "Bob Baker" << bob << "notes.txt" << bob + " cannot receive files now"
        << "The file &quot;notes.txt&quot; could not be sent because Bob Baker cannot receive files now. Send it "
           "again once Bob Baker is signed in.";
    // With an empty party name, the address is used in its place.
    QTest::newRow("a party without a name")
        << "" << bob << "a.txt" << bob + " cannot receive files now"
        << "The file &quot;a.txt&quot; could not be sent because sip:bob@demo.tavo cannot receive files now. Send it "
           "again once sip:bob@demo.tavo is signed in.";
    // Any other reason follows a colon and ends with a period.
    QTest::newRow("another reason")
        << "Bob Baker" << bob << "big.iso"
        << "larger than 64 MiB"
        << "The file &quot;big.iso&quot; could not be sent to Bob Baker: larger than 64 MiB.";
    // A reason of a single space counts as no reason and gives "Try again later."
    QTest::newRow("no reason") << "Bob Baker" << bob << "a.txt"
                               << " "
                               << "The file &quot;a.txt&quot; could not be sent to Bob Baker. Try again later.";
    // The file name, the party and the reason are all escaped.
    QTest::newRow("markup everywhere")
        << "<b>Bob</b>" << bob << "<img src=x onerror=alert(1)>.txt" << bob + " cannot receive files now"
        << "The file &quot;&lt;img src=x onerror=alert(1)&gt;.txt&quot; could not be sent because "
           "&lt;b&gt;Bob&lt;/b&gt; cannot receive files now. Send it again once &lt;b&gt;Bob&lt;/b&gt; is signed in.";
    // A line feed and a tab are kept, and \x01 is removed.
    QTest::newRow("control characters") << "Bob\nBaker" << bob << "a\tb.txt"
                                        << "no\x01 way"
                                        << "The file &quot;a\tb.txt&quot; could not be sent to Bob\nBaker: no way.";
}

void TestMessageModel::fileNotSentLine()
{
    QFETCH(QString, party);
    QFETCH(QString, address);
    QFETCH(QString, fileName);
    QFETCH(QString, reason);
    QFETCH(QString, line);
    auto model = makeModel();
    model->pageLoadFinishedDelayed();
    QSignalSpy blocks(model.get(), qOverload<const QString&, bool>(&MessageModel::messageAdded));
    model->fileNotSent(party, address, fileName, reason);
    // The refusal gives exactly one block.
    QCOMPARE(blocks.size(), 1);
    const QString block = blockText(blocks, 0);
    QVERIFY2(block.contains(line), qPrintable(block));
}

void TestMessageModel::systemLines()
{
    using P = Vyx::Data::CommsSessionParticipant;
    QFETCH(int, slot);
    QFETCH(int, affiliation);
    QFETCH(int, reason);
    QFETCH(QString, start);
    QFETCH(bool, timed);
    auto model = makeModel();
    model->pageLoadFinishedDelayed();
    QSignalSpy blocks(model.get(), qOverload<const QString&, bool>(&MessageModel::messageAdded));
    QSignalSpy incoming(model.get(), &MessageModel::incomingMessage);
    const QString name = QStringLiteral("<b>Ann</b>");
    // Slots 0 and 1 differ only in the flag passed with the list.
    switch (slot) {
    case 0: model->participantAdded({name, QStringLiteral("Bob")}, true); break;
    case 1: model->participantAdded({name, QStringLiteral("Bob")}, false); break;
    case 2: model->participantGuestPending(QStringLiteral("g1"), name); break;
    case 3: model->guestParticipantAccepted(name); break;
    case 4: model->participantRemoved(name, P::ChatAffiliation(affiliation), P::ParticipantLeaveReason(reason)); break;
    case 5: model->participantJoinedShare(name); break;
    case 6: model->participantLeftShare(name); break;
    default: model->onRoomClosed(); break;
    }
    QCOMPARE(blocks.size(), 1);
    const QString line = blockText(blocks, 0);
    const QString prefix = QStringLiteral("<div class='system_msg'>") + start;
    QVERIFY2(line.startsWith(prefix), qPrintable(line));
    QVERIFY(line.endsWith(QStringLiteral("</div>")));
    // The closing tag alone is 6 characters, so a timed line must carry more than that after the
    // prefix: its time.
    if (timed)
        QVERIFY(line.size() > prefix.size() + 6);
    else
        QCOMPARE(line, prefix + QStringLiteral("</div>"));
    // The second name shows only in the initial list; a later join gives one line for the first
    // name only.
    QVERIFY(!line.contains(QStringLiteral("Bob")) || slot == 0);
    // System lines do not count as incoming messages.
    QCOMPARE(incoming.size(), 0);
}

void TestMessageModel::currentSharerChanged()
{
    auto model = makeModel();
    model->pageLoadFinishedDelayed();
    QSignalSpy blocks(model.get(), qOverload<const QString&, bool>(&MessageModel::messageAdded));
    // A doubled name shortens to one word; from no sharer, only a start line appears.
    model->onCurrentSharerChanged(QString(), QStringLiteral("Ann ann"));
    QCOMPARE(blocks.size(), 1);
    QVERIFY(blockText(blocks, 0).startsWith(QStringLiteral("<div class='system_msg'><bdi>Ann</bdi>'s share started ")));
    // Moving from one sharer to another gives two blocks: stopped, then started.
    model->onCurrentSharerChanged(QStringLiteral("Ann"), QStringLiteral("Bob"));
    QCOMPARE(blocks.size(), 3);
    QVERIFY(blockText(blocks, 1).contains(QStringLiteral("<bdi>Ann</bdi>'s share stopped")));
    QVERIFY(blockText(blocks, 2).contains(QStringLiteral("<bdi>Bob</bdi>'s share started")));
}

void TestMessageModel::desktopShareDisplayName_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    // Two words that differ only in case collapse to one.
    QTest::newRow("name twice") << QStringLiteral("Ann ann") << QStringLiteral("Ann");
    QTest::newRow("two names") << QStringLiteral("Ann Bob") << QStringLiteral("Ann Bob");
    // Three parts are left whole.
    QTest::newRow("three parts") << QStringLiteral("Ann ann ann") << QStringLiteral("Ann ann ann");
    QTest::newRow("empty") << QString() << QString();
    // A text that is not two words is returned unchanged.
    QTest::newRow("unknown address") << QStringLiteral("x@y/res") << QStringLiteral("x@y/res");
}

void TestMessageModel::desktopShareDisplayName()
{
    QFETCH(QString, text);
    QFETCH(QString, name);
    QCOMPARE(makeModel()->getDesktopShareDisplayName(text), name);
}

void TestMessageModel::typingLine_data()
{
    QTest::addColumn<QStringList>("typers");
    QTest::addColumn<QString>("line");
    // Each name between U+2068 and U+2069: its direction stays its own.
    QTest::newRow("known") << QStringList{QStringLiteral("SIP:Ann@Demo.Tavo")}
                           << QStringLiteral("\u2068Ann\u2069 is typing...");
    // Ids with no known name are shown lower-cased.
    QTest::newRow("two unknown") << QStringList{QStringLiteral("X@y"), QStringLiteral("Z@w")}
                                 << QStringLiteral("\u2068x@y\u2069, \u2068z@w\u2069 are typing...");
    // An override inside the id is closed with U+202C before the isolate ends.
    QTest::newRow("right-to-left override") << QStringList{QStringLiteral("evil\u202Egnp@x")}
                                            << QStringLiteral("\u2068evil\u202Egnp@x\u202C\u2069 is typing...");
    // With no typers, the line is empty.
    QTest::newRow("nobody") << QStringList() << QString();
}

void TestMessageModel::typingLine()
{
    QFETCH(QStringList, typers);
    QFETCH(QString, line);
    auto model = makeModel();
    // The name is set for a lower-case id, and the "known" row's id in capitals still finds it.
    model->participantNameChanged(QStringLiteral("sip:ann@demo.tavo"), QStringLiteral("Ann"));
    QSignalSpy changed(model.get(), &MessageModel::typingNotificationChanged);
    model->typersChanged(typers);
    QCOMPARE(model->typingNotification(), line);
    // Each call emits the change signal once, including the "nobody" row, where the line was empty
    // before and after.
    QCOMPARE(changed.size(), 1);
}

void TestMessageModel::participantNames()
{
    Vyx::Data::CommsSessionParticipants participants;
    participants.add(QStringLiteral("sip:ann@demo.tavo"), QStringLiteral("Ann"), 3);
    auto model = makeModel();
    QSignalSpy names(model.get(), &MessageModel::contactNameChanged);
    // Setting the list announces the names already in it at once.
    model->setParticipants(&participants);
    QCOMPARE(names.size(), 1);
    // The announced id is the cleaned one.
    QCOMPARE(names.at(0).at(0).toString(), QStringLiteral("sipanndemotavo"));
    // Later name changes of the list reach the page, loaded or not.
    emit participants.participantNameChanged(QStringLiteral("sip:ann@demo.tavo"), QStringLiteral("Ann A."));
    QCOMPARE(names.size(), 2);
    QSignalSpy blocks(model.get(), qOverload<const QString&, bool>(&MessageModel::messageAdded));
    // Emitted through the list object, not through a call on the model.
    emit participants.participantAdded({QStringLiteral("Ann A.")}, true);
    QCOMPARE(blocks.size(), 0); // pending until the page loads
    model->pageLoadFinishedDelayed();
    QCOMPARE(blocks.size(), 1);
    // The stored names are handed to the page once it has loaded.
    QCOMPARE(names.size(), 3);
    QCOMPARE(names.at(2).at(1).toString(), QStringLiteral("Ann A."));
    // A received message shows the stored name.
    addTo(source(), 1, QStringLiteral("sip:ann@demo.tavo"), QStringLiteral("hi"), kDay);
    // A received message from that id shows the stored name.
    QVERIFY(blockText(blocks, 1).contains(QStringLiteral(">Ann A.</bdi>")));
}

void TestMessageModel::transferBlockByState_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("direction");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("filename");
    QTest::addColumn<QString>("details");
    // The progress bar at 0, as the rows with a progress bar expect it.
    const QString progress0 = Html::ftProgress(QStringLiteral("ft1"), 0);
    // The incoming offer has no progress bar, and its details give the size.
    QTest::newRow("incoming offer") << 12 << 0 << true << QString()
                                    << QStringLiteral("File Size ") + Utils::StringHelper::formatSize(2048);
    QTest::newRow("outgoing offer") << 3 << 1 << true << progress0
                                    << QStringLiteral("Waiting... | <span class='ft_button' "
                                                      "onclick='window.qml.cancelClicked(\"ft1\"); return "
                                                      "false;'>Cancel Transfer</span>");
    // An invalid offer reads as failed, whatever its state.
    QTest::newRow("invalid offer") << 1 << 0 << false << QString() << QStringLiteral("Transfer failed");
    QTest::newRow("running") << 6 << 0 << true << progress0
                             << QStringLiteral("Receiving file <span id='ft_loaded-ft1'>0</span> of %1 | <span "
                                               "class='ft_button' onclick='window.qml.cancelClicked(\"ft1\"); "
                                               "return false;'>Cancel Transfer</span>")
                                    .arg(Utils::StringHelper::formatSize(2048));
    QTest::newRow("sent") << 7 << 1 << true << QString() << QStringLiteral("File sent");
    QTest::newRow("cancelled") << 8 << 0 << true << QString() << QStringLiteral("Transfer cancelled");
    QTest::newRow("failed") << 9 << 0 << true << QString() << QStringLiteral("Transfer failed");
    QTest::newRow("timed out") << 10 << 0 << true << QString() << QStringLiteral("Transfer timed out");
    QTest::newRow("encryption") << 18 << 0 << true << QString()
                                << QStringLiteral("Transfer failed. Incompatible encryption level.");
    // The file path points into the empty directory, so the received file is reported as missing.
    QTest::newRow("received, file gone") << 19 << 0 << true << QString() << QStringLiteral("The file does not exist");
}

void TestMessageModel::transferBlockByState()
{
    QFETCH(int, state);
    QFETCH(int, direction);
    QFETCH(bool, valid);
    QFETCH(QString, filename);
    QFETCH(QString, details);
    FTAdapter* ft = transfer(QStringLiteral("ft1"), state, direction);
    ft->setValid(valid);
    // The file is never created, so it does not exist.
    ft->setLocalFilePath(m_Dir->filePath(QStringLiteral("gone.pdf")));
    auto model = makeModel();
    model->pageLoadFinishedDelayed();
    QSignalSpy blocks(model.get(), qOverload<const QString&, bool>(&MessageModel::messageAdded));
    QSignalSpy incoming(model.get(), &MessageModel::incomingMessage);
    model->addFiletransfer(ft);
    QCOMPARE(blocks.size(), 1);
    const QString block = blockText(blocks, 0);
    // The incoming-offer row: after the name come Accept and Decline buttons in place of a
    // progress bar.
    if (state == 12) {
        QVERIFY(block.contains(QStringLiteral(
            "<span><bdi>report.pdf</bdi></span><span><div class='ft_buttons'><span class='ft_button' "
            "onclick='window.qml.acceptClicked(\"ft1\"); return false;'>Accept</span> | <span class='ft_button' "
            "onclick='window.qml.cancelClicked(\"ft1\"); return false;'>Decline</span></div></span>")));
    } else {
        QVERIFY2(block.contains(
                     QStringLiteral("<div class='filename'><span><bdi>report.pdf</bdi></span><span>%1</span></div>")
                         .arg(filename)),
                 qPrintable(block));
    }
    QVERIFY2(block.endsWith(QStringLiteral("<div class='filedetails'>%1</div></div>").arg(details)), qPrintable(block));
    QVERIFY(block.contains(QStringLiteral("<div class='filetransfer' id='filetransfer-ft1'>")));
    // Only an incoming transfer raises incomingMessage.
    QCOMPARE(incoming.size(), direction == 0 ? 1 : 0);
}

void TestMessageModel::progressOffsets_data()
{
    QTest::addColumn<int>("percent");
    QTest::addColumn<int>("offset");
    // 0 % sits at -51 px, 50 % at -25 px and 100 % at 0 px; values outside 0 to 100 are clamped.
    QTest::newRow("0") << 0 << -51;
    QTest::newRow("50") << 50 << -25;
    QTest::newRow("100") << 100 << 0;
    QTest::newRow("above") << 250 << 0;
    QTest::newRow("below") << -7 << -51;
}

void TestMessageModel::progressOffsets()
{
    QFETCH(int, percent);
    QFETCH(int, offset);
    QCOMPARE(Html::progressOffset(percent), offset);
    FTAdapter* ft = transfer(QStringLiteral("ft1"), FTAdapter::Offered, FTAdapter::Outgoing);
    ft->setFileSize(100);
    // With a size of 100, the bytes done equal the percent, clamped to 0 to 100.
    ft->setBytesDone(qBound(0, percent, 100));
    auto model = makeModel();
    model->pageLoadFinishedDelayed();
    QSignalSpy blocks(model.get(), qOverload<const QString&, bool>(&MessageModel::messageAdded));
    model->addFiletransfer(ft);
    // The drawn block uses the same offset as progressOffset.
    QVERIFY(blockText(blocks, 0).contains(QStringLiteral("style='background-position: %1px 0px;'").arg(offset)));
}

void TestMessageModel::outgoingTooLargeIsCancelledWhenDrawn()
{
    // A configuration whose two values are both 1000, under the makeModel getter that the size
    // limits read.
    const Vyx::Configuration::Config config(
        "<configuration version=\"1\"><value id=\"1010\">1000</value><value id=\"1011\">1000</value></configuration>",
        QString());
    // This transfer is 2048 bytes, over both values.
    FTAdapter* big = transfer(QStringLiteral("big"), FTAdapter::Offered, FTAdapter::Outgoing);
    QList<bool> cancels;
    // The canceller records only the notifyPeer flag of each call.
    big->setCanceller([&cancels](FTAdapter*, bool notifyPeer) { cancels.append(notifyPeer); });
    auto model = makeModel(true, &config);
    model->pageLoadFinishedDelayed();
    QSignalSpy blocks(model.get(), qOverload<const QString&, bool>(&MessageModel::messageAdded));
    QSignalSpy updates(model.get(), &MessageModel::stateChanged);
    model->addFiletransfer(big);
    // Drawing the block cancels it exactly once, with notifyPeer false, while the block still
    // shows Waiting.
    QCOMPARE(cancels, QList<bool>{false});
    QVERIFY(blockText(blocks, 0).contains(QStringLiteral("Waiting...")));
    // The core's cancel ends in state 8, which says why.
    big->setState(FTAdapter::Cancelled);
    QCOMPARE(updates.size(), 1);
    // The update after the cancel gives the reason.
    QVERIFY(updates.at(0).at(1).toString().contains(QStringLiteral("The outgoing file is too large")));
    // A fresh block of an incoming one over the limit says so too.
    FTAdapter* in = transfer(QStringLiteral("in"), FTAdapter::Cancelled, FTAdapter::Incoming);
    model->addFiletransfer(in);
    // An incoming transfer over the limit, drawn already cancelled, gives its reason too.
    QVERIFY(blockText(blocks, 1).contains(QStringLiteral("The incoming file is too large")));
    // Within the limits: no cancel.
    FTAdapter* small = transfer(QStringLiteral("small"), FTAdapter::Offered, FTAdapter::Outgoing);
    // 999 bytes is under the limit.
    small->setFileSize(999);
    small->setCanceller([&cancels](FTAdapter*, bool notifyPeer) { cancels.append(notifyPeer); });
    model->addFiletransfer(small);
    // No new cancel call is made.
    QCOMPARE(cancels.size(), 1);
}

void TestMessageModel::hostileTransferNamesAndIds()
{
    // The id contains double and single quotes and markup.
    const QString id = QStringLiteral("x\");window.qml.openFileClicked(\"y'<b>");
    FTAdapter* ft = transfer(id, FTAdapter::WaitingForUs, FTAdapter::Incoming);
    ft->setFileName(QStringLiteral("<img src=x onerror=alert(1)>.pdf"));
    auto model = makeModel();
    model->pageLoadFinishedDelayed();
    QSignalSpy blocks(model.get(), qOverload<const QString&, bool>(&MessageModel::messageAdded));
    model->addFiletransfer(ft);
    const QString block = blockText(blocks, 0);
    QVERIFY(block.contains(QStringLiteral("<span><bdi>&lt;img src=x onerror=alert(1)&gt;.pdf</bdi></span>")));
    // In the id attribute, the id is HTML-escaped.
    QVERIFY(
        block.contains(QStringLiteral("id='filetransfer-x&quot;);window.qml.openFileClicked(&quot;y&#39;&lt;b&gt;'")));
    // In the handler the id is one JavaScript string: its quote is escaped.
    QVERIFY(block.contains(
        QStringLiteral("acceptClicked(\"x\\&quot;);window.qml.openFileClicked(\\&quot;y&#39;&lt;b&gt;\")")));
    // No raw markup from the name or the id survives.
    QVERIFY(!block.contains(QStringLiteral("<b>")));
}

void TestMessageModel::inPlaceUpdates_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("direction");
    QTest::addColumn<bool>("rejectedForType");
    QTest::addColumn<QString>("details");
    QTest::newRow("sent") << 7 << 1 << false << QStringLiteral("File sent");
    QTest::newRow("cancelled") << 8 << 0 << false << QStringLiteral("Transfer cancelled");
    // An outgoing transfer rejected for its type gets its own words.
    QTest::newRow("type, outgoing") << 8 << 1 << true << QStringLiteral("Transfer cancelled, file type not allowed.");
    // Incoming, the details are empty; rejectedTransfers shows the system line that appears for
    // that case.
    QTest::newRow("type, incoming") << 8 << 0 << true << QString();
    QTest::newRow("failed") << 9 << 0 << false << QStringLiteral("Transfer failed");
    QTest::newRow("timed out") << 10 << 0 << false << QStringLiteral("Transfer timed out");
    QTest::newRow("encryption") << 18 << 0 << false
                                << QStringLiteral("Transfer failed. Incompatible encryption level.");
    QTest::newRow("received, unchecked")
        << 19 << 0 << false
        << QStringLiteral("<span class='ft_button' onclick='window.qml.openFileClicked(\"ft1\"); return false;'>File "
                          "received, click to open</span> | <span class='ft_button' "
                          "onclick='window.qml.showInFolderClicked(\"ft1\"); return false;'>Show in Folder</span>");
    // "-" marks a row where no update is expected.
    QTest::newRow("back to pending: nothing") << 1 << 0 << false << QStringLiteral("-");
}

void TestMessageModel::inPlaceUpdates()
{
    QFETCH(int, state);
    QFETCH(int, direction);
    QFETCH(bool, rejectedForType);
    QFETCH(QString, details);
    // Each row starts from Running.
    FTAdapter* ft = transfer(QStringLiteral("ft1"), FTAdapter::Running, direction);
    ft->setRejectedForType(rejectedForType);
    auto model = makeModel();
    model->pageLoadFinishedDelayed();
    model->addFiletransfer(ft);
    // The spies are attached after the block is drawn, so only the state change counts.
    QSignalSpy updates(model.get(), &MessageModel::stateChanged);
    QSignalSpy progress(model.get(), &MessageModel::progressChanged);
    ft->setState(FTAdapter::State(state));
    if (details == QLatin1String("-")) {
        QCOMPARE(updates.size(), 0);
        QCOMPARE(progress.size(), 0);
        return;
    }
    QCOMPARE(updates.size(), 1);
    QCOMPARE(updates.at(0).at(0).toString(), QStringLiteral("ft1"));
    QCOMPARE(updates.at(0).at(1).toString(),
             QStringLiteral("<div class='filename'><span><bdi>report.pdf</bdi></span><span></span></div><div "
                            "class='filedetails'>%1</div>")
                 .arg(details));
    // Each state update also emits progress once.
    QCOMPARE(progress.size(), 1);
}

void TestMessageModel::saveErrorIsShown_data()
{
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("details");
    QTest::newRow("full disk") << QStringLiteral("No space left on device")
                               << QStringLiteral("The file could not be saved: No space left on device");
    QTest::newRow("markup in the reason")
        << QStringLiteral("<b>x</b>") << QStringLiteral("The file could not be saved: &lt;b&gt;x&lt;/b&gt;");
}

void TestMessageModel::saveErrorIsShown()
{
    QFETCH(QString, error);
    QFETCH(QString, details);
    // Built once and used for both the live update and the fresh block.
    const QString inner
        = QStringLiteral("<div class='filename'><span><bdi>report.pdf</bdi></span><span></span></div><div "
                         "class='filedetails'>%1</div>")
              .arg(details);
    // While the page shows the transfer.
    FTAdapter* ft = transfer(QStringLiteral("ft1"), FTAdapter::Running, FTAdapter::Incoming);
    auto model = makeModel();
    model->pageLoadFinishedDelayed();
    model->addFiletransfer(ft);
    QSignalSpy updates(model.get(), &MessageModel::stateChanged);
    // The save error is set before the state changes to Failed.
    ft->setSaveError(error);
    ft->setState(FTAdapter::Failed);
    QCOMPARE(updates.size(), 1);
    QCOMPARE(updates.at(0).at(1).toString(), inner);
    // And drawn anew.
    QSignalSpy blocks(model.get(), qOverload<const QString&, bool>(&MessageModel::messageAdded));
    FTAdapter* drawn = transfer(QStringLiteral("ft2"), FTAdapter::Failed, FTAdapter::Incoming);
    drawn->setSaveError(error);
    model->addFiletransfer(drawn);
    QCOMPARE(blocks.size(), 1);
    // The fresh block is ftBlock wrapped around the same inner part, with nothing after it.
    QVERIFY(blockText(blocks, 0).endsWith(Html::ftBlock(QStringLiteral("ft2"), inner)));
}

void TestMessageModel::runningResetsProgressThenSizeTexts()
{
    FTAdapter* ft = transfer(QStringLiteral("ft1"), FTAdapter::Accepted, FTAdapter::Incoming);
    ft->setFileSize(4096);
    auto model = makeModel();
    model->pageLoadFinishedDelayed();
    model->addFiletransfer(ft);
    QSignalSpy updates(model.get(), &MessageModel::stateChanged);
    QSignalSpy progress(model.get(), &MessageModel::progressChanged);
    // Moving to Running resets the progress bar and the loaded count to 0.
    ft->setState(FTAdapter::Running);
    QCOMPARE(updates.size(), 1);
    const QString inner = updates.at(0).at(1).toString();
    QVERIFY(inner.contains(Html::ftProgress(QStringLiteral("ft1"), 0)));
    QVERIFY(inner.contains(QStringLiteral("<span id='ft_loaded-ft1'>0</span>")));
    QCOMPARE(progress.size(), 1);
    // Bytes so far, not the whole size.
    QCOMPARE(progress.at(0).at(2).toString(), Utils::StringHelper::formatSize(0));
    ft->setBytesDone(2048);
    QCOMPARE(progress.size(), 2);
    // 2048 of 4096 bytes is 50 %.
    QCOMPARE(progress.at(1).at(1).toInt(), 50);
    QCOMPARE(progress.at(1).at(2).toString(), Utils::StringHelper::formatSize(2048));
}

void TestMessageModel::transferHeaders()
{
    Vyx::Models::FTModel fts(QStringLiteral("sip:bob@demo.tavo"));
    auto model = makeModel();
    // The name is set before the transfers, so their headers use it.
    model->participantNameChanged(QStringLiteral("sip:bob@demo.tavo"), QStringLiteral("Bob <B>"));
    addTo(source(), 1, QStringLiteral("sip:bob@demo.tavo"), QStringLiteral("file coming"), kDay);
    // An earlier transfer goes before the message.
    fts.add(transfer(QStringLiteral("early"), FTAdapter::Sent, FTAdapter::Outgoing, kDay.addSecs(-10)));
    fts.add(transfer(QStringLiteral("a"), FTAdapter::Failed, FTAdapter::Incoming, kDay.addSecs(10)));
    fts.add(transfer(QStringLiteral("b"), FTAdapter::Failed, FTAdapter::Incoming, kDay.addSecs(20)));
    // Attaching the transfer model merges the transfers with the messages by time into the page.
    model->setFtModel(&fts);
    const QString page = model->htmlContent();
    // early (own header), message (Bob's), a (header again: the raw id
    // differs from the cleaned one), b (same run).
    QCOMPARE(page.count(QStringLiteral("remote_sender_bg")), 2);
    QCOMPARE(page.count(QStringLiteral("local_sender")), 1);
    QCOMPARE(page.count(QStringLiteral(">Bob &lt;B&gt;</bdi>")), 2);
    QVERIFY(page.indexOf(QStringLiteral("filetransfer-early")) < page.indexOf(QStringLiteral("file coming")));
    QVERIFY(page.indexOf(QStringLiteral("file coming")) < page.indexOf(QStringLiteral("filetransfer-a")));
    QVERIFY(page.indexOf(QStringLiteral("filetransfer-a")) < page.indexOf(QStringLiteral("filetransfer-b")));
    QCOMPARE(page.count(QStringLiteral("<div class='date'>")), 1);
}

void TestMessageModel::missingFileOnOpenAndShow()
{
    Vyx::Models::FTModel fts(QStringLiteral("sip:bob@demo.tavo"));
    FTAdapter* ft = transfer(QStringLiteral("ft1"), FTAdapter::Received, FTAdapter::Incoming);
    const QString path = m_Dir->filePath(QStringLiteral("received.txt"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    ft->setLocalFilePath(path);
    fts.add(ft);
    auto model = makeModel();
    model->setFtModel(&fts);
    QVERIFY(model->htmlContent().contains(QStringLiteral("File received, click to open")));
    // The file is deleted after the page already shows it as received.
    QVERIFY(QFile::remove(path));
    QSignalSpy updates(model.get(), &MessageModel::stateChanged);
    model->openFileClicked(QStringLiteral("ft1"));
    model->showFileInFolderClicked(QStringLiteral("ft1"));
    // Open and show each send one update saying the file is gone.
    QCOMPARE(updates.size(), 2);
    for (const QList<QVariant>& update : updates)
        QVERIFY(
            update.at(1).toString().endsWith(QStringLiteral("<div class='filedetails'>The file does not exist</div>")));
    // A rebuild says the same.
    model->modelReset();
    QVERIFY(model->htmlContent().contains(QStringLiteral("The file does not exist")));
    // Unknown ids and no model: nothing.
    TestSupport::LogCapture log;
    model->openFileClicked(QStringLiteral("nope"));
    model->showFileInFolderClicked(QStringLiteral("nope"));
    QCOMPARE(updates.size(), 2);
    // The two calls with an unknown id send no update, and exactly one "ft is NULL" error is
    // logged for them.
    QCOMPARE(log.count(Hyl::Core::Logging::ApacheLogger::EError, "ft is NULL"), 1);
}

void TestMessageModel::lastEventFileTransfer()
{
    Vyx::Models::FTModel fts(QStringLiteral("sip:bob@demo.tavo"));
    auto model = makeModel();
    // Without a transfer model, the answer is false.
    QVERIFY(!model->isLastEventFileTransfer());
    model->setFtModel(&fts);
    fts.add(transfer(QStringLiteral("ft1"), FTAdapter::WaitingForUs, FTAdapter::Incoming, kDay));
    // A transfer added after attaching becomes the last event.
    QVERIFY(model->isLastEventFileTransfer());
    addTo(source(), 1, QStringLiteral("bob"), QStringLiteral("later"), kDay.addSecs(5));
    // A later message takes that place.
    QVERIFY(!model->isLastEventFileTransfer());
    // Once the transfer model is cleared, the answer is false again.
    model->clearFtModel();
    QVERIFY(!model->isLastEventFileTransfer());
}

void TestMessageModel::rejectedTransfers()
{
    FTAdapter* ft = transfer(QStringLiteral("ft1"), FTAdapter::WaitingForUs, FTAdapter::Incoming);
    auto model = makeModel();
    model->participantNameChanged(QStringLiteral("sip:bob@demo.tavo"), QStringLiteral("<i>Bob</i>"));
    model->pageLoadFinishedDelayed();
    model->addFiletransfer(ft);
    // The spy is attached after the offer's block, so only the lines from rejections count.
    QSignalSpy blocks(model.get(), qOverload<const QString&, bool>(&MessageModel::messageAdded));
    // A plain decline gives no line.
    ft->reject(FTAdapter::Declined);
    QCOMPARE(blocks.size(), 0);
    // A refusal for the file type gives a line with the sender's name escaped.
    ft->reject(FTAdapter::ForbiddenType);
    QCOMPARE(blocks.size(), 1);
    QCOMPARE(blockText(blocks, 0),
             QStringLiteral(
                 "<div class='system_msg'><bdi>&lt;i&gt;Bob&lt;/i&gt;</bdi> tried to send a type of file that you are "
                 "not allowed to receive.</div>"));
    model->onFtRejectedByExtension();
    QCOMPARE(blockText(blocks, 1),
             QStringLiteral("<div class='system_msg'>Type of selected file(s) is not allowed to be sent. <span "
                            "class='ft_button' onclick='window.qml.showProhibitedExtensionsClicked(); return "
                            "false;'>Read more...</span></div>"));
}

void TestMessageModel::acceptAndDeclineReachTheTransfers()
{
    Vyx::Models::FTModel fts(QStringLiteral("sip:bob@demo.tavo"));
    QStringList answers;
    // The hook records each answer as the id plus accepted or declined.
    fts.setAnswer([&answers](FTAdapter* ft, bool accept) {
        answers.append(ft->getId() + (accept ? QStringLiteral(" accepted") : QStringLiteral(" declined")));
    });
    fts.add(transfer(QStringLiteral("ft1"), FTAdapter::WaitingForUs, FTAdapter::Incoming));
    auto model = makeModel();
    model->setFtModel(&fts);
    model->acceptFtClicked(QStringLiteral("ft1"));
    model->cancelFtClicked(QStringLiteral("ft1"));
    // An unknown id gives no answer.
    model->acceptFtClicked(QStringLiteral("unknown"));
    QCOMPARE(answers, (QStringList{QStringLiteral("ft1 accepted"), QStringLiteral("ft1 declined")}));
    model->clearFtModel();
    // After the transfer model is cleared, clicks reach nothing.
    model->acceptFtClicked(QStringLiteral("ft1"));
    QCOMPARE(answers.size(), 2);
}

QTEST_MAIN(TestMessageModel)
#include "tst_message_model.moc"

void TestMessageModel::outsideTextIsIsolated_data()
{
    QTest::addColumn<QString>("text");
    // An override in the middle of a name.
    QTest::newRow("right-to-left override") << QStringLiteral("evil\u202Egnp.exe");
    // An embedding that is never closed.
    QTest::newRow("unclosed embedding") << QStringLiteral("\u202Bname");
    // Closing marks with nothing to close, and an override at the end.
    QTest::newRow("stray pops") << QStringLiteral("\u2069\u202C name \u202E");
    // Right-to-left letters followed by digits.
    QTest::newRow("right-to-left letters") << QStringLiteral("\u05E9\u05DC\u05D5\u05DD 123");
}

void TestMessageModel::outsideTextIsIsolated()
{
    // A name, a message or a file name sits in an element of its own, so
    // its direction does not reach the time, the line's words or the next
    // run.
    QFETCH(QString, text);
    auto model = makeModel();
    model->participantNameChanged(QStringLiteral("evil"), text);
    model->pageLoadFinishedDelayed();
    QSignalSpy blocks(model.get(), qOverload<const QString&, bool>(&MessageModel::messageAdded));
    addTo(source(), 1, QStringLiteral("evil"), text, kDay);
    const QString block = blockText(blocks, 0);
    // The name sits escaped in its own bdi, followed by a space before the time.
    QVERIFY2(
        block.contains(QStringLiteral("<bdi class='sender evil'>") + Html::escape(text) + QStringLiteral("</bdi> ")),
        qPrintable(block));
    // The content is escaped in its own bdi and ends the block.
    QVERIFY(block.endsWith(QStringLiteral("<div class='remote_content'><bdi>") + Html::escape(text)
                           + QStringLiteral("</bdi></div>")));
    // The system line wraps the name in a bdi of its own.
    model->participantAdded({text}, false);
    QVERIFY(blockText(blocks, 1).startsWith(QStringLiteral("<div class='system_msg'><bdi>") + Html::escape(text)
                                            + QStringLiteral("</bdi> joined chat ")));
    FTAdapter* ft = transfer(QStringLiteral("ft1"), FTAdapter::WaitingForUs, FTAdapter::Incoming);
    // The file name is isolated the same way in the transfer block.
    ft->setFileName(text);
    model->addFiletransfer(ft);
    QVERIFY(blockText(blocks, 2).contains(QStringLiteral("<div class='filename'><span><bdi>") + Html::escape(text)
                                          + QStringLiteral("</bdi></span>")));
}
