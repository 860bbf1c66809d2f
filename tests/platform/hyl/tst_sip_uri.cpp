/*
 * Tests how UriPtr::Parse reads sip, sips and tel addresses; it returns a new object or null. The
 * tests also cover the accessors, the renderings and the percent-decoding that go with it.
 * Well-formed rows check each field and both renderings, with and without the display name, and
 * check that the named rendering parses back to the same text. Malformed rows must give null plus
 * exactly one warning. Parsed objects start at reference count 0 and are held in SmartPtr handles,
 * which take the first reference and delete the object with the last.
 */
#include <Hyl/Core/Logging/ApacheLogger.h>
#include <Hyl/Core/Refcounting/SmartPtr.h>
#include <Hyl/Sip/Uri.h>

#include <QtTest>

#include "log_capture.h"

using Hyl::Bytes;
using Hyl::Sip::UriPtr;
using UriHandle = Hyl::Core::Refcounting::SmartPtr<UriPtr>;

namespace {

// Copies a C string into a fresh buffer for the short lookups below.
Bytes b(const char* text)
{
    Bytes x;
    x.Copy(text, -1);
    return x;
}

QByteArray ba(const Bytes& x)
{
    return x.toByteArray();
}

// A null buffer is shown as "<null>" so that tables can tell null from empty.
QByteArray shown(const Bytes& x)
{
    return x.isNull() ? QByteArray("<null>") : x.toByteArray();
}

// Renders URI parameters as name or name=value joined by '|', e.g. transport=tls followed by a
// flag lr gives "transport=tls|lr"; a null value marks a flag, and an empty list gives an empty
// array, matching QByteArray() in the rows.
QByteArray paramsText(const Hyl::Container::List<Hyl::Sip::Parameter>& list)
{
    QByteArrayList parts;
    for (const Hyl::Sip::Parameter& p : list)
        parts << (p.value.isNull() ? p.name.toByteArray() : p.name.toByteArray() + '=' + p.value.toByteArray());
    return parts.join('|');
}

} // namespace

class TestSipUri : public QObject
{
    Q_OBJECT

private slots:
    void wellFormed_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("scheme");
        QTest::addColumn<QByteArray>("displayName");
        QTest::addColumn<QByteArray>("user");
        QTest::addColumn<QByteArray>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QByteArray>("params");
        QTest::addColumn<QByteArray>("plain");    // toString(false)
        QTest::addColumn<QByteArray>("withName"); // toString(true)

        // port 0 stands for no port given; params holds only the parameters inside the address,
        // not those after a closing '>'.
        QTest::newRow("bare sip") << QByteArray("sip:alice@example.com") << QByteArray("sip") << QByteArray("<null>")
                                  << QByteArray("alice") << QByteArray("example.com") << 0 << QByteArray()
                                  << QByteArray("sip:alice@example.com") << QByteArray("sip:alice@example.com");
        // The scheme is lower-cased, while user and host keep their case.
        QTest::newRow("upper-case scheme")
            << QByteArray("SIP:Alice@Example.COM") << QByteArray("sip") << QByteArray("<null>") << QByteArray("Alice")
            << QByteArray("Example.COM") << 0 << QByteArray() << QByteArray("sip:Alice@Example.COM")
            << QByteArray("sip:Alice@Example.COM");
        QTest::newRow("sips with port and transport")
            << QByteArray("sips:bob@secure.example.com:5061;transport=tls") << QByteArray("sips")
            << QByteArray("<null>") << QByteArray("bob") << QByteArray("secure.example.com") << 5061
            << QByteArray("transport=tls") << QByteArray("sips:bob@secure.example.com:5061;transport=tls")
            << QByteArray("sips:bob@secure.example.com:5061;transport=tls");
        QTest::newRow("host only") << QByteArray("sip:registrar.example.com") << QByteArray("sip")
                                   << QByteArray("<null>") << QByteArray("<null>")
                                   << QByteArray("registrar.example.com") << 0 << QByteArray()
                                   << QByteArray("sip:registrar.example.com")
                                   << QByteArray("sip:registrar.example.com");
        QTest::newRow("quoted display name")
            << QByteArray("\"Alice Smith\" <sip:alice@example.com>") << QByteArray("sip") << QByteArray("Alice Smith")
            << QByteArray("alice") << QByteArray("example.com") << 0 << QByteArray()
            << QByteArray("sip:alice@example.com") << QByteArray("\"Alice Smith\" <sip:alice@example.com>");
        // An unquoted name is accepted but rendered quoted; the tag after '>' is kept in the named
        // form only.
        QTest::newRow("unquoted display name")
            << QByteArray("Bob Jones <sip:bob@example.org>;tag=a48s") << QByteArray("sip") << QByteArray("Bob Jones")
            << QByteArray("bob") << QByteArray("example.org") << 0 << QByteArray() << QByteArray("sip:bob@example.org")
            << QByteArray("\"Bob Jones\" <sip:bob@example.org>;tag=a48s");
        // The name is stored unescaped and escaped again when rendered.
        QTest::newRow("escaped quote in name")
            << QByteArray("\"The \\\"Boss\\\" \\\\ Co\" <sip:boss@example.com>") << QByteArray("sip")
            << QByteArray("The \"Boss\" \\ Co") << QByteArray("boss") << QByteArray("example.com") << 0 << QByteArray()
            << QByteArray("sip:boss@example.com") << QByteArray("\"The \\\"Boss\\\" \\\\ Co\" <sip:boss@example.com>");
        // An empty quoted name is dropped from the rendering, so the named and plain forms match.
        QTest::newRow("empty quoted name")
            << QByteArray("\"\" <sip:anon@example.com>") << QByteArray("sip") << QByteArray("") << QByteArray("anon")
            << QByteArray("example.com") << 0 << QByteArray() << QByteArray("sip:anon@example.com")
            << QByteArray("sip:anon@example.com");
        QTest::newRow("angle brackets only")
            << QByteArray("<sip:carol@example.net;transport=tcp>;tag=99") << QByteArray("sip") << QByteArray("<null>")
            << QByteArray("carol") << QByteArray("example.net") << 0 << QByteArray("transport=tcp")
            << QByteArray("sip:carol@example.net;transport=tcp")
            << QByteArray("<sip:carol@example.net;transport=tcp>;tag=99");
        // Multi-byte UTF-8 in the name passes through unchanged, in the field and in both
        // renderings.
        QTest::newRow("utf-8 display name")
            << QByteArray("\"J\xc3\xbcrgen M\xc3\xbcller\" <sip:jm@example.de>") << QByteArray("sip")
            << QByteArray("J\xc3\xbcrgen M\xc3\xbcller") << QByteArray("jm") << QByteArray("example.de") << 0
            << QByteArray() << QByteArray("sip:jm@example.de")
            << QByteArray("\"J\xc3\xbcrgen M\xc3\xbcller\" <sip:jm@example.de>");
        QTest::newRow("phone number user")
            << QByteArray("sip:+15551234567@gw.example.com;user=phone") << QByteArray("sip") << QByteArray("<null>")
            << QByteArray("+15551234567") << QByteArray("gw.example.com") << 0 << QByteArray("user=phone")
            << QByteArray("sip:+15551234567@gw.example.com;user=phone")
            << QByteArray("sip:+15551234567@gw.example.com;user=phone");
        // A ';' before '@' belongs to the user, so only user=phone after the host counts as a
        // parameter.
        QTest::newRow("phone context in user")
            << QByteArray("sip:5551234;phone-context=+1-212@example.com;user=phone") << QByteArray("sip")
            << QByteArray("<null>") << QByteArray("5551234;phone-context=+1-212") << QByteArray("example.com") << 0
            << QByteArray("user=phone") << QByteArray("sip:5551234;phone-context=+1-212@example.com;user=phone")
            << QByteArray("sip:5551234;phone-context=+1-212@example.com;user=phone");
        // The part after ':' in the user is not in Username, but it stays in both renderings.
        QTest::newRow("password") << QByteArray("sip:alice:secret@example.com;lr") << QByteArray("sip")
                                  << QByteArray("<null>") << QByteArray("alice") << QByteArray("example.com") << 0
                                  << QByteArray("lr") << QByteArray("sip:alice:secret@example.com;lr")
                                  << QByteArray("sip:alice:secret@example.com;lr");
        // An IPv4 host with a port and no user, so Username is null.
        QTest::newRow("ipv4 and port") << QByteArray("sip:192.0.2.10:5060") << QByteArray("sip") << QByteArray("<null>")
                                       << QByteArray("<null>") << QByteArray("192.0.2.10") << 5060 << QByteArray()
                                       << QByteArray("sip:192.0.2.10:5060") << QByteArray("sip:192.0.2.10:5060");
        // The IPv6 host keeps its brackets and the port comes after ']', so the colons inside stay
        // part of the host.
        QTest::newRow("ipv6 and port") << QByteArray("sip:alice@[2001:db8::10]:5070;maddr=[2001:db8::1]")
                                       << QByteArray("sip") << QByteArray("<null>") << QByteArray("alice")
                                       << QByteArray("[2001:db8::10]") << 5070 << QByteArray("maddr=[2001:db8::1]")
                                       << QByteArray("sip:alice@[2001:db8::10]:5070;maddr=[2001:db8::1]")
                                       << QByteArray("sip:alice@[2001:db8::10]:5070;maddr=[2001:db8::1]");
        // Headers after '?' are not parameters, and they keep their escapes in the rendering.
        QTest::newRow("headers") << QByteArray("sip:alice@example.com?subject=project%20x&priority=urgent")
                                 << QByteArray("sip") << QByteArray("<null>") << QByteArray("alice")
                                 << QByteArray("example.com") << 0 << QByteArray()
                                 << QByteArray("sip:alice@example.com?subject=project%20x&priority=urgent")
                                 << QByteArray("sip:alice@example.com?subject=project%20x&priority=urgent");
        // The user is kept escaped; decoding is left to UrlDecode.
        QTest::newRow("escaped user") << QByteArray("sip:j%40doe%20x@example.com") << QByteArray("sip")
                                      << QByteArray("<null>") << QByteArray("j%40doe%20x") << QByteArray("example.com")
                                      << 0 << QByteArray() << QByteArray("sip:j%40doe%20x@example.com")
                                      << QByteArray("sip:j%40doe%20x@example.com");
        // For tel the number is the Username and there is no host.
        QTest::newRow("tel global") << QByteArray("tel:+1-201-555-0123") << QByteArray("tel") << QByteArray("<null>")
                                    << QByteArray("+1-201-555-0123") << QByteArray("<null>") << 0 << QByteArray()
                                    << QByteArray("tel:+1-201-555-0123") << QByteArray("tel:+1-201-555-0123");
        QTest::newRow("tel local with context")
            << QByteArray("Desk <tel:7042;phone-context=example.com>") << QByteArray("tel") << QByteArray("Desk")
            << QByteArray("7042") << QByteArray("<null>") << 0 << QByteArray("phone-context=example.com")
            << QByteArray("tel:7042;phone-context=example.com")
            << QByteArray("\"Desk\" <tel:7042;phone-context=example.com>");
        // Blanks around and between the parts are dropped, and the rendering puts a single space
        // before '<'.
        QTest::newRow("blanks around") << QByteArray("  \"Al\"   <sip:al@example.com>  ") << QByteArray("sip")
                                       << QByteArray("Al") << QByteArray("al") << QByteArray("example.com") << 0
                                       << QByteArray() << QByteArray("sip:al@example.com")
                                       << QByteArray("\"Al\" <sip:al@example.com>");
    }

    void wellFormed()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, scheme);
        QFETCH(QByteArray, displayName);
        QFETCH(QByteArray, user);
        QFETCH(QByteArray, host);
        QFETCH(int, port);
        QFETCH(QByteArray, params);
        QFETCH(QByteArray, plain);
        QFETCH(QByteArray, withName);

        // Parse returns a new object at count 0; the handle takes the first reference and deletes
        // the object at the end.
        UriHandle uri(UriPtr::Parse(Bytes::fromByteArray(text)));
        QVERIFY(uri);
        QCOMPARE(ba(uri->Scheme()), scheme);
        QCOMPARE(shown(uri->DisplayName()), displayName);
        QCOMPARE(shown(uri->Username()), user);
        QCOMPARE(shown(uri->Host()), host);
        QCOMPARE(uri->Port(), port);
        QCOMPARE(paramsText(uri->Parameters()), params);
        QCOMPARE(ba(uri->toString(false)), plain);
        QCOMPARE(ba(uri->toString(true)), withName);

        // The rendered forms read back to the same address.
        UriHandle again(UriPtr::Parse(uri->toString(true)));
        QVERIFY(again);
        QCOMPARE(ba(again->toString(true)), withName);
        // An empty name vanishes from the rendering, so the reparsed object has a null name: the
        // "empty quoted name" row expects "<null>" here.
        QCOMPARE(shown(again->DisplayName()), displayName.isEmpty() ? QByteArray("<null>") : displayName);
    }

    void malformed_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty") << QByteArray("");
        QTest::newRow("blanks") << QByteArray("   ");
        QTest::newRow("no scheme") << QByteArray("alice@example.com");
        QTest::newRow("other scheme") << QByteArray("http://example.com/");
        QTest::newRow("mailto") << QByteArray("mailto:alice@example.com");
        QTest::newRow("scheme only") << QByteArray("sip:");
        QTest::newRow("no host") << QByteArray("sip:alice@");
        QTest::newRow("empty user") << QByteArray("sip:@example.com");
        QTest::newRow("blank in host") << QByteArray("sip:alice@exa mple.com");
        QTest::newRow("port letters") << QByteArray("sip:alice@example.com:abc");
        // Zero is refused here, as is 65536 below, even though both are all digits.
        QTest::newRow("port zero") << QByteArray("sip:alice@example.com:0");
        QTest::newRow("port too big") << QByteArray("sip:alice@example.com:65536");
        // Leading zeros are refused even though the value is 5060.
        QTest::newRow("port very long") << QByteArray("sip:alice@example.com:00000000005060");
        QTest::newRow("empty port") << QByteArray("sip:alice@example.com:");
        QTest::newRow("open ipv6") << QByteArray("sip:alice@[2001:db8::1");
        QTest::newRow("bad ipv6") << QByteArray("sip:alice@[zz]");
        QTest::newRow("bad escape") << QByteArray("sip:al%ZZice@example.com");
        QTest::newRow("short escape") << QByteArray("sip:alice%4@example.com");
        QTest::newRow("unclosed bracket") << QByteArray("<sip:alice@example.com");
        QTest::newRow("close without open") << QByteArray("sip:alice@example.com>");
        QTest::newRow("unterminated quote") << QByteArray("\"Alice <sip:alice@example.com>");
        QTest::newRow("quoted name, no address") << QByteArray("\"Alice\" sip:alice@example.com");
        QTest::newRow("text after bracket") << QByteArray("<sip:alice@example.com> junk");
        // Each ';' must start a named parameter.
        QTest::newRow("empty parameter") << QByteArray("sip:alice@example.com;;lr");
        QTest::newRow("parameter without name") << QByteArray("sip:alice@example.com;=x");
        QTest::newRow("header without value") << QByteArray("sip:alice@example.com?subject");
        QTest::newRow("control character") << QByteArray("sip:alice@exam\x01ple.com");
        // The explicit length keeps the zero byte and the text after it in the input.
        QTest::newRow("embedded zero") << QByteArray("sip:alice@example.com\0evil", 26);
        QTest::newRow("tel empty") << QByteArray("tel:");
        // Letters are refused in a tel number.
        QTest::newRow("tel letters") << QByteArray("tel:+1-800-FLOWERS");
        QTest::newRow("tel separators only") << QByteArray("tel:+--");
        QTest::newRow("display name without address") << QByteArray("Alice Smith");
        QTest::newRow("host starting with dot") << QByteArray("sip:alice@.example.com");
    }

    void malformed()
    {
        QFETCH(QByteArray, text);
        TestSupport::LogCapture log;
        UriPtr* uri = UriPtr::Parse(Bytes::fromByteArray(text));
        // Stopped straight after Parse so only its records are counted.
        log.stop();
        // The input text is printed when a row wrongly parses.
        QVERIFY2(!uri, text.constData());
        const auto warnings = log.atLevel(Hyl::Core::Logging::ApacheLogger::EWarning);
        // Each rejection writes exactly one warning, and its text starts with the same prefix.
        QCOMPARE(warnings.size(), 1);
        QVERIFY(warnings.first().message.startsWith(QLatin1String("Not a SIP address (")));
    }

    // A null buffer is refused: Parse returns null.
    void nullInput() { QVERIFY(!UriPtr::Parse(Bytes())); }

    void parameterLookup()
    {
        UriHandle uri(UriPtr::Parse(b("\"A\" <sip:a@example.com;Transport=UDP;lr;maddr=10.0.0.1>;tag=x1;expires=60")));
        QVERIFY(uri);
        // Parameter names match without regard to case, while the value keeps its case.
        QCOMPARE(ba(uri->getParameter(b("transport"))), QByteArray("UDP"));
        QVERIFY(uri->hasParameter(b("LR")));
        // A flag parameter gives an empty but non-null value and an absent one gives null, which
        // is how present and absent are told apart.
        QVERIFY(!uri->getParameter(b("lr")).isNull());
        QVERIFY(uri->getParameter(b("lr")).isEmpty());
        QVERIFY(uri->getParameter(b("tag")).isNull()); // outside the brackets: a header parameter
        QVERIFY(!uri->hasParameter(b("ttl")));
        // Parameters after '>' are looked up separately, also without regard to case.
        QCOMPARE(ba(uri->getHeaderParameter(b("TAG"))), QByteArray("x1"));
        QCOMPARE(ba(uri->getHeaderParameter(b("expires"))), QByteArray("60"));
        QCOMPARE(uri->HeaderParameters().Count(), 2);
        QVERIFY(!uri->isSecure());
        QVERIFY(!uri->isTel());
    }

    void headers()
    {
        UriHandle uri(UriPtr::Parse(b("sips:conf@example.com?subject=weekly%20sync&call-id=abc")));
        QVERIFY(uri);
        // The sips scheme makes the address secure.
        QVERIFY(uri->isSecure());
        QCOMPARE(uri->Headers().Count(), 2);
        QCOMPARE(ba(uri->Headers().at(0).name), QByteArray("subject"));
        // Header values stay escaped until UrlDecode turns %20 into a space.
        QCOMPARE(ba(Hyl::Sip::UrlDecode(uri->Headers().at(0).value)), QByteArray("weekly sync"));
        QCOMPARE(ba(uri->Headers().at(1).value), QByteArray("abc"));
    }

    void countedHandle()
    {
        UriPtr* raw = UriPtr::Parse(b("sip:a@b.example"));
        QVERIFY(raw);
        // Parse hands back the object at count 0, so the first handle owns it.
        QCOMPARE(raw->ReferenceCount(), 0);
        {
            UriHandle one(raw);
            QCOMPARE(raw->ReferenceCount(), 1);
            UriHandle two = one;
            QCOMPARE(raw->ReferenceCount(), 2);
            QCOMPARE(ba(two->Username()), QByteArray("a"));
        }
        // The last handle deleted the object; nothing to check on `raw` but
        // that a sanitizer or valgrind run stays quiet.
    }

    void urlDecode_data()
    {
        QTest::addColumn<QByteArray>("in");
        QTest::addColumn<QByteArray>("out");
        // Each %XX with two hex digits, upper or lower case, becomes one byte; anything else is
        // copied unchanged.
        QTest::newRow("plain") << QByteArray("alice") << QByteArray("alice");
        QTest::newRow("space and at") << QByteArray("john%20doe%40work") << QByteArray("john doe@work");
        QTest::newRow("lower-case hex") << QByteArray("%2b%2F") << QByteArray("+/");
        // '+' is not turned into a space.
        QTest::newRow("plus stays") << QByteArray("a+b") << QByteArray("a+b");
        QTest::newRow("utf-8") << QByteArray("J%C3%BCrgen") << QByteArray("J\xc3\xbcrgen");
        QTest::newRow("bad hex kept") << QByteArray("100%ZZ") << QByteArray("100%ZZ");
        QTest::newRow("trailing percent") << QByteArray("50%") << QByteArray("50%");
        QTest::newRow("one digit at end") << QByteArray("x%4") << QByteArray("x%4");
        // The first '%' is not followed by two hex digits, so it is kept, and %41 then decodes to
        // A.
        QTest::newRow("double percent") << QByteArray("%%41") << QByteArray("%A");
        // A decoded zero byte stays in the result, giving length 3.
        QTest::newRow("zero byte") << QByteArray("a%00b") << QByteArray("a\0b", 3);
        // %25 becomes '%' and the result is not decoded again, leaving %41.
        QTest::newRow("not twice") << QByteArray("%2541") << QByteArray("%41");
        QTest::newRow("empty") << QByteArray("") << QByteArray("");
    }

    void urlDecode()
    {
        QFETCH(QByteArray, in);
        QFETCH(QByteArray, out);
        const Bytes decoded = Hyl::Sip::UrlDecode(Bytes::fromByteArray(in));
        // For every row, the empty one included, the result is non-null.
        QVERIFY(!decoded.isNull());
        QCOMPARE(decoded.toByteArray(), out);
    }

    // A null input stays null.
    void urlDecodeNull() { QVERIFY(Hyl::Sip::UrlDecode(Bytes()).isNull()); }
};

QTEST_GUILESS_MAIN(TestSipUri)
#include "tst_sip_uri.moc"
