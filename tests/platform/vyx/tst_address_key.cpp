/*
 * Checks how Vyx::Backend::addressKey turns an address into the key used for comparing addresses.
 * It trims surrounding blanks, tabs and newlines and lowercases the whole text. It strips one
 * leading "sip:" in any case, but keeps other schemes, including "sips:", and keeps "sip:"
 * anywhere past the start. Input that is empty, blank or only the scheme yields an empty QString.
 * keyIsStable checks that applying addressKey to a key returns the same key.
 */
#include <Vyx/Backend/AddressKey.h>

#include <QtTest>

// The one key under which the service and the client compare addresses.
class TestAddressKey : public QObject
{
    Q_OBJECT

private slots:
    void keyOf_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("key");
        QTest::newRow("plain") << "bob@demo.tavo"
                               << "bob@demo.tavo";
        QTest::newRow("with sip:") << "sip:bob@demo.tavo"
                                   << "bob@demo.tavo";
        QTest::newRow("case and blanks") << "  SIP:Bob@Demo.Tavo \t"
                                         << "bob@demo.tavo";
        // Only one prefix is stripped, so the second "sip:" survives as part of the key.
        QTest::newRow("sip: only once") << "sip:sip:bob@demo.tavo"
                                        << "sip:bob@demo.tavo";
        QTest::newRow("other scheme kept") << "xmpp:bob@demo.tavo"
                                           << "xmpp:bob@demo.tavo";
        QTest::newRow("sips: kept") << "sips:bob@demo.tavo"
                                    << "sips:bob@demo.tavo";
        QTest::newRow("sip: in the middle kept") << "bob.sip:x@demo.tavo"
                                                 << "bob.sip:x@demo.tavo";
        QTest::newRow("scheme alone") << "sip:" << QString();
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("blank") << " \n " << QString();
        // Markup is neither removed nor escaped; it is only lowercased like the rest.
        QTest::newRow("markup") << "<b>Bob</b>@Demo"
                                << "<b>bob</b>@demo";
        const QString control = QStringLiteral("a") + QChar(1) + QStringLiteral("b@demo");
        QTest::newRow("control characters inside") << control << control;
        // 100000 characters still lose the prefix and are lowercased in full, so the key has no
        // length cap.
        QTest::newRow("very long") << QStringLiteral("SIP:") + QString(100000, QLatin1Char('A'))
                                   << QString(100000, QLatin1Char('a'));
    }

    void keyOf()
    {
        QFETCH(QString, address);
        QFETCH(QString, key);
        QCOMPARE(Vyx::Backend::addressKey(address), key);
    }

    // A key is its own key: comparing keys twice changes nothing.
    void keyIsStable()
    {
        // The inputs mix an uppercase scheme with surrounding blanks, so the second call must find
        // nothing left to strip, trim or lowercase.
        for (const QString& address : {QStringLiteral("SIP:Bob@Demo.Tavo"), QStringLiteral(" carol@demo.tavo ")}) {
            const QString key = Vyx::Backend::addressKey(address);
            QCOMPARE(Vyx::Backend::addressKey(key), key);
        }
    }
};

QTEST_GUILESS_MAIN(TestAddressKey)
#include "tst_address_key.moc"
