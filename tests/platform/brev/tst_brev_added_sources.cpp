// The demo applications a scenario adds while running, beside the X
// server's own windows: each has its painted picture and icon, so that the
// share selector previews them on a real desktop as it does offscreen.
#include <BrevClient/ApplicationIcons.h>
#include <BrevClient/Desktop.h>
#include <BrevClient/ScraperModels.h>
#include <BrevClient/ScrapingObjectManager.h>

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

using namespace BrevClient;

class TstBrevAddedSources : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void picturesAndIcons_data();
    void picturesAndIcons();
};

void TstBrevAddedSources::initTestCase()
{
    // Every row needs X windows listed by Desktop; tst_brev_sources asserts the opposite in its
    // own initTestCase, so each file runs under one kind of platform.
    if (!Desktop::listsXWindows())
        QSKIP("needs an X server (run as tst_brev_added_sources_x11)");
}

void TstBrevAddedSources::picturesAndIcons_data()
{
    QTest::addColumn<bool>("added");
    QTest::addColumn<qint64>("pid");
    QTest::addColumn<bool>("found");
    // Only this row takes its pid from addDemoApplication at run time; every other row passes its
    // pid column straight through.
    QTest::newRow("added by a scenario") << true << qint64(0) << true;
    QTest::newRow("no such process") << false << qint64(999999) << false;
    QTest::newRow("a demo number nobody added") << false << qint64(Desktop::DemoPidEnd) << false;
    QTest::newRow("zero") << false << qint64(0) << false;
}

void TstBrevAddedSources::picturesAndIcons()
{
    QFETCH(bool, added);
    QFETCH(qint64, pid);
    QFETCH(bool, found);
    ApplicationScraperModel applications;
    if (added) {
        pid = applications.addDemoApplication(QStringLiteral("Drawing"));
        QVERIFY(Desktop::isDemoPid(pid));
    }
    // The window comes from the same pid, so a found row must give both an application picture and
    // a window picture, and the other rows must give neither.
    const qint64 window = Desktop::addedWindowOf(pid);
    QCOMPARE(ScrapingObjectManager::getApplicationImage(pid).has_value(), found);
    QCOMPARE(ScrapingObjectManager::getWindowImage(window).has_value(), found);
    ApplicationIcons icons;
    QSignalSpy loaded(&icons, &ApplicationIcons::iconLoaded);
    icons.requestIcon(pid);
    // iconLoaded fires once per request even when no icon exists, so the wait ends in every row,
    // and presence is judged from getApplicationIcon.
    QTRY_COMPARE(loaded.count(), 1);
    QCOMPARE(!icons.getApplicationIcon(pid).isNull(), found);
}

QTEST_MAIN(TstBrevAddedSources)
#include "tst_brev_added_sources.moc"
