/*
 * Builds an immutable tree of Element values from an XML document using QXmlStreamReader.
 * Parser::parse feeds the bytes to the reader and keeps a stack of open elements, filling in each
 * one's name, attributes and character data. On an end tag the finished Data goes into its
 * parent's children, or becomes the root. Element is a handle on shared const Data. A null handle
 * answers every query with null or empty results, so calls such as firstChild can be chained
 * without checks.
 */
#include "Xml.h"

#include <Hyl/Core/Logging/Log.h>

#include <QString>
#include <QXmlStreamReader>

#include <vector>

namespace Hyl {
namespace Xml {

struct Element::Data
{
    // All character data directly inside this element, joined in order; text inside children is
    // not included.
    Hyl::Bytes name;
    Hyl::Bytes text;
    Hyl::Container::List<Attribute> attributes;
    Hyl::Container::List<Element> children;
};

namespace {

// A null conversion is turned into empty, so empty names and values read as empty rather than
// null.
Hyl::Bytes utf8(const QStringRef& text)
{
    QByteArray b = text.toUtf8();
    if (b.isNull())
        b = QByteArray("");
    return Hyl::Bytes::fromByteArray(b);
}

// Static empty lists give null elements something to return by reference.
const Hyl::Container::List<Element>& noElements()
{
    static const Hyl::Container::List<Element> empty;
    return empty;
}

const Hyl::Container::List<Attribute>& noAttributes()
{
    static const Hyl::Container::List<Attribute> empty;
    return empty;
}

} // namespace

Element::Element() = default;

Element::Element(std::shared_ptr<const Data> data)
    : d(std::move(data))
{}

bool Element::isNull() const
{
    return !d;
}

Hyl::Bytes Element::Name() const
{
    return d ? d->name : Hyl::Bytes();
}

Hyl::Bytes Element::Text() const
{
    return d ? d->text : Hyl::Bytes();
}

const Hyl::Container::List<Element>& Element::Children() const
{
    return d ? d->children : noElements();
}

const Hyl::Container::List<Attribute>& Element::Attributes() const
{
    return d ? d->attributes : noAttributes();
}

bool Element::hasAttribute(const Hyl::Bytes& name) const
{
    // Names are compared byte for byte as written, prefix included. Namespace declarations are
    // stored as "xmlns"/"xmlns:p" attributes, so they can be looked up the same way.
    for (const Attribute& a : Attributes()) {
        if (a.Name() == name)
            return true;
    }
    return false;
}

Attribute Element::getAttribute(const Hyl::Bytes& name, const Hyl::Bytes& defaultValue) const
{
    for (const Attribute& a : Attributes()) {
        if (a.Name() == name)
            return a;
    }
    // The fallback keeps the name that was asked for, so callers can use Value() either way.
    return Attribute(name, defaultValue);
}

Element Element::firstChild(const Hyl::Bytes& name) const
{
    // Children are searched in document order by exact qualified name.
    for (const Element& e : Children()) {
        if (e.Name() == name)
            return e;
    }
    return Element();
}

Element Parser::parse(const Hyl::Bytes& document, int encoding)
{
    const QByteArray bytes = document.toByteArray();
    // An unknown value is only warned about and then read like Auto, through the last branch
    // below.
    if (encoding != Auto && encoding != Utf8 && encoding != Latin1)
        LOG_WARNING() << "Unknown XML encoding " << encoding << ", reading the document's own";
    // Forced encodings are decoded here; the reader then ignores the declaration.
    QXmlStreamReader reader;
    if (encoding == Utf8)
        reader.addData(QString::fromUtf8(bytes));
    else if (encoding == Latin1)
        reader.addData(QString::fromLatin1(bytes));
    else
        reader.addData(bytes);

    // Elements under construction, outermost first; a finished element is
    // appended to its parent's children.
    struct Open
    {
        std::shared_ptr<Element::Data> data;
        QByteArray text;
    };
    std::vector<Open> open;
    std::shared_ptr<Element::Data> root;
    QString failure;

    while (!reader.atEnd() && failure.isEmpty()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            // `open` holds the current ancestors, so with MaxDepth 256 a start tag met while 256
            // elements are open fails the document.
            if (int(open.size()) >= MaxDepth) {
                failure = QStringLiteral("elements nested deeper than %1").arg(MaxDepth);
                break;
            }
            auto data = std::make_shared<Element::Data>();
            data->name = utf8(reader.qualifiedName());
            // Namespace declarations read as the attributes they are written as.
            for (const QXmlStreamNamespaceDeclaration& ns : reader.namespaceDeclarations()) {
                // The default namespace becomes "xmlns" and a prefixed one "xmlns:p".
                const QByteArray name = ns.prefix().isEmpty() ? QByteArray("xmlns") : "xmlns:" + ns.prefix().toUtf8();
                data->attributes.Append(Attribute(Hyl::Bytes::fromByteArray(name), utf8(ns.namespaceUri())));
            }
            for (const QXmlStreamAttribute& a : reader.attributes())
                data->attributes.Append(Attribute(utf8(a.qualifiedName()), utf8(a.value())));
            open.push_back({data, QByteArray()});
            break;
        }
        case QXmlStreamReader::EndElement: {
            std::shared_ptr<Element::Data> done = open.back().data;
            // An element with no character data gets empty text rather than null.
            done->text = Hyl::Bytes::fromByteArray(open.back().text.isNull() ? QByteArray("") : open.back().text);
            open.pop_back();
            // Closing the outermost element makes it the root.
            if (open.empty())
                root = done;
            else
                open.back().data->children.Append(Element(done));
            break;
        }
        case QXmlStreamReader::Characters:
            // Whitespace between child tags arrives here too, so the parent's Text includes
            // indentation.
            if (!open.empty())
                open.back().text += reader.text().toUtf8();
            break;
        default: break;
        }
    }

    // A depth failure is reported first, then a reader error. A document that yields no root is
    // refused last.
    if (failure.isEmpty() && reader.hasError())
        failure = reader.errorString();
    if (failure.isEmpty() && !root)
        failure = QStringLiteral("no root element");
    if (!failure.isEmpty()) {
        LOG_WARNING() << "XML document refused at line " << qint64(reader.lineNumber()) << ", column "
                      << qint64(reader.columnNumber()) << ": " << failure;
        return Element();
    }
    return Element(root);
}

} // namespace Xml
} // namespace Hyl
