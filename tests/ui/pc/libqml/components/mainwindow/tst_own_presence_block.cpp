// The own presence block on its own, over a signed-in demo session: the
// open/closed setting, the own contact, the connection it tells (offline
// mode told once), the picture's commands and the refused picture's
// message; its changes passed on to the window's signals of the same names.

#include "Dialogs/file_dialog.h"
#include "Dialogs/message_window.h"
#include "Providers/Factory/factory.h"
#include "application/ApplicationInfo.h"
#include "libqml/components/mainwindow/own_presence_block.h"
#include "libqml/qml_types.h"
#include "libqml/style/qml_style.h"

#include "demo_session.h"

#include <Vyx/Client.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Presence/PresenceData.h>
#include <Vyx/Settings.h>

#include <QApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QWidget>
#include <QtTest>

// Stands in for the main window: the signals the block passes its changes on to.
class RelayedWindow : public QWidget
{
    Q_OBJECT

signals:
    // These carry the same names as the block's four change signals; changesReachTheWindow spies
    // on both sides and compares the counts signal by signal.
    void ownPresenceExpandedChanged();
    void offlineModeChanged();
    void xmppConnectStateChanged();
    void xmppRosterReceivedChanged();
};

// QtTest runs initTestCase before everything and cleanup after each test, wherever they are
// declared. The other slots run in the order listed, so changesReachTheWindow runs first.
class TestOwnPresenceBlock : public QObject
{
    Q_OBJECT

private slots:
    // Its rows name which one of the four changes to cause.
    void changesReachTheWindow_data();
    void changesReachTheWindow();
    void initTestCase();
    void cleanup();

    void openFollowsTheSetting_data();
    void openFollowsTheSetting();
    void openIsKeptAndToldOnChange();
    void ownContactIsTheSessions();
    void withoutASessionNothingIsTold();
    void offlineModeIsToldOnce();
    void rosterIsToldWithTheConnection();
    void clearAvatarTakesThePictureAway();
    void changeAvatarOpensAChooserOverTheWindow();
    void aRefusedPictureIsSaidOnScreen_data();
    void aRefusedPictureIsSaidOnScreen();

private:
    // The own contact's presence, or null when the session has no own contact.
    Vyx::Presence::PresenceData* ownPresence() const;

    // A single sign-in and factory serve every test; each test builds its own block over them.
    TestSupport::DemoSignIn m_Demo;
    Providers::Factory* m_Factory = nullptr;
    QML::Style* m_Theme = nullptr;
};

namespace {
// The user setting in which the block keeps its open or closed state; cleanup removes it.
const QString ExpandedKey = QStringLiteral("mainWindow/ownPresenceExpanded");
}

// Resources and QML types are registered before any block is built. The factory is made once, over
// the session's contacts manager.
void TestOwnPresenceBlock::initTestCase()
{
    ApplicationInfo::initResources();
    registerQmlTypes();
    m_Theme = new QML::Style(this);
    m_Demo = TestSupport::signInToDemoService(this, QStringLiteral("alice@demo.tavo"));
    QVERIFY(m_Demo.session);
    m_Factory = new Providers::Factory(m_Demo.session, m_Demo.session->contactsManager(), nullptr, nullptr,
                                       Utils::WindowContext(nullptr, m_Theme));
}

// Removing the setting returns each test to the "not set" case, which opens the block. Any message
// windows left on screen are deleted so the next row finds only its own box.
void TestOwnPresenceBlock::cleanup()
{
    Vyx::Settings(Vyx::Settings::User).remove(ExpandedKey);
    // topLevelWidgets returns a copy of the list, so deleting widgets while looping over it is
    // allowed.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<Dialogs::MessageWindow*>(widget))
            delete widget;
}

Vyx::Presence::PresenceData* TestOwnPresenceBlock::ownPresence() const
{
    // A null own contact gives a null presence, so the tests that use this check it first.
    const Vyx::Contacts::ContactPtr own = m_Demo.session->contactsManager()->ownContact();
    return own ? own->getPresence() : nullptr;
}

void TestOwnPresenceBlock::changesReachTheWindow_data()
{
    QTest::addColumn<QString>("change");
    // The offline mode change is caused by emitting the block's own signal; the other three go
    // through the block's setter, its slot or the contacts manager.
    QTest::newRow("closed") << "closed";
    QTest::newRow("connection") << "connection";
    QTest::newRow("roster") << "roster";
    QTest::newRow("offline mode") << "offline";
}

void TestOwnPresenceBlock::changesReachTheWindow()
{
    QFETCH(QString, change);
    // window is declared before block, so it is destroyed after the block that refers to it.
    RelayedWindow window;
    QML::OwnPresenceBlock block(m_Demo.client, m_Demo.session, m_Factory, Utils::WindowContext(nullptr, m_Theme),
                                &window);
    // The block is opened first, so the "closed" row's switch to false is a real change that gets
    // told.
    block.setOwnPresenceExpanded(true);
    block.relayTo(&window);
    using Block = QML::OwnPresenceBlock;
    // Both arrays use the same order: open state, offline mode, connection, roster. Entry i of one
    // therefore pairs with entry i of the other.
    QSignalSpy told[]
        = {QSignalSpy(&block, &Block::ownPresenceExpandedChanged), QSignalSpy(&block, &Block::offlineModeChanged),
           QSignalSpy(&block, &Block::xmppConnectStateChanged), QSignalSpy(&block, &Block::xmppRosterReceivedChanged)};
    QSignalSpy relayed[] = {QSignalSpy(&window, &RelayedWindow::ownPresenceExpandedChanged),
                            QSignalSpy(&window, &RelayedWindow::offlineModeChanged),
                            QSignalSpy(&window, &RelayedWindow::xmppConnectStateChanged),
                            QSignalSpy(&window, &RelayedWindow::xmppRosterReceivedChanged)};
    if (change == QLatin1String("closed"))
        block.setOwnPresenceExpanded(false);
    else if (change == QLatin1String("connection"))
        block.onXmppConnectStateChanged(true);
    else if (change == QLatin1String("roster"))
        emit m_Demo.session->contactsManager()->rosterComplete();
    else
        emit block.offlineModeChanged();
    // Each signal must be relayed exactly as often as the block told it. The total must be above
    // zero, since a row in which nothing was told would pass the pairwise check with all zeros.
    int total = 0;
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(relayed[i].count(), told[i].count());
        total += relayed[i].count();
    }
    QVERIFY(total > 0);
    // Leaves the block open again before it and its window go out of scope.
    block.setOwnPresenceExpanded(true);
}

void TestOwnPresenceBlock::openFollowsTheSetting_data()
{
    QTest::addColumn<QVariant>("setting");
    QTest::addColumn<bool>("open");
    // Without a stored value the block opens; a stored value is followed either way.
    QTest::newRow("not set: open") << QVariant() << true;
    QTest::newRow("closed") << QVariant(false) << false;
    QTest::newRow("open") << QVariant(true) << true;
}

void TestOwnPresenceBlock::openFollowsTheSetting()
{
    QFETCH(QVariant, setting);
    QFETCH(bool, open);
    // An invalid setting leaves the key absent, as cleanup left it.
    if (setting.isValid())
        Vyx::Settings(Vyx::Settings::User).setValue(ExpandedKey, setting);
    QWidget window;
    QML::OwnPresenceBlock block(m_Demo.client, m_Demo.session, m_Factory, Utils::WindowContext(nullptr, m_Theme),
                                &window);
    QCOMPARE(block.isOwnPresenceExpanded(), open);
}

void TestOwnPresenceBlock::openIsKeptAndToldOnChange()
{
    QWidget window;
    // Made with new; the parent check shows the window owns it and deletes it.
    auto* block = new QML::OwnPresenceBlock(m_Demo.client, m_Demo.session, m_Factory,
                                            Utils::WindowContext(nullptr, m_Theme), &window);
    QCOMPARE(block->parent(), &window);
    QSignalSpy changed(block, &QML::OwnPresenceBlock::ownPresenceExpandedChanged);
    // Worked count: the block starts open, so setting it open tells 0; setting it closed tells 1
    // and stores false; closing it again still leaves 1.
    block->setOwnPresenceExpanded(true);
    QCOMPARE(changed.count(), 0);
    block->setOwnPresenceExpanded(false);
    QCOMPARE(changed.count(), 1);
    QVERIFY(!block->isOwnPresenceExpanded());
    QCOMPARE(Vyx::Settings(Vyx::Settings::User).value(ExpandedKey).toBool(), false);
    block->setOwnPresenceExpanded(false);
    QCOMPARE(changed.count(), 1);
    // The next block (the next sign-in) opens closed.
    QML::OwnPresenceBlock next(m_Demo.client, m_Demo.session, m_Factory, Utils::WindowContext(nullptr, m_Theme),
                               &window);
    QVERIFY(!next.isOwnPresenceExpanded());
}

void TestOwnPresenceBlock::ownContactIsTheSessions()
{
    QWidget window;
    QML::OwnPresenceBlock block(m_Demo.client, m_Demo.session, m_Factory, Utils::WindowContext(nullptr, m_Theme),
                                &window);
    // The block hands out the raw pointer of the session's own contact, not a copy.
    QVERIFY(block.ownContact());
    QCOMPARE(block.ownContact(), m_Demo.session->contactsManager()->ownContact().data());
}

void TestOwnPresenceBlock::withoutASessionNothingIsTold()
{
    QWidget window;
    // No client, session or factory, and a default window context.
    QML::OwnPresenceBlock block(nullptr, nullptr, nullptr, Utils::WindowContext(), &window);
    QSignalSpy state(&block, &QML::OwnPresenceBlock::xmppConnectStateChanged);
    QCOMPARE(block.ownContact(), nullptr);
    QVERIFY(!block.isXmppConnected());
    QVERIFY(!block.isXmppError());
    QVERIFY(!block.isRosterReceived());
    QVERIFY(!block.isOfflineMode());
    // None of these calls may tell a change or open a file dialog when the block has no session.
    block.onXmppConnectStateChanged(true);
    block.changeAvatar();
    block.clearAvatar();
    QCOMPARE(state.count(), 0);
    QVERIFY(!window.findChild<Dialogs::FileDialog*>());
}

void TestOwnPresenceBlock::offlineModeIsToldOnce()
{
    QWidget window;
    QML::OwnPresenceBlock block(m_Demo.client, m_Demo.session, m_Factory, Utils::WindowContext(nullptr, m_Theme),
                                &window);
    QSignalSpy offline(&block, &QML::OwnPresenceBlock::offlineModeChanged);
    QSignalSpy state(&block, &QML::OwnPresenceBlock::xmppConnectStateChanged);
    // The demo account has XMPP: its presence is not in offline mode.
    block.onXmppConnectStateChanged(false);
    block.onXmppConnectStateChanged(true);
    // Each call tells the connection state once, even when nothing changed, and neither call
    // touches offline mode.
    QCOMPARE(state.count(), 2);
    QCOMPARE(offline.count(), 0);
    QVERIFY(!block.isOfflineMode());
    // The connected state is read from the client at the time of the call, not from the argument
    // passed in.
    QCOMPARE(block.isXmppConnected(), m_Demo.client->isXmppConnected());
}

void TestOwnPresenceBlock::rosterIsToldWithTheConnection()
{
    QWidget window;
    QML::OwnPresenceBlock block(m_Demo.client, m_Demo.session, m_Factory, Utils::WindowContext(nullptr, m_Theme),
                                &window);
    QSignalSpy roster(&block, &QML::OwnPresenceBlock::xmppRosterReceivedChanged);
    QSignalSpy state(&block, &QML::OwnPresenceBlock::xmppConnectStateChanged);
    // Called without an argument. One connection change also tells the roster once, and
    // rosterComplete from the contacts manager adds one more.
    block.onXmppConnectStateChanged();
    QCOMPARE(state.count(), 1);
    QCOMPARE(roster.count(), 1);
    emit m_Demo.session->contactsManager()->rosterComplete();
    QCOMPARE(roster.count(), 2);
}

void TestOwnPresenceBlock::clearAvatarTakesThePictureAway()
{
    Vyx::Presence::PresenceData* presence = ownPresence();
    QVERIFY(presence);
    QWidget window;
    QML::OwnPresenceBlock block(m_Demo.client, m_Demo.session, m_Factory, Utils::WindowContext(nullptr, m_Theme),
                                &window);
    // The spy starts after the block is built, so only the call to clearAvatar is counted.
    QSignalSpy chosen(presence, &Vyx::Presence::PresenceData::avatarPathChosen);
    block.clearAvatar();
    QCOMPARE(chosen.count(), 1);
    // Clearing is told to the presence as an empty chosen path.
    QCOMPARE(chosen.first().first().toString(), QString());
}

void TestOwnPresenceBlock::changeAvatarOpensAChooserOverTheWindow()
{
    QWidget window;
    QML::OwnPresenceBlock block(m_Demo.client, m_Demo.session, m_Factory, Utils::WindowContext(nullptr, m_Theme),
                                &window);
    Vyx::Presence::PresenceData* presence = ownPresence();
    QVERIFY(presence);
    block.changeAvatar();
    // The chooser is found by object name under the window, which shows that it was made over the
    // window.
    auto* chooser = window.findChild<Dialogs::FileDialog*>(QStringLiteral("avatarChooser"));
    QVERIFY(chooser);
    // The picture chosen becomes the own picture.
    QSignalSpy chosen(presence, &Vyx::Presence::PresenceData::avatarPathChosen);
    // Emitting fileSelected stands for the user's choice; the chosen path must reach the presence
    // unchanged.
    emit chooser->fileSelected(QStringLiteral("/pictures/me.png"));
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen.first().first().toString(), QStringLiteral("/pictures/me.png"));
    // The chooser is deleted here so that no dialog outlives the test.
    delete chooser;
}

void TestOwnPresenceBlock::aRefusedPictureIsSaidOnScreen_data()
{
    QTest::addColumn<QString>("reason");
    // Reasons: plain, empty, markup, terminal control sequences and 100000 characters; each must
    // still bring up the box.
    QTest::newRow("plain") << QStringLiteral("too large");
    QTest::newRow("empty") << QString();
    QTest::newRow("markup") << QStringLiteral("<script>alert(1)</script>");
    QTest::newRow("control characters") << QStringLiteral("a\x01\x1b[2Jb");
    QTest::newRow("huge") << QString(100000, QLatin1Char('x'));
}

void TestOwnPresenceBlock::aRefusedPictureIsSaidOnScreen()
{
    QFETCH(QString, reason);
    QWidget window;
    QML::OwnPresenceBlock block(m_Demo.client, m_Demo.session, m_Factory, Utils::WindowContext(nullptr, m_Theme),
                                &window);
    // The refusal comes from the contacts manager, and the block is expected to answer by showing
    // a top-level message window.
    emit m_Demo.session->contactsManager()->avatarRefused(reason);
    Dialogs::MessageWindow* box = nullptr;
    // If several windows match, the loop keeps the last one; cleanup deletes the message windows
    // between rows so only this row's box remains.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QLatin1String("avatarRefused"))
            box = qobject_cast<Dialogs::MessageWindow*>(widget);
    // Only the box's presence is checked, not the text it shows.
    QVERIFY(box);
}

// With Qt Widgets linked, QTEST_MAIN creates the QApplication that the widgets and topLevelWidgets
// need.
QTEST_MAIN(TestOwnPresenceBlock)
#include "tst_own_presence_block.moc"
