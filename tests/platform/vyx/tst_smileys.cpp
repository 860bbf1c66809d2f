// The smiley set as the chat line's selector reads it: one row a smiley,
// its codes (the first one is what a choice inserts) and its image.

#include <Vyx/Models/Smileys.h>

#include <QAbstractItemModelTester>
#include <QtTest>

using Vyx::Models::SmileysPtr;

class TestSmileys : public QObject
{
    Q_OBJECT

private slots:
    void rows_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("codes");
        QTest::addColumn<QString>("image");
        QTest::newRow("smile") << 0 << QStringLiteral(":-) :)") << QStringLiteral("smiley_smile.png");
        QTest::newRow("sad") << 1 << QStringLiteral(":-( :(") << QStringLiteral("smiley_sad.png");
        QTest::newRow("wink") << 2 << QStringLiteral(";-) ;)") << QStringLiteral("smiley_wink.png");
        QTest::newRow("laugh") << 3 << QStringLiteral(":-D :D") << QStringLiteral("smiley_laugh.png");
    }
    void rows()
    {
        QFETCH(int, row);
        QFETCH(QString, codes);
        QFETCH(QString, image);
        SmileysPtr smileys;
        QAbstractItemModelTester tester(&smileys, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(smileys.rowCount(), 4);
        const QModelIndex index = smileys.index(row, 0);
        QCOMPARE(index.data(Qt::DisplayRole).toString(), codes);
        QCOMPARE(index.data(Qt::ToolTipRole).toString(), codes);
        const QString fileName = index.data(Qt::DecorationRole).toMap().value(QStringLiteral("fileName")).toString();
        QVERIFY2(fileName.startsWith(QLatin1String("qrc:/")) && fileName.endsWith(image), qPrintable(fileName));
        // The codes of the row are read back as this smiley in messages.
        for (const QString& code : codes.split(QLatin1Char(' ')))
            QCOMPARE(smileys.replaceUidsWithImgs(smileys.replaceSmileysWithUid(code), 16, 16).count(image), 1);
    }

    // Rows outside the set, and children, have no data.
    void outsideRows_data()
    {
        QTest::addColumn<int>("row");
        QTest::newRow("before") << -1;
        QTest::newRow("after") << 4;
        QTest::newRow("far") << 100000;
    }
    void outsideRows()
    {
        QFETCH(int, row);
        SmileysPtr smileys;
        QVERIFY(!smileys.index(row, 0).isValid());
        QVERIFY(!smileys.data(smileys.index(row, 0)).isValid());
        QCOMPARE(smileys.rowCount(smileys.index(0, 0)), 0);
    }
};

QTEST_GUILESS_MAIN(TestSmileys)
#include "tst_smileys.moc"
