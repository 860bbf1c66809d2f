// Voice, video and fax messages in the history view of the running program,
// driven as a person does: a click on a message opens its player, which
// fetches it; Play, Pause and a click on the progress bar play, pause and
// seek; another row closes the player and stops playback; a Ctrl click
// selects without opening; Delete asks and the voice-mail tab's badge counts
// one less, Backspace deletes nothing; a fax is fetched and offers its link;
// a message that cannot be fetched, saved or played says so in red.
#include "Dialogs/message_window.h"
#include "application/application.h"
#include "application/program.h"
#include "libqml/components/communicationswindow/communications_window.h"
#include "libqml/components/mainwindow/main_window.h"

#include "e2e_sign_in.h"
#include "log_capture.h"
#include "ui_driver.h"

#include <Vyx/Models/TimelineEntryVoiceMail.h>
#include <Vyx/Service/Areas/HistoryArea.h>
#include <Vyx/Service/Areas/TimelineArea.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Service/World.h>

#include <QDialogButtonBox>
#include <QPointer>
#include <QPushButton>
#include <QMenu>
#include <QMenuBar>
#include <QApplication>
#include <QScopeGuard>
#include <QtTest>

#include <memory>

using VM = Vyx::Models::TimelineEntryVoiceMail;

namespace {

const QString Alice = QStringLiteral("alice@demo.tavo");
const int PlayLimitMs = 15000;

QQuickItem* row(QML::MainWindow* main, int index)
{
    return TestSupport::findItem(main->view(), QStringLiteral("historyEntry%1").arg(index));
}

QObject* entryOf(QML::MainWindow* main, int index)
{
    QQuickItem* item = row(main, index);
    return item ? item->property("entry").value<QObject*>() : nullptr;
}

VM* messageOf(QML::MainWindow* main, int index)
{
    return qobject_cast<VM*>(entryOf(main, index));
}

QQuickItem* partOf(QML::MainWindow* main, int index, const QString& name)
{
    QQuickItem* item = row(main, index);
    return item ? TestSupport::findVisualChild(item, name) : nullptr;
}

bool shown(QQuickItem* item)
{
    for (QQuickItem* at = item; at; at = at->parentItem())
        if (!at->isVisible())
            return false;
    return item != nullptr;
}

// A click at a fraction of an item's width, at its middle.
void clickAt(QQuickWidget* view, QQuickItem* item, qreal fraction, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const QPoint point = item->mapToScene(QPointF(item->width() * fraction, item->height() / 2)).toPoint();
    QTest::mouseMove(view, point);
    QTest::mouseClick(view, Qt::LeftButton, modifiers, point);
}

// The addresses alice's calls went to, oldest first.
QStringList callsOf(Vyx::Service::Service* service)
{
    QStringList to;
    for (const Vyx::Service::WorldObject& object : service->world().objects())
        if (object.kind == QLatin1String("call") && object.account == Alice)
            to << object.data.value(QStringLiteral("to")).toString();
    return to;
}

QList<Dialogs::MessageWindow*> shownBoxes(const QString& title)
{
    QList<Dialogs::MessageWindow*> boxes;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<Dialogs::MessageWindow*>(widget))
            if (box->isVisible() && box->windowTitle() == title)
                boxes << box;
    return boxes;
}

// The full-screen video widget shown (made by the media library, which the
// program loads when the first player is shown).
QWidget* shownFullScreenVideo()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QLatin1String("FullScreenVideo") && widget->isVisible())
            return widget;
    return nullptr;
}

} // namespace

class TestVoiceMailView : public TestSupport::ProgramTest
{
    Q_OBJECT

public:
    explicit TestVoiceMailView(Application* app)
        : ProgramTest(app)
    {}

private:
    std::unique_ptr<TestSupport::LogCapture> m_Log;

    // Signs in, adds the scenario's messages and shows the tab of the filter.
    QPointer<QML::MainWindow> openTab(int filter, const QString& lines)
    {
        QPointer<QML::MainWindow> main = signInAlice();
        if (!main)
            return main;
        if (!lines.isEmpty() && (!play(lines) || !serviceIdle()))
            return nullptr;
        if (!TestSupport::clickItem(main->view(), QStringLiteral("historyButton")).isEmpty())
            return nullptr;
        (void)QTest::qWaitFor([&main] { return main->activeView() == QLatin1String("historyView"); });
        // The tabs laid out side by side before anyone clicks them.
        (void)QTest::qWaitFor([&main] {
            QList<qreal> lefts;
            for (int type : {0, 1, 2}) {
                QQuickItem* tab = TestSupport::findItem(main->view(), QStringLiteral("timelineTab%1").arg(type));
                if (!tab || !tab->isVisible() || tab->width() <= 0 || lefts.contains(tab->x()))
                    return false;
                lefts << tab->x();
            }
            return true;
        });
        if (!TestSupport::clickItem(main->view(), QStringLiteral("timelineTabButton%1").arg(filter)).isEmpty())
            return nullptr;
        if (!QTest::qWaitFor([&main, filter] { return main->getTimelineFilterFlag() == filter; }))
            return nullptr;
        (void)QTest::qWaitFor([&main] { return row(main, 0) != nullptr; });
        return main;
    }

    void signOut(QML::MainWindow* main) { QCOMPARE(TestSupport::signOutFrom(main, m_App), QString()); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_App->initialize());
        QVERIFY(TestSupport::readyLoginWindow(m_App));
    }

    void init() { m_Log.reset(new TestSupport::LogCapture); }

    void cleanup()
    {
        const QStringList qml = TestSupport::LogCapture::messagesOf(m_Log->where(
            [](const TestSupport::LogCapture::Record& r) { return r.message.contains(QLatin1String("qrc:/")); }));
        m_Log.reset();
        for (Dialogs::MessageWindow* box : shownBoxes(QStringLiteral("Confirm Deletion")))
            box->close();
        if (QPointer<QML::MainWindow> main = m_App->mainWindow())
            signOut(main);
        QVERIFY2(qml.isEmpty(), qPrintable(qml.join(QLatin1Char('\n'))));
    }

    void clickOpensThePlayerWhichPlaysPausesAndSeeks()
    {
        QPointer<QML::MainWindow> main = openTab(2, QStringLiteral("voice-mail sip:bob@demo.tavo 4\n"));
        QVERIFY(main);
        QTRY_VERIFY(messageOf(main, 0));
        VM* message = messageOf(main, 0);
        QCOMPARE(message->contact(), QStringLiteral("sip:bob@demo.tavo"));
        QCOMPARE(message->mediaState(), int(VM::MediaNone));
        // A left click opens the player, which fetches the message.
        PRESS(main->view(), "historyEntry0");
        QTRY_VERIFY(shown(partOf(main, 0, QStringLiteral("voiceMailMediaPlayer"))));
        QTRY_COMPARE_WITH_TIMEOUT(message->mediaState(), int(VM::MediaReadyToPlay), PlayLimitMs);
        QVERIFY(QFile::exists(message->mediaPath()));
        QTRY_VERIFY(shown(partOf(main, 0, QStringLiteral("voiceMailPlay"))));
        // The player lies below the row's lines, which it leaves readable:
        // the row grows by the player's height.
        QQuickItem* player = partOf(main, 0, QStringLiteral("voiceMailMediaPlayer"));
        QQuickItem* address = partOf(main, 0, QStringLiteral("historyEntryAddress"));
        QVERIFY(player && address);
        QTRY_VERIFY(player->height() >= 25);
        QVERIFY(player->mapToScene(QPointF(0, 0)).y() >= address->mapToScene(QPointF(0, address->height())).y());
        QTRY_VERIFY(row(main, 0)->height() >= 49 + player->height());
        PRESS(main->view(), "voiceMailPlay");
        QTRY_COMPARE(message->mediaState(), int(VM::MediaPlaying));
        QTRY_VERIFY_WITH_TIMEOUT(message->mediaPosition() > 200, PlayLimitMs);
        // Playing reads it.
        QTRY_COMPARE(Vyx::Service::HistoryArea::entryState(service(), Alice, message->identifier()),
                     QStringLiteral("read"));
        QTRY_VERIFY(shown(partOf(main, 0, QStringLiteral("voiceMailPause"))));
        PRESS(main->view(), "voiceMailPause");
        QTRY_COMPARE(message->mediaState(), int(VM::MediaPaused));
        // A click at three quarters of the bar seeks to 3 of the 4 s.
        QTRY_VERIFY(message->mediaSeekable());
        QQuickItem* seek = partOf(main, 0, QStringLiteral("voiceMailSeek"));
        QVERIFY(shown(seek));
        clickAt(main->view(), seek, 0.75);
        QTRY_VERIFY2(qAbs(message->mediaPosition() - 3000) < 200,
                     qPrintable(QString::number(message->mediaPosition())));
        QQuickItem* bar = partOf(main, 0, QStringLiteral("voiceMailProgressBar"));
        QTRY_VERIFY(bar->width() > seek->width() * 0.6);
        PRESS(main->view(), "voiceMailPlay");
        QTRY_COMPARE(message->mediaState(), int(VM::MediaPlaying));
        // Another row: the player closes and playback stops.
        PRESS(main->view(), "historyEntry1");
        QTRY_VERIFY(!partOf(main, 0, QStringLiteral("voiceMailMediaPlayer")));
        QCOMPARE(message->mediaState(), int(VM::MediaReadyToPlay));
        QCOMPARE(message->mediaPosition(), qint64(0));
    }

    // A video message plays in its row; a double click on the picture goes
    // full screen, where Space pauses; Escape or a double click comes back
    // to the row at the same position, which plays on from there.
    void videoGoesFullScreenAndBack_data()
    {
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("Escape") << true;
        QTest::newRow("double click") << false;
    }

    void videoGoesFullScreenAndBack()
    {
        QFETCH(bool, byEscape);
        QPointer<QML::MainWindow> main = openTab(2, QStringLiteral("voice-mail sip:bob@demo.tavo video 8\n"));
        QVERIFY(main);
        QTRY_VERIFY(messageOf(main, 0));
        VM* message = messageOf(main, 0);
        QCOMPARE(message->subType(), int(Vyx::Models::TimelineEntry::Video));
        PRESS(main->view(), "historyEntry0");
        QTRY_COMPARE_WITH_TIMEOUT(message->mediaState(), int(VM::MediaReadyToPlay), PlayLimitMs);
        QTRY_VERIFY(shown(partOf(main, 0, QStringLiteral("voiceMailPlay"))));
        PRESS(main->view(), "voiceMailPlay");
        QTRY_COMPARE(message->mediaState(), int(VM::MediaPlaying));
        // The picture in the row, once its size is known.
        QQuickItem* video = partOf(main, 0, QStringLiteral("voiceMailVideo"));
        QVERIFY(video);
        QTRY_VERIFY_WITH_TIMEOUT(shown(video) && video->height() > 20, PlayLimitMs);
        QTRY_VERIFY_WITH_TIMEOUT(message->mediaPosition() > 800, PlayLimitMs);

        const QPoint centre = video->mapToScene(QPointF(video->width() / 2, video->height() / 2)).toPoint();
        QTest::mouseMove(main->view(), centre);
        QTest::mouseDClick(main->view(), Qt::LeftButton, Qt::NoModifier, centre);
        QPointer<QWidget> full;
        QTRY_VERIFY((full = shownFullScreenVideo()));
        QTRY_VERIFY(full->isFullScreen());
        // Still playing, on from where it was.
        QTRY_COMPARE(message->mediaState(), int(VM::MediaPlaying));
        QTRY_VERIFY_WITH_TIMEOUT(message->mediaPosition() > 1300, PlayLimitMs);
        // Space pauses in full screen.
        QVERIFY(TestSupport::activate(full));
        QTest::keyClick(full, Qt::Key_Space);
        QTRY_COMPARE(message->mediaState(), int(VM::MediaPaused));
        const qint64 paused = message->mediaPosition();
        QVERIFY(paused > 1000);

        if (byEscape) {
            QTest::keyClick(full, Qt::Key_Escape);
        } else {
            const QPoint middle = full->rect().center();
            QTest::mouseMove(full, middle);
            QTest::mouseDClick(full, Qt::LeftButton, Qt::NoModifier, middle);
        }
        QTRY_VERIFY(!full->isVisible());
        // Back in the row at the same place; Play goes on from there.
        QTRY_VERIFY(shown(partOf(main, 0, QStringLiteral("voiceMailPlay"))));
        QTRY_VERIFY2(qAbs(message->mediaPosition() - paused) < 200,
                     qPrintable(QStringLiteral("%1 against %2").arg(message->mediaPosition()).arg(paused)));
        QVERIFY(shown(partOf(main, 0, QStringLiteral("voiceMailVideo"))));
        PRESS(main->view(), "voiceMailPlay");
        QTRY_COMPARE(message->mediaState(), int(VM::MediaPlaying));
        QVERIFY2(message->mediaPosition() >= paused - 200, qPrintable(QString::number(message->mediaPosition())));
        QTRY_VERIFY_WITH_TIMEOUT(message->mediaPosition() > paused + 300, PlayLimitMs);
    }

    // With voice mail (value 128) but no visual voice mail (value 126), the
    // history shows the voice-mail box: it counts the new messages, and a
    // click calls the voice-mail number of value 128.
    void voiceMailBoxCallsTheMailbox()
    {
        Vyx::Service::Account* alice = service()->dataAccount(Alice);
        QVERIFY(alice);
        const QMap<int, QVariant> saved = alice->configuration;
        alice->configuration.insert(126, false);
        alice->configuration.insert(128, QStringLiteral("sip:mailbox.7@demo.tavo"));
        const auto restore = qScopeGuard([this, saved] { service()->dataAccount(Alice)->configuration = saved; });
        QPointer<QML::MainWindow> main = openTab(1, QStringLiteral("voice-mail sip:bob@demo.tavo 3\n"));
        QVERIFY(main);
        QQuickItem* box = TestSupport::findItem(main->view(), QStringLiteral("voiceMailInfo"));
        QVERIFY(box);
        QTRY_VERIFY(shown(box) && box->height() > 0);
        const int waiting = Vyx::Service::MessageWaitingArea::voiceCount(service(), Alice);
        QVERIFY(waiting > 0);
        QTRY_COMPARE(
            TestSupport::findItem(main->view(), QStringLiteral("voiceMailInfoCount"))->property("text").toString(),
            QStringLiteral("New messages: %1").arg(waiting));
        const auto calls = [this] { return callsOf(service()); };
        const int before = calls().size();
        PRESS(main->view(), "voiceMailInfoArea");
        QTRY_COMPARE(calls().size(), before + 1);
        QCOMPARE(calls().last(), QStringLiteral("sip:mailbox.7@demo.tavo"));
        QTRY_COMPARE(commsWindows().size(), 1);
        for (const QPointer<QML::CommunicationsWindow>& window : commsWindows())
            if (window)
                window->close();
    }

    // Calls > Voicemail (alice's configuration turns voice mail on, value
    // 128): Show Voicemail shows the voice-mail history, and its call entry
    // calls the voice-mail box.
    void callsMenuVoicemail_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("view");
        QTest::addColumn<int>("filter");
        QTest::addColumn<QString>("called");
        QTest::newRow("Show Voicemail") << "Show Voicemail"
                                        << "historyView" << 2 << QString();
        QTest::newRow("Call") << "Call" << QString() << -1 << "sip:voicemail@demo.tavo";
    }

    void callsMenuVoicemail()
    {
        QFETCH(QString, entry);
        QFETCH(QString, view);
        QFETCH(int, filter);
        QFETCH(QString, called);
        QPointer<QML::MainWindow> main = signInAlice();
        QVERIFY(main);
        // As wide as the bar's titles (a narrow window folds the last ones).
        main->resize(qMax(main->width(), 700), main->height());
        const int before = callsOf(service()).size();
        const QString chosen = TestSupport::chooseSubmenuEntry(TestSupport::menuBarOf(main), QStringLiteral("Calls"),
                                                               QStringLiteral("Voicemail"), entry);
        QVERIFY2(chosen.isEmpty(), qPrintable(chosen));
        if (!view.isEmpty()) {
            QTRY_COMPARE(main->activeView(), view);
            QTRY_COMPARE(main->getTimelineFilterFlag(), filter);
        }
        if (called.isEmpty()) {
            QCOMPARE(callsOf(service()).size(), before);
            return;
        }
        QTRY_COMPARE(callsOf(service()).size(), before + 1);
        QCOMPARE(callsOf(service()).last(), called);
        QTRY_COMPARE(commsWindows().size(), 1);
        for (const QPointer<QML::CommunicationsWindow>& window : commsWindows())
            if (window)
                window->close();
    }

    // A Ctrl click, or the right button (which opens the entry's menu),
    // selects the message without opening its player.
    void ctrlClickSelectsWithoutOpening_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Ctrl click") << int(Qt::LeftButton) << int(Qt::ControlModifier);
        QTest::newRow("right button") << int(Qt::RightButton) << int(Qt::NoModifier);
    }

    void ctrlClickSelectsWithoutOpening()
    {
        QFETCH(int, button);
        QFETCH(int, modifiers);
        QPointer<QML::MainWindow> main = openTab(2, QStringLiteral("voice-mail sip:bob@demo.tavo 2\n"));
        QVERIFY(main);
        QTRY_VERIFY(messageOf(main, 0));
        QVERIFY(TestSupport::clickItem(main->view(), QStringLiteral("historyEntry0"), Qt::MouseButton(button),
                                       Qt::KeyboardModifiers(modifiers))
                    .isEmpty());
        if (QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
            menu->close();
        QTRY_VERIFY(row(main, 0)->property("selected").toBool());
        QVERIFY(!row(main, 0)->property("expandVoiceMail").toBool());
        QVERIFY(!partOf(main, 0, QStringLiteral("voiceMailMediaPlayer")));
        QCOMPARE(messageOf(main, 0)->mediaState(), int(VM::MediaNone));
    }

    void deleteAsksAndTheBadgeCountsOneLess()
    {
        QPointer<QML::MainWindow> main = openTab(2, QStringLiteral("voice-mail sip:bob@demo.tavo 2\n"));
        QVERIFY(main);
        QTRY_VERIFY(messageOf(main, 0));
        const QString id = messageOf(main, 0)->identifier();
        QQuickItem* badge = TestSupport::findItem(main->view(), QStringLiteral("timelineTabBadge2"));
        QVERIFY(badge);
        const int unread = badge->property("text").toInt();
        QVERIFY(unread >= 1);
        const int voice = Vyx::Service::MessageWaitingArea::voiceCount(service(), Alice);
        QVERIFY(
            TestSupport::clickItem(main->view(), QStringLiteral("historyEntry0"), Qt::LeftButton, Qt::ControlModifier)
                .isEmpty());
        QTRY_VERIFY(row(main, 0)->property("selected").toBool());
        // Backspace is taken, and deletes nothing.
        QTest::keyClick(main->view(), Qt::Key_Backspace);
        QVERIFY(shownBoxes(QStringLiteral("Confirm Deletion")).isEmpty());
        QCOMPARE(Vyx::Service::HistoryArea::entryState(service(), Alice, id), QStringLiteral("unread"));
        // Delete asks.
        QTest::keyClick(main->view(), Qt::Key_Delete);
        QTRY_COMPARE(shownBoxes(QStringLiteral("Confirm Deletion")).size(), 1);
        QPushButton* yes
            = shownBoxes(QStringLiteral("Confirm Deletion")).first()->buttonBox()->button(QDialogButtonBox::Yes);
        QVERIFY(yes);
        QTest::mouseClick(yes, Qt::LeftButton);
        QTRY_COMPARE(Vyx::Service::HistoryArea::entryState(service(), Alice, id), QStringLiteral("deleted"));
        QTRY_COMPARE(badge->property("text").toInt(), unread - 1);
        QCOMPARE(Vyx::Service::MessageWaitingArea::voiceCount(service(), Alice), qMax(0, voice - 1));
    }

    // A click on a fax opens its view, which fetches it and offers its link.
    void faxViewFetchesTheFax()
    {
        QPointer<QML::MainWindow> main = openTab(2, QStringLiteral("voice-mail sip:erin@demo.tavo fax\n"));
        QVERIFY(main);
        QTRY_VERIFY(messageOf(main, 0));
        VM* fax = messageOf(main, 0);
        QCOMPARE(fax->subType(), int(Vyx::Models::TimelineEntry::Fax));
        PRESS(main->view(), "historyEntry0");
        QTRY_VERIFY_WITH_TIMEOUT(shown(partOf(main, 0, QStringLiteral("faxOpen"))), PlayLimitMs);
        QCOMPARE(fax->mediaState(), int(VM::MediaReady));
        QVERIFY(fax->mediaPath().endsWith(QLatin1String(".pdf")));
        QVERIFY(partOf(main, 0, QStringLiteral("faxOpen"))
                    ->property("text")
                    .toString()
                    .contains(QStringLiteral("Click to open fax")));
        QVERIFY(!partOf(main, 0, QStringLiteral("voiceMailMediaPlayer")));
    }

    void failuresShowInRed_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("text");
        QTest::newRow("cut short") << "media-cut $id"
                                   << "Unable to play the message. Please try again later or contact your "
                                      "administrator.";
        QTest::newRow("mailbox unreachable")
            << "download-fail $id network"
            << "Unable to download the message. Please try again later or contact your administrator.";
        QTest::newRow("cache folder full") << "download-fail $id disk-full"
                                           << "Unable to download the message. Local storage may be full.";
    }

    void failuresShowInRed()
    {
        QFETCH(QString, line);
        QFETCH(QString, text);
        QPointer<QML::MainWindow> main = openTab(2, QStringLiteral("voice-mail sip:bob@demo.tavo 2\n"));
        QVERIFY(main);
        QTRY_VERIFY(messageOf(main, 0));
        QVERIFY(play(line.replace(QLatin1String("$id"), messageOf(main, 0)->identifier()) + QLatin1Char('\n')));
        QVERIFY(serviceIdle());
        PRESS(main->view(), "historyEntry0");
        QTRY_VERIFY_WITH_TIMEOUT(shown(partOf(main, 0, QStringLiteral("historyEntryMediaError"))), PlayLimitMs);
        QQuickItem* error = partOf(main, 0, QStringLiteral("historyEntryMediaError"));
        QCOMPARE(error->property("text").toString(), text);
        QCOMPARE(error->property("color").value<QColor>(), QColor(QStringLiteral("#FF0000")));
        QVERIFY(!partOf(main, 0, QStringLiteral("voiceMailMediaPlayer")));
    }
};

int main(int argc, char** argv)
{
    return TestSupport::runInProgram<TestVoiceMailView>(argc, argv);
}

#include "tst_e2e_voicemail.moc"
