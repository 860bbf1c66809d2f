/*
 * Checks the share sources on the offscreen platform's demo desktop: one display and three demo
 * applications, one of them minimised and without a picture. A single data table drives both the
 * synchronous and the asynchronous picture getters of ScrapingObjectManager, so the two must
 * agree, and a worker completion refuses empty or over-large images. The display and application
 * models run under QAbstractItemModelTester while demo applications are added and removed. The
 * icon source must signal on every request. ShareSources must keep its current scraper to objects
 * of its own models and clear it once that object's application goes.
 */
#include <BrevClient/ApplicationIcons.h>
#include <BrevClient/Desktop.h>
#include <BrevClient/ScraperModels.h>
#include <BrevClient/ScrapingObjectManager.h>
#include <BrevClient/ShareSources.h>

#include <QAbstractItemModelTester>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

using namespace BrevClient;

namespace {
// The demo applications under the offscreen platform.
constexpr qint64 Notes = 4101;
constexpr qint64 Spreadsheet = 4102;
// This application is listed by the model, yet every way of getting its picture fails: image,
// asynchronous image and scrape.
constexpr qint64 MinimisedTerminal = 4103;
constexpr qint64 NotesWindow = 0x7100001;
constexpr qint64 MinimisedWindow = 0x7100004;

// Kind picks the ScrapingObjectManager getter a data row uses; rows store it as an int.
enum Kind { DisplayKind, ApplicationKind, WindowKind };
} // namespace

class TstBrevSources : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void images_data();
    void images();
    // Reusing the rows makes the asynchronous getters answer exactly as the synchronous ones do.
    void asyncImages_data() { images_data(); }
    void asyncImages();
    void workerRefusesEmptyAndOverLargeImages_data();
    void workerRefusesEmptyAndOverLargeImages();
    void displayModel();
    void applicationModelListsTheDemoApplications();
    void demoApplicationsComeAndGo_data();
    void demoApplicationsComeAndGo();
    void iconReportedOnEachRequest();
    void iconOfAnUnknownProcessIsEmpty();
    void currentScraperAndCanStart();
    void currentScraperGoneWithItsApplication();
    void scrapeOfAnObject();
};

void TstBrevSources::initTestCase()
{
    // The ids and names below exist only on the demo desktop; when X windows are listed,
    // tst_brev_added_sources covers the real desktop instead.
    QVERIFY(!Desktop::listsXWindows());
}

void TstBrevSources::images_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<qint64>("id");
    QTest::addColumn<bool>("image");
    QTest::newRow("display 0") << int(DisplayKind) << qint64(0) << true;
    // Only display 0 has a picture; 1, -1 and the qint64 extremes give none.
    QTest::newRow("display 1 (none)") << int(DisplayKind) << qint64(1) << false;
    QTest::newRow("display -1") << int(DisplayKind) << qint64(-1) << false;
    QTest::newRow("display max") << int(DisplayKind) << std::numeric_limits<qint64>::max() << false;
    // Pid 0 and window 0 find nothing, just like unknown and negative ids.
    QTest::newRow("application 0") << int(ApplicationKind) << qint64(0) << false;
    QTest::newRow("application Notes") << int(ApplicationKind) << Notes << true;
    QTest::newRow("application Spreadsheet") << int(ApplicationKind) << Spreadsheet << true;
    QTest::newRow("application minimised") << int(ApplicationKind) << MinimisedTerminal << false;
    QTest::newRow("application unknown") << int(ApplicationKind) << qint64(999999) << false;
    QTest::newRow("application -1") << int(ApplicationKind) << qint64(-1) << false;
    QTest::newRow("window 0") << int(WindowKind) << qint64(0) << false;
    QTest::newRow("window of Notes") << int(WindowKind) << NotesWindow << true;
    QTest::newRow("window minimised") << int(WindowKind) << MinimisedWindow << false;
    QTest::newRow("window unknown") << int(WindowKind) << qint64(12345) << false;
    QTest::newRow("window min") << int(WindowKind) << std::numeric_limits<qint64>::min() << false;
}

void TstBrevSources::images()
{
    QFETCH(int, kind);
    QFETCH(qint64, id);
    QFETCH(bool, image);
    // Any kind other than display or application falls through to the window getter.
    const std::optional<QImage> got = kind == DisplayKind       ? ScrapingObjectManager::getDisplayImage(id)
                                      : kind == ApplicationKind ? ScrapingObjectManager::getApplicationImage(id)
                                                                : ScrapingObjectManager::getWindowImage(id);
    QCOMPARE(got.has_value(), image);
    // A present value must also be a non-null image, not merely an engaged optional.
    if (image)
        QVERIFY(!got->isNull());
}

void TstBrevSources::asyncImages()
{
    QFETCH(int, kind);
    QFETCH(qint64, id);
    QFETCH(bool, image);
    // The asynchronous getters return a future even for ids with nothing to show; a missing
    // picture shows as the Failed state, not as a null pointer.
    const ImageFuturePointer future = kind == DisplayKind       ? ScrapingObjectManager::asyncGetDisplayImage(id)
                                      : kind == ApplicationKind ? ScrapingObjectManager::asyncGetApplicationImage(id)
                                                                : ScrapingObjectManager::asyncGetWindowImage(id);
    QVERIFY(future);
    // Completion may arrive through the event loop, so the state is polled with QTRY_VERIFY.
    QTRY_VERIFY(future->getState() != FutureBase::Pending);
    QCOMPARE(future->getState(), image ? int(FutureBase::Delivered) : int(FutureBase::Failed));
    QCOMPARE(future->getValue().has_value(), image);
}

void TstBrevSources::workerRefusesEmptyAndOverLargeImages_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("delivered");
    QTest::newRow("0 x 0") << QSize(0, 0) << false;
    QTest::newRow("1 x 1") << QSize(1, 1) << true;
    // The limit is 16384 per side in either direction: 16384 x 1 and 1 x 16384 are delivered,
    // 16385 on either side is failed, and 0 x 0 is refused as empty.
    QTest::newRow("16384 x 1") << QSize(16384, 1) << true;
    QTest::newRow("1 x 16384") << QSize(1, 16384) << true;
    QTest::newRow("16385 x 1") << QSize(16385, 1) << false;
    QTest::newRow("1 x 16385") << QSize(1, 16385) << false;
}

void TstBrevSources::workerRefusesEmptyAndOverLargeImages()
{
    QFETCH(QSize, size);
    QFETCH(bool, delivered);
    QImage image(size, QImage::Format_RGB32);
    // The 0 x 0 row gives a null QImage, which is passed on unfilled.
    if (!image.isNull())
        image.fill(Qt::gray);
    const ImageFuturePointer future = ImageFuture::create();
    ScrapingObjectManager::completeOnWorker(future, image);
    QTRY_VERIFY(future->getState() != FutureBase::Pending);
    QCOMPARE(future->getState(), delivered ? int(FutureBase::Delivered) : int(FutureBase::Failed));
    // A delivered picture keeps the size it was given.
    if (delivered)
        QCOMPARE(future->getValue()->size(), size);
}

void TstBrevSources::displayModel()
{
    DisplayScraperModel model;
    // The tester checks the model's invariants at each change and reports any break as a Qt Test
    // failure.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model.rowCount(), 1);
    // The role carries a QObject pointer; qobject_cast yields null for anything that is not a
    // ScrapingObject, which the next check catches.
    auto* display
        = qobject_cast<ScrapingObject*>(model.data(model.index(0), ScraperModel::ScrapingObjectRole).value<QObject*>());
    QVERIFY(display);
    QCOMPARE(display->getType(), int(ScrapingObject::Display));
    QCOMPARE(display->getScrapingTarget(), qint64(0));
    QVERIFY(display->useStaticName());
    QCOMPARE(display->name(), QStringLiteral("1"));
    // Listing again keeps the object.
    model.refresh();
    // The comparison is of pointers, so an equal but newly made object in row 0 would fail it.
    QCOMPARE(model.at(0), display);
}

void TstBrevSources::applicationModelListsTheDemoApplications()
{
    ApplicationScraperModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // There are three rows: the minimised Terminal is listed even though it has no picture.
    QCOMPARE(model.rowCount(), 3);
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row) {
        names.append(model.data(model.index(row), ScraperModel::NameRole).toString());
        QCOMPARE(model.at(row)->getType(), 2);
        QCOMPARE(model.at(row)->applicationName(), names.last());
        // An application's listed name is not static, unlike the display's.
        QVERIFY(!model.at(row)->useStaticName());
    }
    QCOMPARE(names, QStringList({"Notes", "Spreadsheet", "Terminal"}));
    QCOMPARE(model.at(0)->getScrapingTarget(), Notes);
}

void TstBrevSources::demoApplicationsComeAndGo_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "Drawing";
    // Names are kept as given, neither escaped nor stripped: this row and the control characters
    // must come back unchanged.
    QTest::newRow("markup") << "<b>Bold</b><img src=x onerror=alert(1)>";
    QTest::newRow("10,000 characters") << QString(10000, QLatin1Char('w'));
    QTest::newRow("control characters") << QStringLiteral("a\nb\tc\x01");
}

void TstBrevSources::demoApplicationsComeAndGo()
{
    QFETCH(QString, name);
    // Names are listed up to 256 characters.
    const int listedLength = qMin(name.size(), 256);
    ApplicationScraperModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    // The new application is appended after the three built-in ones, as row 3, with one
    // rowsInserted signal.
    const qint64 pid = model.addDemoApplication(name);
    QVERIFY(Desktop::isDemoPid(pid));
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(model.rowCount(), 4);
    QCOMPARE(model.at(3)->name().size(), listedLength);
    QCOMPARE(model.at(3)->name(), name.left(listedLength));
    // Added twice: listed once.
    QCOMPARE(model.addDemoApplication(name), pid);
    QCOMPARE(model.rowCount(), 4);
    // It has a picture of its own.
    QVERIFY(ScrapingObjectManager::getApplicationImage(pid).has_value());
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    // Removal is by name and returns the pid it removed; one rowsRemoved signal takes the row out.
    QCOMPARE(model.removeDemoApplication(name), pid);
    QCOMPARE(removed.count(), 1);
    QCOMPARE(model.rowCount(), 3);
    QVERIFY(!model.find(pid));
    // A second removal and an empty name both give 0, and the empty name adds no row.
    QCOMPARE(model.removeDemoApplication(name), qint64(0));
    QCOMPARE(model.addDemoApplication(QString()), qint64(0));
    QCOMPARE(model.rowCount(), 3);
}

void TstBrevSources::iconReportedOnEachRequest()
{
    ApplicationIcons icons;
    QSignalSpy loaded(&icons, &ApplicationIcons::iconLoaded);
    // Before any request the icon is empty: getApplicationIcon only reads what requestIcon has
    // loaded.
    QVERIFY(icons.getApplicationIcon(Notes).isNull());
    icons.requestIcon(Notes);
    QTRY_COMPARE(loaded.count(), 1);
    // The signal's first argument is the pid the icon was loaded for.
    QCOMPARE(loaded.at(0).at(0).toLongLong(), Notes);
    const QImage icon = icons.getApplicationIcon(Notes);
    QCOMPARE(icon.size(), QSize(32, 32));
    // A second request signals again even though the icon is already there.
    icons.requestIcon(Notes);
    QTRY_COMPARE(loaded.count(), 2);
    QCOMPARE(loaded.at(1).at(0).toLongLong(), Notes);
}

void TstBrevSources::iconOfAnUnknownProcessIsEmpty()
{
    ApplicationIcons icons;
    QSignalSpy loaded(&icons, &ApplicationIcons::iconLoaded);
    icons.requestIcon(999999);
    icons.requestIcon(0);
    // Unknown pids, including 0, still signal once each, so a waiter is never left hanging, and
    // their icons stay empty.
    QTRY_COMPARE(loaded.count(), 2);
    QVERIFY(icons.getApplicationIcon(999999).isNull());
    QVERIFY(icons.getApplicationIcon(0).isNull());
}

void TstBrevSources::currentScraperAndCanStart()
{
    ShareSources sources;
    QAbstractItemModelTester displays(sources.displays(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester applications(sources.applications(),
                                          QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy changed(&sources, &ShareSources::currentScraperChanged);
    QSignalSpy canStart(&sources, &ShareSources::canStartChanged);
    // A new ShareSources has no choice, cannot start and shows no preview.
    QVERIFY(!sources.currentScraper());
    QVERIFY(!sources.canStart());
    QVERIFY(sources.sharePreview().isNull());
    // The default is the first display, and choosing it flips canStart once.
    sources.setDefaultScraper();
    QCOMPARE(sources.currentScraper(), sources.displays()->at(0));
    QVERIFY(sources.canStart());
    QCOMPARE(changed.count(), 1);
    QCOMPARE(canStart.count(), 1);
    QVERIFY(!sources.sharePreview().isNull());
    // The same again changes nothing.
    sources.setDefaultScraper();
    QCOMPARE(changed.count(), 1);
    // An object of no model, or no scraper at all, clears the choice.
    ScrapingObject stranger(ScrapingObject::Display, 0, "x", true);
    sources.setCurrentScraper(&stranger);
    QVERIFY(!sources.currentScraper());
    QVERIFY(!sources.canStart());
    sources.setCurrentScraper(sources.applications()->at(0));
    QVERIFY(sources.canStart());
    sources.setCurrentScraper(this);
    QVERIFY(!sources.currentScraper());
}

void TstBrevSources::currentScraperGoneWithItsApplication()
{
    ShareSources sources;
    QAbstractItemModelTester applications(sources.applications(),
                                          QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy loaded(sources.icons(), &ApplicationIcons::iconLoaded);
    const qint64 pid = sources.applications()->addDemoApplication("Drawing");
    // Each listing asks for the icons again.
    QTRY_VERIFY(loaded.count() >= 4);
    sources.setCurrentScraper(sources.applications()->find(pid));
    QVERIFY(sources.canStart());
    sources.applications()->removeDemoApplication("Drawing");
    // canStart turns false at once, while the current scraper may clear later, hence the
    // QTRY_VERIFY after it.
    QVERIFY(!sources.canStart());
    QTRY_VERIFY(!sources.currentScraper());
}

void TstBrevSources::scrapeOfAnObject()
{
    // These objects belong to no model; getScrape works from type and target alone.
    ScrapingObject notes(ScrapingObject::Application, Notes, "Notes", false);
    ScrapingObject minimised(ScrapingObject::Application, MinimisedTerminal, "Terminal", false);
    ScrapingObject display(ScrapingObject::Display, 0, "1", true);
    const ImageFuturePointer a = notes.getScrape();
    const ImageFuturePointer b = minimised.getScrape();
    const ImageFuturePointer c = display.getScrape();
    // The truth test relies on Pending being 0, as pendingHasNoValue in the future test checks.
    QTRY_VERIFY(a->getState() && b->getState() && c->getState());
    QCOMPARE(a->getState(), int(FutureBase::Delivered));
    // The minimised application's scrape fails, just like its direct picture.
    QCOMPARE(b->getState(), int(FutureBase::Failed));
    QCOMPARE(c->getState(), int(FutureBase::Delivered));
}

QTEST_MAIN(TstBrevSources)
#include "tst_brev_sources.moc"
