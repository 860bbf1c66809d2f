// What the share source selector's rows and buttons do to the share, over
// the embedded service (alice in a call with bob; her share's requests are
// written down in place of being sent): the order of Start Sharing (the
// source made the share's, the windows committed when they are the source,
// the share started or asked for, accepted) and of Cancel (composition
// given back, the windows' choice rolled back and committed again when they
// are the source, cancelled), a window row chosen and let go, a display
// click letting the windows go, and a selector that answers once.
#include "demo_world.h"
#include "libqml/components/communicationswindow/share_selector_choice.h"

#include <BrevClient/Desktop.h>
#include <BrevClient/ScraperModels.h>
#include <BrevClient/ScrapingObject.h>
#include <BrevClient/ShareSources.h>
#include <Vyx/Backend/Vocabulary/Share.h>
#include <Vyx/Webcollab/WebcollabBase.h>
#include <Vyx/Webcollab/WindowModel.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using QML::ShareSelectorChoice;
using Vyx::Controllers::CommunicationSession;
using Vyx::Webcollab::WebcollabBase;
using Vyx::Webcollab::WebcollabNew;
using Vyx::Webcollab::WindowModel;

namespace ShareWords = Vyx::Backend::Vocabulary::Share;

namespace {

// Windows of the demo desktop.
constexpr qint64 Budget = BrevClient::Desktop::DemoWindowBase + 2;
constexpr qint64 Forecast = BrevClient::Desktop::DemoWindowBase + 3;

QString idsText(const QList<qint64>& ids)
{
    QStringList words;
    for (const qint64 id : ids)
        words.append(QString::number(id));
    return words.join(QLatin1Char(','));
}

} // namespace

class TestShareSelectorChoice : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startSharingOrder_data();
    void startSharingOrder();
    void cancelOrder_data();
    void cancelOrder();
    void windowRowsChosenAndLetGo();
    void opensOnTheLastCommit();
    void answersOnce();

private:
    // Alice's share writes its requests in the log; every step the order
    // tests follow is written there too.
    void watch(ShareSelectorChoice* choice);

    std::unique_ptr<TestSupport::DemoWorld> m_World;
    CommunicationSession* m_Hers = nullptr;
    WebcollabNew* m_Share = nullptr;
    WindowModel* m_Windows = nullptr;
    std::unique_ptr<QAbstractItemModelTester> m_Tester;
    QStringList m_Log;
};

void TestShareSelectorChoice::init()
{
    m_World.reset(new TestSupport::DemoWorld);
    Vyx::Sessions::SessionManagerBase* alice = m_World->signIn(QStringLiteral("alice@demo.tavo"));
    Vyx::Sessions::SessionManagerBase* bob = m_World->signIn(QStringLiteral("bob@demo.tavo"));
    QVERIFY(alice && bob);
    CommunicationSession* atBob = nullptr;
    QVERIFY(m_World->connectCall(alice, QStringLiteral("sip:bob@demo.tavo"), bob, &m_Hers, &atBob));
    m_Log.clear();
    m_Share = new WebcollabNew(
        [this](const QString& verb, const QVariantMap&, const WebcollabBase::Done&) { m_Log.append(verb); }, m_Hers);
    m_Hers->setWebCollab(m_Share);
    m_Windows = m_Share->windowModel();
    m_Tester.reset(new QAbstractItemModelTester(m_Windows, QAbstractItemModelTester::FailureReportingMode::QtTest));
    m_Windows->refresh();
    QVERIFY(m_Windows->find(Budget) && m_Windows->find(Forecast));
}

void TestShareSelectorChoice::cleanup()
{
    m_Tester.reset();
    m_Windows = nullptr;
    m_Share = nullptr;
    m_Hers = nullptr;
    m_World.reset();
}

void TestShareSelectorChoice::watch(ShareSelectorChoice* choice)
{
    m_Log.clear();
    connect(m_Share, &WebcollabBase::currentScraperChanged, this, [this]() {
        QObject* current = m_Share->currentScraper();
        m_Log.append(QStringLiteral("current ")
                     + (current == m_Windows->windowScraper() ? QStringLiteral("windows") : QStringLiteral("other")));
    });
    connect(m_Windows, &WindowModel::selectionChanged, this, [this]() {
        m_Log.append(QStringLiteral("draft(") + idsText(m_Windows->selectedWindows()) + QStringLiteral(")")
                     + (m_Share->isAeroEnabled() ? QStringLiteral("+aero") : QString()));
    });
    connect(m_Windows, &WindowModel::windowsCommitted, this,
            [this](const QList<qint64>& windows) { m_Log.append(QStringLiteral("commit ") + idsText(windows)); });
    connect(choice, &ShareSelectorChoice::accepted, this, [this]() { m_Log.append(QStringLiteral("accepted")); });
    connect(choice, &ShareSelectorChoice::cancelled, this, [this]() { m_Log.append(QStringLiteral("cancelled")); });
}

void TestShareSelectorChoice::startSharingOrder_data()
{
    QTest::addColumn<bool>("group");
    QTest::addColumn<bool>("owner");
    QTest::addColumn<bool>("windows");
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<QList<qint64>>("committed");

    const QString start = ShareWords::Verb::Start;
    const QString committedIds = idsText({Forecast, Budget});
    QTest::newRow("windows, one-to-one") << false << false << true
                                         << QStringList{QStringLiteral("current windows"),
                                                        QStringLiteral("commit ") + committedIds, start,
                                                        QStringLiteral("accepted")}
                                         << QList<qint64>{Forecast, Budget};
    QTest::newRow("windows, the group's owner")
        << true << true << true
        << QStringList{QStringLiteral("current windows"), QStringLiteral("commit ") + committedIds, start,
                       QStringLiteral("accepted")}
        << QList<qint64>{Forecast, Budget};
    // A participant asks for the presenter role (the owner lets
    // participants share, so the share starts).
    QTest::newRow("windows, a group's participant")
        << true << false << true
        << QStringList{QStringLiteral("current windows"), QStringLiteral("commit ") + committedIds, start,
                       QStringLiteral("accepted")}
        << QList<qint64>{Forecast, Budget};
    // A display clicked after the windows lets them go; nothing is committed.
    QTest::newRow("a display after windows")
        << false << false << false
        << QStringList{QStringLiteral("draft()+aero"), QStringLiteral("current other"), start,
                       QStringLiteral("accepted")}
        << QList<qint64>{};
}

void TestShareSelectorChoice::startSharingOrder()
{
    QFETCH(bool, group);
    QFETCH(bool, owner);
    QFETCH(bool, windows);
    QFETCH(QStringList, order);
    QFETCH(QList<qint64>, committed);
    m_Hers->setState(group ? m_Hers->getState() | CommunicationSession::GroupMedia
                           : m_Hers->getState() & ~uint(CommunicationSession::GroupMedia));
    m_Hers->setSessionOwner(owner);
    m_Share->applyState(QStringLiteral("share-1"),
                        {{ShareWords::Field::State, int(WebcollabBase::Joined)}, {ShareWords::Field::Allow, true}});
    ShareSelectorChoice choice(m_Hers, nullptr);
    QCOMPARE(choice.windowClicked(Forecast), m_Windows->windowScraper());
    QCOMPARE(choice.windowClicked(Budget), m_Windows->windowScraper());
    watch(&choice);
    if (windows) {
        choice.start(m_Windows->windowScraper());
    } else {
        choice.sourceClicked();
        choice.start(m_Share->sources()->displays()->at(0));
    }
    QCOMPARE(m_Log, order);
    QCOMPARE(m_Windows->windowsForScraping(), committed);
    QVERIFY(choice.answered());
}

void TestShareSelectorChoice::cancelOrder_data()
{
    QTest::addColumn<bool>("windowsShared");
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<QList<qint64>>("draft");

    // The share shows Budget; Forecast was chosen meanwhile.
    QTest::newRow("the windows are the share's source")
        << true
        << QStringList{QStringLiteral("draft(%1)+aero").arg(Budget), QStringLiteral("commit ") + idsText({Budget}),
                       QStringLiteral("cancelled")}
        << QList<qint64>{Budget};
    // The share shows a display: nothing is committed.
    QTest::newRow("a display is the share's source")
        << false << QStringList{QStringLiteral("draft(%1)+aero").arg(Budget), QStringLiteral("cancelled")}
        << QList<qint64>{Budget};
}

void TestShareSelectorChoice::cancelOrder()
{
    QFETCH(bool, windowsShared);
    QFETCH(QStringList, order);
    QFETCH(QList<qint64>, draft);
    m_Windows->setSelected(Budget, true);
    m_Windows->setWindowsForScraping();
    m_Share->setCurrentScraper(windowsShared ? static_cast<QObject*>(m_Windows->windowScraper())
                                             : m_Share->sources()->displays()->at(0));
    ShareSelectorChoice choice(m_Hers, nullptr);
    // The selector took composition away.
    m_Share->setAero(false);
    choice.windowClicked(Forecast);
    QCOMPARE(m_Windows->selectedWindows(), (QList<qint64>{Budget, Forecast}));
    watch(&choice);
    choice.cancel();
    QCOMPARE(m_Log, order);
    QCOMPARE(m_Windows->selectedWindows(), draft);
    QCOMPARE(m_Windows->windowsForScraping(), (QList<qint64>{Budget}));
    QVERIFY(m_Share->isAeroEnabled());
}

void TestShareSelectorChoice::windowRowsChosenAndLetGo()
{
    ShareSelectorChoice choice(m_Hers, nullptr);
    m_Share->setDefaultScraper();
    QObject* display = m_Share->currentScraper();
    QVERIFY(display);
    QCOMPARE(choice.windowClicked(Budget), m_Windows->windowScraper());
    QVERIFY(m_Windows->isSelected(Budget));
    QCOMPARE(m_Windows->previewWindowId(), Budget);
    // Let go again: the share's source is shown as chosen.
    QCOMPARE(choice.windowClicked(Budget), display);
    QVERIFY(!m_Windows->hasSelection());
    // A window not listed chooses nothing.
    QCOMPARE(choice.windowClicked(-1), display);
    // With the windows the share's source, letting the last go leaves
    // nothing chosen, and the windows' source with none cannot start.
    choice.windowClicked(Forecast);
    m_Share->setCurrentScraper(m_Windows->windowScraper());
    QVERIFY(!choice.windowClicked(Forecast));
    m_Log.clear();
    choice.start(m_Windows->windowScraper());
    QVERIFY(!choice.answered());
    QCOMPARE(m_Log, QStringList());
    // A display click lets the windows go.
    choice.windowClicked(Budget);
    choice.sourceClicked();
    QVERIFY(m_Windows->selectedWindows().isEmpty());
}

void TestShareSelectorChoice::opensOnTheLastCommit()
{
    m_Windows->setSelected(Forecast, true);
    m_Windows->setWindowsForScraping();
    m_Windows->setSelected(Budget, true);
    m_Windows->setSelected(Forecast, false);
    ShareSelectorChoice choice(m_Hers, nullptr);
    QCOMPARE(m_Windows->selectedWindows(), (QList<qint64>{Forecast}));
    QCOMPARE(choice.windowModel(), m_Windows);
}

void TestShareSelectorChoice::answersOnce()
{
    ShareSelectorChoice choice(m_Hers, nullptr);
    QSignalSpy accepted(&choice, &ShareSelectorChoice::accepted);
    QSignalSpy cancelled(&choice, &ShareSelectorChoice::cancelled);
    choice.windowClicked(Budget);
    choice.start(m_Windows->windowScraper());
    choice.start(m_Windows->windowScraper());
    choice.startDisplay(0);
    choice.cancel();
    QCOMPARE(accepted.count(), 1);
    QCOMPARE(cancelled.count(), 0);
    QCOMPARE(m_Windows->windowsForScraping(), (QList<qint64>{Budget}));
    // A stranger's source or none starts nothing.
    ShareSelectorChoice other(m_Hers, nullptr);
    QSignalSpy otherAccepted(&other, &ShareSelectorChoice::accepted);
    BrevClient::WindowScraper stranger;
    other.start(&stranger);
    other.start(nullptr);
    other.start(this);
    QCOMPARE(otherAccepted.count(), 0);
    QVERIFY(!other.answered());
}

QTEST_MAIN(TestShareSelectorChoice)
#include "tst_share_selector_choice.moc"
