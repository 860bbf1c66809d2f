/*
 * Exercises BrevClient's Future, a value that completes once: deliver and fail each return whether
 * their call completed it, and only the winning completion emits its signal and sets the state.
 * The tests check the pending state and a completion made on a worker thread that is heard on the
 * user interface thread through a queued connection. Writers and readers race over many futures,
 * started together by an atomic flag. A last test covers a future whose final reference is dropped
 * by its worker after its receiver was deleted.
 */
#include <BrevClient/Future.h>

#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <array>
#include <atomic>
#include <thread>
#include <vector>

using BrevClient::Future;
using BrevClient::FutureBase;

using ImageFuture = Future<QImage>;

class TstBrevFuture : public QObject
{
    Q_OBJECT

private slots:
    void completesOnce_data();
    void completesOnce();
    void pendingHasNoValue();
    void workerCompletionReachesTheUserInterfaceThreadQueued();
    void concurrentCompletionAndReading();
    void concurrentCompletionAndReadingOfPlainValues();
    void releasedByTheWorkerAfterItsReaderWent();
};

void TstBrevFuture::completesOnce_data()
{
    QTest::addColumn<bool>("deliverFirst");
    QTest::addColumn<int>("state");
    // state is the getState() value expected after the first call wins, whatever kind the later
    // calls are.
    QTest::newRow("delivered, then failed") << true << int(FutureBase::Delivered);
    QTest::newRow("failed, then delivered") << false << int(FutureBase::Failed);
}

void TstBrevFuture::completesOnce()
{
    QFETCH(bool, deliverFirst);
    QFETCH(int, state);
    ImageFuture future;
    QSignalSpy success(&future, &FutureBase::success);
    QSignalSpy failure(&future, &FutureBase::failure);
    QImage red(4, 3, QImage::Format_ARGB32);
    red.fill(Qt::red);
    QImage blue(5, 5, QImage::Format_ARGB32);
    blue.fill(Qt::blue);
    if (deliverFirst) {
        QVERIFY(future.deliver(red));
        // Once the future is completed, both fail and deliver return false and change neither the
        // state nor the stored picture, which stays red.
        QVERIFY(!future.fail());
        QVERIFY(!future.deliver(blue));
    } else {
        QVERIFY(future.fail());
        QVERIFY(!future.deliver(red));
        QVERIFY(!future.fail());
    }
    QCOMPARE(future.getState(), state);
    QCOMPARE(success.count(), deliverFirst ? 1 : 0);
    QCOMPARE(failure.count(), deliverFirst ? 0 : 1);
    if (deliverFirst)
        QCOMPARE(future.getValue().value(), red);
    else
        QVERIFY(!future.getValue().has_value());
}

void TstBrevFuture::pendingHasNoValue()
{
    ImageFuture future;
    // A pending future reads as 0; scrapeOfAnObject in the sources test relies on this when it
    // tests getState() as a truth value.
    QCOMPARE(future.getState(), 0);
    QVERIFY(!future.getValue().has_value());
}

void TstBrevFuture::workerCompletionReachesTheUserInterfaceThreadQueued()
{
    const auto future = ImageFuture::create();
    QObject receiver;
    Qt::HANDLE heardOn = nullptr;
    bool valueThere = false;
    // The receiver belongs to this thread, so the success signal emitted on the worker reaches the
    // lambda only through this thread's event loop.
    connect(future.data(), &FutureBase::success, &receiver, [&]() {
        heardOn = QThread::currentThreadId();
        valueThere = future->getValue().has_value();
    });
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::green);
    // The lambda copies the shared pointer and the image, so the worker needs nothing from this
    // stack frame.
    std::thread worker([future, image]() { future->deliver(image); });
    worker.join();
    // Queued: nothing until the loop runs.
    QVERIFY(heardOn == nullptr);
    // QTRY_VERIFY turns the event loop until the queued call arrives or its timeout runs out.
    QTRY_VERIFY(heardOn != nullptr);
    QCOMPARE(heardOn, QThread::currentThreadId());
    QVERIFY(valueThere);
}

// Writers race to complete futures while readers take copies of their
// values: exactly one completion wins each future, a reader sees either no
// value or the whole delivered picture, never a half-written one. Run it
// under the thread sanitizer too (scripts/sanitize.sh --thread).
void TstBrevFuture::concurrentCompletionAndReading()
{
    constexpr int Futures = 300;
    constexpr int Writers = 4;
    constexpr int Readers = 4;
    std::vector<ImageFuture::Pointer> futures;
    for (int i = 0; i < Futures; ++i)
        futures.push_back(ImageFuture::create());
    std::atomic<int> wins{0};
    std::atomic<int> torn{0};
    // Threads spin on go until all of them exist, so the completions and reads overlap instead of
    // running one after another.
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int w = 0; w < Writers; ++w) {
        threads.emplace_back([&, w]() {
            while (!go.load())
                std::this_thread::yield();
            for (int i = 0; i < Futures; ++i) {
                QImage image(16, 16, QImage::Format_ARGB32);
                image.fill(QColor(i % 256, w * 40, 0));
                // With four writers, (i + w) % 3 mixes fail and deliver attempts on each future:
                // for i = 2, writer 1 fails and writers 0, 2 and 3 deliver.
                const bool won = (i + w) % 3 == 0 ? futures[size_t(i)]->fail() : futures[size_t(i)]->deliver(image);
                if (won)
                    wins.fetch_add(1);
            }
        });
    }
    for (int r = 0; r < Readers; ++r) {
        threads.emplace_back([&]() {
            while (!go.load())
                std::this_thread::yield();
            for (int round = 0; round < 3; ++round) {
                for (int i = 0; i < Futures; ++i) {
                    // State is read before the value: a future already seen as Failed must never
                    // yield a value afterwards, since failure is final.
                    const int state = futures[size_t(i)]->getState();
                    const std::optional<QImage> value = futures[size_t(i)]->getValue();
                    if (state == FutureBase::Failed && value)
                        torn.fetch_add(1);
                    // A whole picture is 16 x 16 and one colour, so differing corner pixels or
                    // another size show a copy taken mid-write.
                    if (value && (value->size() != QSize(16, 16) || value->pixel(15, 15) != value->pixel(0, 0)))
                        torn.fetch_add(1);
                }
            }
        });
    }
    go.store(true);
    for (std::thread& thread : threads)
        thread.join();
    // Each future counts exactly one true return out of its four attempts, fails and deliveries
    // alike.
    QCOMPARE(wins.load(), Futures);
    QCOMPARE(torn.load(), 0);
    for (const auto& future : futures)
        QVERIFY(future->getState() == FutureBase::Delivered || future->getState() == FutureBase::Failed);
}

// The same race with a value whose copy is compiled here, not inside Qt's
// libraries (which the thread sanitizer does not see into): under the
// sanitizer an access to the value outside the future's mutex is reported.
void TstBrevFuture::concurrentCompletionAndReadingOfPlainValues()
{
    using Row = std::array<int, 64>;
    constexpr int Futures = 300;
    constexpr int Writers = 3;
    constexpr int Readers = 3;
    std::vector<Future<Row>::Pointer> futures;
    for (int i = 0; i < Futures; ++i)
        futures.push_back(Future<Row>::create());
    std::atomic<int> wins{0};
    std::atomic<int> torn{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int w = 0; w < Writers; ++w) {
        threads.emplace_back([&, w]() {
            while (!go.load())
                std::this_thread::yield();
            for (int i = 0; i < Futures; ++i) {
                Row row;
                // The fill encodes both future and writer: i * 3 + w divided by 3 gives back i.
                // For example, i = 5 and w = 2 give 17, and 17 / 3 is 5.
                row.fill(i * Writers + w);
                if (futures[size_t(i)]->deliver(row))
                    wins.fetch_add(1);
            }
        });
    }
    for (int r = 0; r < Readers; ++r) {
        threads.emplace_back([&]() {
            while (!go.load())
                std::this_thread::yield();
            for (int round = 0; round < 3; ++round) {
                for (int i = 0; i < Futures; ++i) {
                    const std::optional<Row> value = futures[size_t(i)]->getValue();
                    // Unequal ends show a partly copied row; a quotient other than i shows a value
                    // read from the wrong future.
                    if (value && (value->front() != value->back() || value->front() / Writers != i))
                        torn.fetch_add(1);
                }
            }
        });
    }
    go.store(true);
    for (std::thread& thread : threads)
        thread.join();
    QCOMPARE(wins.load(), Futures);
    QCOMPARE(torn.load(), 0);
}

void TstBrevFuture::releasedByTheWorkerAfterItsReaderWent()
{
    QPointer<FutureBase> watched;
    std::atomic<bool> release{false};
    std::thread worker;
    {
        const auto future = ImageFuture::create();
        watched = future.data();
        // The receiver is deleted before the worker delivers, which drops the connection, so the
        // failing lambda must never run.
        auto* receiver = new QObject;
        connect(future.data(), &FutureBase::success, receiver, []() { QFAIL("heard by a receiver that is gone"); });
        worker = std::thread([future, &release]() {
            while (!release.load())
                std::this_thread::yield();
            future->deliver(QImage(2, 2, QImage::Format_ARGB32));
        });
        delete receiver;
    }
    // The worker holds the last reference now.
    QVERIFY(!watched.isNull());
    release.store(true);
    worker.join();
    // One pass of the event loop runs before the check, so the future must be gone by then,
    // whether it was deleted on the worker or through an event posted to this thread.
    QCoreApplication::processEvents();
    QVERIFY(watched.isNull());
}

QTEST_GUILESS_MAIN(TstBrevFuture)
#include "tst_brev_future.moc"
