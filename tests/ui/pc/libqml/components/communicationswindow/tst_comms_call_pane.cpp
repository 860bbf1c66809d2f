// The call side of a communications window on its own, over the embedded
// service and a plain window: sound files played into the call (a
// temporary copy that lives while the call reads it; missing files, folders
// and devices refused), the non-modal chooser opened once, the dial pad
// shown and hidden, no debugging window without a call.
#include "libqml/components/communicationswindow/communications_call_pane.h"
#include "application/ApplicationInfo.h"
#include "comms_service_fixture.h"
#include "libqml/components/communicationswindow/communication_window_dialpad.h"
#include "libqml/qml_types.h"
#include "libqml/style/qml_style.h"
#include "libqml/window/qml_window.h"

#include <QFileDialog>
#include <QPointer>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using QML::CommsCallPane;
using Vyx::Controllers::CommunicationSession;

// A fresh fixture service and plain window are built per test. The theme and QML engine are made
// once and parented to the test object.
class TestCommsCallPane : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void soundFilesAsTemporaryCopies_data();
    void soundFilesAsTemporaryCopies();
    void chooserOpensOnce();
    void dialpadShownAndHidden();
    void noDebugWindowWithoutACall();

private:
    TestSupport::CommsServiceFixture m_Service;
    QML::Style* m_Theme = nullptr;
    // These are guarded pointers because chooserOpensOnce deletes the window itself. cleanup()'s
    // deletes then receive null.
    QPointer<QML::Window> m_Window;
    QPointer<QML::CommunicationWindowDialpad> m_Dialpad;
    QQmlEngine* m_Engine = nullptr;
    // This directory is shared by every row. The "@missing" row names a file in it that is never
    // written.
    QTemporaryDir m_Dir;
};

void TestCommsCallPane::initTestCase()
{
    ApplicationInfo::initResources();
    registerQmlTypes();
    m_Theme = new QML::Style(this);
    m_Engine = new QQmlEngine(this);
}

void TestCommsCallPane::init()
{
    QVERIFY(m_Service.start());
    m_Window = new QML::Window(false, Utils::WindowContext(nullptr, m_Theme));
    m_Window->show();
}

void TestCommsCallPane::cleanup()
{
    // The dialpad was made without a parent, so it is deleted here. It goes before the window and
    // before the service that holds its session.
    delete m_Dialpad.data();
    delete m_Window.data();
    m_Service.reset();
}

void TestCommsCallPane::soundFilesAsTemporaryCopies_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("played");
    // Both the 70000-byte file and the empty one must be played. Names starting with "@" are
    // markers resolved in the test: a path never created, or the directory itself.
    QTest::newRow("a wave file") << "hello.wav" << QByteArray(70000, 'w') << true;
    QTest::newRow("an empty file") << "empty.amr" << QByteArray() << true;
    QTest::newRow("missing") << "@missing" << QByteArray() << false;
    QTest::newRow("a folder") << "@folder" << QByteArray() << false;
    QTest::newRow("a device") << "/dev/zero" << QByteArray() << false;
}

void TestCommsCallPane::soundFilesAsTemporaryCopies()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, data);
    QFETCH(bool, played);
    CommunicationSession* session = m_Service.aliceCallsBob(true);
    QVERIFY(session);
    CommsCallPane pane(session, m_Window, nullptr);
    QString path;
    // A path starting with "/" is used as given. Any other name is written into the temporary
    // directory with the row's data.
    if (name == QLatin1String("@missing"))
        path = m_Dir.filePath(QStringLiteral("gone.wav"));
    else if (name == QLatin1String("@folder"))
        path = m_Dir.path();
    else if (name.startsWith(QLatin1Char('/')))
        path = name;
    else {
        path = m_Dir.filePath(name);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(data), qint64(data.size()));
    }
    QStringList names;
    QList<QByteArray> contents;
    // The copy is read inside the signal, while it still exists. "unreadable" stands in for a
    // failed open, so the later content check fails.
    CONNECT4(&pane, &CommsCallPane::playFileWanted, this, [&](const QString& file) {
        names << file;
        QFile copy(file);
        contents << (copy.open(QIODevice::ReadOnly) ? copy.readAll() : QByteArray("unreadable"));
    });
    pane.insertFile(path);
    QCOMPARE(names.size(), played ? 1 : 0);
    if (!played)
        return;
    // The call gets a copy named with a "sound_" prefix, not the original path.
    QVERIFY(QFileInfo(names.first()).fileName().startsWith(QStringLiteral("sound_")));
    QVERIFY(names.first() != path);
    QCOMPARE(contents.first(), data);
    // Gone once the call has read it.
    QVERIFY(!QFileInfo::exists(names.first()));
}

void TestCommsCallPane::chooserOpensOnce()
{
    CommunicationSession* session = m_Service.aliceCallsBob(true);
    QVERIFY(session);
    // The window owns it.
    auto* pane = new CommsCallPane(session, m_Window, nullptr);
    QSignalSpy play(pane, &CommsCallPane::playFileWanted);
    // An empty path opens the chooser instead of playing anything.
    pane->insertFile(QString());
    QPointer<QWidget> chooser = pane->fileChooser();
    QVERIFY(chooser);
    QCOMPARE(chooser->objectName(), QStringLiteral("insertFileChooser"));
    QCOMPARE(chooser->windowModality(), Qt::NonModal);
    // A second request while the chooser is open reuses the same chooser rather than making
    // another.
    pane->insertFile(QString());
    QCOMPARE(pane->fileChooser(), chooser.data());
    QCOMPARE(play.size(), 0);
    // A selection is simulated by emitting the dialog's fileSelected signal. The chosen path goes
    // out as playFileWanted, and no copy is checked here.
    emit static_cast<QFileDialog*>(chooser.data())->fileSelected(QStringLiteral("/tmp/a.wav"));
    QCOMPARE(play.size(), 1);
    QCOMPARE(play.first().first().toString(), QStringLiteral("/tmp/a.wav"));
    // The chooser goes with the window.
    delete m_Window.data();
    QTRY_VERIFY(chooser.isNull());
}

void TestCommsCallPane::dialpadShownAndHidden()
{
    CommunicationSession* session = m_Service.aliceCallsBob(true);
    QVERIFY(session);
    // The dialpad has no parent, so cleanup() deletes it.
    m_Dialpad = new QML::CommunicationWindowDialpad(m_Theme, m_Engine, session, nullptr);
    CommsCallPane pane(session, m_Window, m_Dialpad);
    QVERIFY(!pane.dialpadVisible());
    pane.setDialpadVisible(true);
    QVERIFY(pane.dialpadVisible());
    QVERIFY(m_Dialpad->isVisible());
    pane.setDialpadVisible(false);
    QTRY_VERIFY(!pane.dialpadVisible());
    // A pane without a dialpad stays not visible even when asked to show one.
    CommsCallPane without(session, m_Window, nullptr);
    without.setDialpadVisible(true);
    QVERIFY(!without.dialpadVisible());
}

void TestCommsCallPane::noDebugWindowWithoutACall()
{
    // A room session has no call, so no debug window opens.
    CommunicationSession* room = m_Service.aliceJoinsARoom();
    QVERIFY(room);
    CommsCallPane pane(room, m_Window, nullptr);
    pane.showDebugWindow();
    QVERIFY(!pane.debugWindow());
    // Playing into a session without a call only has to return; nothing is asserted afterwards.
    pane.playIntoCall(QStringLiteral("/tmp/none.wav"));
}

QTEST_MAIN(TestCommsCallPane)
#include "tst_comms_call_pane.moc"
