// The previews' image provider: ids that come from documents built on the
// names and numbers of this desktop's windows and applications, read with
// care (malformed ones give empty images), and scaling requests of every size.

#include "libqml/items/scrape_preview_provider.h"

#include <BrevClient/ApplicationIcons.h>
#include <BrevClient/ScreenCapture.h>
#include <Vyx/Webcollab/WebcollabBase.h>

#include <QtTest>

using QML::ScrapePreviewProvider;

// Each slot ending in _data fills a table; QTest then runs the slot of the same name once per
// newRow, and QFETCH reads that row's columns.
class TestScrapePreviewProvider : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives an id, whether it parses, and the kind and number expected; kind and number
    // are compared only for rows that parse.
    void parsesIds_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<quint64>("number");

        QTest::newRow("empty") << QString() << false << QString() << quint64(0);
        QTest::newRow("kind only") << QStringLiteral("windows") << false << QString() << quint64(0);
        // Zero is refused for windows and applications, yet displays/0 parses (a later row), so
        // the zero check depends on the kind.
        QTest::newRow("window 0") << QStringLiteral("windows/0") << false << QString() << quint64(0);
        QTest::newRow("application 0") << QStringLiteral("applications/0") << false << QString() << quint64(0);
        QTest::newRow("negative") << QStringLiteral("windows/-1") << false << QString() << quint64(0);
        // A sign, a blank, letters, a hexadecimal prefix, non-ASCII digits and control characters
        // are all refused: only plain digits make a number.
        QTest::newRow("plus sign") << QStringLiteral("windows/+1") << false << QString() << quint64(0);
        QTest::newRow("blank around") << QStringLiteral("windows/ 1") << false << QString() << quint64(0);
        QTest::newRow("letters") << QStringLiteral("windows/x") << false << QString() << quint64(0);
        QTest::newRow("hexadecimal") << QStringLiteral("windows/0x10") << false << QString() << quint64(0);
        // One past the largest quint64 is refused, while the row for the largest value parses, so
        // the whole unsigned 64-bit range is accepted without wrapping.
        QTest::newRow("beyond 64 bits") << QStringLiteral("windows/18446744073709551616") << false << QString()
                                        << quint64(0);
        QTest::newRow("Arabic-Indic digits")
            << QStringLiteral("windows/\u0661\u0662") << false << QString() << quint64(0);
        QTest::newRow("largest 64 bits") << QStringLiteral("windows/18446744073709551615") << true
                                         << QStringLiteral("windows") << quint64(18446744073709551615ULL);
        QTest::newRow("display 0") << QStringLiteral("displays/0") << true << QStringLiteral("displays") << quint64(0);
        // Only the first two slash-separated parts count; anything after the number is ignored.
        QTest::newRow("extra parts ignored")
            << QStringLiteral("appicons/42/917/x") << true << QStringLiteral("appicons") << quint64(42);
        // The kind is not checked here: any text, markup included, is passed through as it stands,
        // and it is left to requestImage to refuse it.
        QTest::newRow("unknown kind") << QStringLiteral("<b>bold&amp;<b>/7") << true
                                      << QStringLiteral("<b>bold&amp;<b>") << quint64(7);
        // Ten thousand nines overflow 64 bits, so the id is refused rather than cut short.
        QTest::newRow("10,000 characters")
            << QStringLiteral("windows/") + QString(10000, QLatin1Char('9')) << false << QString() << quint64(0);
        QTest::newRow("control characters") << QStringLiteral("windows/1\n\t\x01") << false << QString() << quint64(0);
    }

    void parsesIds()
    {
        QFETCH(QString, id);
        QFETCH(bool, valid);
        QFETCH(QString, kind);
        QFETCH(quint64, number);
        const ScrapePreviewProvider::Id parsed = ScrapePreviewProvider::parseId(id);
        QCOMPARE(parsed.valid, valid);
        // The kind and number of a refused id are not part of the contract, so they are not
        // compared.
        if (valid) {
            QCOMPARE(parsed.kind, kind);
            QCOMPARE(parsed.number, number);
        }
    }

    // Nothing malformed or unknown gives a picture; the size out-parameter
    // says so.
    void refusedIdsGiveEmptyImages_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("empty") << QString();
        QTest::newRow("windows") << QStringLiteral("windows");
        QTest::newRow("windows/0") << QStringLiteral("windows/0");
        QTest::newRow("windows/-1") << QStringLiteral("windows/-1");
        QTest::newRow("windows/x") << QStringLiteral("windows/x");
        QTest::newRow("windows/2^64") << QStringLiteral("windows/18446744073709551616");
        QTest::newRow("unknown kind") << QStringLiteral("printers/1");
        QTest::newRow("markup kind") << QStringLiteral("<b>bold&amp;<b>/7");
        QTest::newRow("a slash in markup") << QStringLiteral("<b>x</b>/7");
        // The same number parses as a window id, but as a display it is refused, so display
        // numbers are held to a smaller range than parseId accepts.
        QTest::newRow("display beyond 63 bits") << QStringLiteral("displays/18446744073709551615");
        QTest::newRow("unknown display") << QStringLiteral("displays/999999");
        // Share-based kinds need a share, and the provider in this slot is built without one.
        QTest::newRow("share preview without a share") << QStringLiteral("sharepreview/3");
        QTest::newRow("icon without a share") << QStringLiteral("appicons/4101");
    }

    void refusedIdsGiveEmptyImages()
    {
        QFETCH(QString, id);
        // With a null share, only kinds that need no share could give a picture.
        ScrapePreviewProvider provider(nullptr);
        // Starting at -7 x -7 proves that requestImage itself writes 0 x 0 into the out-parameter.
        QSize size(-7, -7);
        // A requested size of -1 x -1 asks for the natural size, as the scaling rows show.
        const QImage image = provider.requestImage(id, &size, QSize(-1, -1));
        QVERIFY(image.isNull());
        QCOMPARE(size, QSize(0, 0));
        // Without a size out-parameter too.
        QVERIFY(provider.requestImage(id, nullptr, QSize(100, 100)).isNull());
    }

    // The first display's picture, scaled as asked with its aspect ratio
    // kept; absurd sizes are refused, not allocated.
    void scalesDisplayPictures_data()
    {
        QTest::addColumn<QSize>("requested");
        QTest::addColumn<bool>("empty");
        QTest::addColumn<bool>("natural");
        QTest::newRow("no request") << QSize(-1, -1) << false << true;
        // A request with either side unset, here the width, gives the natural size and no scaling.
        QTest::newRow("width unset") << QSize(-1, 100) << false << true;
        // 0 x 0 is an explicit request and yields an empty image, not the natural size.
        QTest::newRow("0 x 0") << QSize(0, 0) << true << false;
        QTest::newRow("200 x 200") << QSize(200, 200) << false << false;
        QTest::newRow("2 x 2") << QSize(2, 2) << false << false;
        // 4096 x 4096 is still served; a side of 4097 is refused even when the other side is 10,
        // so the limit holds for each side on its own.
        QTest::newRow("4096 x 4096") << QSize(4096, 4096) << false << false;
        QTest::newRow("4097 x 10") << QSize(4097, 10) << true << false;
        QTest::newRow("16384 x 16384") << QSize(16384, 16384) << true << false;
        QTest::newRow("largest int") << QSize(std::numeric_limits<int>::max(), std::numeric_limits<int>::max()) << true
                                     << false;
    }

    void scalesDisplayPictures()
    {
        QFETCH(QSize, requested);
        QFETCH(bool, empty);
        QFETCH(bool, natural);
        // The slot needs a real display to capture and fails on a machine with none.
        const QList<BrevClient::Display> displays = BrevClient::ScreenCapture::displays();
        QVERIFY(!displays.isEmpty());
        // value_or turns a failed capture into a null image, which the next check catches.
        const QImage whole = BrevClient::ScreenCapture::getDisplayImage(displays.first().id).value_or(QImage());
        QVERIFY(!whole.isNull());
        ScrapePreviewProvider provider(nullptr);
        QSize size;
        const QImage image
            = provider.requestImage(QStringLiteral("displays/%1/5").arg(displays.first().id), &size, requested);
        QCOMPARE(image.isNull(), empty);
        // A null QImage has size 0 x 0, so the out-parameter matches the image in the empty rows
        // too.
        QCOMPARE(size, image.size());
        if (empty)
            return;
        if (natural) {
            QCOMPARE(image.size(), whole.size());
            return;
        }
        QVERIFY(image.width() <= requested.width() && image.height() <= requested.height());
        // Fitted: one side meets the request.
        QVERIFY(image.width() == requested.width() || image.height() == requested.height());
        const double wholeRatio = double(whole.width()) / whole.height();
        const double ratio = double(image.width()) / image.height();
        // The slack of 2/height allows for a side rounded to whole pixels: for 2 x 2 from a 16:9
        // display the image is about 2 x 1, ratio 2.0 against 1.78; the slack is 0.09 + 2.0 =
        // 2.09, so it passes.
        QVERIFY2(qAbs(ratio - wholeRatio) <= wholeRatio * 0.05 + 2.0 / image.height(),
                 qPrintable(QStringLiteral("%1 against %2").arg(ratio).arg(wholeRatio)));
    }

    // Every kind with a share: the demo applications and windows of the
    // offscreen desktop (Notes 4101 with window 0x7100001; the minimised
    // Terminal 4103 with window 0x7100004), their icons, and the preview of
    // the share's chosen source.
    void servesEachKind_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("image");
        QTest::newRow("window") << QStringLiteral("windows/%1").arg(0x7100001) << true;
        // A minimised window or application gives no image, like an id that names nothing.
        QTest::newRow("minimised window") << QStringLiteral("windows/%1").arg(0x7100004) << false;
        QTest::newRow("unknown window") << QStringLiteral("windows/5") << false;
        QTest::newRow("application") << QStringLiteral("applications/4101") << true;
        QTest::newRow("application, extra parts") << QStringLiteral("applications/4101/77/x") << true;
        QTest::newRow("minimised application") << QStringLiteral("applications/4103") << false;
        QTest::newRow("gone application") << QStringLiteral("applications/999999") << false;
        // This is one more than the largest signed 64-bit value, so application numbers are
        // limited to the signed range.
        QTest::newRow("application beyond 63 bits") << QStringLiteral("applications/9223372036854775808") << false;
        QTest::newRow("icon") << QStringLiteral("appicons/4101") << true;
        QTest::newRow("icon, a second part fetches again") << QStringLiteral("appicons/4101/918273") << true;
        QTest::newRow("icon of no application") << QStringLiteral("appicons/999999") << false;
        // Icon 0 is refused, as zero is for windows and applications.
        QTest::newRow("icon 0") << QStringLiteral("appicons/0") << false;
        QTest::newRow("share preview") << QStringLiteral("sharepreview/1") << true;
        QTest::newRow("share preview, extra parts") << QStringLiteral("sharepreview/2/3") << true;
        QTest::newRow("display") << QStringLiteral("displays/0") << true;
    }

    void servesEachKind()
    {
        QFETCH(QString, id);
        QFETCH(bool, image);
        // setDefaultScraper gives the share a chosen source, which the sharepreview rows need.
        Vyx::Webcollab::WebcollabNew share({});
        share.setDefaultScraper();
        auto* icons = qobject_cast<BrevClient::ApplicationIcons*>(share.applicationIcons());
        QVERIFY(icons);
        // Polls with events processed until application 4101's icon is loaded, so the icon rows do
        // not depend on load timing.
        QTRY_VERIFY(!icons->getApplicationIcon(4101).isNull());
        ScrapePreviewProvider provider(&share);
        QSize size;
        const QImage got = provider.requestImage(id, &size, QSize(-1, -1));
        // The image column says whether a non-null picture is expected.
        QCOMPARE(!got.isNull(), image);
        QCOMPARE(size, got.size());
    }

    // The share preview follows the chosen source.
    void sharePreviewFollowsTheChoice()
    {
        Vyx::Webcollab::WebcollabNew share({});
        ScrapePreviewProvider provider(&share);
        // Before any source is chosen the share preview is null.
        QVERIFY(provider.requestImage(QStringLiteral("sharepreview/1"), nullptr, QSize(-1, -1)).isNull());
        share.setDefaultScraper();
        const QImage display = provider.requestImage(QStringLiteral("sharepreview/2"), nullptr, QSize(-1, -1));
        QVERIFY(!display.isNull());
        auto* applications = qobject_cast<QAbstractItemModel*>(share.applicationScraperModel());
        QVERIFY(applications);
        // Role Qt::UserRole + 1 of the first row holds that application's scraper object; making
        // it current moves the preview from the display to the application.
        share.setCurrentScraper(applications->data(applications->index(0, 0), Qt::UserRole + 1).value<QObject*>());
        const QImage application = provider.requestImage(QStringLiteral("sharepreview/3"), nullptr, QSize(-1, -1));
        QVERIFY(!application.isNull());
        // A different picture after the change shows the preview follows the current source.
        QVERIFY(application != display);
    }
};

QTEST_MAIN(TestScrapePreviewProvider)
#include "tst_scrape_preview_provider.moc"
