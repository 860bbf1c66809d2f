/*
 * Checks the Blowfish wrapper against fixed vectors for the raw block function, then checks the
 * padded and chained modes built on it. It also covers bad keys, bad modes, bad ciphertext and use
 * before Initialize. Each test makes its own Blowfish and calls Initialize with a key and a mode
 * before any Encrypt or Decrypt. Failures are expected to come back as null Bytes with an error in
 * the log, which LogCapture collects while it is in scope. The hex helper turns hex text from the
 * data tables into Bytes.
 */
#include <Hyl/Bytes.h>
#include <Hyl/Core/Logging/ApacheLogger.h>
#include <Hyl/Crypto/Blowfish.h>

#include <QtTest>

#include "log_capture.h"

using Hyl::Bytes;
using Hyl::Core::Logging::ApacheLogger;
using Hyl::Crypto::Blowfish;

namespace {

Bytes hex(const char* text)
{
    // QByteArray::fromHex skips characters that are not hex digits, so a bad character in a table
    // would shorten the bytes instead of failing; the tables hold only digit strings.
    return Bytes::fromByteArray(QByteArray::fromHex(text));
}

} // namespace

class TestBlowfish : public QObject
{
    Q_OBJECT

private slots:
    // Eric Young's published ECB vectors for Blowfish (key, plain, cipher).
    void ecbVectors_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<QByteArray>("cipher");
        // Each row is key, plaintext and expected ciphertext as 16 upper-case hex digits, one
        // 8-byte block each. They stay as text so they can be compared directly with the
        // upper-cased hex of the result.
        static const char* const rows[][3] = {
            {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
            {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
            {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
            {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
            {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
            {"1111111111111111", "0123456789ABCDEF", "7D0CC630AFDA1EC7"},
            {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
            {"7CA110454A1A6E57", "01A1D6D039776742", "59C68245EB05282B"},
            {"0131D9619DC1376E", "5CD54CA83DEF57DA", "B1B8CC0B250F09A0"},
            {"07A1133E4A0B2686", "0248D43806F67172", "1730E5778BEA1DA4"},
            {"3849674C2602319E", "51454B582DDF440A", "A25E7856CF2651EB"},
            {"04B915BA43FEB5B6", "42FD443059577FA2", "353882B109CE8F1A"},
            {"0113B970FD34F2CE", "059B5E0851CF143A", "48F4D0884C379918"},
            {"0170F175468FB5E6", "0756D8E0774761D2", "432193B78951FC98"},
            {"43297FAD38E373FE", "762514B829BF486A", "13F04154D69D1AE5"},
            {"07A7137045DA2A16", "3BDD119049372802", "2EEDDA93FFD39C79"},
            {"04689104C2FD3B2F", "26955F6835AF609A", "D887E0393C2DA6E3"},
            {"37D06BB516CB7546", "164D5E404F275232", "5F99D04F5B163969"},
            {"1F08260D1AC2465E", "6B056E18759F5CCA", "4A057A3B24D3977B"},
            {"584023641ABA6176", "004BD6EF09176062", "452031C1E4FADA8E"},
            {"025816164629B007", "480D39006EE762F2", "7555AE39F59B87BD"},
            {"49793EBC79B3258F", "437540C8698F3CFA", "53C55F9CB49FC019"},
            {"4FB05E1515AB73A7", "072D43A077075292", "7A8E7BFA937E89A3"},
            {"49E95D6D4CA229BF", "02FE55778117F12A", "CF9C5D7A4986ADB5"},
            {"018310DC409B26D6", "1D9D5C5018F728C2", "D1ABB290658BC778"},
            {"1C587F1C13924FEF", "305532286D6F295A", "55CB3774D13EF201"},
            {"0101010101010101", "0123456789ABCDEF", "FA34EC4847B268B2"},
            {"1F1F1F1F0E0E0E0E", "0123456789ABCDEF", "A790795108EA3CAE"},
            {"E0FEE0FEF1FEF1FE", "0123456789ABCDEF", "C39E072D9FAC631D"},
            {"0000000000000000", "FFFFFFFFFFFFFFFF", "014933E0CDAFF6E4"},
            {"FFFFFFFFFFFFFFFF", "0000000000000000", "F21E9A77B71C49BC"},
            {"0123456789ABCDEF", "0000000000000000", "245946885754369A"},
            {"FEDCBA9876543210", "FFFFFFFFFFFFFFFF", "6B5C5A9C5D9E0A5A"},
        };
        int n = 0;
        for (const auto& row : rows) {
            // The running number keeps row names distinct, since several keys appear in more than
            // one row.
            QTest::addRow("%d key %s", ++n, row[0]) << QByteArray(row[0]) << QByteArray(row[1]) << QByteArray(row[2]);
        }
    }

    void ecbVectors()
    {
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, plain);
        QFETCH(QByteArray, cipher);
        Blowfish bf;
        // With EcbRaw the output must be exactly the 8-byte block, because it is compared whole
        // with the vector and nothing is stripped first.
        QVERIFY(bf.Initialize(hex(key.constData()), Blowfish::EcbRaw));
        // toHex gives lower-case digits, so the result is upper-cased to match the table;
        // decrypting the vector back checks the inverse with the same key.
        QCOMPARE(bf.Encrypt(hex(plain.constData())).toByteArray().toHex().toUpper(), cipher);
        QCOMPARE(bf.Decrypt(hex(cipher.constData())).toByteArray().toHex().toUpper(), plain);
    }

    // Eric Young's variable key length vectors: the key is the first n bytes
    // of a fixed 24-byte string.
    void variableKeyLength_data()
    {
        QTest::addColumn<int>("keyLength");
        QTest::addColumn<QByteArray>("cipher");
        static const char* const ciphers[] = {
            "F9AD597C49DB005E", "E91D21C1D961A6D6", "E9C2B70A1BC65CF3", "BE1E639408640F05", "B39E44481BDB1E6E",
            "9457AA83B1928C0D", "8BB77032F960629D", "E87A244E2CC85E82", "15750E7A4F4EC577", "122BA70B3AB64AE0",
            "3A833C9AFFC537F6", "9409DA87A90F6BF2", "884F80625060B8B4", "1F85031C19E11968", "79D9373A714CA34F",
            "93142887EE3BE15C", "03429E838CE2D14B", "A4299E27469FF67B", "AFD5AED1C1BC96A8", "10851C0E3858DA9F",
            "E6F51ED79B9DB21F", "64A6E14AFD36B46F", "80C7D7D45A5479AD", "05044B62FA52D080",
        };
        // Row i carries key length i + 1, so ciphers[0] belongs to a 1-byte key and ciphers[23] to
        // all 24 bytes.
        for (int i = 0; i < 24; ++i)
            QTest::newRow(qPrintable(QStringLiteral("%1 bytes").arg(i + 1))) << (i + 1) << QByteArray(ciphers[i]);
    }

    void variableKeyLength()
    {
        QFETCH(int, keyLength);
        QFETCH(QByteArray, cipher);
        const QByteArray fullKey = QByteArray::fromHex("F0E1D2C3B4A5968778695A4B3C2D1E0F0011223344556677");
        Blowfish bf;
        // left(keyLength) takes a prefix, e.g. keyLength 3 gives the first three bytes of fullKey;
        // every row encrypts the same plaintext, so only the key length varies.
        QVERIFY(bf.Initialize(Bytes::fromByteArray(fullKey.left(keyLength)), Blowfish::EcbRaw));
        QCOMPARE(bf.Encrypt(hex("FEDCBA9876543210")).toByteArray().toHex().toUpper(), cipher);
    }

    void roundTrip_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QByteArray>("plain");
        // Modes are stored as int to match the int column that roundTrip fetches and passes to
        // Initialize, and the row names carry the mode's number.
        for (int mode : {int(Blowfish::EcbPadded), int(Blowfish::CbcPadded)}) {
            const QString m = QString::number(mode);
            QTest::newRow(qPrintable(m + " empty")) << mode << QByteArray("");
            QTest::newRow(qPrintable(m + " one byte")) << mode << QByteArray("x");
            QTest::newRow(qPrintable(m + " seven")) << mode << QByteArray("1234567");
            QTest::newRow(qPrintable(m + " one block")) << mode << QByteArray("12345678");
            QTest::newRow(qPrintable(m + " nine")) << mode << QByteArray("123456789");
            // The length 5 is passed so the leading zero byte is kept and does not end the data.
            QTest::newRow(qPrintable(m + " binary")) << mode << QByteArray("\x00\x08\x08\x08\xff", 5);
            QByteArray big;
            // char(i * 31) wraps modulo 256, and because 31 is odd it runs through all 256 byte
            // values every 256 bytes, e.g. i = 9 gives 279, stored as 23. 100000 bytes is exactly
            // 12500 blocks.
            for (int i = 0; i < 100000; ++i)
                big.append(char(i * 31));
            QTest::newRow(qPrintable(m + " large")) << mode << big;
        }
    }

    void roundTrip()
    {
        QFETCH(int, mode);
        QFETCH(QByteArray, plain);
        Blowfish bf;
        // 56 bytes is the longest key used anywhere here; badKeysAndModes shows 57 refused.
        QVERIFY(bf.Initialize(Bytes::fromByteArray(QByteArray(56, 'k')), mode));
        QVERIFY(bf.isInitialized());
        const Bytes c = bf.Encrypt(Bytes::fromByteArray(plain));
        QVERIFY(!c.isNull());
        // Every padded output is a whole number of 8-byte blocks, even for empty input.
        QCOMPARE(c.Length() % 8, 0);
        // The expected length rounds the input down to whole blocks and adds one block, plus an
        // 8-byte IV in the chained mode. Traced: empty gives 8 in ECB and 16 in CBC; 7 bytes give
        // 0 * 8 + 8 = 8; 8 bytes give 16; 9 bytes in CBC give 8 + 16 = 24.
        const int overhead = mode == Blowfish::CbcPadded ? 16 : 8;
        QCOMPARE(c.Length(), (plain.size() / 8) * 8 + overhead);
        const Bytes back = bf.Decrypt(c);
        QVERIFY(!back.isNull());
        QCOMPARE(back.toByteArray(), plain);
    }

    // The chained mode, checked against chaining built by hand on the verified
    // block function: C0 = IV, Ci = E(Pi xor Ci-1), with PKCS#7 padding.
    void cbcLayout()
    {
        const Bytes key = hex("0123456789ABCDEFF0E1D2C3B4A59687");
        Blowfish block;
        QVERIFY(block.Initialize(key, Blowfish::EcbRaw));
        const QByteArray iv = QByteArray::fromHex("FEDCBA9876543210");
        // The plaintext is 28 bytes, so four bytes of value 4 bring it to 32, four blocks; chained
        // then holds the IV and four cipher blocks, 40 bytes.
        const QByteArray plain("7654321 Now is the time for ");
        QByteArray padded = plain;
        padded.append(QByteArray(4, '\x04'));
        QByteArray chained = iv;
        QByteArray previous = iv;
        for (int i = 0; i < padded.size(); i += 8) {
            QByteArray x = padded.mid(i, 8);
            for (int j = 0; j < 8; ++j)
                x[j] = char(x[j] ^ previous[j]);
            // Encrypting one block with the EcbRaw instance is the block function E that
            // ecbVectors already checked.
            previous = block.Encrypt(Bytes::fromByteArray(x)).toByteArray();
            QCOMPARE(previous.size(), 8);
            chained += previous;
        }
        Blowfish cbc;
        QVERIFY(cbc.Initialize(key, Blowfish::CbcPadded));
        // Decrypting in CbcPadded must read the first 8 bytes as the IV and remove the padding to
        // return exactly the 28 original bytes.
        QCOMPARE(cbc.Decrypt(Bytes::fromByteArray(chained)).toByteArray(), plain);
        // The first three blocks agree with the published chained vector
        // (which is zero-padded, so its last block differs from ours).
        QCOMPARE(chained.mid(8, 24).toHex().toUpper(), QByteArray("6B77B4D63006DEE605B156E27403979358DEB9E7154616D9"));
    }

    void cbcUsesFreshIv()
    {
        Blowfish bf;
        QVERIFY(bf.Initialize(Bytes::fromByteArray("configuration key"), 2));
        const Bytes p = Bytes::fromByteArray("same text");
        const Bytes a = bf.Encrypt(p);
        const Bytes b = bf.Encrypt(p);
        // The two ciphertexts of the same text differ, so each Encrypt starts from a new IV, yet
        // both still decrypt.
        QVERIFY(a != b);
        QCOMPARE(bf.Decrypt(a).toByteArray(), QByteArray("same text"));
        QCOMPARE(bf.Decrypt(b).toByteArray(), QByteArray("same text"));
    }

    void badKeysAndModes_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<int>("mode");
        // The rows sit just outside accepted ranges: keys from 1 byte (variableKeyLength) to 56
        // (roundTrip) and the modes 0 to 2 used in badCipherText, so empty, 57, -1 and 3 must all
        // be refused.
        QTest::newRow("empty key") << QByteArray("") << 2;
        QTest::newRow("null key") << QByteArray() << 2;
        QTest::newRow("57-byte key") << QByteArray(57, 'k') << 2;
        QTest::newRow("mode -1") << QByteArray("key") << -1;
        QTest::newRow("mode 3") << QByteArray("key") << 3;
    }

    void badKeysAndModes()
    {
        QFETCH(QByteArray, key);
        QFETCH(int, mode);
        TestSupport::LogCapture log;
        Blowfish bf;
        QVERIFY(!bf.Initialize(Bytes::fromByteArray(key), mode));
        QVERIFY(!bf.isInitialized());
        // Exactly one error is logged for each refused Initialize.
        QCOMPARE(log.atLeast(ApacheLogger::EError).size(), 1);
        // A failed Initialize also drops an earlier good key.
        Blowfish again;
        QVERIFY(again.Initialize(Bytes::fromByteArray("good"), 2));
        // Refusal on an instance that already holds a good key must clear it, so the following
        // Encrypt returns null rather than using the old key.
        QVERIFY(!again.Initialize(Bytes::fromByteArray(key), mode));
        QVERIFY(!again.isInitialized());
        QVERIFY(again.Encrypt(Bytes::fromByteArray("x")).isNull());
    }

    void notInitialised()
    {
        TestSupport::LogCapture log;
        Blowfish bf;
        QVERIFY(!bf.isInitialized());
        QVERIFY(bf.Encrypt(Bytes::fromByteArray("plain")).isNull());
        QVERIFY(bf.Decrypt(Bytes::fromByteArray("12345678")).isNull());
        // Each refused call logs one error, two in all, and the first names the missing
        // Initialize.
        QCOMPARE(log.atLeast(ApacheLogger::EError).size(), 2);
        QVERIFY(log.atLeast(ApacheLogger::EError).at(0).message.contains(QLatin1String("before Initialize")));
    }

    void badCipherText_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QByteArray>("cipher");
        // The rows cover lengths that are not whole blocks (7, 9, 23), inputs with no block at
        // all, an 8-byte input that the chained mode can only read as its IV, and three
        // well-formed blocks that fail the padding check.
        QTest::newRow("raw: not whole blocks") << 0 << QByteArray("1234567");
        QTest::newRow("ecb: not whole blocks") << 1 << QByteArray("123456789");
        QTest::newRow("ecb: empty") << 1 << QByteArray("");
        QTest::newRow("ecb: null") << 1 << QByteArray();
        QTest::newRow("cbc: not whole blocks") << 2 << QByteArray(23, 'x');
        QTest::newRow("cbc: only an iv") << 2 << QByteArray(8, 'x');
        QTest::newRow("cbc: empty") << 2 << QByteArray("");
        QTest::newRow("cbc: garbage blocks")
            << 2 << QByteArray::fromHex("00112233445566778899AABBCCDDEEFF0011223344556677");
    }

    void badCipherText()
    {
        QFETCH(int, mode);
        QFETCH(QByteArray, cipher);
        Blowfish bf;
        // Initialize runs before LogCapture starts, so only errors from Decrypt are counted.
        QVERIFY(bf.Initialize(Bytes::fromByteArray("a key of some length"), mode));
        TestSupport::LogCapture log;
        const Bytes out = bf.Decrypt(Bytes::fromByteArray(cipher));
        // Garbage may, with a chance of 1 in 256, end in a valid pad byte; the
        // fixed row above was checked not to.
        QVERIFY(out.isNull());
        QCOMPARE(log.atLeast(ApacheLogger::EError).size(), 1);
    }

    void wrongKeyIsDetected()
    {
        Blowfish a;
        Blowfish b;
        QVERIFY(a.Initialize(Bytes::fromByteArray("first key"), 2));
        QVERIFY(b.Initialize(Bytes::fromByteArray("second key"), 2));
        const Bytes c = a.Encrypt(Bytes::fromByteArray("<configuration/>"));
        // detected counts refusals; the bound of 48 out of 64 lets up to 16 wrong-key results
        // through, provided none of them equals the original text.
        int detected = 0;
        TestSupport::LogCapture log;
        // A wrong key yields valid-looking padding now and then; over many
        // tries it must nearly always be refused and must never crash.
        for (int i = 0; i < 64; ++i) {
            // Each round encrypts afresh, so each wrong-key try meets a new IV and a new chance of
            // valid-looking padding.
            const Bytes c2 = a.Encrypt(Bytes::fromByteArray("<configuration/>"));
            const Bytes out = b.Decrypt(c2);
            if (out.isNull())
                ++detected;
            else
                QVERIFY(out.toByteArray() != QByteArray("<configuration/>"));
        }
        QVERIFY(detected >= 48);
        // The first ciphertext still opens under the right key, so the refusals came from the key
        // and not from the data.
        QCOMPARE(a.Decrypt(c).toByteArray(), QByteArray("<configuration/>"));
    }

    void copiesShareTheKey()
    {
        Blowfish a;
        QVERIFY(a.Initialize(Bytes::fromByteArray("shared"), 2));
        // The copy is made after Initialize and must come out initialised and able to decrypt what
        // a encrypts.
        const Blowfish b = a;
        QVERIFY(b.isInitialized());
        QCOMPARE(b.Decrypt(a.Encrypt(Bytes::fromByteArray("text"))).toByteArray(), QByteArray("text"));
    }
};

QTEST_GUILESS_MAIN(TestBlowfish)
#include "tst_blowfish.moc"
