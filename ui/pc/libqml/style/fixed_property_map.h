#pragma once

#include <QQmlPropertyMap>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace QML {

struct FixedNamesType;

// A property map whose names known when it is made are the properties of
// one type made in a single step, before the map exists. A plain
// QQmlPropertyMap makes its whole type anew for every name inserted, so a
// map filled with n names one insert each costs n type builds, each longer
// than the last. Names inserted later (not among the fixed ones) go the
// property map's own way, one type build each.
//
// Documents read and write a fixed name like any other name of the map;
// a write goes through updateValue() as for the map's own names. The
// look-ups below cover both kinds of name; call them through this class
// (QQmlPropertyMap's own, which are not virtual, know only the later ones).
//
// Each kind of map names its own type holder, a class whose static
// `staticMetaObject` is a constant reference to a meta-object of its own,
// which the first map of that kind fills:
//
//     QMetaObject colourNamesType;
//     struct ColourNames { static const QMetaObject& staticMetaObject; };
//     const QMetaObject& ColourNames::staticMetaObject = colourNamesType;
//     ... FixedPropertyMap(static_cast<ColourNames*>(nullptr), names, parent)
//
// The first map of a kind fixes its names for the run; a later one given
// other names takes those beyond them the property map's own way.
class FixedPropertyMap : public QQmlPropertyMap
{
public:
    ~FixedPropertyMap() override;

    // Every name with a value: the fixed ones, then the later ones.
    QStringList keys() const;
    int count() const;
    int size() const { return count(); }
    bool isEmpty() const { return count() == 0; }
    bool contains(const QString& key) const;
    QVariant value(const QString& key) const;
    // A fixed name's property takes the value (its change announced to
    // bindings when it differs); any other name is inserted as the map does.
    void insert(const QString& key, const QVariant& value);
    // The name's value becomes undefined; the name stays listed, as the
    // property map keeps its own names.
    void clear(const QString& key);
    bool isFixed(const QString& key) const;

    int qt_metacall(QMetaObject::Call call, int id, void** args) override;

protected:
    // `fixedNames` in any order, no duplicates; each fixed name starts
    // without a value (not in keys() until insert() gives it one).
    template <typename Holder>
    FixedPropertyMap(Holder* holder, const QStringList& fixedNames, QObject* parent)
        : QQmlPropertyMap(prepare(holder, fixedNames), parent)
    {
        init(&Holder::staticMetaObject);
    }

private:
    template <typename Holder>
    static Holder* prepare(Holder* holder, const QStringList& fixedNames)
    {
        // (The holder's object itself is not constant.)
        fillType(const_cast<QMetaObject*>(&Holder::staticMetaObject), fixedNames);
        return holder;
    }
    // Makes the type of the holder's meta-object the first time.
    static void fillType(QMetaObject* holder, const QStringList& fixedNames);
    void init(const QMetaObject* holder);
    int fixedIndex(const QString& key) const;
    void setFixed(int index, const QVariant& value, bool present);

    const FixedNamesType* m_Type = nullptr;
    const QMetaObject* m_Meta = nullptr;
    QVector<QVariant> m_Values;
    QVector<bool> m_Present;
    int m_PresentCount = 0;
};

} // namespace QML
