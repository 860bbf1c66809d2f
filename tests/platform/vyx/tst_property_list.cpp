// A contact's properties in one sorted block (PropertyList), the builder
// that gathers them in any order, and the contact taking such a list whole
// (a directory's results) beside the per-key setters.

#include <Vyx/Contacts/IContact.h>
#include <Vyx/Contacts/PropertyList.h>

#include <QSignalSpy>
#include <QtTest>

namespace Keys = Vyx::Contacts::Properties;
using Vyx::Contacts::IContact;
using Vyx::Contacts::PropertyList;

using Setting = QPair<int, QVariant>;
using Settings = QList<Setting>;
using Expected = QMap<int, QVariant>;

// Declaring these types as metatypes lets them serve as QTest data columns.
Q_DECLARE_METATYPE(Settings)
Q_DECLARE_METATYPE(Expected)

namespace {

// keyed converts the int-keyed expectation into the Key-keyed map that toMap, fromMap and
// getProperties use.
QMap<Keys::Key, QVariant> keyed(const Expected& expected)
{
    QMap<Keys::Key, QVariant> map;
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        map.insert(Keys::Key(it.key()), it.value());
    return map;
}

// keysInOrder collects the keys in iteration order. Comparing the result with a QMap's ascending
// keys checks that the list is sorted.
QList<int> keysInOrder(const PropertyList& list)
{
    QList<int> keys;
    for (const PropertyList::Entry& entry : list)
        keys << int(entry.key);
    return keys;
}

} // namespace

class TestPropertyList : public QObject
{
    Q_OBJECT

private slots:
    // The settings in turn, as insert (list) and set (builder) take them;
    // the list and the builder's list end the same, sorted, one per key,
    // the last value of a key kept.
    void settingsEndSortedWithTheLastValue_data()
    {
        // Settings is ordered and may repeat keys. Expected is a QMap, so it holds one value per
        // key in ascending key order.
        QTest::addColumn<Settings>("settings");
        QTest::addColumn<Expected>("expected");
        QTest::newRow("none") << Settings{} << Expected{};
        QTest::newRow("in key order") << Settings{{Keys::Name, "Ann"}, {Keys::Sip, "sip:ann@x"}, {Keys::Phone, "1"}}
                                      << Expected{{Keys::Name, "Ann"}, {Keys::Sip, "sip:ann@x"}, {Keys::Phone, "1"}};
        QTest::newRow("backwards")
            << Settings{{Keys::LastName, "Lee"}, {Keys::FirstName, "Ann"}, {Keys::RoomId, ""}, {Keys::Name, "Ann Lee"}}
            << Expected{{Keys::LastName, "Lee"}, {Keys::FirstName, "Ann"}, {Keys::RoomId, ""}, {Keys::Name, "Ann Lee"}};
        QTest::newRow("a key twice: the later wins")
            << Settings{{Keys::Email, "a@x"}, {Keys::City, "Oslo"}, {Keys::Email, "b@x"}}
            << Expected{{Keys::Email, "b@x"}, {Keys::City, "Oslo"}};
        // Setting a key to "" after a value keeps the key, now with an empty value, instead of
        // removing it.
        QTest::newRow("a key set empty after a value")
            << Settings{{Keys::Extension, "204"}, {Keys::Extension, ""}} << Expected{{Keys::Extension, ""}};
        // The expected order puts None first and GroupId last.
        QTest::newRow("the lowest and the highest key")
            << Settings{{Keys::GroupId, "g"}, {Keys::None, "n"}, {Keys::Jid, "j@x"}}
            << Expected{{Keys::None, "n"}, {Keys::Jid, "j@x"}, {Keys::GroupId, "g"}};
        QTest::newRow("markup and control characters stay text")
            << Settings{{Keys::Name, "<b>x</b>"}, {Keys::Title, QString(QChar(0x202e)) + "\t\n"}}
            << Expected{{Keys::Name, "<b>x</b>"}, {Keys::Title, QString(QChar(0x202e)) + "\t\n"}};
        QTest::newRow("a 10,000-character value") << Settings{{Keys::Web, QString(10000, QLatin1Char('w'))}}
                                                  << Expected{{Keys::Web, QString(10000, QLatin1Char('w'))}};
    }

    void settingsEndSortedWithTheLastValue()
    {
        QFETCH(Settings, settings);
        QFETCH(Expected, expected);
        PropertyList list;
        PropertyList::Builder builder;
        for (const Setting& setting : settings) {
            list.insert(Keys::Key(setting.first), setting.second);
            // builder.set takes text, so each value goes through toString. Every value in the
            // table is already a string, so both sides can be compared with the same expectation.
            builder.set(Keys::Key(setting.first), setting.second.toString());
        }
        const PropertyList built = builder.take();
        // The same checks run on the inserted list and on the list the builder produced.
        for (const PropertyList* each : std::initializer_list<const PropertyList*>{&list, &built}) {
            QCOMPARE(each->size(), expected.size());
            QCOMPARE(each->isEmpty(), expected.isEmpty());
            QCOMPARE(keysInOrder(*each), expected.keys());
            QCOMPARE(each->toMap(), keyed(expected));
            for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
                QVERIFY(each->contains(Keys::Key(it.key())));
                QCOMPARE(each->value(Keys::Key(it.key())), it.value());
            }
        }
        QVERIFY(list == built);
        // Building from the sorted map gives a list equal to the one built from the unordered
        // inserts.
        QVERIFY(PropertyList::fromMap(keyed(expected)) == list);
    }

    // What the builder answers while it gathers, and what a key it has not
    // been given reads as.
    void builderAnswersWhileGathering()
    {
        PropertyList::Builder builder;
        QVERIFY(!builder.contains(Keys::Email));
        // The builder reads an unset key as a null string.
        QVERIFY(builder.value(Keys::Email).isNull());
        builder.set(Keys::Email, QStringLiteral("a@x"));
        // A null string still counts as a value: contains reports the key, and the value reads as
        // empty.
        builder.set(Keys::City, QString());
        QVERIFY(builder.contains(Keys::Email));
        QCOMPARE(builder.value(Keys::Email), QStringLiteral("a@x"));
        QVERIFY(builder.contains(Keys::City));
        QVERIFY(builder.value(Keys::City).isEmpty());
        // take() hands the gathered entries over, sorted, and leaves the builder empty.
        const PropertyList list = builder.take();
        QCOMPARE(list.size(), 2);
        // Taken: the builder starts again empty.
        QVERIFY(!builder.contains(Keys::Email));
        QVERIFY(builder.take().isEmpty());
        QVERIFY(!list.contains(Keys::Phone));
        // A list reads a missing key as an invalid QVariant, unlike the builder's null string.
        QVERIFY(!list.value(Keys::Phone).isValid());
        // Two entries are enough to make the list differ from an empty one.
        QVERIFY(list != PropertyList());
    }

    // A new contact takes a list whole, without telling; values that are no
    // text become text; a contact that has properties, or an empty list, is
    // refused and left as it was.
    void contactTakesAListWhole_data()
    {
        // before is set on the contact first, given is the list offered, taken is the expected
        // result of takeProperties, and after and name are the state that follows.
        QTest::addColumn<Expected>("before");
        QTest::addColumn<Expected>("given");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<Expected>("after");
        QTest::addColumn<QString>("name");
        const Expected ann{{Keys::Name, "Ann Lee"}, {Keys::Sip, "sip:ann@x"}, {Keys::Extension, ""}};
        QTest::newRow("new contact") << Expected{} << ann << true << ann << QStringLiteral("Ann Lee");
        QTest::newRow("no name") << Expected{} << Expected{{Keys::Phone, "+1 555"}} << true
                                 << Expected{{Keys::Phone, "+1 555"}} << QString();
        // Converting to text turns 42 into "42" and a list into "". The name follows the converted
        // Name value.
        QTest::newRow("values that are no text")
            << Expected{} << Expected{{Keys::Name, 42}, {Keys::Title, QVariantList{"x"}}, {Keys::Phone, "7"}} << true
            << Expected{{Keys::Name, "42"}, {Keys::Title, ""}, {Keys::Phone, "7"}} << QStringLiteral("42");
        QTest::newRow("empty list") << Expected{} << Expected{} << false << Expected{} << QString();
        // The contact already has a Name, so the offered list is refused and Bob stays as he was.
        QTest::newRow("contact with properties")
            << Expected{{Keys::Name, "Bob"}} << ann << false << Expected{{Keys::Name, "Bob"}} << QStringLiteral("Bob");
    }

    void contactTakesAListWhole()
    {
        QFETCH(Expected, before);
        QFETCH(Expected, given);
        QFETCH(bool, taken);
        QFETCH(Expected, after);
        QFETCH(QString, name);
        IContact contact(-1, nullptr);
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            contact.setProperty(Keys::Key(it.key()), it.value());
        QSignalSpy properties(&contact, &IContact::propertiesChanged);
        QSignalSpy names(&contact, &IContact::nameChanged);
        PropertyList list;
        for (auto it = given.cbegin(); it != given.cend(); ++it)
            list.insert(Keys::Key(it.key()), it.value());
        // takeProperties returns whether the list was taken. Taken or refused, it emits neither
        // propertiesChanged nor nameChanged.
        QCOMPARE(contact.takeProperties(list), taken);
        QCOMPARE(contact.getProperties(), keyed(after));
        for (auto it = after.cbegin(); it != after.cend(); ++it)
            QCOMPARE(contact.getProperty(Keys::Key(it.key())).type(), QVariant::String);
        QCOMPARE(contact.getName(), name);
        QCOMPARE(properties.count(), 0);
        QCOMPARE(names.count(), 0);
    }

    // The per-key setters keep working over the list: a changed value tells,
    // the same value does not, the name follows its property.
    void contactSettersOverTheList()
    {
        IContact contact(-1, nullptr);
        QSignalSpy properties(&contact, &IContact::propertiesChanged);
        QSignalSpy names(&contact, &IContact::nameChanged);
        contact.setProperty(Keys::Sip, QStringLiteral("sip:a@x"));
        contact.setProperty(Keys::Name, QStringLiteral("A"));
        // Setting the same value a second time emits nothing, which leaves 2 property signals and
        // 1 name signal.
        contact.setProperty(Keys::Name, QStringLiteral("A"));
        QCOMPARE(properties.count(), 2);
        QCOMPARE(names.count(), 1);
        QCOMPARE(contact.getName(), QStringLiteral("A"));
        QMap<Keys::Key, QVariant> changed;
        // changed receives only the keys whose values differ: Sip already held the same address,
        // so it is left out.
        QVERIFY(contact.setProperties({{Keys::Name, QStringLiteral("B")},
                                       {Keys::Sip, QStringLiteral("sip:a@x")},
                                       {Keys::Jid, QStringLiteral("a@x")}},
                                      changed, true));
        QCOMPARE(changed,
                 (QMap<Keys::Key, QVariant>{{Keys::Name, QStringLiteral("B")}, {Keys::Jid, QStringLiteral("a@x")}}));
        QCOMPARE(contact.getName(), QStringLiteral("B"));
        QCOMPARE(contact.getJid(), QStringLiteral("a@x"));
        // getPrimaryText returns the sip address here, not the name.
        QCOMPARE(contact.getPrimaryText(), QStringLiteral("sip:a@x"));
        QCOMPARE(names.count(), 2);
        // The contact's properties come back in key order: Name, Sip, Jid.
        QCOMPARE(contact.getProperties().keys(), (QList<Keys::Key>{Keys::Name, Keys::Sip, Keys::Jid}));
    }
};

QTEST_GUILESS_MAIN(TestPropertyList)
#include "tst_property_list.moc"
