// The registration of the program's QML modules: once only, and what a
// document gets from an uncreatable type.

#include "application/ApplicationInfo.h"
#include "libqml/qml_types.h"
#include "libqml/style/qml_style.h"

#include <Vyx/Controllers/CallServiceLocations.h>
#include <Vyx/Data/Message.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>

class TestQmlTypes : public QObject
{
    Q_OBJECT

private slots:
    void registersOnce();
    void viewRefusesWithItsReason();
    void creatableItemLoads();
    void vocabulary_data();
    void vocabulary();
    void documentsUseTheCoreTypes();

private:
    const QList<QPair<const char*, const char*>> m_Probes = {
        {"Kavrel", "SecurityClassificationMenu"},
        {"Kavrel", "Menu"},
        {"Kavrel", "ComboBox"},
        {"Kavrel", "CommWinNumberSelectorComboBox"},
        {"Halcyra", "ToolTip"},
        {"Halcyra", "Logger"},
        {"Kavrel", "View"},
        {"Kavrel", "QMenu"},
        {"Halcyra", "MenuBarTextId"},
        {"Kavrel", "FutureImage"},
        {"Halcyra", "ScrapingObject"},
        {"Halcyra", "WindowInformation"},
    };
};

void TestQmlTypes::registersOnce()
{
    for (const auto& probe : m_Probes)
        QCOMPARE(qmlTypeId(probe.first, 1, 0, probe.second), -1);

    registerQmlTypes();
    QList<int> ids;
    for (const auto& probe : m_Probes) {
        const int id = qmlTypeId(probe.first, 1, 0, probe.second);
        QVERIFY2(id >= 0, probe.second);
        ids << id;
    }
    // The modules do not share their types.
    QCOMPARE(qmlTypeId("Kavrel", 1, 0, "ToolTip"), -1);
    QCOMPARE(qmlTypeId("Halcyra", 1, 0, "Menu"), -1);

    // A registration made again would give each name a new type id.
    registerQmlTypes();
    registerQmlTypes();
    for (int i = 0; i < m_Probes.size(); ++i)
        QCOMPARE(qmlTypeId(m_Probes.at(i).first, 1, 0, m_Probes.at(i).second), ids.at(i));
}

void TestQmlTypes::viewRefusesWithItsReason()
{
    registerQmlTypes();
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick 2.15\nimport Kavrel 1.0\nItem {\n    View {}\n}\n",
                      QUrl(QStringLiteral("qrc:/probe/View.qml")));
    QVERIFY(component.isError());
    QCOMPARE(component.errors().size(), 1);
    QCOMPARE(component.errors().first().description(), QStringLiteral("View cannot be created from QML"));
    QCOMPARE(component.errors().first().line(), 4);
    QVERIFY(!component.create());
}

void TestQmlTypes::creatableItemLoads()
{
    registerQmlTypes();
    ApplicationInfo::initResources();
    QML::Style style;
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick 2.15\nimport Kavrel 1.0\nimport Halcyra 1.0\n"
                      "Item { property alias combo: combo\n"
                      "  LoginComboBox { id: combo }\n"
                      "  Menu {}\n  Pixmap {}\n  ToolTip {}\n  Logger {}\n}\n",
                      QUrl(QStringLiteral("qrc:/probe/Items.qml")));
    QScopedPointer<QObject> root(component.create());
    QVERIFY2(root, qPrintable(component.errorString()));
    QObject* combo = root->property("combo").value<QObject*>();
    QVERIFY(combo);
    QCOMPARE(combo->metaObject()->className(), "QML::QLoginComboBoxQmlAdapter");
}

// Every name of the two modules, with the text a document that tries to make
// an uncreatable one is given (empty: documents create it). WebView2 and
// QXmppLogger come with their libraries, when a window first needs them.
void TestQmlTypes::vocabulary_data()
{
    QTest::addColumn<QString>("module");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");

    const QStringList creatable{"Kavrel SecurityClassificationMenu", "Kavrel Menu", "Kavrel Pixmap", "Halcyra ToolTip",
                                "Halcyra Logger", "Kavrel DropArea", "Kavrel DragArea", "Kavrel ComboBox",
                                "Kavrel LoginComboBox", "Kavrel FilterComboBox", "Kavrel NumberSelectorComboBox",
                                "Kavrel CommWinNumberSelectorComboBox", "Kavrel CenteredFlow",
                                "Kavrel QmlClipboardAdapter", "Kavrel ViewShare", "Kavrel ViewShareBrev",
                                "Kavrel Location", "Halcyra VoiceMailVideo", "Kavrel FutureImage",
                                // The program's own row and chat-page items.
                                "Kavrel ListRowFace", "Kavrel ListRowLook", "Kavrel ParticipantRowFace",
                                "Kavrel ChatPane", "Kavrel ChatPageBridge"};
    for (const QString& entry : creatable) {
        const QStringList parts = entry.split(' ');
        QTest::newRow(qPrintable(entry)) << parts.at(0) << parts.at(1) << QString();
    }

    const QList<QStringList> uncreatable{
        {"Kavrel", "CommunicationsWindow", "CommunicationsWindow cannot be created from QML"},
        {"Kavrel", "CommsNotification", "CommunicationNotification cannot be created from QML"},
        {"Kavrel", "CommunicationsWindowMenuActions", "CommunicationsWindowMenuActions cannot be created from QML"},
        {"Kavrel", "ContactCard", "ContactCard cannot be created from QML"},
        {"Kavrel", "Call", "Call cannot be created from QML"},
        {"Kavrel", "MessageModel", "MessageModel cannot be created from QML"},
        {"Kavrel", "View", "View cannot be created from QML"},
        {"Kavrel", "ConfigXML", "ConfigXML cannot be created from QML"},
        {"Kavrel", "QAbstractItemModel", "QAbstractItemModel cannot be created from QML"},
        {"Kavrel", "QMenu", "QMenu cannot be created from QML"},
        {"Kavrel", "Message", "Message cannot be created from QML"},
        {"Kavrel", "MimeData", "MimeData cannot be created from QML."},
        {"Kavrel", "DragDropEvent", "DragDropEvent cannot be created from QML."},
        {"Kavrel", "QmlHelper", "QmlHelper cannot be created from QML"},
        {"Kavrel", "Action", "Action cannot be created from QML"},
        {"Kavrel", "Presence", "Presence cannot be created from QML"},
        {"Kavrel", "GroupsModel", "GroupsModel cannot be created from QML"},
        {"Kavrel", "WebcollabBase", "WebcollabBase cannot be created from QML"},
        {"Kavrel", "SecurityClassificationController", "SecurityClassificationController cannot be created from QML"},
        {"Kavrel", "CommunicationSession", "CommunicationSession cannot be created from QML"},
        {"Kavrel", "LoginWindow", "LoginWindow cannot be created from QML"},
        {"Kavrel", "ChatRoomsModel", "ChatRoomsModel cannot be created from QML"},
        {"Kavrel", "CommsSessionParticipant", "CommsSessionParticipant cannot be created from QML"},
        {"Kavrel", "LeftPaneButtonsModel", "LeftPaneButtonsModel cannot be created from QML"},
        {"Kavrel", "TimelineEntry", "TimelineEntry cannot be created from QML"},
        {"Kavrel", "TimelineEntryVoiceMail", "TimelineEntryVoiceMail cannot be created from QML"},
        {"Kavrel", "TimelineFilter", "TimelineFilter cannot be created from QML"},
        {"Kavrel", "FieldData", "FieldData cannot be created from QML"},
        {"Kavrel", "ConnectorData", "ConnectorData cannot be created from QML"},
        {"Halcyra", "Contact", "Contact cannot be created from QML"},
        {"Halcyra", "SubSession", "SubSession cannot be created from QML"},
        {"Halcyra", "WebGroupsModel", "WebGroupsModel cannot be created from QML"},
        {"Halcyra", "PresenceRulesHandler", "PresenceRulesHandler cannot be created from QML"},
        {"Halcyra", "ScrapingObject", "ScrapingObject cannot be created from QML"},
        {"Halcyra", "WindowInformation", "WindowInformationObject cannot be created from QML"},
        {"Halcyra", "MenuBarHandler", "MenuBarHandler object cannot be created from QML"},
        {"Halcyra", "MenuBarActionId", "ActionId helper object cannot be created from QML"},
        {"Halcyra", "MenuBarTextId", "TextId helper object cannot be created from QML"},
    };
    for (const QStringList& entry : uncreatable)
        QTest::newRow(qPrintable(entry.at(0) + ' ' + entry.at(1))) << entry.at(0) << entry.at(1) << entry.at(2);
}

void TestQmlTypes::vocabulary()
{
    QFETCH(QString, module);
    QFETCH(QString, name);
    QFETCH(QString, reason);

    registerQmlTypes();
    QVERIFY(qmlTypeId(module.toLatin1().constData(), 1, 0, name.toLatin1().constData()) >= 0);
    // The other module does not have it.
    const QByteArray other = module == QLatin1String("Kavrel") ? "Halcyra" : "Kavrel";
    QCOMPARE(qmlTypeId(other.constData(), 1, 0, name.toLatin1().constData()), -1);
    if (reason.isEmpty())
        return;

    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(
        QStringLiteral("import QtQuick 2.15\nimport %1 1.0\nItem {\n    %2 {}\n}\n").arg(module, name).toUtf8(),
        QUrl(QStringLiteral("qrc:/probe/Uncreatable.qml")));
    QVERIFY(component.isError());
    QCOMPARE(component.errors().size(), 1);
    QCOMPARE(component.errors().first().description(), reason);
}

// A document makes a location of its own and reads a message's direction by
// the names the core library gives them.
void TestQmlTypes::documentsUseTheCoreTypes()
{
    registerQmlTypes();
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick 2.15\nimport Kavrel 1.0\n"
                      "Item {\n"
                      "  property alias location: location\n"
                      "  property var directions: [Message.Sent, Message.Received, Message.System]\n"
                      "  Location { id: location; description: \"Desk\"; phoneNumber: \"+4930123\" }\n"
                      "}\n",
                      QUrl(QStringLiteral("qrc:/probe/Core.qml")));
    QScopedPointer<QObject> root(component.create());
    QVERIFY2(root, qPrintable(component.errorString()));
    auto* location = root->property("location").value<Vyx::Controllers::OVALocation*>();
    QVERIFY(location);
    QCOMPARE(location->getDescription(), QStringLiteral("Desk"));
    QCOMPARE(location->getPhoneNumber(), QStringLiteral("+4930123"));
    // Without a controller switching it on saves nothing and changes nothing.
    location->setActive(true);
    QCOMPARE(location->getActive(), false);
    QCOMPARE(root->property("directions").toList(),
             (QVariantList{int(Vyx::Data::Message::Sent), int(Vyx::Data::Message::Received),
                           int(Vyx::Data::Message::System)}));
}

QTEST_MAIN(TestQmlTypes)
#include "tst_qml_types.moc"
