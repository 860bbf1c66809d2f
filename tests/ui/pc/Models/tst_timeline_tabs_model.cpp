// The history view's tabs: which exist (values 372 and 126), where they
// stand (values 216 to 218), which filter they start with ("timeline/
// filterFlag") and what they show.
#include "Models/timeline_tabs_model.h"

#include <Vyx/Configuration/Config.h>
#include <Vyx/Settings.h>

#include <QAbstractItemModelTester>
#include <QtTest>

using Models::TimeLineTabsModel;

namespace {

// Filter types: 0 chat, 1 calls, 2 voice mail.
QByteArray document(const QMap<int, QString>& values)
{
    // Builds the configuration text the model reads: one value element per map entry, in ascending
    // id order because QMap iterates sorted, with each value pasted in as UTF-8 exactly as given.
    QByteArray xml("<configuration name=\"Test\" version=\"1\">");
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        xml += "<value id=\"" + QByteArray::number(it.key()) + "\">" + it.value().toUtf8() + "</value>";
    return xml + "</configuration>";
}

// Reads role 292 of each row from top to bottom; rolesAndToolTips shows that this role is named
// "filterType", so the list holds the tabs' filter types in display order.
QList<int> filterTypes(const TimeLineTabsModel& model)
{
    QList<int> types;
    for (int row = 0; row < model.rowCount(); ++row)
        types << model.index(row).data(292).toInt();
    return types;
}

} // namespace

class TestTimelineTabsModel : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init before every test function and every data row, so a name one
    // initialFilter row stores in user settings cannot decide the starting tab of the next row.
    void init() { Vyx::Settings(Vyx::Settings::User).remove(QStringLiteral("timeline/filterFlag")); }
    void tabsAndPositions_data();
    void tabsAndPositions();
    void initialFilter_data();
    void initialFilter();
    void rolesAndToolTips();
    void withoutConfiguration();
};

void TestTimelineTabsModel::tabsAndPositions_data()
{
    // tabsAndPositions reads this column as space-separated id=value pairs; types lists each row's
    // filter type from top to bottom, and positions lists the role-360 value of the same rows.
    QTest::addColumn<QString>("values"); // id=value pairs
    QTest::addColumn<QList<int>>("types");
    QTest::addColumn<QList<int>>("positions");
    // With an empty document only the calls tab exists, at position 1.
    QTest::newRow("calls only") << "" << QList<int>{1} << QList<int>{1};
    // Tabs without a configured place take 1, 2, 3 in the order calls, chat, voice mail.
    QTest::newRow("all present, no positions") << "372=true 126=true" << QList<int>{1, 0, 2} << QList<int>{1, 2, 3};
    // A position of 0 counts as not set, so this row gives the same result as the row before.
    QTest::newRow("all present, positions 0")
        << "372=true 126=true 216=0 217=0 218=0" << QList<int>{1, 0, 2} << QList<int>{1, 2, 3};
    // Rows sort by position: chat at 1, voice mail at 2, calls at 3. This row therefore shows that
    // 216 places chat, 217 places calls and 218 places voice mail.
    QTest::newRow("configured order") << "372=true 126=true 216=1 217=3 218=2" << QList<int>{0, 2, 1}
                                      << QList<int>{1, 2, 3};
    // A configured position is kept as given, even a negative one: chat reports -5 and sorts
    // first, and the two unplaced tabs take 1 and 2 in default order.
    QTest::newRow("chat first, others by default")
        << "372=true 126=true 216=-5" << QList<int>{0, 1, 2} << QList<int>{-5, 1, 2};
    // 218 is ignored while voice mail is off; chat and calls keep their defaults 1 and 2.
    QTest::newRow("voice mail switched off keeps no place") << "372=true 218=1" << QList<int>{1, 0} << QList<int>{1, 2};
    // Calls is placed at 9, so voice mail, the only unplaced tab, takes 1 and sorts ahead of it.
    QTest::newRow("voice mail only beside calls") << "126=true 217=9" << QList<int>{2, 1} << QList<int>{1, 9};
    // A value that is not a number counts as not set.
    QTest::newRow("not a number") << "372=true 216=first" << QList<int>{1, 0} << QList<int>{1, 2};
}

// Turns the row's pairs into a document and checks the model's structure with
// QAbstractItemModelTester. It then compares the filter types, the role-360 positions and
// filterTypeAt against the same expectations.
void TestTimelineTabsModel::tabsAndPositions()
{
    QFETCH(QString, values);
    QFETCH(QList<int>, types);
    QFETCH(QList<int>, positions);
    QMap<int, QString> map;
    // SkipEmptyParts makes an empty string yield no pairs; the id is the text before the first '='
    // and the value is everything after it.
    for (const QString& pair : values.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        map.insert(pair.section(QLatin1Char('='), 0, 0).toInt(), pair.section(QLatin1Char('='), 1));
    const Vyx::Configuration::Config config(document(map), QString());
    TimeLineTabsModel model(&config, nullptr);
    // The tester reports any inconsistency in the model's structure as a QtTest failure of this
    // function.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(filterTypes(model), types);
    QList<int> seen;
    for (int row = 0; row < model.rowCount(); ++row)
        seen << model.index(row).data(360).toInt();
    QCOMPARE(seen, positions);
    for (int row = 0; row < model.rowCount(); ++row)
        QCOMPARE(model.filterTypeAt(row), types.at(row));
    // Past either end: the first tab's.
    QCOMPARE(model.filterTypeAt(-1), types.first());
    // types.size() is one past the last row; like -1, it must fall back to the type of row 0.
    QCOMPARE(model.filterTypeAt(types.size()), types.first());
}

// Each row says which optional tabs exist, what name, if any, sits in "timeline/filterFlag", and
// which filter type initialFilterType must return.
void TestTimelineTabsModel::initialFilter_data()
{
    QTest::addColumn<bool>("chat");
    QTest::addColumn<bool>("voiceMail");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("initial");
    // With no stored name, the first row's type wins; in default order that is calls (1).
    QTest::newRow("nothing stored: the first tab") << true << true << QVariant() << 1;
    QTest::newRow("chat stored") << true << true << QVariant(QStringLiteral("chat")) << 0;
    QTest::newRow("voice mail stored") << true << true << QVariant(QStringLiteral("voicemail")) << 2;
    // A stored name whose tab is switched off falls back to the first tab.
    QTest::newRow("voice mail stored but off") << true << false << QVariant(QStringLiteral("voicemail")) << 1;
    QTest::newRow("chat stored but off") << false << true << QVariant(QStringLiteral("chat")) << 1;
    // An unknown name, markup included, also falls back to the first tab.
    QTest::newRow("unknown name") << true << true << QVariant(QStringLiteral("<b>faxes</b>")) << 1;
    // A QVariant holding a null QString is still valid, so initialFilter stores it, and an empty
    // name must fall back too.
    QTest::newRow("empty name") << true << true << QVariant(QString()) << 1;
    // Here calls is both the stored name and the first tab, so this row only checks that a lone
    // calls tab starts selected.
    QTest::newRow("calls only") << false << false << QVariant(QStringLiteral("calls")) << 1;
}

void TestTimelineTabsModel::initialFilter()
{
    QFETCH(bool, chat);
    QFETCH(bool, voiceMail);
    QFETCH(QVariant, stored);
    QFETCH(int, initial);
    // An invalid QVariant leaves the key absent; init has already cleared it.
    if (stored.isValid())
        Vyx::Settings(Vyx::Settings::User).setValue(QStringLiteral("timeline/filterFlag"), stored);
    QMap<int, QString> values;
    if (chat)
        values.insert(372, QStringLiteral("true"));
    if (voiceMail)
        values.insert(126, QStringLiteral("true"));
    const Vyx::Configuration::Config config(document(values), QString());
    const TimeLineTabsModel model(&config, nullptr);
    QCOMPARE(model.initialFilterType(), initial);
    // tabName takes a filter type, not a row: in default order row 0 shows calls, yet tabName(0)
    // is chat. A type whose tab is absent, or an unknown type such as 7, gives an empty string.
    QCOMPARE(model.tabName(0), chat ? QStringLiteral("chat") : QString());
    QCOMPARE(model.tabName(1), QStringLiteral("calls"));
    QCOMPARE(model.tabName(2), voiceMail ? QStringLiteral("voicemail") : QString());
    QCOMPARE(model.tabName(7), QString());
}

void TestTimelineTabsModel::rolesAndToolTips()
{
    const Vyx::Configuration::Config config(document({{372, "true"}, {126, "true"}}), QString());
    const TimeLineTabsModel model(&config, nullptr);
    // Role 292 is published as "filterType", while role 360, which carries the position, is left
    // out of roleNames.
    QCOMPARE(model.roleNames().value(292), QByteArray("filterType"));
    QVERIFY(!model.roleNames().contains(360));
    // The display role gives one resource path per row, in the default order calls, chat, voice
    // mail.
    QCOMPARE(model.index(0).data().toString(), QStringLiteral("qrc:/windows/MainWindow/History/timeline_call_tab"));
    QCOMPARE(model.index(1).data().toString(), QStringLiteral("qrc:/windows/MainWindow/History/timeline_chat_tab"));
    QCOMPARE(model.index(2).data().toString(), QStringLiteral("qrc:/windows/MainWindow/History/timeline_vm_tab"));
    // getToolTip takes a row; row 3 is past the end and returns the first row's tooltip.
    QCOMPARE(model.getToolTip(0), QStringLiteral("Calls"));
    QCOMPARE(model.getToolTip(1), QStringLiteral("Chat"));
    QCOMPARE(model.getToolTip(2), QStringLiteral("VoiceMail"));
    QCOMPARE(model.getToolTip(3), QStringLiteral("Calls"));
    // A role the model does not handle and a row past the end both give an invalid QVariant.
    QVERIFY(!model.index(0).data(Qt::UserRole).isValid());
    QVERIFY(!model.data(model.index(3), 292).isValid());
}

void TestTimelineTabsModel::withoutConfiguration()
{
    // With a null configuration the model has no rows; type lookups fall back to 0, which is chat,
    // and tabName finds not even a calls tab.
    const TimeLineTabsModel model(nullptr, nullptr);
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.initialFilterType(), 0);
    QCOMPARE(model.filterTypeAt(0), 0);
    QCOMPARE(model.getToolTip(0), QStringLiteral("Chat"));
    QCOMPARE(model.tabName(1), QString());
}

// QTEST_MAIN supplies main(), which creates the application object and runs the private slots in
// declaration order.
QTEST_MAIN(TestTimelineTabsModel)
#include "tst_timeline_tabs_model.moc"
