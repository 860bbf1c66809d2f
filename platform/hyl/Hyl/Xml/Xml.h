#pragma once

#include <Hyl/Bytes.h>
#include <Hyl/Container/List.h>

#include <memory>

namespace Hyl {
namespace Xml {

// One attribute of an element: qualified name and value, UTF-8.
class Attribute
{
public:
    Attribute() = default;
    Attribute(const Hyl::Bytes& name, const Hyl::Bytes& value)
        : m_Name(name)
        , m_Value(value)
    {}

    Hyl::Bytes Name() const { return m_Name; }
    Hyl::Bytes Value() const { return m_Value; }

private:
    Hyl::Bytes m_Name;
    Hyl::Bytes m_Value;
};

// One element of a parsed document. Elements are values: copying and
// assigning share the (immutable) parsed data. A default-constructed element
// is null; the parser hands back a null root for a document it refuses.
class Element
{
public:
    Element();

    bool isNull() const;

    Hyl::Bytes Name() const; // qualified name, e.g. "ring" or "x:ring"
    Hyl::Bytes Text() const; // character data directly inside, CDATA included
    const Hyl::Container::List<Element>& Children() const;
    const Hyl::Container::List<Attribute>& Attributes() const;

    bool hasAttribute(const Hyl::Bytes& name) const;
    // The attribute of that name; when there is none, an attribute with that
    // name whose value is `defaultValue`.
    Attribute getAttribute(const Hyl::Bytes& name, const Hyl::Bytes& defaultValue) const;

    // The first child of that name, or a null element.
    Element firstChild(const Hyl::Bytes& name) const;

private:
    friend class Parser;
    struct Data;
    explicit Element(std::shared_ptr<const Data> data);
    std::shared_ptr<const Data> d;
};

// Builds the element tree of a whole document with QXmlStreamReader. External
// entities are never loaded. A malformed document, one without a root element
// or one nested deeper than MaxDepth gives a null element and a warning record
// naming the line and column.
class Parser
{
public:
    enum Encoding {
        Auto = 0,   // from the byte-order mark or the XML declaration; UTF-8 otherwise
        Utf8 = 1,   // the bytes are UTF-8 whatever the declaration says
        Latin1 = 2, // the bytes are ISO 8859-1 whatever the declaration says
    };

    static constexpr int MaxDepth = 256;

    static Element parse(const Hyl::Bytes& document, int encoding);
};

} // namespace Xml
} // namespace Hyl
