#include "Utils/actions_helper.h"

#include <Vyx/Actions/Action.h>
#include <Vyx/Actions/Provider.h>
#include <Vyx/Actions/Source.h>

#include <QAction>
#include <QSignalSpy>
#include <QTest>

namespace {

// A source that offers a fixed list of actions.
class FixedSource : public Vyx::Actions::Source
{
    Q_OBJECT

public:
    explicit FixedSource(QList<Vyx::Actions::Action::Id> ids)
        : m_Ids(std::move(ids))
    {
    }
    QList<Vyx::Actions::Action::Id> getActions() const override { return m_Ids; }
    int getSourceType() const override { return ContactSource; }

private:
    QList<Vyx::Actions::Action::Id> m_Ids;
};

} // namespace

class TestActionsHelper : public QObject
{
    Q_OBJECT

private slots:
    void text_data();
    void text();
    void createdActionFollowsTheCoreAction();
    void noActionForWhatIsNotOffered();
};

void TestActionsHelper::text_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("add");
    QTest::addColumn<QString>("text");
    QTest::newRow("answer") << 1 << false << QStringLiteral("Answer Call");
    QTest::newRow("answer from phone") << 2 << false << QStringLiteral("Answer Call from Phone");
    QTest::newRow("chat") << 3 << false << QStringLiteral("Chat");
    QTest::newRow("add chat") << 3 << true << QStringLiteral("Add Chat");
    QTest::newRow("call") << 4 << false << QStringLiteral("Call");
    QTest::newRow("add call") << 4 << true << QStringLiteral("Add Call");
    QTest::newRow("add call from phone") << 5 << true << QStringLiteral("Add Call from Phone");
    QTest::newRow("add video") << 6 << true << QStringLiteral("Add Video");
    QTest::newRow("share, add flag has no own text") << 7 << true << QStringLiteral("Start Sharing");
    QTest::newRow("email") << 11 << false << QStringLiteral("Email");
    QTest::newRow("copy phone number") << 12 << false << QStringLiteral("Copy Phone Number");
    QTest::newRow("favourite") << 13 << false << QStringLiteral("Set as Favorite");
    QTest::newRow("unfavourite") << 14 << false << QStringLiteral("Remove from Favorites");
    QTest::newRow("delete") << 20 << true << QStringLiteral("Delete Contact");
    QTest::newRow("end all chats") << 27 << false << QStringLiteral("End All Chats");
    QTest::newRow("conference") << 28 << false << QStringLiteral("Conference");
    for (int id : {0, 10, 21, 22, 23, 24, 25, 30, 33, 1000, -5})
        QTest::newRow(qPrintable(QStringLiteral("no text %1").arg(id))) << id << false << QString();
}

void TestActionsHelper::text()
{
    QFETCH(int, id);
    QFETCH(bool, add);
    QFETCH(QString, text);
    QCOMPARE(Utils::ActionsHelper::getActionText(id, nullptr, add), text);
    Vyx::Actions::Provider provider;
    FixedSource source({Vyx::Actions::Action::Chat});
    provider.setActionSource(&source);
    // A source that is no communication: nothing is active.
    QVERIFY(!Utils::ActionsHelper::isActionActive(id, &provider));
    QCOMPARE(Utils::ActionsHelper::getActionText(id, &provider, add), text);
}

void TestActionsHelper::createdActionFollowsTheCoreAction()
{
    Vyx::Actions::Provider provider;
    FixedSource source({Vyx::Actions::Action::Chat, Vyx::Actions::Action::Call});
    provider.setActionSource(&source);
    Vyx::Actions::Action* call = provider.getActionById(Vyx::Actions::Action::Call);
    QVERIFY(call);
    Utils::ActionsHelper helper(nullptr, nullptr);
    QObject parent;

    QAction* plain = helper.createAction(call, &provider, &parent, 2);
    QVERIFY(plain);
    QCOMPARE(plain->parent(), &parent);
    QCOMPARE(plain->text(), QStringLiteral("Call"));
    QAction* adding = helper.createAction(call, &provider, &parent, Utils::ActionsHelper::ActiveCommsContext);
    QVERIFY(adding);
    QCOMPARE(adding->text(), QStringLiteral("Add Call"));

    QSignalSpy triggered(&provider, &Vyx::Actions::Provider::actionTriggered);
    plain->trigger();
    QCOMPARE(triggered.count(), 1);

    call->setEnabled(false);
    QVERIFY(!plain->isEnabled());
    QVERIFY(!plain->isVisible());
    call->setEnabled(true);
    QVERIFY(plain->isEnabled());
}

void TestActionsHelper::noActionForWhatIsNotOffered()
{
    Vyx::Actions::Provider provider;
    FixedSource source({Vyx::Actions::Action::Chat});
    provider.setActionSource(&source);
    Vyx::Actions::Action* chat = provider.getActionById(Vyx::Actions::Action::Chat);
    QVERIFY(chat);
    Utils::ActionsHelper helper(nullptr, nullptr);
    QObject parent;

    QCOMPARE(helper.createAction(nullptr, &provider, &parent, 2), nullptr);

    // An action of another provider that this one does not offer.
    Vyx::Actions::Provider other;
    FixedSource otherSource({Vyx::Actions::Action::Email});
    other.setActionSource(&otherSource);
    QCOMPARE(helper.createAction(other.getActionById(Vyx::Actions::Action::Email), &provider, &parent, 2), nullptr);

    chat->setEnabled(false);
    QCOMPARE(helper.createAction(chat, &provider, &parent, 2), nullptr);
    QVERIFY(parent.findChildren<QAction*>().isEmpty());
}

QTEST_MAIN(TestActionsHelper)
#include "tst_actions_helper.moc"
