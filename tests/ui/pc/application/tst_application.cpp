// The application object. QApplication is a singleton, so this test builds
// one Application for the whole run, with a command line of its own, and
// hands Qt Test a separate argument list.

#include "application/application.h"
#include "Dialogs/message_window.h"
#include "Utils/Windows/tavo_url_handler.h"
#include "application/instance_message.h"
#include "Providers/menu_action_provider.h"

#include <Hyl/Core/Logging/ApacheLogger.h>
#include <Hyl/Core/Logging/Log.h>

#include <QAction>
#include <QMetaMethod>
#include <QtTest>

#include "log_capture.h"
#include "menu_action_wiring_cases.h"

namespace {

using TestSupport::LogCapture;

// The room links of the "Room link: ..." lines Application::openTavoLink writes.
QStringList roomLinks(const LogCapture& log)
{
    // Each captured line starts with "Room link: ", which mid() removes. A line is then cut before
    // its refusal note, or it loses the length of the kept suffix. For example, "Room link: abc
    // (kept until a session opens)" gives "abc". A line with neither ending still has that many
    // characters chopped off.
    QStringList out;
    for (const QString& m : log.messages("Application::openTavoLink")) {
        QString link = m.mid(QStringLiteral("Room link: ").size());
        // A link that is no room link is logged with why it was refused.
        const int refused = link.lastIndexOf(QStringLiteral(" (refused: "));
        // lastIndexOf cuts at the last refusal marker, so a link that contains the marker text
        // itself is kept whole.
        if (refused >= 0)
            link.truncate(refused);
        else
            link.chop(QStringLiteral(" (kept until a session opens)").size());
        out << link;
    }
    return out;
}

// The link the application keeps after `links`: the last that is a room
// link; one that is not changes nothing.
QString lastRoomLink(const QStringList& links, const QString& before)
{
    // This mirrors the application's rule for the kept link. It starts from the link held before
    // and replaces it with each link that decodes without error. For example, before "p" and links
    // {"a", room} gives room, while links {"a"} gives "p".
    QString kept = before;
    for (const QString& link : links) {
        Utils::TavoLink decoded;
        if (Utils::TavoUrlHandler::decode(link, &decoded) == Utils::TavoUrlHandler::NoDecodeError)
            kept = link;
    }
    return kept;
}

// main() fills this from the log of the Application constructor before qExec runs, and
// commandLineOfThisRun reads it.
QStringList g_StartLinks; // room links the constructor opened, in order

} // namespace

// Every slot shares the one Application. Several slots change its kept link, so they read
// pendingTavoLink first and compare against that, not against a fixed value.
class TestApplication : public QObject
{
    Q_OBJECT

private slots:
    // The expected list follows from the command line in main(). The second link is trimmed of its
    // blanks, the call option adds nothing, and the option in capitals is not read from a command
    // line.
    void commandLineOfThisRun()
    {
        // See main() below: two room links (a chat, then an owner), a call, an option in capitals.
        QCOMPARE(g_StartLinks, (QStringList{QStringLiteral("Y2hhdD0iZmlyc3RAcm9vbXMuZGVtby50YXZvIg=="),
                                            QStringLiteral("amlkPSJib2JAZGVtby50YXZvIg==")}));
        // The last room link is the one kept.
        QCOMPARE(Application::instance()->pendingTavoLink(), QStringLiteral("amlkPSJib2JAZGVtby50YXZvIg=="));
    }

    void instanceAndAccessors()
    {
        // The application is still signed out and has no client here, so only its start-up state
        // can be checked.
        Application* app = Application::instance();
        QVERIFY(app);
        QCOMPARE(static_cast<QCoreApplication*>(app), QCoreApplication::instance());
        QVERIFY(app->menuActionProvider());
        QCOMPARE(app->menuActionProvider()->parent(), app);
        QVERIFY(!app->config());                    // no client before the start-up sequence
        QVERIFY(!app->defaultCallActionProvider()); // signed out
        QVERIFY(app->mainWindow().isNull());        // signed out
        QVERIFY(!app->isMessageOnTop());
        QCOMPARE(QCoreApplication::applicationVersion(), QStringLiteral("21.3.0.1347"));
        QCOMPARE(app->id(), QStringLiteral("TAVO"));
        // In this process the Application is the first instance, so it is not running elsewhere
        // and listens for later starts.
        QVERIFY(!app->isRunning());
        QVERIFY(app->isListening());
        QVERIFY(QMetaType::type("Vyx::Sessions::SessionModel*") != QMetaType::UnknownType);
        // The window manager is held by value: it lies inside the application
        // object and has no Qt parent.
        const auto* begin = reinterpret_cast<const char*>(app);
        // The window manager's address must fall inside the bytes of the Application object
        // itself, which holds only for a member held by value.
        const auto* manager = reinterpret_cast<const char*>(&app->windowManager());
        QVERIFY(manager >= begin && manager < begin + sizeof(Application));
        QVERIFY(app->windowManager().parent() == nullptr);
    }

    // Starting at methodOffset skips QApplication's inherited methods, so only Application's own
    // signals and public slots are listed, in declaration order. Each overload is its own method,
    // so checkIfPasswordUpdateNeeded appears twice. Renaming, reordering or adding any of them
    // changes the lists.
    void metaObjectOrder()
    {
        const QMetaObject* mo = Application::instance()->metaObject();
        QStringList signalNames;
        QStringList slotNames;
        for (int i = mo->methodOffset(); i < mo->methodCount(); ++i) {
            const QMetaMethod m = mo->method(i);
            if (m.methodType() == QMetaMethod::Signal)
                signalNames << QString::fromLatin1(m.name());
            else if (m.methodType() == QMetaMethod::Slot && m.access() == QMetaMethod::Public)
                slotNames << QString::fromLatin1(m.name());
        }
        QCOMPARE(signalNames, (QStringList{"advancedLoggingEnabled", "clearLogs", "drop", "disclaimerAccepted",
                                           "disclaimerRejected"}));
        QCOMPARE(slotNames, (QStringList{"startDrag",
                                         "screenResized",
                                         "ensureUserSettingsDirExists",
                                         "cbSessionOpened",
                                         "cbSessionClosed",
                                         "cbSessionError",
                                         "onMessageReceived",
                                         "cbTavoLinkClicked",
                                         "newVersionFound",
                                         "cbQuit",
                                         "cbActionAbout",
                                         "cbActionPreferences",
                                         "cbActionUpdateEmergencyAddress",
                                         "cbUpdateEmergencyAddressFailed",
                                         "cbActionHelp",
                                         "cbActionAddContact",
                                         "onApplicationActivate",
                                         "cbActionUpdatePassword",
                                         "signin",
                                         "cbAlwaysOnTop",
                                         "enableBasicLogging",
                                         "enableAdvancedLogging",
                                         "deleteLogFiles",
                                         "openLogFolder",
                                         "checkIfPasswordUpdateNeeded",
                                         "checkIfPasswordUpdateNeeded",
                                         "onLicenceAccepted",
                                         "onShowDisclaimerDialog",
                                         "onRequestProxyCredentials",
                                         "startSignOut",
                                         "startExit",
                                         "showForcedLogoutDialog",
                                         "showAuthorizationFailedDialog",
                                         "openPreferences",
                                         "showSessionDebugWindow"}));
        // The names above carry no parameters, so these lookups check two full normalized
        // signatures.
        QVERIFY(mo->indexOfSlot("onMessageReceived(QString)") >= 0);
        QVERIFY(mo->indexOfSlot(
                    "cbSessionError(Vyx::Sessions::SessionManagerBase*,Vyx::Sessions::SessionManagerBase::State,"
                    "Vyx::Sessions::SessionManagerBase::Error)")
                >= 0);
    }

    // Menu actions reach their slots: directly, or from the event loop for
    // the queued ones.
    void actionWiring_data() { MenuActionWiringCases::addRows(); }

    // LogCapture records from the moment it is built. A direct slot has logged its function once
    // right after trigger(). A queued one has logged nothing until processEvents runs it.
    // Afterwards both must show exactly one record, so processing events must not run a direct
    // slot again.
    void actionWiring()
    {
        QFETCH(int, id);
        QFETCH(QByteArray, slot);
        QFETCH(bool, queued);
        // The id is the provider's action id from the shared wiring rows.
        QAction* action = Application::instance()->menuActionProvider()->getAction(id);
        QVERIFY(action);
        LogCapture log;
        action->trigger();
        QCOMPARE(log.messages(slot).size(), queued ? 0 : 1);
        QCoreApplication::processEvents();
        QCOMPARE(log.messages(slot).size(), 1);
    }

    // Sign Out and Exit each reach their own call, ahead of a receiver
    // connected later.
    void signOutRunsFirst_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("said");
        QTest::newRow("Sign Out") << 14 << QStringLiteral("Sign Out requested");
        QTest::newRow("Exit") << 15 << QStringLiteral("Exit requested");
    }

    // Qt calls slots in the order they were connected. The application connected its handler at
    // start-up, before `later`, so its request line must come first and the later receiver's line
    // last. Other lines may be logged between them.
    void signOutRunsFirst()
    {
        QFETCH(int, id);
        QFETCH(QString, said);
        QAction* action = Application::instance()->menuActionProvider()->getAction(id);
        QVERIFY(action);
        LogCapture log;
        QObject later;
        // The connection belongs to `later`, so it goes when `later` leaves scope and later rows
        // are not affected.
        connect(action, &QAction::triggered, &later, []() { LOG_INFO() << "later receiver"; });
        action->trigger();
        const QStringList all = log.messages();
        QVERIFY(all.size() >= 2);
        QCOMPARE(all.first(), said);
        QCOMPARE(all.last(), QStringLiteral("later receiver"));
    }

    // Messages in the joined form of an older program.
    void messages_data()
    {
        // These rows cover the joined form of the message. Options match in any case and the link
        // keeps its own case. An option only counts at the start or after a blank or newline, so a
        // glued one is ignored. Text before the option is skipped and blanks are trimmed. An empty
        // link still gives an entry.
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("links");
        QTest::newRow("two arguments") << QStringLiteral("--tavo:abc --callto:123") << QStringList{"abc"};
        QTest::newRow("callto first") << QStringLiteral("--callto:123 --tavo:abc") << QStringList{"abc"};
        QTest::newRow("capitals, own case kept") << QStringLiteral("--TAVO:AbC") << QStringList{"AbC"};
        QTest::newRow("three arguments") << QStringLiteral("--tavo:one --tavo:two --callto:3 --tavo:three")
                                         << QStringList{"one", "two", "three"};
        QTest::newRow("text before the first option") << QStringLiteral("junk --tavo:x") << QStringList{"x"};
        QTest::newRow("blanks trimmed") << QStringLiteral("--tavo:   spaced   ") << QStringList{"spaced"};
        QTest::newRow("only callto") << QStringLiteral("--callto:sip:alice@example.com") << QStringList{};
        QTest::newRow("unknown option") << QStringLiteral("--disable-breakpad") << QStringList{};
        QTest::newRow("no options") << QStringLiteral("hello world") << QStringList{};
        QTest::newRow("empty link") << QStringLiteral("--tavo:") << QStringList{""};
        QTest::newRow("international host name") << QStringLiteral("--tavo:https://xn--bcher-kva.example/room?id=1")
                                                 << QStringList{"https://xn--bcher-kva.example/room?id=1"};
        QTest::newRow("option glued to a word") << QStringLiteral("notalink--tavo:x") << QStringList{};
        QTest::newRow("activation before a link") << QStringLiteral("ACTIVATE! --tavo:x") << QStringList{"x"};
        QTest::newRow("newline between") << QStringLiteral("--tavo:a\n--tavo:b") << QStringList{"a", "b"};
        // chat="m@rooms.demo.tavo": a room link, kept, after one that is not.
        QTest::newRow("room link after a refused one")
            << QStringLiteral("--tavo:a --tavo:Y2hhdD0ibUByb29tcy5kZW1vLnRhdm8i")
            << QStringList{"a", "Y2hhdD0ibUByb29tcy5kZW1vLnRhdm8i"};
    }

    void messages()
    {
        // The links are first parsed statically, then the same text is delivered as a received
        // message. openTavoLink logs every link, kept or refused, and the kept link follows
        // lastRoomLink's rule.
        QFETCH(QString, message);
        QFETCH(QStringList, links);
        QCOMPARE(Application::tavoLinksFromMessage(message), links);

        Application* app = Application::instance();
        // Earlier rows and slots may have changed the kept link, so the expected value is built
        // from what is held now.
        const QString before = app->pendingTavoLink();
        LogCapture log;
        app->onMessageReceived(message);
        QCOMPARE(roomLinks(log), links);
        QCOMPARE(app->pendingTavoLink(), lastRoomLink(links, before));
    }

    void activateMessages_data()
    {
        // "activate!" counts in any case, but only at the very start with nothing in front of it.
        // The "framed, no arguments" row takes the six-character prefix of a real framed message
        // and adds an empty array. A framed message activates when it is empty or holds ACTIVATE!
        // as an argument.
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("activate");
        QTest::newRow("activate!") << QStringLiteral("activate!") << true;
        QTest::newRow("capitals") << QStringLiteral("ACTIVATE!") << true;
        QTest::newRow("mixed with tail") << QStringLiteral("Activate! --tavo:x") << true;
        QTest::newRow("no bang") << QStringLiteral("activate") << false;
        QTest::newRow("leading blank") << QStringLiteral(" activate!") << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("framed, no arguments") << Application::messageForArguments({"tavo", "x"}).left(6) + "[]" << true;
        QTest::newRow("framed, a link") << Application::messageForArguments({"tavo", "--tavo:x"}) << false;
        QTest::newRow("framed, activate and a link")
            << Application::messageForArguments({"tavo", "ACTIVATE!", "--tavo:x"}) << true;
    }

    void activateMessages()
    {
        QFETCH(QString, message);
        QFETCH(bool, activate);
        QCOMPARE(Application::isActivateMessage(message), activate);
    }

    void activateWithoutWindowsChangesNothing()
    {
        // Signed out there is no main window, so an activation opens no window and changes no
        // link, and an empty message is treated the same way.
        Application* app = Application::instance();
        const QString before = app->pendingTavoLink();
        const int windows = QApplication::topLevelWidgets().size();
        LogCapture log;
        app->onMessageReceived(QStringLiteral("activate!"));
        app->onMessageReceived(QString());
        QCOMPARE(app->pendingTavoLink(), before);
        QVERIFY(roomLinks(log).isEmpty());
        QCOMPARE(QApplication::topLevelWidgets().size(), windows);
    }

    void commandLines_data()
    {
        // Read as a command line, options in capitals are not options. Every element is scanned,
        // the first included, as the row with only "--tavo:fromPath" shows.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("links");
        QTest::newRow("program only") << QStringList{"tavo"} << QStringList{};
        QTest::newRow("nothing") << QStringList{} << QStringList{};
        QTest::newRow("room link and call") << QStringList{"tavo", "--tavo:abc", "--callto:123"} << QStringList{"abc"};
        QTest::newRow("capitals are not options here") << QStringList{"tavo", "--TAVO:abc"} << QStringList{};
        QTest::newRow("two links, trimmed") << QStringList{"tavo", "--tavo: a ", "--tavo:b"} << QStringList{"a", "b"};
        QTest::newRow("crash reporter switch") << QStringList{"tavo", "--disable-breakpad"} << QStringList{};
        QTest::newRow("program path is an argument too") << QStringList{"--tavo:fromPath"} << QStringList{"fromPath"};
        QTest::newRow("international host name")
            << QStringList{"tavo", "--tavo:xn--bcher-kva.example/r"} << QStringList{"xn--bcher-kva.example/r"};
    }

    // Each command line is checked two ways: the links it gives, and the message a later start
    // would send.
    void commandLines()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, links);
        QCOMPARE(Application::tavoLinksFromArguments(arguments), links);
        const QString message = Application::messageForArguments(arguments);
        // A list with at most one element becomes "activate!". A longer one becomes a framed list
        // of everything after the first element, which must decode back unchanged. So the
        // single-element row loses its link in the message.
        if (arguments.size() <= 1) {
            QCOMPARE(message, QStringLiteral("activate!"));
        } else {
            QStringList sent;
            QVERIFY(InstanceMessage::decodeFramed(message, &sent));
            QCOMPARE(sent, arguments.mid(1));
        }
    }

    // A later start's arguments arrive whole, whatever they hold, and open
    // the links a first start would open (options written in lower case).
    void framedMessagesKeepEveryArgument_data()
    {
        // Each row gives the links and activation a first start would see. QString::fromUtf8 is
        // given explicit sizes so the embedded NUL survives: the 7 characters of "--tavo:" plus 6
        // make 13, and the link is the 6 characters a, newline, b, 0x01, NUL, c. The quote and
        // bracket in the script row must survive the frame's encoding.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("links");
        QTest::addColumn<bool>("activate");
        QTest::newRow("two links and a call")
            << QStringList{"tavo", "--tavo:one", "--callto:2", "--tavo:three"} << QStringList{"one", "three"} << false;
        QTest::newRow("international host name") << QStringList{"tavo", "--tavo:https://xn--bcher-kva.example/xn--room"}
                                                 << QStringList{"https://xn--bcher-kva.example/xn--room"} << false;
        QTest::newRow("option glued to a word") << QStringList{"tavo", "notalink--tavo:x"} << QStringList{} << false;
        QTest::newRow("activation before a link")
            << QStringList{"tavo", "ACTIVATE!", "--tavo:x"} << QStringList{"x"} << true;
        QTest::newRow("blanks and dashes inside")
            << QStringList{"tavo", "--tavo:a b -- c"} << QStringList{"a b -- c"} << false;
        QTest::newRow("control characters") << QStringList{"tavo", QString::fromUtf8("--tavo:a\nb\x01\0c", 13)}
                                            << QStringList{QString::fromUtf8("a\nb\x01\0c", 6)} << false;
        QTest::newRow("script") << QStringList{"tavo", "--tavo:<script>alert(1)</script>\"]"}
                                << QStringList{"<script>alert(1)</script>\"]"} << false;
    }
    void framedMessagesKeepEveryArgument()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, links);
        QFETCH(bool, activate);
        // Passing the arguments through a frame must give the same links and activation as reading
        // them directly.
        const QString message = Application::messageForArguments(arguments);
        QCOMPARE(Application::tavoLinksFromMessage(message), links);
        QCOMPARE(Application::isActivateMessage(message), activate);

        Application* app = Application::instance();
        const QString before = app->pendingTavoLink();
        LogCapture log;
        app->onMessageReceived(message);
        // The log shows every link on one line, its control characters escaped.
        QStringList logged;
        for (const QString& link : links)
            logged << Hyl::Core::Logging::escapeControlCharacters(link);
        QCOMPARE(roomLinks(log), logged);
        // Every captured line is checked, not only the link lines, so that no newline or NUL
        // reaches any log line.
        for (const QString& m : log.messages())
            QVERIFY2(!m.contains(QLatin1Char('\n')) && !m.contains(QChar(0)), qPrintable(m));
        QCOMPARE(app->pendingTavoLink(), lastRoomLink(links, before));
    }

    // Framed messages that are damaged fall back to the joined form.
    void damagedFramesAreReadAsJoinedText_data()
    {
        // The prefix comes from a real framed message. When decodeFramed fails, the whole text is
        // read in the joined form. Only "not an array" gives a link, because there "--tavo:b"
        // follows a blank. In the other rows the option, if any, is glued to the characters in
        // front of it.
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("links");
        const QString prefix = Application::messageForArguments({"tavo", "x"}).left(6);
        QTest::newRow("not json") << prefix + "--tavo:a" << QStringList{};
        QTest::newRow("not an array") << prefix + "{\"a\":1} --tavo:b" << QStringList{"b"};
        QTest::newRow("not strings") << prefix + "[1,2]" << QStringList{};
        QTest::newRow("cut short") << prefix + "[\"--tavo:c" << QStringList{};
    }
    void damagedFramesAreReadAsJoinedText()
    {
        QFETCH(QString, message);
        QFETCH(QStringList, links);
        // decodeFramed accepts a null output list.
        QVERIFY(!InstanceMessage::decodeFramed(message, nullptr));
        QCOMPARE(Application::tavoLinksFromMessage(message), links);
    }

    // Setting the application name alone leaves the action texts as they were. Only a
    // LanguageChange event sent to the Application retranslates them, and the About text includes
    // the name. The new name stays in place for the slots that follow.
    void languageChangeRetranslatesActions()
    {
        Application* app = Application::instance();
        QAction* about = app->menuActionProvider()->getAction(0);
        QCoreApplication::setApplicationName(QStringLiteral("Renamed"));
        QVERIFY(!about->text().contains(QLatin1String("Renamed")));
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(app, &change);
        QCOMPARE(about->text(), QStringLiteral("&About Renamed"));
    }

    // A room link clicked in a window needs the session's rooms: without
    // them it is logged and changes nothing.
    void cbTavoLinkClickedNeedsRooms_data()
    {
        // The three rows give the payload with the tavo: scheme, the payload alone, and text that
        // is no link at all.
        QTest::addColumn<QString>("link");
        const QString payload = QString::fromLatin1(QByteArray("chat=\"clicked@rooms.demo.tavo\"").toBase64());
        QTest::newRow("room link") << QStringLiteral("tavo:") + payload;
        QTest::newRow("payload alone") << payload;
        QTest::newRow("garbage") << QStringLiteral("tavo:<b>%%%</b>");
    }

    // Signed out, the session offers no rooms. Each row, the garbage one included, expects exactly
    // that one log line, not a decode error, and leaves the kept link as it was.
    void cbTavoLinkClickedNeedsRooms()
    {
        QFETCH(QString, link);
        Application* app = Application::instance();
        const QString before = app->pendingTavoLink();
        LogCapture log;
        app->cbTavoLinkClicked(link);
        QCOMPARE(app->pendingTavoLink(), before);
        QCOMPARE(log.count([](const LogCapture::Record& r) {
            return r.message.startsWith(QLatin1String("Room link not opened: the session offers no rooms"));
        }),
                 1);
    }

    // A link that is no room link is logged escaped, shown once and changes nothing.
    void refusedLinkChangesNothing_data()
    {
        // Each reason is the text decodeErrorText gives for the error expected, and an empty link
        // counts as NotBase64.
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("reason");
        QTest::newRow("empty") << QString() << Utils::TavoUrlHandler::decodeErrorText(Utils::TavoUrlHandler::NotBase64);
        QTest::newRow("not base64") << QStringLiteral("%%%")
                                    << Utils::TavoUrlHandler::decodeErrorText(Utils::TavoUrlHandler::NotBase64);
        QTest::newRow("control characters")
            << QStringLiteral("a\nb\x01c") << Utils::TavoUrlHandler::decodeErrorText(Utils::TavoUrlHandler::NotBase64);
        QTest::newRow("not utf-8") << QString::fromLatin1(QByteArray("chat=\"\xff\xfe\"").toBase64())
                                   << Utils::TavoUrlHandler::decodeErrorText(Utils::TavoUrlHandler::NotUtf8);
        QTest::newRow("call only") << QString::fromLatin1(QByteArray("call=\"sip:room@demo.tavo\"").toBase64())
                                   << Utils::TavoUrlHandler::decodeErrorText(Utils::TavoUrlHandler::NoRoomAddress);
    }

    void refusedLinkChangesNothing()
    {
        QFETCH(QString, link);
        QFETCH(QString, reason);
        Application* app = Application::instance();
        // Message boxes left by earlier rows are deleted, so the count of shown boxes covers only
        // this row.
        for (QWidget* w : QApplication::topLevelWidgets()) // boxes of the links of earlier tests
            if (auto* box = qobject_cast<Dialogs::MessageWindow*>(w))
                delete box;
        // A known room link is kept first, so the checks below can tell that the refused link
        // changed neither the kept link nor the handler.
        const QString good = QString::fromLatin1(QByteArray("chat=\"kept@rooms.demo.tavo\"").toBase64());
        QVERIFY(app->openTavoLink(good));
        // If the handler were deleted, the QPointer would turn null and the compare below would
        // fail.
        QPointer<Utils::TavoUrlHandler> handler = app->tavoUrlHandler();

        LogCapture log;
        QVERIFY(!app->openTavoLink(link));
        // The capture stops before the event loop runs for the box, so only the lines the refused
        // open itself logged are counted.
        log.stop();
        QCOMPARE(app->tavoUrlHandler(), handler.data());
        QCOMPARE(app->pendingTavoLink(), good);
        const QStringList lines = log.messages("Application::openTavoLink");
        QCOMPARE(lines.size(), 1);
        QVERIFY(!lines.first().contains(QLatin1Char('\n')));
        QVERIFY(lines.first().contains(reason));
        const auto shownBoxes = [&reason] {
            int shown = 0;
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<Dialogs::MessageWindow*>(w);
                if (box && box->isVisible() && box->text() == reason)
                    ++shown;
            }
            return shown;
        };
        // The box may only appear once events are processed, so the count is retried until it
        // reaches exactly 1 or the wait times out.
        QTRY_COMPARE(shownBoxes(), 1);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<Dialogs::MessageWindow*>(w))
                delete box;
    }
};

// The Application gets a command line of its own, and its byte buffers must outlive it. Qt Test
// gets the real process arguments.
int main(int argc, char** argv)
{
    // chat="first@rooms.demo.tavo", then jid="bob@demo.tavo" (Base64).
    QList<QByteArray> storage{argv[0], "--tavo:Y2hhdD0iZmlyc3RAcm9vbXMuZGVtby50YXZvIg==", "--callto:555",
                              "--tavo:  amlkPSJib2JAZGVtby50YXZvIg==  ", "--TAVO:ignored"};
    std::vector<char*> appArgv;
    for (QByteArray& a : storage)
        appArgv.push_back(a.data());
    appArgv.push_back(nullptr);
    int appArgc = int(storage.size());

    // The capture covers only the constructor, so g_StartLinks holds just the links the command
    // line opened at start-up.
    LogCapture startLog;
    Application app(appArgc, appArgv.data());
    startLog.stop();
    g_StartLinks = roomLinks(startLog);

    TestApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_application.moc"
