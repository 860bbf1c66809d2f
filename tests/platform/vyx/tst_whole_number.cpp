/*
 * Checks, row by row, how wholeNumber and wholeInt read a QVariant. wholeNumber returns whether
 * the value is a whole number and writes it to a qint64 out-parameter. wholeInt returns the same
 * value as an int, or a fallback when it cannot. reading_data pairs each input with the expected
 * flag, the expected out-value and the expected int. reading() checks all three against the same
 * row, first with the default fallback and then with an explicit one.
 */
#include <Vyx/Backend/WholeNumber.h>

#include <QtTest>
#include <limits>

// Whole numbers read from requests and documents: integers, and doubles
// without fraction as JSON carries them; everything else refused.
class TestWholeNumber : public QObject
{
    Q_OBJECT

private slots:
    void reading_data();
    void reading();
};

void TestWholeNumber::reading_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("whole");
    QTest::addColumn<qint64>("number");
    QTest::addColumn<int>("asInt"); // -1: the fallback
    QTest::newRow("int") << QVariant(7) << true << qint64(7) << 7;
    QTest::newRow("negative int") << QVariant(-3) << true << qint64(-3) << -3;
    QTest::newRow("unsigned") << QVariant(7u) << true << qint64(7) << 7;
    // 2^40 fits a qint64 but not an int, so wholeNumber succeeds while wholeInt falls back.
    QTest::newRow("64-bit") << QVariant(qint64(1) << 40) << true << (qint64(1) << 40) << -1;
    QTest::newRow("whole double") << QVariant(12.0) << true << qint64(12) << 12;
    QTest::newRow("negative whole double") << QVariant(-2.0) << true << qint64(-2) << -2;
    // Refused rows expect read to be 0, the value reading() puts there before the call.
    QTest::newRow("fraction") << QVariant(1.5) << false << qint64(0) << -1;
    QTest::newRow("NaN") << QVariant(std::numeric_limits<double>::quiet_NaN()) << false << qint64(0) << -1;
    QTest::newRow("infinity") << QVariant(std::numeric_limits<double>::infinity()) << false << qint64(0) << -1;
    QTest::newRow("beyond 64 bits") << QVariant(1.0e30) << false << qint64(0) << -1;
    // 3.0e9 is whole and within qint64 but above the int maximum of 2147483647, so only wholeInt
    // falls back here.
    QTest::newRow("beyond an int") << QVariant(3.0e9) << true << qint64(3000000000LL) << -1;
    QTest::newRow("text of a number") << QVariant(QStringLiteral("5")) << false << qint64(0) << -1;
    QTest::newRow("markup") << QVariant(QStringLiteral("<b>5</b>")) << false << qint64(0) << -1;
    QTest::newRow("bool") << QVariant(true) << false << qint64(0) << -1;
    QTest::newRow("list") << QVariant(QVariantList{5}) << false << qint64(0) << -1;
    QTest::newRow("map") << QVariant(QVariantMap{{QStringLiteral("n"), 5}}) << false << qint64(0) << -1;
    QTest::newRow("nothing") << QVariant() << false << qint64(0) << -1;
}

void TestWholeNumber::reading()
{
    QFETCH(QVariant, value);
    QFETCH(bool, whole);
    QFETCH(qint64, number);
    QFETCH(int, asInt);
    qint64 read = 0;
    QCOMPARE(Vyx::Backend::wholeNumber(value, &read), whole);
    QCOMPARE(read, number);
    QCOMPARE(Vyx::Backend::wholeInt(value), asInt);
    // With 99 passed, each row whose default result is the -1 fallback must give 99 instead, and
    // the other rows must keep their own number.
    QCOMPARE(Vyx::Backend::wholeInt(value, 99), asInt == -1 ? 99 : asInt);
}

QTEST_APPLESS_MAIN(TestWholeNumber)
#include "tst_whole_number.moc"
