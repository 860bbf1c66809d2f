#include "libqml/style/fixed_property_map.h"

#include <QByteArray>
#include <QHash>
#include <QMetaType>

#include <cstring>
#include <memory>
#include <vector>

namespace QML {

// The type of a set of fixed names: a meta-object laid out as the meta-object
// compiler lays one out (format revision 8), with one QVariant property per
// name, each with a change signal of its own ("<name>Changed"), over
// QQmlPropertyMap's. The property map's own type for later names is made
// over it.
//
// A type lives as long as the process, as compiled ones do: the QML engine
// keeps what it learnt of a meta-object by its address, so a holder's
// meta-object is filled once and never changed.
struct FixedNamesType
{
    std::vector<uint> data;
    std::unique_ptr<char[]> strings;
    QStringList names;
    QHash<QString, int> index;
};

namespace {

// The parts of the layout that are used here.
constexpr uint Revision = 8;
constexpr uint HeaderSize = 14;
constexpr uint MethodSignalPublic = 0x06;
// Readable, writable, designable, scriptable, stored, with a change signal.
constexpr uint PropertyReadWriteNotify = 0x00495003;

// A string table as the layout wants it: static byte-array headers, then
// the characters they point to, in one block.
std::unique_ptr<char[]> stringTable(const QList<QByteArray>& texts)
{
    const size_t headers = size_t(texts.size()) * sizeof(QByteArrayData);
    size_t total = headers;
    for (const QByteArray& text : texts)
        total += size_t(text.size()) + 1;
    std::unique_ptr<char[]> block(new char[total]);
    auto* header = reinterpret_cast<QByteArrayData*>(block.get());
    size_t at = headers;
    for (int i = 0; i < texts.size(); ++i) {
        const QByteArray& text = texts.at(i);
        memcpy(block.get() + at, text.constData(), size_t(text.size()));
        block[at + size_t(text.size())] = '\0';
        QByteArrayData* entry = header + i;
        entry->ref.atomic.storeRelaxed(-1);
        entry->size = text.size();
        entry->alloc = 0;
        entry->capacityReserved = 0;
        entry->offset = qptrdiff(at) - qptrdiff(size_t(i) * sizeof(QByteArrayData));
        at += size_t(text.size()) + 1;
    }
    return block;
}

const FixedNamesType* makeType(const QStringList& names, QMetaObject& meta)
{
    auto* type = new FixedNamesType;
    type->names = names;
    const uint n = uint(names.size());

    // Strings: the class name, the empty tag, then each name and its signal.
    QList<QByteArray> texts{QByteArrayLiteral("FixedPropertyMap"), QByteArray()};
    for (int i = 0; i < names.size(); ++i) {
        const QByteArray name = names.at(i).toUtf8();
        texts << name << name + QByteArrayLiteral("Changed");
        type->index.insert(names.at(i), i);
    }
    type->strings = stringTable(texts);

    const uint methods = HeaderSize;
    const uint parameters = methods + 5 * n;
    const uint properties = parameters + n;
    std::vector<uint>& data = type->data;
    data = {Revision, 0, 0, 0, n, n ? methods : 0, n, n ? properties : 0, 0, 0, 0, 0, 0, n};
    // Signals: name, argument count, parameters, tag, flags.
    for (uint i = 0; i < n; ++i)
        data.insert(data.end(), {3 + 2 * i, 0, parameters + i, 1, MethodSignalPublic});
    // Their parameters: a return type and no arguments.
    for (uint i = 0; i < n; ++i)
        data.push_back(QMetaType::Void);
    // Properties: name, type, flags; then each one's change signal.
    for (uint i = 0; i < n; ++i)
        data.insert(data.end(), {2 + 2 * i, uint(QMetaType::QVariant), PropertyReadWriteNotify});
    for (uint i = 0; i < n; ++i)
        data.push_back(i);
    data.push_back(0);

    meta.d.superdata = &QQmlPropertyMap::staticMetaObject;
    meta.d.stringdata = reinterpret_cast<const QByteArrayData*>(type->strings.get());
    meta.d.data = type->data.data();
    meta.d.static_metacall = nullptr;
    meta.d.relatedMetaObjects = nullptr;
    meta.d.extradata = nullptr;
    return type;
}

// The types made so far, by their holders' meta-objects (the program has two).
QHash<const QMetaObject*, const FixedNamesType*>& types()
{
    static QHash<const QMetaObject*, const FixedNamesType*> made;
    return made;
}

} // namespace

void FixedPropertyMap::fillType(QMetaObject* holder, const QStringList& fixedNames)
{
    const FixedNamesType*& type = types()[holder];
    if (!type)
        type = makeType(fixedNames, *holder);
}

void FixedPropertyMap::init(const QMetaObject* holder)
{
    m_Meta = holder;
    m_Type = types().value(holder);
    m_Values.resize(m_Type->names.size());
    m_Present.fill(false, m_Type->names.size());
}

FixedPropertyMap::~FixedPropertyMap() = default;

int FixedPropertyMap::fixedIndex(const QString& key) const
{
    return m_Type->index.value(key, -1);
}

bool FixedPropertyMap::isFixed(const QString& key) const
{
    return fixedIndex(key) >= 0;
}

QStringList FixedPropertyMap::keys() const
{
    QStringList out;
    out.reserve(m_PresentCount + QQmlPropertyMap::count());
    for (int i = 0; i < m_Type->names.size(); ++i) {
        if (m_Present.at(i))
            out << m_Type->names.at(i);
    }
    return out + QQmlPropertyMap::keys();
}

int FixedPropertyMap::count() const
{
    return m_PresentCount + QQmlPropertyMap::count();
}

bool FixedPropertyMap::contains(const QString& key) const
{
    const int index = fixedIndex(key);
    return index >= 0 ? m_Present.at(index) : QQmlPropertyMap::contains(key);
}

QVariant FixedPropertyMap::value(const QString& key) const
{
    const int index = fixedIndex(key);
    return index >= 0 ? m_Values.at(index) : QQmlPropertyMap::value(key);
}

void FixedPropertyMap::insert(const QString& key, const QVariant& value)
{
    const int index = fixedIndex(key);
    if (index >= 0)
        setFixed(index, value, true);
    else
        QQmlPropertyMap::insert(key, value);
}

void FixedPropertyMap::clear(const QString& key)
{
    const int index = fixedIndex(key);
    if (index >= 0)
        setFixed(index, QVariant(), m_Present.at(index));
    else
        QQmlPropertyMap::clear(key);
}

void FixedPropertyMap::setFixed(int index, const QVariant& value, bool present)
{
    if (m_Present.at(index) != present) {
        m_Present[index] = present;
        m_PresentCount += present ? 1 : -1;
    }
    if (m_Values.at(index) == value && m_Values.at(index).userType() == value.userType())
        return;
    m_Values[index] = value;
    QMetaObject::activate(this, m_Meta, index, nullptr);
}

int FixedPropertyMap::qt_metacall(QMetaObject::Call call, int id, void** args)
{
    id = QQmlPropertyMap::qt_metacall(call, id, args);
    if (id < 0)
        return id;
    const int n = m_Type->names.size();
    switch (call) {
    case QMetaObject::InvokeMetaMethod:
        if (id < n)
            QMetaObject::activate(this, m_Meta, id, nullptr);
        id -= n;
        break;
    case QMetaObject::RegisterMethodArgumentMetaType:
        if (id < n)
            *reinterpret_cast<int*>(args[0]) = -1;
        id -= n;
        break;
    case QMetaObject::ReadProperty:
        if (id < n)
            *reinterpret_cast<QVariant*>(args[0]) = m_Values.at(id);
        id -= n;
        break;
    case QMetaObject::WriteProperty:
        if (id < n) {
            // As for the map's own names: what updateValue() gives is kept.
            const QString& name = m_Type->names.at(id);
            const QVariant written = updateValue(name, *reinterpret_cast<const QVariant*>(args[0]));
            setFixed(id, written, true);
            emit valueChanged(name, written);
        }
        id -= n;
        break;
    case QMetaObject::ResetProperty:
    case QMetaObject::QueryPropertyDesignable:
    case QMetaObject::QueryPropertyScriptable:
    case QMetaObject::QueryPropertyStored:
    case QMetaObject::QueryPropertyEditable:
    case QMetaObject::QueryPropertyUser:
    case QMetaObject::RegisterPropertyMetaType: id -= n; break;
    default: break;
    }
    return id;
}

} // namespace QML
