/*
 * Checks Bytes, a buffer that either refers to memory it does not own (Use) or holds its own copy
 * (Copy), together with its conversions to and from QByteArray. The tests keep null and empty
 * apart and cover lengths for zero-terminated and embedded-zero data. They also cover comparison
 * with and without ASCII case, and check that copies of a referring buffer point at the same
 * memory.
 */
#include <Hyl/Bytes.h>

#include <QtTest>

using Hyl::Bytes;

class TestBytes : public QObject
{
    Q_OBJECT

private slots:
    void defaultIsNullAndEmpty()
    {
        Bytes b;
        QVERIFY(b.isNull());
        QVERIFY(b.isEmpty());
        QCOMPARE(b.Length(), 0);
        QCOMPARE(b.Ptr(), static_cast<const char*>(nullptr));
        QVERIFY(b.toByteArray().isNull());
    }

    void useRefersToCallerMemory()
    {
        char text[] = "hello world";
        Bytes b;
        // Without a length, Use measures up to the first zero byte, 11 here.
        b.Use(text);
        QCOMPARE(b.Length(), 11);
        QCOMPARE(b.Ptr(), static_cast<const char*>(text));
        // No copy: a change of the caller's memory shows through.
        text[0] = 'J';
        QCOMPARE(b.toByteArray(), QByteArray("Jello world"));

        Bytes part;
        part.Use(text, 5);
        QCOMPARE(part.Length(), 5);
        QCOMPARE(part.toByteArray(), QByteArray("Jello"));

        Bytes copy = part; // copies refer to the same memory
        QCOMPARE(copy.Ptr(), part.Ptr());
    }

    void useNullAndEmpty()
    {
        Bytes b;
        b.Use(nullptr);
        QVERIFY(b.isNull());
        QCOMPARE(b.Length(), 0);
        b.Use(nullptr, 7); // a length without memory stays null, not 7 bytes
        QVERIFY(b.isNull());
        QCOMPARE(b.Length(), 0);
        // An empty string is real memory, so the buffer is empty but not null.
        b.Use("");
        QVERIFY(!b.isNull());
        QVERIFY(b.isEmpty());
    }

    void copyOwnsItsData()
    {
        char text[] = "abc\0def";
        Bytes b;
        b.Copy(text, 7); // embedded zero kept
        QCOMPARE(b.Length(), 7);
        QVERIFY(b.Ptr() != text);
        text[0] = 'X';
        QCOMPARE(b.toByteArray(), QByteArray("abc\0def", 7));
        QCOMPARE(b.Ptr()[7], '\0'); // owned data is zero-terminated

        Bytes z;
        // A length of -1 copies up to the first zero; text now reads X, b, c, then zero, so three
        // bytes come over.
        z.Copy(text, -1);
        QCOMPARE(z.toByteArray(), QByteArray("Xbc"));

        Bytes e;
        e.Copy("whatever", 0);
        QVERIFY(!e.isNull());
        QVERIFY(e.isEmpty());

        Bytes n;
        n.Copy("x", 1);
        // Copying from null replaces the earlier owned byte and leaves a null buffer, not three
        // bytes.
        n.Copy(nullptr, 3);
        QVERIFY(n.isNull());
        QCOMPARE(n.Length(), 0);
    }

    void copySurvivesSourceAndAssignment()
    {
        Bytes kept;
        {
            Bytes b;
            b.Copy("temporary", 9);
            // The assignment must keep the owned data alive after b goes out of scope at the
            // closing brace.
            kept = b;
        }
        QCOMPARE(kept.toByteArray(), QByteArray("temporary"));
        // Switching an owning buffer to Use drops the owned data.
        kept.Use("other");
        QCOMPARE(kept.toByteArray(), QByteArray("other"));
    }

    void equality_data()
    {
        QTest::addColumn<QByteArray>("a");
        QTest::addColumn<QByteArray>("b");
        QTest::addColumn<bool>("equal");
        QTest::addColumn<bool>("equalIgnoringCase");
        QTest::newRow("same") << QByteArray("Alice") << QByteArray("Alice") << true << true;
        QTest::newRow("case") << QByteArray("Alice") << QByteArray("aLICE") << false << true;
        QTest::newRow("prefix") << QByteArray("Alice") << QByteArray("Alic") << false << false;
        QTest::newRow("different") << QByteArray("Alice") << QByteArray("Alicf") << false << false;
        QTest::newRow("digits and signs") << QByteArray("sip:1@X.org") << QByteArray("SIP:1@x.ORG") << false << true;
        // '@' and '`' (0x40, 0x60), like '[' and '{' (0x5B, 0x7B), differ by 0x20 as the two cases
        // of a letter do, but they are not letters, so case folding must keep them apart.
        QTest::newRow("@ is not `") << QByteArray("@") << QByteArray("`") << false << false;
        QTest::newRow("[ is not {") << QByteArray("[") << QByteArray("{") << false << false;
        // The second bytes, 0xA9 and 0x89, also differ by 0x20; only ASCII letters are folded.
        QTest::newRow("non-ascii untouched") << QByteArray("\xc3\xa9") << QByteArray("\xc3\x89") << false << false;
        QTest::newRow("embedded zero") << QByteArray("a\0b", 3) << QByteArray("a\0c", 3) << false << false;
        // A null and an empty buffer compare equal, since both have length 0.
        QTest::newRow("null and empty") << QByteArray() << QByteArray("") << true << true;
    }

    void equality()
    {
        QFETCH(QByteArray, a);
        QFETCH(QByteArray, b);
        QFETCH(bool, equal);
        QFETCH(bool, equalIgnoringCase);
        const Bytes x = Bytes::fromByteArray(a);
        const Bytes y = Bytes::fromByteArray(b);
        QCOMPARE(x == y, equal);
        // Both orders are checked so the result never depends on which side makes the call.
        QCOMPARE(y == x, equal);
        QCOMPARE(x != y, !equal);
        QCOMPARE(x.caseInsensitiveAsciiCompare(y), equalIgnoringCase);
        QCOMPARE(y.caseInsensitiveAsciiCompare(x), equalIgnoringCase);

        // A referring buffer compares the same as an owning one.
        Bytes used;
        used.Use(a.constData(), a.size());
        QCOMPARE(used == y, equal);
    }

    void byteArrayRoundTrip()
    {
        const QByteArray data("\x00\x01\xff payload", 11);
        const Bytes b = Bytes::fromByteArray(data);
        QCOMPARE(b.Length(), 11);
        QCOMPARE(b.toByteArray(), data);
        // A null QByteArray must give null Bytes and an empty one must give empty but not null
        // Bytes, so the two states survive the conversion.
        QVERIFY(Bytes::fromByteArray(QByteArray()).isNull());
        QVERIFY(!Bytes::fromByteArray(QByteArray("")).isNull());
    }
};

QTEST_GUILESS_MAIN(TestBytes)
#include "tst_bytes.moc"
