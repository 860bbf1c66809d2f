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

// Qt Test runs these slots in the order declared, so registersOnce runs first and can see a
// process where nothing is registered yet; the other slots call registerQmlTypes again themselves.
class TestQmlTypes : public QObject
{
    Q_OBJECT

private slots:
    void registersOnce();
    void viewRefusesWithItsReason();
    void creatableItemLoads();

private:
    // Each pair is a module and a type name, looked up at version 1.0; registersOnce stores the
    // ids in this same order and matches them back by index.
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
    // qmlTypeId gives -1 for a name that is not registered, so each probe must be absent here;
    // this only holds while no earlier slot has called registerQmlTypes.
    for (const auto& probe : m_Probes)
        QCOMPARE(qmlTypeId(probe.first, 1, 0, probe.second), -1);

    // One call has to register both modules, since every probe, from either module, must get an id
    // of 0 or more right after it.
    registerQmlTypes();
    QList<int> ids;
    for (const auto& probe : m_Probes) {
        const int id = qmlTypeId(probe.first, 1, 0, probe.second);
        // On failure the message names the type that got no id.
        QVERIFY2(id >= 0, probe.second);
        ids << id;
    }
    // The modules do not share their types.
    QCOMPARE(qmlTypeId("Kavrel", 1, 0, "ToolTip"), -1);
    QCOMPARE(qmlTypeId("Halcyra", 1, 0, "Menu"), -1);

    // A registration made again would give each name a new type id.
    registerQmlTypes();
    registerQmlTypes();
    // Index i ties each probe to the id recorded for it after the first call, so equal ids show
    // that the two later calls registered nothing new.
    for (int i = 0; i < m_Probes.size(); ++i)
        QCOMPARE(qmlTypeId(m_Probes.at(i).first, 1, 0, m_Probes.at(i).second), ids.at(i));
}

void TestQmlTypes::viewRefusesWithItsReason()
{
    // Repeated calls leave every id as it was, as registersOnce checks, so each slot can register
    // without depending on the order slots run in.
    registerQmlTypes();
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick 2.15\nimport Kavrel 1.0\nItem {\n    View {}\n}\n",
                      QUrl(QStringLiteral("qrc:/probe/View.qml")));
    // Checked right after setData, before any create, so the refusal must come when the document
    // is compiled.
    QVERIFY(component.isError());
    QCOMPARE(component.errors().size(), 1);
    QCOMPARE(component.errors().first().description(), QStringLiteral("View cannot be created from QML"));
    QCOMPARE(component.errors().first().line(), 4);
    // create on a component in error returns null, so no object is made.
    QVERIFY(!component.create());
}

void TestQmlTypes::creatableItemLoads()
{
    registerQmlTypes();
    ApplicationInfo::initResources();
    // Declared before the engine, the style is destroyed after it, so it stays alive for as long
    // as the engine lives.
    QML::Style style;
    QQmlEngine engine;
    QQmlComponent component(&engine);
    // The aliases expose the two child objects to C++ through property(); the directions list
    // reads Message's enum values by name from QML.
    component.setData("import QtQuick 2.15\nimport Kavrel 1.0\nimport Halcyra 1.0\n"
                      "Item { property alias combo: combo\n"
                      "  property alias location: location\n"
                      "  property var directions: [Message.Sent, Message.Received, Message.System]\n"
                      "  LoginComboBox { id: combo }\n"
                      "  Location { id: location; description: \"Desk\"; phoneNumber: \"+4930123\" }\n"
                      "  Menu {}\n  Pixmap {}\n  ToolTip {}\n  Logger {}\n}\n",
                      QUrl(QStringLiteral("qrc:/probe/Items.qml")));
    // Declared after the engine, the scoped pointer deletes the root object before the engine goes
    // away.
    QScopedPointer<QObject> root(component.create());
    QVERIFY2(root, qPrintable(component.errorString()));
    QObject* combo = root->property("combo").value<QObject*>();
    QVERIFY(combo);
    // The class name shows that LoginComboBox in QML is backed by the adapter class.
    QCOMPARE(combo->metaObject()->className(), "QML::QLoginComboBoxQmlAdapter");

    // A location of the document's own, and a message's direction by the
    // names the core library gives them.
    auto* location = root->property("location").value<Vyx::Controllers::OVALocation*>();
    QVERIFY(location);
    QCOMPARE(location->getDescription(), QStringLiteral("Desk"));
    QCOMPARE(location->getPhoneNumber(), QStringLiteral("+4930123"));
    // Without a controller switching it on saves nothing and changes nothing.
    location->setActive(true);
    QCOMPARE(location->getActive(), false);
    // QML delivers the enum values as ints, so the expected list casts each value to int.
    QCOMPARE(root->property("directions").toList(),
             (QVariantList{int(Vyx::Data::Message::Sent), int(Vyx::Data::Message::Received),
                           int(Vyx::Data::Message::System)}));
}

QTEST_MAIN(TestQmlTypes)
#include "tst_qml_types.moc"
