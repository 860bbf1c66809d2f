/*
 * Runs Hyl::Xml::Parser over table-driven documents and compares each tree with the compact text
 * that dump builds from it. Well-formed rows must give a non-null root and no warning. Malformed
 * rows must give a null root and exactly one warning that starts with "XML document refused at
 * line ". The encoding column is passed straight to parse. Rows that use 0 leave the choice to the
 * document, while the rows named forced pass 1 or 2. Further tests check the MaxDepth limit,
 * attribute lookup with defaults, the sharing of data between Element copies, and the fallback for
 * an unknown encoding number.
 */
#include <Hyl/Core/Logging/ApacheLogger.h>
#include <Hyl/Xml/Xml.h>

#include <QtTest>

#include "log_capture.h"

using Hyl::Bytes;
using Hyl::Core::Logging::ApacheLogger;
using Hyl::Xml::Element;
using Hyl::Xml::Parser;

namespace {

// Builds a Bytes from a string literal for the name lookups in attributesAndCopies.
Bytes b(const char* text)
{
    Bytes x;
    x.Copy(text, -1);
    return x;
}

// A compact rendering of a tree: name[attr=value,...](children) with text in
// quotes when not blank.
QByteArray dump(const Element& e)
{
    // A null element renders as "<null>", which malformed compares against.
    if (e.isNull())
        return "<null>";
    QByteArray out = e.Name().toByteArray();
    // Attributes are listed in the order Attributes() gives them, so each expected string fixes
    // that order, for example signal[id=1,file=ring1.wav,name=Classic].
    if (!e.Attributes().isEmpty()) {
        QByteArrayList attrs;
        for (const Hyl::Xml::Attribute& a : e.Attributes())
            attrs << a.Name().toByteArray() + '=' + a.Value().toByteArray();
        out += '[' + attrs.join(',') + ']';
    }
    // Trimming drops whitespace-only text between tags, so the indentation in the ring signals row
    // adds nothing to the dump.
    const QByteArray text = e.Text().toByteArray().trimmed();
    if (!text.isEmpty())
        out += '"' + text + '"';
    // Children are joined by a space inside parentheses, after any text, for example a(b(c[k=v])
    // d"t").
    if (!e.Children().isEmpty()) {
        QByteArrayList children;
        for (const Element& c : e.Children())
            children << dump(c);
        out += '(' + children.join(' ') + ')';
    }
    return out;
}

} // namespace

class TestXml : public QObject
{
    Q_OBJECT

private slots:
    void wellFormed_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<int>("encoding");
        QTest::addColumn<QByteArray>("tree");

        // Encoding 0 lets the document decide. The declared Latin-1 row shows that a declaration
        // is honoured with this value.
        QTest::newRow("single element") << QByteArray("<a/>") << 0 << QByteArray("a");
        QTest::newRow("declaration and comment")
            << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- sounds -->\n<root x=\"1\"/>\n<!-- end -->")
            << 0 << QByteArray("root[x=1]");
        QTest::newRow("ring signals")
            << QByteArray("<ringsignals>\n"
                          "  <signal id=\"1\" file=\"ring1.wav\" name=\"Classic\"/>\n"
                          "  <signal id=\"2\" file=\"ring2.wav\" name=\"Bells\"/>\n"
                          "</ringsignals>")
            << 0
            << QByteArray(
                   "ringsignals(signal[id=1,file=ring1.wav,name=Classic] signal[id=2,file=ring2.wav,name=Bells])");
        // Entity references, the numeric reference and the CDATA section all merge into one text
        // run, "a & b <c> A<raw>", and the markup inside CDATA stays literal.
        QTest::newRow("text, entities and cdata") << QByteArray("<m>a &amp; b &lt;c&gt; &#x41;<![CDATA[<raw>]]></m>")
                                                  << 0 << QByteArray("m\"a & b <c> A<raw>\"");
        QTest::newRow("mixed nesting") << QByteArray("<a><b><c k='v'/></b><d>t</d></a>") << 0
                                       << QByteArray("a(b(c[k=v]) d\"t\")");
        // Prefixes stay part of the names, and the xmlns declaration shows up as an ordinary
        // attribute.
        QTest::newRow("namespaces keep prefixes") << QByteArray("<x:r xmlns:x=\"urn:a\"><x:i x:n=\"1\"/></x:r>") << 0
                                                  << QByteArray("x:r[xmlns:x=urn:a](x:i[x:n=1])");
        QTest::newRow("utf-8 text") << QByteArray("<n v=\"J\xc3\xbcrgen\"/>") << 0 << QByteArray("n[v=J\xc3\xbcrgen]");
        // The single byte 0xFC is read as Latin-1 because of the declaration, and Value() returns
        // it re-encoded as the two UTF-8 bytes C3 BC.
        QTest::newRow("latin-1 declared")
            << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><n v=\"J\xfcrgen\"/>") << 0
            << QByteArray("n[v=J\xc3\xbcrgen]");
        // With no declaration, encoding 2 makes the same single byte read as Latin-1, while
        // encoding 1 in the next row reads bytes as UTF-8.
        QTest::newRow("latin-1 forced") << QByteArray("<n v=\"J\xfcrgen\"/>") << 2 << QByteArray("n[v=J\xc3\xbcrgen]");
        QTest::newRow("utf-8 forced") << QByteArray("<n v=\"\xc3\xa9\"/>") << 1 << QByteArray("n[v=\xc3\xa9]");
        // The UTF-8 byte-order mark is skipped instead of being taken as text before the root.
        QTest::newRow("byte-order mark") << QByteArray("\xef\xbb\xbf<a/>") << 0 << QByteArray("a");
        QTest::newRow("attribute entities")
            << QByteArray("<a t=\"&quot;q&quot; &amp; &apos;\"/>") << 0 << QByteArray("a[t=\"q\" & ']");
    }

    void wellFormed()
    {
        QFETCH(QByteArray, document);
        QFETCH(int, encoding);
        QFETCH(QByteArray, tree);
        TestSupport::LogCapture log;
        const Element root = Parser::parse(Bytes::fromByteArray(document), encoding);
        QVERIFY(!root.isNull());
        QCOMPARE(dump(root), tree);
        QVERIFY(log.atLevel(ApacheLogger::EWarning).isEmpty());
    }

    void malformed_data()
    {
        QTest::addColumn<QByteArray>("document");
        // Empty, blank, text-only and comment-only documents have no root element, so they are
        // refused rather than giving an empty tree.
        QTest::newRow("empty") << QByteArray("");
        QTest::newRow("blank") << QByteArray("   \n ");
        QTest::newRow("text only") << QByteArray("hello");
        QTest::newRow("comment only") << QByteArray("<!-- nothing -->");
        QTest::newRow("unclosed") << QByteArray("<a><b></b>");
        QTest::newRow("mismatched") << QByteArray("<a></b>");
        QTest::newRow("two roots") << QByteArray("<a/><b/>");
        QTest::newRow("bad attribute") << QByteArray("<a x=1/>");
        QTest::newRow("duplicate attribute") << QByteArray("<a x=\"1\" x=\"2\"/>");
        QTest::newRow("undefined entity") << QByteArray("<a>&nope;</a>");
        QTest::newRow("truncated") << QByteArray("<a><b x=\"");
        // The explicit length 4 keeps the leading NUL, where the C-string constructor would stop
        // before it.
        QTest::newRow("binary") << QByteArray("\x00\x01\x02\xff", 4);
        QTest::newRow("invalid utf-8") << QByteArray("<a v=\"\xff\xfe\"/>");
        // replace turns each run of three spaces into "<a>" and each run of four into "</a>",
        // giving 300 nested levels. The test expects this depth to be refused, while
        // deepButAllowed accepts exactly MaxDepth levels.
        QTest::newRow("too deep") << QByteArray(300 * 3, ' ').replace("   ", "<a>")
                                         + QByteArray(300 * 4, ' ').replace("    ", "</a>");
        // Five entity levels, each naming the one before ten times, so &f; would stand for 100000
        // copies of a's text. The document must be refused rather than expanded.
        QTest::newRow("entity bomb") << QByteArray(
            "<?xml version=\"1.0\"?><!DOCTYPE l [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">"
            "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
            "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\"><!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">"
            "<!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">]><l>&f;</l>");
    }

    void malformed()
    {
        QFETCH(QByteArray, document);
        TestSupport::LogCapture log;
        const Element root = Parser::parse(Bytes::fromByteArray(document), 0);
        QVERIFY(root.isNull());
        QCOMPARE(dump(root), QByteArray("<null>"));
        const auto warnings = log.atLevel(ApacheLogger::EWarning);
        // Exactly one warning per refused document, whatever the number of faults it holds.
        QCOMPARE(warnings.size(), 1);
        QVERIFY(warnings.first().message.startsWith(QLatin1String("XML document refused at line ")));
    }

    void nullDocument()
    {
        TestSupport::LogCapture log;
        // A default-constructed Bytes is refused like a malformed document, with the same single
        // warning.
        QVERIFY(Parser::parse(Bytes(), 0).isNull());
        QCOMPARE(log.atLevel(ApacheLogger::EWarning).size(), 1);
    }

    void deepButAllowed()
    {
        QByteArray doc;
        for (int i = 0; i < Parser::MaxDepth; ++i)
            doc += "<a>";
        for (int i = 0; i < Parser::MaxDepth; ++i)
            doc += "</a>";
        Element e = Parser::parse(Bytes::fromByteArray(doc), 0);
        int depth = 0;
        // Follows the first child at each step, and value(0) gives a null element once the
        // innermost a has no children, which ends the count.
        while (!e.isNull()) {
            ++depth;
            e = e.Children().value(0);
        }
        QCOMPARE(depth, Parser::MaxDepth);
    }

    void attributesAndCopies()
    {
        const Element root = Parser::parse(b("<s><sig id=\"7\" file=\"\"/></s>"), 0);
        QVERIFY(!root.isNull());
        const Element sig = root.Children().at(0);
        QVERIFY(sig.hasAttribute(b("id")));
        QCOMPARE(sig.getAttribute(b("id"), Bytes()).Value().toByteArray(), QByteArray("7"));
        // A present but empty attribute is empty, not the default.
        const Hyl::Xml::Attribute file = sig.getAttribute(b("file"), b("fallback"));
        QVERIFY(!file.Value().isNull());
        QVERIFY(file.Value().isEmpty());
        // An absent attribute gives the default, here the empty buffer.
        const Hyl::Xml::Attribute none = sig.getAttribute(b("name"), Bytes());
        QVERIFY(none.Value().isNull());
        // The returned attribute still carries the name that was asked for, even when its value is
        // the default.
        QCOMPARE(none.Name().toByteArray(), QByteArray("name"));
        QVERIFY(!sig.hasAttribute(b("name")));
        // Copies and assignments share the same data and outlive the root.
        Element kept;
        {
            Element copy = root;
            kept = copy.firstChild(b("sig"));
        }
        QCOMPARE(kept.getAttribute(b("id"), Bytes()).Value().toByteArray(), QByteArray("7"));
        QVERIFY(root.firstChild(b("missing")).isNull());
        // A null element answers every question with nothing.
        const Element nothing;
        QVERIFY(nothing.Name().isNull());
        QVERIFY(nothing.Children().isEmpty());
        // A null element returns the supplied default "d" rather than a null value.
        QCOMPARE(nothing.getAttribute(b("x"), b("d")).Value().toByteArray(), QByteArray("d"));
    }

    void unknownEncodingFallsBack()
    {
        TestSupport::LogCapture log;
        // 99 is not a known encoding, yet parse still builds the tree and logs one warning.
        const Element root = Parser::parse(b("<a/>"), 99);
        QVERIFY(!root.isNull());
        QCOMPARE(log.atLevel(ApacheLogger::EWarning).size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestXml)
#include "tst_xml.moc"
