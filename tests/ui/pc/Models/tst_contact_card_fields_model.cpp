// The contact card's field rows: which rows the server configuration
// switches on, in which order, which are editable, their groups and labels,
// and the language change that touches only the labels.

#include "Models/contact_card_fields_model.h"

#include <Vyx/Configuration/Config.h>

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QSignalSpy>
#include <QTranslator>
#include <QtTest>

namespace {

// Builds a configuration XML with one value element per map entry, keyed by id. Values go in as
// raw UTF-8 without escaping, so {24:"true"} gives <value id="24">true</value> inside the
// configuration element, and test values must hold no markup.
QByteArray document(const QMap<int, QString>& values)
{
    QByteArray xml("<configuration name=\"Test\" version=\"1\">");
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        xml += "<value id=\"" + QByteArray::number(it.key()) + "\">" + it.value().toUtf8() + "</value>";
    return xml + "</configuration>";
}

// Parses space-separated "id=value" pairs, so "24=true 26=" gives {24:"true", 26:""}. The value is
// everything after the first '=', and a later pair with the same id replaces an earlier one.
QMap<int, QString> valuesOf(const QString& text)
{
    QMap<int, QString> values;
    for (const QString& pair : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        values.insert(pair.section(QLatin1Char('='), 0, 0).toInt(), pair.section(QLatin1Char('='), 1));
    return values;
}

// The rows as "type:editable:group".
QStringList rowsOf(const QAbstractItemModel& model)
{
    // Types come from role 361 and groups from role 316, which labelsAndRoles finds named
    // fieldType and fieldGroup; editability comes from the edit role and is printed as 1 or 0.
    QStringList rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row, 0);
        rows << QStringLiteral("%1:%2:%3")
                    .arg(index.data(361).toInt())
                    .arg(index.data(Qt::EditRole).toBool() ? 1 : 0)
                    .arg(index.data(316).toInt());
    }
    return rows;
}

// A translator that marks every label it is asked for.
class MarkingTranslator : public QTranslator
{
public:
    // An unloaded QTranslator reports itself empty; this override makes the translator report
    // content even though no file is loaded.
    bool isEmpty() const override { return false; }
    // Only the QObject context is marked, so "Display Name" becomes "~Display Name"; any other
    // context gets a null string, which leaves that text untranslated.
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        return QLatin1String(context) == QLatin1String("QObject") ? QStringLiteral("~") + QLatin1String(source)
                                                                  : QString();
    }
};

} // namespace

// Each test builds a Config from the document helper, makes the model over it and reads rows with
// a QAbstractItemModelTester attached, which turns any broken model invariant into a QtTest
// failure.
class TestContactCardFieldsModel : public QObject
{
    Q_OBJECT

private slots:
    void rowsByConfiguration_data();
    void rowsByConfiguration();
    void labelsAndRoles();
    void outsideRowsAndRolesAreInvalid();
    void languageChangeTouchesOnlyTheLabels();
};

void TestContactCardFieldsModel::rowsByConfiguration_data()
{
    QTest::addColumn<QString>("values");
    QTest::addColumn<QStringList>("rows");

    QTest::newRow("nothing switched on: no rows") << "" << QStringList();
    // Even with these values false, 305 on its own switches nothing on, so there are no rows.
    QTest::newRow("every shown value false, 41 false")
        << "24=false 25=false 35=false 41=false 305=true" << QStringList();
    // With 24 and 42 on, the type-0 row appears in group 0 and is editable; with 42 false the row
    // stays but is no longer editable.
    QTest::newRow("name, editable") << "24=true 42=true" << QStringList{"0:1:0"};
    QTest::newRow("name, not editable") << "24=true 42=false" << QStringList{"0:0:0"};
    // The phone values do not follow the row order.
    QTest::newRow("phones by their own values")
        << "27=true 28=true 29=true 30=true 45=true 48=true" << QStringList{"3:0:1", "4:1:1", "5:1:1", "6:0:1"};
    // Types 11 and 12 both land in group 3 and come out in type order; 53 makes type 12 editable,
    // and without 54 type 11 is not.
    QTest::newRow("e-mail 36/54 and IM address 35/53") << "35=true 36=true 53=true" << QStringList{"11:0:3", "12:1:3"};
    // "1", "yes" and "on" count like "true", and rows pack without gaps in type order. Ids 25, 31,
    // 37 and 40 give types 1, 7, 13 and 16, and 58 makes type 16 editable.
    QTest::newRow("type order whatever the values, no gaps")
        << "40=true 31=1 25=yes 37=on 58=true" << QStringList{"1:0:0", "7:0:2", "13:0:4", "16:1:5"};
    // The type-17 row in group 5 needs 41 and 305 on and 306 not on; it is not editable even with
    // 306 false.
    QTest::newRow("collaboration room: 41, 305 on, 306 off") << "41=true 305=true" << QStringList{"17:0:5"};
    QTest::newRow("collaboration room never editable") << "41=true 305=true 306=false" << QStringList{"17:0:5"};
    QTest::newRow("no collaboration room with 306 on") << "41=true 305=true 306=true" << QStringList();
    QTest::newRow("no collaboration room without 305") << "41=true" << QStringList();
    // Each of these spellings leaves its row off: a misspelling, "no", an empty value, "2", "-1"
    // and trailing punctuation.
    QTest::newRow("values that are not on") << "24=truee 25=no 26= 27=2 28=-1 29=TRUE!" << QStringList();
}

void TestContactCardFieldsModel::rowsByConfiguration()
{
    QFETCH(QString, values);
    QFETCH(QStringList, rows);
    const Vyx::Configuration::Config config(document(valuesOf(values)), QString());
    Models::ContactCardFieldsModel model(&config, nullptr);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(rowsOf(model), rows);
}

// With ids 24 to 41 and 305 on, all 18 rows appear as types 0 to 17 in order. Row number therefore
// equals type, and each row's label, type and group are checked against the parallel lists.
void TestContactCardFieldsModel::labelsAndRoles()
{
    QMap<int, QString> values;
    for (int id = 24; id <= 41; ++id)
        values.insert(id, QStringLiteral("true"));
    values.insert(305, QStringLiteral("true"));
    const Vyx::Configuration::Config config(document(values), QString());
    Models::ContactCardFieldsModel model(&config, nullptr);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model.rowCount(), 18);
    const QStringList labels{"Display Name", "First Name",     "Last Name",         "Work Phone",     "Work Extension",
                             "Mobile Phone", "Personal Phone", "Street Address",    "City",           "Postal Code",
                             "Country",      "Email Address",  "IM Address",        "Dial-in Number", "Conference ID",
                             "Security PIN", "Web Address",    "Collaboration Room"};
    const QList<int> groups{0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 4, 4, 4, 5, 5};
    for (int row = 0; row < model.rowCount(); ++row) {
        QCOMPARE(model.index(row, 0).data(362).toString(), labels.at(row));
        QCOMPARE(model.index(row, 0).data(361).toInt(), row);
        QCOMPARE(model.index(row, 0).data(316).toInt(), groups.at(row));
    }
    // The field roles are added to the base names: EditRole (2) is named fieldEditable, while
    // DisplayRole keeps "display".
    const QHash<int, QByteArray> names = model.roleNames();
    QCOMPARE(names.value(2), QByteArray("fieldEditable"));
    QCOMPARE(names.value(316), QByteArray("fieldGroup"));
    QCOMPARE(names.value(361), QByteArray("fieldType"));
    QCOMPARE(names.value(362), QByteArray("fieldName"));
    QCOMPARE(names.value(Qt::DisplayRole), QByteArray("display")); // the base class's names stay
}

void TestContactCardFieldsModel::outsideRowsAndRolesAreInvalid()
{
    const Vyx::Configuration::Config config(document({{24, "true"}}), QString());
    Models::ContactCardFieldsModel model(&config, nullptr);
    // With one row, indexes -1 and 1 are invalid and give invalid variants; row 0 answers the
    // label role, but not DisplayRole or an unknown role such as 999.
    QVERIFY(!model.data(model.index(-1, 0), 362).isValid());
    QVERIFY(!model.data(model.index(1, 0), 362).isValid());
    QVERIFY(!model.data(model.index(0, 0), Qt::DisplayRole).isValid());
    QVERIFY(!model.data(model.index(0, 0), 999).isValid());
    QVERIFY(model.data(model.index(0, 0), 362).isValid());
    // Without a configuration: no rows.
    Models::ContactCardFieldsModel none(nullptr, nullptr);
    QCOMPARE(none.rowCount(), 0);
}

// Three rows (ids 24, 35 and 40 give types 0, 12 and 16) let one event be checked across a range:
// it must produce one dataChanged from row 0 to row 2 naming only role 362, the label role.
void TestContactCardFieldsModel::languageChangeTouchesOnlyTheLabels()
{
    const Vyx::Configuration::Config config(document({{24, "true"}, {35, "true"}, {40, "true"}}), QString());
    Models::ContactCardFieldsModel model(&config, nullptr);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // After both the install and the event below, exactly one dataChanged must be seen, so the
    // model reacts to the event sent to it and not to the install alone.
    MarkingTranslator translator;
    QVERIFY(QCoreApplication::installTranslator(&translator));
    // The card hands its language change to the model.
    QEvent languageChange(QEvent::LanguageChange);
    QCoreApplication::sendEvent(&model, &languageChange);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().at(0).toModelIndex().row(), 0);
    QCOMPARE(changed.first().at(1).toModelIndex().row(), 2);
    QCOMPARE(changed.first().at(2).value<QVector<int>>(), QVector<int>{362});
    QCOMPARE(model.index(0, 0).data(362).toString(), QStringLiteral("~Display Name"));
    QCOMPARE(model.index(1, 0).data(362).toString(), QStringLiteral("~IM Address"));
    QCOMPARE(model.index(2, 0).data(362).toString(), QStringLiteral("~Web Address"));
    // After the translator is removed, a second event brings back the untranslated labels.
    QCoreApplication::removeTranslator(&translator);
    QCoreApplication::sendEvent(&model, &languageChange);
    QCOMPARE(model.index(0, 0).data(362).toString(), QStringLiteral("Display Name"));
}

QTEST_GUILESS_MAIN(TestContactCardFieldsModel)
#include "tst_contact_card_fields_model.moc"
