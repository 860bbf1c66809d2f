// The sharing and file entries of a communications window's menus (Send
// File, Start, Pause, Resume and End Sharing, End another's share, Show the
// program when sharing, Allow Participant Share): when each is shown and
// enabled, by the session's media and its share's state; bound through a
// window's store, they follow the session's share and act on it.

#include "Utils/Menu/menu_bar_handler.h"
#include "Utils/Menu/share_commands.h"

#include <Vyx/Backend/Vocabulary/Share.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Webcollab/WebcollabBase.h>

#include <QAction>
#include <QSignalSpy>
#include <QWidget>
#include <QtTest>

using Utils::ShareCommands;
using Utils::MenuBar::ActionId;
using Vyx::Controllers::CommunicationSession;
using Vyx::Webcollab::WebcollabBase;
using Facts = Utils::ShareCommands::Facts;
namespace ShareWords = Vyx::Backend::Vocabulary::Share;

Q_DECLARE_METATYPE(Facts)

namespace {

// Send File, Start, Pause, Resume, End, End another's, Show the program,
// Allow Participant Share, in this order.
using Seen = QList<bool>;
const QList<ActionId::Value> kCommands{ActionId::ESendFile,           ActionId::EStartShare,
                                       ActionId::EPauseShare,         ActionId::EResumeShare,
                                       ActionId::EStopShare,          ActionId::EStopParticipantShare,
                                       ActionId::EShowAppWhenSharing, ActionId::EAllowParticipantShare};

// The share states (the share area's numbers).
constexpr int None = 0;
constexpr int Reconnecting = 4;
constexpr int Joined = 5;
constexpr int Sharing = 7;
constexpr int SharePaused = 8;
constexpr int ViewingShare = 9;

Facts facts(int state, bool owner, bool holder = false, bool group = false, bool allow = false, bool chat = true,
            bool preparing = false)
{
    Facts f;
    f.group = group;
    f.chatActive = chat;
    f.live = true;
    f.fileTransfer = true;
    f.hasShare = state != None;
    f.shareState = state;
    f.floorHolder = holder;
    f.preparing = preparing;
    f.participantShareAllowed = allow;
    f.shareOwner = owner;
    return f;
}

// A communications window as the store sees it: its session and the two
// slots the entries reach.
class FakeCommsWindow : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QObject* session MEMBER m_Session CONSTANT)

public:
    explicit FakeCommsWindow(QObject* session)
        : m_Session(session)
    {}
    int fileChoosers = 0;
    int selectors = 0;
    int selectorsClosed = 0;

public slots:
    void sendFileClicked() { ++fileChoosers; }
    void openBrevTargetSelector() { ++selectors; }
    void closeBrevTargetSelector() { ++selectorsClosed; }

private:
    QObject* m_Session;
};

} // namespace

class TestShareCommands : public QObject
{
    Q_OBJECT

private slots:
    void entriesApplyAsTheRulesSay_data();
    void entriesApplyAsTheRulesSay();
    void storeEntriesFollowTheShare_data();
    void storeEntriesFollowTheShare();
    void storeEntriesWithoutSessionStayHidden();
};

void TestShareCommands::entriesApplyAsTheRulesSay_data()
{
    QTest::addColumn<Facts>("given");
    QTest::addColumn<Seen>("visible");
    QTest::addColumn<Seen>("enabled");
    //                                             file   start  pause  resume end    other  app    allow
    const Seen sendOnly{true, false, false, false, false, false, false, false};
    QTest::newRow("one-to-one chat, no share, user owns it")
        << facts(None, true) << Seen{true, true, false, false, false, false, false, false}
        << Seen{true, true, false, false, false, false, false, false};
    QTest::newRow("no share, user owns nothing") << facts(None, false) << sendOnly << sendOnly;
    QTest::newRow("user shares") << facts(Sharing, true, true)
                                 << Seen{true, false, true, false, true, false, false, false}
                                 << Seen{true, false, true, false, true, false, false, false};
    QTest::newRow("user paused") << facts(SharePaused, true, true)
                                 << Seen{true, false, false, true, true, false, false, false}
                                 << Seen{true, false, false, true, true, false, false, false};
    QTest::newRow("paused, but being prepared again") << facts(SharePaused, true, true, false, false, true, true)
                                                      << Seen{true, false, false, false, false, false, false, false}
                                                      << Seen{true, false, false, false, false, false, false, false};
    QTest::newRow("paused by another holder")
        << facts(SharePaused, true, false) << Seen{true, true, false, false, false, false, false, false}
        << Seen{true, true, false, false, false, false, false, false};
    // Viewing another's share: Start stays in sight, greyed; the owner may end the other's.
    QTest::newRow("owner views another's share")
        << facts(ViewingShare, true) << Seen{true, true, false, false, false, true, false, false}
        << Seen{true, false, false, false, false, true, false, false};
    QTest::newRow("group owner views, participants may share")
        << facts(ViewingShare, true, false, true, true, true)
        << Seen{false, true, false, false, false, true, false, true}
        << Seen{false, true, false, false, false, true, false, true};
    QTest::newRow("owner joined, nobody shares")
        << facts(Joined, true) << Seen{true, true, false, false, false, true, false, false}
        << Seen{true, true, false, false, false, true, false, false};
    QTest::newRow("viewer not owning, participants may not share")
        << facts(ViewingShare, false) << sendOnly << sendOnly;
    QTest::newRow("participant may share in a group")
        << facts(Joined, false, false, true, true) << Seen{false, true, false, false, false, false, false, false}
        << Seen{false, true, false, false, false, false, false, false};
    QTest::newRow("group without a share: no switch to allow")
        << facts(None, true, false, true) << Seen{false, true, false, false, false, false, false, false}
        << Seen{false, true, false, false, false, false, false, false};
    QTest::newRow("reconnecting share takes no command")
        << facts(Reconnecting, true, true, true, true) << Seen{false, false, false, false, false, false, false, false}
        << Seen{false, false, false, false, false, false, false, false};
    QTest::newRow("chat put away: no file")
        << facts(None, true, false, false, false, false) << Seen{false, true, false, false, false, false, false, false}
        << Seen{false, true, false, false, false, false, false, false};
    Facts noTransfers = facts(None, true);
    noTransfers.fileTransfer = false;
    QTest::newRow("no file transfers") << noTransfers << Seen{false, true, false, false, false, false, false, false}
                                       << Seen{false, true, false, false, false, false, false, false};
    Facts ended = facts(None, true);
    ended.live = false;
    ended.chatActive = false;
    QTest::newRow("nothing runs") << ended << Seen{false, false, false, false, false, false, false, false}
                                  << Seen{false, false, false, false, false, false, false, false};
    // States from outside the range the menu knows: nothing but Start
    // (the owner's) and the file entry applies.
    QTest::newRow("state -1") << facts(-1, true) << Seen{true, true, false, false, false, false, false, false}
                              << Seen{true, true, false, false, false, false, false, false};
    QTest::newRow("state 99") << facts(99, true, true, true, true)
                              << Seen{false, true, false, false, false, false, false, true}
                              << Seen{false, true, false, false, false, false, false, true};
}

void TestShareCommands::entriesApplyAsTheRulesSay()
{
    QFETCH(Facts, given);
    QFETCH(Seen, visible);
    QFETCH(Seen, enabled);
    Seen shown;
    Seen usable;
    for (ActionId::Value id : kCommands) {
        shown << ShareCommands::isVisible(id, given);
        usable << ShareCommands::isEnabled(id, given);
    }
    QCOMPARE(shown, visible);
    QCOMPARE(usable, enabled);
    // Other commands are none of these.
    QVERIFY(!ShareCommands::isShareCommand(ActionId::EAddContact));
    QVERIFY(!ShareCommands::isShareCommand(ActionId::ETransferToExecutive));
    QVERIFY(!ShareCommands::isVisible(ActionId::EMuteParticipant, given));
}

void TestShareCommands::storeEntriesFollowTheShare_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("holder");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("verb");
    QTest::addColumn<int>("selectors");
    QTest::newRow("start opens the selector")
        << None << false << "Start" << int(ActionId::EStartShare) << QString() << 1;
    QTest::newRow("pause") << Sharing << true << "Pause" << int(ActionId::EPauseShare) << ShareWords::Verb::Pause << 0;
    QTest::newRow("resume") << SharePaused << true << "Resume" << int(ActionId::EResumeShare)
                            << ShareWords::Verb::Resume << 0;
    QTest::newRow("end") << Sharing << true << "End" << int(ActionId::EStopShare) << ShareWords::Verb::Stop << 0;
    QTest::newRow("end another's") << ViewingShare << false << "End another's" << int(ActionId::EStopParticipantShare)
                                   << ShareWords::Verb::Stop << 0;
    QTest::newRow("allow participants") << Joined << false << "Allow" << int(ActionId::EAllowParticipantShare)
                                        << ShareWords::Verb::AllowParticipantShare << 0;
}

void TestShareCommands::storeEntriesFollowTheShare()
{
    QFETCH(int, state);
    QFETCH(bool, holder);
    QFETCH(int, id);
    QFETCH(QString, verb);
    QFETCH(int, selectors);
    // A group session with its chat; the share lets participants share,
    // which is what lets the user (who owns no share handler here) share.
    CommunicationSession session(QStringLiteral("s1"), QStringLiteral("room@conference.demo.tavo"), QString(), false,
                                 Vyx::Contacts::ContactPtr(), nullptr);
    session.setState(CommunicationSession::ChatMedia | CommunicationSession::GroupMedia);
    QStringList sent;
    auto* share = new WebcollabBase(
        [&sent](const QString& v, const QVariantMap&, const WebcollabBase::Done&) { sent << v; }, &session);
    FakeCommsWindow window(&session);
    auto* store = new Utils::MenuBarHandler(Utils::MenuBarLayout(Utils::MenuBar::Context::ECommsWindow, true), nullptr,
                                            nullptr, &window);
    QAction* action = store->getCreateAction(ActionId::Value(id), store);
    QVERIFY(action);
    // Without a share yet the entry is up to the session alone.
    const auto facts = [&] {
        Facts f;
        f.group = true;
        f.chatActive = true;
        f.live = true;
        f.hasShare = session.getWebCollab() != nullptr;
        f.shareState = share->getState();
        f.floorHolder = share->isFloorHolder();
        f.participantShareAllowed = share->participantShareAllowed();
        return f;
    };
    QCOMPARE(action->isVisible(), ShareCommands::isVisible(ActionId::Value(id), facts()));

    session.setWebCollab(share);
    share->applyState(QStringLiteral("share1"), {{ShareWords::Field::State, state},
                                                 {ShareWords::Field::Owner, false},
                                                 {ShareWords::Field::Allow, true},
                                                 {ShareWords::Field::Holder, holder}});
    // The entry the table names now applies (Allow and End another's to
    // the share's owner only, whom this session has not: they stay hidden).
    const bool expected = id != ActionId::EAllowParticipantShare && id != ActionId::EStopParticipantShare;
    QCOMPARE(action->isVisible(), expected);
    QCOMPARE(action->isEnabled(), expected);
    if (!expected) {
        QVERIFY(!ShareCommands::isVisible(ActionId::Value(id), facts()));
        Facts owner = facts();
        owner.shareOwner = true;
        QVERIFY(ShareCommands::isVisible(ActionId::Value(id), owner));
        // Its trigger still reaches the share.
        action->setChecked(false);
    }
    action->trigger();
    QCOMPARE(window.selectors, selectors);
    if (verb.isEmpty())
        QVERIFY(sent.isEmpty());
    else
        QVERIFY2(sent.contains(verb), qPrintable(sent.join(QLatin1Char(','))));
    QCOMPARE(window.fileChoosers, 0);

    // The share ends: the entries of a running share go.
    share->applyState(QStringLiteral("share1"), {{ShareWords::Field::State, None}, {ShareWords::Field::Owner, false}});
    if (id != ActionId::EStartShare)
        QVERIFY(!action->isVisible());
    // A second place shows a mirror of the same entry, wired once.
    QAction* mirror = store->getCreateAction(ActionId::Value(id), store);
    QVERIFY(mirror != action);
    QCOMPARE(mirror->isVisible(), action->isVisible());
    delete store;
}

void TestShareCommands::storeEntriesWithoutSessionStayHidden()
{
    // A window without a session (or a store without a window): every
    // entry is hidden and disabled, triggering does nothing.
    FakeCommsWindow window(nullptr);
    auto* store = new Utils::MenuBarHandler(Utils::MenuBarLayout(Utils::MenuBar::Context::ECommsWindow, true), nullptr,
                                            nullptr, &window);
    for (ActionId::Value id : kCommands) {
        QAction* action = store->getCreateAction(id, store);
        QVERIFY(action);
        QVERIFY2(!action->isVisible(), qPrintable(Utils::MenuBar::enumToString(id)));
        QVERIFY(!action->isEnabled());
        action->trigger();
    }
    QCOMPARE(window.fileChoosers, 0);
    QCOMPARE(window.selectors, 0);
    // Send File of a one-to-one chat is offered only with file transfers,
    // which a store without the session manager has not.
    CommunicationSession session(QStringLiteral("s2"), QStringLiteral("bob@demo.tavo"), QString(), false,
                                 Vyx::Contacts::ContactPtr(), nullptr);
    session.setState(CommunicationSession::ChatMedia);
    FakeCommsWindow chatWindow(&session);
    auto* chatStore = new Utils::MenuBarHandler(Utils::MenuBarLayout(Utils::MenuBar::Context::ECommsWindow, true),
                                                nullptr, nullptr, &chatWindow);
    QAction* send = chatStore->getCreateAction(ActionId::ESendFile, chatStore);
    QVERIFY(!send->isVisible());
    delete chatStore;
    delete store;
}

QTEST_MAIN(TestShareCommands)
#include "tst_share_commands.moc"
