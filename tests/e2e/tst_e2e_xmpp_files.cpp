// Files in the program against a real XMPP server (prosody on loopback with
// its HTTP file share, started by the test) with the independent client
// (python3-slixmpp, not our code: tests/platform/vyx/xmpp/peer_client.py)
// on the other side, a client that takes no peer-to-peer streams. Anna
// signs in through the login window by keys and works with the mouse:
// - cleo's client uploads a file to the share and sends its link: anna's
//   chat window offers it, Accept and the folder chooser put the same bytes
//   in the chosen folder under the link's last part;
// - anna sends a file with the chat window's send-file button and the file
//   chooser: cleo's client downloads the link and has the same bytes;
// - a link whose server turns hostile once the file is accepted (a
//   redirect, more bytes than it announced): the transfer ends with its
//   message in the chat window, nothing is left in the folder, and the
//   window still takes input.

#include "xmpp_test_setup.h"
#include "e2e_sign_in.h"
#include "xmpp_windows.h"
#include "loopback_http_server.h"
#include "prosody_fixture.h"
#include "ui_driver.h"

#include "libqml/components/communicationswindow/communications_window.h"
#include "libqml/components/mainwindow/main_window.h"

#include <Vyx/Contacts/IContact.h>
#include <Vyx/Presence/PresenceData.h>
#include <Vyx/Settings.h>

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using TestSupport::LoopbackHttpServer;

namespace {

QByteArray bytes(int size)
{
    QByteArray data(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        data[i] = char(i * 31 + i / 7);
    return data;
}

bool writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.flush();
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The status lines of the file transfers a chat pane's page shows, oldest
// first.
QStringList transferStatus(QQuickWidget* pane)
{
    return TestSupport::inChatPage(pane, QStringLiteral("Array.prototype.map.call(document.querySelectorAll("
                                                        "'.filetransfer .filedetails'), function(e) { return "
                                                        "e.textContent; })"))
        .toStringList();
}

// The status line of the newest of them ("" while there is none).
QString lastTransferStatus(QQuickWidget* pane)
{
    const QStringList all = transferStatus(pane);
    return all.isEmpty() ? QString() : all.last();
}

int acceptOffers(QQuickWidget* pane)
{
    return TestSupport::inChatPage(pane, QStringLiteral("document.querySelectorAll('.ft_buttons').length")).toInt();
}

// How the test's web server turns hostile once the file is fetched.
enum class Hostile {
    Redirect,    // the download answered with a redirect to a local file
    MoreThanSaid // the download larger than the size the link announced
};

constexpr int LinkSize = 3000;

} // namespace

Q_DECLARE_METATYPE(Hostile)

class TestXmppFilesE2E : public TestSupport::XmppProgramTest
{
    Q_OBJECT

public:
    using XmppProgramTest::XmppProgramTest;

private:
    // The independent client as cleo, with anna as its party and `extra`
    // saying what it does with files; it runs until it is stopped.
    bool startCleo(QProcess& peer, const QStringList& extra)
    {
        peer.setProcessChannelMode(QProcess::MergedChannels);
        peer.start(m_Python,
                   QStringList{QStringLiteral(TAVO_XMPP_PEER_SCRIPT), jid(QStringLiteral("cleo")),
                               QStringLiteral("cleo-pw"), m_Server.host(), QString::number(m_Server.clientPort()),
                               m_Server.caFile(), jid(QStringLiteral("anna"))}
                       + extra);
        return peer.waitForStarted(10000);
    }

    static void stop(QProcess& peer)
    {
        if (peer.state() == QProcess::NotRunning)
            return;
        peer.kill();
        peer.waitForFinished(5000);
    }

    // Anna's chat window with cleo, opened by a click on the pop-up of
    // cleo's message; null when none came.
    QPointer<QML::CommunicationsWindow> chatFromPopUp()
    {
        if (!QTest::qWaitFor([] { return !shownPopups().isEmpty(); }, 20000))
            return nullptr;
        const QString clicked = TestSupport::clickItem(shownPopups().first(), QStringLiteral("notificationArea"));
        if (!clicked.isEmpty()) {
            qWarning() << clicked;
            return nullptr;
        }
        QPointer<QML::CommunicationsWindow> window;
        (void)QTest::qWaitFor(
            [&window] {
                for (const QPointer<QML::CommunicationsWindow>& each : commsWindows())
                    if (each && each->isVisible())
                        window = each;
                return !window.isNull();
            },
            10000);
        return window;
    }

    // Accept in the transcript, then the folder typed into the chooser
    // and its Open button pressed; empty when done, else what failed.
    static QString acceptInto(QQuickWidget* pane, const QString& folder)
    {
        if (!QTest::qWaitFor([pane] { return acceptOffers(pane) == 1; }, 15000))
            return QStringLiteral("no offer with Accept in the transcript");
        const QString clicked = TestSupport::clickInPage(pane, QStringLiteral("Accept"));
        if (!clicked.isEmpty())
            return clicked;
        QFileDialog* chooser = nullptr;
        if (!QTest::qWaitFor([&chooser] {
                return (chooser = TestSupport::shownWindow<QFileDialog>(QStringLiteral("saveFolderChooser")));
            }))
            return QStringLiteral("no folder chooser");
        QTest::keyClicks(chooser->focusWidget(), folder);
        QDialogButtonBox* buttons = chooser->findChild<QDialogButtonBox*>();
        QPushButton* open = buttons ? buttons->button(QDialogButtonBox::Open) : nullptr;
        if (!open || !open->isEnabled())
            return QStringLiteral("the chooser's Open button cannot be pressed");
        QTest::mouseClick(open, Qt::LeftButton);
        if (!QTest::qWaitFor(
                [] { return !TestSupport::shownWindow<QFileDialog>(QStringLiteral("saveFolderChooser")); }))
            return QStringLiteral("the chooser stays");
        return QString();
    }

    QString m_Python;
    QString m_NoPeer;

private slots:
    void initTestCase()
    {
        m_Server.setFileShare(true, 1024 * 1024);
        START_SERVER_OR_SKIP(
            {{QStringLiteral("anna"), QStringLiteral("anna-pw")}, {QStringLiteral("cleo"), QStringLiteral("cleo-pw")}});
        QString why;
        using Item = TestSupport::ProsodyFixture::RosterItem;
        QVERIFY(m_Server.writeRoster(QStringLiteral("anna"),
                                     {Item{jid(QStringLiteral("cleo")), QStringLiteral("Cleo"), {}}}, &why));
        QVERIFY(m_Server.writeRoster(QStringLiteral("cleo"), {Item{jid(QStringLiteral("anna")), QString(), {}}}, &why));
        m_NoPeer = TestSupport::independentClientMissing(&m_Python);
        QVERIFY(m_App->initialize());
        QVERIFY(TestSupport::pointProgramAt(m_Server));
        QVERIFY(TestSupport::readyLoginWindow(m_App));
    }

    void init()
    {
        if (!m_Running)
            QSKIP("no server");
        if (!m_NoPeer.isEmpty())
            QSKIP(qPrintable(m_NoPeer));
    }

    void cleanup()
    {
        if (QFileDialog* chooser = TestSupport::shownWindow<QFileDialog>())
            chooser->reject();
        if (!m_App->mainWindow().isNull())
            QVERIFY(TestSupport::signOutByMenu(m_App));
        QTRY_VERIFY_WITH_TIMEOUT(commsWindows().isEmpty(), 10000);
    }

    void cleanupTestCase() { m_Server.stop(); }

    // Cleo's client uploads a file and sends its link; anna accepts it by
    // mouse into a folder she chooses.
    void linkFromTheIndependentClientIntoTheChosenFolder()
    {
        QPointer<QML::MainWindow> main
            = TestSupport::signInByKeys(m_App, jid(QStringLiteral("anna")), QStringLiteral("anna-pw"));
        QVERIFY(main);
        QTemporaryDir dir;
        const QByteArray content = bytes(70001);
        const QString path = dir.filePath(QStringLiteral("minutes of May.txt"));
        QVERIFY(writeFile(path, content));
        const QString folder = dir.filePath(QStringLiteral("inbox"));
        QVERIFY(QDir().mkpath(folder));

        QProcess cleo;
        QVERIFY(startCleo(cleo, {QStringLiteral("--upload-file"), path, m_Server.fileShareDomain()}));
        QByteArray output;
        QTRY_VERIFY2_WITH_TIMEOUT((output += cleo.readAll()).contains("uploaded "), output.constData(), 20000);
        const QByteArray line = output.mid(output.indexOf("uploaded ")).split('\n').first().trimmed();
        const QUrl link(QString::fromUtf8(line.mid(int(qstrlen("uploaded ")))));
        QVERIFY2(link.isValid() && link.scheme().startsWith(QLatin1String("http")), line.constData());
        const QString name = link.fileName(QUrl::FullyDecoded);
        QCOMPARE(name, QStringLiteral("minutes of May.txt"));

        QPointer<QML::CommunicationsWindow> window = chatFromPopUp();
        QVERIFY(window);
        QQuickWidget* pane = window->views()->pane(QStringLiteral("ChatWidget"));
        QVERIFY(pane);
        const QString accepted = acceptInto(pane, folder);
        QVERIFY2(accepted.isEmpty(), qPrintable(accepted));
        QTRY_COMPARE_WITH_TIMEOUT(entries(folder), QStringList{name}, 20000);
        QCOMPARE(readFile(QDir(folder).filePath(name)), content);
        QTRY_COMPARE_WITH_TIMEOUT(lastTransferStatus(pane),
                                  QStringLiteral("File received, click to open | Show in Folder"), 10000);
        stop(cleo);
    }

    // Anna sends a file from the chat window; cleo's client, which takes
    // no streams, gets it through the share's link.
    void fileFromTheChatWindowReachesTheIndependentClient()
    {
        QPointer<QML::MainWindow> main
            = TestSupport::signInByKeys(m_App, jid(QStringLiteral("anna")), QStringLiteral("anna-pw"));
        QVERIFY(main);
        QTemporaryDir dir;
        const QString fetched = dir.filePath(QStringLiteral("fetched.bin"));
        QProcess cleo;
        QVERIFY(startCleo(cleo, {QStringLiteral("--fetch-link"), fetched}));
        QByteArray output;
        QTRY_VERIFY2_WITH_TIMEOUT((output += cleo.readAll()).contains("waiting"), output.constData(), 20000);
        // Cleo is online (busy), so her client has been asked what it takes.
        QTRY_VERIFY_WITH_TIMEOUT(contact(jid(QStringLiteral("cleo")))
                                     && contact(jid(QStringLiteral("cleo")))->getPresence()->internalPresence() == 17,
                                 15000);

        // "send me a file" comes as a chat.
        QPointer<QML::CommunicationsWindow> window = chatFromPopUp();
        QVERIFY(window);
        QQuickWidget* pane = window->views()->pane(QStringLiteral("ChatWidget"));
        QVERIFY(pane);
        QTRY_VERIFY_WITH_TIMEOUT(TestSupport::transcriptMessages(pane).contains(QStringLiteral("send me a file")),
                                 10000);

        const QByteArray content = bytes(120000);
        const QString path = dir.filePath(QStringLiteral("plan v2.bin"));
        QVERIFY(writeFile(path, content));
        PRESS(pane, "sendFileButton");
        QFileDialog* chooser = nullptr;
        QTRY_VERIFY((chooser = window->findChild<QFileDialog*>()) && chooser->isVisible());
        QTest::keyClicks(chooser->focusWidget(), path);
        QTest::keyClick(chooser->focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(!window->findChild<QFileDialog*>());

        QTRY_VERIFY2_WITH_TIMEOUT((output += cleo.readAll()).contains("fetched 120000"), output.constData(), 30000);
        QCOMPARE(readFile(fetched), content);
        QTRY_COMPARE_WITH_TIMEOUT(lastTransferStatus(pane), QStringLiteral("File sent"), 10000);
        // Its client leaves once it has the file, often while the status
        // is still awaited (a process already ended has nothing to wait for).
        QTRY_COMPARE_WITH_TIMEOUT(cleo.state(), QProcess::NotRunning, 20000);
        QVERIFY2(cleo.exitStatus() == QProcess::NormalExit, output.constData());
    }

    void hostileLinkFails_data()
    {
        QTest::addColumn<Hostile>("hostile");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a redirect to a local file") << Hostile::Redirect << "Transfer failed";
        QTest::newRow("more bytes than announced") << Hostile::MoreThanSaid << "Transfer failed";
    }

    // A link whose server says the size when asked, then answers the
    // download with a redirect or more bytes: the transfer ends with its
    // message, no file is left, the window goes on.
    void hostileLinkFails()
    {
        QFETCH(Hostile, hostile);
        QFETCH(QString, shown);
        LoopbackHttpServer http;
        QVERIFY(http.isListening());
        const QByteArray content = bytes(LinkSize);
        const QUrl link = http.url(QStringLiteral("/share/notes.txt"));
        http.route("/share/notes.txt", [&](const LoopbackHttpServer::Request& request, QTcpSocket* socket) {
            if (request.method == "HEAD") {
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: "
                              + QByteArray::number(LinkSize) + "\r\nConnection: close\r\n\r\n");
                socket->disconnectFromHost();
                return;
            }
            if (hostile == Hostile::Redirect)
                return LoopbackHttpServer::reply(socket, 302, "", "text/plain", "Location: file:///etc/passwd\r\n");
            LoopbackHttpServer::reply(socket, 200, content + content, "text/plain");
        });

        QPointer<QML::MainWindow> main
            = TestSupport::signInByKeys(m_App, jid(QStringLiteral("anna")), QStringLiteral("anna-pw"));
        QVERIFY(main);
        QProcess cleo;
        QVERIFY(startCleo(cleo, {QStringLiteral("--send-link"), link.toString(QUrl::FullyEncoded)}));
        QByteArray output;
        QTRY_VERIFY2_WITH_TIMEOUT((output += cleo.readAll()).contains("sent-link"), output.constData(), 20000);

        QPointer<QML::CommunicationsWindow> window = chatFromPopUp();
        QVERIFY(window);
        QQuickWidget* pane = window->views()->pane(QStringLiteral("ChatWidget"));
        QVERIFY(pane);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("inbox"));
        QVERIFY(QDir().mkpath(folder));
        const QString accepted = acceptInto(pane, folder);
        QVERIFY2(accepted.isEmpty(), qPrintable(accepted));
        QTRY_COMPARE_WITH_TIMEOUT(lastTransferStatus(pane), shown, 20000);
        QCOMPARE(http.count("/share/notes.txt"), 2);
        QCOMPARE(entries(folder), QStringList());

        // The window takes input as before.
        TYPE_INTO(pane, "chatInput", QStringLiteral("still here"));
        QTest::keyClick(pane, Qt::Key_Return);
        QTRY_VERIFY(TestSupport::transcriptMessages(pane).contains(QStringLiteral("still here")));
        stop(cleo);
    }
};

int main(int argc, char** argv)
{
    return TestSupport::runInProgram<TestXmppFilesE2E>(argc, argv);
}

#include "tst_e2e_xmpp_files.moc"
