// The share's window model under the model tester: the windows listed from
// the desktop's applications and those added while running, hostile ids
// and titles, the draft of chosen windows (chosen, committed, rolled back,
// let go) and the suppression list beside it, untouched by the rows; the
// window scraper as a source of the share: chosen only with windows, sent
// to the service as the first committed window, its picture that window's.
#include <BrevClient/Desktop.h>
#include <BrevClient/ScrapingObject.h>
#include <BrevClient/ScrapingObjectManager.h>
#include <BrevClient/ShareSources.h>
#include <Vyx/Backend/Vocabulary/Share.h>
#include <Vyx/Webcollab/WebcollabBase.h>
#include <Vyx/Webcollab/WindowModel.h>

#include <QAbstractItemModelTester>
#include <QGuiApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <limits>

using BrevClient::Application;
using BrevClient::ApplicationWindow;
using Vyx::Webcollab::WindowModel;

namespace ShareWords = Vyx::Backend::Vocabulary::Share;

Q_DECLARE_METATYPE(QList<BrevClient::Application>)

namespace {

// Three windows of two applications.
QList<Application> threeWindows()
{
    // Window ids 11, 12 and 13 come in this order across the two applications, so a refresh is
    // expected to list rows as 11, 12, 13; every id is distinct, so each row stands for exactly
    // one window.
    return {Application{501,
                        QStringLiteral("Editor"),
                        {ApplicationWindow{11, QStringLiteral("Draft"), false},
                         ApplicationWindow{12, QStringLiteral("Notes"), false}}},
            Application{502, QStringLiteral("Viewer"), {ApplicationWindow{13, QStringLiteral("Photo"), false}}}};
}

// Reads WindowIdRole row by row from top to bottom, so it gives the order the model shows and not
// just its contents; the tests compare it to ordered lists.
QList<qint64> ids(const WindowModel& model)
{
    QList<qint64> list;
    for (int row = 0; row < model.rowCount(); ++row)
        list.append(model.data(model.index(row), WindowModel::WindowIdRole).toLongLong());
    return list;
}

// Collects the ids of rows whose SelectedRole is true in row order, not in the order they were
// chosen; draftCommitAndRollBack sorts its expected draft before comparing with this.
QList<qint64> selectedRows(const WindowModel& model)
{
    QList<qint64> list;
    for (int row = 0; row < model.rowCount(); ++row) {
        if (model.data(model.index(row), WindowModel::SelectedRole).toBool())
            list.append(model.data(model.index(row), WindowModel::WindowIdRole).toLongLong());
    }
    return list;
}

} // namespace

// Each slot builds its own WindowModel and attaches a QAbstractItemModelTester that reports
// through QtTest, so any inconsistent row insert, removal or data call during a refresh fails that
// test.
class TestWebcollabWindowModel : public QObject
{
    Q_OBJECT

private slots:
    void rowsAndRoles();
    void hostileWindowsAreSafe_data();
    void hostileWindowsAreSafe();
    void draftCommitAndRollBack_data();
    void draftCommitAndRollBack();
    void goneWindowsLeaveTheDraft();
    void suppressionIsNoPartOfTheRows();
    void applicationWindowsAddedWhileRunning();
    void windowScraperIsASourceWhileItHasWindows();
};

void TestWebcollabWindowModel::rowsAndRoles()
{
    // The model gets a function that returns the desktop's applications and lists nothing until
    // refresh is called, which is why the row count is still 0 here.
    WindowModel model(&threeWindows, nullptr);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model.rowCount(), 0);
    QSignalSpy count(&model, &WindowModel::countChanged);
    model.refresh();
    QCOMPARE(ids(model), (QList<qint64>{11, 12, 13}));
    // A single countChanged for going from 0 to 3 rows.
    QCOMPARE(count.size(), 1);
    const QHash<int, QByteArray> roles = model.roleNames();
    QCOMPARE(roles.value(WindowModel::WindowIdRole), QByteArray("windowId"));
    QCOMPARE(roles.value(WindowModel::WindowObjectRole), QByteArray("windowObject"));
    QCOMPARE(roles.value(WindowModel::NameRole), QByteArray("name"));
    QCOMPARE(roles.value(WindowModel::ApplicationNameRole), QByteArray("applicationName"));
    QCOMPARE(roles.value(WindowModel::SelectedRole), QByteArray("selected"));
    const QModelIndex photo = model.index(2);
    QCOMPARE(model.data(photo, WindowModel::NameRole).toString(), QStringLiteral("Photo"));
    QCOMPARE(model.data(photo, WindowModel::ApplicationNameRole).toString(), QStringLiteral("Viewer"));
    // WindowObjectRole hands out a plain QObject*; casting it back checks that it is the same
    // window information object that find returns for id 13.
    auto* object = qobject_cast<BrevClient::WindowInformationObject*>(
        model.data(photo, WindowModel::WindowObjectRole).value<QObject*>());
    QVERIFY(object);
    QCOMPARE(object->getWindowId(), qint64(13));
    QCOMPARE(model.find(13), object);
    // Listed again: kept rows keep their objects, nothing is told.
    model.refresh();
    // The same pointer after a second refresh shows that rows for unchanged windows are kept
    // rather than rebuilt.
    QCOMPARE(model.find(13), object);
    QCOMPARE(count.size(), 1);
    // An index past the three rows gives an invalid QVariant; at() returns null for -1 and for 3,
    // one past the last row.
    QVERIFY(!model.data(model.index(5, 0)).isValid());
    QVERIFY(!model.at(-1) && !model.at(3));
}

void TestWebcollabWindowModel::hostileWindowsAreSafe_data()
{
    // Each row is a whole desktop, the ids expected in row order, and the expected title of the
    // first row.
    QTest::addColumn<QList<Application>>("applications");
    QTest::addColumn<QList<qint64>>("listed");
    QTest::addColumn<QString>("firstTitle");

    // The title holds tags, a script element and an entity; because the expected title is the same
    // string, the model must keep it as plain text without stripping or escaping it.
    const QString markup = QStringLiteral("<b>bold</b><script>alert(1)</script>&amp;");
    // Ids -1 and 0 are not listed, so only window 5 becomes a row.
    QTest::newRow("no window (-1) and 0") << QList<Application>{{7,
                                                                 QStringLiteral("A"),
                                                                 {{-1, QStringLiteral("none"), false},
                                                                  {0, QStringLiteral("zero"), false},
                                                                  {5, QStringLiteral("five"), false}}}}
                                          << QList<qint64>{5} << QStringLiteral("five");
    // Two applications report window 5; only one row appears, and the title "first" shows that the
    // first occurrence is the one kept.
    QTest::newRow("the same window twice")
        << QList<Application>{{7, QStringLiteral("A"), {{5, QStringLiteral("first"), false}}},
                              {8, QStringLiteral("B"), {{5, QStringLiteral("second"), false}}}}
        << QList<qint64>{5} << QStringLiteral("first");
    QTest::newRow("markup stays text") << QList<Application>{{7, QStringLiteral("A"), {{5, markup, false}}}}
                                       << QList<qint64>{5} << markup;
    // The expectation shows the line break and tab run becoming one space and the carriage return
    // another, then a cut to 255 characters: "x y " is 4 of them, plus 251 'z'.
    QTest::newRow("huge title with line breaks")
        << QList<Application>{{7,
                               QStringLiteral("A"),
                               {{5, QStringLiteral("x\n\ty\r") + QString(100000, QLatin1Char('z')), false}}}}
        << QList<qint64>{5} << (QStringLiteral("x y ") + QString(251, QLatin1Char('z')));
    // The largest qint64 is listed and comes back through WindowIdRole and toLongLong unchanged.
    QTest::newRow("huge id") << QList<Application>{{7,
                                                    QStringLiteral("A"),
                                                    {{std::numeric_limits<qint64>::max(), QStringLiteral("big"),
                                                      false}}}}
                             << QList<qint64>{std::numeric_limits<qint64>::max()} << QStringLiteral("big");
    // An empty desktop gives no rows; firstTitle is not read because listed is empty.
    QTest::newRow("nothing") << QList<Application>{} << QList<qint64>{} << QString();
}

void TestWebcollabWindowModel::hostileWindowsAreSafe()
{
    QFETCH(QList<Application>, applications);
    QFETCH(QList<qint64>, listed);
    QFETCH(QString, firstTitle);
    // The lambda captures a copy of the fetched applications, so every refresh sees the same
    // desktop.
    WindowModel model([applications]() { return applications; }, nullptr);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.refresh();
    QCOMPARE(ids(model), listed);
    if (!listed.isEmpty()) {
        QCOMPARE(model.data(model.index(0), WindowModel::NameRole).toString(), firstTitle);
        // The first listed window can be chosen, and committing then puts only that id in
        // windowsForScraping.
        QVERIFY(model.setSelected(listed.first(), true));
        model.setWindowsForScraping();
        QCOMPARE(model.windowsForScraping(), (QList<qint64>{listed.first()}));
    }
    // Windows not listed are never chosen.
    QVERIFY(!model.setSelected(-1, true));
    QVERIFY(!model.setSelected(0, true));
    QVERIFY(!model.isSelected(-1));
    // The refused selections of -1 and 0 add nothing: the draft holds one id if a window was
    // chosen above, otherwise none.
    QCOMPARE(model.selectedWindows().size(), listed.isEmpty() ? 0 : 1);
}

// A row of steps ("select 11", "unselect 11", "commit", "rollback",
// "clear") and the draft, the rows' flags, the commit and whether the
// scraper has windows after them.
void TestWebcollabWindowModel::draftCommitAndRollBack_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QList<qint64>>("draft");
    QTest::addColumn<QList<qint64>>("committed");
    // Across the rows, hasChoice is true exactly when the draft or the commit is non-empty.
    QTest::addColumn<bool>("hasChoice");

    QTest::newRow("nothing") << QStringList{} << QList<qint64>{} << QList<qint64>{} << false;
    // The draft keeps choice order (12, then 11), not row order.
    QTest::newRow("chosen, not committed") << QStringList{QStringLiteral("select 12"), QStringLiteral("select 11")}
                                           << QList<qint64>{12, 11} << QList<qint64>{} << true;
    QTest::newRow("committed") << QStringList{QStringLiteral("select 12"), QStringLiteral("select 11"),
                                              QStringLiteral("commit")}
                               << QList<qint64>{12, 11} << QList<qint64>{12, 11} << true;
    // Unselecting before the commit drops 11 from the draft, so only 13 is committed.
    QTest::newRow("let go before commit") << QStringList{QStringLiteral("select 11"), QStringLiteral("select 13"),
                                                         QStringLiteral("unselect 11"), QStringLiteral("commit")}
                                          << QList<qint64>{13} << QList<qint64>{13} << true;
    QTest::newRow("rolled back to nothing") << QStringList{QStringLiteral("select 11"), QStringLiteral("rollback")}
                                            << QList<qint64>{} << QList<qint64>{} << false;
    // A rollback restores the draft to the last commit, {11}, undoing both the choice of 13 and
    // the removal of 11.
    QTest::newRow("rolled back to the last commit")
        << QStringList{QStringLiteral("select 11"), QStringLiteral("commit"), QStringLiteral("select 13"),
                       QStringLiteral("unselect 11"), QStringLiteral("rollback")}
        << QList<qint64>{11} << QList<qint64>{11} << true;
    // Clearing empties only the draft; the commit stays {11} until the next commit.
    QTest::newRow("cleared, committed kept")
        << QStringList{QStringLiteral("select 11"), QStringLiteral("commit"), QStringLiteral("clear")}
        << QList<qint64>{} << QList<qint64>{11} << true;
    // Committing an empty draft empties the commit as well, and the scraper loses its choice.
    QTest::newRow("cleared and committed") << QStringList{QStringLiteral("select 11"), QStringLiteral("commit"),
                                                          QStringLiteral("clear"), QStringLiteral("commit")}
                                           << QList<qint64>{} << QList<qint64>{} << false;
    // A rollback after clearing restores the committed {11, 12} in the order it was committed.
    QTest::newRow("cleared, then rolled back")
        << QStringList{QStringLiteral("select 11"), QStringLiteral("select 12"), QStringLiteral("commit"),
                       QStringLiteral("clear"), QStringLiteral("rollback")}
        << QList<qint64>{11, 12} << QList<qint64>{11, 12} << true;
    // Window 99 is not listed, so choosing it is refused; the commit of the empty draft still
    // counts as a commit step for the signal count.
    QTest::newRow("a window not listed") << QStringList{QStringLiteral("select 99"), QStringLiteral("commit")}
                                         << QList<qint64>{} << QList<qint64>{} << false;
}

void TestWebcollabWindowModel::draftCommitAndRollBack()
{
    QFETCH(QStringList, steps);
    QFETCH(QList<qint64>, draft);
    QFETCH(QList<qint64>, committed);
    QFETCH(bool, hasChoice);
    WindowModel model(&threeWindows, nullptr);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.refresh();
    // Window 77 is suppressed before any step and is not among the listed windows; the checks at
    // the end show that no step touches the suppression list.
    model.updateSuppressionList(77, true);
    // Counts windowsCommitted once per commit step, including a commit of nothing.
    QSignalSpy commits(&model, &WindowModel::windowsCommitted);
    int commitSteps = 0;
    for (const QString& step : qAsConst(steps)) {
        // Each step is a verb with an optional id after a single space; a verb that is not
        // recognised does nothing.
        const QStringList words = step.split(QLatin1Char(' '));
        if (words.first() == QLatin1String("select"))
            model.setSelected(words.at(1).toLongLong(), true);
        else if (words.first() == QLatin1String("unselect"))
            model.setSelected(words.at(1).toLongLong(), false);
        else if (words.first() == QLatin1String("commit")) {
            ++commitSteps;
            model.setWindowsForScraping();
        } else if (words.first() == QLatin1String("rollback"))
            model.rollBackWindowSelection();
        else if (words.first() == QLatin1String("clear"))
            model.unSelectWindows();
    }
    QCOMPARE(model.selectedWindows(), draft);
    // selectedWindows keeps choice order while selectedRows follows row order, and rows are listed
    // as 11, 12, 13 ascending, so a sorted copy of the draft is what the flags must match.
    QList<qint64> flagged = draft;
    std::sort(flagged.begin(), flagged.end());
    QCOMPARE(selectedRows(model), flagged);
    QCOMPARE(model.windowsForScraping(), committed);
    QCOMPARE(model.windowScraper()->windows(), committed);
    // The scraping target is the first committed window, or 0 when nothing is committed.
    QCOMPARE(model.windowScraper()->getScrapingTarget(), committed.value(0, 0));
    QCOMPARE(model.windowScraper()->hasChoice(), hasChoice);
    QCOMPARE(model.hasSelection(), !draft.isEmpty());
    // The preview follows the draft, not the commit: it is the first chosen id, or 0 when the
    // draft is empty.
    QCOMPARE(model.previewWindowId(), draft.value(0, 0));
    QCOMPARE(commits.size(), commitSteps);
    // The suppression list is another matter.
    QCOMPARE(model.suppressionList(), (QList<qint64>{77}));
    QCOMPARE(ids(model), (QList<qint64>{11, 12, 13}));
}

void TestWebcollabWindowModel::goneWindowsLeaveTheDraft()
{
    QList<Application> desktop = threeWindows();
    // The desktop is captured by reference, so the edits made before the second refresh are what
    // that refresh lists.
    WindowModel model([&desktop]() { return desktop; }, nullptr);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.refresh();
    model.setSelected(11, true);
    model.setSelected(13, true);
    model.setWindowsForScraping();
    // QPointer watches the object of row 13, so its deletion can be waited for at the end.
    QPointer<BrevClient::WindowInformationObject> photo = model.find(13);
    // The viewer closes; the editor's draft is renamed.
    desktop.removeLast();
    desktop[0].windows[0].title = QStringLiteral("Draft 2");
    QSignalSpy selection(&model, &WindowModel::selectionChanged);
    model.refresh();
    // The expected order 12, 11 shows that the renamed window's row ends up after 12 instead of
    // staying first.
    QCOMPARE(ids(model), (QList<qint64>{12, 11}));
    QCOMPARE(model.data(model.index(1), WindowModel::NameRole).toString(), QStringLiteral("Draft 2"));
    QCOMPARE(model.selectedWindows(), (QList<qint64>{11}));
    QCOMPARE(selectedRows(model), (QList<qint64>{11}));
    // One selectionChanged, for window 13 leaving the draft when its row went away.
    QCOMPARE(selection.size(), 1);
    // What was committed stays until the next commit; a roll back keeps
    // only the windows still there.
    QCOMPARE(model.windowsForScraping(), (QList<qint64>{11, 13}));
    model.unSelectWindows();
    // Clearing and then rolling back restores the commit {11, 13}, with 13 filtered out because it
    // is no longer listed.
    model.rollBackWindowSelection();
    QCOMPARE(model.selectedWindows(), (QList<qint64>{11}));
    // The gone row's object goes once QML may no longer hold it.
    QTRY_VERIFY(photo.isNull());
}

void TestWebcollabWindowModel::suppressionIsNoPartOfTheRows()
{
    WindowModel model(&threeWindows, nullptr);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.refresh();
    // Window 12 is chosen before it is suppressed, to show that suppression leaves the draft
    // alone.
    model.setSelected(12, true);
    QSignalSpy changed(&model, &WindowModel::suppressionListChanged);
    QSignalSpy rowsIn(&model, &QAbstractItemModel::rowsInserted);
    model.updateSuppressionList(12, true);
    // Id -1 is ignored: the list stays {12} and no signal is sent.
    model.updateSuppressionList(-1, true);
    QCOMPARE(model.suppressionList(), (QList<qint64>{12}));
    QVERIFY(model.isSuppressed(12));
    model.updateSuppressionList(12, false);
    QVERIFY(!model.isSuppressed(12));
    // Two signals, one for adding 12 and one for removing it; the -1 call sent none.
    QCOMPARE(changed.size(), 2);
    QCOMPARE(rowsIn.size(), 0);
    QCOMPARE(ids(model), (QList<qint64>{11, 12, 13}));
    QCOMPARE(model.selectedWindows(), (QList<qint64>{12}));
}

void TestWebcollabWindowModel::applicationWindowsAddedWhileRunning()
{
    WindowModel model(&threeWindows, nullptr);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.refresh();
    // addedWindowOf turns a demo pid into a window id above AddedWindowBase, and pidOfAddedWindow
    // maps it back; an ordinary id such as 13 maps to 0.
    const qint64 pid = BrevClient::Desktop::DemoPidBase + 600;
    const qint64 window = BrevClient::Desktop::addedWindowOf(pid);
    QVERIFY(window > BrevClient::Desktop::AddedWindowBase);
    QCOMPARE(BrevClient::Desktop::pidOfAddedWindow(window), pid);
    QCOMPARE(BrevClient::Desktop::pidOfAddedWindow(13), qint64(0));
    // Only demo pids have such a window.
    model.addApplicationWindow(1, QStringLiteral("Stranger"));
    // Pid 1 is not a demo pid, so no row is added and the count stays at 3.
    QCOMPARE(model.rowCount(), 3);
    model.addApplicationWindow(pid, QStringLiteral("Drawing"));
    // The added window's row is appended after the listed ones.
    QCOMPARE(ids(model), (QList<qint64>{11, 12, 13, window}));
    QCOMPARE(model.data(model.index(3), WindowModel::NameRole).toString(), QStringLiteral("Drawing"));
    // Its picture is its application's (painted on this desktop).
    const std::optional<QImage> picture = BrevClient::ScrapingObjectManager::getWindowImage(window);
    QVERIFY(picture && !picture->isNull());
    model.setSelected(window, true);
    // Removing the application removes its row and also drops its window from the draft.
    model.removeApplicationWindow(pid);
    QCOMPARE(ids(model), (QList<qint64>{11, 12, 13}));
    QVERIFY(model.selectedWindows().isEmpty());
}

void TestWebcollabWindowModel::windowScraperIsASourceWhileItHasWindows()
{
    // Records each verb and argument map sent to the service; the Done callback is never called,
    // so no reply ever arrives.
    QList<QPair<QString, QVariantMap>> sent;
    Vyx::Webcollab::WebcollabNew share(
        [&sent](const QString& verb, const QVariantMap& arguments, const Vyx::Webcollab::WebcollabBase::Done&) {
            sent.append({verb, arguments});
        });
    WindowModel* model = share.windowModel();
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The model and scraper reached through Qt properties, the way QML would reach them, are the
    // same objects as the C++ accessors return.
    QCOMPARE(share.property("windowModel").value<QObject*>(), model);
    QCOMPARE(model->property("windowScraper").value<QObject*>(), model->windowScraper());
    model->refresh();
    // The demo desktop's windows.
    const qint64 budget = BrevClient::Desktop::DemoWindowBase + 2;
    const qint64 forecast = BrevClient::Desktop::DemoWindowBase + 3;
    QVERIFY(model->find(budget) && model->find(forecast));
    // Without windows it cannot be shared.
    share.setCurrentScraper(model->windowScraper());
    QCOMPARE(share.currentScraper(), model->windowScraper());
    QVERIFY(!share.canStart());
    QSignalSpy canStart(&share, &Vyx::Webcollab::WebcollabBase::canStartChanged);
    // Forecast is chosen before budget, so it is first; canStartChanged fires only once, although
    // two windows are chosen.
    model->setSelected(forecast, true);
    model->setSelected(budget, true);
    QVERIFY(share.canStart());
    QCOMPARE(canStart.size(), 1);
    // Commits forecast then budget; the preview and the Start message both follow the first
    // committed window.
    model->setWindowsForScraping();
    // Its picture is its first window's.
    const std::optional<QImage> first = BrevClient::ScrapingObjectManager::getWindowImage(forecast);
    QVERIFY(first);
    QCOMPARE(share.sharePreview(), *first);
    share.startShare();
    // Exactly one message is sent; its source map gives the Window kind and the id of the first
    // committed window.
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().first, ShareWords::Verb::Start);
    const QVariantMap source = sent.first().second.value(ShareWords::Field::Source).toMap();
    QCOMPARE(source.value(ShareWords::Field::Kind).toString(), ShareWords::Value::Window);
    QCOMPARE(source.value(ShareWords::Field::Id).toLongLong(), forecast);
    // An unplugged display does not take the windows' place.
    share.sources()->displays()->removeDisplay(0);
    QCOMPARE(share.currentScraper(), model->windowScraper());
    // A stranger's window scraper is no source of this share.
    BrevClient::WindowScraper stranger;
    share.setCurrentScraper(&stranger);
    // A scraper that does not belong to this share's model is refused, and the earlier current
    // scraper is cleared rather than kept.
    QVERIFY(!share.currentScraper());
}

// Creates the application object and runs every private slot; the moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestWebcollabWindowModel)
#include "tst_webcollab_window_model.moc"
