// The chat binding: the transcript model's page signals reach the chat
// pane's page functions, the page bridge's clicks reach the model, once
// each whatever order the three ends come in, and nothing when an end is
// missing or went.
#include "Models/Chat/communications_chat_binding.h"

#include "Models/Chat/message_model.h"
#include "libqml/items/chat_page_bridge.h"
#include "libqml/items/chat_pane.h"
#include "libqml/items/webview/webview_plugin.h"

#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using Models::Chat::MessageModel;
using QML::ChatPageBridge;
using QML::ChatPane;
using QML::CommsChatBinding;

namespace {

// Stands in for the web view item: keeps the scripts it is asked to run.
class ScriptRecorder : public QObject, public QML::PageScripts
{
    Q_OBJECT
    Q_INTERFACES(QML::PageScripts)

public:
    // Each script the binding runs is appended and an empty QVariant is returned, so a test can
    // compare the exact sequence of page calls the binding made.
    QVariant runScript(const QString& script) override
    {
        scripts.append(script);
        return QVariant();
    }
    // All scripts in the order they ran; an empty list means the binding sent nothing to the page.
    QStringList scripts;
};

// A pane with its page and bridge, as the chat pane's document sets them.
struct Pane
{
    // The page and the bridge are set on the pane before any binding sees it, so a later setPane
    // finds both ends already present.
    Pane()
    {
        pane.setPage(&page);
        pane.setBridge(&bridge);
    }
    ChatPane pane;
    ChatPageBridge bridge;
    ScriptRecorder page;
};

// The model gets a null contacts pointer, an empty config lookup and null collaborators; the tests
// only emit its signals and spy on it. The unique_ptr lets endsThatGo destroy it partway through
// with reset().
std::unique_ptr<MessageModel> makeModel()
{
    return std::make_unique<MessageModel>(Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts>(), true, nullptr,
                                          MessageModel::ConfigLookup(), nullptr);
}

} // namespace

// Each test pairs one MessageModel with one ChatPane through a CommsChatBinding, then drives one
// end and checks what reaches the other.
class TestCommsChatBinding : public QObject
{
    Q_OBJECT

private slots:
    void modelSignalsReachThePage_data();
    void modelSignalsReachThePage();
    void bridgeClicksReachTheModel_data();
    void bridgeClicksReachTheModel();
    void endsInAnyOrderBindOnce_data();
    void endsInAnyOrderBindOnce();
    void aNewBridgeIsBound();
    void endsThatGo();
};

// The signal column picks the emission in the switch below, and first and second are its string
// arguments. handedOver is what the bridge then holds as its latest message, and script is the
// single page call expected.
void TestCommsChatBinding::modelSignalsReachThePage_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("handedOver");
    QTest::addColumn<QString>("script");
    // 0 messageAdded at the end, 1 at the start, 2 stateChanged,
    // 3 progressChanged (percent 40), 4 contactNameChanged.
    QTest::newRow("message") << 0 << QStringLiteral("<div>hi</div>") << QString() << QStringLiteral("<div>hi</div>")
                             << QStringLiteral("addMessage(false);");
    // messageAdded with true becomes addMessage(true); the markup itself reaches the page only
    // through the bridge.
    QTest::newRow("message at the start") << 1 << QStringLiteral("<div>old</div>") << QString()
                                          << QStringLiteral("<div>old</div>") << QStringLiteral("addMessage(true);");
    // Markup that contains a quote still reaches the bridge unchanged, and the script stays the
    // bare addMessage(false), because the message text never goes into the script.
    QTest::newRow("script in a message") << 0 << QStringLiteral("<div>\");alert(1);//</div>") << QString()
                                         << QStringLiteral("<div>\");alert(1);//</div>")
                                         << QStringLiteral("addMessage(false);");
    // The transfer id goes into the script as a quoted argument, while the state markup goes
    // through the bridge.
    QTest::newRow("transfer state") << 2 << QStringLiteral("ft-1") << QStringLiteral("<span>done</span>")
                                    << QStringLiteral("<span>done</span>") << QStringLiteral("updateFt(\"ft-1\");");
    // The expected script puts a backslash before the quote inside the id: the C++ literal \\\"
    // yields \" in the script text.
    QTest::newRow("transfer id with quotes")
        << 2 << QStringLiteral("a\");alert(1);//") << QStringLiteral("x") << QStringLiteral("x")
        << QStringLiteral("updateFt(\"a\\\");alert(1);//\");");
    // Progress hands nothing to the bridge (handedOver is empty). The percent 40 and the size text
    // go straight into the call, giving setFtProgress("ft-1", 40, "1.5 MB").
    QTest::newRow("progress") << 3 << QStringLiteral("ft-1") << QStringLiteral("1.5 MB") << QString()
                              << QStringLiteral("setFtProgress(\"ft-1\", 40, \"1.5 MB\");");
    QTest::newRow("name") << 4 << QStringLiteral("sipanndemotavo") << QStringLiteral("Ann <A>")
                          << QStringLiteral("Ann <A>") << QStringLiteral("changeName(\"sipanndemotavo\");");
    // Null strings give an empty quoted argument, changeName(""), and an empty latest message.
    QTest::newRow("empty name") << 4 << QString() << QString() << QString() << QStringLiteral("changeName(\"\");");
}

void TestCommsChatBinding::modelSignalsReachThePage()
{
    QFETCH(int, signal);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, handedOver);
    QFETCH(QString, script);
    Pane p;
    auto model = makeModel();
    CommsChatBinding binding;
    // The model is set before the pane here; bridgeClicksReachTheModel uses the opposite order.
    binding.setModel(model.get());
    binding.setPane(&p.pane);
    QVERIFY(binding.paneBound());
    switch (signal) {
    case 0: emit model->messageAdded(first, false); break;
    case 1: emit model->messageAdded(first, true); break;
    case 2: emit model->stateChanged(first, second); break;
    case 3: emit model->progressChanged(first, 40, second); break;
    case 4: emit model->contactNameChanged(first, second); break;
    }
    // Exactly one script, so a signal connected twice would fail here with two entries.
    QCOMPARE(p.page.scripts, QStringList{script});
    // With no hand-over, the latest message converts to an empty string.
    QCOMPARE(p.bridge.getLatestMessage().toString(), handedOver);
}

void TestCommsChatBinding::bridgeClicksReachTheModel_data()
{
    // The accept column picks which bridge click is made and which model signal must fire; reached
    // is the id's text as the model receives it.
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QVariant>("id");
    QTest::addColumn<QString>("reached");
    QTest::newRow("accept") << true << QVariant(QStringLiteral("ft-1")) << QStringLiteral("ft-1");
    QTest::newRow("cancel") << false << QVariant(QStringLiteral("ft-2")) << QStringLiteral("ft-2");
    // A numeric id is passed on as a QVariant, so its toString() gives "7" rather than the click
    // being dropped.
    QTest::newRow("number") << true << QVariant(7) << QStringLiteral("7");
    // An invalid QVariant still produces one emission, and its toString() is empty.
    QTest::newRow("nothing") << false << QVariant() << QString();
    QTest::newRow("script") << true << QVariant(QStringLiteral("');alert(1);//")) << QStringLiteral("');alert(1);//");
}

void TestCommsChatBinding::bridgeClicksReachTheModel()
{
    QFETCH(bool, accept);
    QFETCH(QVariant, id);
    QFETCH(QString, reached);
    Pane p;
    auto model = makeModel();
    CommsChatBinding binding;
    // The pane is set first and the model second, the reverse of the page test.
    binding.setPane(&p.pane);
    binding.setModel(model.get());
    QVERIFY(binding.bridgeBound());
    // The spies are made after binding, so they count only emissions caused by the click.
    QSignalSpy accepted(model.get(), &MessageModel::acceptFt);
    QSignalSpy cancelled(model.get(), &MessageModel::cancelFt);
    if (accept)
        p.bridge.acceptClicked(id);
    else
        p.bridge.cancelClicked(id);
    QSignalSpy& hit = accept ? accepted : cancelled;
    QSignalSpy& other = accept ? cancelled : accepted;
    QCOMPARE(hit.count(), 1);
    // hit.first() is the first emission's argument list, and its first entry is the id, unwrapped
    // with value<QVariant>().
    QCOMPARE(hit.first().first().value<QVariant>().toString(), reached);
    // A click forwards to its own signal only: accept never fires cancelFt, and cancel never fires
    // acceptFt.
    QVERIFY(other.isEmpty());
}

void TestCommsChatBinding::endsInAnyOrderBindOnce_data()
{
    // A character that is neither M nor P falls to the else branch and clears the model.
    QTest::addColumn<QString>("order");
    // M the model, P the pane, 0 the model taken away, the same end twice.
    QTest::newRow("model first") << QStringLiteral("MP");
    QTest::newRow("pane first") << QStringLiteral("PM");
    QTest::newRow("twice each") << QStringLiteral("MMPP");
    // After the model is cleared and set again, the binding must connect once more, exactly once.
    QTest::newRow("model again") << QStringLiteral("MP0M");
    // Setting the same pane again must not add a second connection.
    QTest::newRow("pane again") << QStringLiteral("PMPP");
}

void TestCommsChatBinding::endsInAnyOrderBindOnce()
{
    QFETCH(QString, order);
    Pane p;
    auto model = makeModel();
    CommsChatBinding binding;
    for (const QChar step : order) {
        if (step == QLatin1Char('M'))
            binding.setModel(model.get());
        else if (step == QLatin1Char('P'))
            binding.setPane(&p.pane);
        else
            binding.setModel(nullptr);
    }
    QVERIFY(binding.paneBound());
    QVERIFY(binding.bridgeBound());
    emit model->messageAdded(QStringLiteral("<div>x</div>"), false);
    // One script only: a connection made twice would run addMessage(false) twice.
    QCOMPARE(p.page.scripts, QStringList{QStringLiteral("addMessage(false);")});
    QSignalSpy accepted(model.get(), &MessageModel::acceptFt);
    p.bridge.acceptClicked(QStringLiteral("ft"));
    // A count of 1 likewise shows that the bridge's click is connected once.
    QCOMPARE(accepted.count(), 1);
}

// The transcript page loads after the pane announced itself: its bridge is
// bound then, and a replaced bridge no longer reaches the model.
void TestCommsChatBinding::aNewBridgeIsBound()
{
    // This pane starts with a page but no bridge, the state before its transcript page loads.
    ChatPane pane;
    ScriptRecorder page;
    pane.setPage(&page);
    auto model = makeModel();
    CommsChatBinding binding;
    binding.setModel(model.get());
    binding.setPane(&pane);
    QVERIFY(binding.paneBound());
    // The pane half binds at once, but the bridge half waits for a bridge to appear.
    QVERIFY(!binding.bridgeBound());
    ChatPageBridge first;
    // The binding follows the pane's bridge change without another setPane call.
    pane.setBridge(&first);
    QVERIFY(binding.bridgeBound());
    ChatPageBridge second;
    pane.setBridge(&second);
    QSignalSpy accepted(model.get(), &MessageModel::acceptFt);
    // The replaced bridge is disconnected, so its click reaches nothing.
    first.acceptClicked(QStringLiteral("old"));
    QVERIFY(accepted.isEmpty());
    second.acceptClicked(QStringLiteral("new"));
    QCOMPARE(accepted.count(), 1);
    // Clearing the bridge unbinds that half while the pane half stays bound.
    pane.setBridge(nullptr);
    QVERIFY(!binding.bridgeBound());
}

// A pane or model that goes takes its half of the binding with it.
void TestCommsChatBinding::endsThatGo()
{
    auto model = makeModel();
    CommsChatBinding binding;
    {
        // The Pane lives only in this block, and its destruction at the closing brace must clear
        // the binding's pane.
        Pane p;
        binding.setModel(model.get());
        binding.setPane(&p.pane);
        QVERIFY(binding.paneBound());
    }
    // The binding's pane is null once the pane is destroyed, so it never keeps a pointer to a dead
    // object.
    QCOMPARE(binding.pane(), nullptr);
    // These signals now have no pane to reach; they must do nothing, with no crash.
    emit model->messageAdded(QStringLiteral("<div>x</div>"), false);
    emit model->contactNameChanged(QStringLiteral("id"), QStringLiteral("Ann"));

    Pane p;
    binding.setPane(&p.pane);
    // The model is destroyed while the new pane is still bound to it.
    model.reset();
    QCOMPARE(binding.model(), nullptr);
    p.bridge.acceptClicked(QStringLiteral("ft"));
    // No model signal reached this pane, so its page got no scripts.
    QVERIFY(p.page.scripts.isEmpty());
    // Clearing a model that is already gone must still leave both halves unbound.
    binding.setModel(nullptr);
    QVERIFY(!binding.paneBound());
    QVERIFY(!binding.bridgeBound());
}

QTEST_MAIN(TestCommsChatBinding)
#include "tst_comms_chat_binding.moc"
