// The local API for add-ins: who may connect, the connector lists, and the
// requests that reach the program.

#include <Vyx/ApiProvider/ConnectorData.h>
#include <Vyx/ApiProvider/ConnectorModel.h>
#include <Vyx/ApiProvider/Controller.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Settings.h>

#include <QAbstractItemModel>
#include <QJsonArray>
#include <QSignalSpy>
#include <QtTest>

using Vyx::ApiProvider::ConnectorData;
using Vyx::ApiProvider::ConnectorModel;
using Vyx::ApiProvider::Controller;

namespace {

// Writes the three API policy keys to the application settings. An invalid QVariant removes its
// key, so the default applies. sync() flushes the writes before a Controller reads them.
void setPolicy(const QVariant& allow, const QVariant& noConfirmation, const QVariant& acceptByDefault)
{
    Vyx::Settings settings(Vyx::Settings::Application);
    const QList<QPair<QString, QVariant>> values{
        {QStringLiteral("settings/api_provider_allow_connectors"), allow},
        {QStringLiteral("settings/api_connection_no_confirmation"), noConfirmation},
        {QStringLiteral("settings/api_connection_accept_by_default"), acceptByDefault}};
    for (const auto& value : values) {
        // isValid tells "leave unset" apart from any real value, including false.
        if (value.second.isValid())
            settings.setValue(value.first, value.second);
        else
            settings.remove(value.first);
    }
    settings.sync();
}

// Copies the extra fields and sets the "request" key, which replaces any "request" already in
// them.
QJsonObject request(const QString& kind, const QJsonObject& more = QJsonObject())
{
    QJsonObject object = more;
    object.insert(QStringLiteral("request"), kind);
    return object;
}

} // namespace

// init runs before every test slot and clears the policy, so no test inherits another's settings.
class TestApiController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void models();
    void onlyOwnAddinsByDefault();
    void everyoneWhenAllowed();
    void decidedWithoutAsking_data();
    void decidedWithoutAsking();
    void userDecisionLeavesThePendingList();
    void reconnectKeepsTheDecision();
    void requestsOfAnAcceptedAddin();
    void refusedRequests_data();
    void refusedRequests();
    void languageAndLogs();

private:
    ConnectorData* acceptedAddin(Controller& controller);
};

void TestApiController::initTestCase()
{
    // connectAddin accepts vendors with this organization name under the default policy, which is
    // how the tests tell their own add-ins from others.
    QCoreApplication::setOrganizationName(QStringLiteral("Ardel Global"));
}

void TestApiController::init()
{
    setPolicy(QVariant(), QVariant(), QVariant());
}

void TestApiController::models()
{
    Controller controller;
    // Model 0 lists every connector and model 1 only those still pending. Indexes outside 0 and 1
    // give null.
    QVERIFY(controller.getModel(0));
    QVERIFY(controller.getModel(1));
    QVERIFY(controller.getModel(0) != controller.getModel(1));
    QVERIFY(!controller.getModel(2));
    QVERIFY(!controller.getModel(-1));
    const QHash<int, QByteArray> roles = controller.getModel(1)->roleNames();
    // The names are checked among the values, because the hash keys are role numbers.
    for (const char* name : {"connector", "name", "vendor", "description", "version", "connected", "state"})
        QVERIFY2(roles.values().contains(name), name);
    // Not listening yet: nobody connects.
    QVERIFY(!controller.connectAddin(QStringLiteral("Notes"), QStringLiteral("Ardel Global"), QString(), QString()));
    // Once initialized, the controller accepts connections.
    QVERIFY(controller.InitializeController());
    QVERIFY(controller.isControllerInitialized());
}

void TestApiController::onlyOwnAddinsByDefault()
{
    Controller controller;
    controller.InitializeController();
    // Another vendor is refused under the default policy. A blank name is refused even for the own
    // vendor.
    QVERIFY(!controller.connectAddin(QStringLiteral("Spy"), QStringLiteral("Other Vendor"), QString(), QString()));
    QVERIFY(!controller.connectAddin(QStringLiteral(" "), QStringLiteral("Ardel Global"), QString(), QString()));
    ConnectorData* own = controller.connectAddin(QStringLiteral("Notes"), QStringLiteral("Ardel Global"),
                                                 QStringLiteral("Meeting notes"), QStringLiteral("1.2"));
    QVERIFY(own);
    // A new connector starts Pending and shows up in both models.
    QCOMPARE(own->state(), int(ConnectorData::Pending));
    QCOMPARE(controller.getModel(0)->rowCount(), 1);
    QCOMPARE(controller.getModel(1)->rowCount(), 1);
    const QModelIndex row = controller.getModel(1)->index(0, 0);
    QCOMPARE(row.data(ConnectorModel::NameRole).toString(), QStringLiteral("Notes"));
    QCOMPARE(row.data(ConnectorModel::VendorRole).toString(), QStringLiteral("Ardel Global"));
    QCOMPARE(row.data(ConnectorModel::DescriptionRole).toString(), QStringLiteral("Meeting notes"));
    QCOMPARE(row.data(ConnectorModel::VersionRole).toString(), QStringLiteral("1.2"));
    QCOMPARE(row.data(ConnectorModel::ConnectedRole).toBool(), true);
    // ConnectorRole returns the same connector object that connectAddin returned.
    QCOMPARE(row.data(ConnectorModel::ConnectorRole).value<QObject*>(), own);

    // "ALL" is not "all".
    setPolicy(QStringLiteral("ALL"), QVariant(), QVariant());
    // preferencesChanged rereads the settings. The value "ALL" does not match "all", so other
    // vendors stay refused.
    controller.preferencesChanged();
    QVERIFY(!controller.connectAddin(QStringLiteral("Spy"), QStringLiteral("Other Vendor"), QString(), QString()));
}

void TestApiController::everyoneWhenAllowed()
{
    setPolicy(QStringLiteral("all"), QVariant(), QVariant());
    Controller controller;
    controller.InitializeController();
    QVERIFY(controller.connectAddin(QStringLiteral("Helper"), QStringLiteral("Other Vendor"), QString(), QString()));
    // A change of the settings counts from the next preferences notice on.
    setPolicy(QStringLiteral("first-party"), QVariant(), QVariant());
    // The settings were changed without a notice, so the old "all" still applies. Only after
    // preferencesChanged is another vendor refused.
    QVERIFY(controller.connectAddin(QStringLiteral("Second"), QStringLiteral("Other Vendor"), QString(), QString()));
    controller.preferencesChanged();
    QVERIFY(!controller.connectAddin(QStringLiteral("Third"), QStringLiteral("Other Vendor"), QString(), QString()));
}

void TestApiController::decidedWithoutAsking_data()
{
    QTest::addColumn<bool>("acceptByDefault");
    QTest::addColumn<int>("state");
    QTest::newRow("accepted") << true << int(ConnectorData::Accepted);
    QTest::newRow("rejected") << false << int(ConnectorData::Rejected);
}

void TestApiController::decidedWithoutAsking()
{
    QFETCH(bool, acceptByDefault);
    QFETCH(int, state);
    // With confirmation turned off, acceptByDefault decides the state at connect time, and the
    // pending list stays empty.
    setPolicy(QStringLiteral("all"), true, acceptByDefault);
    Controller controller;
    controller.InitializeController();
    ConnectorData* connector
        = controller.connectAddin(QStringLiteral("Helper"), QStringLiteral("X"), QString(), QString());
    QVERIFY(connector);
    QCOMPARE(connector->state(), state);
    QCOMPARE(controller.getModel(0)->rowCount(), 1);
    QCOMPARE(controller.getModel(1)->rowCount(), 0); // nothing to ask the user
}

void TestApiController::userDecisionLeavesThePendingList()
{
    Controller controller;
    controller.InitializeController();
    ConnectorData* first
        = controller.connectAddin(QStringLiteral("One"), QStringLiteral("Ardel Global"), QString(), QString());
    ConnectorData* second
        = controller.connectAddin(QStringLiteral("Two"), QStringLiteral("Ardel Global"), QString(), QString());
    QVERIFY(first && second);
    QAbstractItemModel* pending = controller.getModel(1);
    QSignalSpy removed(pending, &QAbstractItemModel::rowsRemoved);
    QCOMPARE(pending->rowCount(), 2);

    // As QML does it, through the model.
    QVERIFY(pending->setData(pending->index(0, 0), int(ConnectorData::Accepted), ConnectorModel::StateRole));
    QCOMPARE(first->state(), int(ConnectorData::Accepted));
    QCOMPARE(removed.count(), 1);
    QCOMPARE(pending->rowCount(), 1);
    // 7 is not a state and "x" is not a number. Both are refused and the row stays pending.
    QVERIFY(!pending->setData(pending->index(0, 0), 7, ConnectorModel::StateRole));
    QVERIFY(!pending->setData(pending->index(0, 0), QStringLiteral("x"), ConnectorModel::StateRole));
    // As QML does it, on the object.
    QVERIFY(second->setProperty("state", int(ConnectorData::Rejected)));
    QCOMPARE(pending->rowCount(), 0);
    QCOMPARE(controller.getModel(0)->rowCount(), 2);
    // Model 0 keeps both connectors in connect order, with the rejected one at row 1.
    QCOMPARE(controller.getModel(0)->index(1, 0).data(ConnectorModel::StateRole).toInt(), int(ConnectorData::Rejected));

    // A connector that is deleted leaves every list.
    delete first;
    QCOMPARE(controller.getModel(0)->rowCount(), 1);
    QCOMPARE(controller.connectors().size(), 1);
}

void TestApiController::reconnectKeepsTheDecision()
{
    Controller controller;
    controller.InitializeController();
    ConnectorData* connector
        = controller.connectAddin(QStringLiteral("One"), QStringLiteral("Ardel Global"), QString(), QString());
    connector->setState(ConnectorData::Accepted);
    // Disconnecting keeps the entry and its decision but marks it not connected, and its requests
    // are refused.
    controller.disconnectAddin(connector);
    QVERIFY(!connector->isConnected());
    QCOMPARE(controller.getModel(0)->index(0, 0).data(ConnectorModel::ConnectedRole).toBool(), false);
    QVERIFY(!controller.handleRequest(connector, request(QStringLiteral("showWindow"))));
    // Connecting again with the same name and vendor returns the same object, with Accepted kept
    // and no second row.
    QCOMPARE(controller.connectAddin(QStringLiteral("One"), QStringLiteral("Ardel Global"), QString(), QString()),
             connector);
    QVERIFY(connector->isConnected());
    QCOMPARE(connector->state(), int(ConnectorData::Accepted));
    QCOMPARE(controller.getModel(0)->rowCount(), 1);
}

// Initializes the controller, connects an own-vendor add-in and accepts it. It returns null if the
// connection is refused, so callers must check it.
ConnectorData* TestApiController::acceptedAddin(Controller& controller)
{
    controller.InitializeController();
    ConnectorData* connector
        = controller.connectAddin(QStringLiteral("Dialer"), QStringLiteral("Ardel Global"), QString(), QString());
    if (connector)
        connector->setState(ConnectorData::Accepted);
    return connector;
}

void TestApiController::requestsOfAnAcceptedAddin()
{
    Controller controller;
    ConnectorData* connector = acceptedAddin(controller);
    QVERIFY(connector);
    QSignalSpy show(&controller, &Controller::showClientWindowCommand);
    QSignalSpy call(&controller, &Controller::createCall);
    QSignalSpy chat(&controller, &Controller::createChat);
    QSignalSpy room(&controller, &Controller::createMyRoomSession);
    QSignalSpy share(&controller, &Controller::createWebCollabSession);
    QSignalSpy presence(&controller, &Controller::setPresence);
    QSignalSpy text(&controller, &Controller::setFreeText);
    QSignalSpy voicemail(&controller, &Controller::callVoicemail);

    // Without a session only the window can be asked for.
    QVERIFY(controller.handleRequest(connector, request(QStringLiteral("showWindow"))));
    QCOMPARE(show.count(), 0); // from the event loop
    QTRY_COMPARE(show.count(), 1);
    // callVoicemail is refused without a session.
    QVERIFY(!controller.handleRequest(connector, request(QStringLiteral("callVoicemail"))));
    // Initialize fails with an empty contacts pointer and a null session manager.
    QVERIFY(!controller.Initialize({}, nullptr, nullptr));

    // A contacts manager that knows Bob; other addresses become temporary contacts.
    Vyx::Contacts::Contacts contacts;
    // A batch event gives the contacts manager one contact with id 2, holding both a sip and a jid
    // address.
    contacts.handleEvent({QStringLiteral("contacts"),
                          QStringLiteral("batch"),
                          QString(),
                          {{QStringLiteral("contacts"),
                            QVariantList{QVariantMap{{QStringLiteral("id"), 2},
                                                     {QStringLiteral("name"), QStringLiteral("Bob Baker")},
                                                     {QStringLiteral("sip"), QStringLiteral("sip:bob@demo.tavo")},
                                                     {QStringLiteral("jid"), QStringLiteral("bob@demo.tavo")}}}}}});
    Vyx::Sessions::SessionManagerBase session(nullptr);
    QVERIFY(controller.Initialize(Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts>(&contacts), &session, nullptr));
    QVERIFY(controller.isInitialized());
    // The blank address is dropped, and video set to true turns the call into VideoCall.
    QVERIFY(controller.handleRequest(
        connector,
        request(QStringLiteral("call"),
                {{QStringLiteral("to"), QJsonArray{QStringLiteral("sip:bob@demo.tavo"), QStringLiteral(" ")}},
                 {QStringLiteral("video"), true}})));
    // An address without a scheme still finds the contact by jid. The unknown one becomes a
    // temporary contact whose primary text gets "sip:" added.
    QVERIFY(controller.handleRequest(
        connector,
        request(QStringLiteral("chat"), {{QStringLiteral("to"), QJsonArray{QStringLiteral("bob@demo.tavo"),
                                                                           QStringLiteral("carol@demo.tavo")}}})));
    // 17 is accepted, while refusedRequests shows that 3 is refused.
    QVERIFY(controller.handleRequest(connector,
                                     request(QStringLiteral("setPresence"), {{QStringLiteral("presence"), 17}})));
    QVERIFY(controller.handleRequest(connector, request(QStringLiteral("setStatusText"),
                                                        {{QStringLiteral("text"), QStringLiteral("Busy writing")}})));
    QVERIFY(controller.handleRequest(
        connector, request(QStringLiteral("myRoom"), {{QStringLiteral("to"), QStringLiteral("sip:bob@demo.tavo")},
                                                      {QStringLiteral("text"), QStringLiteral("Join me")}})));
    QVERIFY(controller.handleRequest(
        connector,
        request(QStringLiteral("share"), {{QStringLiteral("to"), QJsonArray{QStringLiteral("carol@demo.tavo")}}})));
    QVERIFY(controller.handleRequest(connector, request(QStringLiteral("callVoicemail"))));
    // No signal has fired yet, since every request is delivered from the event loop.
    QCOMPARE(call.count() + chat.count() + presence.count() + text.count() + voicemail.count() + room.count()
                 + share.count(),
             0);
    // Waits for voicemail, which was requested last, and then checks the earlier signals without
    // waiting.
    QTRY_COMPARE(voicemail.count(), 1);
    QCOMPARE(call.count(), 1);
    const auto called = call.first().at(0).value<QList<Vyx::Contacts::ContactPtr>>();
    QCOMPARE(called.size(), 1);
    QCOMPARE(called.first()->getId(), 2); // the roster's Bob, no temporary copy
    // The call also carries the address kind used, Sip, and the action derived from the video
    // flag.
    QCOMPARE(call.first().at(1).value<Vyx::Contacts::Properties::Key>(), Vyx::Contacts::Properties::Sip);
    QCOMPARE(call.first().at(2).value<Vyx::Actions::Action::Id>(), Vyx::Actions::Action::VideoCall);
    const auto chatted = chat.first().at(0).value<QList<Vyx::Contacts::ContactPtr>>();
    QCOMPARE(chatted.size(), 2);
    QCOMPARE(chatted.at(0)->getId(), 2);
    QVERIFY(chatted.at(1)->isTemporary());
    QCOMPARE(chatted.at(1)->getPrimaryText(), QStringLiteral("sip:carol@demo.tavo"));
    QCOMPARE(room.first().at(0).value<Vyx::Contacts::Const::ContactPtr>()->getId(), 2);
    QCOMPARE(room.first().at(1).toString(), QStringLiteral("Join me"));
    // Share passes the addresses through as plain strings, without resolving them or adding
    // "sip:".
    QCOMPARE(share.first().at(0).toStringList(), QStringList{QStringLiteral("carol@demo.tavo")});
    QCOMPARE(presence.first().at(0).toInt(), 17);
    QCOMPARE(presence.first().at(1).toBool(), true);
    QCOMPARE(text.first().at(0).toString(), QStringLiteral("Busy writing"));
    // 8 is the showWindow before Initialize plus the seven requests accepted after it. The
    // callVoicemail refused earlier is not logged.
    QCOMPARE(controller.requestLog().size(), 8);

    // After Uninitialize the requests that need a session are refused again, while showWindow
    // still works.
    controller.Uninitialize();
    QVERIFY(!controller.isInitialized());
    QVERIFY(!controller.handleRequest(connector, request(QStringLiteral("callVoicemail"))));
    QVERIFY(controller.handleRequest(connector, request(QStringLiteral("showWindow"))));
}

void TestApiController::refusedRequests_data()
{
    // Each body must be refused by an initialized controller for an accepted connector, whether it
    // is unknown, has a missing or blank field, a value out of range or text of 257 characters.
    QTest::addColumn<QJsonObject>("body");
    QTest::newRow("unknown") << request(QStringLiteral("format-disk"));
    QTest::newRow("no kind") << QJsonObject();
    QTest::newRow("call without addresses") << request(QStringLiteral("call"));
    QTest::newRow("chat with blank addresses")
        << request(QStringLiteral("chat"), {{QStringLiteral("to"), QJsonArray{QStringLiteral("  ")}}});
    QTest::newRow("presence not for users")
        << request(QStringLiteral("setPresence"), {{QStringLiteral("presence"), 3}});
    QTest::newRow("presence missing") << request(QStringLiteral("setPresence"));
    QTest::newRow("room without address")
        << request(QStringLiteral("myRoom"), {{QStringLiteral("to"), QStringLiteral(" <> ")}});
    QTest::newRow("share without addresses") << request(QStringLiteral("share"));
    QTest::newRow("status text too long")
        << request(QStringLiteral("setStatusText"), {{QStringLiteral("text"), QString(257, QLatin1Char('x'))}});
}

void TestApiController::refusedRequests()
{
    QFETCH(QJsonObject, body);
    Controller controller;
    ConnectorData* connector = acceptedAddin(controller);
    Vyx::Contacts::Contacts contacts;
    Vyx::Sessions::SessionManagerBase session(nullptr);
    QVERIFY(controller.Initialize(Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts>(&contacts), &session, nullptr));
    // A refused request adds nothing to the request log.
    QVERIFY(!controller.handleRequest(connector, body));
    QVERIFY(controller.requestLog().isEmpty());

    // A connector the user has not enabled is refused whatever it asks.
    ConnectorData* pending
        = controller.connectAddin(QStringLiteral("New"), QStringLiteral("Ardel Global"), QString(), QString());
    // The pending connector is refused even for showWindow.
    QVERIFY(!controller.handleRequest(pending, request(QStringLiteral("showWindow"))));
    // This connector was never connected to the controller, so being Accepted does not help; a
    // null connector is refused as well.
    ConnectorData stranger(QStringLiteral("Stranger"), QString(), QString(), QString());
    stranger.setState(ConnectorData::Accepted);
    QVERIFY(!controller.handleRequest(&stranger, request(QStringLiteral("showWindow"))));
    QVERIFY(!controller.handleRequest(nullptr, request(QStringLiteral("showWindow"))));
}

void TestApiController::languageAndLogs()
{
    Controller controller;
    ConnectorData* connector = acceptedAddin(controller);
    QSignalSpy changed(controller.getModel(0), &QAbstractItemModel::dataChanged);
    // With one connector, a language change emits exactly one dataChanged on model 0.
    controller.languageChanged();
    QCOMPARE(changed.count(), 1);
    QVERIFY(controller.handleRequest(connector, request(QStringLiteral("showWindow"))));
    QCOMPARE(controller.requestLog().size(), 1);
    // clearLogs empties the request log that handleRequest fills.
    controller.clearLogs();
    QVERIFY(controller.requestLog().isEmpty());
}

QTEST_MAIN(TestApiController)
#include "tst_api_controller.moc"
