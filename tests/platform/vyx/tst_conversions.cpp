/*
 * Checks the conversions between QString and the Hyl library's byte and SIP URI types. Text goes
 * to UTF-8 bytes and comes back unchanged, a null string stays null while an empty one does not,
 * bytes that point at outside memory are read only for their length, invalid UTF-8 becomes the
 * replacement character, and a parsed URI gives its address text without the display name or
 * header parameters.
 */
#include <Vyx/Utils/Conversions.h>

#include <QtTest>

class TestConversions : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("ascii") << QStringLiteral("alice@example.com");
        QTest::newRow("accents") << QStringLiteral("J\u00fcrgen M\u00fcller");
        QTest::newRow("cjk") << QStringLiteral("\u5f20\u4f1f");
        QTest::newRow("emoji (surrogate pair)") << QString::fromUtf8("\xf0\x9f\x98\x80 ok");
        QTest::newRow("empty") << QString(QLatin1String(""));
    }

    void roundTrip()
    {
        QFETCH(QString, text);
        // An empty string still gives non-null bytes, which is the "empty" row, unlike the null
        // string in nullStaysNull.
        const Hyl::Bytes bytes = QSTB(text);
        QVERIFY(!bytes.isNull());
        QCOMPARE(bytes.toByteArray(), text.toUtf8());
        const QString back = BTQS(bytes);
        QCOMPARE(back, text);
        QVERIFY(!back.isNull());
    }

    void nullStaysNull()
    {
        QVERIFY(QSTB(QString()).isNull());
        QVERIFY(BTQS(Hyl::Bytes()).isNull());
    }

    void bytesReferringToForeignMemory()
    {
        const char text[] = "caf\xc3\xa9 and more";
        Hyl::Bytes b;
        // Only the first five bytes count: c, a, f and the two UTF-8 bytes of é. The rest of the
        // buffer is ignored.
        b.Use(text, 5);
        QCOMPARE(BTQS(b), QStringLiteral("caf\u00e9"));
    }

    void invalidUtf8IsReplaced()
    {
        // The literal is split so that b is not read as part of the \xff escape, which would
        // otherwise take in the hex digit after it.
        const QString s = BTQS(Hyl::Bytes::fromByteArray(QByteArray("a\xff"
                                                                    "b")));
        QCOMPARE(s.size(), 3);
        QCOMPARE(s.at(0), QLatin1Char('a'));
        QCOMPARE(s.at(1), QChar(QChar::ReplacementCharacter));
    }

    void addressToText()
    {
        Hyl::Core::Refcounting::SmartPtr<Hyl::Sip::UriPtr> uri(Hyl::Sip::UriPtr::Parse(
            QSTB(QStringLiteral("\"J\u00fcrgen\" <sip:jurgen@example.de;transport=tcp>;tag=1"))));
        QVERIFY(uri);
        // The tag=1 header parameter and the quoted display name are left out of the text, and the
        // display name is read back separately.
        QCOMPARE(UTQS(uri), QStringLiteral("sip:jurgen@example.de;transport=tcp"));
        QCOMPARE(BTQS(uri->DisplayName()), QStringLiteral("J\u00fcrgen"));
        QVERIFY(UTQS(Hyl::Core::Refcounting::SmartPtr<Hyl::Sip::UriPtr>()).isEmpty());
        QVERIFY(UTQS(static_cast<const Hyl::Sip::UriPtr*>(nullptr)).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestConversions)
#include "tst_conversions.moc"
