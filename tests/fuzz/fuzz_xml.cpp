// XML documents, in each encoding the parser is asked for.
#include "fuzz_support.h"

#include <Hyl/Xml/Xml.h>

void FuzzSupport::check(const uint8_t* data, size_t size)
{
    FuzzSupport::quietLog();
    const Hyl::Bytes document = Hyl::Bytes::fromByteArray(FuzzSupport::bytes(data, size));
    for (int encoding : {Hyl::Xml::Parser::Auto, Hyl::Xml::Parser::Utf8, Hyl::Xml::Parser::Latin1}) {
        // Parsing depends on nothing but the bytes and the encoding.
        const bool parsed = !Hyl::Xml::Parser::parse(document, encoding).isNull();
        QVERIFY(parsed == !Hyl::Xml::Parser::parse(document, encoding).isNull());
    }
}
