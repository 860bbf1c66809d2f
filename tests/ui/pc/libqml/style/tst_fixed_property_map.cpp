/*
 * Checks a property map whose fixed names are properties of a meta-object shared by all maps of
 * one holder type, while any other name is added to a single map as a later property. FruitMap
 * overrides updateValue() to refuse writes to locked and to double numbers written from QML.
 * declaredBy() walks the meta-object chain to tell which class declares a property. The QML tests
 * give a map to an engine as a context property, then read it through bindings and write to it
 * from script to see values, bindings and valueChanged.
 */
#include "libqml/style/fixed_property_map.h"

#include <QMetaProperty>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QScopedPointer>
#include <QSignalSpy>
#include <QtTest>

using QML::FixedPropertyMap;

namespace {

// Each holder's staticMetaObject refers to a zero-initialised meta-object of its own. The holder
// reaches FixedPropertyMap only as the type of a null pointer, and maps of different holders get
// different types.
QMetaObject fruitNamesMeta;
struct FruitNames
{
    static const QMetaObject& staticMetaObject;
};
const QMetaObject& FruitNames::staticMetaObject = fruitNamesMeta;

QMetaObject otherNamesMeta;
struct OtherNames
{
    static const QMetaObject& staticMetaObject;
};
const QMetaObject& OtherNames::staticMetaObject = otherNamesMeta;

// A map whose writes from QML are refused for "locked" and doubled for
// numbers, to see that updateValue() decides for fixed names too.
template <typename Holder>
class FruitMap : public FixedPropertyMap
{
public:
    // The null Holder pointer carries only the type, which picks the kind of map and so the shared
    // fixed type.
    FruitMap(const QStringList& names, QObject* parent = nullptr)
        : FixedPropertyMap(static_cast<Holder*>(nullptr), names, parent)
    {}

protected:
    // Runs for writes made from QML. Returning the current value refuses the write, so locked
    // keeps what it had. Ints and doubles come back doubled as an int: 21 becomes 42.
    QVariant updateValue(const QString& key, const QVariant& input) override
    {
        if (key == QLatin1String("locked"))
            return value(key);
        if (input.userType() == QMetaType::Int || input.userType() == QMetaType::Double)
            return input.toInt() * 2;
        return input;
    }
};

// Four fixed names. plum is given a value only in clearedFixedNameReadsUndefined and elsewhere
// tests an unset fixed name.
const QStringList Fruits{QStringLiteral("apple"), QStringLiteral("pear"), QStringLiteral("locked"),
                         QStringLiteral("plum")};

// The class whose meta-object declares the property: the fixed type, or the
// map's own type for names added later.
QByteArray declaredBy(const QObject& object, const char* name)
{
    // Property indexes count from the root meta-object, and propertyOffset() is where a class's
    // own properties begin. Climbing while the index is below the offset stops at the class that
    // declares the property. If that class is the object's own meta-object, the name was added to
    // this map alone.
    const QMetaObject* meta = object.metaObject();
    const int index = meta->indexOfProperty(name);
    // An unknown name gives an empty array, which matches neither expected result.
    if (index < 0)
        return QByteArray();
    const QMetaObject* declaring = meta;
    while (declaring->superClass() && index < declaring->propertyOffset())
        declaring = declaring->superClass();
    return declaring == meta ? QByteArrayLiteral("later") : QByteArray(declaring->className());
}

} // namespace

class TestFixedPropertyMap : public QObject
{
    Q_OBJECT

private slots:
    void fixedNamesAreTheTypesFromTheStart()
    {
        // Fixed names exist as properties before they have any value, yet keys(), count() and
        // isEmpty() ignore them until they are set.
        FruitMap<FruitNames> map(Fruits);
        for (const QString& name : Fruits)
            QCOMPARE(declaredBy(map, name.toUtf8().constData()), QByteArray("FixedPropertyMap"));
        // No value yet: not listed.
        QVERIFY(map.keys().isEmpty());
        QCOMPARE(map.count(), 0);
        QVERIFY(map.isEmpty());

        map.insert(QStringLiteral("pear"), QStringLiteral("green"));
        map.insert(QStringLiteral("apple"), QStringLiteral("red"));
        // keys() follows the order of the fixed names, not the order of insertion: pear went in
        // first, yet apple comes first.
        QCOMPARE(map.keys(), (QStringList{QStringLiteral("apple"), QStringLiteral("pear")}));
        QCOMPARE(map.value(QStringLiteral("apple")), QVariant(QStringLiteral("red")));
        QVERIFY(map.contains(QStringLiteral("pear")));
        QVERIFY(!map.contains(QStringLiteral("plum")));
        QCOMPARE(map.property("pear"), QVariant(QStringLiteral("green")));

        // A name beyond the fixed ones goes the property map's own way.
        map.insert(QStringLiteral("cherry"), 3);
        QCOMPARE(declaredBy(map, "cherry"), QByteArray("later"));
        QVERIFY(map.contains(QStringLiteral("cherry")));
        QVERIFY(!map.isFixed(QStringLiteral("cherry")));
        QCOMPARE(map.keys(), (QStringList{QStringLiteral("apple"), QStringLiteral("pear"), QStringLiteral("cherry")}));
        QCOMPARE(map.count(), 3);

        // Cleared names stay listed without a value, fixed or not, as the
        // property map keeps its own.
        map.clear(QStringLiteral("apple"));
        map.clear(QStringLiteral("cherry"));
        QVERIFY(map.contains(QStringLiteral("apple")));
        QVERIFY(!map.value(QStringLiteral("apple")).isValid());
        QVERIFY(!map.value(QStringLiteral("cherry")).isValid());
        // The count stays 3 after two clears, because cleared names remain keys with invalid
        // values.
        QCOMPARE(map.count(), 3);
        // A fixed name never given a value is not listed by a clear.
        map.clear(QStringLiteral("plum"));
        QVERIFY(!map.contains(QStringLiteral("plum")));
    }

    void mapsOfOneKindShareTheirType()
    {
        FruitMap<FruitNames> first(Fruits);
        FruitMap<FruitNames> second(Fruits);
        // Maps with the same holder share their direct superclass meta-object, yet each keeps its
        // own values, as the next check shows.
        QCOMPARE(first.metaObject()->superClass(), second.metaObject()->superClass());
        first.insert(QStringLiteral("apple"), 1);
        QVERIFY(!second.contains(QStringLiteral("apple")));
        // A later map of the kind given other names: those beyond the kind's
        // fixed ones are added as later names.
        FruitMap<FruitNames> third(QStringList{QStringLiteral("apple"), QStringLiteral("fig")});
        // third names only apple and fig, yet plum is fixed, because the kind's fixed names were
        // set by an earlier map of that kind. fig is not among them, so it is not fixed.
        QVERIFY(third.isFixed(QStringLiteral("plum")));
        QVERIFY(!third.isFixed(QStringLiteral("fig")));
        third.insert(QStringLiteral("fig"), 5);
        QCOMPARE(declaredBy(third, "fig"), QByteArray("later"));
        QCOMPARE(third.value(QStringLiteral("fig")), QVariant(5));
        // Another kind has a type of its own.
        FruitMap<OtherNames> other(QStringList{QStringLiteral("fig")});
        QVERIFY(other.isFixed(QStringLiteral("fig")));
        QVERIFY(!other.isFixed(QStringLiteral("apple")));
        QVERIFY(other.metaObject()->superClass() != first.metaObject()->superClass());
    }

    void changesReachBindings_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("fixed name") << QStringLiteral("pear");
        QTest::newRow("later name") << QStringLiteral("cherry");
    }

    void changesReachBindings()
    {
        QFETCH(QString, name);
        FruitMap<FruitNames> map(Fruits);
        map.insert(name, QStringLiteral("one"));
        QQmlEngine engine;
        engine.rootContext()->setContextProperty(QStringLiteral("fruits"), &map);
        QQmlComponent component(&engine);
        // byName reads the map by subscript with a changeable key, and pear reads it by the dotted
        // name. write() assigns from script, which is the path through updateValue().
        component.setData("import QtQuick 2.15\n"
                          "QtObject {\n"
                          "  property string name\n"
                          "  readonly property var byName: fruits[name]\n"
                          "  readonly property var pear: fruits.pear\n"
                          "  function write(key, value) { fruits[key] = value }\n"
                          "}\n",
                          QUrl(QStringLiteral("qrc:/FixedMapTest.qml")));
        QScopedPointer<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        object->setProperty("name", name);
        QCOMPARE(object->property("byName"), QVariant(QStringLiteral("one")));

        // An insert from C++ also refreshes the binding for both fixed and later names.
        map.insert(name, QStringLiteral("two"));
        QCOMPARE(object->property("byName"), QVariant(QStringLiteral("two")));

        // A write from QML goes through updateValue() and is announced.
        QSignalSpy written(&map, &QQmlPropertyMap::valueChanged);
        // 21 written from QML is stored as 42 by FruitMap. valueChanged fires once, with the key
        // as its first argument.
        QVERIFY(QMetaObject::invokeMethod(object.data(), "write", Q_ARG(QVariant, name), Q_ARG(QVariant, 21)));
        QCOMPARE(map.value(name), QVariant(42));
        QCOMPARE(object->property("byName"), QVariant(42));
        QCOMPARE(written.count(), 1);
        QCOMPARE(written.at(0).at(0).toString(), name);
    }

    void refusedWriteKeepsTheValue()
    {
        FruitMap<FruitNames> map(Fruits);
        map.insert(QStringLiteral("locked"), QStringLiteral("shut"));
        QQmlEngine engine;
        engine.rootContext()->setContextProperty(QStringLiteral("fruits"), &map);
        QQmlComponent component(&engine);
        component.setData("import QtQuick 2.15\n"
                          "QtObject {\n"
                          "  readonly property var locked: fruits.locked\n"
                          "  function open() { fruits.locked = 'open' }\n"
                          "}\n",
                          QUrl(QStringLiteral("qrc:/FixedMapLocked.qml")));
        QScopedPointer<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        // open() writes 'open', but updateValue() hands back the old value, so both the map and
        // the binding keep 'shut'.
        QVERIFY(QMetaObject::invokeMethod(object.data(), "open"));
        QCOMPARE(map.value(QStringLiteral("locked")), QVariant(QStringLiteral("shut")));
        QCOMPARE(object->property("locked"), QVariant(QStringLiteral("shut")));
    }

    void clearedFixedNameReadsUndefined()
    {
        FruitMap<FruitNames> map(Fruits);
        map.insert(QStringLiteral("plum"), QStringLiteral("purple"));
        QQmlEngine engine;
        engine.rootContext()->setContextProperty(QStringLiteral("fruits"), &map);
        QQmlComponent component(&engine);
        component.setData("import QtQuick 2.15\n"
                          "QtObject { readonly property bool missing: fruits.plum === undefined }\n",
                          QUrl(QStringLiteral("qrc:/FixedMapCleared.qml")));
        QScopedPointer<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        // The binding first sees the value. After the clear, the fixed name reads as undefined in
        // QML instead of keeping the old string.
        QCOMPARE(object->property("missing").toBool(), false);
        map.clear(QStringLiteral("plum"));
        QCOMPARE(object->property("missing").toBool(), true);
    }
};

QTEST_MAIN(TestFixedPropertyMap)
#include "tst_fixed_property_map.moc"
