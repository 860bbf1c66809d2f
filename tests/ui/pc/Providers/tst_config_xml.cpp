// The session's configuration object for documents: what each server value
// gives, the values of a signed-in session, and what a document reads.

#include "Providers/config_xml.h"
#include "libqml/qml_types.h"

#include <Vyx/Client.h>
#include <Vyx/Configuration/Config.h>
#include <Vyx/Service/DemoData.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Utils/Credentials/CredentialsData.h>
#include <Vyx/Utils/Credentials/UserCredentials.h>

#include <QAction>
#include <QMetaProperty>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using Providers::ConfigXML;
using Vyx::Configuration::Config;

namespace {

// A configuration document of the given values.
QByteArray document(const QMap<int, QString>& values)
{
    // The name and version attributes sit on the root, and the tests check isValid on every Config
    // built from it before reading any property.
    QByteArray xml("<configuration name=\"Test\" version=\"1\">");
    // One value element per entry, in ascending id order because QMap iterates sorted; the text is
    // HTML-escaped so "<b>" or "&" arrive as literal text rather than markup, e.g. {404: "40px"}
    // gives <value id="404">40px</value>.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        xml += "<value id=\"" + QByteArray::number(it.key()) + "\">" + it.value().toHtmlEscaped().toUtf8() + "</value>";
    return xml + "</configuration>";
}

// The properties as a document reads them, by name.
QVariantMap readProperties(const QObject& object)
{
    QVariantMap result;
    // Reads through QML::ConfigXML's meta-object even when given a Providers::ConfigXML, which
    // works because the first test proves the subclass adds no properties; starting at
    // propertyOffset leaves out QObject's objectName, so the map holds exactly the fourteen names
    // in Defaults.
    const QMetaObject* meta = &QML::ConfigXML::staticMetaObject;
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i)
        result.insert(QString::fromLatin1(meta->property(i).name()), meta->property(i).read(&object));
    return result;
}

// What every property reads with no configuration or with none of its values set: all switches
// false, transfer type 0 (NoCT), an empty banner address and height 0. Tests compare whole maps
// against this, so a property added to the type must get an entry here or every comparison fails.
const QVariantMap Defaults{
    {"playingFileIntoCall", false},
    {"callTransferType", 0},
    {"offlineMsgIndicatorEnabled", false},
    {"conferenceBridgeAutoDetect", false},
    {"roomsUseZELT", false},
    {"conferenceModeratorControls", false},
    {"presenceEnabled", false},
    {"locationEnabled", false},
    {"projectRoomsEnabled", false},
    {"voiceMailEnabled", false},
    {"visualVoiceMailEnabled", false},
    {"bannerEnabled", false},
    {"bannerUrl", QString()},
    {"bannerHeight", 0},
};

// Starts from Defaults and overwrites only the named keys, so a row states just what differs; a
// misspelled key adds a fifteenth entry and makes the comparison fail instead of passing silently.
QVariantMap defaultsWith(const QVariantMap& changes)
{
    QVariantMap result = Defaults;
    for (auto it = changes.cbegin(); it != changes.cend(); ++it)
        result.insert(it.key(), it.value());
    return result;
}

} // namespace

using Values = QMap<int, QString>;
// Needed so QTest::addColumn<Values> and QFETCH can carry the map in a QVariant; the alias keeps
// the comma of QMap<int, QString> out of the macro argument.
Q_DECLARE_METATYPE(Values)

class TestConfigXml : public QObject
{
    Q_OBJECT

private slots:
    void propertiesAreConstantAndInOrder();
    void withoutConfiguration();
    void values_data();
    void values();
    void transferType_data();
    void transferType();
    void valuesAreTakenOnce();
    void signedInSession();
    void documentReadsPropertiesAndEnum();
    void documentCannotCreateIt();
};

// Pins the fourteen properties in declaration order, each constant, without notify signal and
// read-only, so a document binding reads once and never expects a change.
void TestConfigXml::propertiesAreConstantAndInOrder()
{
    const QStringList expected{"playingFileIntoCall",
                               "callTransferType",
                               "offlineMsgIndicatorEnabled",
                               "conferenceBridgeAutoDetect",
                               "roomsUseZELT",
                               "conferenceModeratorControls",
                               "presenceEnabled",
                               "locationEnabled",
                               "projectRoomsEnabled",
                               "voiceMailEnabled",
                               "visualVoiceMailEnabled",
                               "bannerEnabled",
                               "bannerUrl",
                               "bannerHeight"};
    const QMetaObject* meta = &QML::ConfigXML::staticMetaObject;
    QStringList names;
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        names << QString::fromLatin1(property.name());
        // QVERIFY2 takes the property name as its message, so a failure names the offending
        // property.
        QVERIFY2(property.isConstant(), property.name());
        QVERIFY2(!property.hasNotifySignal(), property.name());
        QVERIFY2(!property.isWritable(), property.name());
    }
    QCOMPARE(names, expected);
    // The subclass adds nothing documents could see.
    QCOMPARE(ConfigXML::staticMetaObject.propertyCount(), meta->propertyCount());

    // If the enum were not registered, indexOfEnumerator gives -1 and the resulting QMetaEnum is
    // invalid, which the next check catches before keyToValue is relied on.
    const QMetaEnum transfer = meta->enumerator(meta->indexOfEnumerator("CallTransferType"));
    QVERIFY(transfer.isValid());
    // Documents compare callTransferType, a plain int, against these names, so the four keys must
    // keep the values 0 to 3.
    QCOMPARE(transfer.keyCount(), 4);
    QCOMPARE(transfer.keyToValue("NoCT"), 0);
    QCOMPARE(transfer.keyToValue("TalkFirstCT"), 1);
    QCOMPARE(transfer.keyToValue("BlindCT"), 2);
    QCOMPARE(transfer.keyToValue("FullCT"), 3);
}

void TestConfigXml::withoutConfiguration()
{
    QObject parent;
    // Heap-allocated with a QObject parent, which deletes it when parent leaves scope; a null
    // configuration pointer must yield Defaults rather than fail.
    auto* config = new ConfigXML(nullptr, &parent);
    QCOMPARE(config->parent(), &parent);
    QCOMPARE(readProperties(*config), Defaults);

    // An empty configuration gives the same.
    const Config empty(document({}), QString());
    QVERIFY(empty.isValid());
    QCOMPARE(readProperties(ConfigXML(&empty, nullptr)), Defaults);
}

void TestConfigXml::values_data()
{
    QTest::addColumn<Values>("values");
    QTest::addColumn<QVariantMap>("expected");

    // Shows the accepted spellings of on: "true", "TRUE", "1", "yes" and "on"; "full" gives
    // transfer type 3, "60" gives height 60, and any non-empty address under 128 turns voice mail
    // on.
    QTest::newRow("every switch on") << Values{{86, "true"},
                                               {132, "true"},
                                               {68, "1"},
                                               {61, "yes"},
                                               {70, "on"},
                                               {75, "full"},
                                               {6, "TRUE"},
                                               {405, "true"},
                                               {63, "true"},
                                               {126, "true"},
                                               {128, "sip:vm@demo.tavo"},
                                               {402, "true"},
                                               {403, "https://banner.example/ad"},
                                               {404, "60"}}
                                     << QVariantMap{{"playingFileIntoCall", true},
                                                    {"callTransferType", 3},
                                                    {"offlineMsgIndicatorEnabled", true},
                                                    {"conferenceBridgeAutoDetect", true},
                                                    {"roomsUseZELT", true},
                                                    {"conferenceModeratorControls", true},
                                                    {"presenceEnabled", true},
                                                    {"locationEnabled", true},
                                                    {"projectRoomsEnabled", true},
                                                    {"voiceMailEnabled", true},
                                                    {"visualVoiceMailEnabled", true},
                                                    {"bannerEnabled", true},
                                                    {"bannerUrl", "https://banner.example/ad"},
                                                    {"bannerHeight", 60}};
    // "false", "0", "no", "off", "" and "nonsense" all read as off, so anything outside the
    // accepted spellings is off; ids 75, 128, 403 and 404 are absent, so those properties stay at
    // their defaults too.
    QTest::newRow("every switch off") << Values{{86, "false"},  {132, "0"},    {68, "no"}, {61, "off"},
                                                {70, ""},       {6, "false"},  {405, "0"}, {63, "nonsense"},
                                                {126, "false"}, {402, "false"}}
                                      << Defaults;

    // Each value switches its own property only.
    const QList<QPair<int, QString>> flags{
        {86, "playingFileIntoCall"}, {132, "offlineMsgIndicatorEnabled"}, {68, "conferenceBridgeAutoDetect"},
        {61, "roomsUseZELT"},        {70, "conferenceModeratorControls"}, {6, "presenceEnabled"},
        {405, "locationEnabled"},    {63, "projectRoomsEnabled"},         {126, "visualVoiceMailEnabled"},
        {402, "bannerEnabled"}};
    // One row per switch id, setting only that id to "true" and expecting only its property true,
    // so no value can switch a neighbour unnoticed.
    for (const auto& flag : flags)
        QTest::addRow("only %d", flag.first) << Values{{flag.first, "true"}} << defaultsWith({{flag.second, true}});

    // Voice mail follows whether value 128 is non-empty, not whether it reads as true: "0",
    // "false" and a single blank all turn it on, and only "" leaves it off, so the address is not
    // trimmed.
    QTest::newRow("voice mail \"0\" is an address") << Values{{128, "0"}} << defaultsWith({{"voiceMailEnabled", true}});
    QTest::newRow("voice mail \"false\" is an address")
        << Values{{128, "false"}} << defaultsWith({{"voiceMailEnabled", true}});
    QTest::newRow("voice mail blank is an address") << Values{{128, " "}} << defaultsWith({{"voiceMailEnabled", true}});
    QTest::newRow("voice mail empty") << Values{{128, ""}} << Defaults;
    // Value 128 switches voiceMailEnabled alone; visualVoiceMailEnabled needs its own value 126.
    QTest::newRow("voice mail does not switch visual voice mail")
        << Values{{128, "sip:vm@x"}} << defaultsWith({{"voiceMailEnabled", true}});

    // Address and height are taken even without value 402, and bannerEnabled stays false; whether
    // a banner shows is left to the document, as documentReadsPropertiesAndEnum checks.
    QTest::newRow("banner address without the switch")
        << Values{{403, "https://b.example"}, {404, "40"}}
        << defaultsWith({{"bannerUrl", "https://b.example"}, {"bannerHeight", 40}});
    // The height must be a whole int apart from surrounding blanks: "tall", "40px" and
    // "99999999999", past int range, fall back to 0, while "-5" stays negative and " 25 " gives
    // 25.
    QTest::newRow("banner height no number") << Values{{404, "tall"}} << Defaults;
    QTest::newRow("banner height with unit") << Values{{404, "40px"}} << Defaults;
    QTest::newRow("banner height negative") << Values{{404, "-5"}} << defaultsWith({{"bannerHeight", -5}});
    QTest::newRow("banner height beyond int") << Values{{404, "99999999999"}} << Defaults;
    QTest::newRow("banner height with blanks") << Values{{404, " 25 "}} << defaultsWith({{"bannerHeight", 25}});
    // The address comes back exactly as given, markup and tab included, unlike the height, which
    // tolerates blanks.
    QTest::newRow("banner address kept as given")
        << Values{{403, "javascript:alert(1)<b>\t"}} << defaultsWith({{"bannerUrl", "javascript:alert(1)<b>\t"}});
    // A 100000-character address must come back whole, with no length cut.
    const QString huge(100000, QLatin1Char('u'));
    QTest::newRow("huge banner address") << Values{{403, huge}} << defaultsWith({{"bannerUrl", huge}});
    // Ids outside the table, including 0, 4, 85 and 129, change nothing.
    QTest::newRow("values of other numbers")
        << Values{{0, "true"}, {4, "true"}, {85, "true"}, {129, "true"}} << Defaults;
}

// Builds a Config from the row and asserts it valid first, so a malformed document fails there
// rather than showing up as a wrong property.
void TestConfigXml::values()
{
    QFETCH(Values, values);
    QFETCH(QVariantMap, expected);

    const Config configuration(document(values), QString());
    QVERIFY(configuration.isValid());
    const ConfigXML config(&configuration, nullptr);
    QCOMPARE(readProperties(config), expected);
}

// Only the exact lowercase spellings "talk-first", "blind" and "full" map to a type; "none",
// empty, capitals, other separators, a trailing blank or tab, a digit and markup all give NoCT.
void TestConfigXml::transferType_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");

    // Converted to int because the column and callTransferType are plain ints, not the enum.
    QTest::newRow("talk-first") << "talk-first" << int(ConfigXML::TalkFirstCT);
    QTest::newRow("blind") << "blind" << int(ConfigXML::BlindCT);
    QTest::newRow("full") << "full" << int(ConfigXML::FullCT);
    QTest::newRow("empty") << "" << int(ConfigXML::NoCT);
    QTest::newRow("none") << "none" << int(ConfigXML::NoCT);
    QTest::newRow("capital") << "Blind" << int(ConfigXML::NoCT);
    QTest::newRow("all capitals") << "FULL" << int(ConfigXML::NoCT);
    QTest::newRow("blank for hyphen") << "talk first" << int(ConfigXML::NoCT);
    QTest::newRow("underscore for hyphen") << "talk_first" << int(ConfigXML::NoCT);
    QTest::newRow("trailing blank") << "full " << int(ConfigXML::NoCT);
    QTest::newRow("number") << "2" << int(ConfigXML::NoCT);
    QTest::newRow("control character") << "blind\t" << int(ConfigXML::NoCT);
    QTest::newRow("markup") << "<b>full</b>" << int(ConfigXML::NoCT);
}

void TestConfigXml::transferType()
{
    QFETCH(QString, text);
    QFETCH(int, expected);

    // Checks the static parser and the property read from value 75 agree for every row.
    QCOMPARE(ConfigXML::transferTypeFromText(text), expected);
    const Config configuration(document({{75, text}}), QString());
    QVERIFY(configuration.isValid());
    QCOMPARE(ConfigXML(&configuration, nullptr).callTransferType(), expected);
}

// The Config is destroyed before any getter runs, so the test requires ConfigXML to take its
// values at construction and not read the configuration later.
void TestConfigXml::valuesAreTakenOnce()
{
    auto configuration
        = std::make_unique<Config>(document({{6, "true"}, {75, "blind"}, {403, "https://b"}}), QString());
    const ConfigXML config(configuration.get(), nullptr);
    configuration.reset();
    QCOMPARE(config.presenceEnabled(), true);
    QCOMPARE(config.callTransferType(), int(ConfigXML::BlindCT));
    QCOMPARE(config.bannerUrl(), QStringLiteral("https://b"));
}

// The values of a signed-in session: those of the chosen configuration with
// the service's values laid over them.
void TestConfigXml::signedInSession()
{
    // The service is built over the built-in demo data, where alice's account carries values of
    // its own.
    Vyx::Service::Service service(Vyx::Service::DemoData::builtIn(), Vyx::Service::Timing::immediate());
    QAction signOut(QStringLiteral("Sign Out"));
    QAction exitAction(QStringLiteral("Exit"));
    // Both actions and the service are declared earlier, so they are destroyed after the client
    // that is given them.
    Vyx::Client client(&signOut, &exitAction, QString(), &service);
    // Passed to signin as the chosen configuration; its 75 of "talk-first" is later overridden by
    // the account.
    const Config chosen(document({{75, "talk-first"}, {403, "https://banner.demo.tavo"}, {404, "48"}, {402, "true"}}),
                        QString());

    Vyx::Utils::Credentials::CredentialsData data(QStringLiteral("alice@demo.tavo"));
    data.setPassword(QStringLiteral("alice"));
    Vyx::Utils::Credentials::UserCredentials credentials;
    credentials.setCredentials(Vyx::Utils::Credentials::Dapi, data);
    // The spy exists before signin so a sessionOpened emitted during the call is not missed.
    QSignalSpy opened(&client, &Vyx::Client::sessionOpened);
    QVERIFY(client.signin(credentials, &chosen, QStringLiteral("demo.tavo"), nullptr));
    // signin only starts the session; wait spins the event loop until sessionOpened arrives or the
    // default five-second timeout fails the test.
    QVERIFY(opened.wait());

    // The client's configuration after sign-in is the merged one: the chosen values with the
    // service's laid over them.
    const ConfigXML config(client.getConfig(), nullptr);
    // Alice's account gives value 75 ("full") over the chosen "talk-first".
    QCOMPARE(readProperties(config), defaultsWith({{"callTransferType", int(ConfigXML::FullCT)},
                                                   {"bannerEnabled", true},
                                                   {"bannerUrl", "https://banner.demo.tavo"},
                                                   {"bannerHeight", 48},
                                                   // the service's and the account's values
                                                   {"presenceEnabled", true},
                                                   {"voiceMailEnabled", true},
                                                   {"visualVoiceMailEnabled", true},
                                                   // value 132: the offline party's banner
                                                   {"offlineMsgIndicatorEnabled", true},
                                                   // value 405: the own location line
                                                   {"locationEnabled", true}}));
}

void TestConfigXml::documentReadsPropertiesAndEnum()
{
    // Registers the Kavrel 1.0 module, without which the document below cannot resolve
    // ConfigXML.BlindCT or ConfigXML.NoCT.
    registerQmlTypes();
    // Value 402 is left out on purpose, so the banner has an address and a positive height but no
    // switch.
    const Config configuration(document({{75, "blind"}, {6, "true"}, {403, "https://b.example"}, {404, "30"}}),
                               QString());
    ConfigXML config(&configuration, nullptr);

    QQmlEngine engine;
    // Documents reach the instance by the context property configXml, while the enum names come
    // from the registered type.
    engine.rootContext()->setContextProperty(QStringLiteral("configXml"), &config);
    QQmlComponent component(&engine);
    // The banner expression needs the switch, a non-empty address and a positive height at once;
    // otherwise it gives 0.
    component.setData("import QtQuick 2.15\nimport Kavrel 1.0\n"
                      "QtObject {\n"
                      "  property bool blind: configXml.callTransferType === ConfigXML.BlindCT\n"
                      "  property bool attended: configXml.callTransferType === ConfigXML.TalkFirstCT\n"
                      "      || configXml.callTransferType === ConfigXML.FullCT\n"
                      "  property bool presence: configXml.presenceEnabled\n"
                      "  property bool location: configXml.locationEnabled\n"
                      "  property int banner: configXml.bannerEnabled && configXml.bannerUrl !== ''\n"
                      "      && configXml.bannerHeight > 0 ? configXml.bannerHeight : 0\n"
                      "  property string url: configXml.bannerUrl\n"
                      "  property int noTransfer: ConfigXML.NoCT\n"
                      "}\n",
                      QUrl(QStringLiteral("qrc:/probe/ConfigXml.qml")));
    // The root created by the component has no parent, so unique_ptr deletes it when the test
    // ends.
    std::unique_ptr<QObject> root(component.create());
    QVERIFY2(root, qPrintable(component.errorString()));
    QCOMPARE(root->property("blind").toBool(), true);
    QCOMPARE(root->property("attended").toBool(), false);
    QCOMPARE(root->property("presence").toBool(), true);
    QCOMPARE(root->property("location").toBool(), false);
    QCOMPARE(root->property("banner").toInt(), 0); // the switch (402) is off
    QCOMPARE(root->property("url").toString(), QStringLiteral("https://b.example"));
    QCOMPARE(root->property("noTransfer").toInt(), 0);
}

// ConfigXML is registered as uncreatable, so a document declaring one fails to compile; the exact
// reason text is pinned, so changing it at registration breaks this test.
void TestConfigXml::documentCannotCreateIt()
{
    registerQmlTypes();
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick 2.15\nimport Kavrel 1.0\nItem {\n    ConfigXML {}\n}\n",
                      QUrl(QStringLiteral("qrc:/probe/ConfigXmlCreated.qml")));
    // Compilation from inline data with only local imports finishes inside setData, so the error
    // is visible at once.
    QVERIFY(component.isError());
    QCOMPARE(component.errors().first().description(), QStringLiteral("ConfigXML cannot be created from QML"));
}

QTEST_MAIN(TestConfigXml)
#include "tst_config_xml.moc"
